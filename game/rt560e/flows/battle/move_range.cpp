/*
 * Finds the cells a unit can reach and traces a route back from one of them. A build first
 * prepares the shared tactics map for the unit, then floods outward one level at a time, storing
 * step counts and overwriting the codes of cells where a move may end. The climb build fills a
 * separate step array that the main fill reads to allow rises beyond the unit's jump, so it has to
 * come first. The trace follows falling step counts from the target to the start and relies on the
 * arrays of the last build still belonging to the same unit.
 */
#include "game/rt560e/flows/battle/move_range.h"

#include <cstring>

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/rules/battle/planned_area_cells.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

constexpr int32_t kCells = kBattleGridCells;
// The neighbour order of every fill and trace.
constexpr int32_t kNeighbourX[4] = {0, 1, 0, -1};
constexpr int32_t kNeighbourZ[4] = {-1, 0, 1, 0};

bool OnGrid(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < kCells && z < kCells; }

// What one fill needs of the moving unit, read once.
struct stcFill {
    clsCharacter* unit;
    bool climb;  // the second fill (the climb rule)
    // The step array this fill writes, g_ReachSteps or g_ClimbReachSteps, so one flood serves both
    // builds.
    uint8_t* steps;
};

void Take(clsTacticsMap& map, const stcFill& f, int32_t at, int32_t bx, int32_t bz, int32_t level) {
    f.steps[at] = static_cast<uint8_t>(level);
    uint8_t& code = g_TacticsCellCode[at];
    // Codes 252 and 253 survive: the unit may cross such a cell, and its step count is recorded,
    // but the code keeps telling that the move cannot simply end there.
    if (code != 253 && code != 252) code = static_cast<uint8_t>(level);
    // Every cell is taken once at most, so the list never fills; the test
    // keeps a damaged grid from writing past it.
    if (map.mFrontierCount >= 0 && map.mFrontierCount < kFrontierCapacity) {
        map.mFrontierX[map.mFrontierCount] = static_cast<int16_t>(bx);
        map.mFrontierZ[map.mFrontierCount] = static_cast<int16_t>(bz);
        ++map.mFrontierCount;
    }
}

void TryNeighbours(clsTacticsMap& map, const stcFill& f, int32_t ax, int32_t az, int32_t level) {
    clsCharacter& unit = *f.unit;
    const int32_t jump = unit.mGetJump();
    // The working heights are used for the rise, not the stand heights, so a cell holding an
    // object tower counts at the tower's top.
    const int32_t ha = g_ReachHeights[gBattleCellIndex(ax, az)];
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t bx = ax + kNeighbourX[d], bz = az + kNeighbourZ[d];
        if (!OnGrid(bx, bz)) continue;
        const int32_t at = gBattleCellIndex(bx, bz);
        if (g_CellStandHeight[at] == 0 || g_HexMap.mGetCellAttr(bx, bz) != 0) continue;
        // Unreached cells hold 255, so a count at or below this level means the cell was already
        // taken by a path at least as short. Code 254 is closed even for passing through.
        if (f.steps[at] <= level || g_TacticsCellCode[at] == 254) continue;
        // Smaller heights are higher up, so a positive result is a climb: from 40 to 24 the rise
        // is 16, too much for a jump of 12.
        const int32_t rise = ha - g_ReachHeights[at];
        if (f.climb) {
            if (rise > jump) continue;
        } else {
            // A rise beyond the jump passes only for a unit with a move state above 0, and only
            // onto a cell the climb fill reached within its move.
            if (rise > jump && !(unit.mMoveState > 0 && g_ClimbReachSteps[at] <= unit.mGetMove())) continue;
            // mDropLimit acts only as a switch here; the depth allowed is the jump value.
            if (unit.mDropLimit != 0 && rise < -jump) continue;
        }
        Take(map, f, at, bx, bz, level);
    }
}

// Breadth first by levels: every level runs, up to 64.
void Flood(clsTacticsMap& map, const stcFill& f, int32_t ox, int32_t oz) {
    map.mFrontierCount = 0;
    if (!OnGrid(ox, oz)) return;
    TryNeighbours(map, f, ox, oz, 1);
    int32_t begin = 0;
    for (int32_t level = 2; level <= kFillLevels; ++level) {
        // Cells from begin to end are those of the previous level; new ones are appended behind
        // end and wait for the next round. If the start yields cells 0 to 3, level 2 expands just
        // those and appends from 4.
        const int32_t end = map.mFrontierCount;
        for (int32_t i = begin; i < end; ++i) TryNeighbours(map, f, map.mFrontierX[i], map.mFrontierZ[i], level);
        begin = end;
    }
}

int32_t CellOfWorld(float v) { return gTruncToCell(v); }

void Prepare(clsCharacter& unit, int32_t flags, bool climb) {
    clsTacticsMap& map = g_TacticsMap;
    // 1.
    map.mClear();
    map.mMarkUnits(unit, flags);
    // 2.
    if (climb) std::memset(g_ClimbReachSteps, 255, sizeof g_ClimbReachSteps);
    // 3. and 4.
    map.mCloseOffLineCells(unit);
    map.mCloseUnstandableCells(unit);
    // 5.
    if (OnGrid(unit.mCellX, unit.mCellZ)) {
        const int32_t at = gBattleCellIndex(unit.mCellX, unit.mCellZ);
        g_ReachSteps[at] = 0;
        g_TacticsCellCode[at] = 0;
    }
    // 6.
    map.mSetUnitSizeCheck(unit, 1);
}

