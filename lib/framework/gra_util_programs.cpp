/*
 * Holds the GLSL text of three vertex and twelve pixel programs, with tables describing their
 * inputs, constant buffers and bindings, and pairs them into twelve drawable programs. The vertex
 * stages all write the same two outputs, colour and texture coordinate, which the pixel stages
 * declare as inputs, so a pairing is limited only by the vertex format. Callers reach everything
 * through GraUtilProgramSet, whose table is indexed by program number. The tables repeat offsets,
 * sizes and input order that the GLSL also states, so the two must be changed together.
 */
#include "framework/gra_util_programs.h"

#include "platform/gpu/gpu.h"

namespace gpu = platform::gpu;

namespace Zant::Framework::GraUtil {

namespace {

using gpu::ShaderBinding;
using gpu::ShaderCode;
using gpu::ShaderConstantBuffer;
using gpu::ShaderInputParameter;
using gpu::ShaderInputType;
using gpu::ShaderStage;
using gpu::ShaderVariable;
using gpu::StoredProgram;

// ---------------------------------------------------------------- vertex programs
// (x, y, z, 1) x WorldMtx x ViewProjectionMtx (row vectors); colour and
// texture coordinate pass through, white and (0, 0) where the format has none.

const ShaderVariable kVertexGlobals[] = {{"WorldMtx", 0, 64}, {"ViewProjectionMtx", 64, 64}};
// The 128 bytes are two 64-byte matrices at offsets 0 and 64, the layout std140 gives the uniform
// block in the shader text.
const ShaderConstantBuffer kVertexBuffers[] = {{"$Globals", 128, kVertexGlobals, 2}};
const ShaderBinding kVertexBindings[] = {{"$Globals", ShaderInputType::ConstantBuffer, 0, 1}};

// The products run left to right, so a vertex costs two vector-by-matrix products and no
// matrix-by-matrix one. With the vector on the left, each result component is the dot product with
// one matrix column, and a mat4 without row_major reads four consecutive floats as a column. The x
// translation is therefore read from the fourth float of a matrix, not the thirteenth, and the
// buffer must be filled that way. Output locations 0 and 1 must match the inputs in the pixel
// head.
#define ZANT_GRAUTIL_VERTEX_HEAD                                                                                     \
    "#version 450 core\n"                                                                                            \
    "layout(std140, binding = 0) uniform _Globals {\n"                                                               \
    "    mat4 WorldMtx;\n"                                                                                           \
    "    mat4 ViewProjectionMtx;\n"                                                                                  \
    "};\n"                                                                                                           \
    "layout(location = 0) out vec4 vColor;\n"                                                                        \
    "layout(location = 1) out vec2 vTexcoord;\n"                                                                     \
    "out gl_PerVertex { vec4 gl_Position; };\n"

// The entries stand in the order of the input locations in the shader text: POSITION at 0, COLOR
// at 1.
const ShaderInputParameter kInputsVC[] = {{"POSITION", 0}, {"COLOR", 0}};
// The texture coordinate is written although this format has none, because an output left
// unwritten would reach the pixel stage undefined.
const ShaderCode kVertexVC = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "grautil.VertexVC",
                              ZANT_GRAUTIL_VERTEX_HEAD R"(layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 COLOR0;
void main() {
    gl_Position = vec4(POSITION0, 1.0) * WorldMtx * ViewProjectionMtx;
    vColor = COLOR0;
    vTexcoord = vec2(0.0);
}
)",
                              kInputsVC, 2, kVertexBuffers, 1, kVertexBindings, 1};
// Stands after the record it is constructed from: objects at namespace scope in one source file
// are initialised in order of definition.
const StoredProgram kVertexVCEntry(kVertexVC);

// Location 1 is the texture coordinate here but the colour in the other two formats, so locations
// follow each table and not a fixed meaning.
const ShaderInputParameter kInputsVT[] = {{"POSITION", 0}, {"TEXCOORD", 0}};
// White is the neutral factor for a pixel program that multiplies by the vertex colour. Programs 2
// and 5, which use this vertex program, read only the texture's alpha.
const ShaderCode kVertexVT = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "grautil.VertexVT",
                              ZANT_GRAUTIL_VERTEX_HEAD R"(layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec2 TEXCOORD0;
