// Emitter programs: the stages every emitter shader is built from. A
// package's emitter shader record names its vertex stage (a stored program
// of this set, by name); the point-to-quad geometry stage and the four pixel
// stages are the program's own. The vertex stage places a particle from its
// spawn record: the emitter's place and angle at spawn, the spawn offset
// turned by that angle and scaled by "effectScale", the velocity over its
// age, and a size from the record's start and end values over its life.
#include <cstring>

#include "core/byte_order.h"
#include "gra/gra_mgr.h"
#include "gra/gra_shader.h"
#include "lumet/efct_player.h"
#include "lumet/resource.h"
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

// Byte offset and size of each uniform, in the order of the std140 block _Globals in the vertex
// text: two 64-byte matrices, then two 16-byte vectors. A change to that block must be made here
// too, or values land at the wrong offsets.
const ShaderVariable kVertexGlobals[] = {
    {"WorldMtx", 0, 64}, {"ViewProjectionMtx", 64, 64}, {"effectPosRot", 128, 16}, {"effectScale", 144, 16}};
// The 160 is the end of the last variable, 144 + 16, and the 4 is the number of entries in
// kVertexGlobals.
const ShaderConstantBuffer kVertexBuffers[] = {{"$Globals", 160, kVertexGlobals, 4}};
const ShaderBinding kVertexBindings[] = {{"$Globals", ShaderInputType::ConstantBuffer, 0, 1}};
// One entry per vec4 input of the vertex text, locations 0 to 6. Seven vectors of 16 bytes make
// the 112 bytes of CParticle, so v[n] of a particle arrives as TEXCOORDn.
const ShaderInputParameter kVertexInputs[] = {{"TEXCOORD", 0}, {"TEXCOORD", 1}, {"TEXCOORD", 2}, {"TEXCOORD", 3},
                                              {"TEXCOORD", 4}, {"TEXCOORD", 5}, {"TEXCOORD", 6}};

// The offset is scaled before it is turned, so effectScale acts along the unturned axes, while the
// velocity is neither scaled nor turned. TEXCOORD2 holds age, lifetime, start size and end size:
// age 1 of 4 with sizes 10 and 30 gives t = 0.25, size 15 and a half size of 7.5. A lifetime of 0
// or less takes the end size instead of dividing. vHalf is measured by projecting two displaced
// points and subtracting the centre, keeping only x of one and y of the other, so quads stay
// parallel to the screen axes.
const ShaderCode kVertex = {gpu::kShaderCodeMagic, ShaderStage::Vertex, "lumetefct.Vertex",
                            R"(#version 450 core
layout(std140, binding = 0) uniform _Globals {
    mat4 WorldMtx;
    mat4 ViewProjectionMtx;
    vec4 effectPosRot;
    vec4 effectScale;
};
layout(location = 0) in vec4 TEXCOORD0;
layout(location = 1) in vec4 TEXCOORD1;
layout(location = 2) in vec4 TEXCOORD2;
layout(location = 3) in vec4 TEXCOORD3;
layout(location = 4) in vec4 TEXCOORD4;
layout(location = 5) in vec4 TEXCOORD5;
layout(location = 6) in vec4 TEXCOORD6;
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vHalf;
out gl_PerVertex { vec4 gl_Position; };
vec4 Place(vec2 p) { return vec4(p, 0.0, 1.0) * WorldMtx * ViewProjectionMtx; }
void main() {
    float age = TEXCOORD2.x;
    float life = TEXCOORD2.y;
    float t = life > 0.0 ? clamp(age / life, 0.0, 1.0) : 1.0;
    float a = TEXCOORD5.z;
    vec2 offset = TEXCOORD0.xy * effectScale.xy;
    vec2 turned = vec2(offset.x * cos(a) - offset.y * sin(a), offset.x * sin(a) + offset.y * cos(a));
    vec2 p = TEXCOORD5.xy + turned + TEXCOORD3.xy * age;
    float size = mix(TEXCOORD2.z, TEXCOORD2.w, t) * 0.5;
    vec4 centre = Place(p);
    gl_Position = centre;
    vHalf = vec2((Place(p + vec2(size, 0.0)) - centre).x, (Place(p + vec2(0.0, size)) - centre).y);
    vColor = TEXCOORD1;
}
)",
                            kVertexInputs, 7, kVertexBuffers, 1, kVertexBindings, 1};
// Makes kVertex an entry of the kind VertexStageNamed walks, which is how a record's text is
// matched to this stage.
const StoredProgram kVertexEntry(kVertex);

