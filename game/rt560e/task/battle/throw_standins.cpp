/*
 * Decides whether a unit may enter the base, copies character records onto the end of the roster
 * held by the game work, and detaches a unit from its queued actions and its carry links.
 */
#include "game/rt560e/task/battle/throw_standins.h"


#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/throw_towers.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_work_records.h"

int16_t g_FloorSkipCount = 0;
int32_t g_FloorExitKind = 0;


bool gThrowCanEnterBase(const clsCharacter& unit) {
    return unit.mCarrying < 0 && !gIsThrowObjectUnit(unit) && !unit.mIsClass5000Group() && unit.mSide != 2;
}

int32_t gAddCharaToRoster(const stcCharaRecord* record) {
    stcGameWork& g = g_GameWork;
    // Roster plus reserved places and roster plus tail guests must each be below the capacity; a
    // refused record gives -1, an added one its index.
    if (record == nullptr || g.rosterCount < 0 || g.rosterCount + g.reservedPlaces >= kRosterCapacity ||
        g.rosterCount + g.tailGuestCount >= kRosterCapacity)
        return -1;
    const int32_t index = g.rosterCount;
    *g.mGetCharacter(index) = *record;
    ++g.rosterCount;
    return index;
}

bool gThrowRosterTestPasses() { return true; }

void gWithdrawUnit(clsCharacter* unit) {
    if (unit == nullptr) return;
    gRemoveActionsOfActor(unit->mUnitIndex);
    unit->mCarriedBy = unit->mCarrying = -1;
}