void main() {
    gl_Position = vec4(POSITION0, 1.0) * WorldMtx * ViewProjectionMtx;
    vColor = vec4(1.0);
    vTexcoord = TEXCOORD0;
}
)",
                              kInputsVT, 2, kVertexBuffers, 1, kVertexBindings, 1};
const StoredProgram kVertexVTEntry(kVertexVT);

const ShaderInputParameter kInputsVCT[] = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
// Serves seven of the twelve programs: 1, 4 and 7 to 11. A change to its outputs reaches all of
// them.
const ShaderCode kVertexVCT = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "grautil.VertexVCT",
                               ZANT_GRAUTIL_VERTEX_HEAD R"(layout(location = 0) in vec3 POSITION0;
layout(location = 1) in vec4 COLOR0;
layout(location = 2) in vec2 TEXCOORD0;
void main() {
    gl_Position = vec4(POSITION0, 1.0) * WorldMtx * ViewProjectionMtx;
    vColor = COLOR0;
    vTexcoord = TEXCOORD0;
}
)",
                               kInputsVCT, 3, kVertexBuffers, 1, kVertexBindings, 1};
const StoredProgram kVertexVCTEntry(kVertexVCT);

#undef ZANT_GRAUTIL_VERTEX_HEAD

// ---------------------------------------------------------------- pixel programs
// c is the vertex colour, t the sample of "diffuseTex" (texture slot 0,
// sampler "sampler0"). Discarding programs leave a pixel whose alpha is
// exactly 0 unwritten.

const ShaderBinding kTextureBindings[] = {{"sampler0", ShaderInputType::Sampler, 0, 1},
                                          {"diffuseTex", ShaderInputType::Texture, 0, 1}};

// Stops before main, so that the texture declaration and the Bright function can be joined on as
// adjacent string literals. Both inputs are declared even for programs that use only one.
#define ZANT_GRAUTIL_PIXEL_HEAD                                                                                      \
    "#version 450 core\n"                                                                                            \
    "layout(location = 0) in vec4 vColor;\n"                                                                         \
    "layout(location = 1) in vec2 vTexcoord;\n"                                                                      \
    "layout(location = 0) out vec4 Target0;\n"
// The shader text has one combined sampler at binding 32, while kTextureBindings lists a sampler
// and a texture separately, each at slot 0. These are two numberings for the same resource.
#define ZANT_GRAUTIL_TEXTURE "layout(binding = 32) uniform sampler2D diffuseTex;\n"
// Programs 6 to 9: a colour component of 0.5 leaves the texture as it is,
// below it darkens in proportion, above it adds brightness.
#define ZANT_GRAUTIL_BRIGHT                                                                                          \
    "vec3 Bright(vec3 t, vec3 c) {\n"                                                                                \
    "    return t * (2.0 * min(c, vec3(0.5))) + 2.0 * max(c - vec3(0.5), vec3(0.0));\n"                             \
    "}\n"

// Defines both the code record and its entry, the latter named by pasting Entry onto the id. The
// fixed null and 0 pairs mean no input table and no constant buffers, which is why program 11,
// having a constant buffer, is written out by hand below.
#define ZANT_GRAUTIL_PIXEL(id, name, text, bindings, bindingCount)                                                   \
    const ShaderCode id = {gpu::kShaderCodeMagic, ShaderStage::Pixel, name, text, nullptr, 0, nullptr, 0, bindings, \
                           bindingCount};                                                                            \
    const StoredProgram id##Entry(id);

// In Bright, a texture component of 0.6 becomes 0.6 x 0.5 = 0.3 for a vertex colour of 0.25, stays
// 0.6 for 0.5, and becomes 0.6 + 0.5 = 1.1 for 0.75. Programs 6 and 8 pass white as the texture,
// so 0.25 gives 0.5 and anything from 0.5 up gives 1 or more. The discard tests look at the final
// alpha, so in 4 and 9 a zero in either the texture or the vertex colour drops the pixel, and a
// dropped pixel writes no depth either.
ZANT_GRAUTIL_PIXEL(kPixel0, "grautil.Pixel0", ZANT_GRAUTIL_PIXEL_HEAD "void main() { Target0 = vColor; }\n", nullptr,
                   0)