// Widens one point into a four-vertex strip. The corners go left to right along the +y side, then
// along the -y side, so that each run of three forms one half of the quad; another order would
// fold it. Only x and y are moved, so all corners keep the centre's depth and w. Inputs pair with
// the vertex outputs by location: 0 the colour, 1 the half size.
const ShaderCode kGeometry = {gpu::kShaderCodeMagic, ShaderStage::Geometry, "lumetefct.Geometry",
                              R"(#version 450 core
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
layout(location = 0) in vec4 vColor[];
layout(location = 1) in vec2 vHalf[];
in gl_PerVertex { vec4 gl_Position; } gl_in[];
layout(location = 0) out vec4 gColor;
layout(location = 1) out vec2 gTexcoord;
out gl_PerVertex { vec4 gl_Position; };
void Corner(vec2 side, vec2 uv) {
    gl_Position = gl_in[0].gl_Position + vec4(side * vHalf[0], 0.0, 0.0);
    gColor = vColor[0];
    gTexcoord = uv;
    EmitVertex();
}
void main() {
    Corner(vec2(-1.0, 1.0), vec2(0.0, 0.0));
    Corner(vec2(1.0, 1.0), vec2(1.0, 0.0));
    Corner(vec2(-1.0, -1.0), vec2(0.0, 1.0));
    Corner(vec2(1.0, -1.0), vec2(1.0, 1.0));
    EndPrimitive();
}
)",
                              nullptr, 0, nullptr, 0, nullptr, 0};
const StoredProgram kGeometryEntry(kGeometry);

// Shared by all four pixel stages. The untextured ones also declare diffuseTex in their text,
// though they do not sample it.
const ShaderBinding kPixelBindings[] = {{"sampler0", ShaderInputType::Sampler, 0, 1},
                                        {"diffuseTex", ShaderInputType::Texture, 0, 1}};

// Each use defines a stage and its stored entry, with the switches pasted into the text as 0 or 1:
// (3, 1, 1) gives kPixel3, named "lumetefct.Pixel3", with TEXTURED 1 and DISCARDING 1. The \n
// marks around the directives are needed, since adjacent literals join into one line otherwise.
// The discard tests alpha after the texture is multiplied in, so a zero in either the texel or the
// vertex colour drops the pixel.
#define ZANT_LUMET_EFCT_PIXEL(n, textured, discarding)                                                              \
    const ShaderCode kPixel##n = {gpu::kShaderCodeMagic,                                                             \
                                  ShaderStage::Pixel,                                                                \
                                  "lumetefct.Pixel" #n,                                                              \
                                  "#version 450 core\n#define TEXTURED " #textured "\n#define DISCARDING " #discarding \
                                  "\nlayout(location = 0) in vec4 gColor;\n"                                         \
                                  "layout(location = 1) in vec2 gTexcoord;\n"                                        \
                                  "layout(location = 0) out vec4 Target0;\n"                                         \
                                  "layout(binding = 32) uniform sampler2D diffuseTex;\n"                             \
                                  "void main() {\n"                                                                  \
                                  "#if TEXTURED\n"                                                                   \
                                  "    vec4 c = texture(diffuseTex, gTexcoord) * gColor;\n"                          \
                                  "#else\n"                                                                          \
                                  "    vec4 c = gColor;\n"                                                           \
                                  "#endif\n"                                                                         \
                                  "#if DISCARDING\n"                                                                 \
                                  "    if (c.a == 0.0) discard;\n"                                                   \
                                  "#endif\n"                                                                         \
                                  "    Target0 = c;\n"                                                               \
                                  "}\n",                                                                             \
                                  nullptr,                                                                           \
                                  0,                                                                                 \
                                  nullptr,                                                                           \
                                  0,                                                                                 \
                                  kPixelBindings,                                                                    \
                                  2};                                                                                \
    const StoredProgram kPixel##n##Entry(kPixel##n);

// Stages 2 and 3 give variants with bit 4 set, whose draws bind the
// emitter's texture.
ZANT_LUMET_EFCT_PIXEL(0, 0, 0)
ZANT_LUMET_EFCT_PIXEL(1, 0, 1)
ZANT_LUMET_EFCT_PIXEL(2, 1, 0)
ZANT_LUMET_EFCT_PIXEL(3, 1, 1)

#undef ZANT_LUMET_EFCT_PIXEL

const ShaderCode* const kPixels[4] = {&kPixel0, &kPixel1, &kPixel2, &kPixel3};

// Blend presets of emitter shaders: write mask, colour and alpha operation,
// source colour and alpha, destination colour and alpha.
const Zant::Gra::CGraBlendKey kEmitterBlends[5] = {
    {15, 1, 1, 4, 4, 5, 5, 0}, {15, 1, 1, 4, 1, 1, 1, 0}, {15, 3, 3, 4, 4, 1, 1, 0},
    {15, 1, 1, 6, 8, 0, 0, 0}, {15, 1, 1, 6, 8, 7, 0, 0},
};

