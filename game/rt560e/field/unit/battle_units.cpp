/*
 * Makes room for a unit that covers several cells by moving the units on its footprint one cell
 * away, and answers what movement value a cell has. The push runs in two passes: the first
 * collects the units that can give way together with their steps, the second starts the motions.
 * Every test therefore sees the field as it was before any unit of that push moved.
 */
#include "game/rt560e/field/unit/battle_units.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_markers.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/rt560e/kit/system/sound_changes.h"

namespace {

constexpr int32_t kPushCapacity = 32;
constexpr int32_t kPushSound = 54;
constexpr int16_t kPushMotion = 106;
constexpr int32_t kSpeedOption = 15;

bool InsideMap(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < kBattleGridCells && z < kBattleGridCells; }

// The unit standing on the cell other than `skip`, or -1.
int32_t UnitOnCell(int32_t x, int32_t z, const clsCharacter* skip) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        // Carried units are passed over, so a stack is represented by the unit at its bottom.
        if (&u == skip || !u.mIsActive() || u.mCarriedBy >= 0) continue;
        if (u.mOccupiesCell(x, z)) return i;
    }
    return -1;
}

// The step is written before the cells are tested, so it means something only when the result is
// true.
bool CanGiveWay(const clsCharacter* pusher, const clsCharacter& unit, int32_t cx, int32_t cz, int32_t step[2]) {
    if (unit.mIsMerged() || unit.mRecord == nullptr || gIsObjectUnit(unit.mRecord)) return false;
    if (pusher->mSide != gGetBattleKindCode()) return false;
    if (!pusher->mFootprintTouches(cx, cz, unit, unit.mCellX, unit.mCellZ)) return false;
    gGetPushStep(unit.mCellX, unit.mCellZ, cx, cz, step);
    const float here = gGetCellStandHeight(unit.mCellX, unit.mCellZ);
    // A footprint count of zero is still tested as one cell.
    const int32_t n = unit.mGetFootprintCount() > 0 ? unit.mGetFootprintCount() : 1;
    for (int32_t j = 0; j < n; ++j) {
        int32_t at[2];
        unit.mGetFootprintCell(j, unit.mCellX + step[0], unit.mCellZ + step[1], at);
        if (!InsideMap(at[0], at[1])) return false;
        // A height difference of exactly 12 is still allowed, upward or downward.
        if (std::fabs(gGetCellStandHeight(at[0], at[1]) - here) > 12.0f) return false;
        if (g_HexMap.mGetCellAttr(at[0], at[1]) != 0) return false;
        if (gCanStandOnCell(&unit, at[0], at[1]) == 0) return false;
        const int32_t holder = UnitOnCell(at[0], at[1], &unit);
        // The pusher does not block the destination, but any other unit does, even one already
        // listed for the same push.
        if (holder >= 0 && &g_BattleUnits[holder] != pusher) return false;
        if (g_MapGimmicks.mIsAnyOnCell(at[0], at[1])) return false;
    }
    return true;
}

}  // namespace

int32_t gGetBattleCellValue(int32_t cx, int32_t cz) {
    if (!InsideMap(cx, cz)) return 255;
    if (gGetCellStandHeight(cx, cz) == 0.0f) return 255;
    if (g_MapGimmicks.mIsAnyOnCell(cx, cz)) return 255;
    return gGetReachSteps(cx, cz);
}

uint8_t gGetUnitPushMark(int32_t cx, int32_t cz) {
    // The bounds test comes first, so the hook is not called for a cell outside the map.
    return InsideMap(cx, cz) && g_PushStandCellHook(cx, cz) ? 1 : 0;
}

void gGetPushStep(int32_t ux, int32_t uz, int32_t cx, int32_t cz, int32_t step[2]) {
    const int32_t dx = ux - cx;
    const int32_t dz = uz - cz;
    step[0] = step[1] = 0;
    // A unit at (10, 12) pushed from (11, 10) has dx -1 and dz 2 and gets the step (0, 1). Ties go
    // to z, and a unit on the cell itself gets (0, -1), so the step is never zero.
    if (std::abs(dz) >= std::abs(dx)) step[1] = dz > 0 ? 1 : -1;
    else step[0] = dx > 0 ? 1 : -1;
}

int32_t gGetPushFrames() {
    const int32_t option = gGetOption(kSpeedOption);
    return option == 1 ? 18 : (option == 2 ? 12 : 24);
}

void gPushUnitsFromCell(clsCharacter* pusher, int32_t cx, int32_t cz) {
    if (pusher == nullptr || gGetUnitPushMark(cx, cz) != 1) return;
    int32_t listed[kPushCapacity];
    int32_t steps[kPushCapacity][2];
    int32_t count = 0;
    // Footprint entry 0 is not searched; the search begins with the second entry.
    for (int32_t i = 1; i < pusher->mGetFootprintCount() && count < kPushCapacity; ++i) {
        int32_t cell[2];
        pusher->mGetFootprintCell(i, cx, cz, cell);
        const int32_t k = UnitOnCell(cell[0], cell[1], pusher);
        if (k < 0) continue;
        bool known = false;
        // A unit covering several cells can be met more than once; listing it twice would start
        // its move twice.
        for (int32_t j = 0; j < count; ++j) known = known || listed[j] == k;
        if (known) continue;
        // A refused unit leaves count as it is, so the next candidate overwrites its step.
        if (!CanGiveWay(pusher, g_BattleUnits[k], cx, cz, steps[count])) continue;
        listed[count++] = k;
    }
    const int32_t frames = gGetPushFrames();
    for (int32_t j = 0; j < count; ++j) {
        clsCharacter& u = g_BattleUnits[listed[j]];
        const int32_t nx = u.mCellX + steps[j][0];
        const int32_t nz = u.mCellZ + steps[j][1];
        // Cells are 12 wide and the unit lands on the centre: cell 5 gives 66.
        const float x = nx * 12.0f + 6.0f;
        const float z = nz * 12.0f + 6.0f;
        const float y = gGetCellStandHeight(nx, nz);
        // The arc's height is 1.5 times the height difference but at least 36: a difference of 12
        // gives 18, which is raised to 36. It is subtracted because smaller y is higher.
        const float lift = std::fabs(y - u.mGroundY) * 1.5f;
        u.mCurveMoveArc(x, y, z, y - (lift > 36.0f ? lift : 36.0f), frames);
        const float at[3] = {x, y, z};
        gMarkerHooks().mPlayDust(at, frames);
        u.mMotionTimer = static_cast<int16_t>(frames);
        u.mRequestMotion(kPushMotion);
        if (u.mTurnState == 1) u.mTurnState = 2;
        gPlaySe(kPushSound);
    }
    if (count > 0) pusher->mTurnState = 2;
}