void BuildMain(clsCharacter& unit, int32_t flags) {
    Prepare(unit, flags, false);
    Flood(g_TacticsMap, {&unit, false, g_ReachSteps}, unit.mCellX, unit.mCellZ);
}

// Whether a step from P to T passes the height rules of the trace.
bool StepFits(clsCharacter& unit, int32_t jump, int32_t px, int32_t pz, int32_t tx, int32_t tz) {
    const int32_t p = gBattleCellIndex(px, pz);
    const int32_t rise = g_ReachHeights[p] - g_ReachHeights[gBattleCellIndex(tx, tz)];
    if (rise > jump && !(unit.mMoveState > 0 && g_ClimbReachSteps[p] <= unit.mGetMove())) return false;
    return unit.mDropLimit == 0 || rise >= -jump;
}

}  // namespace

void gBuildUnitMoveRange(clsHexMap*, clsCharacter& unit, int32_t flags) { BuildMain(unit, flags); }

void gBuildUnitClimbRange(clsHexMap*, clsCharacter& unit, int32_t flags) {
    Prepare(unit, flags, true);
    // The climb fill starts under the world position, which can differ from the unit's stored cell
    // while it is moving.
    const int32_t ox = CellOfWorld(unit.mPos[0]), oz = CellOfWorld(unit.mPos[2]);
    if (OnGrid(ox, oz)) g_ClimbReachSteps[gBattleCellIndex(ox, oz)] = 0;
    Flood(g_TacticsMap, {&unit, true, g_ClimbReachSteps}, ox, oz);
}

void clsTacticsMap::mBuildPlanRange(clsHexMap*, clsCharacter& unit, int32_t flags) {
    BuildMain(unit, flags);
    if (!gIsPirateBattle()) return;
    const int32_t count = g_PlannedAreaCellCount < kPlannedAreaCapacity ? g_PlannedAreaCellCount : kPlannedAreaCapacity;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = g_PlannedAreaCells[i][0], z = g_PlannedAreaCells[i][1];
        if (!OnGrid(x, z)) continue;
        uint8_t& code = g_TacticsCellCode[gBattleCellIndex(x, z)];
        // Reachable and free cells become pass-through only, while codes 64 to 254 keep their
        // stricter meaning. Running after the fill leaves the step counts intact, so routes can
        // still cross these cells.
        if (code < 64 || code == 255) code = 253;
    }
}

int32_t gFindUnitRoute(clsCharacter& unit, int32_t x, int32_t z) {
    // 1.
    if (!OnGrid(x, z)) return -1;
    const int32_t s = g_ReachSteps[gBattleCellIndex(x, z)];
    if (s >= kFillLevels) return -1;
    // 2.
    const bool teleport = unit.mRecord != nullptr && gRecordTeleport(*unit.mRecord) >= 99;
    if (unit.mDirectMove == 2 || teleport) {
        // Such a unit does not walk: both route entries are the target, and the allowed step count
        // is ignored.
        unit.mRouteLength = 1;
        unit.mRouteX[0] = unit.mRouteX[1] = static_cast<int16_t>(x);
        unit.mRouteZ[0] = unit.mRouteZ[1] = static_cast<int16_t>(z);
        return 0;
    }
    // 3.
    if (s < unit.mRouteLength) unit.mRouteLength = static_cast<int16_t>(s);
    if (unit.mRouteLength <= 0) {
        unit.mStartRoute();
        return 0;
    }
    // 4.
    const int32_t jump = unit.mGetJump();
    unit.mRouteX[s] = static_cast<int16_t>(x);
    unit.mRouteZ[s] = static_cast<int16_t>(z);
    for (int32_t n = s - 1; n >= 0; --n) {
        const int32_t tx = unit.mRouteX[n + 1], tz = unit.mRouteZ[n + 1];
        bool found = false;
        for (int32_t d = 0; d < 4 && !found; ++d) {
            const int32_t px = tx + kNeighbourX[d], pz = tz + kNeighbourZ[d];
            if (!OnGrid(px, pz) || g_ReachSteps[gBattleCellIndex(px, pz)] != n) continue;
            // A neighbour with the right count may still be too high or too low for this step, so
            // heights are tested again. Among fitting neighbours the first in the fixed order
            // wins.
            if (!StepFits(unit, jump, px, pz, tx, tz)) continue;
            unit.mRouteX[n] = static_cast<int16_t>(px);
            unit.mRouteZ[n] = static_cast<int16_t>(pz);
            found = true;
        }
        if (!found) return -1;
    }
    // 5. Back off to the last cell where the unit may stop; a unit's tower
    // of its own side is a place to climb on.
    int32_t k = unit.mRouteLength;
    // If entry 3 has code 253 without a tower and entry 2 has code 2, the length becomes 2.
    // Backing off stops at entry 1: if that one is unsuitable too, there is no route.
    for (;;) {
        const int32_t cx = unit.mRouteX[k], cz = unit.mRouteZ[k];
        const int32_t code = g_TacticsCellCode[gBattleCellIndex(cx, cz)];
        if (code < kFillLevels) break;
        if (code == 253) {
            const clsCharacter* on = gGetBattleUnit(gFindUnitOnCell(unit.mUnitIndex, cx, cz));
            if (on != nullptr && gGetUnitTower(on, nullptr) >= 0) break;
        }
        if (k <= 1) return -1;
        --k;
    }
    unit.mRouteLength = static_cast<int16_t>(k);
    return 0;
}
