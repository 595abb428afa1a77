#include "framework/gra_util.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "core/memory/heap.h"
#include "framework/gra_camera.h"
#include "framework/gra_util_programs.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_mesh.h"
#include "gra/gra_mgr.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"
#include "gra/gra_vertex_format.h"
#include "platform/gpu/gpu.h"

Zant::Framework::GraUtil::stcGraUtilShaders* g_GraUtil = nullptr;
Zant::Gra::Renderer::CGraRenderer* g_GraUtilRenderer = nullptr;
int32_t g_GraUtilDefaultVariant = 0;

namespace Zant::Framework::GraUtil {

namespace {

using Gra::CGraShader;
using Gra::CGraShaderBase;
using Gra::CGraTex;
using Gra::CGraVertexElement;
using Gra::Renderer::CGraRenderer;

constexpr int32_t kScreenCameras = 2;
constexpr uint32_t kCodeAlignment = 128;
constexpr uint32_t kVertexAlignment = 32;
constexpr uint32_t kOpaqueWhite = 0xffffffffu;
constexpr uint32_t kOpaqueBlack = 0xff000000u;

// Registered by InitGraUtil in this order (EGraUtilFormat).
struct FormatDesc {
    const char* name;
    CGraVertexElement elements[3];
    uint32_t elementCount;
};
const FormatDesc kFormats[kGraUtilFormatCount] = {
    {"GraUtil_VC", {{Gra::kGraVertexFloat, 3}, {Gra::kGraVertexByteNorm, 4}, {}}, 2},
    {"GraUtil_VT", {{Gra::kGraVertexFloat, 3}, {Gra::kGraVertexFloat, 2}, {}}, 2},
    {"GraUtil_VCT", {{Gra::kGraVertexFloat, 3}, {Gra::kGraVertexByteNorm, 4}, {Gra::kGraVertexFloat, 2}}, 3},
};

// The renderer the primitives record into, when its pass is open.
CGraRenderer* OpenRenderer() {
    CGraRenderer* renderer = g_GraUtilRenderer;
    if (!renderer || !renderer->currentList || renderer->currentList->inPass != 1) return nullptr;
    return renderer;
}

// Points the renderer at the program's shader of that variant; false when
// the set or the shader is missing.
bool UseProgram(CGraRenderer& renderer, int32_t program, int32_t variant) {
    if (!g_GraUtil) return false;
    CGraShader* shader = g_GraUtil->shader(program, GraUtilResolveVariant(variant));
    const int32_t format = g_GraUtil->formatId(program);
    if (!shader || format < 0) return false;
    renderer.setShader(shader, format);
    return true;
}

template <class Vertex>
Vertex* AllocVertices(uint32_t bytes) {
    if (!g_GraFrameAllocator) return nullptr;
    return static_cast<Vertex*>(g_GraFrameAllocator->alloc(kVertexAlignment, bytes));
}

void Record(CGraRenderer& renderer, float depth, const void* vertices, uint32_t vertexSize, uint32_t count,
            uint8_t topology) {
    renderer.draw(0.0f, depth, vertices, nullptr, static_cast<int32_t>(vertexSize), count, count, topology);
}

template <class Vertex>
float MeanDepth(const Vertex* vertices, int32_t count) {
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) sum += vertices[i].z;
    return sum / static_cast<float>(count);
}

// The four corners of a rectangle in strip order.
void RectCorners(float x, float y, float width, float height, float (&cx)[4], float (&cy)[4]) {
    cx[0] = x;
    cy[0] = y;
    cx[1] = x + width;
    cy[1] = y;
    cx[2] = x;
    cy[2] = y + height;
    cx[3] = x + width;
    cy[3] = y + height;
}

Core::intrusive_ptr<Gra::CGraMeshInstance> WrapMesh(int32_t program, int32_t variant,
                                                    const Core::intrusive_ptr<Gra::CGraMesh>& mesh) {
    if (!mesh || !g_GraUtil) return {};
    CGraShader* shader = g_GraUtil->shader(program, GraUtilResolveVariant(variant));
    if (!shader) return {};
    return Gra::GraUtilCreateMeshInstance(shader, mesh.get(), true);
}

Core::intrusive_ptr<Gra::CGraMeshInstance> CreateInstance(bool segments, int32_t program, int32_t variant,
                                                          uint32_t vertexCount, int32_t topology, int32_t meshFlags) {
    if (!g_GraUtil) return {};
    const Gra::CGraVertexFormat* format =
        program >= 0 && program < kGraUtilProgramCount ? g_GraUtil->formats[program] : nullptr;
    if (!format) return {};
    Core::intrusive_ptr<Gra::CGraMesh> mesh = segments
                                                  ? Gra::CreateSegmentsMesh(format, vertexCount, topology, meshFlags)
                                                  : Gra::CreateStructuredMesh(format, vertexCount, topology, meshFlags);
    return WrapMesh(program, variant, mesh);
}

}  // namespace

