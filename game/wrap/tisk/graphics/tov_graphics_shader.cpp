/*
 * Holds the GLSL stages of the wrapper's 3D draws as static descriptors, pairs them into numbered
 * programs, and turns each pair into engine shaders. The context's constructor registers the
 * vertex formats, copies the stage descriptors to the heap and creates one shader per program and
 * blend variant, plus a subtractive one per program. The vertex format registry and the shader
 * manager must exist by then: without them the formats stay -1 and the shaders null, and nothing
 * here builds them later. The getters only look up what the constructor left.
 */
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"

#include <cstring>

#include "core/memory/heap.h"
#include "gra/gra_shader.h"
#include "gra/gra_vertex_format.h"
#include "platform/gpu/gpu.h"

stcGfxContext* g_GfxContext = nullptr;

namespace {

namespace gpu = platform::gpu;
using gpu::ShaderBinding;
using gpu::ShaderCode;
using gpu::ShaderConstantBuffer;
using gpu::ShaderInputParameter;
using gpu::ShaderInputType;
using gpu::ShaderStage;
using gpu::ShaderVariable;
using gpu::StoredProgram;

// The stages' colour scale: 128-based colours become 1 at 128 (255 / 128).
#define TOV_COLOR_SCALE "1.9921875"

// ---------------------------------------------------------------- vertex stages

const ShaderInputParameter kInputsVCT[] = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
// An input's place in its list is the attribute location the stage declares: NORMAL is second here
// and sits at location 1. The list, the layout lines in the source and the vertex format in
// kFormats have to change together.
const ShaderInputParameter kInputsVNCT[] = {{"POSITION", 0}, {"NORMAL", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
// The second number tells inputs of the same name apart: COLOR 0 is the stage's COLOR0 and COLOR 1
// its COLOR1.
const ShaderInputParameter kInputsVCTB[] = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}, {"COLOR", 1}};

// Positions arrive already in clip space with w fixed at 1, so no perspective division changes
// them. Colour and texture coordinate pass untouched; the 128-based colour scale is left to the
// pixel stage.
const char kPassThroughSource[] = R"(#version 450 core
layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 COLOR0;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = vec4(POSITION0, 1.0);
    vColor = COLOR0;
    vTexcoord = TEXCOORD0;
}
)";

// Programs 0, 1 and 2 share one pass-through stage, programs 5 and 7 another.
const ShaderCode kPassThroughVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "tov.PassThroughVS",
                                   kPassThroughSource, kInputsVCT, 3, nullptr, 0, nullptr, 0};
const StoredProgram kPassThroughVSEntry(kPassThroughVS);
const ShaderCode kPassThrough2VS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "tov.PassThrough2VS",
                                    kPassThroughSource, kInputsVCT, 3, nullptr, 0, nullptr, 0};
const StoredProgram kPassThrough2VSEntry(kPassThrough2VS);

// Each clip component is the dot product of (x, y, z, 1) with one row of the
// stored (transposed) matrix. The depth bias moves the depth and keeps the
// point where it is on the screen.
const ShaderVariable kTransformedVariables[] = {{"mat0", 0, 64}, {"col0", 64, 16}, {"uv_z", 80, 16}};
// Offsets and sizes repeat by hand the std140 layout of the block in the source: 64 bytes of
// matrix, col0 at 64, uv_z at 80, 96 in total. A member added to the block needs its entry here
// and a new total.
const ShaderConstantBuffer kTransformedBuffers[] = {{"constants", 96, kTransformedVariables, 3}};
// The lit and vertex-array stages use this binding too, so their blocks must keep the name
// "constants" and slot 0.
const ShaderBinding kTransformedBindings[] = {{"constants", ShaderInputType::ConstantBuffer, 0, 1}};
// uv_z carries the texture offset in xy and the depth bias in z. For c = (2, 1, 3, 4) and a bias
// of 1, x becomes 2 * 1.25 = 2.5 and w becomes 5: x / w is still 0.5, while the depth goes from
// 3/4 to 4/5.
const ShaderCode kTransformedVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "tov.TransformedVS",
                                   R"(#version 450 core
layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 COLOR0;
layout(location = 2) in vec2 TEXCOORD0;
layout(std140, binding = 0) uniform constants {
    layout(row_major) mat4 mat0;
    vec4 col0;
    vec4 uv_z;
};
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    vec4 c = mat0 * vec4(POSITION0, 1.0);
    float b = uv_z.z;
    gl_Position = vec4(c.x * (1.0 + b / c.w), c.y * (1.0 + b / c.w), c.z + b, c.w + b);
    vColor = COLOR0 * col0;
    vTexcoord = TEXCOORD0 + uv_z.xy;
}
)",
                                   kInputsVCT, 3, kTransformedBuffers, 1, kTransformedBindings, 1};
const StoredProgram kTransformedVSEntry(kTransformedVS);

// The members of Material are separate factors: x scales the ambient light, y the diffuse, z the
// specular, and w is the specular exponent. Three matrices of 64 bytes and eight vectors of 16
// make up the 320 bytes below.
const ShaderVariable kLitVariables[] = {{"matrix_viewproj", 0, 64}, {"matrix_trans", 64, 64},
                                        {"matrix_rotate", 128, 64}, {"material_color", 192, 16},
                                        {"uv_z", 208, 16},          {"DirLight_Vec", 224, 16},
                                        {"DirLight_Amb", 240, 16},  {"DirLight_Dif", 256, 16},
                                        {"DirLight_Spe", 272, 16},  {"ViewVector", 288, 16},
                                        {"Material", 304, 16}};
const ShaderConstantBuffer kLitBuffers[] = {{"constants", 320, kLitVariables, 11}};
// Lighting is worked out per vertex and interpolated. The normal's y is negated before the
// rotation. The half vector h comes from the light and view vectors as given, so their lengths
// count, whereas l is normalized for the diffuse term. exp(log(d) * Material.w) is d to that
// power: d = 0.9 with exponent 2 gives 0.81. The vertex colour is scaled here because the lit
// pixel stage does not scale it.
const ShaderCode kLitVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "tov.LitVS",
                           R"(#version 450 core
layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 NORMAL0;
layout(location = 2) in vec4 COLOR0;
layout(location = 3) in vec2 TEXCOORD0;
layout(std140, binding = 0) uniform constants {
    layout(row_major) mat4 matrix_viewproj;
    layout(row_major) mat4 matrix_trans;
    layout(row_major) mat4 matrix_rotate;
    vec4 material_color;
    vec4 uv_z;
    vec4 DirLight_Vec;
    vec4 DirLight_Amb;
    vec4 DirLight_Dif;
    vec4 DirLight_Spe;
    vec4 ViewVector;
    vec4 Material;
};
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
layout(location = 2) out vec4 vLight;
layout(location = 3) out vec4 vVertexColor;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    vec4 c = matrix_viewproj * (matrix_trans * vec4(POSITION0, 1.0));
    float b = uv_z.z;
    gl_Position = vec4(c.x * (1.0 + b / c.w), c.y * (1.0 + b / c.w), c.z + b, c.w + b);
    vColor = material_color;
    vTexcoord = TEXCOORD0 + uv_z.xy;
    vec3 n = (matrix_rotate * vec4(NORMAL0.x, -NORMAL0.y, NORMAL0.z, NORMAL0.w)).xyz;
    vec3 h = normalize(DirLight_Vec.xyz - ViewVector.xyz);
    vec3 specular = exp(log(max(dot(n, h), 0.0)) * Material.w) * DirLight_Spe.xyz;
    vec3 l = normalize(DirLight_Vec.xyz);
    float diffuse = max(dot(n, l), 0.0);
    vLight = vec4(diffuse * DirLight_Dif.xyz * Material.y + DirLight_Amb.xyz * Material.x + specular * Material.z,
                  1.0);
    vVertexColor = COLOR0 * )" TOV_COLOR_SCALE R"(;
}
)",
                           kInputsVNCT, 4, kLitBuffers, 1, kTransformedBindings, 1};
const StoredProgram kLitVSEntry(kLitVS);

// The game's vertex arrays: the array's translation, then the camera; the
// vertex colour (128-based) times the array's colour (1-based). The texture
// switch tells an untextured array, which nothing is bound for.
const ShaderVariable kVertexArrayVariables[] = {
    {"matrix_viewproj", 0, 64}, {"matrix_trans", 64, 64}, {"array_color", 128, 16}, {"array_flags", 144, 16}};
const ShaderConstantBuffer kVertexArrayBuffers[] = {{"constants", 160, kVertexArrayVariables, 4}};
// Unlike the transformed and lit stages, this one has no depth bias and no texture offset. A
// vertex colour byte of 64 becomes 64 / 255 * 1.9921875 = 0.5 before the array's colour multiplies
// it. The texture switch is passed flat, so interpolation cannot alter it.
const ShaderCode kVertexArrayVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "tov.VertexArrayVS",
                                   R"(#version 450 core
layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 NORMAL0;
layout(location = 2) in vec4 COLOR0;
layout(location = 3) in vec2 TEXCOORD0;
layout(std140, binding = 0) uniform constants {
    layout(row_major) mat4 matrix_viewproj;
    layout(row_major) mat4 matrix_trans;
    vec4 array_color;
    vec4 array_flags;
};
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
layout(location = 2) flat out float vTextured;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = matrix_viewproj * (matrix_trans * vec4(POSITION0, 1.0));
    vColor = COLOR0 * )" TOV_COLOR_SCALE R"( * array_color;
    vTexcoord = TEXCOORD0;
    vTextured = array_flags.x;
}
)",
                                   kInputsVNCT, 4, kVertexArrayBuffers, 1, kTransformedBindings, 1};
const StoredProgram kVertexArrayVSEntry(kVertexArrayVS);

// Both colours are scaled here, since the pixel stage blends by the first one's alpha and needs it
// 1-based at that point.
const ShaderCode kTwoColorVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "tov.TwoColorVS",
                                R"(#version 450 core
layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 COLOR0;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 3) in vec4 COLOR1;
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
layout(location = 2) out vec4 vColor2;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = vec4(POSITION0, 1.0);
    vColor = COLOR0 * )" TOV_COLOR_SCALE R"(;
    vColor2 = COLOR1 * )" TOV_COLOR_SCALE R"(;
    vTexcoord = TEXCOORD0;
}
)",
                                kInputsVCTB, 4, nullptr, 0, nullptr, 0};
const StoredProgram kTwoColorVSEntry(kTwoColorVS);

// ---------------------------------------------------------------- pixel stages

// Pixel-stage slots map to GL: constant buffer slot s at binding 30 + s,
// texture slot s at unit 32 + s.
const ShaderBinding kTexturedBindings[] = {{"sampler0", ShaderInputType::Sampler, 0, 1},
                                           {"texture0", ShaderInputType::Texture, 0, 1}};

// Stops just before main, so each stage that uses it supplies its own main as the next string
// literal.
#define TOV_TEXTURED_PS_HEAD \
    "#version 450 core\n" \
    "layout(binding = 32) uniform sampler2D texture0;\n" \
    "layout(location = 0) in vec4 vColor;\n" \
    "layout(location = 1) in vec2 vTexcoord;\n" \
    "layout(location = 0) out vec4 Target0;\n" \
    ""

// The scale comes last: a vertex colour byte of 128 gives 128 / 255 * 1.9921875 = 1, leaving the
// texture colour unchanged. Pixels with zero alpha are discarded rather than blended, so they
// write no depth and cannot hide what is drawn behind them later.
const ShaderCode kTexturedPS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "tov.TexturedPS",
                                TOV_TEXTURED_PS_HEAD R"(void main() {
    vec4 c = texture(texture0, vTexcoord) * vColor;
    if (c.a == 0.0) discard;
    Target0 = c * )" TOV_COLOR_SCALE R"(;
}
)",
                                nullptr, 0, nullptr, 0, kTexturedBindings, 2};
const StoredProgram kTexturedPSEntry(kTexturedPS);

const ShaderCode kLitPS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "tov.LitPS",
                           R"(#version 450 core
layout(binding = 32) uniform sampler2D texture0;
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexcoord;
layout(location = 2) in vec4 vLight;
layout(location = 3) in vec4 vVertexColor;
layout(location = 0) out vec4 Target0;
void main() {
    vec4 t = texture(texture0, vTexcoord);
    vec4 c = t * vColor * vVertexColor;
    if (c.a == 0.0) discard;
    Target0 = vec4(t.rgb * vLight.rgb * vColor.rgb + c.rgb, c.a);
}
)",
                           nullptr, 0, nullptr, 0, kTexturedBindings, 2};
const StoredProgram kLitPSEntry(kLitPS);

// Alpha picks between the two colours and does not reach the target: at 0.25 the pixel is a
// quarter of the textured colour and three quarters of the second colour. Nothing is discarded, so
// the whole sprite is written with alpha 1.
const ShaderCode kTwoColorPS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "tov.TwoColorPS",
                                R"(#version 450 core
