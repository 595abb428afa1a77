/*
 * Raises ground cells of the hex map and keeps what rests on them in step. The public functions
 * choose cells, by world point or by scanning the play region, and RaiseCellAt does the work on
 * each one. The region scans rebuild the reach count grids once at the end, whereas gRaiseCell
 * leaves them as they are.
 */
#include "game/rt560e/game/character/unit/sink_terrain.h"

#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/random_floor.h"

namespace {

constexpr float kSunkDepth = -24.0f;
constexpr int32_t kSinkCell = 12;

// The map part placed on the cell: its slot, or -1.
int32_t FindPartAtCell(int32_t cx, int32_t cz) {
    for (int32_t i = 0; i < kMapPartSlotCount; ++i) {
        const stcMapPartSlot& part = g_HexMap.m_partSlots[i];
        if (part.record < 0) continue;
        // The first bounds are inclusive and the end bounds exclusive, and the lowest matching
        // slot wins.
        if (cx >= part.firstX && cx < part.endX && cz >= part.firstZ && cz < part.endZ) return i;
    }
    return -1;
}

// The raise of one cell (cx, cz) by n cells.
void RaiseCellAt(int32_t cx, int32_t cz, int32_t n) {
    if (!clsHexMap::mHoldsCell(cx, cz)) return;
    // The old standing height is read up front and written back with the same shift as the
    // corners, so the gap between the two stays the same.
    const float stand = gGetCellStandHeight(cx, cz);
    const float shift = static_cast<float>(n * kSinkCell);
    stcHexVertex& corners = g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(cx, cz)];
    for (float& h : corners.h) h += shift;
    gSetCellStandHeight(cx, cz, stand + shift);
    // Has to follow the corner update, because the new base is read back from the raised ground. A
    // part that spans several cells takes its base from whichever of them was raised last.
    const int32_t part = FindPartAtCell(cx, cz);
    if (part >= 0) {
        // The part's base follows the ground now found at the cell's point.
        const float ground = g_HexMap.mGetHeightAt(static_cast<float>(cx * kSinkCell), static_cast<float>(cz * kSinkCell));
        g_HexMap.m_partSlots[part].base = static_cast<int32_t>(ground);
    }
}

// Samples the cell's low x and z corner, not its centre.
float CornerHeight(int32_t cx, int32_t cz) {
    return g_HexMap.mGetHeightAt(static_cast<float>(cx * kSinkCell), static_cast<float>(cz * kSinkCell));
}

}  // namespace

bool gIsCellSunk(int32_t x, int32_t z) {
    if (!gIsSinkTerrainMode()) return false;
    return g_HexMap.mGetHeightAt(static_cast<float>(x), static_cast<float>(z)) <= kSunkDepth;
}

void gRaiseCell(int32_t x, int32_t z, int32_t n) {
    // The cell of a world coordinate, one lower for a negative one.
    const int32_t cx = x >= 0 ? x / kSinkCell : (x + 1) / kSinkCell - 1;
    // Plain division would put -1 to -11 into cell 0. Here z = -1 and z = -12 both give cell -1,
    // and z = -13 gives -2.
    const int32_t cz = z >= 0 ? z / kSinkCell : (z + 1) / kSinkCell - 1;
    RaiseCellAt(cx, cz, n);
}

void gRaiseSinkArea(int32_t n) {
    // With n = 2 the limit is -24: a cell at -30 rises to -6 and one at exactly -24 stays. For a
    // positive n, a raised cell therefore still ends below zero.
    const float below = static_cast<float>(n * -kSinkCell);
    for (int32_t cx = kSinkRegionFirstX; cx <= kSinkRegionLastX; ++cx) {
        for (int32_t cz = kSinkRegionFirstZ; cz <= kSinkRegionLastZ; ++cz) {
            if (CornerHeight(cx, cz) < below) RaiseCellAt(cx, cz, n);
        }
    }
    gBuildReachCountGrids();
}

void gLiftAllSunkCells() {
    for (int32_t cx = kSinkRegionFirstX; cx <= kSinkRegionLastX; ++cx) {
        for (int32_t cz = kSinkRegionFirstZ; cz <= kSinkRegionLastZ; ++cz) {
            const float h = CornerHeight(cx, cz);
            if (h < -static_cast<float>(kSinkCell)) {
                // A height of -40 gives 28 / 12, cut to 2 cells, and ends at -16. A height of -20
                // gives 0 cells and stays, so cells end between -24 (excluded) and -12.
                RaiseCellAt(cx, cz, static_cast<int32_t>((h + kSinkCell) / -static_cast<float>(kSinkCell)));
            }
        }
    }
    gBuildReachCountGrids();
}