// ---------------------------------------------------------------- the set

stcGraUtilShaders::stcGraUtilShaders() : vertexCode(), pixelCode(), formats() {}

stcGraUtilShaders::~stcGraUtilShaders() {
    for (int32_t i = 0; i < kGraUtilProgramCount; ++i) {
        // The shaders first: their stage objects were made from these copies.
        for (int32_t v = 0; v < kGraUtilVariantCount; ++v) shaders[i * kGraUtilVariantCount + v].reset();
    }
    for (int32_t i = 0; i < kGraUtilProgramCount; ++i) {
        if (vertexCode[i]) ::MemFree(vertexCode[i]);
        if (pixelCode[i]) ::MemFree(pixelCode[i]);
        vertexCode[i] = pixelCode[i] = nullptr;
    }
}

CGraShader* stcGraUtilShaders::shader(int32_t program, int32_t variant) const {
    if (program < 0 || program >= kGraUtilProgramCount || variant < 0 || variant >= kGraUtilVariantCount)
        return nullptr;
    return static_cast<CGraShader*>(shaders[program * kGraUtilVariantCount + variant].get());
}

int32_t stcGraUtilShaders::formatId(int32_t program) const {
    if (program < 0 || program >= kGraUtilProgramCount || !formats[program]) return -1;
    return formats[program]->id;
}

int32_t GraUtilResolveVariant(int32_t variant) { return variant == -1 ? g_GraUtilDefaultVariant : variant; }

// ---------------------------------------------------------------- primitives

void GraUtilDrawRectLines(float x, float y, float z, float width, float height, uint32_t color, int32_t variant) {
    CGraRenderer* renderer = OpenRenderer();
    if (!renderer) return;
    auto* v = AllocVertices<stcGraUtilVertexVC>(128);
    if (!v) return;
    const float r = x + width, b = y + height;
    const float points[8][2] = {{x, y}, {r, y}, {r, y}, {r, b}, {x, y}, {x, b}, {x, b}, {r, b}};
    for (int i = 0; i < 8; ++i) v[i] = {points[i][0], points[i][1], z, color};
    if (!UseProgram(*renderer, kGraUtilColor, variant)) return;
    Record(*renderer, z, v, sizeof *v, 8, Gra::Renderer::TopologyLineList);
}

void GraUtilDrawRect(float x, float y, float z, float width, float height, const uint32_t* colors, int32_t variant) {
    CGraRenderer* renderer = OpenRenderer();
    if (!renderer || !colors) return;
    auto* v = AllocVertices<stcGraUtilVertexVC>(64);
    if (!v) return;
    float cx[4], cy[4];
    RectCorners(x, y, width, height, cx, cy);
    for (int i = 0; i < 4; ++i) v[i] = {cx[i], cy[i], z, colors[i]};
    if (!UseProgram(*renderer, kGraUtilColor, variant)) return;
    Record(*renderer, z, v, sizeof *v, 4, Gra::Renderer::TopologyTriangleStrip);
}

