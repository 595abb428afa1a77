/*
 * Keeps the record of one battle action: who acts, who is hit, what happens to each target, and
 * which cells are marked or sunk. The per-target arrays run in parallel, so one index into the
 * target list reaches a target's result, hit kind and status entries alike. Actors should be added
 * before a skill is set without an area, because the area is looked up through the first actor.
 * Targets must be added before their status entries, which are refused beyond the target count.
 * Additions past a capacity are dropped silently, and failed lookups give -1, 0 or false.
 */
#include "game/rt560e/game/character/unit/battle_action.h"

#include <cstring>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/sink_terrain.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"

namespace {

// The attack formulas write the same -120 directly as a removal, so the two must stay equal. It
// fits the signed byte of a status amount.
constexpr int32_t kRemovalAmount = -120;

// Guards the index into g_BattleUnits, since actor and target fields may hold -1 or another number
// that is not a unit.
bool IsUnit(int32_t unit) { return unit >= 0 && unit < kBattleUnitCount; }

// Moves entry i + 1 .. n - 1 of a per-target array one place down and sets
// the freed last entry.
template <class T, class V>
void MoveDown(T (&a)[kActionTargetCapacity], int32_t i, int32_t n, V freed) {
    // With n = 4 and i = 1, a b c d becomes a c d and the freed value. Entries from n on are not
    // touched; n must be at least 1, which mRemoveTarget ensures.
    for (int32_t k = i; k + 1 < n; ++k) a[k] = a[k + 1];
    a[n - 1] = static_cast<T>(freed);
}

// The same move for the status blocks, whose freed last entry is zeroed bytewise because it is a
// structure and not a single number.
template <class T>
void MoveDownBlock(T (&a)[kActionTargetCapacity], int32_t i, int32_t n) {
    for (int32_t k = i; k + 1 < n; ++k) a[k] = a[k + 1];
    std::memset(&a[n - 1], 0, sizeof a[n - 1]);
}

}  // namespace

stcBattleAction g_BattleActions[kBattleActionQueueCapacity];
stcBattleAction g_BattleSubActions[kBattleSubActionCount];
stcBattleAction g_GuardAction;

stcBattleAction::stcBattleAction() {
    // Zeroes also what mClear leaves alone, such as the marked-cell coordinates. This holds only
    // while the type has no virtual functions and no members that own memory.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    mClear();
}

// Makes the record ready for a new action. A per-target array added later must be reset here and
// also moved down in mRemoveTarget.
void stcBattleAction::mClear() {
    for (int32_t i = 0; i < kActionTargetCapacity; ++i) {
        // Free target places hold -1 because 0 is a valid unit number.
        mTargets[i] = -1;
        mSlotTargets[i] = -1;
        mResult[i] = 0;
        mHitKind[i] = 0;
        mTargetTeam[i] = 0;
        mSpecialSkill[i] = 0;
        mCritical[i] = 0;
        mLethal[i] = 0;
        mFacingClass[i] = 0;
        mShownPercent[i] = 0;
        mShownValue[i] = 0;
        mHeightBonus[i] = 0;
        mDefeated[i] = 0;
        mHalfHp[i] = 0;
        mResultFlagA[i] = 0;
        mResultFlagB[i] = 0;
        mTargetMark[i] = 0;
        for (auto& values : mTargetTriple) values[i] = 0;
    }
    std::memset(mStatusAmount, 0, sizeof mStatusAmount);
    std::memset(mStatusParam, 0, sizeof mStatusParam);
    // Unused actor places hold 0 and not -1, so only mActorCount tells whether an actor is really
    // there.
    for (int16_t& actor : mActors) actor = 0;
    mActorCount = mTargetCount = 0;
    mSkillId = mTeamMember = mFacing = mChainCount = mScriptDone = 0;
    mScriptMark = 0;
    mScriptCounter = 0;
    mRuleWordA = mRuleWordB = mRuleWordC = mRuleWordD = 0;
    mDisarmChance = mItemLossChance = 0;
    mRuleByte = 0;
    mQueueState = mJoinCount = mCounterDepth = 0;
    mBoostUse = mIsAssist = mUseSubWeapon = mCountedCounter = mMultiCellArea = 0;
    mStatusSkill = 0;
    mAreaStep = 0;
    mNextBonusA = mNextBonusB = mSkipAction = 0;
    mScriptVariant = 0;
    mAttackMode = mApplyFlagA = mExecuted = mApplyFlagB = 0;
    mDrainPercent = mHpCostPercent = 0;
    mSpRefundDone = 0;
    mFollowCount = 0;
    mClearSunkCells();
    // The count alone empties the marked cells; their old coordinates stay behind but cannot be
    // read through mGetCell.
    mCellCount = 0;
    mWeaponSlot = -1;
}

