/*
 * Builds the shared resources of the effect draws and copies the screen for distortion.
 * LumetBuildShaders registers the vertex format and fills the shader table, which
 * CLumetScreenTargets::create then needs for its full-screen quad, so the shaders have to be built
 * first. LumetCopyScreen draws that quad to bring the current colour target into the copy buffer,
 * and does nothing while the quad is missing. LumetBuildIndexTables stands apart from the graphics
 * engine and fills constant index lists in static memory. The small helpers pass vertices and
 * shader values on to the renderer layer.
 */
#include "lumet/lumet_shaders.h"

#include "gra/gra_mgr.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_vertex_format.h"
#include "platform/gpu/gpu.h"

// Negative while no format is registered; create() then makes no quad.
int32_t g_LumetVctFormat = -1;
// Each filled place holds a reference, which LumetReleaseShaders drops. A place can be null, so
// users have to test it.
Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> g_LumetShaders[Zant::Lumet::kLumetShaderCount];
// This pointer and the grid pointers below are null until LumetBuildIndexTables has run; they
// point into static arrays and are never freed.
const uint16_t* g_LumetQuadIndices = nullptr;
const uint16_t* g_LumetGridIndices[16] = {};

namespace Zant::Lumet {

namespace {

constexpr const char* kVctName = "Lumet_VCT";

// The lists are constant: they live in the library rather than in a heap
// that the graphics engine takes down and makes again.
constexpr int32_t kGridIndexTotal = [] {
    // LumetBuildIndexTables writes 12 indices for each cell, 12 x 10 x 10 = 1200 over the sixteen
    // sizes. LumetGridIndexCount has to agree with that, or the lists run past the array.
    int32_t total = 0;
    for (int32_t w = 1; w <= 4; ++w)
        for (int32_t h = 1; h <= 4; ++h) total += LumetGridIndexCount(w, h);
    return total;
}();
alignas(128) uint16_t s_QuadIndices[64];
alignas(128) uint16_t s_GridIndices[kGridIndexTotal];

// Corners in strip order: top left, top right, bottom left, bottom right. With identity matrices
// the positions are already clip coordinates and cover the whole target, and the white colour
// leaves the texture unchanged under colour rule 0.
const LumetVertexVct kQuadVertices[4] = {
    {-1, 1, 0.5f, 1, 1, 1, 1, 0, 0},
    {1, 1, 0.5f, 1, 1, 1, 1, 1, 0},
    {-1, -1, 0.5f, 1, 1, 1, 1, 0, 1},
    {1, -1, 0.5f, 1, 1, 1, 1, 1, 1},
};

Core::CMatrix44 Identity() {
    Core::CMatrix44 m{};
    m.row[0].x = m.row[1].y = m.row[2].z = m.row[3].w = 1;
    return m;
}

}  // namespace

// Makes both targets at render size, then the quad. Each early return after that leaves the
// targets in place but the quad null.
void CLumetScreenTargets::create() {
    if (g_GraMgr == nullptr) return;
    const uint32_t width = g_GraMgr->renderWidth;
    const uint32_t height = g_GraMgr->renderHeight;
    constexpr int32_t kFormatR8G8 = 2, kFormatR11G11B10 = 7;
    alphaMask.create(kFormatR8G8, width, height, 1u);
    if (g_GraTexMgr) alphaMaskTexture = g_GraTexMgr->createRenderTargetTexture(&alphaMask, width, height, "LumetAlphaMaskTex");
    copyBuffer.create(kFormatR11G11B10, width, height, 1u);
    if (g_GraTexMgr) {
        copyBufferTexture = g_GraTexMgr->createRenderTargetTexture(&copyBuffer, width, height, "LumetPostCopyBufferTex");
    }
    // Program 0 is the plain one: texture times colour, with no distortion, mask or discard.
    Gra::CGraShaderBase* shader = g_LumetShaders[LumetShaderIndex(0, 0)].get();
    if (g_LumetVctFormat < 0 || shader == nullptr || g_GraVertexFormats == nullptr) return;
    Core::intrusive_ptr<Gra::CGraMesh> mesh = Gra::CreateStructuredMesh(
        g_GraVertexFormats->getFormat(g_LumetVctFormat), 4, Gra::kGraTriangleStrip, Gra::kGraMemoryStatic);
    if (!mesh || !mesh->vertexBuffer) return;
    auto* vertices = static_cast<LumetVertexVct*>(mesh->vertexBuffer->lock());
    if (vertices == nullptr) return;
    for (int i = 0; i < 4; ++i) vertices[i] = kQuadVertices[i];
    quad = Gra::GraUtilCreateMeshInstance(shader, mesh.get(), true);
}

// Releases in the reverse order of create(), so each texture lets go of its target before the
// target's GPU memory is released.
void CLumetScreenTargets::destroy() {
    quad.reset();
    copyBufferTexture.reset();
    copyBuffer.releaseGpu();
    alphaMaskTexture.reset();
    alphaMask.releaseGpu();
}

// Runs in the middle of a client's pass: it ends that pass, draws the quad into the copy buffer in
// a pass of its own, then restores the state and begins the client's pass again.
void LumetCopyScreen(Gra::Renderer::CGraRenderer* renderer, CLumetScreenTargets* screen, float orderA, float orderB) {
    if (renderer == nullptr || screen == nullptr || !screen->quad || renderer->currentList == nullptr) return;
    Gra::Renderer::CGraRenderTarget* source = renderer->getColorTarget(0);
    // With the copy buffer itself as source, the draw would read the target it writes.
    if (source == nullptr || source == &screen->copyBuffer) return;
    renderer->endPass();
    renderer->pushMatrices();
    renderer->pushTargets();
    int32_t viewport[4], scissor[4];
    renderer->getViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    renderer->getScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    // Neither pass of the copy may clear what the client drew.
    const uint8_t clearColour = renderer->clearColourFlag, clearDepth = renderer->clearDepthFlag;
    renderer->setClearFlags(false, false);

    // The scissor too: the client's may cover less than the copy buffer.
    const int32_t width = static_cast<int32_t>(screen->copyBuffer.width);
    const int32_t height = static_cast<int32_t>(screen->copyBuffer.height);
    renderer->setViewport(0, 0, width, height);
    renderer->setScissor(0, 0, width, height);
    // Empties all six colour slots, so the source is no longer bound for output when the quad
    // samples it.
    for (uint32_t i = 0; i < 6; ++i) renderer->setColorTarget(nullptr, i);
    renderer->setColorTarget(&screen->copyBuffer, 0);
    renderer->setDepthTarget(nullptr);
    renderer->beginPass();
    renderer->syncTarget(source, 0);
    Gra::CGraTexPtr sourceTexture =
        g_GraTexMgr ? g_GraTexMgr->createRenderTargetTexture(source, 0, 0, "CopyBufferSource") : Gra::CGraTexPtr();
    const Core::CMatrix44 identity = Identity();
    renderer->setViewMatrix(identity);
    renderer->setProjectionMatrix(identity);
    Gra::CGraMeshInstance* quad = screen->quad.get();
    if (quad->parameters) {
        // Without a texture manager there is no source texture, and slot 0 is set to null rather
        // than left with the view of an earlier copy.
        platform::gpu::ShaderResourceView** view = sourceTexture ? sourceTexture->getShaderResourceView() : nullptr;
        Gra::SetShaderTexture(quad->shader.get(), quad->parameters.get(), 0, view ? *view : nullptr, 2);
    }
    renderer->drawMeshInstance(orderA, orderB, screen->quad, quad->parameters);
    renderer->endPass();

    renderer->popMatrices();
    renderer->popTargets();
    renderer->setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    renderer->setScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    renderer->beginPass();
    // Restored only after beginPass; a set flag would otherwise clear the client's target as its
    // pass resumes.
    renderer->setClearFlags(clearColour != 0, clearDepth != 0);
    // The copy buffer was just written and is read next by the distortion draws.
    renderer->syncTarget(&screen->copyBuffer, 0);
    // The draw holds the parameter buffer's binding of the view until it ran;
    // the texture itself goes through the texture manager's delayed release.
    sourceTexture.reset();
}

void LumetDrawVct(Gra::Renderer::CGraRenderer* renderer, float orderA, float orderB, const LumetVertexVct* vertices,
                  const uint16_t* indices, uint32_t vertexCount, uint32_t indexCount, uint8_t mode) {
    if (renderer == nullptr || vertices == nullptr || vertexCount == 0) return;
    // The stride is the struct's size, so LumetVertexVct must keep the registered layout of 3 + 4
    // + 2 floats.
    renderer->draw(orderA, orderB, vertices, indices, static_cast<int32_t>(sizeof(LumetVertexVct)), vertexCount,
                   indexCount, mode);
}

void LumetSetShaderFloat2(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer, const char* name,
                          const float* values, uint32_t stage) {
    Gra::SetShaderParameterByName(shader, buffer, name, 0, 2, values, stage);
}

void LumetSetShaderFloat4(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer, const char* name,
                          const float* values, uint32_t stage) {
    Gra::SetShaderParameterByName(shader, buffer, name, 0, 4, values, stage);
}

}  // namespace Zant::Lumet

