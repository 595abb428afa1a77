/*
 * Keeps small GLSL 4.50 programs as source text, each described by hand-written tables of its
 * vertex inputs, constant buffers and resource slots. A ShaderCode joins the text to its tables,
 * and a StoredProgram object is built from it during static initialisation. The tables repeat
 * facts that the GLSL also states, such as offsets and slots, and createShader refuses a table
 * whose slots disagree with the text, so both must change together. The header's extern
 * declarations give the ShaderCode constants external linkage; a const without one stays private
 * to this file.
 */
#include "tests/platform/gpu/test_programs.h"

namespace gpu_test::programs {

namespace gpu = platform::gpu;
using gpu::ShaderBinding;
using gpu::ShaderCode;
using gpu::ShaderConstantBuffer;
using gpu::ShaderInputParameter;
using gpu::ShaderInputType;
using gpu::ShaderStage;
using gpu::ShaderVariable;
using gpu::StoredProgram;

// ---------------------------------------------------------------- colour

const ShaderInputParameter kColorInputs[] = {{"POSITION", 0}, {"COLOR", 0}};

// The three pointer and count pairs at the end are inputs, constant buffers and bindings; the
// counts are written by hand and must follow their arrays. Row i of the input table belongs to the
// GLSL input at location i, so COLOR, the second row, is location 1.
const ShaderCode kColorVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "test.ColorVS",
                             R"(#version 450 core
layout(location = 0) in vec2 POSITION0;
layout(location = 1) in vec4 COLOR0;
layout(location = 0) out vec4 vColor;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = vec4(POSITION0, 0.0, 1.0);
    vColor = COLOR0;
}
)",
                             kColorInputs, 2, nullptr, 0, nullptr, 0};
// The entry exists for what its constructor does, and nothing here names it again. It has to
// follow the ShaderCode it takes.
const StoredProgram kColorVSEntry(kColorVS);

const ShaderCode kColorPS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "test.ColorPS",
                             R"(#version 450 core
layout(location = 0) in vec4 vColor;
layout(location = 0) out vec4 Target0;
void main() { Target0 = vColor; }
)",
                             nullptr, 0, nullptr, 0, nullptr, 0};
const StoredProgram kColorPSEntry(kColorPS);

// ---------------------------------------------------------------- values

const ShaderInputParameter kValueInputs[] = {{"POSITION", 0}, {"VALUE", 0}};

// Both arguments are string literals that the compiler joins to their neighbours; a raw string
// could not take macro arguments. With "ivec4" and "vec4(VALUE0)" the body reads vValue =
// vec4(VALUE0). The output is flat, so a primitive carries one vertex's value unblended.
#define ZANT_VALUE_VS(type, convert)                                   \
    "#version 450 core\n"                                              \
    "layout(location = 0) in vec2 POSITION0;\n"                        \
    "layout(location = 1) in " type " VALUE0;\n"                       \
    "layout(location = 0) flat out vec4 vValue;\n"                     \
    "out gl_PerVertex { vec4 gl_Position; };\n"                        \
    "void main() {\n"                                                  \
    "    gl_Position = vec4(POSITION0, 0.0, 1.0);\n"                   \
    "    vValue = " convert ";\n"                                      \
    "}\n"

const ShaderCode kFloatValueVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "test.FloatValueVS",
                                  ZANT_VALUE_VS("vec4", "VALUE0"), kValueInputs, 2, nullptr, 0, nullptr, 0};
const StoredProgram kFloatValueVSEntry(kFloatValueVS);
const ShaderCode kIntValueVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "test.IntValueVS",
                                ZANT_VALUE_VS("ivec4", "vec4(VALUE0)"), kValueInputs, 2, nullptr, 0, nullptr, 0};
const StoredProgram kIntValueVSEntry(kIntValueVS);
const ShaderCode kUintValueVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "test.UintValueVS",
                                 ZANT_VALUE_VS("uvec4", "vec4(VALUE0)"), kValueInputs, 2, nullptr, 0, nullptr, 0};
const StoredProgram kUintValueVSEntry(kUintValueVS);

#undef ZANT_VALUE_VS

const ShaderCode kValuePS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "test.ValuePS",
                             R"(#version 450 core
layout(location = 0) flat in vec4 vValue;
layout(location = 0) out vec4 Target0;
void main() { Target0 = vValue; }
)",
                             nullptr, 0, nullptr, 0, nullptr, 0};
