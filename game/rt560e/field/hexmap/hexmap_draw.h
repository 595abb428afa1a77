#pragma once
// What the terrain draw (clsHexMap::mUpdate and mDraw, hexmap/hexmap.h)
// needs beyond the map itself, and its small helpers. Main thread only.

#include <cstdint>

// The screen task and the highlight sprite lie above the terrain: the
// current screen task's id (the models are coloured by it; -1 none) and the
// texel rectangle (u, v, width, height) of a sprite of the interface's
// texture table (false when the table has no such sprite). Installed by the
// game's start-up (gInstallGameHooks); null puts back the defaults (no task,
// no sprite).
struct stcHexMapDrawHooks {
    int32_t (*mCurrentTaskId)();
    bool (*mSpriteRect)(int32_t id, int32_t rect[4]);
};
const stcHexMapDrawHooks& gHexMapDrawHooks();
void gSetHexMapDrawHooks(const stcHexMapDrawHooks* hooks);

// The yaw brought into -180..180: 181 gives -179, 540 gives 180, -181 gives
// 179.
int32_t gNormaliseMapYaw(int32_t yaw);
// The side models drawn at a normalised yaw, bit i for side model i + 1:
// 1 for 0..180, 2 for -180..0, 3 for -90..90, 4 below -89 or above 89.
uint32_t gMapSideModelMask(int32_t yaw);

// The release mode of the part meshes' 3D-manager row (15): when the row is
// unloaded, its data is handed to the manager's later releases (later) or
// freed at once.
void gSetPartRowReleaseLater();
void gSetPartRowReleaseAtOnce();

// Rebuilds the cell-marker overlay at once (gRebuildCellMarkers).
void gRebuildMarkersNow();
// Rebuilds the vertex array of a built dimension map from its corner
// heights (the grid its queries read, moves included): six vertices a cell,
// every colour channel 128, the texture and position kept. Nothing for an
// empty map.
class clsDimensionMap;
void gRebuildDimensionMapArray(clsDimensionMap* map);