void stcBattleAction::mAddActor(int32_t unit) {
    if (mActorCount < 0 || mActorCount >= kActionActorCapacity) return;
    mActors[mActorCount++] = static_cast<int16_t>(unit);
}

int32_t stcBattleAction::mGetActor(int32_t i) const {
    // Bounded by the capacity and not by mActorCount: on a cleared record mGetActor(0) returns 0,
    // which looks like unit 0.
    return i >= 0 && i < kActionActorCapacity ? mActors[i] : -1;
}

bool stcBattleAction::mHasActor(int32_t unit) const {
    for (int32_t i = 0; i < mActorCount && i < kActionActorCapacity; ++i) {
        if (mActors[i] == unit) return true;
    }
    return false;
}

// Files the unit twice: under the given slot and at the next free place of the target list. On an
// empty record, slot 3 and unit 7 set mSlotTargets[3] and mTargets[0]. A slot out of range still
// adds the target, and duplicates are not filtered.
void stcBattleAction::mAddTarget(int32_t slot, int32_t unit) {
    if (mTargetCount < 0 || mTargetCount >= kActionTargetCapacity) return;
    if (slot >= 0 && slot < kActionTargetCapacity) mSlotTargets[slot] = static_cast<int16_t>(unit);
    mTargets[mTargetCount] = static_cast<int16_t>(unit);
    // The side is copied now, so a later change of the unit's side does not reach this record.
    mTargetTeam[mTargetCount] = IsUnit(unit) ? static_cast<int8_t>(g_BattleUnits[unit].mSide) : 0;
    ++mTargetCount;
}

int32_t stcBattleAction::mGetTarget(int32_t i) const {
    return i >= 0 && i < kActionTargetCapacity ? mTargets[i] : -1;
}

bool stcBattleAction::mHasTarget(int32_t unit) const {
    for (int32_t i = 0; i < mTargetCount && i < kActionTargetCapacity; ++i) {
        if (mTargets[i] == unit) return true;
    }
    return false;
}

int32_t stcBattleAction::mGetSlotUnit(int32_t slot) const {
    return slot >= 0 && slot < kActionTargetCapacity ? mSlotTargets[slot] : -1;
}

int32_t stcBattleAction::mSlotToTargetIndex(int32_t slot) const {
    const int32_t unit = mGetSlotUnit(slot);
    // An empty slot must stop here: its -1 would otherwise match the first free place in the
    // target list.
    if (unit < 0) return -1;
    for (int32_t i = 0; i < kActionTargetCapacity; ++i) {
        if (mTargets[i] == unit) return i;
    }
    return -1;
}

// Closes the gap in the target list and in the arrays parallel to it, so that index k still
// describes one unit everywhere. Targets after i move down by one, which invalidates indices the
// caller holds.
void stcBattleAction::mRemoveTarget(int32_t i) {
    const int32_t n = mTargetCount < kActionTargetCapacity ? mTargetCount : kActionTargetCapacity;
    if (i < 0 || i >= n) return;
    // Must run before the move, while mTargets[i] still names the removed unit. Slots are not
    // shifted; the first one holding the unit is just emptied.
    for (int16_t& slot : mSlotTargets) {
        if (slot == mTargets[i]) {
            slot = -1;
            break;
        }
    }
    MoveDown(mTargets, i, n, -1);
    MoveDown(mResult, i, n, 0);
    MoveDown(mHitKind, i, n, 0);
    MoveDown(mTargetTeam, i, n, 0);
    MoveDownBlock(mStatusAmount, i, n);
    MoveDownBlock(mStatusParam, i, n);
    MoveDown(mSpecialSkill, i, n, 0);
    MoveDown(mCritical, i, n, 0);
    MoveDown(mLethal, i, n, 0);
    MoveDown(mFacingClass, i, n, 0);
    MoveDown(mShownPercent, i, n, 0);
    MoveDown(mShownValue, i, n, 0);
    MoveDown(mHeightBonus, i, n, 0);
    MoveDown(mDefeated, i, n, 0);
    MoveDown(mHalfHp, i, n, 0);
    MoveDown(mResultFlagA, i, n, 0);
    MoveDown(mResultFlagB, i, n, 0);
    MoveDown(mTargetMark, i, n, 0);
    for (auto& values : mTargetTriple) MoveDown(values, i, n, 0);
    mTargetCount = static_cast<int16_t>(n - 1);
}

// Forgets only who the targets are. Results, hit kinds and status entries keep their old values
// until they are overwritten or mClear runs.
void stcBattleAction::mResetTargets() {
    mTargetCount = 0;
    for (int32_t i = 0; i < kActionTargetCapacity; ++i) mTargets[i] = mSlotTargets[i] = -1;
}