ZANT_GRAUTIL_PIXEL(kPixel1, "grautil.Pixel1",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE
                   "void main() { Target0 = texture(diffuseTex, vTexcoord) * vColor; }\n",
                   kTextureBindings, 2)
ZANT_GRAUTIL_PIXEL(kPixel2, "grautil.Pixel2",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE
                   "void main() { Target0 = vec4(0.0, 0.0, 0.0, texture(diffuseTex, vTexcoord).a); }\n",
                   kTextureBindings, 2)
ZANT_GRAUTIL_PIXEL(kPixel3, "grautil.Pixel3",
                   ZANT_GRAUTIL_PIXEL_HEAD "void main() {\n"
                                           "    if (vColor.a == 0.0) discard;\n"
                                           "    Target0 = vColor;\n"
                                           "}\n",
                   nullptr, 0)
ZANT_GRAUTIL_PIXEL(kPixel4, "grautil.Pixel4",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE "void main() {\n"
                                                                "    vec4 result = texture(diffuseTex, vTexcoord) * vColor;\n"
                                                                "    if (result.a == 0.0) discard;\n"
                                                                "    Target0 = result;\n"
                                                                "}\n",
                   kTextureBindings, 2)
ZANT_GRAUTIL_PIXEL(kPixel5, "grautil.Pixel5",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE "void main() {\n"
                                                                "    float a = texture(diffuseTex, vTexcoord).a;\n"
                                                                "    if (a == 0.0) discard;\n"
                                                                "    Target0 = vec4(0.0, 0.0, 0.0, a);\n"
                                                                "}\n",
                   kTextureBindings, 2)
ZANT_GRAUTIL_PIXEL(kPixel6, "grautil.Pixel6",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_BRIGHT
                   "void main() { Target0 = vec4(Bright(vec3(1.0), vColor.rgb), vColor.a); }\n",
                   nullptr, 0)
ZANT_GRAUTIL_PIXEL(kPixel7, "grautil.Pixel7",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE ZANT_GRAUTIL_BRIGHT
                   "void main() {\n"
                   "    vec4 t = texture(diffuseTex, vTexcoord);\n"
                   "    Target0 = vec4(Bright(t.rgb, vColor.rgb), t.a * vColor.a);\n"
                   "}\n",
                   kTextureBindings, 2)
ZANT_GRAUTIL_PIXEL(kPixel8, "grautil.Pixel8",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_BRIGHT "void main() {\n"
                                                               "    vec4 result = vec4(Bright(vec3(1.0), vColor.rgb), vColor.a);\n"
                                                               "    if (result.a == 0.0) discard;\n"
                                                               "    Target0 = result;\n"
                                                               "}\n",
                   nullptr, 0)
ZANT_GRAUTIL_PIXEL(kPixel9, "grautil.Pixel9",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE ZANT_GRAUTIL_BRIGHT
                   "void main() {\n"
                   "    vec4 t = texture(diffuseTex, vTexcoord);\n"
                   "    vec4 result = vec4(Bright(t.rgb, vColor.rgb), t.a * vColor.a);\n"
                   "    if (result.a == 0.0) discard;\n"
                   "    Target0 = result;\n"
                   "}\n",
                   kTextureBindings, 2)
ZANT_GRAUTIL_PIXEL(kPixel10, "grautil.Pixel10",
                   ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE
                   "void main() { Target0 = vec4(1.0, 1.0, 1.0, texture(diffuseTex, vTexcoord).r) * vColor; }\n",
                   kTextureBindings, 2)

// Outlined glyphs: the red channel of the eight texels around the pixel
// gives coverage (their maximum) and, through their sum, how much of the
// edge colour replaces the vertex colour.
const ShaderVariable kEdgeGlobals[] = {{"EdgeColor", 0, 12}, {"EdgeThreshold", 12, 4}};
// The float fits into the last 4 bytes of the vec3's 16-byte slot. With the float first, std140
// would move the vec3 to offset 16 and the block would grow to 32 bytes.
const ShaderConstantBuffer kEdgeBuffers[] = {{"$Globals", 16, kEdgeGlobals, 2}};
const ShaderBinding kEdgeBindings[] = {{"$Globals", ShaderInputType::ConstantBuffer, 0, 1},
                                       {"sampler0", ShaderInputType::Sampler, 0, 1},
                                       {"diffuseTex", ShaderInputType::Texture, 0, 1}};
