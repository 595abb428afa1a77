#pragma once
// The map object layer as the map commands reach it: the event area mesh
// (g_EventArea, hexmap/eventarea.h), the raised block of a floor's event
// area that the battle frame fades and draws. Its data are the mesh and its
// two 64 x 64 corner grids (0x20000 bytes), "id -1" its empty width; its
// mode word is the map's event-area count (below 4) and its value word the
// event areas' layout mode; its colour fades as the background grids do.
// Main thread only.

#include <cstdint>

#include "game/rt560e/field/hexmap/eventarea.h"

inline constexpr int32_t kMapObjectLayerBytes = 0x20000;
static_assert(sizeof(clsEventArea::mHeightsA) + sizeof(clsEventArea::mHeightsB) == kMapObjectLayerBytes);

inline clsEventArea& g_MapObjectLayer = g_EventArea;

// Its data released: the mesh reset, width -1, both grids cleared.
void gResetMapObjectLayer(clsEventArea* layer);
// The pending reset: a layer that has been set up (its shown flag is 1
// from its initialisation on) is reset, so that a new map or floor never
// shows the last one's block.
void gRunPendingMapLayerReset(clsEventArea* layer);
// The mode word: the event-area count takes v when v is below 4.
void gSetMapLayerMode(clsEventArea* layer, int32_t v);
// The value word: the event areas' layout mode.
void gSetMapLayerValue(clsEventArea* layer, int32_t v);
// Toward (r, g, b, a) over frames, as the background grids fade (0: at
// once).
void gFadeMapLayerColour(clsEventArea* layer, float r, float g, float b, float a, int32_t frames);