void GraUtilFillRect(float x, float y, float z, float width, float height, uint32_t color, int32_t variant) {
    const uint32_t colors[4] = {color, color, color, color};
    GraUtilDrawRect(x, y, z, width, height, colors, variant);
}

void GraUtilDrawLine(float x0, float y0, float z, float x1, float y1, uint32_t color, int32_t variant) {
    GraUtilDrawLine3D(x0, y0, z, x1, y1, z, color, variant);
}

void GraUtilDrawLine3D(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t color, int32_t variant) {
    CGraRenderer* renderer = OpenRenderer();
    if (!renderer) return;
    auto* v = AllocVertices<stcGraUtilVertexVC>(128);
    if (!v) return;
    v[0] = {x0, y0, z0, color};
    v[1] = {x1, y1, z1, color};
    if (!UseProgram(*renderer, kGraUtilColor, variant)) return;
    Record(*renderer, z0, v, sizeof *v, 2, Gra::Renderer::TopologyLineList);
}

void GraUtilDrawPoints(const stcGraUtilVertexVC* vertices, int32_t count, uint8_t topology, int32_t variant) {
    CGraRenderer* renderer = OpenRenderer();
    if (!renderer || !vertices || count <= 0) return;
    if (!UseProgram(*renderer, kGraUtilColor, variant)) return;
    Record(*renderer, MeanDepth(vertices, count), vertices, sizeof *vertices, static_cast<uint32_t>(count), topology);
}

void GraUtilDrawPrimitivesTex(Core::intrusive_ptr<CGraTex> texture, const stcGraUtilVertexVCT* vertices,
                              int32_t count, uint8_t topology, int32_t variant) {
    CGraRenderer* renderer = OpenRenderer();
    if (!renderer || !vertices || count <= 0) return;
    if (!UseProgram(*renderer, kGraUtilTexture, variant)) return;
    renderer->setTexture(0, texture.get());
    Record(*renderer, MeanDepth(vertices, count), vertices, sizeof *vertices, static_cast<uint32_t>(count), topology);
}

void GraUtilDrawTexture(Core::intrusive_ptr<CGraTex> texture, float x, float y, float z, float width, float height,
                        float leftU, float topV, float rightU, float bottomV, float angle, float pivotX, float pivotY,
                        const uint32_t* colors, int32_t variant) {
    CGraRenderer* renderer = OpenRenderer();
    if (!renderer || !texture) return;
    if (width < 0.0f) {
        width = -width;
        std::swap(leftU, rightU);
    }
    if (height < 0.0f) {
        height = -height;
        std::swap(topV, bottomV);
    }
    float cx[4], cy[4];
    if (angle == 0.0f) {
        RectCorners(x, y, width, height, cx, cy);
    } else {
        const float centreX = x + width / 2.0f + pivotX, centreY = y + height / 2.0f + pivotY;
        const float left = -(width / 2.0f + pivotX), right = width / 2.0f - pivotX;
        const float top = -(height / 2.0f + pivotY), bottom = height / 2.0f - pivotY;
        const float dx[4] = {left, right, left, right}, dy[4] = {top, top, bottom, bottom};
        const float c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < 4; ++i) {
            cx[i] = centreX + dx[i] * c - dy[i] * s;
            cy[i] = centreY + dx[i] * s + dy[i] * c;
        }
    }
    auto* v = AllocVertices<stcGraUtilVertexVCT>(96);
    if (!v) return;
    const float u[4] = {leftU, rightU, leftU, rightU}, tv[4] = {topV, topV, bottomV, bottomV};
    for (int i = 0; i < 4; ++i) v[i] = {cx[i], cy[i], z, colors ? colors[i] : kOpaqueWhite, u[i], tv[i]};
    if (!UseProgram(*renderer, kGraUtilTexture, variant)) return;
    renderer->setTexture(0, texture.get());
    renderer->renderState.setClientMode(variant != 0 ? 1 : 0);
    Record(*renderer, z, v, sizeof *v, 4, Gra::Renderer::TopologyTriangleStrip);
}

