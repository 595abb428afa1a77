#include "gra/gra_post_effect.h"

#include <array>
#include <cstddef>
#include <initializer_list>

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

// Joins two strings at compile time.
template <size_t A, size_t B>
constexpr std::array<char, A + B - 1> Join(const char (&a)[A], const char (&b)[B]) {
    std::array<char, A + B - 1> joined{};
    for (size_t i = 0; i + 1 < A; ++i) joined[i] = a[i];
    for (size_t i = 0; i < B; ++i) joined[A - 1 + i] = b[i];
    return joined;
}

// What the one-texture pixel programs declare.
constexpr char kTexturePassHead[] = R"(#version 450 core
layout(binding = 32) uniform sampler2D Texture;
layout(location = 0) in vec2 vTexcoord;
layout(location = 0) out vec4 Target0;
)";

// The colour with its luma in alpha.
constexpr auto kLumaSource = Join(kTexturePassHead, R"(void main() {
    vec3 colour = texture(Texture, vTexcoord).rgb;
    Target0 = vec4(colour, dot(colour, vec3(0.299, 0.587, 0.114)));
}
)");
const gpu::ShaderCode kLumaPS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Pixel, "posteffect.LumaPS",
                                 kLumaSource.data(), nullptr, 0, nullptr, 0, kTextureBindings, 2};
const gpu::StoredProgram kLumaPSEntry(kLumaPS);

// The first of the two anti-aliasing passes: every pixel keeps its colour,
// alpha 1, which is what the second leaves to pixels off an edge.
constexpr auto kFxaaBaseSource = Join(kTexturePassHead, R"(void main() {
    Target0 = vec4(textureLod(Texture, vTexcoord, 0.0).rgb, 1.0);
}
)");
const gpu::ShaderCode kFxaaBasePS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Pixel, "posteffect.FxaaBasePS",
                                     kFxaaBaseSource.data(), nullptr, 0, nullptr, 0, kTextureBindings, 2};
const gpu::StoredProgram kFxaaBasePSEntry(kFxaaBasePS);

// Fast approximate anti-aliasing over a texture whose alpha is luma, drawn
// over the first pass. A pixel whose local contrast (over itself and its four
// direct neighbours) is below max(minimum threshold, threshold x the
// brightest luma) keeps its colour: it is discarded, leaving the first
// pass's. Otherwise the edge through it is taken as horizontal or vertical
// from the second differences of its 3 x 3 neighbourhood, its ends are
// searched along the edge in growing steps until the luma leaves the edge's
// mean, and the pixel samples its colour moved across the edge: by how near
// it is to the end where the edge turns towards its side, and at least by the
// sub-pixel term of the neighbourhood's mean against the pixel. Alpha comes
// out 1. A software rasteriser runs every branch of a shader for every pixel
// of a block and skips a block only once all of it is discarded, so the edge
// work costs nothing where no edge is.
constexpr char kFxaaBody[] = R"(layout(binding = 32) uniform sampler2D Texture;
layout(location = 0) in vec2 vTexcoord;
layout(location = 0) out vec4 Target0;

const float kEdgeThreshold = 0.1;
const float kEdgeThresholdMin = 0.0833;
const float kSubpix = 0.25;
const int kSearchSteps = 12;
const float kStepSizes[kSearchSteps] = float[](1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0);

float Luma(vec2 uv) { return textureLod(Texture, uv, 0.0).a; }

