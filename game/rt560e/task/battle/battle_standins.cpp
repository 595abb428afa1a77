/*
 * Places the living members of the selected crew around their ship and lists the resulting battle
 * units as the targets of an event action. Each stored member is matched to the roster by
 * character number, spawned at the ship's position plus its own offset, then recalculated and
 * added. A separate test tells whether a side is the player's in a pirate battle.
 */
#include "game/rt560e/task/battle/battle_standins.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/task/battle/battle_task_state.h"

namespace {

constexpr int32_t kDeckCell = 12;
constexpr int32_t kOwnShip = 100;

// The roster index of a stored member's character with HP left; -1 none.
int32_t RosterIndexOf(const stcCharaRecord& member) {
    if (member.inUse == 0) return -1;
    // The scan stops at 64 entries even when rosterCount is larger.
    for (int32_t r = 0; r < g_GameWork.rosterCount && r < 64; ++r) {
        const stcCharaRecord& c = g_GameWork.roster[r];
        // The first match decides: a matching member without HP ends the search with -1.
        if (c.inUse != 0 && c.charaNumber == member.charaNumber) return c.hp > 0 ? r : -1;
    }
    return -1;
}

}  // namespace

void gSetupEventActionUnits(stcBattleAction* action) {
    if (action == nullptr) return;
    // The placement list takes the own crew's coordinate rows.
    gFillUnitPlacementList(gGetSelectedCrew());
    clsPirateShip& ship = g_PirateShip;
    ship.mSetSideShipId(0, kOwnShip);
    // Cleared before the crew test, so a null crew leaves an action without targets.
    action->mClear();
    const clsPirate* crew = gGetSelectedCrew();
    const int32_t model = ship.mSideModel[0];
    float origin[3] = {0.0f, 0.0f, 0.0f};
    // With any other model index the origin stays at zero and the offsets count from there.
    if (model >= 0 && model < 2) {
        for (int32_t k = 0; k < 3; ++k) origin[k] = ship.mModels[model].mPosition[k];
    }
    if (crew == nullptr) return;
    // Snaps to the centre of a deck cell: ship x 30 and start column 2 give cell 30 / 12 + 2 = 4,
    // so x is 4 * 12 + 6 = 54. The height is not snapped.
    const int32_t deckX = static_cast<int32_t>(origin[0]) / kDeckCell + crew->mStartColumn;
    const int32_t deckZ = static_cast<int32_t>(origin[2]) / kDeckCell + crew->mStartRow;
    action->mTargetX = static_cast<int16_t>(deckX * kDeckCell + kDeckCell / 2);
    action->mTargetY = static_cast<int16_t>(origin[1] + static_cast<float>(crew->mStartHeight));
    action->mTargetZ = static_cast<int16_t>(deckZ * kDeckCell + kDeckCell / 2);
    const int32_t count = gCrewMemberCount(crew);
    // Counts only the units really added, so the target slots stay contiguous when a member is
    // skipped.
    int32_t listed = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t r = RosterIndexOf(crew->mMembers[i]);
        if (r < 0) continue;
        const int32_t index = gSpawnUnitFromRoster(r, origin[0] + static_cast<float>(crew->mMemberX[i]),
                                                   origin[1] + static_cast<float>(crew->mMemberY[i]),
                                                   origin[2] + static_cast<float>(crew->mMemberZ[i]), crew->mMemberDir[i]);
        clsCharacter* unit = gGetBattleUnit(index);
        if (unit == nullptr || unit->mRecord == nullptr) continue;
        gRecalcCharacter(unit->mRecord, 1, 0);
        unit->mLoadWeaponModels();
        unit->mUpdatePassiveSkillFlag730();
        action->mAddTarget(listed++, index);
        unit->mSetIdleMotion();
    }
}

bool gIsPlayerCrew(int32_t side) { return gCheckGameFlag(3439) != 0 && side == 0; }