void GraUtilDrawTextureRect(Core::intrusive_ptr<CGraTex> texture, float x, float y, float z, float width,
                            float height, float leftU, float topV, float rightU, float bottomV, const uint32_t* colors,
                            int32_t variant, int32_t unused) {
    (void)unused;
    GraUtilDrawTexture(std::move(texture), x, y, z, width, height, leftU, topV, rightU, bottomV, 0.0f, 0.0f, 0.0f,
                       colors, variant);
}

void GraUtilDrawVerticesVC(CGraRenderer* renderer, float depth, const stcGraUtilVertexVC* vertices, int32_t count,
                           uint8_t topology) {
    if (!renderer || !vertices || count <= 0) return;
    Record(*renderer, depth, vertices, sizeof *vertices, static_cast<uint32_t>(count), topology);
}

void GraUtilDrawVerticesVCT(CGraRenderer* renderer, float depth, const stcGraUtilVertexVCT* vertices, int32_t count,
                            uint8_t topology) {
    if (!renderer || !vertices || count <= 0) return;
    Record(*renderer, depth, vertices, sizeof *vertices, static_cast<uint32_t>(count), topology);
}

// ---------------------------------------------------------------- retained geometry

Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateStructuredMeshInstance(int32_t program, int32_t variant,
                                                                               uint32_t vertexCount, int32_t topology,
                                                                               int32_t meshFlags) {
    return CreateInstance(false, program, variant, vertexCount, topology, meshFlags);
}

Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateSegmentsMeshInstance(int32_t program, int32_t variant,
                                                                             uint32_t vertexCount, int32_t topology,
                                                                             int32_t meshFlags) {
    return CreateInstance(true, program, variant, vertexCount, topology, meshFlags);
}

Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateColorQuad(int32_t variant, uint32_t color, float x, float y,
                                                                  float z, float width, float height,
                                                                  int32_t meshFlags) {
    Core::intrusive_ptr<Gra::CGraMeshInstance> instance =
        CreateInstance(false, kGraUtilColor, variant, 4, Gra::kGraTriangleStrip, meshFlags);
    if (!instance || !instance->mesh || !instance->mesh->vertexBuffer) return instance;
    auto* v = static_cast<stcGraUtilVertexVC*>(instance->mesh->vertexBuffer->lock());
    if (!v) return instance;
    float cx[4], cy[4];
    RectCorners(x, y, width, height, cx, cy);
    for (int i = 0; i < 4; ++i) v[i] = {cx[i], cy[i], z, color};
    return instance;
}

Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateTextureQuad(int32_t variant, uint32_t color,
                                                                    Core::intrusive_ptr<CGraTex> texture, float x,
                                                                    float y, float z, float width, float height,
                                                                    int32_t meshFlags) {
    Core::intrusive_ptr<Gra::CGraMeshInstance> instance =
        CreateInstance(false, kGraUtilTexture, variant, 4, Gra::kGraTriangleStrip, meshFlags);
    if (!instance || !instance->mesh || !instance->mesh->vertexBuffer) return instance;
    auto* v = static_cast<stcGraUtilVertexVCT*>(instance->mesh->vertexBuffer->lock());
    if (v) {
        float cx[4], cy[4];
        RectCorners(x, y, width, height, cx, cy);
        const float u[4] = {0, 1, 0, 1}, tv[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) v[i] = {cx[i], cy[i], z, color, u[i], tv[i]};
    }
    if (texture && instance->parameters) {
        platform::gpu::ShaderResourceView** view = texture->getShaderResourceView();
        Gra::SetShaderTexture(instance->shader.get(), instance->parameters.get(), 0, view ? *view : nullptr, 2);
    }
    return instance;
}

// ---------------------------------------------------------------- pictures

GraUtilPicture* GraUtilPicture::create(Core::intrusive_ptr<CGraTex> texture, float x, float y, float z, float scaleX,
                                       float scaleY) {
    void* memory = ::MemAlloc(sizeof(GraUtilPicture));
    if (!memory) return nullptr;
    auto* picture = new (memory) GraUtilPicture{std::move(texture), x, y, z, scaleX, scaleY, 1};
    return picture;
}

