#pragma once
// What the action queue, the execution and the after-effects call of work
// that is not built yet, each in the least form they need; the work's own
// code replaces them. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;

// ---- unit and record fields the battle flow reads and writes
// Stand-in until the battle unit's and the character record's action fields
// are laid out (the busy counter, the level-up and vanish marks, the second
// act flag, the lock flag, the stack mark, the tower-done
// and re-move marks, the group word, and the record's boost code, cannot-act
// and skill-seal counters, counter stat, guaranteed-counter count,
// always-join, no-bonus, after-action and repeat bytes): kept here per
// battle unit, all 0 until a rule or a test sets them.
struct stcUnitActionFields {
    int16_t mBusy;
    int16_t mLevelUpMark;
    int32_t mVanishMark;
    uint8_t mSecondActFlag;
    uint8_t mLockFlag;
    uint8_t mStackMark;
    uint8_t mTowerDone;
    uint8_t mReMoveUsed;
    int16_t mGroupWord;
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
stcUnitActionFields& gUnitActionFields(int32_t unit);
void gClearUnitActionFields();

// Stand-in until the game work's battle counters are laid out (the assist
// counter, the largest team attack, the tower-attack mark, the vanish and
// collapse counters, the per-side geo-defeat counters, the bonus multiplier
// setting and the controlled-team byte): kept here, all 0 until set.
struct stcBattleFlowCounters {
    uint8_t mAssistCount;
    int32_t mLargestTeamAttack;
    uint8_t mTowerAttackMark;
    int32_t mVanishCount;
    int32_t mCollapseCount;
    int32_t mGeoDefeats[4];
    int32_t mBonusMultiplier;
    uint8_t mControlledTeam;
};
extern stcBattleFlowCounters g_BattleFlowCounters;

// ---- battle field and state
// Stand-in until the battle field's assist record is built: nothing noted.
void gNoteAssistLeader(const clsCharacter& leader);
// Stand-in until the battle field's object cell test is built: never holds.
bool gObjectCellTest(const clsCharacter& target);
// Stand-in until the battle field's guard placement test is built: the guard
// stands within distance 1 of the unit it guards.
bool gIsPlacedToGuard(const clsCharacter& guard, const clsCharacter& target);
// Stand-in until the team-attack reach test is built: always reaches.
bool gCanTeamAttackReach(const clsCharacter& leader, const clsCharacter& target);
// Stand-in until the event cells' per-unit hook is built: nothing happens.
void gRunEventCellHook(clsCharacter& unit);


// ---- relations
// Stand-in until the counter relation event is built: no progress.
void gAdvanceRelationsOnCounter(const stcBattleAction* action);

// ---- units
// Whether the line from the unit to the cell is clear for a weapon that
// needs one (clsCharacter::mIsSlotRestricted). Stand-in until the weapon
// rules' line of fire is built: always clear.
bool gHasLineOfFire(const clsCharacter& unit, int32_t cx, int32_t cz);
// Stand-in until the units' reactions are built: nothing plays.
void gPlayEvadeReaction(clsCharacter& unit);
void gShowLevelUpDisplay(clsCharacter& unit, int32_t number);
// Stand-in until the encyclopedia's counters are built: nothing refreshed.
void gRefreshEncyclopediaCounters();

// ---- magic table
// Stand-in until the magic table's movement-end byte is laid out: never set.
bool gSkillEndsMovement(int32_t skillId);

// ---- town and ship editors
// The hook run for skill actions of team-2 special objects. Stand-in until
// the town and ship editors are built: nothing happens.
void gSkillSpecialObjectHook(stcBattleAction* action);