// The offsets are written out because textureOffset needs constant ones. The centre texel is not
// read but counts as 1 in s + 1. With all eight neighbours at 1, e is 0 and the vertex colour
// stays pure; with four at 1 and four at 0, e is 1 - 5/9 = 0.444, and a threshold of 0.2 gives k =
// 0.244 / 0.8 = 0.306. For samples from 0 to 1, e is at most 8/9, so the division is reached only
// with a threshold below that and never divides by 0. The vertex alpha has no effect, as the
// output alpha is m.
const ShaderCode kPixel11 = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "grautil.Pixel11",
                             ZANT_GRAUTIL_PIXEL_HEAD ZANT_GRAUTIL_TEXTURE R"(layout(std140, binding = 30) uniform _Globals {
    vec3 EdgeColor;
    float EdgeThreshold;
};
void main() {
    float r[8];
    r[0] = textureOffset(diffuseTex, vTexcoord, ivec2(-1, -1)).r;
    r[1] = textureOffset(diffuseTex, vTexcoord, ivec2(0, -1)).r;
    r[2] = textureOffset(diffuseTex, vTexcoord, ivec2(1, -1)).r;
    r[3] = textureOffset(diffuseTex, vTexcoord, ivec2(-1, 0)).r;
    r[4] = textureOffset(diffuseTex, vTexcoord, ivec2(1, 0)).r;
    r[5] = textureOffset(diffuseTex, vTexcoord, ivec2(-1, 1)).r;
    r[6] = textureOffset(diffuseTex, vTexcoord, ivec2(0, 1)).r;
    r[7] = textureOffset(diffuseTex, vTexcoord, ivec2(1, 1)).r;
    float s = 0.0;
    float m = 0.0;
    for (int i = 0; i < 8; ++i) {
        s += r[i];
        m = max(m, r[i]);
    }
    float e = 1.0 - (s + 1.0) / 9.0;
    float k = EdgeThreshold < e ? (e - EdgeThreshold) / (1.0 - EdgeThreshold) : e;
    Target0 = vec4((1.0 - k) * vColor.rgb + k * EdgeColor, m);
}
)",
                             nullptr, 0, kEdgeBuffers, 1, kEdgeBindings, 3};
const StoredProgram kPixel11Entry(kPixel11);

#undef ZANT_GRAUTIL_PIXEL
#undef ZANT_GRAUTIL_BRIGHT
#undef ZANT_GRAUTIL_TEXTURE
#undef ZANT_GRAUTIL_PIXEL_HEAD

// Program 8 draws colour-only results from vertices that carry a texture
// coordinate, and program 9 samples a texture: both take "GraUtil_VCT" with
// the vertex program that reads all three inputs, so that an input layout
// can be built for the format they are given.
const GraUtilProgramCode kPrograms[12] = {
    {&kVertexVC, &kPixel0, kGraUtilFormatVC},    {&kVertexVCT, &kPixel1, kGraUtilFormatVCT},
    {&kVertexVT, &kPixel2, kGraUtilFormatVT},    {&kVertexVC, &kPixel3, kGraUtilFormatVC},
    {&kVertexVCT, &kPixel4, kGraUtilFormatVCT},  {&kVertexVT, &kPixel5, kGraUtilFormatVT},
    {&kVertexVC, &kPixel6, kGraUtilFormatVC},    {&kVertexVCT, &kPixel7, kGraUtilFormatVCT},
    {&kVertexVCT, &kPixel8, kGraUtilFormatVCT},  {&kVertexVCT, &kPixel9, kGraUtilFormatVCT},
    {&kVertexVCT, &kPixel10, kGraUtilFormatVCT}, {&kVertexVCT, &kPixel11, kGraUtilFormatVCT},
};

}  // namespace

// One GLSL 4.50 form serves every shader model the device layer reports: the
// programs compute the same results in every band.
const GraUtilProgramCode* GraUtilProgramSet(int32_t shaderModel) {
    (void)shaderModel;
    // Each call returns the same static table, which the caller must not free. No length comes
    // with it, so the index must stay within 0 to 11. In each entry the format must supply the
    // inputs its vertex program reads: index 2, for example, pairs kVertexVT with the VT format.
    return kPrograms;
}

}  // namespace Zant::Framework::GraUtil