// Returns the first exact, case-sensitive match, or null. The name must be zero-terminated, which
// buildShaders checks before calling.
const ShaderCode* VertexStageNamed(const char* name) {
    for (const StoredProgram* entry = StoredProgram::first(); entry != nullptr; entry = entry->next()) {
        const ShaderCode& code = entry->code();
        // The stage test keeps a record from getting a geometry or pixel program as its vertex
        // stage: "lumetefct.Geometry" finds nothing here.
        if (code.stage == ShaderStage::Vertex && std::strcmp(code.name, name) == 0) return &code;
    }
    return nullptr;
}

}  // namespace

const platform::gpu::ShaderCode* LumetEfctStage(int32_t which) {
    if (which == 0) return &kVertex;
    if (which == 1) return &kGeometry;
    // 2 to 5 map to kPixels[0] to kPixels[3]; negative values and values from 6 up give null.
    return which >= 2 && which < 6 ? kPixels[which - 2] : nullptr;
}

// Returns the number of shaders added by this call, so 0 can mean a rejected record as well as one
// whose variants are all in the table already.
int32_t CLumetResEfctShader::buildShaders() {
    // The block size must be at least 32 because 32 is subtracted from it below; a smaller one
    // would wrap to a huge unsigned room and let any name size through.
    if (g_GraShaderMgr == nullptr || mRecord == nullptr || mKey.blockSize < 32) return 0;
    const uint8_t* r = mRecord;
    const uint32_t base = r[0], selector = r[1];
    const uint32_t shaderId = Zant::Core::ReadU16(r + 2);
    const uint32_t modelTag = Zant::Core::ReadU16(r + 4);
    const uint8_t blendMask = r[6], pixelMask = r[7];
    const uint32_t vertexSize = Zant::Core::ReadU32(r + 8);
    // Without a graphics manager the model counts as 50. Only the tens are compared, so 50 needs a
    // record tag of 5.
    const int32_t model = g_GraMgr != nullptr ? g_GraMgr->getShaderModel() : 50;
    if (modelTag != static_cast<uint32_t>(model / 10) || shaderId >= 256) return 0;
    // The vertex stage is named by a zero-terminated text inside the block.
    const uint64_t room = uint64_t(mKey.blockSize) - 32;
    // A block of 64 bytes leaves room for 32, so name sizes 1 to 32 pass.
    if (vertexSize == 0 || vertexSize > room) return 0;
    const char* name = reinterpret_cast<const char*>(r + 16);
    // The search stops at vertexSize bytes, so a name without a terminator is refused before
    // strcmp could run past it.
    if (std::memchr(name, 0, vertexSize) == nullptr) return 0;
    const ShaderCode* vertex = VertexStageNamed(name);
    if (vertex == nullptr) return 0;
    int32_t built = 0;
    // Builds every pairing of a set pixel bit with a set blend bit: pixelMask 5 and blendMask 3
    // ask for stages 0 and 2 with presets 0 and 1, four shaders. Pixel bits above 3 and blend bits
    // above 4 are ignored.
    for (uint32_t i = 0; i < 4; ++i) {
        if ((pixelMask & (1u << i)) == 0) continue;
        for (uint32_t l = 0; l < 5; ++l) {
            if ((blendMask & (1u << l)) == 0) continue;
            // The blend preset sits in bits 0 to 2, the pixel stage in bits 3 and 4, the selector
            // from bit 5 and the base from bit 7, cut to eight bits. Base 1, selector 2, stage 3
            // and preset 4 give 6, then 27, then 220.
            const uint32_t variant = ((i | ((base * 4 | selector) * 4)) * 8 | l) & 0xFFu;
            // A filled entry is kept, so the first record to supply a variant wins and repeated
            // calls do not build it again.
            if (LumetEfctShader(shaderId, variant) != nullptr) continue;
            Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> shader = g_GraShaderMgr->createShaderEx(
                vertex, &kGeometry, kPixels[i], sizeof(ShaderCode), sizeof(ShaderCode), sizeof(ShaderCode));
            // A failed creation leaves its entry null and uncounted; the other variants still go
            // ahead, and a later call tries this one again.
            if (!shader) continue;
            // The blend state is set before the shader goes into the table. The preset index is
            // also part of the variant number, so reordering kEmitterBlends would change what
            // existing variants draw.
            shader->setup(&kEmitterBlends[l]);
            // The cast is unchecked and relies on createShaderEx having made a CGraShader.
            SetLumetEfctShader(shaderId, variant, static_cast<Zant::Gra::CGraShader*>(shader.get()));
            ++built;
        }
    }
    return built;
}

}  // namespace Zant::Lumet
