/*
 * Stores action fields for each battle unit and gives fixed results for the battle flow's other
 * hooks. gUnitActionFields returns a live reference, so what a caller writes stays until
 * gClearUnitActionFields zeroes the table.
 */
#include "game/rt560e/task/battle/exec_standins.h"

#include <cstring>

#include "game/rt560e/game/character/unit/chara_unit.h"

namespace {
// The extra last entry is the spare one for out-of-range unit numbers.
stcUnitActionFields g_UnitActionFields[kBattleUnitCount + 1];
}  // namespace

stcUnitActionFields& gUnitActionFields(int32_t unit) {
    // Out-of-range units share a spare entry that is cleared on each use.
    if (unit < 0 || unit >= kBattleUnitCount) {
        // Values written to the spare entry are lost at the next out-of-range call, and earlier
        // references to it see the reset.
        g_UnitActionFields[kBattleUnitCount] = {};
        return g_UnitActionFields[kBattleUnitCount];
    }
    return g_UnitActionFields[unit];
}
void gClearUnitActionFields() { std::memset(g_UnitActionFields, 0, sizeof g_UnitActionFields); }

void gNoteAssistLeader(const clsCharacter&) {}
bool gObjectCellTest(const clsCharacter&) { return false; }
bool gIsPlacedToGuard(const clsCharacter& guard, const clsCharacter& target) {
    return gUnitsWithinDistance(guard, target, 1);
}
bool gCanTeamAttackReach(const clsCharacter&, const clsCharacter&) { return true; }
void gRunEventCellHook(clsCharacter&) {}
void gAdvanceRelationsOnCounter(const stcBattleAction*) {}
bool gHasLineOfFire(const clsCharacter&, int32_t, int32_t) { return true; }
void gRefreshEncyclopediaCounters() {}
bool gSkillEndsMovement(int32_t) { return false; }
void gSkillSpecialObjectHook(stcBattleAction*) {}