layout(binding = 32) uniform sampler2D texture0;
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexcoord;
layout(location = 2) in vec4 vColor2;
layout(location = 0) out vec4 Target0;
void main() {
    vec4 c = texture(texture0, vTexcoord) * vColor;
    Target0 = vec4(c.rgb * c.a + (1.0 - c.a) * vColor2.rgb, 1.0);
}
)",
                                nullptr, 0, nullptr, 0, kTexturedBindings, 2};
const StoredProgram kTwoColorPSEntry(kTwoColorPS);

// The weights add up to 1, so a grey texel keeps its value, while pure green gives 0.587. The
// vertex colour then tints that brightness; texture and vertex alpha are ignored and the output
// alpha is 1.
const ShaderCode kLuminancePS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "tov.LuminancePS",
                                 TOV_TEXTURED_PS_HEAD R"(void main() {
    vec4 t = texture(texture0, vTexcoord);
    float luminance = t.r * 0.299 + t.g * 0.587 + t.b * 0.114;
    Target0 = vec4(vColor.rgb * )" TOV_COLOR_SCALE R"( * luminance, 1.0);
}
)",
                                 nullptr, 0, nullptr, 0, kTexturedBindings, 2};
const StoredProgram kLuminancePSEntry(kLuminancePS);

// The colour arrives already scaled from the vertex stage, so it must not be scaled again here.
// With the switch off, the vertex colour alone is drawn and the texture has no part in the result.
const ShaderCode kVertexArrayPS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "tov.VertexArrayPS",
                                   R"(#version 450 core
layout(binding = 32) uniform sampler2D texture0;
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexcoord;
layout(location = 2) flat in float vTextured;
layout(location = 0) out vec4 Target0;
void main() {
    vec4 c = vTextured > 0.5 ? texture(texture0, vTexcoord) * vColor : vColor;
    if (c.a == 0.0) discard;
    Target0 = c;
}
)",
                                   nullptr, 0, nullptr, 0, kTexturedBindings, 2};
const StoredProgram kVertexArrayPSEntry(kVertexArrayPS);

// The paletted programs: "param" is (index texture width, height, palette
// bank, multiply mode). The multiply mode makes transparent parts white, so
// that the multiplicative blend leaves the destination as it is there.
const ShaderVariable kPaletteVariables[] = {{"param", 0, 16}};
// GLSL does not allow a dollar sign in a name, so the source calls the block _Globals; what ties
// the two together is slot 0, which is binding 30.
const ShaderConstantBuffer kPaletteBuffers[] = {{"$Globals", 16, kPaletteVariables, 1}};

// Finish scales first, because the multiply mode needs a 1-based alpha. In that mode a colour of
// 0.2 with alpha 0.5 becomes 0.2 * 0.5 + 0.5 = 0.6, and alpha 0 gives exactly 1.
#define TOV_PALETTE_PS_HEAD \
    "#version 450 core\n" \
    "layout(std140, binding = 30) uniform _Globals { vec4 param; };\n" \
    "layout(binding = 32) uniform sampler2D indexTex;\n" \
    "layout(binding = 33) uniform sampler2D paletteTex;\n" \
    "layout(location = 0) in vec4 vColor;\n" \
    "layout(location = 1) in vec2 vTexcoord;\n" \
    "layout(location = 0) out vec4 Target0;\n" \
    "vec4 Finish(vec4 c) {\n" \
    "    c = c * " TOV_COLOR_SCALE ";\n" \
    "    return param.w == 1.0 ? vec4(c.rgb * c.a + (1.0 - c.a), c.a) : c;\n" \
    "}\n" \
    ""

const ShaderBinding kPointPaletteBindings[] = {{"sampler0", ShaderInputType::Sampler, 0, 1},
                                               {"sampler1", ShaderInputType::Sampler, 1, 1},
                                               {"indexTex", ShaderInputType::Texture, 0, 1},
                                               {"paletteTex", ShaderInputType::Texture, 1, 1},
                                               {"$Globals", ShaderInputType::ConstantBuffer, 0, 1}};
// The factor 255.5 lifts an index slightly above its whole number, so that trunc does not drop it
// to the one below. In bank 0, index 17 is read as 17 / 255 and gives 17.03, cut to 17, so u is 17
// / 256.
const ShaderCode kPointPalettePS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "tov.PointPalettePS",
                                    TOV_PALETTE_PS_HEAD R"(void main() {
    float i = texture(indexTex, vTexcoord).r;
    float u = trunc((i + param.z / 16.0) * 255.5) / 256.0;
    vec4 c = texture(paletteTex, vec2(u, 0.0)) * vColor;
    if (c.a == 0.0) discard;
    Target0 = Finish(c);
}
)",
                                    nullptr, 0, kPaletteBuffers, 1, kPointPaletteBindings, 5};
