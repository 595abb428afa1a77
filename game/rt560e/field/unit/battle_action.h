#pragma once
// One action of a battle: who acts, with which skill, towards which point,
// on which targets, and what the formulas decided for each target. The
// queue's records, the team-attack members' records and short-lived records
// on the stack all share this type. Unit ids index g_BattleUnits; -1 none.
//
// A target index is a position in mTargets (order of addition); a slot is
// the place a selection put the unit (for an area, its cell). Adding stops
// at the arrays' sizes: an actor, target or sunk cell beyond them is not
// stored. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

inline constexpr int32_t kActionActorCapacity = 10;
inline constexpr int32_t kActionTargetCapacity = 96;
inline constexpr int32_t kActionEffectKinds = 64;
inline constexpr int32_t kActionSunkCellCapacity = 96;
inline constexpr int32_t kActionCellCapacity = 96;

// Per target, one amount per effect kind (-120 marks a removal).
struct stcBattleSlotA {
    int8_t amount[kActionEffectKinds];
};
// Per target, one second parameter per effect kind.
struct stcBattleSlotB {
    uint8_t param[kActionEffectKinds];
};

struct stcSunkCell {
    int16_t x;
    int16_t z;
};

struct stcBattleAction {
    int64_t mResult[kActionTargetCapacity];
    int16_t mActors[kActionActorCapacity];
    int16_t mTargets[kActionTargetCapacity];
    int16_t mSlotTargets[kActionTargetCapacity];
    int32_t mHitKind[kActionTargetCapacity];  // 0 evaded, 1 hit, 2 grazed
    int32_t mTargetTeam[kActionTargetCapacity];
    int16_t mActorCount;
    int16_t mTargetCount;
    int16_t mSkillId;
    int16_t mTeamMember;
    int16_t mFacing;
    int16_t mTargetX, mTargetY, mTargetZ;
    int16_t mChainCount;
    int16_t mScriptDone;
    int32_t mScriptMark;
    uint8_t mScriptCounter;
    int16_t mRuleWordA, mRuleWordB;
    int16_t mDisarmChance;
    int16_t mItemLossChance;
    int16_t mRuleWordC, mRuleWordD;
    stcBattleSlotA mStatusAmount[kActionTargetCapacity];
    stcBattleSlotB mStatusParam[kActionTargetCapacity];
    uint8_t mRuleByte;
    int8_t mQueueState;
    int8_t mJoinCount;
    int8_t mCounterDepth;
    uint8_t mBoostUse;
    uint8_t mIsAssist;
    uint8_t mUseSubWeapon;
    uint8_t mCountedCounter;
    uint8_t mMultiCellArea;
    uint8_t mStatusSkill;  // the skill strengthens or weakens (types 5 and 6)
    int16_t mSpecialSkill[kActionTargetCapacity];
    uint8_t mCritical[kActionTargetCapacity];
    uint8_t mLethal[kActionTargetCapacity];
    int32_t mFacingClass[kActionTargetCapacity];  // 0 front, 1 side, 2 back
    int8_t mShownPercent[kActionTargetCapacity];
    int64_t mShownValue[kActionTargetCapacity];
    int8_t mHeightBonus[kActionTargetCapacity];
    uint8_t mDefeated[kActionTargetCapacity];
    uint8_t mHalfHp[kActionTargetCapacity];
    uint8_t mResultFlagA[kActionTargetCapacity];
    uint8_t mResultFlagB[kActionTargetCapacity];
    int8_t mAreaStep;
    uint8_t mNextBonusA, mNextBonusB;  // the target cannot evade; the hit is a sure critical
    uint8_t mSkipAction;
    int8_t mScriptVariant;
    int64_t mSpCost;
    int32_t mScriptNumber;
    int8_t mSide;         // the side the action's script works for
    void* mScriptOwner;   // the draw callback of the first script started for it
    uint8_t mTargetMark[kActionTargetCapacity];
    int16_t mTargetTriple[3][kActionTargetCapacity];
    stcSunkCell mSunkCells[kActionSunkCellCapacity];
    int16_t mSunkCellCount;
    // The cells of the action's area that its skill marks (the target
    // gathering records them), x and z apart, and their count; the battle
    // scripts read them (position targets 500-595).
    int16_t mCellX[kActionCellCapacity], mCellZ[kActionCellCapacity];
    int16_t mCellCount;
    int32_t mAfterEffectDone;
    int32_t mLiftAllSunk;
    int32_t mRaiseSunkCells;
    int32_t mAttackMode;
    int16_t mWeaponSlot;  // 0 or 1; -1 chooses automatically
    int32_t mApplyFlagA;
    int32_t mExecuted;
    int32_t mApplyFlagB;
    // Per action: the share of the target's pool that moves to the actor,
    // and the share of the actor's HP the action costs (paid once, then 0).
    int16_t mDrainPercent;
    int16_t mHpCostPercent;