using namespace Zant::Lumet;

// Format and shaders are independent steps: without a shader manager the format is still
// registered.
void LumetBuildShaders() {
    if (g_GraVertexFormats != nullptr) {
        const Zant::Gra::CGraVertexElement elements[3] = {
            {Zant::Gra::kGraVertexFloat, 3}, {Zant::Gra::kGraVertexFloat, 4}, {Zant::Gra::kGraVertexFloat, 2}};
        int32_t id = g_GraVertexFormats->registerFormat(elements, 3, kVctName);
        // A later start in one run finds the name taken: the format is there.
        if (id < 0) {
            const Zant::Gra::CGraVertexFormat* known = g_GraVertexFormats->findFormat(kVctName);
            id = known != nullptr ? known->id : -1;
        }
        g_LumetVctFormat = id;
    }
    if (g_GraShaderMgr == nullptr) return;
    const int32_t model = g_GraMgr != nullptr ? g_GraMgr->getShaderModel() : 50;
    const LumetProgramSet& set = LumetProgramsForTier(LumetShaderTier(model));
    // This is the size of the record that describes a program, not the length of its GLSL text.
    constexpr size_t kSize = sizeof(platform::gpu::ShaderCode);
    for (int32_t preset = 0; preset < kLumetBlendPresetCount; ++preset) {
        for (int32_t program = 0; program < kLumetPixelProgramCount; ++program) {
            if (set.pixel[program] == nullptr) continue;
            // Each preset gets its own shader from the same programs, because the blend state is
            // set on the shader object. A failed creation stores null.
            Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> shader =
                g_GraShaderMgr->createShader(set.vertex, set.pixel[program], kSize, kSize);
            g_LumetShaders[LumetShaderIndex(program, preset)] = shader;
            if (shader) shader->setupBlendPreset(static_cast<uint32_t>(preset));
        }
    }
}