void main() {
    vec2 pos = vTexcoord;
    vec2 texel = 1.0 / vec2(textureSize(Texture, 0));
    vec4 centre = textureLod(Texture, pos, 0.0);
    float lumaM = centre.a;
#if ZANT_FXAA_GATHER
    // Gathered about the texel corners beside the pixel, so that the 2 x 2
    // footprints do not depend on rounding at the texel centre.
    vec4 lower = textureGather(Texture, pos + 0.5 * texel, 3);   // S, SE, E, M
    vec4 upper = textureGather(Texture, pos - 0.5 * texel, 3);   // W, M, N, NW
    float lumaS = lower.x;
    float lumaE = lower.z;
    float lumaN = upper.z;
    float lumaW = upper.x;
    float lumaSE = lower.y;
    float lumaNW = upper.w;
#else
    float lumaS = textureLodOffset(Texture, pos, 0.0, ivec2(0, 1)).a;
    float lumaE = textureLodOffset(Texture, pos, 0.0, ivec2(1, 0)).a;
    float lumaN = textureLodOffset(Texture, pos, 0.0, ivec2(0, -1)).a;
    float lumaW = textureLodOffset(Texture, pos, 0.0, ivec2(-1, 0)).a;
    float lumaSE = textureLodOffset(Texture, pos, 0.0, ivec2(1, 1)).a;
    float lumaNW = textureLodOffset(Texture, pos, 0.0, ivec2(-1, -1)).a;
#endif
    float rangeMax = max(max(max(lumaN, lumaW), max(lumaE, lumaS)), lumaM);
    float rangeMin = min(min(min(lumaN, lumaW), min(lumaE, lumaS)), lumaM);
    float range = rangeMax - rangeMin;
    if (range < max(kEdgeThresholdMin, rangeMax * kEdgeThreshold)) discard;
    float lumaNE = textureLodOffset(Texture, pos, 0.0, ivec2(1, -1)).a;
    float lumaSW = textureLodOffset(Texture, pos, 0.0, ivec2(-1, 1)).a;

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
    float subpixC = clamp(abs(mean - lumaM) / range, 0.0, 1.0);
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
    // its neighbour across the edge.
    vec2 posB = pos;
    if (horzSpan) posB.y += lengthSign * 0.5;
    else posB.x += lengthSign * 0.5;
    vec2 along = horzSpan ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 posN = posB - along * kStepSizes[0];
    vec2 posP = posB + along * kStepSizes[0];
    float lumaEndN = Luma(posN) - lumaEdge;
    float lumaEndP = Luma(posP) - lumaEdge;
    bool doneN = abs(lumaEndN) >= gradientScaled;
    bool doneP = abs(lumaEndP) >= gradientScaled;
    for (int i = 1; i < kSearchSteps && !(doneN && doneP); ++i) {
        if (!doneN) posN -= along * kStepSizes[i];
        if (!doneP) posP += along * kStepSizes[i];
        if (!doneN) lumaEndN = Luma(posN) - lumaEdge;
        if (!doneP) lumaEndP = Luma(posP) - lumaEdge;
        doneN = abs(lumaEndN) >= gradientScaled;
        doneP = abs(lumaEndP) >= gradientScaled;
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
    float offset = max(goodSpan ? pixelOffset : 0.0, subpixH);
    if (horzSpan) pos.y += offset * lengthSign;
    else pos.x += offset * lengthSign;
    Target0 = vec4(textureLod(Texture, pos, 0.0).rgb, 1.0);
}
)";

// The two builds of the FXAA program: one gathers the four direct
// neighbours' luma, the other reads them with point offsets.
constexpr auto kFxaaGatherSource = Join("#version 450 core\n#define ZANT_FXAA_GATHER 1\n", kFxaaBody);
constexpr auto kFxaaOffsetSource = Join("#version 450 core\n#define ZANT_FXAA_GATHER 0\n", kFxaaBody);

const gpu::ShaderCode kFxaaGatherPS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Pixel, "posteffect.FxaaGatherPS",
                                       kFxaaGatherSource.data(), nullptr, 0,
                                       nullptr, 0, kTextureBindings, 2};
const gpu::StoredProgram kFxaaGatherPSEntry(kFxaaGatherPS);
const gpu::ShaderCode kFxaaOffsetPS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Pixel, "posteffect.FxaaOffsetPS",
                                       kFxaaOffsetSource.data(), nullptr, 0,
                                       nullptr, 0, kTextureBindings, 2};
const gpu::StoredProgram kFxaaOffsetPSEntry(kFxaaOffsetPS);

// Below shader model 40 there is no pixel program: the code is one zero byte.
const uint8_t kNoProgram[1] = {0};

struct PassCode {
    const void* code;
    size_t size;
};

PassCode LumaCode(int32_t shaderModel) {
    if (shaderModel < 40) return {kNoProgram, sizeof kNoProgram};
    return {&kLumaPS, sizeof kLumaPS};
}

