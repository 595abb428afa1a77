/*
 * Decides whether a battle is lost or won and carries out the end of a ship floor. The defeat test
 * reports its answer to the caller, while the mode test acts itself by starting victory, cleanup
 * or the next phase. Both branch on game flags and read the team counts, and in a raid with a
 * passed turn limit both ask one replaceable hook, so that exactly one of them answers. Ending a
 * ship floor sorts the living units into collected and left behind, with the collected ones
 * gathered in battle action 0, which the end script then receives. Prize and capture counts in the
 * floor state double as write positions, so they are zeroed before the units are walked.
 */
#include "game/rt560e/game/battle/field/end_tests.h"

#include <cstring>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/savedata/version110.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/system/convenience/convenience.h"

// Counts the residents that found no room in the explored item, whether or not the store then took
// them.
int32_t g_CaptureOverflowCount = 0;
// Set only when a resident fitted neither in the item nor in the store.
uint8_t g_CaptureOverflowFlag = 0;
int32_t g_ActiveShipIndex = 0;

namespace {

constexpr int32_t kDeadState = 2;
constexpr int32_t kLeftBehindState = 10;
constexpr int32_t kDoubledAreaEffect = 43;
constexpr int32_t kStatCap = 1000000000;
constexpr uint32_t kNamePrefixText = 50279;
constexpr uint32_t kShipEndScript = 3702000;
constexpr uint32_t kShipEndScriptOption14 = 3702002;
constexpr int16_t kRaidDownDisplay = 22;
// Bounds the resident number before it indexes the floor's habit offers, so valid numbers are 0 to
// 15.
constexpr int32_t kFloorResidentCount = 16;
// Default for the score hook, which is called without a null check. Answering false makes a passed
// turn limit in a raid a defeat.
bool NeverBehind() { return false; }

bool TestFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// A unit without a record is no fighter. Objects and the two class families are left out so that
// dimming does not touch them.
bool IsFighter(const clsCharacter& unit) {
    const stcCharaRecord* record = unit.mRecord;
    return record != nullptr && !gIsObjectUnit(record) && !record->mIsClassFamily370or523();
}

const stcBattleTeam& PlayerTeam() { return g_BattleTeams[TestFlag(3438) ? 2 : 0]; }

bool InSquad(int32_t rosterIndex) {
    const stcCharaRecord* chara = gIsRosterIndex(rosterIndex) ? &g_GameWork.roster[rosterIndex] : nullptr;
    return chara != nullptr && chara->squadFlag != 0;
}

// Living squad members on the map, with those linked into a unit as its
// weapons and the members merged into it.
int32_t CountSquadMembers() {
    // HP is tested for the unit's own record only; linked and merged members count by their squad
    // flag alone. A living squad unit with one linked squad member, who has two squad members
    // merged into it, gives 1 + 1 + 2 = 4.
    int32_t count = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        const stcCharaRecord* record = unit.mRecord;
        if (!unit.mIsActive() || record == nullptr) continue;
        if (record->squadFlag != 0 && record->hp > 0) ++count;
        if (record->mIsLinked()) {
            for (const int16_t slot : record->linkPartner) {
                // An empty partner entry is -1, and the range test keeps any other bad number from
                // indexing the roster.
                if (slot == -1 || !gIsRosterIndex(slot)) continue;
                const stcCharaRecord& linked = g_GameWork.roster[slot];
                if (linked.squadFlag != 0) ++count;
                for (const int16_t member : linked.merge.member) count += InSquad(member) ? 1 : 0;
            }
        }
        for (const int16_t member : record->merge.member) count += InSquad(member) ? 1 : 0;
    }
    return count;
}

// Every fighter of the raid still on the map shows display state 22.
void DimRaidFighters() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRemoved != 0 || gGetUnitLifeState(&unit) == kDeadState) continue;
        if (!IsFighter(unit)) continue;
        // The state is saved only while none is held. This function can run on repeated tests, and
        // a second save would overwrite the real state with 22.
        if (unit.mSavedDisplayState == -1) unit.mSavedDisplayState = unit.mDisplayState;
        unit.mDisplayState = kRaidDownDisplay;
    }
}

}  // namespace

// True means the turn limit ends the raid as a win, false as a defeat. A replacement must not be
// null.
bool (*g_PirateScoreBehindHook)() = NeverBehind;

stcItemHabit* gHabitStorage() { return g_GameWork.g_HabitStorage; }