void LumetReleaseShaders() {
    for (auto& shader : g_LumetShaders) shader.reset();
}

// Can run again without harm: it writes the same values to the same places.
void LumetBuildIndexTables() {
    const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) s_QuadIndices[i] = quad[i];
    g_LumetQuadIndices = s_QuadIndices;
    uint16_t* out = s_GridIndices;
    for (int32_t w = 1; w <= 4; ++w) {
        for (int32_t h = 1; h <= 4; ++h) {
            g_LumetGridIndices[LumetGridListIndex(w, h)] = out;
            for (int32_t r = 0; r < h; ++r) {
                for (int32_t c = 0; c < w; ++c) {
                    const int32_t tl = (w + 1) * r + c, tr = tl + 1;
                    const int32_t bl = (w + 1) * (r + 1) + c, br = bl + 1;
                    // Cell centres are numbered after all the corners. For w = 2, h = 1 the
                    // corners are 0 to 5, and the second cell has tl 1, tr 2, bl 4, br 5 and
                    // centre 6 + 1 = 7, giving triangles (1, 2, 7), (2, 5, 7), (5, 4, 7) and (4,
                    // 1, 7).
                    const int32_t m = (w + 1) * (h + 1) + w * r + c;
                    const int32_t cell[12] = {tl, tr, m, tr, br, m, br, bl, m, bl, tl, m};
                    for (int32_t index : cell) *out++ = static_cast<uint16_t>(index);
                }
            }
        }
    }
}

// Null for numbers out of range and also for a place with no shader. The pointer carries no
// reference of its own, so it must not be kept past LumetReleaseShaders.
Zant::Gra::CGraShader* LumetGetShader(int32_t program, int32_t preset) {
    if (program < 0 || program >= kLumetPixelProgramCount || preset < 0 || preset >= kLumetBlendPresetCount)
        return nullptr;
    return static_cast<Zant::Gra::CGraShader*>(g_LumetShaders[LumetShaderIndex(program, preset)].get());
}