// Const for the record only: the units it names are changed, through gSetUnitCellFromPosition.
// Entries that are not valid units are skipped.
void stcBattleAction::mSnapUnitCells() const {
    for (int32_t i = 0; i < mActorCount && i < kActionActorCapacity; ++i) {
        if (IsUnit(mActors[i])) gSetUnitCellFromPosition(&g_BattleUnits[mActors[i]]);
    }
    for (int32_t i = 0; i < mTargetCount && i < kActionTargetCapacity; ++i) {
        if (IsUnit(mTargets[i])) gSetUnitCellFromPosition(&g_BattleUnits[mTargets[i]]);
    }
}

void stcBattleAction::mSetSkill(int32_t skillId, int32_t areaId) {
    // Ids above 32767 turn negative in the 16-bit field, so readers cast back to uint16_t before
    // looking up a row.
    mSkillId = static_cast<int16_t>(skillId);
    // Skill 0 leaves mMultiCellArea as it was, and so does an area of -1 when the record has no
    // first actor.
    if (mSkillId == 0) return;
    if (areaId == -1) {
        const int32_t actor = mActorCount > 0 ? mActors[0] : -1;
        if (actor == -1) return;
        const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
        areaId = gGetMagicAttackMapId(IsUnit(actor) ? g_BattleUnits[actor].mRecord : nullptr, row);
    }
    const int16_t area = static_cast<int16_t>(areaId);
    const int32_t cells = g_AttackMapDataBase.mGetCellCount(area);
    int32_t counted = 0;
    for (int32_t k = 0; k < cells; ++k) {
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, g_AttackMapDataBase.mGetCellIndex(area, k), 0, 0, 0);
        // Only cells whose third byte is 1 or 3 count. The flag needs at least two of them, so a
        // single such cell leaves it 0.
        if (cell[2] == 1 || cell[2] == 3) ++counted;
    }
    mMultiCellArea = counted > 1 ? 1 : 0;
}

void stcBattleAction::mSetFacing(int32_t x1, int32_t z1, int32_t x2, int32_t z2) {
    mFacing = static_cast<int16_t>(gGetFacingAngle(x1, z1, x2, z2));
}

void stcBattleAction::mSetResult(int32_t i, int64_t value) {
    if (i < 0 || i >= kActionTargetCapacity) return;
    mResult[i] = value;
    // Storing a value also makes it a normal hit, replacing an earlier miss or glancing kind.
    mHitKind[i] = 1;
}

int64_t stcBattleAction::mGetResult(int32_t i) const {
    return i >= 0 && i < kActionTargetCapacity ? mResult[i] : 0;
}

int32_t stcBattleAction::mGetTargetTeam(int32_t i) const {
    return i >= 0 && i < kActionTargetCapacity ? mTargetTeam[i] : 0;
}

// Kind 0 is also the cleared state, so a target whose result has not been calculated yet reads as
// missed.
bool stcBattleAction::mIsMissed(int32_t i) const { return i >= 0 && i < kActionTargetCapacity && mHitKind[i] == 0; }
bool stcBattleAction::mIsGlancing(int32_t i) const {
    return i >= 0 && i < kActionTargetCapacity && mHitKind[i] == 2;
}
bool stcBattleAction::mIsCritical(int32_t i) const {
    return i >= 0 && i < kActionTargetCapacity && mCritical[i] != 0;
}
bool stcBattleAction::mIsLethal(int32_t i) const { return i >= 0 && i < kActionTargetCapacity && mLethal[i] != 0; }
bool stcBattleAction::mIsHalved(int32_t i) const { return i >= 0 && i < kActionTargetCapacity && mHalfHp[i] != 0; }

void stcBattleAction::mSetStatusEntry(int32_t i, int32_t kind, int32_t amount, int32_t param) {
    // The test against mTargetCount drops entries written before the target was added, without
    // telling the caller.
    if (i < 0 || i >= mTargetCount || i >= kActionTargetCapacity || kind < 0 || kind >= kActionEffectKinds) return;
    // An amount past the signed byte (a power added to a chance or value)
    // is held at its end: wrapped, a strong ailment would read as a cure.
    mStatusAmount[i].amount[kind] = static_cast<int8_t>(amount > 127 ? 127 : amount < -128 ? -128 : amount);
    mStatusParam[i].param[kind] = static_cast<uint8_t>(param);
}

// Removal and clearing differ: -120 is an effect to be carried out, while 0 leaves no entry at
// all.
void stcBattleAction::mSetStatusRemoval(int32_t i, int32_t kind) { mSetStatusEntry(i, kind, kRemovalAmount, 0); }
void stcBattleAction::mClearStatusEntry(int32_t i, int32_t kind) { mSetStatusEntry(i, kind, 0, 0); }

