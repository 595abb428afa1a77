/*
 * Starts a run into the item world in a way that can be undone. Building a clsRunStart copies the
 * global state that preparing a run may change, so it has to exist before that preparation begins.
 * mStartScript then starts the dungeon script, and when that is refused it writes the copies back
 * and answers false. The free functions are steps of the preparation: a check that somebody can
 * deploy, the party snapshot with a fresh floor record, and cleared tallies. RunStarted is a flag
 * shared by the whole process, raised once the script has started.
 */
#include "game/rt560e/task/itemworld/run_start.h"

#include <cstring>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/item_world_run.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/itemworld/item_world_shared.h"

namespace ItemWorldGate {

namespace {
bool g_GateRunStarted = false;
// Paired by index with stcRunStartSaved::mFlags. The loops that save and restore them count to
// four, so a flag added here needs both loops and that array to grow too.
constexpr int32_t kRunFlags[] = {2061, 3430, 3431, 3432};
}  // namespace

bool RunStarted() { return g_GateRunStarted; }
void SetRunStarted(bool started) { g_GateRunStarted = started; }

// Holds values rather than pointers into the live state, so later changes to the globals cannot
// reach the copies.
struct stcRunStartSaved {
    int32_t mList = 0, mEntry = 0;
    stcItemWork mSlot;
    uint16_t mCounts[2] = {};
    stcItemWork mWorldItem;
    stcPartySnapshot mSnapshot;
    stcRandomFloorInfo mFloorInfo;
    clsPirate mCrewA, mCrewB, mBattleCrew;
    int32_t mShipSide = -1;
    stcDungeonRunTallies mTallies{};
    stcBattleShipInfo mShip{};
    int32_t mSpecial[4] = {};
    int32_t mFlags[4] = {};
    uint8_t mMapType = 0;
    uint16_t mFloorLevel = 0;
    uint8_t mCountdown = 0;
    int32_t mEntries = 0;
    uint8_t mCrewNumber = 0;
    int32_t mDirectionMode = 0;
};

clsRunStart::clsRunStart(int32_t list, int32_t entry) : mSaved(std::make_unique<stcRunStartSaved>()) {
    stcRunStartSaved& s = *mSaved;
    s.mList = list;
    s.mEntry = entry;
    // The lookup is null for an entry past the list's capacity; mSlot then keeps its default
    // contents.
    if (const stcItemWork* item = gGateListItem(list, entry)) s.mSlot = *item;
    std::memcpy(s.mCounts, g_GameWork.g_ItemListCounts, sizeof s.mCounts);
    s.mWorldItem = g_GameWork.g_ItemWorldItem;
    // Copied because TakeSnapshotAndResetFloor overwrites the party snapshot, and the floor record
    // on the next line with it.
    s.mSnapshot = *gGetPartySnapshot();
    s.mFloorInfo = g_RandomFloorInfo;
    s.mCrewA = g_FloorPirateCrewA;
    s.mCrewB = g_FloorPirateCrewB;
    s.mBattleCrew = g_BattlePirateCrew;
    s.mShipSide = g_PirateShip.mGetSideShipId(0);
    s.mTallies = gGetDungeonRunTallies();
    s.mShip = gGetBattleShipInfo();
    std::memcpy(s.mSpecial, g_SpecialEnemyCounts, sizeof s.mSpecial);
    for (int32_t i = 0; i < 4; ++i) s.mFlags[i] = gCheckGameFlag(kRunFlags[i]);
    s.mMapType = g_GameWork.g_MapType;
    s.mFloorLevel = g_GameWork.randomFloorLevel;
    s.mCountdown = gExitCounters().floorCountdown;
    s.mEntries = gGetItemWorldEntryCount();
    s.mCrewNumber = gGetBattleCrewNumber();
    s.mDirectionMode = gGetDirectionInputMode();
}

// Defaulted here rather than in the class because the unique_ptr can delete stcRunStartSaved only
// where that type is complete.
clsRunStart::~clsRunStart() = default;

bool clsRunStart::mStartScript() {
    // A negative answer means the script did not start; then the rest of the function puts the
    // state back.
    if (gStartScript(kEnterDungeonScript, nullptr) >= 0) {
        SetRunStarted(true);
        return true;
    }
    const stcRunStartSaved& s = *mSaved;
    // The slot is looked up again by list and entry, so no pointer into the item lists has to stay
    // valid in between.
    if (stcItemWork* item = gGateListItem(s.mList, s.mEntry)) *item = s.mSlot;
    std::memcpy(g_GameWork.g_ItemListCounts, s.mCounts, sizeof s.mCounts);
    g_GameWork.g_ItemWorldItem = s.mWorldItem;
    *gGetPartySnapshot() = s.mSnapshot;
    g_RandomFloorInfo = s.mFloorInfo;
    g_FloorPirateCrewA = s.mCrewA;
    g_FloorPirateCrewB = s.mCrewB;
    g_BattlePirateCrew = s.mBattleCrew;
    g_PirateShip.mSetSideShipId(0, s.mShipSide);
    gSetDungeonRunTallies(s.mTallies);
    gSetBattleShipInfo(s.mShip);
    std::memcpy(g_SpecialEnemyCounts, s.mSpecial, sizeof s.mSpecial);
    for (int32_t i = 0; i < 4; ++i) {
        // The saved value is only tested against zero, so a flag goes back as set or clear.
        if (s.mFlags[i] != 0)
            gSetGameFlag(kRunFlags[i]);
        else
            gClearGameFlag(kRunFlags[i]);
    }
    g_GameWork.g_MapType = s.mMapType;
    g_GameWork.randomFloorLevel = s.mFloorLevel;
    gExitCounters().floorCountdown = s.mCountdown;
    // The count is read through a function but goes back as four raw bytes inside reserveA; memcpy
    // makes the write independent of alignment.
    const int32_t entries = s.mEntries;
    std::memcpy(g_GameWork.reserveA + kItemWorldEntriesAt, &entries, sizeof entries);
    gSetBattleCrewNumber(s.mCrewNumber);
    gSetDirectionInputMode(s.mDirectionMode);
    return false;
}

bool PartyCanDeploy(int32_t frames, int32_t y) {
    // The limit is set before the members are counted, and it stays at 10 afterwards whatever the
    // answer.
    g_DeployLimit = 10;
    gCountDeployableMembers();
    if (gGetDeployableCount() != 0) return true;
    Popup(y, frames, g_UiColorRed, 20313, 20311);
    gPlaySe(4);
    return false;
}

void TakeSnapshotAndResetFloor() {
    stcPartySnapshot* snapshot = gGetPartySnapshot();
    // The party is saved before the floor record is reset, and the flag is set on the finished
    // snapshot.
    gSavePartySnapshot(snapshot, &g_GameWork);
    gSetSnapshotFlag(snapshot, 1);
    g_RandomFloorInfo.mInit();
}

void ResetRunTallies() {
    gResetItemWorldRunTallies();
    // Clears entries 0 to 2, while clsRunStart saves and restores four.
    for (int32_t i = 0; i < 3; ++i) g_SpecialEnemyCounts[i] = 0;
}

}  // namespace ItemWorldGate