// Returns 1 for a defeat and 0 otherwise, with 0 also the answer while an effect is busy. The
// order of the tests matters: a pirate battle without fighters is lost before the raid rules,
// which would otherwise keep it going, are reached.
int32_t gCheckPlayerDefeat() {
    const stcBattleWork& w = g_BattleWork;
    if (w.effectBusy != 0) return 0;
    const stcBattleTeam& team = PlayerTeam();
    if (gIsPirateBattle() && team.mFighterCount == 0) return 1;
    if (TestFlag(3437)) {
        if (gIsTurnLimitPassed() && !g_PirateScoreBehindHook()) return 1;
        // Losing every fighter does not end this kind of raid, so the units are only dimmed and
        // the battle waits for the turn limit. Turn 1 is left out.
        if (g_GameWork.battleTurn > 1 && team.mFighterCount == 0) DimRaidFighters();
        return 0;
    }
    // Ship floors skip both the squad rule and the map's turn limit, since their own limit is
    // handled by the battle end test.
    if (!TestFlag(3430)) {
        // In squad mode the squad count alone decides, so neither the turn limit nor units still
        // to be deployed matter here.
        if (gIsSquadModeOn() != 0) return CountSquadMembers() == 0 ? 1 : 0;
        if (gIsTurnLimitPassed()) return 1;
    }
    return team.mFighterCount + gGetDeployableCount() == 0 ? 1 : 0;
}

namespace {

// Lists the phases in which a survival run may be closed. A phase missing here delays the end
// until a listed one comes up.
bool IsSurvivalEndPhase(int32_t phase) {
    switch (phase) {
    case 0: case 10: case 11: case 17: case 18: case 19: case 20: case 22: case 30: case 50: case 60: case 61:
    case 62: case 70: case 71: case 72: case 73: case 75: case 76: case 90: case 99: case 100: case 101:
    case 130: case 131: case 132: case 141: case 145: case 146: case 170: case 1600: case 1610: case 1620:
        return true;
    default: return false;
    }
}

bool AnyUnitMoving() {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mMoveFramesLeft > 0) return true;
    }
    return false;
}

int32_t PrizeRarity(int16_t grade) {
    if (grade == 0) return 1032 + gRand(224);
    if (grade == 1) return 1000 + gRand(32);
    // Any grade other than 0 and 1, negative ones included, lands in this narrowest band.
    return 1000 + gRand(8);
}

// The next prize of the floor's list for a prize object aboard; only the
// records the floor set-up filled give an item.
void HandOutPrize(const clsCharacter& unit) {
    const int32_t next = g_ShipFloor.mPrizeCount;
    // The count is the index of the next offer, so this test keeps the read inside the list.
    if (next >= kFloorPrizeCapacity) return;
    stcItemWork& prize = g_GameWork.g_ItemOffers[next];
    // An empty offer does not advance the count, so later prize objects of the same floor stop at
    // this entry too.
    if (prize.itemId == 0) return;
    prize.mCreate(prize.itemId, PrizeRarity(unit.mObjectPose), 0);
    // List 1 is tried only when list 0 refuses the item with a negative result.
    if (gInsertItem(0, &prize) < 0) gInsertItem(1, &prize);
    ++g_ShipFloor.mPrizeCount;
}

// The first empty habit entry (resident id 0) of the list.
stcItemHabit* FirstFree(stcItemHabit* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].habitId == 0) return &entries[i];
    }
    return nullptr;
}

void CaptureInto(stcItemHabit* slot, const clsCharacter& unit, int32_t resident) {
    *slot = g_GameWork.g_HabitOffers[resident];
    // A multiplier of 0 marks an offer that has not been settled yet. Area effect 43 doubles its
    // level, say from 10 to 20, and setting the multiplier to 1 keeps that from being applied to
    // this entry again.
    if (slot->multiplier == 0) {
        if (unit.mGetAreaEffect(kDoubledAreaEffect) != 0) slot->habitLevel *= 2;
        slot->multiplier = 1;
        gCountV110Event3();
    }
    // A full list only stops the recording; the habit itself is already stored.
    if (g_ShipFloor.mCapturedCount < kCapturedResidentCapacity) {
        g_ShipFloor.mCaptured[g_ShipFloor.mCapturedCount++] = static_cast<uint8_t>(resident);
    }
}

// The unit's resident goes into the explored item, else the resident store.
void CaptureResident(const clsCharacter& unit) {
    if (unit.mRecord == nullptr) return;
    // The byte is read as signed, so 255 becomes -1 and means no resident.
    const int8_t resident = static_cast<int8_t>(unit.mRecord->byte4439);
    if (resident < 0 || resident >= kFloorResidentCount) return;
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    // The item's own slot number is capped at the array size, so the search cannot run past the
    // habit entries.
    const int32_t slots = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
    if (stcItemHabit* slot = FirstFree(item.habit, slots)) {
        CaptureInto(slot, unit, resident);
        return;
    }
    ++g_CaptureOverflowCount;
    if (stcItemHabit* slot = FirstFree(gHabitStorage(), kHabitStorageCount)) {
        CaptureInto(slot, unit, resident);
    } else {
        g_CaptureOverflowFlag = 1;
    }
}

void Collect(clsCharacter& unit, stcBattleAction& record) {
    unit.mResetMoveOrigin();
    // Using the current target count as the slot appends the unit after those already collected.
    record.mAddTarget(record.mGetTargetCount(), unit.mUnitIndex);
}

void LeaveBehind(clsCharacter& unit) {
    if (unit.mRecord != nullptr) unit.mRecord->hp = 0;
    unit.mStateWord = kLeftBehindState;
}