void GraUtilPicture::draw() const {
    if (texture) {
        float width = static_cast<float>(texture->width) * scaleX;
        float height = static_cast<float>(texture->height) * scaleY;
        if (width == 0.0f) width = static_cast<float>(texture->width);
        if (height == 0.0f) height = static_cast<float>(texture->height);
        GraUtilDrawTextureRect(texture, x, y, z, width, height, 0.0f, 0.0f, 1.0f, 1.0f, nullptr, -1, 0);
        return;
    }
    const float width = g_GraMgr ? static_cast<float>(g_GraMgr->renderWidth) : 0.0f;
    const float height = g_GraMgr ? static_cast<float>(g_GraMgr->renderHeight) : 0.0f;
    GraUtilFillRect(0.0f, 0.0f, z, width, height, kOpaqueBlack, -1);
}

void GraUtilPicture::addRef() { ++refCount; }

void GraUtilPicture::release() {
    if (--refCount > 0) return;
    this->~GraUtilPicture();
    ::MemFree(this);
}

}  // namespace Zant::Framework::GraUtil

// ---------------------------------------------------------------- life cycle

namespace {

using namespace Zant::Framework::GraUtil;

stcGraUtilShaders* CreateShaderSet() {
    auto* set = new stcGraUtilShaders();
    if (!set) return nullptr;
    int32_t ids[kGraUtilFormatCount] = {-1, -1, -1};
    if (g_GraVertexFormats) {
        for (int32_t f = 0; f < kGraUtilFormatCount; ++f) {
            ids[f] = g_GraVertexFormats->registerFormat(kFormats[f].elements, kFormats[f].elementCount, kFormats[f].name);
            // A second start in one run finds its names taken: the formats are there.
            if (ids[f] < 0) {
                const Zant::Gra::CGraVertexFormat* known = g_GraVertexFormats->findFormat(kFormats[f].name);
                ids[f] = known ? known->id : -1;
            }
        }
    }
    const int32_t shaderModel = g_GraMgr ? g_GraMgr->getShaderModel() : 50;
    const GraUtilProgramCode* programs = GraUtilProgramSet(shaderModel);
    for (int32_t p = 0; p < kGraUtilProgramCount; ++p) {
        const int32_t id = ids[programs[p].format];
        set->formats[p] = id >= 0 ? g_GraVertexFormats->getFormat(id) : nullptr;
        constexpr size_t kSize = sizeof(platform::gpu::ShaderCode);
        set->vertexCode[p] = ::MemAllocAligned(kCodeAlignment, kSize);
        set->pixelCode[p] = ::MemAllocAligned(kCodeAlignment, kSize);
        if (!set->vertexCode[p] || !set->pixelCode[p] || !g_GraShaderMgr) continue;
        std::memcpy(set->vertexCode[p], programs[p].vertex, kSize);
        std::memcpy(set->pixelCode[p], programs[p].pixel, kSize);
        for (int32_t v = 0; v < kGraUtilVariantCount; ++v) {
            Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> shader =
                g_GraShaderMgr->createShader(set->vertexCode[p], set->pixelCode[p], kSize, kSize);
            if (shader) shader->setupBlendPreset(static_cast<uint32_t>(v));
            set->shaders[p * kGraUtilVariantCount + v] = shader;
        }
    }
    return set;
}

}  // namespace

int InitGraUtil() {
    g_ScreenCameraCount = kScreenCameras;
    g_GraUtilCameras = new CGraScreenCameraSet();
    g_GraUtil = CreateShaderSet();
    return 0;
}

int UpdateGraUtil() { return 0; }

int TermGraUtil() {
    delete g_GraUtil;
    g_GraUtil = nullptr;
    delete g_GraUtilCameras;
    g_GraUtilCameras = nullptr;
    return 0;
}
