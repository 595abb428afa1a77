#pragma once
// What the action queue, the execution and the after-effects call of work
// that is not built yet, each in the least form they need; the work's own
// code replaces them. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/battle_reserve.h"

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;

// ---- unit and record fields the battle flow reads and writes
// The battle unit's action fields: the busy counter (above 0 while the unit
// still acts out a motion), the vanish mark, the second act flag, the lock
// flag, the stack mark, the tower-done and re-move marks and the group
// word. They live as long as the battle's units do (not saved), one entry
// per battle unit beside g_BattleUnits; the standard set-up clears them, a
// resumed or kept-units battle carries them on. (The level-up mark is the
// level-ups the action application counts, g_UnitDefeatInfo.)
struct stcUnitActionFields {
    int16_t mBusy;
    int32_t mVanishMark;
    uint8_t mSecondActFlag;
    uint8_t mLockFlag;
    uint8_t mStackMark;
    uint8_t mTowerDone;
    uint8_t mReMoveUsed;
    int16_t mGroupWord;
};
// The character record's action bytes: the boost code (tens digit the
// kind, units digit the count), the cannot-act and skill-seal counters, the
// counter stat, the guaranteed-counter count, the always-join, no-bonus and
// after-action bytes and the repeat counter (at most 99). Record reserve
// bytes 40-48 (kRecordActionReserveByte), one byte each in this order, so
// that they are saved with the character.
struct stcRecordActionBytes {
    uint8_t mBoostCode;
    uint8_t mCannotAct;
    uint8_t mSkillSeal;
    uint8_t mCounterStat;
    uint8_t mGuaranteedCounters;
    uint8_t mAlwaysJoin;
    uint8_t mNoBonus;
    uint8_t mAfterAction;
    uint8_t mRepeatCounter;
};
inline constexpr size_t kRecordActionReserveByte = 40;
static_assert(sizeof(stcRecordActionBytes) == 9 && offsetof(stcRecordActionBytes, mRepeatCounter) == 8);
static_assert(kRecordActionReserveByte + sizeof(stcRecordActionBytes) <= 60);
stcRecordActionBytes& gRecordActionBytes(stcCharaRecord& record);
const stcRecordActionBytes& gRecordActionBytes(const stcCharaRecord& record);
// The action bytes of a battle unit's record; a unit outside the units or
// without a record gets a spare set, cleared on each use.
stcRecordActionBytes& gUnitRecordActionBytes(int32_t unit);
stcUnitActionFields& gUnitActionFields(int32_t unit);
void gClearUnitActionFields();

// The game work's battle counters: the assist counter (at most 99), the
// largest team attack, the tower-attack mark, the vanish and collapse
// counters and the per-side geo-defeat counters. They are game-work bytes
// 16404-16439 (game/battle_reserve.h), saved with the game; nothing resets
// them but a new game work. (The bonus multiplier setting is the extra
// mode's multiplier, g_ExtraModeMultiplier; the controlled-team byte is the
// team the player commands, gGetBattleKindCode.)
struct stcBattleFlowCounters {
    uint8_t mAssistCount;
    int32_t mLargestTeamAttack;
    uint8_t mTowerAttackMark;
    int32_t mVanishCount;
    int32_t mCollapseCount;
    int32_t mGeoDefeats[4];
};
static_assert(sizeof(stcBattleFlowCounters) == 36 && offsetof(stcBattleFlowCounters, mLargestTeamAttack) == 4 &&
              offsetof(stcBattleFlowCounters, mTowerAttackMark) == 8 &&
              offsetof(stcBattleFlowCounters, mVanishCount) == 12 &&
              offsetof(stcBattleFlowCounters, mCollapseCount) == 16 &&
              offsetof(stcBattleFlowCounters, mGeoDefeats) == 20);
inline stcBattleFlowCounters& gBattleFlowCounters() {
    return gBattleReserveValue<stcBattleFlowCounters, kBattleFlowCountersAt>();
}

// ---- battle field and state
// The battle's assist record (gNoteAssistLeader): nothing in the battle or
// after it reads the record back, so the note keeps nothing (the assists a
// side-0 leader gets are counted by the game work's assist counter).
void gNoteAssistLeader(const clsCharacter& leader);
// The battle field's object cell test of a target object unit, beside the
// test of its units' tops: the tops' heights are what keeps team members and
// assists off an object, so the cell test adds no case of its own (never
// holds).
bool gObjectCellTest(const clsCharacter& target);
// Whether a guard is placed to guard the target: the guard stands within
// distance 1 of the unit it guards (gUnitsWithinDistance), as a guard steps
// in beside the unit it covers.
bool gIsPlacedToGuard(const clsCharacter& guard, const clsCharacter& target);
// Whether a team attack of the leader reaches the target: the partners are
// found around the leader by the battle field's own rule
// (gFindTeamAttackPartners), so the reach test refuses none (always
// reaches).
bool gCanTeamAttackReach(const clsCharacter& leader, const clsCharacter& target);
// The event cells' hook of a unit hit on a ship floor (game flag 3430): the
// event cells fire by their own marks (gFindActiveEventCell after the
// action), so the hook has nothing of its own to do.
void gRunEventCellHook(clsCharacter& unit);


// ---- relations
// The relations' hook of a counter of depth 2 or more by a side-0 actor. No
// progress kind of the relation rows grows on a counter (the kinds are
// actions, support, combos and team attacks), so a counter advances no
// relation.
void gAdvanceRelationsOnCounter(const stcBattleAction* action);

// ---- units
// Whether the line from the unit to the cell is clear for a weapon that
// needs one (clsCharacter::mIsSlotRestricted): no fighter other than the
// unit (gFindUnitOnCell) stands on a cell strictly between the unit's cell
// and the cell, the cells taken one step at a time along the straight line
// between them (rounded to the nearest cell). The ends never block.
bool gHasLineOfFire(const clsCharacter& unit, int32_t cx, int32_t cz);
// The evade reaction of a unit that evaded: a white one-line popup above
// the level-up rows naming the unit, "Miss", for 45 frames (defined with the
// level-up display, after_effects.cpp).
void gPlayEvadeReaction(clsCharacter& unit);
// (The encyclopedia counters a team or tower attack refreshes are the
// books' coverage counts and the item book's record: gPrepareEncyclopedia,
// facility/services/encyclopedia.h.)

// ---- magic table
// Whether the skill's magic.dat row has its movement-end byte (row byte
// 353, between the book category and the book number, which no other rule
// reads) set to 1: every target still able to
// move then loses its move. False for a skill without a row.
inline constexpr size_t kMagicDatMovementEnd = 353;
bool gSkillEndsMovement(int32_t skillId);

// ---- town and ship editors
// The editors' share of a skill action (run for every skill the execution
// starts, for the sake of team-2 special objects). The town and ship
// editors place special objects but lay down no rule for a skill one of
// them uses or meets, so the share leaves the record and the units as they
// are.
void gSkillSpecialObjectHook(stcBattleAction* action);