const StoredProgram kValuePSEntry(kValuePS);

// ---------------------------------------------------------------- constants

const ShaderInputParameter kPositionInput[] = {{"POSITION", 0}};
// Offsets follow std140: the matrix takes four rows of 16 bytes, so Tint starts at 64 and the
// buffer ends at 64 + 16 = 80, the size given below.
const ShaderVariable kConstantVSVariables[] = {{"WorldMtx", 0, 64}, {"Tint", 64, 16}};
const ShaderConstantBuffer kConstantVSBuffers[] = {{"$Globals", 80, kConstantVSVariables, 2}};
const ShaderBinding kConstantVSBindings[] = {{"$Globals", ShaderInputType::ConstantBuffer, 0, 1}};

// GLSL names cannot hold a dollar sign, so the block is _Globals where the table says $Globals.
// With row_major storage and the vector on the left of the product, a translation sits in the
// fourth row, floats 12 to 14 of the buffer; swapping the operands would transpose the transform.
const ShaderCode kConstantVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "test.ConstantVS",
                                R"(#version 450 core
layout(location = 0) in vec2 POSITION0;
layout(std140, binding = 0) uniform _Globals {
    layout(row_major) mat4 WorldMtx;
    vec4 Tint;
};
layout(location = 0) out vec4 vTint;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = vec4(POSITION0, 0.0, 1.0) * WorldMtx;
    vTint = Tint;
}
)",
                                kPositionInput, 1, kConstantVSBuffers, 1, kConstantVSBindings, 1};
const StoredProgram kConstantVSEntry(kConstantVS);

const ShaderVariable kConstantPSVariables[] = {{"Color", 0, 16}, {"Tint", 16, 16}};
const ShaderConstantBuffer kConstantPSBuffers[] = {{"$Globals", 32, kConstantPSVariables, 2}};
const ShaderBinding kConstantPSBindings[] = {{"$Globals", ShaderInputType::ConstantBuffer, 0, 1}};

// Slot 0 is GL binding 30 for the pixel stage but 0 for the vertex stage. GL's uniform buffer
// bindings are shared by the stages, so equal numbers would make both read one buffer. This
// _Globals block has other members than the one in kConstantVS, so the two cannot be linked into a
// single GL program.
const ShaderCode kConstantPS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "test.ConstantPS",
                                R"(#version 450 core
layout(std140, binding = 30) uniform _Globals {
    vec4 Color;
    vec4 Tint;
};
layout(location = 0) in vec4 vTint;
layout(location = 0) out vec4 Target0;
void main() { Target0 = Color * Tint * vTint; }
)",
                                nullptr, 0, kConstantPSBuffers, 1, kConstantPSBindings, 1};
const StoredProgram kConstantPSEntry(kConstantPS);

// ---------------------------------------------------------------- textures

const ShaderInputParameter kTextureInputs[] = {{"POSITION", 0}, {"TEXCOORD", 0}};

const ShaderCode kTextureVS = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "test.TextureVS",
                               R"(#version 450 core
layout(location = 0) in vec2 POSITION0;
layout(location = 1) in vec2 TEXCOORD0;
layout(location = 0) out vec2 vTexcoord;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    gl_Position = vec4(POSITION0, 0.0, 1.0);
    vTexcoord = TEXCOORD0;
}
)",
                               kTextureInputs, 2, nullptr, 0, nullptr, 0};
const StoredProgram kTextureVSEntry(kTextureVS);

const ShaderVariable kMaterialVariables[] = {{"Scale", 0, 16}};
const ShaderConstantBuffer kTexturePSBuffers[] = {{"Material", 16, kMaterialVariables, 1}};
// Texture and sampler have a row each, though GLSL joins them in one sampler2D. Slot 1 of Material
// becomes binding 31, one past the 30 that slot 0 has in kConstantPS.
const ShaderBinding kTexturePSBindings[] = {{"Sampler0", ShaderInputType::Sampler, 0, 1},
                                            {"Texture0", ShaderInputType::Texture, 0, 1},
                                            {"Material", ShaderInputType::ConstantBuffer, 1, 1}};

const ShaderCode kTexturePS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "test.TexturePS",
                               R"(#version 450 core
layout(binding = 32) uniform sampler2D Texture0;
layout(std140, binding = 31) uniform Material { vec4 Scale; };
layout(location = 0) in vec2 vTexcoord;
layout(location = 0) out vec4 Target0;
void main() { Target0 = texture(Texture0, vTexcoord) * Scale; }
)",
                               nullptr, 0, kTexturePSBuffers, 1, kTexturePSBindings, 3};
