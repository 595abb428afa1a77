/*
 * Keeps the vertex program and twenty distinct pixel programs of the effect draws as GLSL text,
 * each with tables that describe its constant buffer and resource slots. The pixel programs share
 * one body: a macro puts four defines in front of it, and the GLSL preprocessor keeps the branches
 * they select. kPrograms spreads them over 24 places, so the number worked out from group,
 * distortion, mask and colour rule is also the array index. LumetBuildShaders asks for the set by
 * tier and makes shaders from its entries. Tables and text state the same names, sizes and slots,
 * so a change to one has to be carried into the other.
 */
#include "lumet/lumet_shader_programs.h"

#include "platform/gpu/gpu.h"

namespace gpu = platform::gpu;

namespace Zant::Lumet {

namespace {

using gpu::ShaderBinding;
using gpu::ShaderCode;
using gpu::ShaderConstantBuffer;
using gpu::ShaderInputParameter;
using gpu::ShaderInputType;
using gpu::ShaderStage;
using gpu::ShaderVariable;
using gpu::StoredProgram;

// ---------------------------------------------------------------- vertex program
// (x, y, z, 1) x WorldMtx x ViewProjectionMtx (row vectors). The texture
// coordinate and the screen coordinate of the clip position (taken before
// the division by w) share one output: xy and zw.

const ShaderVariable kVertexGlobals[] = {{"WorldMtx", 0, 64}, {"ViewProjectionMtx", 64, 64}};
// Size and offsets follow the std140 layout of the block in the shader text: a mat4 takes 64
// bytes, so ViewProjectionMtx starts at 64 and the block ends at 128. A new uniform needs its own
// entry in kVertexGlobals as well as a new size and count here.
const ShaderConstantBuffer kVertexBuffers[] = {{"$Globals", 128, kVertexGlobals, 2}};
// Slot 0 is binding 0 in the vertex text. The block is called _Globals there because a GLSL
// identifier cannot contain a dollar sign.
const ShaderBinding kVertexBindings[] = {{"$Globals", ShaderInputType::ConstantBuffer, 0, 1}};
// The order is that of the shader's input locations 0, 1 and 2, and also of the 3, 4 and 2 floats
// that LumetBuildShaders registers as the vertex format. If one of them is reordered alone, the
// shader reads the wrong floats.
const ShaderInputParameter kVertexInputs[] = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};

// A row vector to the left of a mat4 is dotted with each column, and std140 stores the columns one
// after another, so the first 16 bytes of a matrix give x and their fourth float is the
// translation in x. The screen coordinate maps -1..1 to 0..1 and turns y over: (-1, 1) gives (0,
// 0) and (1, -1) gives (1, 1). The numbers 3, 1 and 1 at the end are the entry counts of the
// tables beside them.
const ShaderCode kVertex = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "lumet.Vertex",
                            R"(#version 450 core
layout(std140, binding = 0) uniform _Globals {
    mat4 WorldMtx;
    mat4 ViewProjectionMtx;
};
layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 COLOR0;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec4 vTexcoord;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    vec4 position = vec4(POSITION0, 1.0) * WorldMtx * ViewProjectionMtx;
    gl_Position = position;
    vColor = COLOR0;
    vTexcoord = vec4(TEXCOORD0, (position.x + 1.0) * 0.5, 1.0 - (position.y + 1.0) * 0.5);
}
)",
                            kVertexInputs, 3, kVertexBuffers, 1, kVertexBindings, 1};
// Built during static initialisation. Objects of one source file are initialised in the order of
// their definition, so the record has to stay above the entry that takes it.
const StoredProgram kVertexEntry(kVertex);

// ---------------------------------------------------------------- pixel programs
// t is "diffuseTex" at the texture coordinate, k the vertex colour, s the
// screen coordinate. Colour rule 0: t x k; rule 1: a colour of 0.5 leaves
// the texture as it is, below darkens, above brightens towards white.
// Distortion reads the screen copy at s moved along the texture's normal;
// the mask multiplies the alpha by the alpha-mask target's red at s; group 1
// leaves pixels whose alpha is 0 unwritten; group 2 writes one channel (the
// red rule) to all four, for the alpha-mask target.

