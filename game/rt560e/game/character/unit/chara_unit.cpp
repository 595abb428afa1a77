// The battle unit's life cycle, counters, skill range, absorbing, cloning
// and revival.

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/character/unit/defeat_rewards.h"

#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/unit/chara_unit_hooks.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/game/game/text_copy.h"

using Zant::Core::ReadU16;

// Keeps battle units in a fixed array of slots and takes a slot through its use: gAllocBattleUnit
// finds one with mActive clear, mSetup fills it from a class id and a record, mUpdate and
// mResetForNewTurn advance it, and mRelease hands its resources back. The unit holds battlefield
// state and display handles, while HP, stats and merge data sit in the stcCharaRecord it points
// to, so several methods change both and copy HP into mGaugeHp. mSetup forgets old handles, so a
// used slot must pass through mRelease first. mMarkerOwnership.mBorrowed tells release whether
// display handles are its own to return.
clsCharacter g_BattleUnits[kBattleUnitCount];

namespace {

// mLeanTurn: lean angle, its target, turn angle, its target.
constexpr int32_t kLean = 0, kLeanTarget = 1, kTurn = 2, kTurnTarget = 3;

// Tests by address whether the record lies inside the temporary pool, end excluded. mRelease
// relies on it so that only pool records are marked free again.
bool IsTempRecord(const stcCharaRecord* record) {
    return record >= &g_TempCharaRecords[0] && record < &g_TempCharaRecords[kTempCharaRecordCount];
}

// A fallen unit's weapon links end (the linked members going down too) and
// its merge splits.
void EndLinksAndSplit(stcCharaRecord& record) {
    record.mEndLink(0);
    record.mEndLink(1);
    int32_t count = 0;
    int16_t members[kMergeMemberCapacity];
    record.mSplitMerged(&count, members, kMergeMemberCapacity);
}

// A play manager for a marker, stopped and hidden; null when the pool is dry.
clsAnimPlayManager* TakeMarker(int32_t anim) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    if (m == nullptr) return nullptr;
    m->mSetAnimation(anim, 0, 255, 255);
    m->mStop();
    m->mSetVisible(0);
    m->mApplyVisible();
    m->mSetPartValue(0, 0);
    return m;
}

// Takes the pointer by reference so the unit's field is null afterwards. A borrowed player is only
// forgotten, because the unit it was copied from still holds it and will return it itself.
void ReleaseMarker(clsAnimPlayManager*& marker, bool borrowed) {
    if (marker != nullptr && !borrowed) anmReleasePlayManager(marker);
    marker = nullptr;
}

void CopyTitle(char (&title)[64], const char* text) { gCopyText(title, sizeof title, text, kMaxNameText); }

}  // namespace

clsCharacter::clsCharacter() {
    // Clears one contiguous span of members, from mStatusMarker through mDropMark, so it depends
    // on their declaration order. A member moved outside the span loses its zeroing, and one with
    // a constructor of its own must not be placed inside it.
    char* first = reinterpret_cast<char*>(&mStatusMarker);
    char* end = reinterpret_cast<char*>(&mDropMark) + sizeof mDropMark;
    std::memset(first, 0, static_cast<size_t>(end - first));
    mMarkerOwnership.mBorrowed = 0;
}

clsCharacter* gGetBattleUnit(int32_t index) {
    return index >= 0 && index < kBattleUnitCount ? &g_BattleUnits[index] : nullptr;
}

// The stored index counts only if the slot it names is this very object. A clsCharacter living
// outside g_BattleUnits, or one with a stale index, therefore gives -1 instead of passing for some
// other unit.
int32_t gUnitOwnIndex(const clsCharacter* unit) {
    return unit != nullptr && gGetBattleUnit(unit->mUnitIndex) == unit ? unit->mUnitIndex : -1;
}

