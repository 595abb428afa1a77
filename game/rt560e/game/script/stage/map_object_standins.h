#pragma once
// The map object layer as the map commands reach it.
//
// Stand-in until the map object layer's data and drawing are laid out (only its
// commands are known): the layer keeps what the commands give it (its data id,
// the pending reset, its mode and value words and its colour fade) and draws
// nothing; no layer data is ever loaded into it.

#include <cstdint>

inline constexpr int32_t kMapObjectLayerBytes = 0x20000;

struct stcMapObjectLayer {
    int32_t mId = -1;
    // 1: the next gRunPendingMapLayerReset resets the layer.
    int32_t mPendingReset = 0;
    int32_t mMode = 0;
    int32_t mValue = 0;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mColourStep[4] = {};
    int32_t mFadeFrames = 0;
    uint8_t mBytes[kMapObjectLayerBytes] = {};
};
extern stcMapObjectLayer g_MapObjectLayer;

// Its data released: id -1, its bytes cleared.
void gResetMapObjectLayer(stcMapObjectLayer* layer);
// The reset, when one is pending (the pending word then cleared).
void gRunPendingMapLayerReset(stcMapObjectLayer* layer);
// The mode word takes v when v is below 4.
void gSetMapLayerMode(stcMapObjectLayer* layer, int32_t v);
void gSetMapLayerValue(stcMapObjectLayer* layer, int32_t v);
// Toward (r, g, b, a) over frames, as the background grids fade (0: at
// once).
void gFadeMapLayerColour(stcMapObjectLayer* layer, float r, float g, float b, float a, int32_t frames);
