/*
 * Answers height queries by taking the smallest y among terrain, placed piece and unit tops. Each
 * point query turns the world point into a cell, asks the installed walker through UnitPart with a
 * kind that says which units count, and lets WithGround merge the result with the terrain. The
 * walker pointers and g_BattleMapLoaded are shared state: with no walker or no serving battle map
 * the unit part is 0, and the terrain comes from the dimension maps instead.
 */
#include "game/rt560e/game/gamefuncs/stand_height.h"

#include "game/rt560e/game/game/field_pieces.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/hexmap.h"

int16_t g_CellStandHeight[kCellGridCells];
uint8_t g_BattleMapLoaded = 1;

bool gBattleMapServesHeights() { return g_HexMap.mIsLoaded() && g_BattleMapLoaded != 0; }

namespace {

UnitTopsSource g_UnitTops = nullptr;
UnitTopsGridSource g_UnitTopsGrid = nullptr;

// The unit part of a query: 0 without a battle map, for a point before the
// map's origin, and while no walker is installed.
float UnitPart(float x, float z, int32_t kind, int32_t excluded, int32_t maxTower) {
    // The sign is tested on the world coordinate because truncation toward zero would put x = -5
    // into cell 0 (-5 / 12 = -0.42).
    if (!gBattleMapServesHeights() || x < 0.0f || z < 0.0f || g_UnitTops == nullptr) return 0.0f;
    return g_UnitTops(gTruncToCell(x), gTruncToCell(z), kind, excluded, maxTower, 0.0f);
}

float Min(float a, float b) { return b < a ? b : a; }

float WithGround(float x, float z, float units) {
    const float g = gGetGroundHeight(x, z);
    // With ground -24, piece offset -12 and unit tops -30 the result is -36. A positive offset
    // cannot lower the figure, since the bare ground takes part too.
    return Min(Min(g + gFieldHeightAtPiece(x, z), g), units);
}

}  // namespace

void gSetUnitTopsSource(UnitTopsSource source, UnitTopsGridSource gridSource) {
    g_UnitTops = source;
    // A grid walker is kept only beside a cell walker, so clearing the source clears both.
    g_UnitTopsGrid = source != nullptr ? gridSource : nullptr;
}

bool gGetUnitsTopGrid(float* tops) {
    // This refusal comes before the array is touched, and it also guarantees that the grid walker
    // called below is not null.
    if (gBattleMapServesHeights() && g_UnitTops != nullptr && g_UnitTopsGrid == nullptr) return false;
    for (int32_t i = 0; i < kCellGridCells; ++i) tops[i] = 0.0f;
    if (gBattleMapServesHeights() && g_UnitTops != nullptr) g_UnitTopsGrid(tops);
    return true;
}

float gGetGroundHeight(float x, float z) {
    if (gBattleMapServesHeights()) return g_HexMap.mGetHeightAt(x, z);
    for (const clsDimensionMap& map : g_DimensionMaps) {
        if (!map.mIsLoaded()) continue;
        const float h = map.mGetHeightAt(x, z);
        // A height of exactly 0 counts as no answer, so the next loaded map is asked.
        if (h != 0.0f) return h;
    }
    return 0.0f;
}

float gGetCellStandHeight(int32_t cx, int32_t cz) {
    if (cx < 0 || cz < 0 || cx >= kCellGridSize || cz >= kCellGridSize) return 0.0f;
    return g_CellStandHeight[cz * kCellGridSize + cx];
}

float gGetUnitsTopHeightExcept(float x, float z, int32_t excluded) {
    return UnitPart(x, z, kUnitTopsExcept, excluded, 0);
}

float gGetUnitsTopHeight(float x, float z, int32_t excluded) { return UnitPart(x, z, kUnitTopsAll, excluded, 0); }

float gGetHomeTopHeightExcept(float x, float z, int32_t excluded) {
    return UnitPart(x, z, kUnitTopsHome, excluded, 0);
}

float gGetStandHeight(float x, float z) { return gGetStandHeightExcept(x, z, -1); }

float gGetStandHeightExcept(float x, float z, int32_t excluded) {
    return WithGround(x, z, gGetUnitsTopHeightExcept(x, z, excluded));
}

float gGetStandHeightWithUnits(float x, float z, int32_t excluded, int32_t maxTowerHeight) {
    return WithGround(x, z, UnitPart(x, z, kUnitTopsWithUnits, excluded, maxTowerHeight));
}

float gGetStandHeightOnUnits(float x, float z) { return WithGround(x, z, UnitPart(x, z, kUnitTopsAll, -1, 0)); }

float gGetStandHeightOnGround(float x, float z) { return WithGround(x, z, UnitPart(x, z, kUnitTopsHome, -1, 0)); }

float gGetStandHeightAtCell(int32_t cx, int32_t cz, int32_t excluded) {
    const float h = gGetGroundHeight(static_cast<float>(cx * 12 + 6), static_cast<float>(cz * 12 + 6));
    if (!gBattleMapServesHeights() || cx < 0 || cz < 0 || g_UnitTops == nullptr) return h;
    // The ground goes in as the start value, so a cell without units gives the plain ground
    // height. Cell 2 is sampled at its centre, 2 * 12 + 6 = 30.
    return g_UnitTops(cx, cz, kUnitTopsAtCell, excluded, 0, h);
}

float gGetStandHeightScaled(float x, float z, int32_t excluded, float cellSize) {
    // Written as a negated test so that a NaN cell size is turned away along with zero and
    // negative ones, before the division.
    if (!(cellSize > 0.0f)) return gGetStandHeightAtCell(-1, -1, excluded);
    return gGetStandHeightAtCell(gTruncToCell(x, cellSize), gTruncToCell(z, cellSize), excluded);
}