    // The SP refund of passive 843 was paid for this action (once, however
    // many targets fall).
    int32_t mSpRefundDone;
    bool mIsSpRefundDone() const { return mSpRefundDone != 0; }
    void mSetSpRefundDone() { mSpRefundDone = 1; }
    // How many records after this one in the queue belong to the same order
    // (taken out with it when the order is undone).
    uint8_t mFollowCount;
    // A partner's strike of a combined attack: its hits leave hit counters.
    bool mIsPartnerStrike() const { return mTeamMember != 0; }

    // Every field zero, then reset: the SP cost, the script number and the
    // target point are zero only from here.
    stcBattleAction();

    // Before every reuse: targets and slots -1, every per-target value,
    // status block and the actors 0, the counts and the action's own state
    // 0, the sunk and the marked cells emptied, the weapon slot -1.
    void mClear();

    void mAddActor(int32_t unit);
    // Relation progress of the action's actors and targets
    // (unit/relation_events.h): the joint attack, the plain help and the
    // chain actor list.
    void mAdvanceRelationsOnJointAttack() const;
    void mAdvanceRelationsOnPlainHelp() const;
    void mAddChainActors() const;
    int32_t mGetActor(int32_t i) const;  // -1 outside the actors
    int32_t mGetActorCount() const { return mActorCount; }
    bool mHasActor(int32_t unit) const;

    // The unit in the slot (0-95) and at the next position, with its team.
    void mAddTarget(int32_t slot, int32_t unit);
    int32_t mGetTarget(int32_t i) const;  // -1 outside the targets
    int32_t mGetTargetCount() const { return mTargetCount; }
    bool mHasTarget(int32_t unit) const;
    int32_t mGetSlotUnit(int32_t slot) const;  // -1 outside the slots
    // Position of the slot's unit; -1 for a slot outside, empty or unlisted.
    int32_t mSlotToTargetIndex(int32_t slot) const;
    // Takes the target out: its slot entry is cleared and every per-target
    // array moves one place down behind it.
    void mRemoveTarget(int32_t i);
    void mResetTargets();
    // Recomputes the cell of every actor, then every target.
    void mSnapUnitCells() const;

    // The skill; for a non-zero skill with area -1 the leading actor's
    // area for it (nothing more without one); then whether the area holds
    // more than one cell of kind 1 or 3.
    void mSetSkill(int32_t skillId, int32_t areaId);
    void mSetFacing(int32_t x1, int32_t z1, int32_t x2, int32_t z2);

    void mSetResult(int32_t i, int64_t value);  // also marks a hit
    int64_t mGetResult(int32_t i) const;        // 0 outside 0-95
    int32_t mGetTargetTeam(int32_t i) const;
    bool mIsMissed(int32_t i) const;
    bool mIsGlancing(int32_t i) const;
    bool mIsCritical(int32_t i) const;
    bool mIsLethal(int32_t i) const;
    bool mIsHalved(int32_t i) const;

    // Status entries of listed targets only; reads outside give 0. An
    // amount is held to the signed byte's range (-128..127), never wrapped.
    void mSetStatusEntry(int32_t i, int32_t kind, int32_t amount, int32_t param);
    void mSetStatusRemoval(int32_t i, int32_t kind);
    void mClearStatusEntry(int32_t i, int32_t kind);
    int32_t mGetStatusAmount(int32_t i, int32_t kind) const;
    int32_t mGetStatusParam(int32_t i, int32_t kind) const;

    // The marked-cell list: a cell is appended (nothing once the list is
    // full) and every entry of a cell removed; entry i is false outside the
    // cells marked.
    void mMarkCell(int32_t x, int32_t z);
    void mUnmarkCell(int32_t x, int32_t z);
    bool mGetCell(int32_t i, int32_t out[2]) const;

    void mSetTargetMark(int32_t i);
    bool mAnyTargetMarked() const;
    void mSetTargetTriple(int32_t i, int32_t a, int32_t b, int32_t c);

