/*
 * Copies a map fixture into the global terrain, marker and gimmick state that the field code
 * reads. Loading first lays a flat map and clears the old markers, gimmicks and area effects, so
 * nothing carries over between maps. The height grid is built last, when the terrain and gimmicks
 * are in place; unloading follows the same order with a map of size 0.
 */
#include "tests/game/rt560e/field/hexmap/terrain_load.h"

#include "game/rt560e/field/layout/field_pieces.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"

namespace terraintest {

namespace {

stcGimmickPos Gimmick(const fixtures::TerrainGimmick& g) {
    stcGimmickPos p;
    p.mX = g.x;
    p.mZ = g.z;
    p.mPresent = g.present ? 1 : 0;
    return p;
}

}  // namespace

void LoadTerrain(const fixtures::MapTerrain& t, bool randomFloor) {
    constexpr int32_t n = fixtures::MapTerrain::kCells;
    terraintest::ResetFlatMap(n, n);
    g_HexMap.mRandomFloor = randomFloor ? 1 : 0;
    gClearCellMarkers();
    for (int32_t cz = 0; cz < n; ++cz) {
        for (int32_t cx = 0; cx < n; ++cx) {
            g_HexMap.mSetCellHeight(cx, cz, t.Height(cx, cz));
            g_HexMap.mSetCellAttr(cx, cz, t.attr[cz * n + cx]);
            // Colour 0 means no marker, so such cells are left as the clear above made them.
            if (t.colour[cz * n + cx] != 0) gSetCellMarker(cx, cz, t.colour[cz * n + cx]);
        }
    }
    // Set after the colours, so these come last for a cell named in both.
    for (const fixtures::TerrainMarker& m : t.markers) gSetCellMarker(m.cx, m.cz, m.kind);
    g_MapGimmicks.mClear();
    g_MapGimmicks.mStart = Gimmick(t.start);
    for (int32_t i = 0; i < 4; ++i) g_MapGimmicks.mSub[i] = Gimmick(t.sub[i]);
    g_MapGimmicks.mKind11 = Gimmick(t.slot11);
    g_MapGimmicks.mKind12 = Gimmick(t.slot12);
    g_PieceGroundRaise = 0;
    gClearAreaEffects();
    gBuildCellHeightGrid(false);
}

void UnloadTerrain() {
    terraintest::ResetFlatMap(0, 0);
    g_HexMap.mReset();
    g_HexMap.mRandomFloor = 0;
    gClearCellMarkers();
    g_MapGimmicks.mClear();
    g_PieceGroundRaise = 0;
    gClearAreaEffects();
    gBuildCellHeightGrid(false);
}

}  // namespace terraintest
