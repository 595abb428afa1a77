#include "gra/gra_post_effect.h"

#include <cstddef>

#include "gra/gra_mgr.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_vertex_format.h"
#include "platform/gpu/gpu.h"

namespace gpu = platform::gpu;

namespace Zant::Gra {

namespace {

constexpr int32_t kMarkerColour = static_cast<int32_t>(0xFF00FF00u);
constexpr int32_t kDepthAlways = 7;

// ---------------------------------------------------------------- programs

// Both passes: the full-screen triangle as it comes (z reads 0 from the
// two-component position), texture coordinates unchanged.
const gpu::ShaderInputParameter kFullScreenInputs[] = {{"POSITION", 0}, {"TEXCOORD", 0}};
const gpu::ShaderCode kFullScreenVS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Vertex, "posteffect.FullScreenVS",
                                       R"(#version 450 core
layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec2 TEXCOORD0;
layout(location = 0) out vec2 vTexcoord;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = vec4(POSITION0, 1.0);
    vTexcoord = TEXCOORD0;
}
)",
                                       kFullScreenInputs, 2, nullptr, 0, nullptr, 0};
const gpu::StoredProgram kFullScreenVSEntry(kFullScreenVS);

const gpu::ShaderBinding kTextureBindings[] = {{"TextureSamplerSampler", gpu::ShaderInputType::Sampler, 0, 1},
                                               {"Texture", gpu::ShaderInputType::Texture, 0, 1}};

// Fast approximate anti-aliasing in one pass over the scene, luma taken
// from the colour as it is read (0.299 red, 0.587 green, 0.114 blue). A
// pixel whose local contrast (over itself and its four direct neighbours) is
// below max(minimum threshold, threshold x the brightest luma) keeps its
// colour. Otherwise the edge through it is taken as horizontal or vertical
// from the second differences of its 3 x 3 neighbourhood, its ends are
// searched along the edge in growing steps until the luma leaves the edge's
// mean, and the pixel takes its colour moved across the edge: by how near it
// is to the end where the edge turns towards its side, and at least by the
// sub-pixel term of the neighbourhood's mean against the pixel. Alpha comes
// out 1.
//
// Written for a rasteriser that runs a shader for a block of pixels at once,
// every branch on every pixel (the software one the tests and CI draw
// with): the neighbourhood is read texel by texel, without filtering; the
// move across the edge, a linear sample between the pixel and its neighbour
// there, is that mix of the two texels already read; and the search is a
// loop whose bound the compiler cannot unroll, entered by every pixel but
// left as soon as no pixel of the block is still searching, so that a block
// off any edge pays the neighbourhood and one pass of the loop. The output
// covers the source texel for texel: the destination has the source's size.
constexpr char kFxaaSource[] = R"(#version 450 core
layout(binding = 32) uniform sampler2D Texture;
layout(location = 0) in vec2 vTexcoord;
layout(location = 0) out vec4 Target0;

const float kEdgeThreshold = 0.1;
const float kEdgeThresholdMin = 0.0833;
const float kSubpix = 0.25;
const int kSearchSteps = 12;
const float kStepSizes[kSearchSteps] = float[](1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0);

float LumaOf(vec3 colour) { return dot(colour, vec3(0.299, 0.587, 0.114)); }
float Luma(vec2 uv) { return LumaOf(textureLod(Texture, uv, 0.0).rgb); }

