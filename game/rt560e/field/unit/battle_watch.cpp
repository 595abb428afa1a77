/*
 * Notes whether a unit from outside the player's army has acted against it with something other
 * than a support skill. gStartBattleWatch must come first, since actions are ignored while the
 * watch is off. Once the flag is set, further actions return at once until it is cleared.
 */
#include "game/rt560e/field/unit/battle_watch.h"

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"

namespace {

bool IsSupportSkill(int32_t skill) {
    if (skill == 0) return false;
    const auto id = static_cast<uint16_t>(skill);
    return g_MagicDat.mHasType(id, 4) || g_MagicDat.mHasType(id, 5);
}

}  // namespace

void gStartBattleWatch() {
    g_BattleStats.mWatchOn = 1;
    g_BattleStats.mWatchFlag = 0;
}

bool gIsBattleWatchOn() { return g_BattleStats.mWatchOn != 0; }
bool gIsBattleWatchFlagSet() { return g_BattleStats.mWatchFlag != 0; }

bool gIsWatchedUnit(const clsCharacter* unit) {
    return unit != nullptr && unit->mRecord != nullptr && unit->mRecord->origin == 0;
}

void gWatchActionForRecord(const stcBattleAction* action) {
    if (action == nullptr || !gIsBattleWatchOn() || gIsBattleWatchFlagSet()) return;
    if (IsSupportSkill(action->mSkillId)) return;
    bool watched = false;
    // One watched target is enough, so the search stops at the first.
    for (int32_t i = 0; i < action->mGetTargetCount() && !watched; ++i)
        watched = gIsWatchedUnit(gGetBattleUnit(action->mGetTarget(i)));
    if (!watched) return;
    for (int32_t k = 0; k < action->mGetActorCount(); ++k) {
        const clsCharacter* u = gGetBattleUnit(action->mGetActor(k));
        // The null test is needed because gIsWatchedUnit is false for null too, and an empty actor
        // would pass for an outsider. A unit without a record does count as one.
        if (u != nullptr && !gIsWatchedUnit(u)) {
            g_BattleStats.mWatchFlag = 1;
            return;
        }
    }
}