const ShaderVariable kPixelGlobals[] = {{"DistortionInfo", 0, 16}};
// One vec4, thus 16 bytes. The distortion branch uses z as the strength of the shift, xy as its
// divisor and w as the angle given to cos and sin; programs without distortion never read it.
const ShaderConstantBuffer kPixelBuffers[] = {{"$Globals", 16, kPixelGlobals, 1}};
// The text uses combined samplers, so each sampler and texture pair with the same slot is one
// binding there: slots 0, 1 and 2 are bindings 32, 33 and 34, while the constant buffer of slot 0
// is binding 30. All pixel programs share this table, because the body declares every resource
// whether or not the chosen branches read it.
const ShaderBinding kPixelBindings[] = {
    {"$Globals", ShaderInputType::ConstantBuffer, 0, 1}, {"sampler0", ShaderInputType::Sampler, 0, 1},
    {"diffuseTex", ShaderInputType::Texture, 0, 1},      {"sampler1", ShaderInputType::Sampler, 1, 1},
    {"alphaMaskTex", ShaderInputType::Texture, 1, 1},    {"sampler2", ShaderInputType::Sampler, 2, 1},
    {"copyTex", ShaderInputType::Texture, 2, 1}};

#define ZANT_LUMET_PIXEL_BODY                                                                                        \
    "layout(location = 0) in vec4 vColor;\n"                                                                         \
    "layout(location = 1) in vec4 vTexcoord;\n"                                                                      \
    "layout(location = 0) out vec4 Target0;\n"                                                                       \
    "layout(binding = 32) uniform sampler2D diffuseTex;\n"                                                           \
    "layout(binding = 33) uniform sampler2D alphaMaskTex;\n"                                                         \
    "layout(binding = 34) uniform sampler2D copyTex;\n"                                                              \
    "layout(std140, binding = 30) uniform _Globals {\n"                                                              \
    "    vec4 DistortionInfo;\n"                                                                                     \
    "};\n"                                                                                                           \
    "vec3 Rule(vec3 t, vec3 k) {\n"                                                                                  \
    "#if BRIGHT\n"                                                                                                   \
    "    return t * (2.0 * min(k, vec3(0.5))) + 2.0 * max(k - vec3(0.5), vec3(0.0));\n"                             \
    "#else\n"                                                                                                        \
    "    return t * k;\n"                                                                                            \
    "#endif\n"                                                                                                       \
    "}\n"                                                                                                            \
    "void main() {\n"                                                                                                \
    "    vec4 t = texture(diffuseTex, vTexcoord.xy);\n"                                                              \
    "    vec2 s = vTexcoord.zw;\n"                                                                                   \
    "#if DISTORT\n"                                                                                                  \
    "    vec3 d = t.rgb * 2.0 - 1.0;\n"                                                                              \
    "    vec3 n = dot(d, d) > 0.0 ? normalize(d) : vec3(0.0);\n"                                                     \
    "    vec2 o = n.xy * DistortionInfo.z * 10.0 / DistortionInfo.xy;\n"                                             \
    "    float w = DistortionInfo.w;\n"                                                                              \
    "    o = vec2(o.x * cos(w) + o.y * sin(w), o.x * sin(w) + o.y * cos(w));\n"                                      \
    "    vec4 c = vec4(texture(copyTex, s + o).rgb, t.a);\n"                                                         \
    "#else\n"                                                                                                        \
    "    vec4 c = t;\n"                                                                                              \
    "#endif\n"                                                                                                       \
    "#if GROUP == 2\n"                                                                                               \
    "    Target0 = vec4(Rule(vec3(c.r), vec3(vColor.r)).r);\n"                                                       \
    "#else\n"                                                                                                        \
    "    vec4 result = vec4(Rule(c.rgb, vColor.rgb), c.a * vColor.a);\n"                                             \
    "#if GROUP == 1\n"                                                                                               \
    "    if (result.a == 0.0) discard;\n"                                                                            \
    "#endif\n"                                                                                                       \
    "#if MASK\n"                                                                                                     \
    "    result.a *= texture(alphaMaskTex, s).r;\n"                                                                  \
    "#endif\n"                                                                                                       \
    "    Target0 = result;\n"                                                                                        \
    "#endif\n"                                                                                                       \
    "}\n"