// Followers search from the last slot downwards and other units from the first upwards, so the two
// groups fill the array from opposite ends. The slot gets its index but is not marked active here:
// until mActive is set, another call can return the same slot. Null means every slot is in use.
clsCharacter* gAllocBattleUnit(bool follower) {
    for (int32_t k = 0; k < kBattleUnitCount; ++k) {
        const int32_t i = follower ? kBattleUnitCount - 1 - k : k;
        if (g_BattleUnits[i].mActive != 0) continue;
        g_BattleUnits[i].mUnitIndex = static_cast<int16_t>(i);
        return &g_BattleUnits[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------- set-up

void clsCharacter::mUpdateClassSize() {
    // The record's class row wins, and the row found through mClassId is the fallback for a unit
    // without a record or with an unusable row. The size is read from the table before doubling,
    // so with a row found a merged unit of height 3 gives 6 however often this runs. The footprint
    // is rebuilt last, after the size has settled.
    const uint8_t* row = nullptr;
    if (mRecord != nullptr) row = gClassRowAt(mRecord->classRow);
    if (row == nullptr) row = gClassRowAt(gFindClassRowIndex(mClassId));
    if (row != nullptr) {
        mClassHeight = static_cast<int16_t>(ReadU16(row + kClassRowHeight));
        mClassWidth = static_cast<int16_t>(ReadU16(row + kClassRowWidth));
    }
    if (mIsMerged()) {
        mClassHeight *= 2.0f;
        mClassWidth *= 2.0f;
    }
    mRebuildFootprint();
}

// Fills a slot for a class and returns the class row index, or -1 when the class id has no row.
// With classOnly set it stops once state, size and display type are known, before any animation,
// model or marker is created. A variant of -1 asks for the one mGetAnimeVariant works out.
int32_t clsCharacter::mSetup(int32_t classId, stcCharaRecord* record, int32_t variant, bool classOnly) {
    // 1. Handles of an earlier use are forgotten, never released here.
    mRecord = record;
    mAnim = nullptr;
    mStatusMarker = mTurnMarker = mSharedMarker = mLowerMarker = mSpecialMarker = mExtraMarker = nullptr;
    mMarkerOwnership.mBorrowed = 0;
    mAttachedEffect = nullptr;
    mClassId = static_cast<int16_t>(classId);
    mRewardWord = mSpecialDropWord = mChainWord = mSpawnWord = 0;
    mRichDrop = 0;
    mPathMotion = mJumpCount = mMovedCells = mStoredAnimId = 0;
    mPathSubState = mFallFlag = mDistanceBonus = mMovingFlag = 0;
    mMotionState = mMotionSubState = mTurningFlag = mKeepFlag = 0;
    mStatusCounter = 0;
    mLastMoveState[0] = mLastMoveState[1] = 0;
    // Here -1 stands for nobody, since 0 is a valid slot index.
    mDefeatedBy = -1;
    mRespawnWords[0] = mRespawnWords[1] = mRespawnWords[2] = 0;
    mFlashFlag = 0;
    mHudVisible = 1;

    // 2. Set-up values.
    mSenator = nullptr;
    mFavour = 0;
    mVoteTeam = 0;
    mVote = 0;
    mVotePose = 0;
    mStolenFrom = 0;
    mGaugeHp = 1;
    mGaugeShown = 0;
    mAlertMarker = 0;
    mGaugeAllowed = 0;
    mGaugeFrame = 1;
    mGaugeFrames = 1;
    mTalkScript = 0;
    mScriptFlag = 0;
    mRouteStep = 0;
    mLinkCount = 0;
    mTurnValue = 0;
    mCommandWords2[1] = mCommandWords2[2] = 0;
    mAiType = 0;
    mAiParam1 = mAiParam2 = 0;
    // -1 marks that no type has been put aside yet; mSetAiType saves the running type only while
    // it finds this mark.
    mSavedAiType = -1;
    mNextAiType = 0;
    mAiCountdown = 0;
    mGoalCell[0] = mGoalCell[1] = 0;
    mSecondGoalCell[0] = mSecondGoalCell[1] = 0;
    mAiBlock2[0] = 255;
    std::memset(mMarkerFlags, 0, sizeof mMarkerFlags);
    mObjectKind = 0;
    mObjectSub = 0;
    std::memset(mAreas, 0, sizeof mAreas);
    mAreaCount = 0;
    mObjectPose = 0;
    mObjectVariant = 0;
    mReleaseValue = 0;
    mBattleValue = -1;
    // gRand(n) yields 0 to n - 1, so the added 1 makes this a row number counted from 1 up to
    // mCount.
    mThiefRow = static_cast<int16_t>(gRand(g_ThiefSkillDat.mCount) + 1);
    mBossMark = 0;
    mBattleWord32 = 0;
    mBattleWord16 = 0;
    mBonusLevel = 0;
    mLastResultValue = 0;
    mWordAfterBonus = 0;
    mMarkersShown = 0;
    mStatusCycleTimer = mStatusCycleIndex = 0;
    mMoveState = mTurnState = mGuarding = 0;
    mGuardTurns = mSavedGuardTurns = 0;
    mGuardCounter = 0;
    std::memset(mTurnBytes, 0, sizeof mTurnBytes);
    mTurnMark = mTurnByteA = mActionState = mTurnByteB = mTowerHeight = 0;
    mNextRow = -1;
    mSpawnMark = mTurnByteC = mByteAfterSpawn = mObjectClass = mSharedMarkerKind = 0;
    mTurnBytes2[0] = mTurnBytes2[1] = 0;
    mComboCount = mHitBonus = 0;
    mBoostCount = 0;
    mTurnByteD = 0;
    mStatusMarkerMotion = mTurnMarkerMotion = mSharedMarkerMotion = mSpecialMarkerMotion = mExtraMarkerMotion = 0;
    mFollowerFlag = 0;
    mWordAfterMotions = 0;
    mRecoverPercent = 0;
    mPresent = 1;
    mStackCount = mPrevStackCount = 0;
    mStackWords[0] = mStackWords[1] = 0;
    mLinked = mFormParam = mHoldByte = 0;
    mTurnWord16 = 0;
    mCountdown = 0;
    std::memset(mTurnBytes3, 0, sizeof mTurnBytes3);
    mModePoints = 0;
    mSurvivalKind[0] = mSurvivalKind[1] = 0;
    mSurvivalValue[0] = mSurvivalValue[1] = 0;
    // -1 is the "no target" mark that mClearCounterTarget tests for; 0 would name the unit in the
    // first slot.
    mCounterTarget = -1;
    mCounterCell[0] = mCounterCell[1] = 0;
    mCounterCount = 0;
    mHasHeldCell = 0;
    mPrevCell[0] = mPrevCell[1] = mHeldCell[0] = mHeldCell[1] = 0;
    mStandingGuard = 0;
    mWordsAfterGuard16 = mWordsAfterGuard16b = 0;
    mWordsAfterGuard[0] = mWordsAfterGuard[1] = 0;
    mHpDamageTotal = mSpDamageTotal = 0;
    mTalkCount = 0;
    mSlotByte = 255;
    mEffectValue = 0;
    mTurnWord = 0;
    mTurnWord64 = 0;
    mWord32AfterCounters = 0;
    mRevived = 0;
    mReviveNotice = 0;
    DamageRule = DamageRuleValue = 0;
    mShareLinkSet = 0;
    mShareLink = -1;
    mMoveCount = mActionCount = 0;
    mReviveMark = mCaptureMark = 0;
    mDropMark = 0;

    // 3. Map objects.
    if (classId >= 4800 && classId <= 4899) {
        mObjectKind = 1;
        mObjectVariant = 1;
    } else {
        mObjectVariant = 0;
    }

    // 4-5.
    mUpdateClassSize();
    // Cached so that later checks need no skill lookup. After the record's passive skills change,
    // mUpdatePassiveSkillFlag730 has to run to bring the flag up to date.
    mHasSkill730 = record != nullptr && gHasPassiveSkill(record, 730) ? 1 : 0;

    // 6. No class row: the default 2D animation of the class id.
    const int32_t index = gFindClassRowIndex(classId);
    const uint8_t* row = gClassRowAt(index);
    // Without a class row nothing below can run, so the unit keeps its reset state, gets at most a
    // plain animation, and takes no markers.
    if (row == nullptr) {
        if (!classOnly) {
            mCreateAnimation(classId, -1, 0);
            mAnimVariant = 0;
        }
        return -1;
    }

    // 7.
    mDisplayType = row[kClassRowDisplayType];
    mClassHeight = static_cast<int16_t>(ReadU16(row + kClassRowHeight));
    mClassWidth = static_cast<int16_t>(ReadU16(row + kClassRowWidth));
    // The fresh read above has overwritten the size that mUpdateClassSize doubled, so a merged
    // unit is doubled again here: a row height of 2 ends as 4, not 8.
    if (mIsMerged()) {
        mClassHeight *= 2.0f;
        mClassWidth *= 2.0f;
    }
    mClassRow = static_cast<uint16_t>(index);
    if (classOnly) return index;

    // 8.
    if (variant == -1) variant = mGetAnimeVariant();
    const int32_t task = gGetCurrentTaskId();
    const int32_t pending = gGetPendingTaskId();
    // The gauge needs flag 3415 set, flag 2360 clear and a map type other than 2. Tasks 9 and 6
    // rule it out both while running and while pending, so a unit set up just before the switch to
    // such a task gets no gauge either; 14 and 26 count only as the current task.
    mGaugeAllowed = gCheckGameFlag(3415) != 0 && gCheckGameFlag(2360) == 0 && g_GameWork.g_MapType != 2 &&
                            task != 9 && task != 6 && pending != 9 && pending != 6 && task != 14 && task != 26
                        ? 1
                        : 0;

    // 9.
    mSetClass(classId, record != nullptr ? record->modelVariant : -1, variant, false, true, true);
    mLoadWeaponModels();

    // 10.
    if (mDisplayType == 1) {
        if (mAnim != nullptr) mAnim->mApplyVisible();
    } else if (mDisplayType == 2 && classId == 4811 && mAnim == nullptr) {
        // Class 4811 is a 3D display type that still gets a 2D player, and only if mSetClass left
        // mAnim empty. The player starts hidden, and when the pool is dry mAnim simply stays null.
        mAnim = anmCreatePlayManager();
        if (mAnim != nullptr) {
            mAnim->mSetAnimation(2910, mMotionId, 255, 255);
            mAnim->mPlay(0);
            mAnim->mSetVariant(0, 255, 0);
            mAnim->mSetVisible(0);
            mAnim->mApplyVisible();
            mAnim->mSetPartValue(0, 0);
            mDetach();
        }
    }

    // 11. 3D units get no markers.
    mStatusMarkerMotion = mTurnMarkerMotion = mSharedMarkerMotion = mSpecialMarkerMotion = mExtraMarkerMotion = 0;
    if (mDisplayType == 2) return index;

    // 12. A dry pool leaves a marker out; the unit goes on without it.
    mTurnMarker = TakeMarker(9010);
    mStatusMarker = TakeMarker(9003);
    mLowerMarker = TakeMarker(9010);
    mMarkersShown = 1;
    mStatusCycleTimer = 0;
    mStatusCycleIndex = 0;
    return index;
}

// ---------------------------------------------------------------- per frame

int32_t clsCharacter::mUpdate(const clsGameCamera* camera, int32_t arg, bool releaseOnTimeout) {
    // A running removal timer holds the whole update while the game is paused, display included.
    // When it reaches zero the method returns 1 and skips the display step, because the unit may
    // just have been released. With releaseOnTimeout false the caller learns of the timeout from
    // the 1 and the unit keeps its resources.
    if (mRemoveTimer > 0) {
        if (gIsGamePaused()) return 0;
        if (--mRemoveTimer == 0) {
            if (releaseOnTimeout) mRelease();
            return 1;
        }
    }
    if (mEasing != 0) {
        float& lean = mLeanTurn[kLean];
        const float leanTarget = mLeanTurn[kLeanTarget];
        if (lean < leanTarget) lean += 1.0f;
        else if (lean > leanTarget) lean -= 1.0f;
        // Lean moves one degree a frame and snaps once it is less than 4 away, which also stops it
        // from swinging around the target. From 0 towards 10 it steps to 7, where the gap is 3,
        // and jumps to 10.
        if (lean - leanTarget < 4.0f && leanTarget - lean < 4.0f) lean = leanTarget;

        float& turn = mLeanTurn[kTurn];
        const float target = mLeanTurn[kTurnTarget];
        // Turns the shorter way round, 3 degrees a frame, across the seam at 180. From 170 to -170
        // the difference is 340, so the angle grows: 173, 176, 179, then 182 wraps to -178. It
        // goes on through -175 to -172, where the gap of 2 snaps it to -170.
        if (turn - target > 180.0f) turn += 3.0f;
        else if (target - turn > 180.0f) turn -= 3.0f;
        else if (turn < target) turn += 3.0f;
        else if (turn > target) turn -= 3.0f;
        while (turn > 180.0f) turn -= 360.0f;
        while (turn < -180.0f) turn += 360.0f;
        if (turn - target < 4.0f && target - turn < 4.0f) turn = target;
    }
    mUpdateDisplay(camera, arg);
    // A timed motion falls back to the unit's resting motion when the timer runs out: 113 while it
    // carries another unit, 106 while it is carried itself, 100 otherwise. Carrying is tested
    // first, so it decides when both hold.
    if (mMotionTimer > 0 && --mMotionTimer == 0)
        mMotionCode = mCarrying >= 0 ? 113 : mCarriedBy < 0 ? 100 : 106;
    return 0;
}

// ---------------------------------------------------------------- per turn

void clsCharacter::mResetForNewTurn() {
    // 1.
    mTurnState = mMoveState = mGuarding = 0;
    mGuardCounter = 0;
    mMarkerFlags[1] = mMarkerFlags[2] = 0;
    mTowerHeight = 0;
    mRouteStep = 0;
    mTurnByteA = mTurnByteB = mTurnByteC = mTurnByteD = 0;
    mActionState = 0;
    mTurnBytes2[0] = mTurnBytes2[1] = 0;
    mTurnWord16 = 0;
    mTurnBytes3[0] = mTurnBytes3[1] = mTurnBytes3[2] = 0;
    mHitBonus = 0;
    mBoostCount = 0;
    mNextRow = -1;
    // Bytes 9061 and 9062 of the record are the per-turn flags.
    if (mRecord != nullptr) mRecord->word9061.mSet(0);

    // 2. Passive skill 807 counts the turns without a link.
    if (mRecord != nullptr && gHasPassiveSkill(mRecord, 807)) {
        // The skill's turn counter is record byte 8926, where its bonus,
        // the battle's end and the new game read it.
        uint8_t& counter = mRecord->bytes8924[2];
        // mLinkCount still holds last turn's value here and is cleared only in step 3, so this
        // block has to come first. Any link resets the counter; without one it climbs by 1 a turn
        // and stops at 10. The recalculation follows so that the stats see the new count.
        if (mLinkCount != 0) counter = 0;
        else if (counter < 10) ++counter;
        gRecalcCharacter(mRecord, 1, 0);
    }

    // 3.
    mStoreHomePosition();
    mLinkCount = 0;
    mTurnBytes[2] = 0;
    mHpDamageTotal = mSpDamageTotal = 0;
    mTurnValue = 0;
    mTurnMark = 0;
    mCounterCount = 0;
    mTurnWord = 0;
    mTurnWord64 = 0;

    // 4.
    if (mClassId == 4810 || (mRecord != nullptr && gIsObjectChara(mRecord))) {
        // Map objects only refresh their areas; the countdown, the passive reroll and the ground
        // height below are for ordinary units.
        mRefreshAreas(true);
    } else {
        mTurnBytes[0] = 0;
        if (mCountdown > 0) --mCountdown;
        if (mRecord != nullptr) {
            uint16_t& first = mRecord->equippedPassive[0];
            // A first passive within 629 to 637 is drawn anew each turn. gRand(8) gives 0 to 7, so
            // the result is 630 to 637: 629 can be present before the first draw but is never
            // drawn itself.
            if (first >= 629 && first <= 637) first = static_cast<uint16_t>(630 + gRand(8));
        }
        mByteAfterSpawn = 0;
        mTurnMark = 0;
        mTurnByteA = 0;
        // Uses the home position that mStoreHomePosition has just saved. The unit's own index is
        // left out of the search so that it does not count itself as something to stand on.
        mGroundY = gGetStandHeightExcept(mHomePos[0], mHomePos[2], gUnitOwnIndex(this));
    }

    // 5.
    mMoveCount = mActionCount = 0;

    // 6. The record's timed state counts down.
    if (mRecord != nullptr) {
        // Bits 8 to 15 hold the on flag and bits 16 to 23 the turns left; the other bits must
        // survive the write. For example 0x00030100 is on with 3 turns and becomes 0x00020100.
        // Turns stop at 0, so the byte cannot wrap, and the on flag is left as it is.
        uint32_t w = mRecord->word9069.mGet();
        const uint8_t on = static_cast<uint8_t>(w >> 8);
        uint8_t turns = static_cast<uint8_t>(w >> 16);
        if (on != 0 && turns > 0) {
            --turns;
            w = (w & ~0x00FF0000u) | (static_cast<uint32_t>(turns) << 16);
            mRecord->word9069.mSet(w);
        }
    }
}

// ---------------------------------------------------------------- release

void clsCharacter::mReleaseMarkers() {
    // Works on the ownership flag but does not clear it, since mRelease reads it again for the
    // body's handles. mRefreshAfterAction and mSetupGuestDisplay also call this on units that stay
    // in play, where clearing it would make borrowed handles look owned.
    const bool borrowed = mMarkerOwnership.mBorrowed != 0;
    ReleaseMarker(mStatusMarker, borrowed);
    ReleaseMarker(mTurnMarker, borrowed);
    ReleaseMarker(mSharedMarker, borrowed);
    ReleaseMarker(mLowerMarker, borrowed);
    ReleaseMarker(mSpecialMarker, borrowed);
    ReleaseMarker(mExtraMarker, borrowed);
    mStatusMarkerMotion = mTurnMarkerMotion = mSharedMarkerMotion = mSpecialMarkerMotion = mExtraMarkerMotion = 0;
    mMarkersShown = 0;
}

// Returns the slot to the pool. The order matters: the record is settled first, while side and HP
// still describe the fallen unit, then scores are paid in, then handles go back, and the ownership
// flag is cleared only after its last reader.
void clsCharacter::mRelease() {
    // 1.
    mActive = 0;
    mObjectKind = mObjectSub = mReleaseValue = 0;
    std::memset(mBytesAfterMode, 0, sizeof mBytesAfterMode);
    mReleaseWord = 0;
    mResidentMark = 0;
    mPresent = 0;
    mTurnMarkerMotion = 0;
    mFootprintHeader = 0;
    mFootprintCount = 0;
    std::memset(mFootprint, 0, sizeof mFootprint);
    mStandingGuard = 0;

    // 2.
    if (gGetCurrentTaskId() == 6) gUnitHooks().mLeaveModelList(this);

    // 3-4.
    if (mRecord != nullptr) {
        stcCharaRecord& r = *mRecord;
        if (mSide == 0) {
            // Passive 679 brings a fallen unit of side 0 out of battle with 1 HP and no status
            // effects. It is checked before the next test, so such a unit keeps its weapon links
            // and its merge.
            if (r.hp == 0 && gHasPassiveSkill(&r, 679)) {
                std::memset(r.statusValue, 0, sizeof r.statusValue);
                std::memset(r.statusTurns, 0, sizeof r.statusTurns);
                r.flag8403 = 0;
                r.hp = 1;
            }
            if (r.hp == 0) EndLinksAndSplit(r);
        } else {
            const bool squadOrPirate = gCheckGameFlag(3439) != 0 || gIsSquadModeOn() != 0;
            if (squadOrPirate && r.hp == 0) EndLinksAndSplit(r);
            // mMergeWith sets flag6130 on an absorbed unit's record, so that record stays reserved
            // here although its unit goes away; freeing it would let the pool reuse a record the
            // merge still refers to.
            if (IsTempRecord(&r) && r.flag6129 == 0 && r.flag6130 == 0) r.mMarkFree();
        }
    }

    // 5.
    gSurvivalAddScore(mMoveCount);
    gSurvivalAddScore(mActionCount);
    // Zeroed as soon as they are added to the score. mSettle does the same, so points already paid
    // in at the end of an action are not paid again on release.
    mMoveCount = mActionCount = 0;
    mReviveMark = mCaptureMark = 0;
    // The passive triggers fire once a battle: the next unit in this slot
    // starts with both of them unused.
    mOnceFlags[0] = mOnceFlags[1] = 0;

    // 6.
    mReleaseAttachedEffect(false);

    // 7. The icon marker the work that placed the unit gave it goes back too.
    mReleaseMarkers();
    // Unlike the markers and the body, the icon player is returned whatever the ownership flag
    // says.
    if (mIconPlayer != nullptr) anmReleasePlayManager(mIconPlayer);
    mIconPlayer = nullptr;
    mIconByte = 0;
    mReleaseLinks();
    mClassId = 0;
    mDisplayType = 0;
    mThreeWords[0] = 1;
    mThreeWords[1] = 0;
    mThreeWords[2] = -1;
    mModelNumber = 0;
    mAnimNumberInUse = 0;
    mAttachTarget = nullptr;
    mAnimVariant = 0;
    mBodyTicket = -1;
    mWeaponTickets[0] = mWeaponTickets[1] = -1;
    mPendingMotion = 0;

    // 8. A copy's display handles are its source's: forgotten, not released.
    const bool borrowed = mMarkerOwnership.mBorrowed != 0;
    if (mAnim != nullptr && !borrowed) anmReleasePlayManager(mAnim);
    mAnim = nullptr;
    if (mModelSlot != nullptr && !borrowed) {
        // The release function wants an index while the unit keeps a pointer, so the slot is
        // looked up by address.
        for (int32_t i = 0; i < kModelSlotCount; ++i) {
            if (&g_ModelSlots[i] != mModelSlot) continue;
            gReleaseModelSlotAt(i);  // resets the slot's model too
            break;
        }
    }
    mModelSlot = nullptr;
    mMarkerOwnership.mBorrowed = 0;

    // 9.
    mInitDisplay();
}

// Puts a unit into a blank state by dropping its pointers without releasing anything, so whatever
// it owned must have been returned before. mUnitIndex becomes 0, which means gUnitOwnIndex gives
// -1 for every slot but the first until gAllocBattleUnit numbers the slot again.
void clsCharacter::mResetUnitState() {
    mAnim = nullptr;
    mStatusMarker = mTurnMarker = mSharedMarker = mLowerMarker = mSpecialMarker = mExtraMarker = nullptr;
    mMarkerOwnership.mBorrowed = 0;
    mSpecialMarkerMotion = mExtraMarkerMotion = 0;
    mAttachedEffect = nullptr;
    mStandingGuard = 0;
    mTurnWord = 0;
    mUnitIndex = 0;
    mWordsAfterGuard16 = 0;
    mWordsAfterGuard[0] = 0;
    mFootprintHeader = 0;
    mFootprintCount = 0;
    std::memset(mFootprint, 0, sizeof mFootprint);
    mClearHeldCell();
    mScriptFlag = 0;
    mEffectValue = 0;
    mMoveCount = mActionCount = 0;
    mReviveMark = mCaptureMark = 0;
    mScoreValue = 0;
    mDropMark = 0;
    mDropLimit = mLineMoveMode = mLineMoveDir = mDirectMove = 0;
    mQuadSuppress = 0;
    mRelayStance = 0;
    mRelayReady = mLandedOnUnit = mLandingFinished = mScriptPlaced = mRelayCount = 0;
    mLandingLock = 0;
    mAreaIdUsed = mPrevComboCount = mPrevRelayCount = 0;
    mAreaFacingUsed = 0;
    mMoveMode = 0;
    mStockCount = 0;
    mMergeTotal = 0;
    mMergeCount = 0;
    mRecord = nullptr;
    mInitDisplay();
}

// ---------------------------------------------------------------- counters

int32_t clsCharacter::mAddActionCount(int32_t n) {
    // Only side 0 collects counts. An n of -1 means one step, and the return value is n as passed
    // in, not the new total, so -1 comes back as -1.
    if (mSide == 0) mActionCount += n == -1 ? 1 : n;
    return n;
}

int32_t clsCharacter::mAddMoveCount(int32_t n) {
    if (mSide == 0) mMoveCount += n == -1 ? 1 : n;
    return n;
}

void clsCharacter::mSubActionCount(int32_t n) {
    if (mSide != 0) return;
    // Follows the same -1 convention as the adding methods and stops at zero: taking 5 from a
    // count of 2 leaves 0.
    mActionCount -= n == -1 ? 1 : n;
    if (mActionCount < 0) mActionCount = 0;
}

void clsCharacter::mSubMoveCount(int32_t n) {
    if (mSide != 0) return;
    mMoveCount -= n == -1 ? 1 : n;
    if (mMoveCount < 0) mMoveCount = 0;
}

// Only the first change saves the earlier type. Going from 2 to 7 and then to 9 leaves 2 saved, so
// the unit can return to what it was before any override. Code that writes mAiType directly, such
// as mMergeWith, bypasses this.
void clsCharacter::mSetAiType(int16_t type) {
    if (mSavedAiType == -1) mSavedAiType = mAiType;
    mAiType = type;
}

void clsCharacter::mClearShareLink() {
    mShareLink = -1;
    mShareLinkSet = 0;
    mReviveNotice = 0;
}

// Hands out the current count and then advances it, so the first call after mClearCounters returns
// 0 and the next returns 1. The value is read as a signed byte, and a count past 127 comes back as
// 0. An index outside 0 to 7 changes nothing.
int32_t clsCharacter::mNextCounter(int32_t i) {
    if (i < 0 || i >= 8) return 0;
    const int8_t value = static_cast<int8_t>(mCounters[i]);
    ++mCounters[i];
    return value < 0 ? 0 : value;
}

void clsCharacter::mClearCounters() {
    std::memset(mCounters, 0, sizeof mCounters);
    mWordAfterCounters = 0;
}

void clsCharacter::mUpdatePassiveSkillFlag730() {
    mHasSkill730 = mRecord != nullptr && gHasPassiveSkill(mRecord, 730) ? 1 : 0;
}

void clsCharacter::mSetLinkCount(int16_t v) {
    mLinkCount = v;
    // Records that side 0 reached a link count of 10 or more. The mark goes into the play records
    // and is not taken back when the count falls.
    if (mSide == 0 && v >= 10) g_GameWork.playRecords.bytes0[1] = 1;
}

// Writes into the other unit, not this one: it remembers this unit's index and the cell it stands
// on now. The cell is a snapshot and does not follow later moves.
void clsCharacter::mBecomeCounterTargetOf(clsCharacter* other) {
    if (other == nullptr) return;
    other->mCounterTarget = mUnitIndex;
    other->mCounterCell[0] = mCellX;
    other->mCounterCell[1] = mCellZ;
    ++other->mCounterCount;
}

// Forgets the target and its cell but keeps mCounterCount, which counts the whole turn and is
// cleared by mResetForNewTurn.
void clsCharacter::mClearCounterTarget() {
    if (mActive == 0 || mCounterTarget == -1) return;
    mCounterTarget = -1;
    mCounterCell[0] = mCounterCell[1] = 0;
}

void clsCharacter::mSettle() {
    mMoveState = mTurnState = 0;
    mTurnBytes[2] = 0;
    if (mRecord != nullptr) {
        uint16_t w = mRecord->word9061.mGet();
        // Sets the low per-turn byte to 1 and keeps the high one, so 0x0200 becomes 0x0201.
        // mResetForNewTurn clears both.
        w = static_cast<uint16_t>((w & 0xFF00u) | 1u);
        mRecord->word9061.mSet(w);
    }
    gSurvivalAddScore(mMoveCount);
    gSurvivalAddScore(mActionCount);
    mMoveCount = mActionCount = 0;
    // Saves the place and facing the unit has now, making the finished move its new saved
    // position.
    mSetSavedPosition(mPos[0], mPos[1], mPos[2], mFacing);
}

void clsCharacter::mSetRecoverPercent(int64_t amount) {
    mRecoverPercent = 0;
    if (mRecord == nullptr) return;
    const bool sp = mHasAreaEffect42();
    const int64_t current = sp ? mRecord->sp : mRecord->hp;
    const int64_t maximum = sp ? mRecord->stat[1] : mRecord->stat[0];
    // A pool without a maximum has nothing to restore a percent of.
    if (maximum <= 0) return;
    // The amount is capped by what is missing, so the percentage shows what is really restored.
    // With 150 of 200 HP and an amount of 80, 50 are missing and the result is 50 * 100 / 200 =
    // 25.
    int64_t missing = maximum - current;
    if (missing > amount) missing = amount;
    mRecoverPercent = static_cast<uint8_t>(missing * 100 / maximum);
}

// Doubles the points if any area the unit stands in has byte 65 set. It returns at the first such
// area, so two of them still double only once. The capacity test keeps a too large mAreaCount from
// reading past mAreas.
int32_t clsCharacter::mGetModePoints() const {
    for (int32_t i = 0; i < mAreaCount && i < kUnitAreaCapacity; ++i)
        if (gGetCellRecordByte(mAreas[i], 65) != 0) return mModePoints * 2;
    return mModePoints;
}

stcItemWork* clsCharacter::mGetEquipItem(int32_t i) const {
    if (mRecord == nullptr || i < 0 || i > 3) return nullptr;
    return &mRecord->equip[i];
}

// ---------------------------------------------------------------- skill range

int32_t clsCharacter::mCalcSkillRange(const uint8_t* skillRow) const {
    // Sums a base of 3 with passives, equipment, status and terrain, then limits the result to 1
    // to 9. A unit without a record has nothing to add up and gets the minimum of 1. The skill row
    // may be null, which leaves out the skill level and terrain parts.
    if (mRecord == nullptr) return 1;
    const stcCharaRecord& r = *mRecord;
    int32_t v = r.mGetPassiveSkillValue(635) + 3;
    v += gSumAdjacentAllyPassiveValue(this, 862);
    v += r.mGetPassiveSkillValue(48) + r.mGetPassiveSkillValue(413);
    v += r.equip[0].mGetSpecialKind();
    v += gGetAllyAuraPassiveSkillValue(this, 193);
    v += r.statusValue[27];
    // Every three full skill levels add one cell; integer division makes level 8 worth 2.
    if (skillRow != nullptr) v += r.mGetSkillLevel(ReadU16(skillRow + 40)) / 3;

    // The seat's neighbours of the player's army lend passive 605.
    if (r.origin == 0) {
        const int32_t seat = r.mGetSeatIndex();
        if (seat >= 0) {
            const stcPlacedSeat& placed = g_GameWork.seats[seat];
            const int32_t cells = placed.cellCount < 4 ? placed.cellCount : 4;
            int32_t best = 0;
            // Clamped to the 64 entries searched here, so a bad count cannot run the loop off the
            // roster.
            const int32_t count = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
            for (int32_t c = 0; c < cells; ++c) {
                for (int32_t k = 0; k < count; ++k) {
                    const stcCharaRecord& other = g_GameWork.roster[k];
                    const int32_t os = other.mGetSeatIndex();
                    // A roster member counts as a neighbour when the type of its seat equals the
                    // entry in this seat's cell list. The first match for a cell ends the search,
                    // and only the highest value of all cells is used: neighbours with 1 and 2
                    // give 2, not 3.
                    if (os < 0 || g_GameWork.seats[os].seatType != static_cast<uint16_t>(placed.cells[c])) continue;
                    const int32_t value = other.mGetPassiveSkillValue(605);
                    if (value > best) best = value;
                    break;
                }
            }
            v += best;
        }
    }

    if (skillRow != nullptr) {
        const uint8_t type = skillRow[kMagicDatType];
        if (type >= 3 && type <= 6) {
            // Only skill types 3 to 6 feel the terrain. Byte 48 of each area lengthens the range
            // and byte 49 shortens it. Both sums are kept in 8 bits, so they wrap at 256.
            uint8_t add = 0, sub = 0;
            for (int32_t i = 0; i < mAreaCount && i < kUnitAreaCapacity; ++i) {
                add = static_cast<uint8_t>(add + gGetCellRecordByte(mAreas[i], 48));
                sub = static_cast<uint8_t>(sub + gGetCellRecordByte(mAreas[i], 49));
            }
            v += add;
            v -= sub;
        }
    }
    // The limits apply to the finished sum, after the terrain: 8 plus an area bonus of 3 is 11 and
    // becomes 9, and a penalty can push the range no lower than 1.
    if (v >= 10) return 9;
    if (v <= 0) return 1;
    return v;
}

// ---------------------------------------------------------------- absorbing, copying

void clsCharacter::mMergeWith(clsCharacter* other, int32_t amount) {
    if (mRecord == nullptr) return;
    if (other != nullptr && other->mRecord != nullptr) {
        // Joins the other unit's record to this one's merge. This method does not release the
        // other unit; it only flags its record.
        mRecord->merge.mAddMember(other->mRecord, amount);
        if (gCheckGameFlag(3437) == 0) mAiType = 2;
        // Runs after the general switch to type 2 and overrides it, whatever flag 3437 says:
        // absorbing a unit of type 21 gives 18, and one of type 17 gives 13.
        if (other->mAiType == 17 || other->mAiType == 21) {
            mFormParam = static_cast<uint8_t>(gGetUnitClassFormParam(this));
            mAiType = other->mAiType == 21 ? 18 : 13;
            // The magic joins the class magic list.
            gAddSkillId(1, 0, mRecord, 10911);
        }
        other->mRecord->flag8403 = 1;
        other->mRecord->flag6130 = 1;
    } else {
        // With no unit or no record to absorb, the amount is still entered as a member without a
        // record.
        mRecord->merge.mAddMember(nullptr, amount);
    }
    // Joining a member can turn the unit into a merged one, which doubles its size, so the
    // footprint has to follow.
    mUpdateClassSize();
}

void clsCharacter::mCloneFrom(const clsCharacter& other) {
    mAiType = 2;
    mAiParam1 = other.mAiParam1;
    mAiParam2 = other.mAiParam2;
    if (mRecord != nullptr && other.mRecord != nullptr && mRecord != other.mRecord) {
        // The whole record is overwritten, so byte4448, which belongs to this unit, is carried
        // across by hand. The test above leaves out the case where both units share one record.
        const uint8_t own = mRecord->byte4448;
        *mRecord = *other.mRecord;
        mRecord->byte4448 = own;
    }
    mAnimVariant = other.mAnimVariant;
    if (mAnim != nullptr) mAnim->mSetVariant(static_cast<uint8_t>(mAnimVariant), 255, 0);
    if (mRecord != nullptr) {
        mRecord->byte4439 = 255;
        mRecord->battleBytes[6] = 1;  // byte 4480
    }
    mUpdateClassSize();
    if (mRecord != nullptr) {
        // Taken from the copied record before the recalculation that uses it; the gauge then reads
        // the HP after that recalculation, so bar and record agree.
        mBonusLevel = mRecord->situational[0];
        gRecalcCharacter(mRecord, mBonusLevel, 0);
        mAttackType = mRecord->attackType;
        mGaugeHp = mRecord->hp;
    }
    mGaugeFrame = mGaugeFrames = 1;
    mGaugeColour = gIsSquadModeOn() != 0 && mSide == 3 ? 0 : mSide;
    mHideWeaponLayers(true);
    mMotionCode = 100;
    if (mRecord != nullptr) {
        mRecord->points = 0;
        CopyTitle(mRecord->title, gGetText(50134));
        // The copied record brought along the source's pairings and relations. They are wiped
        // here, with 255 filling the pair entries, so that the clone is not tied to the source's
        // partners.
        std::memset(mRecord->pairPartner, 255, sizeof mRecord->pairPartner);
        std::memset(mRecord->pairKey, 255, sizeof mRecord->pairKey);
        std::memset(mRecord->pairValue, 255, sizeof mRecord->pairValue);
        mRecord->pairCount = 0;
        std::memset(mRecord->relation.active, 0, sizeof mRecord->relation.active);
        std::memset(mRecord->relation.state, 0, sizeof mRecord->relation.state);
        std::memset(mRecord->relation.partner, 0, sizeof mRecord->relation.partner);
        std::memset(mRecord->relation.progress, 0, sizeof mRecord->relation.progress);
        mRecord->origin = 1;
    }
    // The clone ends up on side 1 whatever side its source was on, matching the origin of 1 in its
    // record.
    mSide = 1;
}

// Brings the unit back on side 3 with 1 HP and changes the record's origin to match. mReviveFrom
// instead reads the side from the origin and leaves that field alone.
void clsCharacter::mReviveForSide3() {
    mSide = 3;
    mAiType = 2;
    if (mRecord != nullptr) {
        mRecord->byte4439 = 255;
        mRecord->rankValue = 0;
        mRecord->origin = 3;
        mRecord->hp = 1;
        mGaugeHp = 1;
    }
    mGaugeFrame = mGaugeFrames = 1;
    mMotionCode = 100;
}

void clsCharacter::mReviveFrom(const clsCharacter& other) {
    // A share link is taken over only if the other unit has one; -1 would otherwise erase a link
    // this unit already holds.
    if (other.mShareLink != -1) mShareLink = other.mShareLink;
    if (mRecord != nullptr) mSide = mRecord->origin;
    mRevived = 1;
    mAiType = 2;
    if (mRecord != nullptr) {
        mRecord->byte4439 = 255;
        mRecord->rankValue = 0;
        // Set before the recalculation, so that it works on a living unit; the gauge copies
        // whatever HP results.
        mRecord->hp = 1;
        gRecalcCharacter(mRecord, mBonusLevel, 0);
        mGaugeHp = mRecord->hp;
    }
    mGaugeFrame = mGaugeFrames = 1;
    mMotionCode = 100;
}

// ---------------------------------------------------------------- small state

int32_t clsCharacter::mGetRouteEnd(int16_t out[2]) const {
    // mRouteLength is used directly as the index of the last cell, so a length of 0 gives the
    // first entry. Values outside the arrays are pulled to the nearest end, and the index actually
    // used is returned.
    const int32_t i = mRouteLength < 0 ? 0 : mRouteLength >= kRouteCapacity ? kRouteCapacity - 1 : mRouteLength;
    out[0] = mRouteX[i];
    out[1] = mRouteZ[i];
    return i;
}

bool clsCharacter::mHasEquippedItem(int32_t iconId) const {
    if (mRecord == nullptr) return false;
    for (const stcItemWork& item : mRecord->equip)
        if (item.mIsKind1To7() && item.mGetIconId() == iconId) return true;
    return false;
}

int32_t clsCharacter::mGetAnimeId() const {
    const uint8_t* row = nullptr;
    if (mRecord != nullptr) row = gClassRowAt(mRecord->classRow);
    if (row == nullptr) row = gClassRowAt(gFindClassRowIndex(mClassId));
    if (row == nullptr) return 0;
    // The class row gives the base number and mAnimVariant is added on top: base 1200 with variant
    // 2 gives 1202. The row is chosen as in mUpdateClassSize, record first.
    return static_cast<int16_t>(ReadU16(row + kClassRowAnimeNo)) + mAnimVariant;
}

int32_t clsCharacter::mGetRecordCounter1() const {
    // The low byte of word9064 as a signed number, while mGetRecordCounter2 takes the byte above
    // it. 0x02FF reads as -1 here and as 2 there.
    return mRecord != nullptr ? static_cast<int8_t>(mRecord->word9064 & 0xFF) : 0;
}

int32_t clsCharacter::mGetRecordCounter2() const {
    return mRecord != nullptr ? static_cast<int8_t>((mRecord->word9064 >> 8) & 0xFF) : 0;
}

int32_t clsCharacter::mSetObjectVariant(int16_t v) {
    mObjectVariant = v;
    mObjectSub = 1;
    // Variants are stored counting from 1, but the map editor counts from 0: storing 3 selects 2.
    gMapEditSelectVariant(v - 1);
    return 1;
}

int32_t clsCharacter::mSetObjectPose(int16_t v) {
    mObjectPose = v;
    mReleaseValue = 1;
    return 1;
}

// Here the variant comes in counting from 0 and is stored plus 1, the reverse of
// mSetObjectVariant, while the object pose is stored minus 1. Pose 3 with variant 0 gives mPose 3,
// mObjectVariant 1, mObjectPose 2 and model id 4813.
void clsCharacter::mSetEditorObjectPose(int32_t pose, int32_t variant) {
    mPose = static_cast<int16_t>(pose);
    mGeoColour = static_cast<int16_t>(pose);
    mObjectVariant = static_cast<int16_t>(variant + 1);
    mObjectPose = static_cast<int16_t>(pose - 1);
    gMapEditSelectVariant(variant);
    if (mHas2DAnimation()) {
        mAnim->mSetVariant(static_cast<uint8_t>(pose), 255, 0);
    } else {
        if (pose <= 0) pose = 0;
        // Poses of the 3D model lie 10 apart, so pose 3 is set as 30. Negative poses have become 0
        // by now, which also affects the model id computed below.
        ChrAnmObj::mSetPose(pose * 10);
        stcModelEffect* model = mHas3DModel() ? mModelSlot->mHeldModel() : nullptr;
        if (model != nullptr && model->mRow == 23) {
            // Models of row 23 get a random speed between 0.5 and 3.4 and one of three facings, so
            // that several of them do not move in step.
            model->mModel.mSpeed = static_cast<float>(gRand(30)) / 10.0f + 0.5f;
            const int32_t facings[] = {90, 180, 270};
            mSetFacing(facings[gRand(3)]);
        }
    }
    if (mRecord != nullptr) mRecord->modelId = static_cast<int16_t>(pose + 4810);
}

void clsCharacter::mReleaseAttachedEffect(bool setSecondFlag) {
    stcAttachedEffect* e = mAttachedEffect;
    // The field is cleared first, which makes a second call do nothing. The flags are read before
    // mClear wipes the effect, and the second flag is raised only on request and when it is not
    // negative.
    mAttachedEffect = nullptr;
    if (e == nullptr) return;
    gPutGameFlag(e->mFlag, 0);
    if (setSecondFlag && e->mSecondFlag >= 0) gPutGameFlag(e->mSecondFlag, 1);
    e->mClear();
    gRemoveAttachedEffect(e);
}

// ---------------------------------------------------------------- display after actions

void clsCharacter::mCopyStatsFrom(const clsCharacter& other) {
    if (mRecord == nullptr || other.mRecord == nullptr) return;
    stcCharaRecord& r = *mRecord;
    const stcCharaRecord& o = *other.mRecord;
    // Maximum HP and SP, then the six battle stats from the other's base
    // stats (entries 8 + k), then the base stats themselves.
    r.stat[0] = o.stat[0];
    r.stat[1] = o.stat[1];
    // The battle stats restart from the other unit's base values: entry 2 is filled from entry 10
    // and entry 7 from entry 15.
    for (int32_t k = 2; k <= 7; ++k) r.stat[k] = o.stat[8 + k];
    for (int32_t k = 8; k < 16; ++k) r.stat[k] = o.stat[k];
    mAiType = other.mAiType;
    mAiParam1 = other.mAiParam1;
    mAiParam2 = other.mAiParam2;
    mIncRecordCounter1();
    gRecalcCharacter(mRecord, mBonusLevel, 0);
    // Filled up only after the recalculation, because that can change the maximum values.
    r.hp = r.stat[0];
    r.sp = r.stat[1];
    mGaugeHp = r.hp;
    mGaugeFrame = mGaugeFrames = 1;
    mGaugeColour = gIsSquadModeOn() != 0 && mSide == 3 ? 0 : mSide;
    mMotionCode = 100;
}

// Puts the display back in order once an action is over. A fallen unit shows its fallen model, a
// 2D unit has its motion set at once, and a 3D unit only gets the code for motion 100. The scale
// is in percent, so 150 means 1.5.
void clsCharacter::mRefreshAfterAction(int32_t scalePercent) {
    if (mRecord != nullptr && mRecord->hp <= 0) {
        mShowFallenModel();
    } else if (mHas2DAnimation()) {
        mSetMotion(nullptr, 100, true, 0);
    } else if (mHas3DModel()) {
        mMotionCode = 100;
    }
    mReleaseMarkers();
    mLayersForcedHidden = 0;
    const float s = static_cast<float>(scalePercent) / 100.0f;
    mSetScale2D(s, s, 0);
}

// Works like mRefreshAfterAction but uses motion code 0 and leaves the layer flag alone. The
// record index of -1 marks a unit not tied to a numbered record.
void clsCharacter::mSetupGuestDisplay(int32_t scalePercent) {
    mRecordIndex = -1;
    if (mRecord != nullptr && mRecord->hp <= 0) mShowFallenModel();
    else mMotionCode = 0;
    mReleaseMarkers();
    const float s = static_cast<float>(scalePercent) / 100.0f;
    mSetScale2D(s, s, 0);
}

void clsCharacter::mFixTransformClass() {
    if (mClassId != 240 && mClassId != 250) return;
    mMotionCode = 0;
    mDirMode = 4;
}

// Reads byte 671 of the class row; a null unit or a missing row gives 0. The value always fits the
// 8-bit mFormParam that mMergeWith stores it in.
int32_t gGetUnitClassFormParam(const clsCharacter* unit) {
    constexpr size_t kClassRowFormParam = 671;
    const uint8_t* row = unit != nullptr ? unit->mGetClassRow() : nullptr;
    return row != nullptr ? row[kClassRowFormParam] : 0;
}