int32_t stcBattleAction::mGetStatusAmount(int32_t i, int32_t kind) const {
    // The 0 for an index out of range reads the same as an entry without effect.
    if (i < 0 || i >= mTargetCount || i >= kActionTargetCapacity || kind < 0 || kind >= kActionEffectKinds) return 0;
    return mStatusAmount[i].amount[kind];
}

int32_t stcBattleAction::mGetStatusParam(int32_t i, int32_t kind) const {
    if (i < 0 || i >= mTargetCount || i >= kActionTargetCapacity || kind < 0 || kind >= kActionEffectKinds) return 0;
    return mStatusParam[i].param[kind];
}

// The same cell can be marked twice, since nothing looks for duplicates; mUnmarkCell removes each
// copy.
void stcBattleAction::mMarkCell(int32_t x, int32_t z) {
    if (mCellCount < 0 || mCellCount >= kActionCellCapacity) return;
    mCellX[mCellCount] = static_cast<int16_t>(x);
    mCellZ[mCellCount] = static_cast<int16_t>(z);
    ++mCellCount;
}

// Compacts in place and keeps the order. The write index n does not pass the read index i, so no
// unread cell is overwritten: removing B from A B C B leaves A C.
void stcBattleAction::mUnmarkCell(int32_t x, int32_t z) {
    int32_t n = 0;
    for (int32_t i = 0; i < mCellCount && i < kActionCellCapacity; ++i) {
        if (mCellX[i] == x && mCellZ[i] == z) continue;
        mCellX[n] = mCellX[i];
        mCellZ[n] = mCellZ[i];
        ++n;
    }
    mCellCount = static_cast<int16_t>(n);
}

bool stcBattleAction::mGetCell(int32_t i, int32_t out[2]) const {
    // On failure out is left untouched, so callers must check the return value before using it.
    if (i < 0 || i >= mCellCount || i >= kActionCellCapacity) return false;
    out[0] = mCellX[i];
    out[1] = mCellZ[i];
    return true;
}

void stcBattleAction::mSetTargetMark(int32_t i) {
    if (i >= 0 && i < mTargetCount && i < kActionTargetCapacity) mTargetMark[i] = 1;
}

bool stcBattleAction::mAnyTargetMarked() const {
    for (int32_t i = 0; i < mTargetCount && i < kActionTargetCapacity; ++i) {
        if (mTargetMark[i] != 0) return true;
    }
    return false;
}

void stcBattleAction::mSetTargetTriple(int32_t i, int32_t a, int32_t b, int32_t c) {
    // Bounded by the capacity alone, so a triple may be set before its target is added, unlike a
    // mark or a status entry.
    if (i < 0 || i >= kActionTargetCapacity) return;
    mTargetTriple[0][i] = static_cast<int16_t>(a);
    mTargetTriple[1][i] = static_cast<int16_t>(b);
    mTargetTriple[2][i] = static_cast<int16_t>(c);
}

void stcBattleAction::mAddSunkCell(int32_t x, int32_t z) {
    if (mSunkCellCount < 0 || mSunkCellCount >= kActionSunkCellCapacity) return;
    // Cell coordinates are multiplied by 12 for the query but stored unscaled. A cell that is not
    // sunk at this moment is not recorded.
    if (!gIsCellSunk(x * 12, z * 12)) return;
    mSunkCells[mSunkCellCount++] = {static_cast<int16_t>(x), static_cast<int16_t>(z)};
}

void stcBattleAction::mRemoveSunkCell(int32_t x, int32_t z) {
    const int32_t n = mSunkCellCount < kActionSunkCellCapacity ? mSunkCellCount : kActionSunkCellCapacity;
    for (int32_t i = 0; i < n; ++i) {
        // Only the first match is removed, so a cell added twice needs two calls. Later cells move
        // down and keep their order.
        if (mSunkCells[i].x != x || mSunkCells[i].z != z) continue;
        for (int32_t k = i; k + 1 < n; ++k) mSunkCells[k] = mSunkCells[k + 1];
        mSunkCells[n - 1] = {0, 0};
        mSunkCellCount = static_cast<int16_t>(n - 1);
        return;
    }
}

stcSunkCell stcBattleAction::mGetSunkCell(int32_t i) const {
    // Places past mSunkCellCount also give {0, 0}, which looks like the real cell 0, 0, so compare
    // the index with the count first.
    if (i < 0 || i >= kActionSunkCellCapacity) return {0, 0};
    return mSunkCells[i];
}

void stcBattleAction::mClearSunkCells() {
    mSunkCellCount = 0;
    for (stcSunkCell& cell : mSunkCells) cell = {0, 0};
    // These three flags are reset together with the list, so clearing the cells in the middle of
    // an action also forgets that the after-effect was done.
    mAfterEffectDone = mLiftAllSunk = mRaiseSunkCells = 0;
}