const StoredProgram kPointPalettePSEntry(kPointPalettePS);

// The indices are read as they are and the four palette colours around the
// point blended here: filtering the indices themselves would blend indices.
// An index read outside the texture is 0.
const ShaderBinding kFilteredPaletteBindings[] = {{"sampler1", ShaderInputType::Sampler, 1, 1},
                                                  {"indexTex", ShaderInputType::Texture, 0, 1},
                                                  {"paletteTex", ShaderInputType::Texture, 1, 1},
                                                  {"$Globals", ShaderInputType::ConstantBuffer, 0, 1}};
const ShaderCode kFilteredPalettePS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "tov.FilteredPalettePS",
                                       TOV_PALETTE_PS_HEAD R"(float IndexAt(ivec2 p) {
    ivec2 size = textureSize(indexTex, 0);
    if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) return 0.0;
    return texelFetch(indexTex, p, 0).r;
}
vec4 PaletteColor(float index) {
    return texture(paletteTex, vec2((index + param.z / 16.0) * (511.0 / 512.0), 0.5));
}
void main() {
    vec2 f = vTexcoord * param.xy;
    ivec2 p = ivec2(floor(f));
    vec2 w = fract(f);
    vec4 c = PaletteColor(IndexAt(p)) * (1.0 - w.x) * (1.0 - w.y) +
             PaletteColor(IndexAt(p + ivec2(1, 0))) * w.x * (1.0 - w.y) +
             PaletteColor(IndexAt(p + ivec2(0, 1))) * (1.0 - w.x) * w.y +
             PaletteColor(IndexAt(p + ivec2(1, 1))) * w.x * w.y;
    c = c * vColor;
    if (c.a <= 0.0) discard;
    Target0 = Finish(c);
}
)",
                                       nullptr, 0, kPaletteBuffers, 1, kFilteredPaletteBindings, 4};
const StoredProgram kFilteredPalettePSEntry(kFilteredPalettePS);

// ---------------------------------------------------------------- the set

struct Program {
    const ShaderCode* vertex;
    const ShaderCode* pixel;
    int32_t format;  // index into kFormats
};

// The position in this table is the program number callers pass. In each pair the vertex stage's
// outputs must match the pixel stage's inputs by location and type, and the format must match the
// vertex stage's input list. Each pair also scales the vertex colour exactly once: the lit,
// two-colour and vertex-array programs do it in the vertex stage, the others in the pixel stage.
const Program kPrograms[stcGfxContext::kProgramCount] = {
    {&kPassThroughVS, &kFilteredPalettePS, 0}, {&kPassThroughVS, &kPointPalettePS, 0},
    {&kPassThroughVS, &kTexturedPS, 0},        {&kTransformedVS, &kTexturedPS, 0},
    {&kLitVS, &kLitPS, 1},                     {&kPassThrough2VS, &kTexturedPS, 0},
    {&kTwoColorVS, &kTwoColorPS, 2},           {&kPassThrough2VS, &kLuminancePS, 0},
    {&kVertexArrayVS, &kVertexArrayPS, 1},
};

struct Format {
    const char* name;
    Zant::Gra::CGraVertexElement elements[4];
    uint32_t count;
};

// The second number of an element is its component count and follows the stage's declaration, as 3
// for the vec3 position. The last field says how many of the four element slots are in use.
const Format kFormats[] = {
    {"USER_VCT", {{1, 3}, {11, 4}, {1, 2}}, 3},
    {"USER_VNCT", {{1, 3}, {1, 4}, {11, 4}, {1, 2}}, 4},
    {"USER_VCTB", {{1, 3}, {11, 4}, {1, 2}, {11, 4}}, 4},
};

// Subtract: colour = source x source alpha - destination, alpha = source -
// destination.
const Zant::Gra::CGraBlendKey kSubtractBlend = {0x0F, 2, 2, 4, 1, 1, 1, 0};

constexpr size_t kCodeAlignment = 128;