PassCode FxaaBaseCode(int32_t shaderModel) {
    if (shaderModel < 40) return {kNoProgram, sizeof kNoProgram};
    return {&kFxaaBasePS, sizeof kFxaaBasePS};
}

PassCode FxaaCode(int32_t shaderModel) {
    if (shaderModel < 40) return {kNoProgram, sizeof kNoProgram};
    if (shaderModel < 50) return {&kFxaaOffsetPS, sizeof kFxaaOffsetPS};
    return {&kFxaaGatherPS, sizeof kFxaaGatherPS};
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

// One pass into `target` of full-screen draws of instances reading
// `texture`, in their order.
void RecordPass(Renderer::CGraRenderer* renderer, std::initializer_list<CGraMeshInstance*> instances, CGraTex* texture,
                Renderer::CGraRenderTarget* target) {
    for (CGraMeshInstance* instance : instances) {
        if (!instance || !instance->parameters) continue;
        SetShaderTextureByName(instance->shader.get(), instance->parameters.get(), "Texture", ViewOf(texture), 2);
        instance->parameters->stages[2].textures[0].filter = CGraShaderParameterBufferBase::kFilterLinear;
    }
    renderer->clearTargets();
    renderer->setColorTarget(target, 0);
    renderer->setViewport(0, 0, target ? static_cast<int32_t>(target->width) : 0,
                          target ? static_cast<int32_t>(target->height) : 0);
    renderer->beginPass();
    for (CGraMeshInstance* instance : instances) {
        const Core::intrusive_ptr<CGraMeshInstance> held(instance);
        if (instance) renderer->drawMeshInstance(0, 0, held, instance->parameters);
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
    createFullScreenMesh();
    const int32_t shaderModel = g_GraMgr ? g_GraMgr->getShaderModel() : 50;
    if (g_GraShaderMgr) {
        const PassCode fxaa = FxaaCode(shaderModel), base = FxaaBaseCode(shaderModel), luma = LumaCode(shaderModel);
        fxaaShader = g_GraShaderMgr->createShader(&kFullScreenVS, fxaa.code, sizeof kFullScreenVS, fxaa.size);
        baseShader = g_GraShaderMgr->createShader(&kFullScreenVS, base.code, sizeof kFullScreenVS, base.size);
        lumaShader = g_GraShaderMgr->createShader(&kFullScreenVS, luma.code, sizeof kFullScreenVS, luma.size);
    }
    if (fxaaShader) fxaaShader->setupBlendPreset(0);
    if (baseShader) baseShader->setupBlendPreset(0);
    if (lumaShader) lumaShader->setupBlendPreset(0);
    if (fxaaShader && mesh) fxaaInstance = GraUtilCreateMeshInstance(fxaaShader.get(), mesh.get(), true);
    if (baseShader && mesh) baseInstance = GraUtilCreateMeshInstance(baseShader.get(), mesh.get(), true);
    if (lumaShader && mesh) lumaInstance = GraUtilCreateMeshInstance(lumaShader.get(), mesh.get(), true);
    constexpr int32_t kFormatColor = 0, kFormatHalfFloat = 8;
    lumaTarget.create(hdr ? kFormatHalfFloat : kFormatColor, width, height, 1u);
    if (g_GraTexMgr && g_GraMgr) {
        lumaTexture = g_GraTexMgr->createRenderTargetTexture(&lumaTarget, g_GraMgr->renderWidth,
                                                             g_GraMgr->renderHeight, "ColorIlluminanceTexture");
    }
}

void CGraPostEffectFXAA::apply(Renderer::CGraRenderer* renderer, platform::gpu::DeviceContext* context) {
    (void)context;
    if (!renderer) return;
    renderer->pushMatrices();
    renderer->beginMarker("PostEffectFXAA", kMarkerColour);
    RecordPass(renderer, {lumaInstance.get()}, source.get(), &lumaTarget);
    renderer->syncTarget(&lumaTarget, 2);
    RecordPass(renderer, {baseInstance.get(), fxaaInstance.get()}, lumaTexture.get(), destination);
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