void main() {
    ivec2 size = textureSize(Texture, 0);
    ivec2 last = size - 1;
    vec2 texel = 1.0 / vec2(size);
    vec2 pos = vTexcoord;
    ivec2 at = clamp(ivec2(pos * vec2(size)), ivec2(0), last);
    // Clamped as the sampler clamps at the border.
    vec3 rgbM = texelFetch(Texture, at, 0).rgb;
    vec3 rgbN = texelFetch(Texture, clamp(at + ivec2(0, -1), ivec2(0), last), 0).rgb;
    vec3 rgbS = texelFetch(Texture, clamp(at + ivec2(0, 1), ivec2(0), last), 0).rgb;
    vec3 rgbW = texelFetch(Texture, clamp(at + ivec2(-1, 0), ivec2(0), last), 0).rgb;
    vec3 rgbE = texelFetch(Texture, clamp(at + ivec2(1, 0), ivec2(0), last), 0).rgb;
    float lumaM = LumaOf(rgbM);
    float lumaN = LumaOf(rgbN);
    float lumaS = LumaOf(rgbS);
    float lumaW = LumaOf(rgbW);
    float lumaE = LumaOf(rgbE);
    float rangeMax = max(max(max(lumaN, lumaW), max(lumaE, lumaS)), lumaM);
    float rangeMin = min(min(min(lumaN, lumaW), min(lumaE, lumaS)), lumaM);
    float range = rangeMax - rangeMin;
    bool offEdge = range < max(kEdgeThresholdMin, rangeMax * kEdgeThreshold);
    float lumaNW = LumaOf(texelFetch(Texture, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float lumaNE = LumaOf(texelFetch(Texture, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float lumaSW = LumaOf(texelFetch(Texture, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float lumaSE = LumaOf(texelFetch(Texture, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);

    // Direction: the stronger of the horizontal and vertical second
    // differences, the centre row or column counted twice.
    float edgeHorz = abs(-2.0 * lumaW + lumaNW + lumaSW) + 2.0 * abs(-2.0 * lumaM + lumaN + lumaS) +
                     abs(-2.0 * lumaE + lumaNE + lumaSE);
    float edgeVert = abs(-2.0 * lumaN + lumaNW + lumaNE) + 2.0 * abs(-2.0 * lumaM + lumaW + lumaE) +
                     abs(-2.0 * lumaS + lumaSW + lumaSE);
    bool horzSpan = edgeHorz >= edgeVert;

    // The sub-pixel term: how far the neighbourhood's weighted mean lies
    // from the pixel, against the local range.
    float mean = (2.0 * (lumaN + lumaS + lumaW + lumaE) + (lumaNW + lumaNE + lumaSW + lumaSE)) / 12.0;
    float subpixC = clamp(abs(mean - lumaM) / max(range, 1e-6), 0.0, 1.0);
    float subpixF = (-2.0 * subpixC + 3.0) * subpixC * subpixC;
    float subpixH = subpixF * subpixF * kSubpix;

    // The two neighbours across the edge; the steeper one is the side the
    // edge lies on.
    float lumaNeg = horzSpan ? lumaN : lumaW;
    float lumaPos = horzSpan ? lumaS : lumaE;
    float lengthSign = horzSpan ? texel.y : texel.x;
    float gradientNeg = lumaNeg - lumaM;
    float gradientPos = lumaPos - lumaM;
    bool pairNeg = abs(gradientNeg) >= abs(gradientPos);
    float gradientScaled = max(abs(gradientNeg), abs(gradientPos)) * 0.25;
    if (pairNeg) lengthSign = -lengthSign;
    float lumaEdge = 0.5 * (lumaM + (pairNeg ? lumaNeg : lumaPos));

    // Search both ways along the edge, on the line between the pixel and
    // its neighbour across the edge. The bound is the texture's width, which
    // the compiler cannot know: the loop stays a loop, left early.
    vec2 posB = pos;
    if (horzSpan) posB.y += lengthSign * 0.5;
    else posB.x += lengthSign * 0.5;
    vec2 along = horzSpan ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 posN = posB;
    vec2 posP = posB;
    float lumaEndN = 0.0;
    float lumaEndP = 0.0;
    bool doneN = offEdge;
    bool doneP = offEdge;
    for (int i = 0; i < size.x; ++i) {
        if (i >= kSearchSteps || (doneN && doneP)) break;
        if (!doneN) posN -= along * kStepSizes[i];
        if (!doneP) posP += along * kStepSizes[i];
        if (!doneN) lumaEndN = Luma(posN) - lumaEdge;
        if (!doneP) lumaEndP = Luma(posP) - lumaEdge;
        doneN = doneN || abs(lumaEndN) >= gradientScaled;
        doneP = doneP || abs(lumaEndP) >= gradientScaled;
    }

    // The nearer end decides: when the edge turns there towards the pixel's
    // side, the pixel takes its share of the other side by its distance.
    float dstN = horzSpan ? pos.x - posN.x : pos.y - posN.y;
    float dstP = horzSpan ? posP.x - pos.x : posP.y - pos.y;
    bool lumaMLTZero = lumaM - lumaEdge < 0.0;
    bool goodSpanN = (lumaEndN < 0.0) != lumaMLTZero;
    bool goodSpanP = (lumaEndP < 0.0) != lumaMLTZero;
    bool directionN = dstN < dstP;
    float dst = min(dstN, dstP);
    bool goodSpan = directionN ? goodSpanN : goodSpanP;
    float pixelOffset = 0.5 - dst / (dstN + dstP);
    float offset = offEdge ? 0.0 : max(goodSpan ? pixelOffset : 0.0, subpixH);
    vec3 across = horzSpan ? (pairNeg ? rgbN : rgbS) : (pairNeg ? rgbW : rgbE);
    Target0 = vec4(mix(rgbM, across, offset), 1.0);
}
)";
const gpu::ShaderCode kFxaaPS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Pixel, "posteffect.FxaaPS", kFxaaSource,
                                 nullptr,               0,                       nullptr,             0,
                                 kTextureBindings,      2};
const gpu::StoredProgram kFxaaPSEntry(kFxaaPS);

// Below shader model 40 there is no pixel program: the code is one zero byte.
const uint8_t kNoProgram[1] = {0};

struct PassCode {
    const void* code;
    size_t size;
};

PassCode FxaaCode(int32_t shaderModel) {
    if (shaderModel < 40) return {kNoProgram, sizeof kNoProgram};
    return {&kFxaaPS, sizeof kFxaaPS};
}

struct FullScreenVertex {
    float x, y, u, v;
};

// One triangle over the viewport: its top-left corner samples (0, 0), its
// bottom-right corner (1, 1).
const FullScreenVertex kFullScreen[3] = {{-1, -1, 0, 1}, {-1, 3, 0, -1}, {3, -1, 2, 1}};

gpu::ShaderResourceView* ViewOf(CGraTex* texture) {
    if (!texture) return nullptr;
    gpu::ShaderResourceView** view = texture->getShaderResourceView();
    return view ? *view : nullptr;
}

// One pass into `target`: the instance's full-screen draw reading `texture`.
void RecordPass(Renderer::CGraRenderer* renderer, CGraMeshInstance* instance, CGraTex* texture,
                Renderer::CGraRenderTarget* target) {
    if (instance && instance->parameters) {
        SetShaderTextureByName(instance->shader.get(), instance->parameters.get(), "Texture", ViewOf(texture), 2);
        instance->parameters->stages[2].textures[0].filter = CGraShaderParameterBufferBase::kFilterLinear;
    }
    renderer->clearTargets();
    renderer->setColorTarget(target, 0);
    renderer->setViewport(0, 0, target ? static_cast<int32_t>(target->width) : 0,
                          target ? static_cast<int32_t>(target->height) : 0);
    renderer->beginPass();
    if (instance) {
        const Core::intrusive_ptr<CGraMeshInstance> held(instance);
        renderer->drawMeshInstance(0, 0, held, instance->parameters);
    }
    renderer->endPass();
}

}  // namespace

// ---------------------------------------------------------------- effects

CGraPostEffectBase::~CGraPostEffectBase() = default;

void CGraPostEffectBase::createFullScreenMesh() {
    if (!g_GraVertexFormats) return;
    static constexpr const char* kName = "PostEffectFullScreenMesh";
    const CGraVertexFormat* format = g_GraVertexFormats->findFormat(kName);
    if (!format) {
        const CGraVertexElement elements[] = {{kGraVertexFloat, 2}, {kGraVertexFloat, 2}};
        const int32_t id = g_GraVertexFormats->registerFormat(elements, 2, kName);
        if (id < 0) return;
        format = g_GraVertexFormats->getFormat(id);
    }
    mesh = CreateStructuredMesh(format, 3, kGraTriangleList, kGraMemoryStatic);
    if (!mesh || !mesh->vertexBuffer) return;
    auto* vertices = static_cast<FullScreenVertex*>(mesh->vertexBuffer->lock());
    if (!vertices) return;
    for (int i = 0; i < 3; ++i) vertices[i] = kFullScreen[i];
}

CGraPostEffectFXAA::~CGraPostEffectFXAA() = default;

void CGraPostEffectFXAA::createPasses(uint32_t width, uint32_t height, uint8_t hdr) {
    // One pass reads the scene and writes the destination: no target of its
    // own, whatever the size or the range of the picture.
    (void)width;
    (void)height;
    (void)hdr;
    createFullScreenMesh();
    const int32_t shaderModel = g_GraMgr ? g_GraMgr->getShaderModel() : 50;
    if (g_GraShaderMgr) {
        const PassCode fxaa = FxaaCode(shaderModel);
        fxaaShader = g_GraShaderMgr->createShader(&kFullScreenVS, fxaa.code, sizeof kFullScreenVS, fxaa.size);
    }
    if (fxaaShader) fxaaShader->setupBlendPreset(0);
    if (fxaaShader && mesh) fxaaInstance = GraUtilCreateMeshInstance(fxaaShader.get(), mesh.get(), true);
}

void CGraPostEffectFXAA::apply(Renderer::CGraRenderer* renderer, platform::gpu::DeviceContext* context) {
    (void)context;
    if (!renderer) return;
    renderer->pushMatrices();
    renderer->beginMarker("PostEffectFXAA", kMarkerColour);
    RecordPass(renderer, fxaaInstance.get(), source.get(), destination);
    renderer->endMarker();
    renderer->popMatrices();
}

// ---------------------------------------------------------------- work unit

CGraPostEffectWork::~CGraPostEffectWork() { DoubleTempBufferDestroy(tempBuffer); }

void CGraPostEffectWork::create(uint32_t width, uint32_t height, int32_t format) {
    for (CSlot& slot : slots) {
        slot.target.create(format, width, height, 1u);
        if (g_GraTexMgr) slot.texture = g_GraTexMgr->createRenderTargetTexture(&slot.target, width, height, "GraPostEffectWork");
    }
    DoubleTempBufferCreate(tempBuffer, width, height, format);
}

void CGraPostEffectWork::begin(Renderer::CGraRenderer* sequenceRenderer, const CGraTexPtr& source,
                               const CGraTexPtr& sourceExtraA, const CGraTexPtr& sourceExtraB) {
    index = 2;
    slots[2].texture = source;
    extraA = sourceExtraA;
    extraB = sourceExtraB;
    renderer = sequenceRenderer;
    if (!renderer) return;
    renderer->beginMarker("PostEffectRenderer", kMarkerColour);
    renderer->renderState.setDepthFunc(kDepthAlways);
    renderer->renderState.setDepthWrite(0);
}

void CGraPostEffectWork::apply(CGraPostEffectBase* effect) {
    if (!effect || !renderer) return;
    gpu::DeviceContext* context = g_GraMgr ? g_GraMgr->getDeviceContext() : nullptr;
    const int32_t current = index;
    const int32_t next = (current + 1) % 2;
    if (slots[current].target.kind == Renderer::kRenderTargetColor) renderer->syncTarget(&slots[current].target, 0);
    effect->destination = &slots[next].target;
    effect->extraB = extraB;
    effect->source = slots[current].texture;
    effect->extraA = extraA;
    effect->tempBuffer = &tempBuffer;
    effect->apply(renderer, context);
    index = next;
}

void CGraPostEffectWork::end() {
    if (renderer) renderer->endMarker();
}

}  // namespace Zant::Gra