const StoredProgram kTexturePSEntry(kTexturePS);

// ---------------------------------------------------------------- unordered access

const ShaderVariable kFillVariables[] = {{"Color", 0, 16}};
const ShaderConstantBuffer kFillCSBuffers[] = {{"$Globals", 16, kFillVariables, 1}};
// Both rows say slot 0 without a clash, because slots are counted per kind of resource: the
// constant buffer is uniform binding 45, the output is image unit 0.
const ShaderBinding kFillCSBindings[] = {{"$Globals", ShaderInputType::ConstantBuffer, 0, 1},
                                         {"Output", ShaderInputType::RwTyped, 0, 1}};

// Rows step by 16, so each texel of a 16 x 16 image gets its own alpha: (3, 2) gives 35 and (15,
// 15) gives 255, the most a byte holds. Color.a is not read.
const ShaderCode kFillCS = {gpu::kShaderCodeMagic, ShaderStage::Compute, "test.FillCS",
                            R"(#version 450 core
layout(local_size_x = 4, local_size_y = 4) in;
layout(std140, binding = 45) uniform _Globals { vec4 Color; };
layout(rgba8, binding = 0) uniform writeonly image2D Output;
void main() {
    const ivec2 at = ivec2(gl_GlobalInvocationID.xy);
    imageStore(Output, at, vec4(Color.rgb, float(at.x + 16 * at.y) / 255.0));
}
)",
                            nullptr, 0, kFillCSBuffers, 1, kFillCSBindings, 2};
const StoredProgram kFillCSEntry(kFillCS);

const ShaderBinding kCountCSBindings[] = {{"Values", ShaderInputType::RwStructured, 1, 1}};

// std430 packs the uints 4 bytes apart, as in a structured buffer of stride 4; std140 would space
// them 16 apart. The shader checks no bound, so the caller picks the group count to fit: 2 groups
// fill 16 values.
const ShaderCode kCountCS = {gpu::kShaderCodeMagic, ShaderStage::Compute, "test.CountCS",
                             R"(#version 450 core
layout(local_size_x = 8) in;
layout(std430, binding = 33) buffer Values { uint value[]; };
void main() {
    const uint i = gl_GlobalInvocationID.x;
    value[i] = i * 3u + 1u;
}
)",
                             nullptr, 0, nullptr, 0, kCountCSBindings, 1};
const StoredProgram kCountCSEntry(kCountCS);

// Read-only and writable structured buffers are both GL storage blocks, but their slots map to
// separate bindings: slot 2 here is 26, while the writable slot 1 of kCountCS is 33.
const ShaderBinding kShowNumbersCSBindings[] = {{"Numbers", ShaderInputType::Structured, 2, 1},
                                                {"Output", ShaderInputType::RwTyped, 0, 1}};

const ShaderCode kShowNumbersCS = {gpu::kShaderCodeMagic, ShaderStage::Compute, "test.ShowNumbersCS",
                                   R"(#version 450 core
layout(local_size_x = 1) in;
layout(std430, binding = 26) readonly buffer Numbers { uint number[]; };
layout(rgba8, binding = 0) uniform writeonly image2D Output;
void main() {
    const uint i = gl_GlobalInvocationID.x;
    imageStore(Output, ivec2(int(i), 0), vec4(float(number[i]) / 255.0, 0.0, 0.0, 1.0));
}
)",
                                   nullptr, 0, nullptr, 0, kShowNumbersCSBindings, 2};
const StoredProgram kShowNumbersCSEntry(kShowNumbersCS);

const ShaderBinding kStoreColorPSBindings[] = {{"Output", ShaderInputType::RwTyped, 0, 1}};

// gl_FragCoord lies at pixel centres, such as (7.5, 0.5), and ivec2 cuts that to texel (7, 0).
const ShaderCode kStoreColorPS = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "test.StoreColorPS",
                                  R"(#version 450 core
layout(rgba8, binding = 0) uniform writeonly image2D Output;
layout(location = 0) in vec4 vColor;
void main() { imageStore(Output, ivec2(gl_FragCoord.xy), vColor); }
)",
                                  nullptr, 0, nullptr, 0, kStoreColorPSBindings, 1};
const StoredProgram kStoreColorPSEntry(kStoreColorPS);

}  // namespace gpu_test::programs
