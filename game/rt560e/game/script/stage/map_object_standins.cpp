/*
 * Holds the state of the one map object layer: the setters and the fade write its fields, and the
 * reset runs on demand or when the pending word is 1.
 */
#include "game/rt560e/game/script/stage/map_object_standins.h"

#include <cstring>

stcMapObjectLayer g_MapObjectLayer;

void gResetMapObjectLayer(stcMapObjectLayer* layer) {
    if (layer == nullptr) return;
    layer->mId = -1;
    std::memset(layer->mBytes, 0, sizeof layer->mBytes);
}

// The reset itself leaves the pending word alone, so it is cleared here.
void gRunPendingMapLayerReset(stcMapObjectLayer* layer) {
    if (layer == nullptr || layer->mPendingReset != 1) return;
    gResetMapObjectLayer(layer);
    layer->mPendingReset = 0;
}

void gSetMapLayerMode(stcMapObjectLayer* layer, int32_t v) {
    if (layer != nullptr && v < 4) layer->mMode = v;
}

void gSetMapLayerValue(stcMapObjectLayer* layer, int32_t v) {
    if (layer != nullptr) layer->mValue = v;
}

void gFadeMapLayerColour(stcMapObjectLayer* layer, float r, float g, float b, float a, int32_t frames) {
    if (layer == nullptr) return;
    const float target[4] = {r, g, b, a};
    for (int32_t i = 0; i < 4; ++i) {
        if (frames == 0) {
            layer->mColour[i] = target[i];
            layer->mColourStep[i] = 0.0f;
        } else {
            // From 1.0 to 0.5 over 10 frames the step is -0.05; the colour itself stays put.
            layer->mColourStep[i] = (target[i] - layer->mColour[i]) / static_cast<float>(frames);
        }
    }
    layer->mFadeFrames = frames > 0 ? frames : 0;
}
