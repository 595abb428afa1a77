/*
 * Passes the map commands' layer calls on to the event area functions.
 */
#include "game/rt560e/commands/stage/map_object_layer.h"

void gResetMapObjectLayer(clsEventArea* layer) { gResetEventAreaMesh(layer); }

void gRunPendingMapLayerReset(clsEventArea* layer) {
    // A layer that was never set up has nothing to reset.
    if (layer == nullptr || layer->mVisible != 1) return;
    gResetMapObjectLayer(layer);
}

void gSetMapLayerMode(clsEventArea* layer, int32_t v) {
    // The pointer only decides whether the call is made; the setter itself takes no layer.
    if (layer != nullptr) gSetEventAreaCount(v);
}

void gSetMapLayerValue(clsEventArea* layer, int32_t v) {
    if (layer != nullptr) gSetEventAreaMode(v);
}

void gFadeMapLayerColour(clsEventArea* layer, float r, float g, float b, float a, int32_t frames) {
    gSetEventAreaColour(layer, r, g, b, a, frames);
}
