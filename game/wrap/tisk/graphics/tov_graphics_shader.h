#pragma once
// The presentation layer's shader set: the nine programs of the 3D packet
// kinds 13 to 22, each built under the engine's six blend presets and once
// more with a subtractive blend, and the three vertex formats they read.
// The game's start-up makes the one instance (g_GfxContext) before the
// framework starts and its shut-down deletes it after the framework stops;
// the packet execution picks shaders from it by packet kind and blend type.
//
// Program  packet kind  format       vertex stage                  pixel stage
//   0        13         USER_VCT     pass-through                  paletted, filtered by hand
//   1        14         USER_VCT     pass-through                  paletted, point
//   2        15         USER_VCT     pass-through                  textured
//   3        16         USER_VCT     transformed, colour, scroll,  textured
//                                    depth bias
//   4        17         USER_VNCT    transformed and lit           lit textured
//   5        18         USER_VCT     pass-through                  textured
//   6        20         USER_VCTB    both colours scaled           blended toward the second colour
//   7        21         USER_VCT     pass-through                  luminance tint
//   8        22         USER_VNCT    translated, camera, colour    textured or plain colour
//
// Colours reaching the programs are 128-based (128 is full intensity).

#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"

namespace Zant::Gra {
class CGraShaderBase;
}

// Vertex formats: "USER_VCT" position, colour, texture coordinates (24
// bytes); "USER_VNCT" position, normal, colour, texture coordinates (40);
// "USER_VCTB" position, colour, texture coordinates, second colour (28).
// Positions, normals and coordinates are floats, colours four bytes R, G, B, A.
struct stcTovVertexVCT {
    float position[3];
    uint8_t color[4];
    float uv[2];
};
struct stcTovVertexVNCT {
    float position[3];
    float normal[4];
    uint8_t color[4];
    float uv[2];
};
struct stcTovVertexVCTB {
    float position[3];
    uint8_t color[4];
    float uv[2];
    uint8_t color2[4];
};
static_assert(sizeof(stcTovVertexVCT) == 24 && sizeof(stcTovVertexVNCT) == 40 && sizeof(stcTovVertexVCTB) == 28);

struct stcGfxContext {
    static constexpr int32_t kProgramCount = 9;
    static constexpr int32_t kVariantCount = 6;
    // The packet kind of program 0.
    static constexpr int32_t kFirstPacketKind = 13;

    // Registers the vertex formats and builds every shader; without the
    // engine's shader manager the shaders stay empty.
    stcGfxContext();
    // Drops the shaders; the vertex formats stay registered with the engine.
    ~stcGfxContext();
    stcGfxContext(const stcGfxContext&) = delete;
    stcGfxContext& operator=(const stcGfxContext&) = delete;

    // Program under blend preset variant (0 none, 1 alpha, 2 additive,
    // 3 reverse-subtractive, 4 multiplicative, 5 destination kept); null
    // outside the table or when it was not built.
    Zant::Gra::CGraShaderBase* mGetShader(int32_t program, int32_t variant) const;
    // Program with the subtractive blend: source x source alpha - destination.
    Zant::Gra::CGraShaderBase* mGetAlternateShader(int32_t program) const;
    // The registered vertex format id of a program; -1 outside the table.
    int32_t mGetVertexFormat(int32_t program) const;

    void* mVertexCode[kProgramCount];  // copies of the stored stage code, 128-byte aligned
    void* mPixelCode[kProgramCount];
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> mShaders[kProgramCount * kVariantCount];
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> mAlternateShaders[kProgramCount];
    int32_t mVertexFormats[kProgramCount];
};

extern stcGfxContext* g_GfxContext;

// The stored code of a program's stage, as handed to the shader manager:
// its address and size in *size; null outside the table.
const void* tovGfxProgramCode(int32_t program, bool pixelStage, size_t* size);