// Several programs share a format, so the name is looked up first and a known one gives back its
// id. The elements of a format found that way are not compared with the ones here. Without a
// registry the answer is -1.
int32_t RegisterFormat(const Format& format) {
    if (!g_GraVertexFormats) return -1;
    if (Zant::Gra::CGraVertexFormat* known = g_GraVertexFormats->findFormat(format.name)) return known->id;
    return g_GraVertexFormats->registerFormat(format.elements, format.count, format.name);
}

// Copies only the descriptor. The source text and the tables it points to remain the static ones
// above. Null when the allocation fails; otherwise the caller must free it with MemFree.
void* CopyCode(const ShaderCode* code) {
    void* copy = MemAllocAligned(kCodeAlignment, sizeof(ShaderCode));
    if (copy) std::memcpy(copy, code, sizeof(ShaderCode));
    return copy;
}

}  // namespace

// Formats are registered for the whole table in a loop of their own, so every program has its
// format id even if its shaders cannot be made.
stcGfxContext::stcGfxContext() : mVertexCode{}, mPixelCode{} {
    for (int32_t program = 0; program < kProgramCount; ++program) {
        mVertexFormats[program] = RegisterFormat(kFormats[kPrograms[program].format]);
    }
    for (int32_t program = 0; program < kProgramCount; ++program) {
        mVertexCode[program] = CopyCode(kPrograms[program].vertex);
        mPixelCode[program] = CopyCode(kPrograms[program].pixel);
        // Also guards the alternate shader below, which uses the manager without a test of its
        // own. A program skipped here keeps null shaders, and the loop goes on with the next one.
        if (!g_GraShaderMgr || !mVertexCode[program] || !mPixelCode[program]) continue;
        for (int32_t variant = 0; variant < kVariantCount; ++variant) {
            // The variants of one program lie side by side: with 6 variants, program 3 in variant
            // 2 is at 3 * 6 + 2 = 20. mGetShader has to use the same formula.
            Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase>& shader = mShaders[program * kVariantCount + variant];
            shader = g_GraShaderMgr->createShader(mVertexCode[program], mPixelCode[program], sizeof(ShaderCode),
                                                  sizeof(ShaderCode));
            // The variant number is itself the engine's preset number, so reordering the variants
            // would change how callers' draws blend.
            if (shader) shader->setupBlendPreset(static_cast<uint32_t>(variant));
        }
        // Built from the same two code copies as the variants; only the blend setup differs,
        // taking an explicit key instead of a preset.
        mAlternateShaders[program] = g_GraShaderMgr->createShader(mVertexCode[program], mPixelCode[program],
                                                                  sizeof(ShaderCode), sizeof(ShaderCode));
        if (mAlternateShaders[program]) mAlternateShaders[program]->setup(&kSubtractBlend);
    }
}

// The code copies belong to this object alone and are freed here. The shaders are counted, so
// reset gives up only this object's reference.
stcGfxContext::~stcGfxContext() {
    for (int32_t program = 0; program < kProgramCount; ++program) {
        MemFree(mVertexCode[program]);
        MemFree(mPixelCode[program]);
    }
    for (auto& shader : mAlternateShaders) shader.reset();
    for (auto& shader : mShaders) shader.reset();
}

// Null means either a number out of range or a shader that could not be made, so callers must test
// the result. The pointer is borrowed; whoever keeps it longer than the context needs a reference
// of their own.
Zant::Gra::CGraShaderBase* stcGfxContext::mGetShader(int32_t program, int32_t variant) const {
    if (program < 0 || program >= kProgramCount || variant < 0 || variant >= kVariantCount) return nullptr;
    return mShaders[program * kVariantCount + variant].get();
}

Zant::Gra::CGraShaderBase* stcGfxContext::mGetAlternateShader(int32_t program) const {
    if (program < 0 || program >= kProgramCount) return nullptr;
    return mAlternateShaders[program].get();
}

// -1 covers both a bad program number and a format that was not registered because there was no
// registry.
int32_t stcGfxContext::mGetVertexFormat(int32_t program) const {
    if (program < 0 || program >= kProgramCount) return -1;
    return mVertexFormats[program];
}

// Hands out the static descriptor rather than the context's heap copy, so it works without a
// context and the result must not be freed. For a bad program number, size is left unwritten.
const void* tovGfxProgramCode(int32_t program, bool pixelStage, size_t* size) {
    if (program < 0 || program >= stcGfxContext::kProgramCount) return nullptr;
    if (size) *size = sizeof(ShaderCode);
    return pixelStage ? kPrograms[program].pixel : kPrograms[program].vertex;
}