    // Appends the cell when the terrain at its corner lies sunk.
    void mAddSunkCell(int32_t x, int32_t z);
    // Removes the first entry equal to (x, z).
    void mRemoveSunkCell(int32_t x, int32_t z);
    int32_t mGetSunkCellCount() const { return mSunkCellCount; }
    stcSunkCell mGetSunkCell(int32_t i) const;  // (0, 0) outside the list
    void mClearSunkCells();

    bool mIsAfterEffectDone() const { return mAfterEffectDone != 0; }
    void mMarkAfterEffectDone() { mAfterEffectDone = 1; }
    bool mGetLiftAllSunk() const { return mLiftAllSunk != 0; }
    void mSetLiftAllSunk() { mLiftAllSunk = 1; }
    bool mGetRaiseSunkCells() const { return mRaiseSunkCells != 0; }
    void mSetRaiseSunkCells() { mRaiseSunkCells = 1; }
    bool mGetApplyFlagA() const { return mApplyFlagA != 0; }
    void mSetApplyFlagA() { mApplyFlagA = 1; }
    bool mGetApplyFlagB() const { return mApplyFlagB != 0; }
    void mSetApplyFlagB() { mApplyFlagB = 1; }
    bool mGetScriptMark() const { return mScriptMark != 0; }
    void mSetScriptMark() { mScriptMark = 1; }
    void mSetAttackMode(int32_t mode) { mAttackMode = mode; }
    void mSetWeaponSlot(int32_t slot) { mWeaponSlot = static_cast<int16_t>(slot); }
    int32_t mGetWeaponSlot() const { return mWeaponSlot; }
    void mMarkExecuted() { mExecuted = 1; }
    // The follow-up kind is kept in the attack mode: 0 for a chosen action,
    // 1-5 for the follow-ups the execution queues.
    int32_t mGetFollowUpKind() const { return mAttackMode; }
    // A secondary application made while another one runs (flag A), or
    // damage that is no unit's action (flag B): both skip the defeat-time
    // saves and requests.
    bool mIsChainedApply() const { return mApplyFlagA != 0; }
    void mSetChainedApply() { mApplyFlagA = 1; }
    bool mIsIndirect() const { return mApplyFlagB != 0; }
    void mSetIndirect() { mApplyFlagB = 1; }
    // The passive that decided a special outcome at the position; 0 outside.
    int32_t mGetResultPassive(int32_t i) const {
        return i >= 0 && i < kActionTargetCapacity ? mSpecialSkill[i] : 0;
    }

    // ------------------------------------------------------------ result formulas
    // (unit/skill_result.cpp, unit/attack_result.cpp). Each writes the
    // target's position: result value, hit kind, critical, lethal, halved,
    // leave-one and hit-counter flags, the passive that decided a special
    // outcome and the status entries. `estimate` uses fixed average rolls in
    // place of the damage draws, never evades and applies the forecast's
    // protections. Units without a record are left untouched.
    void mCalcSkillResult(int32_t position, clsCharacter* actor, clsCharacter* target, bool estimate);
    // A plain weapon attack on the target at position 0.
    void mCalcAttackResult(clsCharacter* actor, clsCharacter* target, bool estimate);
    // The enemies' trial form of a plain attack on position 0; always rolls.
    void mCalcThirdFormResult(clsCharacter* actor, clsCharacter* target);
    // The unit index of a member of the character's 729 groups (it leads
    // them) that can step in for it: standing, on the map, neither actor
    // nor target of this action, neither carrying nor carried, and not
    // marked in `stoodIn` (162 flags by unit index, null: none), so that a
    // unit that already stood in once during an application is never taken
    // again. -1 when no member qualifies (unit/unit_substitute.cpp).
    int32_t mFindSubstitute(const stcCharaRecord* record, const bool* stoodIn = nullptr) const;
};

// The battle's records, built before the program entry and kept for the
// whole run: the action queue (the count and position of the queued records
// are the battle state's), the team-attack members' records (record 0 is
// also the one-off record handed to the queue's scripts) and the guard's.
inline constexpr int32_t kBattleActionQueueCapacity = 96;
inline constexpr int32_t kBattleSubActionCount = 32;
extern stcBattleAction g_BattleActions[kBattleActionQueueCapacity];
extern stcBattleAction g_BattleSubActions[kBattleSubActionCount];
extern stcBattleAction g_GuardAction;