void CountClass5222(const clsCharacter& unit) {
    const char* prefix = gGetText(kNamePrefixText);
    const bool named = prefix != nullptr && unit.mRecord != nullptr && gStrPrefixEquals(unit.mRecord->name, prefix) != 0;
    // The tally is one byte and wraps: 255 plus 1 gives 0. A unit whose name has the prefix adds 2
    // here but still only 1 to the statistics below.
    g_ShipFloor.mByteTally = static_cast<uint8_t>(g_ShipFloor.mByteTally + (named ? 2 : 1));
    for (uint32_t& stat : g_ShipFloor.mStats5222) {
        // Each statistic stops at the cap instead of growing past it.
        if (stat < static_cast<uint32_t>(kStatCap)) ++stat;
    }
}

void EndShipFloor() {
    stcBattleAction& record = g_BattleActions[0];
    record.mClear();
    // Unused target entries must read as -1, because 0 is a valid unit index.
    for (int16_t& target : record.mTargets) target = -1;
    record.mTargetCount = 0;
    g_ShipFloor.mPrizeCount = 0;
    g_ShipFloor.mCapturedCount = 0;
    g_ShipFloor.mBoardingTally = 0;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || gGetUnitLifeState(&unit) == kDeadState) continue;
        const int32_t kind = unit.mCheckShipBoarding();
        if (kind == 0) {
            // Units of other sides that are not aboard are left as they are; only side 0 loses its
            // stragglers.
            if (unit.mSide == 0) LeaveBehind(unit);
        } else if (kind == 1) {
            HandOutPrize(unit);
            Collect(unit, record);
        } else if (kind == 2) {
            // With flag 3434 set the resident is neither tallied nor captured, yet the unit is
            // still collected.
            if (!TestFlag(3434)) {
                ++g_ShipFloor.mBoardingTally;
                CaptureResident(unit);
            }
            Collect(unit, record);
        } else if (unit.mSide == 0) {
            Collect(unit, record);
        } else if (unit.mClassId == 5222) {
            CountClass5222(unit);
            Collect(unit, record);
        } else if (unit.mRecord != nullptr && unit.mRecord->classFamily == 481) {
            Collect(unit, record);
        } else {
            LeaveBehind(unit);
        }
    }
    g_ActiveShipIndex = 0;
    // The script gets the filled action, so it has to start after the walk over the units.
    gStartScript(gGetOption(14) != 0 ? kShipEndScriptOption14 : kShipEndScript, &record);
    gBattleVictory();
    gPushBattlePhase(BATTLE_PHASE_SCRIPT_WAIT_9001);
}

}  // namespace

// Runs the end itself instead of returning a result, and does nothing while an effect or the busy
// countdown is running.
void gCheckModeBattleEnd() {
    stcBattleWork& w = g_BattleWork;
    if (w.effectBusy != 0 || w.busyCountdown > 0) return;
    if (w.g_ChrHeaderMode == 2 && TestFlag(3796)) gBattleVictory();
    if (TestFlag(3433)) {
        // The run is closed only in a listed phase with no effect popup and no unit still moving,
        // so the cleanup does not cut into a running animation.
        if (IsSurvivalEndPhase(w.phase) && !gBattleEndHooks().mEffectPopupActive() && !AnyUnitMoving() &&
            gSurvivalIsRunOver()) {
            gBattleCleanup();
            g_PostBattleFlag = 1;
            gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
            gBattleEndHooks().mRequestAutoSave();
        }
        // Survival leaves here whether or not the run is over, so an empty enemy team is no
        // victory in this mode.
        return;
    }
    const stcBattleTeam* teams = g_BattleTeams;
    const uint8_t side = g_ShipFloor.mSideByte;
    if (TestFlag(3430)) {
        // A limit of 0 or below is none, as for the map's own turn limit
        // (gIsTurnLimitPassed): a floor no rule gave a limit ends only when
        // the enemy side is gone, not at its first turn.
        const int32_t limit = g_ShipFloor.mTurnLimit;
        // With a limit of 10 the floor ends once the turn counter reaches 11. The side byte picks
        // the team that has to be empty: team 1 for side 0, team 3 for side 1.
        const bool over = (limit > 0 && limit < static_cast<int32_t>(g_GameWork.battleTurn)) ||
                          (side == 0 && teams[1].mUnitCount == 0) || (side == 1 && teams[3].mUnitCount == 0);
        if (over) EndShipFloor();
        return;
    }
    bool won = (teams[1].mUnitCount == 0 && side == 0 && !TestFlag(3435)) || (teams[3].mUnitCount == 0 && side == 1);
    if (TestFlag(3437)) {
        // Outside a pirate battle, clearing the enemy team does not win a raid; only the turn
        // limit together with the score hook can.
        if (!gIsPirateBattle()) won = false;
        if (gIsTurnLimitPassed() && g_PirateScoreBehindHook()) won = true;
    }
    if (won) gBattleVictory();
}
