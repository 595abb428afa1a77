#pragma once
// What effect drawing draws with: the vertex format "Lumet_VCT", the shader
// table (24 pixel programs under the six blend presets), the quad and grid
// index lists, and the two screen-sized targets with the full-screen quad
// through which the copy-buffer pass copies the screen.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "gra/gra_mesh.h"
#include "gra/gra_render_target.h"
#include "gra/gra_shader.h"
#include "gra/gra_tex.h"
#include "lumet/lumet_shader_programs.h"

namespace Zant::Gra::Renderer {
class CGraRenderer;
}

namespace Zant::Lumet {

inline constexpr int32_t kLumetBlendPresetCount = 6;
inline constexpr int32_t kLumetShaderCount = kLumetPixelProgramCount * kLumetBlendPresetCount;

// Bits of a pixel program's number.
enum ELumetProgramBits : int32_t {
    kLumetProgramBright = 1,   // colour rule 1: 0.5 neutral
    kLumetProgramMask = 2,     // alpha times the alpha-mask target's red
    kLumetProgramDistort = 4,  // reads the screen copy
    kLumetProgramGroup = 8,    // 8 x group: 1 discards alpha 0, 2 writes the alpha-mask target
};

// A "Lumet_VCT" vertex: position, colour r g b a, texture coordinate.
struct LumetVertexVct {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(LumetVertexVct) == 36);

inline constexpr int32_t LumetShaderIndex(int32_t program, int32_t preset) {
    return program * kLumetBlendPresetCount + preset;
}

// The grid list for w columns and h rows (1 to 4 each): 12 w h indices.
inline constexpr int32_t LumetGridListIndex(int32_t w, int32_t h) { return (w - 1) * 4 + (h - 1); }
inline constexpr int32_t LumetGridIndexCount(int32_t w, int32_t h) { return 12 * w * h; }

// The two screen targets, each with a texture over it, and the
// full-screen quad the copy pass draws with.
struct CLumetScreenTargets {
    Gra::Renderer::CGraRenderTarget alphaMask;  // R8G8, "LumetAlphaMaskTex"
    Gra::CGraTexPtr alphaMaskTexture;
    Gra::Renderer::CGraRenderTarget copyBuffer;  // R11G11B10 float, "LumetPostCopyBufferTex"
    Gra::CGraTexPtr copyBufferTexture;
    Core::intrusive_ptr<Gra::CGraMeshInstance> quad;

    // The targets at the graphics manager's render size and the quad; what
    // cannot be made (no graphics) stays empty.
    void create();
    // The quad first, then the copy buffer and the alpha mask.
    void destroy();
};

// Copies the renderer's colour target 0 into the copy-buffer target, with
// the two order values for the quad's draw; the renderer's viewport, scissor,
// targets, clear flags and matrices are as before afterwards. Nothing
// without a renderer, a colour target 0 or the quad.
void LumetCopyScreen(Gra::Renderer::CGraRenderer* renderer, CLumetScreenTargets* screen, float orderA, float orderB);

// Records a draw of caller vertices in the "Lumet_VCT" layout with the
// renderer's current shader and state. Indices may be null.
void LumetDrawVct(Gra::Renderer::CGraRenderer* renderer, float orderA, float orderB, const LumetVertexVct* vertices,
                  const uint16_t* indices, uint32_t vertexCount, uint32_t indexCount, uint8_t mode);
// Named shader constants of 2 or 4 floats.
void LumetSetShaderFloat2(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer, const char* name,
                          const float* values, uint32_t stage);
void LumetSetShaderFloat4(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer, const char* name,
                          const float* values, uint32_t stage);

}  // namespace Zant::Lumet

// Registers "Lumet_VCT" and fills g_LumetShaders; once per manager.
void LumetBuildShaders();
// Drops every reference of g_LumetShaders.
void LumetReleaseShaders();
// Fills g_LumetQuadIndices and g_LumetGridIndices.
void LumetBuildIndexTables();
// The shader of table entry program x 6 + preset; null outside the table or
// while it is empty.
Zant::Gra::CGraShader* LumetGetShader(int32_t program, int32_t preset);

extern int32_t g_LumetVctFormat;  // -1 until the shader set registered it
extern Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> g_LumetShaders[Zant::Lumet::kLumetShaderCount];
// Top-left, top-right, bottom-left, bottom-right: {0, 1, 2, 1, 3, 2}.
extern const uint16_t* g_LumetQuadIndices;
// By LumetGridListIndex: the lattice points row after row, then one centre
// point per cell; four triangles around each cell's centre.
extern const uint16_t* g_LumetGridIndices[16];