// Defines one program record and its entry. The arguments become the values of GROUP, DISTORT,
// MASK and BRIGHT; they are written ahead of the body but after #version, which GLSL wants first.
// Nothing checks that p fits the other four, so each use must keep p = 8g + 4d + 2m + v. In group
// 1 the discard test comes before the mask, so a pixel that only the mask brings to alpha 0 is
// still written. The null and 0 mean that no input table is given, and 7 is the length of
// kPixelBindings.
#define ZANT_LUMET_PIXEL(p, g, d, m, v)                                                                              \
    const ShaderCode kPixel##p = {gpu::kShaderCodeMagic,                                                             \
                                  ShaderStage::Pixel,                                                                \
                                  "lumet.Pixel" #p,                                                                  \
                                  "#version 450 core\n#define GROUP " #g "\n#define DISTORT " #d "\n#define MASK " #m \
                                  "\n#define BRIGHT " #v "\n" ZANT_LUMET_PIXEL_BODY,                                 \
                                  nullptr,                                                                           \
                                  0,                                                                                 \
                                  kPixelBuffers,                                                                     \
                                  1,                                                                                 \
                                  kPixelBindings,                                                                    \
                                  7};                                                                                \
    const StoredProgram kPixel##p##Entry(kPixel##p);

ZANT_LUMET_PIXEL(0, 0, 0, 0, 0)
ZANT_LUMET_PIXEL(1, 0, 0, 0, 1)
ZANT_LUMET_PIXEL(2, 0, 0, 1, 0)
ZANT_LUMET_PIXEL(3, 0, 0, 1, 1)
ZANT_LUMET_PIXEL(4, 0, 1, 0, 0)
ZANT_LUMET_PIXEL(5, 0, 1, 0, 1)
ZANT_LUMET_PIXEL(6, 0, 1, 1, 0)
ZANT_LUMET_PIXEL(7, 0, 1, 1, 1)
ZANT_LUMET_PIXEL(8, 1, 0, 0, 0)
ZANT_LUMET_PIXEL(9, 1, 0, 0, 1)
ZANT_LUMET_PIXEL(10, 1, 0, 1, 0)
ZANT_LUMET_PIXEL(11, 1, 0, 1, 1)
ZANT_LUMET_PIXEL(12, 1, 1, 0, 0)
ZANT_LUMET_PIXEL(13, 1, 1, 0, 1)
ZANT_LUMET_PIXEL(14, 1, 1, 1, 0)
ZANT_LUMET_PIXEL(15, 1, 1, 1, 1)
ZANT_LUMET_PIXEL(16, 2, 0, 0, 0)
ZANT_LUMET_PIXEL(17, 2, 0, 0, 1)
ZANT_LUMET_PIXEL(20, 2, 1, 0, 0)
ZANT_LUMET_PIXEL(21, 2, 1, 0, 1)

#undef ZANT_LUMET_PIXEL
#undef ZANT_LUMET_PIXEL_BODY

// The mask bit does nothing in group 2: 18, 19, 22 and 23 are 16, 17, 20
// and 21.
const LumetProgramSet kPrograms = {
    &kVertex,
    {&kPixel0, &kPixel1, &kPixel2, &kPixel3, &kPixel4, &kPixel5, &kPixel6, &kPixel7, &kPixel8, &kPixel9, &kPixel10,
     &kPixel11, &kPixel12, &kPixel13, &kPixel14, &kPixel15, &kPixel16, &kPixel17, &kPixel16, &kPixel17, &kPixel20,
     &kPixel21, &kPixel20, &kPixel21}};

}  // namespace

// The tests run from the highest model down and each relies on the ones before it having failed:
// 41 fails the first and gives 2. Zero and negative models reach the last line, so the result
// stays within 1 to 4.
int32_t LumetShaderTier(int32_t shaderModel) {
    if (shaderModel >= 50) return 1;
    if (shaderModel >= 40) return 2;
    // Unlike the two tests above, this one leaves out its limit: 21 gives 3, but 20 itself goes on
    // to 4.
    if (shaderModel > 20) return 3;
    return 4;
}

// One GLSL 4.50 form serves every tier: the programs compute the same
// results whatever the shader model.
const LumetProgramSet& LumetProgramsForTier(int32_t tier) {
    (void)tier;
    // The set is a constant with static storage, so the reference stays good after the call. All
    // 24 of its places are filled, four of them with a program that also stands at a lower number.
    return kPrograms;
}

}  // namespace Zant::Lumet
