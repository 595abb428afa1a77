#pragma once
// One thing an effect player hands the renderer in a frame: the geometry of
// a draw node with its program, textures and passes, or an emitter's
// particles.

#include <cstdint>

#include "lumet/transform.h"

namespace Zant::Gra {
class CGraShaderBase;
class CGraTex;
}  // namespace Zant::Gra

namespace Zant::Lumet {

class CLumetEfctPlayer;

enum LumetPassFlags : uint8_t {
    kLumetPassReadsMask = 1u << 0,
    kLumetPassStateSwitch = 3u << 4,
    kLumetPassDistortion = 1u << 6,
};

struct CLumetDrawItem {
    CLumetEfctPlayer* emitter;  // one reference; an emitter item when set
    Zant::Gra::CGraShaderBase* shader;  // one reference, or none
    Zant::Gra::CGraTex* textures[3];    // diffuse, alpha-mask source, copy-buffer source; one reference each
    uint32_t stateWord;
    uint8_t drawFlags;
    uint8_t stateReference;
    uint8_t maskPass;  // 0, or 16 draw into the alpha mask, 17 the same after clearing it
    uint8_t passFlags;
    uint8_t copyBefore;
    LumetVertex* vertices;
    int32_t vertexCount;
    const uint16_t* indices;
    int32_t indexCount;
    float distortionStrength;
    float distortionAngle;
    float order;
    float depth;

    // Drops the references and clears the item.
    void release();
};

// Blend preset of attribute D, and the state nibble of key byte 137.
int32_t LumetBlendPreset(uint8_t attributeD);
uint32_t LumetStateNibble(uint8_t k);

}  // namespace Zant::Lumet
