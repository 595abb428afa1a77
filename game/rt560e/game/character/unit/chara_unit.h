#pragma once
// A battle unit: a character record bound to a display object, with what the
// battle rules need on top (side, AI type, turn state, counters, damage
// totals, the map areas under it, a one- or five-cell footprint, a route, a
// held cell, carry links and towers, markers above the head and an HP
// gauge). All units of a map live in g_BattleUnits, addressed by index
// 0..161; a unit without a record is a map object. Units are built once and
// set up again, never allocated per use. Main thread only.
//
// The markers are play managers of the animation pool, created at set-up
// (or on demand) and released with the unit; their per-frame updates, the
// HP gauge's draw and the follower chain are in unit/unit_markers.cpp.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/traceobj/chranmobj.h"

class clsAnimPlayManager;
class clsGameCamera;
struct stcBattleAction;

struct stcFootprintCell {
    int32_t dx;
    int32_t dz;
};

// A marker handle that knows whether its unit owns it: a member-wise copy
// of a unit shares its source's handles, and releasing the copy forgets them
// instead of handing them back twice.
struct stcMarkerOwnership {
    uint8_t mBorrowed = 0;
    stcMarkerOwnership() = default;
    stcMarkerOwnership(const stcMarkerOwnership&) : mBorrowed(1) {}
    stcMarkerOwnership& operator=(const stcMarkerOwnership&) {
        mBorrowed = 1;
        return *this;
    }
};

// The reward a unit carries (unit/defeat_rewards.h).
struct stcAttachedEffect;

inline constexpr int32_t kFootprintCapacity = 32;
inline constexpr int32_t kUnitAreaCapacity = 32;
inline constexpr int32_t kRouteCapacity = 64;
inline constexpr int32_t kEmptyFootprintDistance = 144;

class clsCharacter : public ChrAnmObj {
public:
    clsCharacter();
    clsCharacter(const clsCharacter& other) = default;
    clsCharacter& operator=(const clsCharacter& other) = default;
    ~clsCharacter() override = default;

    uint32_t mGetKindMask() const override {
        return kKindMoveObj | kKindTraceObj | kKindChrAnmObj | kKindCharacter;
    }

    // ------------------------------------------------------------ life cycle
    // The class row index when found (classOnly stops there); -1 for a class
    // id 0 or one without a row.
    int32_t mSetup(int32_t classId, stcCharaRecord* record, int32_t variant, bool classOnly);
    using ChrAnmObj::mUpdate;
    // 1 when the remove-timer ran out this frame.
    int32_t mUpdate(const clsGameCamera* camera, int32_t arg, bool releaseOnTimeout);
    void mResetForNewTurn();
    void mRelease();
    void mResetUnitState();
    void mUpdateClassSize();

    // ------------------------------------------------------------ counters
    int32_t mAddActionCount(int32_t n);
    int32_t mAddMoveCount(int32_t n);
    void mSubActionCount(int32_t n);
    void mSubMoveCount(int32_t n);
    void mAddDamageTotal(int64_t v) { mHpDamageTotal += v; }
    void mAddSpDamageTotal(int64_t v) { mSpDamageTotal += v; }
    int64_t mGetDamageTotal() const { return mHpDamageTotal; }
    int64_t mGetSpDamageTotal() const { return mSpDamageTotal; }
    void mSetDamageTotal(int64_t v) { mHpDamageTotal = v; }
    void mSetSpDamageTotal(int64_t v) { mSpDamageTotal = v; }
    void mSetTalkScript(uint32_t id, int16_t mode) {
        mTalkScript = id;
        mTalkMode = mode;
    }
    void mSetAiType(int16_t type);
    void mForceAiType(int16_t type) { mAiType = type; }
    void mSetAiParams(int16_t a, int16_t b) {
        mAiParam2 = a;
        mAiParam1 = b;
    }
    void mMark() { mMarkWord = 1; }
    void mClearScoreValue() { mScoreValue = 0; }
    int32_t mGetScoreValue() const { return mScoreValue; }
    void mSetScoreValue(int32_t v) { mScoreValue = v; }
    void mClearShareLink();
    void mSetShareLink(int32_t v) {
        mShareLink = v;
        mShareLinkSet = 1;
    }
    void mSetSlotByte255() { mSlotByte = 255; }
    void mSetSlotByte(uint8_t v) { mSlotByte = v; }
    uint8_t mGetSlotByte() const { return mSlotByte; }
    void mIncTalkCount() {
        if (mTalkCount < 99) ++mTalkCount;
    }
    uint8_t mGetTalkCount() const { return mTalkCount; }
    void mClearTalkCount() { mTalkCount = 0; }
    int32_t mNextCounter(int32_t i);
    void mClearCounters();
    int32_t mClearTowerHeight() {
        mTowerHeight = 0;
        return 0;
    }
    void mSetTurnWord() { mTurnWord = 1; }
    void mSetScriptFlag() { mScriptFlag = 1; }
    int32_t mGetScriptFlag() const { return mScriptFlag; }
    void mResetSlotBytes() {
        mHasSkill730 = 0;
        mSlotByte = 255;
    }
    void mUpdatePassiveSkillFlag730();
    void mSetLinkCount(int16_t v);
    int16_t mGetLinkCount() const { return mLinkCount; }
    void mBecomeCounterTargetOf(clsCharacter* other);
    void mClearCounterTarget();
    int32_t mGetCounterTarget() const { return mCounterTarget; }
    bool mHasCounterTarget() const { return mCounterTarget >= 0; }
    void mGetCounterCell(int16_t out[2]) const {
        out[0] = mCounterCell[0];
        out[1] = mCounterCell[1];
    }
    int32_t mGetCounterCount() const { return mCounterCount; }
    bool mIsActionStateUnmarked() const { return mActionState == 1 && mMarkWord == 0; }
    void mSettle();
    void mSetRecoverPercent(int64_t amount);
    int32_t mCalcSkillRange(const uint8_t* skillRow) const;
    // The reach of a skill without an area shape of its own (the range
    // above, by the name the computer units' planning uses).
    int32_t mGetSkillReach(const uint8_t* skillRow) const { return mCalcSkillRange(skillRow); }
    // Gives a link or lift unit of the computer sides its special skill
    // (911 or 915) at set-up (battle/field/ai_choice.cpp).
    void mGiveAiSkills();
    // Gives a unit whose weapon kind was changed the special skill of its
    // new kind: 911 for kinds 13, 14 and 18, 915 for kinds 15-17 and 21
    // (battle/field/ai_choice.cpp).
    void mApplyWeaponKindSkills();
    // 10000 + the animation number in use + the pose (unit/unit_lookups.cpp).
    int32_t mGetCurrentAnimeNo() const;

    // ------------------------------------------------------------ getters
    int64_t mGetHp() const { return mRecord != nullptr ? mRecord->hp : 0; }
    int64_t mGetMaxHp() const { return mRecord != nullptr ? mRecord->stat[0] : 0; }
    // The HP the change of turns deals with: a fifth of the maximum raised by
    // the foes' passive 276 beside the unit, plus 1, halved while guarding
    // (unit/passive_aggregates.cpp).
    int64_t mGetTurnHpAmount() const;
    int16_t mGetObjectKind() const { return mObjectKind; }
    int16_t mGetObjectSub() const { return mObjectSub; }
    int32_t mGetObjectVariant() const { return mObjectVariant - 1; }
    int16_t mGetReleaseValue() const { return mReleaseValue; }
    bool mHasRoute() const { return mRouteLength > 0; }
    bool mIsMerged() const { return mRecord != nullptr && mRecord->merge.memberCount != 0; }
    bool mHasMergedRecord() const { return mIsMerged(); }
    bool mIsSenator() const { return mSenator != nullptr; }
    int32_t mGetModePoints() const;
    int32_t mGetObjectParam() const { return mObjectKind != 0 ? mAiParam1 : 0; }
    stcItemWork* mGetEquipItem(int32_t i) const;

    int32_t mGetRouteEnd(int16_t out[2]) const;
    void mGetHeldCellPair(int16_t out[2]) const {
        out[0] = mPrevCell[0];
        out[1] = mPrevCell[1];
    }
    // The held cell itself (the unit's cell when it was set).
    void mGetHeldCell(int16_t out[2]) const {
        out[0] = mHeldCell[0];
        out[1] = mHeldCell[1];
    }
    bool mHasEquippedItem(int32_t iconId) const;
    // The class row's animation id plus the display variant; 0 without a row.
    int32_t mGetAnimeId() const;
    int32_t mGetRecordCounter1() const;
    int32_t mGetRecordCounter2() const;
    int32_t mSetObjectVariant(int16_t v);
    int32_t mSetObjectPose(int16_t v);
    void mSetEditorObjectPose(int32_t pose, int32_t variant);

    // The attached reward (unit/defeat_rewards.h): releasing it clears its
    // game flag, sets its second flag when asked and frees its record.
    void mSetAttachedEffect(struct stcAttachedEffect* p) { mAttachedEffect = p; }
    struct stcAttachedEffect* mGetAttachedEffect() const { return mAttachedEffect; }
    void mReleaseAttachedEffect(bool setSecondFlag);

    // ------------------------------------------------------------ absorbing, copying
    void mMergeWith(clsCharacter* other, int32_t amount);
    // The battle's panel of the partner after a combination with this unit,
    // drawn from copies (neither unit nor record changes); 0. Defined with
    // the unit preview panels (game/add/pc/unit_previews.cpp).
    int32_t mDrawCombinationPreview(const clsCharacter* partner) const;
    void mCopyStatsFrom(const clsCharacter& other);
    void mRefreshAfterAction(int32_t scalePercent);
    void mSetupGuestDisplay(int32_t scalePercent);
    void mFixTransformClass();
    void mCloneFrom(const clsCharacter& other);
    void mReviveForSide3();
    void mReviveFrom(const clsCharacter& other);

    // ------------------------------------------------------------ experience and points
    // (unit/unit_exp.cpp)
    // Committee sharing, then the record's own addition; with a share link,
    // also every player unit holding passive skill 870.
    void mGainExp(int64_t amount);
    // The same for points, except that the unit's record gets nothing once
    // a committee (its own or a link partner's) took the whole amount.
    void mGainPoints(int64_t amount);
    // Percent bonuses: on the points a unit gains (kind 0 per hit, 1 for a
    // defeat), and from the geo effects 2 and 80 under the unit.
    static int32_t mGetRewardBonus(const clsCharacter* unit, int32_t kind);
    static int32_t mGetGeoExpBonus(const clsCharacter* unit);

    // ------------------------------------------------------------ markers
    // Hands the unit's own marker handles back to the pool (a copy's
    // borrowed handles are forgotten) and hides every marker.
    void mReleaseMarkers();
    void mDetachSharedMarker() { mSharedMarker = nullptr; }
    // (unit/unit_markers.cpp) Each update places its marker at the unit
    // with the base depth given; a marker handle that is null is skipped.
    void mUpdateStatusMarker(float depth);
    void mUpdateTurnStateMarker(float depth);
    void mDrawMarkerA(float depth);
    void mDrawMarkerB(float depth);
    void mUpdateAlertMarker(float depth);
    void mUpdateSpecialMarker(float depth);
    void mUpdateExtraMarker(float depth);
    void mUpdateSharedMarker(float depth);
    void mShowMarkers(bool show);
    void mReleaseExtraMarkers();
    void mCreateSpecialMarker();
    void mEnsureSpecialMarker();
    void mCreateExtraMarker();
    void mReleasePartyTurnMarker();
    void mShowLowerMarker(bool show);
    void mCreateTurnMarkerByClass();
    void mRestartMarkers();
    void mPlayReaction(bool silent);
    // The HP gauge slides from hp to the current HP over the frames (0: at
    // once); the draw advances the slide by a frame.
    void mSetHpGauge(int64_t hp, int32_t frames);
    void mDrawHpGauge(const clsGameCamera* camera);
    // Followers.
    void mStartFollowing(ChrAnmObj* target, float distance, float speed, bool noPlace);
    void mPlaceNearTarget();

    // ------------------------------------------------------------ footprint and cell
    void mRebuildFootprint();
    static void mBuildFootprint(stcFootprintCell* list, int16_t* count, int32_t r);
    int32_t mGetFootprintCount() const { return mFootprintCount; }
    void mGetFootprintCell(int32_t i, int32_t x, int32_t z, int32_t out[2]) const;
    void mSetHeldCell(int16_t a, int16_t b);
    void mClearHeldCell();
    bool mHasHeldCellSet() const { return mHasHeldCell != 0; }
    void mGetEffectiveCell(int32_t out[2]) const;
    // Route entry 0 the cell under the unit's world position, route length 0.
    void mStartRoute();
    void mResetRoute() { mStartRoute(); }
    bool mFootprintCovers(int32_t ox, int32_t oz, int32_t x, int32_t z) const;
    bool mOccupiesCell(int32_t x, int32_t z) const;
    bool mIsAtCell(int32_t x, int32_t z) const;
    bool mFootprintTouches(int32_t ox, int32_t oz, const clsCharacter& other, int32_t ux, int32_t uz) const;
    // The footprint cells at the unit's cell but its own and (x, z), into
    // the tactics map's cell list.
    void mAddFootprintCellsToList(int32_t x, int32_t z) const;

    // Distances (144 when a footprint is empty).
    int32_t mDistanceToCell(int32_t x, int32_t z) const;
    int32_t mDistanceFromCellTo(int32_t ox, int32_t oz, int32_t x, int32_t z) const;
    int32_t mDistanceToUnitAt(int32_t ox, int32_t oz, const clsCharacter& other, int32_t x, int32_t z) const;
    int32_t mDistanceToUnit(const clsCharacter& other, int32_t x, int32_t z) const;
    bool mIsWithinDistance(int32_t ox, int32_t oz, int32_t x, int32_t z, int32_t d) const;
    bool mIsNearCell(int32_t x, int32_t z, int32_t d) const;
    bool mIsNearUnitAt(int32_t ox, int32_t oz, const clsCharacter& other, int32_t x, int32_t z, int32_t d) const;
    bool mIsAlignedAt(int32_t ox, int32_t oz, int32_t x, int32_t z, int32_t mode) const;
    bool mIsAligned(int32_t x, int32_t z, int32_t mode) const;
    bool mIsAlignedWithUnitAt(int32_t ox, int32_t oz, const clsCharacter& other, int32_t x, int32_t z,
                              int32_t mode) const;
    bool mTouchesAtOwnCell(const clsCharacter& other, int32_t ux, int32_t uz) const;

    // Standing, move and jump.
    bool mCanStandAt(int32_t x, int32_t z) const;
    int32_t mGetMove();
    int32_t mGetJump() const;
    bool mCanStandAtPos(float x, float y, float z, bool strict, float* outHeight) const;
    void mUpdateGroundHeight();
    void mResetMoveOrigin();

    // Guarding, throw range.
    bool mIsGuarding() const;
    void mClearStandingGuard() { mStandingGuard = 0; }
    // The guard stance: the guard turn count is saved into its twin and set
    // to 3, both guard flags set and, when raiseCounter, the guard counter
    // raised by 2.
    void mTakeGuardStance(bool raiseCounter);
    void mCopyRecordStats();
    int16_t mGetThrowRange() const { return mThrowRange; }
    int32_t mGetThrowReach() const;
    int64_t mGetThrowReach64() const { return mGetThrowReach(); }
    int32_t mGetThrowDistance() const;

    // Lifting, linking and towers.
    bool mCanBeLiftedBy(const clsCharacter* lifter, int32_t x, int32_t z, bool check) const;
    bool mCanBeLiftedByUnit(const clsCharacter* lifter, bool check) const;
    void mLiftUnit(clsCharacter* u);
    void mReleaseCarried();
    // Releases the object tower above this unit as a pile on its cell
    // (character/unit/battle_cell_units.cpp), first landing this unit on top
    // of unit landOn unless it is -1.
    void mReleaseObjectTower(int32_t landOn);
    // Registers the unit's cell as an event cell of the battle
    // (character/unit/event_cells.cpp); nothing once 32 are registered.
    void mAddUnitEventCell();
    clsCharacter* mGetCarrier() const;
    bool mCanLinkWith(const clsCharacter& other) const;
    bool mCanUseLinkAction() const;
    int32_t mGetTowerHeight() const;
    void mSetTowerHeight(uint8_t n) { mTowerHeight = n; }
    // Stacks the units standing in this unit's cell on it, one above the
    // other; 0.
    int32_t mRelinkTowerAbove();
    // Counts, for each object in this unit's carrying chain, the equal poses
    // directly above it.
    void mCountSameStack();
    // The tower listings (character/unit/unit_stacks.cpp, beside
    // gGetUnitTower): each walks the carrying links up from this unit and
    // writes the units stacked on it bottom-up into list (may be null; room
    // for 162). A unit that is inactive or dead ends the walk unlisted; a unit
    // of another side is listed and ends it. With nothing on the unit the
    // first three answer 0.
    // The count, negated when the walk ended on another side.
    int32_t mCollectTower(int32_t* list) const;
    // The same, stopping (unlisted) before an object unit.
    int32_t mListTowerToObject(int32_t* list) const;
    // The count, negated when the unit of another side that ended the walk
    // is not an object unit.
    int32_t mListTowerWithObject(int32_t* list) const;
    // Every unit, whatever its side: the count; with nothing on the unit 0,
    // or -1 while the unit is held (hold state not 0).
    int32_t mListTowerAll(int32_t* list) const;
    // -1 when the walk ended on another side or the top unit (this one when
    // nothing is on it) is held; else the count.
    int32_t mListOwnTower(int32_t* list) const;

    // Areas.
    int32_t mCollectAreas(int32_t x, int32_t z, int16_t list[kUnitAreaCapacity]) const;
    void mRefreshAreas(bool useCell);
    uint8_t mGetAreaEffect(int32_t kind) const;
    uint8_t mGetAreaEffectAt(int32_t kind, int32_t x, int32_t z) const;
    bool mIsOnArea(int32_t id) const;
    int32_t mListAreasWithEffect(int32_t kind, int16_t out[kUnitAreaCapacity]) const;
    bool mSharesAreaWithEffect(const clsCharacter& other, int32_t kind) const;
    bool mHasAreaEffect42() const;

    // ------------------------------------------------------------ passive triggers
    // (unit/unit_record_ops.cpp) Whether the record's two trigger-state
    // values are 0.
    bool mTriggerStateClear() const;
    // The computer units' planning in a pirate battle asks it: true at most
    // once a battle for each of passive skills 617 (at full HP, or full SP
    // on area effect 42) and 838 (trigger state clear), setting the skill's
    // once-flag; false while the record's trigger-block byte is 99 or game
    // flag 2070 is set. The once-flags are cleared when the unit leaves the
    // board (mRelease).
    bool mTakeOnceTrigger();

    // ------------------------------------------------------------ record operations
    // (unit/unit_record_ops.cpp)
    void mApplyStatus2();
    bool mIsFreeOfStatus2() const;
    bool mIsFree9061() const;
    void mIncRecordCounter1();
    void mIncRecordCounter2();
    void mClearRecordCounter1();
    // Null for class id 0; the record's row, else the first row of the
    // unit's class id.
    const uint8_t* mGetClassRow() const;
    // The class row's model number (0 without a row).
    int32_t mGetModelNumber() const;
    int32_t mGetRecordByte8926() const { return mRecord != nullptr ? mRecord->bytes8924[2] : 0; }
    // The class id remembered with link partner slot 0 or 1; -1 otherwise.
    int32_t mGetLinkClassId(int32_t i) const;
    void mClearRecordTurnValues();
    void mSetModelFromPose();
    // The roster character of link partner slot i; null when none.
    stcCharaRecord* mGetLinkPartnerRecord(int32_t i) const;
    // Weapon slots (0 or 1, -1 none): the record's choice for a skill row;
    // the slot an action strikes with (its own choice, else its skill's,
    // without an action the first usable slot); the other usable slot.
    int32_t mChooseWeaponSlot(const uint8_t* skillRow) const;
    int32_t mGetAttackWeaponSlot(const struct stcBattleAction* action) const;
    int32_t mGetOtherWeaponSlot(const struct stcBattleAction* action) const;
    int32_t mGetSecondWeaponSlot(const uint8_t* skillRow) const;

    // ------------------------------------------------------------ class and state tests
    // (unit/unit_class_state.cpp); a unit without a record fails every
    // record condition.
    bool mIsClass100Group() const;
    bool mIsClassFamily207() const;
    bool mIsClass190Group() const;
    bool mIsClass190GroupEx() const;
    bool mIsSpecialObject() const;
    bool mIsRecordlessSpecial() const;
    bool mIsSeatedSenator() const;
    bool mIsSide3SpecialClass() const;
    bool mIsGuardingNow() const { return mIsGuarding(); }
    bool mIsObjectVariant0() const { return mObjectKind != 0 && mPose == 0; }
    bool mIsObjectVariant7() const { return mObjectKind != 0 && mPose == 7; }
    bool mCanAct() const;
    bool mIsEnemyTarget() const;
    bool mIsThrowCandidate() const;
    bool mIsLiftableFighter() const;
    bool mIsPlainFighter() const;
    bool mHasFreeLinkSlot() const;
    bool mCanCounter() const;
    bool mHasNoMergedRecord2() const;
    bool mIsSide2Marked() const;
    bool mHasStatusIcon() const;
    bool mHasSkill730Flag(int32_t v) const { return mHasSkill730 == v; }
    bool mIsWithinCells(const clsCharacter& other, int32_t n) const;
    bool mAvoidsAreaEffects() const;
    bool mIsUntargetable() const;
    bool mIsSlotRestricted(int32_t slot) const;
    bool mCanBeHealed() const;
    bool mIsGuardReady() const { return mTurnBytes[0] == 1 && mTurnWord == 0; }
    bool mIsShownAs2DOnSide(int32_t side) const;
    // Stands by the other unit as its supporter: a free fighter of its side
    // that is its relation partner or stands on its support pattern.
    bool mIsSupportingUnit(const clsCharacter& other) const;
    bool mHasCommittee703() const;
    bool mIsRankFree() const;
    // The unit command menu's tests.
    bool mMenuTest10267() const;
    bool mMenuTest10268() const;
    bool mMenuTest10269() const;
    bool mMenuTest10278() const;
    bool mMenuTest10278b() const;
    bool mMenuTest10018() const;
    bool mMenuTestMagic() const;
    bool mMenuTestArea10() const;
    bool mMenuTestMove() const;
    bool mMenuTestMove2() const;
    // The move the command in hand makes: 0 the first move, 1 a second one.
    void mSetMoveMode(int32_t mode) { mMoveMode = mode; }
    bool mMenuTestTower() const;
    bool mMenuTestFlag3402() const;
    // Whether the unit may use a skill (its magic.dat row) at an SP cost and
    // a level.
    bool mCanUseSkill(const uint8_t* skillRow, int64_t spCost, int32_t level) const;

    // ------------------------------------------------------------ hit, critical and evasion pieces
    // (unit/hit_pieces.cpp); `this` is the acting unit. A unit without a
    // record has no passive skills.
    int64_t mGetComboBonus() const;
    // kind 0 the passive hit sum, 1 the target's value 633, 2 the height
    // bonus of the action's target position s; other kinds 0.
    int64_t mGetHitBonus(const clsCharacter* target, int32_t kind, const stcBattleAction* action,
                         int32_t s) const;
    int64_t mGetAreaHitBonus() const;
    // Draws gRand(100) once, and only when nothing decided before the
    // chance; an estimate never draws.
    bool mRollCritical(const clsCharacter* target, const stcMagicDatRow* row, int32_t side, int32_t sureCritical,
                       int32_t counterDepth, bool estimate) const;
    int64_t mGetCriticalBonus(const stcCharaRecord* target) const;
    int64_t mGetUnflankedBonus() const;
    int64_t mGetStandStillBonus() const;
    // The factor (1.0 none) the target's evasion passives leave of a hit.
    float mGetEvadeFactor(const clsCharacter* target, int32_t side, bool multiCell) const;
    int64_t mGetTurnStartEvasion() const;
    bool mCanBeAfflicted() const;
    // How often the unit's action runs; draws gRand(100) once or twice.
    int32_t mGetActionRepeatCount(int32_t skillId) const;
    // The attacks one attack order of the player makes (skill 0 the plain
    // attack): the action's repeat count.
    int32_t mGetAttackCount(int32_t skillId) const { return mGetActionRepeatCount(skillId); }
    bool mIsOnTurnStartCell() const;
    // The bonus terms of the battle information windows.
    int64_t mGetLinkHitBonus() const;
    int64_t mGetLinkBonus335() const;
    int64_t mGetLinkCriticalBonus() const;
    int64_t mGetLinkHealBonus() const;
    int64_t mGetSideTallyBonus() const;
    int64_t mGetBoostBonus() const;
    int64_t mGetHeightBonusTerm(const clsCharacter* other) const;

    // ------------------------------------------------------------ fields
    clsAnimPlayManager* mStatusMarker;
    clsAnimPlayManager* mTurnMarker;
    clsAnimPlayManager* mSharedMarker;
    clsAnimPlayManager* mLowerMarker;
    clsAnimPlayManager* mSpecialMarker;
    clsAnimPlayManager* mExtraMarker;
    stcMarkerOwnership mMarkerOwnership;
    // The unit's second animation player, the icon marker over it (animation
    // file 9004), which the work that places the unit gives it and releases;
    // null while it has none. The icon byte is the icon animation it shows
    // (0 none).
    clsAnimPlayManager* mIconPlayer = nullptr;
    uint8_t mIconByte = 0;
    // The unit's senator entry in the game work while it sits in the
    // assembly hall (set by the hall's set-up); null for every other unit.
    stcSenatorEntry* mSenator;
    // The vote's fields of a unit in the assembly hall: its favour (-120..
    // 120), its team after voting (0 before, 1 no, 2 yes), its vote (1 yes, 0
    // no, 255 asleep), its vote pose (0 after yes, 2 after no) and whether
    // the steal screen took goods from it.
    int16_t mFavour = 0;
    uint8_t mVoteTeam = 0;
    uint8_t mVote = 0;
    int16_t mVotePose = 0;
    uint8_t mStolenFrom = 0;
    int64_t mGaugeHp;
    uint8_t mGaugeShown;
    uint8_t mAlertMarker;
    uint8_t mGaugeAllowed;
    int16_t mGaugeColour;
    int16_t mGaugeFrame;
    int16_t mGaugeFrames;
    uint32_t mTalkScript;
    int16_t mTalkMode;
    int32_t mScriptFlag;
    int16_t mRouteLength;
    int16_t mRouteStep;
    int16_t mRouteX[kRouteCapacity];
    int16_t mRouteZ[kRouteCapacity];
    int16_t mLinkCount;
    int16_t mThrowRange;
    // The record's weapon kind byte as the last refresh of the unit left it.
    uint8_t mWeaponKind = 0;
    int16_t mCommandWords[12];
    int16_t mRecordIndex;
    int16_t mTurnValue;
    int16_t mCommandWords2[5];
    int16_t mAiType;
    int16_t mAiParam1, mAiParam2;
    int16_t mSavedAiType;
    uint8_t mAiBlock1[32];
    uint8_t mAiByte1;
    uint8_t mAiBlock2[32];
    uint8_t mAiByte2;
    int16_t mAiWords[2];
    // The AI type taken when the countdown, lowered at every turn change,
    // reaches 0; goal-switching types then head for the second goal (x, z).
    int16_t mNextAiType;
    int16_t mAiCountdown;
    uint8_t mGoalCell[2];
    uint8_t mSecondGoalCell[2];
    // Copied from the record's unitMarkerFlags when a unit is built from a
    // class row; the third makes the special marker show icon 99.
    uint8_t mMarkerFlags[3];
    int16_t mObjectKind;
    int16_t mObjectSub;
    int16_t mAreas[kUnitAreaCapacity];
    int16_t mAreaCount;
    int16_t mObjectPose;
    int16_t mObjectVariant;
    int16_t mReleaseValue;
    int32_t mBattleValue;
    int16_t mThiefRow;
    int16_t mBossMark;
    int32_t mBattleWord32;
    int16_t mBattleWord16;
    int16_t mBonusLevel;
    // The result value of the last action shown on the unit: what the last
    // hit applied to it (negative for healing), kept until the next one or
    // the next set-up. The counter-attack of passive 331 adds it.
    int64_t mLastResultValue;
    int16_t mWordAfterBonus;
    uint8_t mMarkersShown;
    uint8_t mStatusCycleTimer;
    uint8_t mStatusCycleIndex;
    uint8_t mSide;
    uint8_t mMoveState;
    uint8_t mTurnState;
    uint8_t mGuarding;
    uint8_t mTurnBytes[3];
    uint8_t mFlowBlock[32];
    uint8_t mTurnMark;
    uint8_t mTurnByteA;
    uint8_t mActionState;
    uint8_t mTurnByteB;
    uint8_t mTowerHeight;
    uint8_t mByteAfterTower;
    int16_t mNextRow;
    // The strength index (0-16) the unit was built at (unit/unit_spawn.cpp).
    uint8_t mSpawnMark;
    uint8_t mTurnByteC;
    uint8_t mByteAfterSpawn;
    uint8_t mObjectClass;
    uint8_t mSharedMarkerKind;
    uint8_t mTurnBytes2[2];
    uint8_t mComboCount;
    uint8_t mHitBonus;
    uint8_t mByteAfterHit;
    int8_t mBoostCount;
    uint8_t mTurnByteD;
    uint8_t mStatusMarkerMotion, mTurnMarkerMotion, mSharedMarkerMotion, mSpecialMarkerMotion, mExtraMarkerMotion;
    // Set while the unit walks in the base field's follower chain (a byte
    // no other rule reads; 0 at set-up).
    uint8_t mFollowerFlag;
    uint64_t mWordAfterMotions;
    uint8_t mRecoverPercent;
    uint8_t mHeightGroup;
    uint8_t mPresent;
    int16_t mStackCount;
    int16_t mPrevStackCount;
    int16_t mStackWords[2];
    uint8_t mLinked;
    uint8_t mFormParam;
    // Set by the computer units' planning while the unit holds its place
    // (a support position, or next to an opponent's hold aura): no other
    // unit lifts it or links onto it. Cleared with the team turn's plans.
    uint8_t mHoldByte;
    int16_t mTurnWord16;
    uint8_t mCountdown;
    uint8_t mTurnBytes3[3];
    int16_t mModePoints;
    // The survival run's two point pairs the unit carries: kind 1 adds the
    // value to the run's unit points A, kind 2 to B, any other kind nothing.
    uint8_t mSurvivalKind[2];
    int32_t mSurvivalValue[2];
    uint8_t mBytesAfterMode[3];
    uint32_t mWordAfterMode;
    int16_t mFootprintHeader;
    stcFootprintCell mFootprint[kFootprintCapacity];
    int16_t mFootprintCount;
    int32_t mCounterTarget;
    int16_t mCounterCell[2];
    int32_t mCounterCount;
    uint8_t mHasHeldCell;
    int16_t mPrevCell[2];
    int16_t mHeldCell[2];
    struct stcAttachedEffect* mAttachedEffect;
    int32_t mStandingGuard;
    // The guard stance's turn count, its saved twin (an undo of the turn's
    // orders puts it back) and the guard counter, raised with each stance
    // and cleared at the start of the unit's turn.
    uint8_t mGuardTurns = 0;
    uint8_t mSavedGuardTurns = 0;
    int16_t mGuardCounter = 0;
    int16_t mWordsAfterGuard16;
    uint32_t mWordsAfterGuard[2];
    int16_t mWordsAfterGuard16b;
    int64_t mHpDamageTotal;
    int64_t mSpDamageTotal;
    uint8_t mTalkCount;
    uint8_t mHasSkill730;
    uint8_t mSlotByte;
    int32_t mEffectValue;
    uint64_t mTurnWord;
    uint32_t mMarkWord;
    uint32_t mReleaseWord;
    uint8_t mCounters[8];
    int16_t mWordAfterCounters;
    uint64_t mTurnWord64;
    uint32_t mWord32AfterCounters;
    uint32_t mRevived;
    uint32_t mReviveNotice;  // a foe's revive request is to be announced
    // The damage rule an event script gives the unit (0 none; 1: each attack
    // deals the maximum HP / value + 1; 2: the unit keeps 1 HP) and its value.
    int16_t DamageRule;
    int16_t DamageRuleValue;
    uint32_t mShareLinkSet;
    int32_t mShareLink;
    int32_t mMoveCount;
    int32_t mActionCount;
    // Set by a fall that a passive saves or captures; the battle unit update
    // after the action reads them.
    uint32_t mReviveMark;
    uint32_t mCaptureMark;
    int32_t mScoreValue;
    uint8_t mDropMark;  // 2: hands over an equipped key item when it falls
    // The states the battle flow gives a unit created by an event cell.
    int16_t mStateKind1 = 0;
    int16_t mStateKind2 = 0;
    int16_t mStateParam = 0;
    // What the team records count (battle/battle_counters.h): the unit is
    // taken out of the battle while it still stands on the map; its weapon
    // change waits this many turns; its mark byte; it fights as a pirate of
    // the crew with the pirate table id.
    uint8_t mRemoved = 0;
    // Set for the units of a tower that has been dealt with (gMarkTowerHandled).
    uint8_t mHandled = 0;
    uint8_t mWeaponChangeCountdown = 0;
    uint8_t mMarkByte = 0;
    uint8_t mPirateFlag = 0;
    uint16_t mPirateId = 0;
    // Where the unit stood when the battle's start phase 10001 ended.
    float mRestPos[3] = {};
    // What the defeat rewards read of a defeated unit: its reward word (-1
    // gives none), its special-drop word (1 or 2 force a graded item), its
    // rich-drop byte, and the chain and spawn words of the bonus objects.
    int16_t mRewardWord = 0;
    int16_t mSpecialDropWord = 0;
    uint8_t mRichDrop = 0;
    int16_t mChainWord = 0;
    int16_t mSpawnWord = 0;
    // The route walk (unit/path_move.cpp): the motion of the current step
    // (0 stand, 1 walk, 10 and 11 warp, 100 rise, 103 jump), its sub-state,
    // the jumps of the route, the fall flag, the cells moved and the
    // distance bonus of the last route, the move-state bytes it ended with
    // and the stored animation id a climb turns.
    // What the walkable field reads of a unit: the game flag a treasure
    // object sets when picked up (0 none), its treasure kind (0 normal, 1
    // and 2 special) and the class whose voice row it speaks with.
    uint16_t mPickupFlag = 0;
    int16_t mTreasureKind = 0;
    int16_t mVoiceClass = 0;
    // Non-zero while the unit stands in the town as a resident the town
    // editor placed (its talks then take the town's message rows).
    uint32_t mResidentMark = 0;
    int16_t mPathMotion = 0;
    uint8_t mPathSubState = 0;
    // Set by every step of the route walk while the unit moves; the battle
    // walk clears it on arrival.
    uint8_t mMovingFlag = 0;
    // The battle set-ups read these: a unit in motion state 1 is woken into
    // its rise motion (state 2 when the units are kept), and while it turns
    // toward the camera its turning flag is set. The keep flag marks a unit
    // that stays where it stands when the battle keeps its units: it is
    // snapped to its cell centre and its route does not overwrite its last
    // move-state bytes.
    uint8_t mMotionState = 0;
    uint8_t mMotionSubState = 0;
    uint8_t mTurningFlag = 0;
    uint8_t mKeepFlag = 0;
    // Non-zero while a status effect counts on the unit (4 and others); the
    // unit update runs the status hook for it.
    int16_t mStatusCounter = 0;
    int16_t mJumpCount = 0;
    uint8_t mFallFlag = 0;
    int16_t mMovedCells = 0;
    uint8_t mDistanceBonus = 0;
    uint8_t mLastMoveState[2] = {};
    int16_t mStoredAnimId = 0;
    // What the battle unit update reads (unit/battle_unit_update.cpp): the
    // unit credited with its defeat (-1 none; written by the defeat handling
    // and by a geo symbol's breaking), the respawn words that bring it back
    // when it falls (split, copy, keep stats), its flash flag and its HUD
    // visible byte.
    int16_t mDefeatedBy = -1;
    int32_t mRespawnWords[3] = {};
    int16_t mFlashFlag = 0;
    uint8_t mHudVisible = 1;
    // What a map's placement record gives the unit for the battle flow
    // (battle/battle_map_load.cpp): the start and special placement flags,
    // the display value, the version filter it was placed under, the four
    // low bytes, the editor object number, the skill level of its skills,
    // the story flag of map 40014, the pile level of an object unit, the
    // two values an edited map's panel objects and 3D characters take, and
    // whether a unit named by its equipment was absorbed into it.
    struct stcPlacementValues {
        uint8_t startFlag, specialPlacement, displayValue, placementFlag;
        uint8_t lowBytes[4];
        int16_t editorObject, skillLevel;
        uint8_t storyFlag, pileLevel;
        int32_t panelValue;
        int16_t panelWord;
        uint8_t absorbedUnit;
    } mPlacement = {};
    // How the move range treats the unit (battle/field/move_range.h): steps
    // down are limited by the jump too (drop limit); a line mover keeps to
    // the lines of its footprint (mode 1; direction 255 column or row, 0 or
    // 2 column, other values row); a direct mover (2) goes straight to its
    // target.
    uint8_t mDropLimit = 0;
    uint8_t mLineMoveMode = 0;
    uint8_t mLineMoveDir = 0;
    uint8_t mDirectMove = 0;
    // Set, the unit shows no foot quad (mShowFootQuad).
    uint8_t mQuadSuppress = 0;
    // What the computer units' planning keeps on a unit
    // (battle/field/ai_choice.h): the target cell of the target-point AI
    // types (-1 none), the idle mark (its marker shows the idle form), the
    // unit the battle flow remembers for it (255 none), the support byte and
    // the two once-flags of the passive triggers.
    int16_t mAiTargetCell[2] = {-1, -1};
    uint8_t mIdleMark = 0;
    uint8_t mRememberedUnit = 255;
    uint8_t mSupportByte = 0;
    uint8_t mOnceFlags[2] = {};

    // What the attack and partner choices keep on a unit
    // (battle/field/forecasts.h, task/battle/attack_target.h): the team-up
    // lock word (with the name of message 70033 it makes a team-up sure),
    // the start cell of its chosen attack, the linked-attack switch with the
    // start cell of its linked attack, and the cell its attack aims at.
    int16_t mTeamUpLock = 0;
    int16_t mAttackStartCell[2] = {};
    int16_t mLinkedAttackSwitch = 0;
    int16_t mLinkedStartCell[2] = {};
    int16_t mAttackTargetCell[2] = {};

    // (unit/team_attack.cpp) Whether the unit may join an attack: not of
    // class family 523 or 370, not an object character, class id not
    // 5000-5002, unit class not 180, 220 or 5405, no ailment, at most one
    // footprint cell.
    bool mCanTeamAttack() const;
    // A footprint cell of the other placed at (ox, oz) shares a column
    // (axis 1) or row (axis 2) with this unit's footprint placed at (x, z).
    bool mFootprintInLine(int32_t x, int32_t z, const clsCharacter& other, int32_t ox, int32_t oz,
                          int32_t axis) const;

    // Turns this unit, the target of an attack, toward the attacker when its
    // passive skills say so (804 when the attacker's facing is within 45
    // degrees of its own; 614 while guarding): 1 when it turned, or when
    // 614 would have turned it but it is not guarding; else 0
    // (unit/unit_facing.cpp).
    int32_t mTurnToAttacker(const clsCharacter& attacker);
    // The scripted battle hit: it handles the unit as a target only while
    // PendingHit is negative, and leaves the damage of its slot in LastDamage.
    int16_t PendingHit = -1;
    int64_t LastDamage = 0;

    // ------------------------------------------------------------ geo symbols
    // A geo symbol keeps its colour in mGeoColour (the panel value scale,
    // colour + 1; its display pose also shows the countdown), the colour its
    // breaking paints in mObjectPose (negative: the panels are removed), its
    // event byte in mObjectVariant and its countdown in mAiParam1; its
    // remove timer is mRemoveTimer. The link
    // groups of the block mode (battle/field/geo_blocks.h) keep on it: the
    // object units of its cell at or above it, the size of its group now
    // and before the regrouping, and the group size from which its group
    // clears. A variant-32 symbol widens the marker kind mGeoSpreadKind.
    int16_t mGeoColour = 0;
    uint8_t mGeoStackPos = 0;
    int16_t mGeoGroupSize = 0;
    int16_t mGeoPrevGroupSize = 0;
    int16_t mGeoClearLimit = 0;
    int16_t mGeoSpreadKind = 0;
    // Frames of the hit reaction a geo effect started.
    int16_t mHitTimer = 0;
    // 1 once the unit was defeated on the spot with its value springing
    // from it (task/battle/unit_merge.h).
    int32_t mDefeatMarker = 0;
    // What the unit has taken in by merging (task/battle/unit_merge.h),
    // counted while game flag 3434 is set: the absorbed units' totals added
    // up, and one more than the larger count of the two merged units.
    int16_t mMergeTotal = 0;
    uint8_t mMergeCount = 0;
    // Marks this unit's landing on the sinking terrain (unit/sink_terrain.cpp).
    void mSinkMarkLanding();
    // Appends the candidate landing cells around this unit; mode 1 for a
    // unit defeated in the fill (unit/sink_terrain.cpp).
    void mSinkCollectCandidates(int32_t mode);
    // Whether the sinking terrain and the geo clearing leave the unit alone:
    // geo symbols and object units other than classes 5211, 5215, 5290-5294
    // and 5296-5299 (unit/sink_terrain.cpp).
    bool mIsGeoExempt() const;
    // The clearing effect on a unit of class 5290-5299: its effect, then it
    // falls (battle/field/geo_blocks.cpp).
    void mGeoHitSpecialClass();
    // The quad under the unit (battle/field/battle_small_ops.cpp), shown
    // after `value` updates: quad effect 186 three units above the unit (on
    // its cell's standing height with atCell or useCellHeight), nothing
    // while mQuadSuppress is set; a unit of class family 481 shows quad
    // effect 240 at its position instead, unless atCell is set, faster and
    // shorter in quick mode.
    void mShowFootQuad(int32_t value, bool atCell, bool useCellHeight);
    // On a ship floor (game flag 3430; unit/ship_boarding.h): 1 a prize
    // object (class 5000-5002) on the ship; 2 a unit on the ship that boards
    // it (aboard 1, marker 0); -1 one on the ship that cannot board (no
    // resident number, or a resident id of group 13); 0 off the ship, where
    // a unit that could board gets aboard 0 and marker 3, or aboard 1 and
    // marker 0 inside the deck rectangle. 0 at once off ship floors.
    int32_t mCheckShipBoarding();
    uint8_t mAboard = 0;
    int16_t mAboardMarker = 0;
    // 10 once the end of a ship floor left the unit behind.
    int16_t mStateWord = 0;
    // The display state the battle end gives the raid's fighters (22), and
    // the state it replaced (-1 none saved).
    int16_t mDisplayState = 0;
    int16_t mSavedDisplayState = -1;

    // What a throw keeps on a unit (task/battle/throw_target.h,
    // throw_landing.h): its relay stance (1: ready to pass a caught unit
    // on) and relay-ready byte, whether its last landing came down on a
    // unit and has finished, the byte a script command that places the unit
    // sets, how many relays passed it on, and the landing lock: frames until
    // the unit update returns it to its stance motion (113 carrying, 106
    // carried, else 100).
    // Whether a thrown unit may knock this unit on: not merged, no senator,
    // not of rank 13, on map kind 4 only a unit of team 0, and not standing
    // on the kind-11, kind-12 or floor gimmick 1 or 3 cell while that
    // gimmick is present (unit/unit_throw_rules.cpp).
    bool mCanBeLifted() const;
    // Whether a thrown unit may land on a gimmick's cell: not an object
    // unit, no object kind, not of class 5000 to 5002.
    bool mCanLandOnGimmick() const;
    int16_t mRelayStance = 0;
    uint8_t mRelayReady = 0;
    uint8_t mLandedOnUnit = 0;
    uint8_t mLandingFinished = 0;
    uint8_t mScriptPlaced = 0;
    uint8_t mRelayCount = 0;
    int16_t mLandingLock = 0;
    // What a committed target-area action last used: the area id and the
    // area's facing; and the two combo counts (mComboCount, mRelayCount) as
    // they stood at that commit.
    uint8_t mAreaIdUsed = 0;
    int16_t mAreaFacingUsed = 0;
    uint8_t mPrevComboCount = 0;
    uint8_t mPrevRelayCount = 0;
    int32_t mMoveMode = 0;
    // The stock count that skill results raise (0..20); the command menu
    // shows it while it is above 0.
    uint8_t mStockCount = 0;
};

// Byte 671 of the unit's class row (0 without one).
int32_t gGetUnitClassFormParam(const clsCharacter* unit);

inline constexpr int32_t kBattleUnitCount = 162;
extern clsCharacter g_BattleUnits[kBattleUnitCount];

// The unit at an index, null outside 0..161.
clsCharacter* gGetBattleUnit(int32_t index);
// The unit's index for the stand-height queries that leave it out: -1 for a
// unit outside the battle's array (a copy, a station unit).
int32_t gUnitOwnIndex(const clsCharacter* unit);
// The first unit whose active flag is 0 (from 161 down for followers), its
// index stored; null when all are active.
clsCharacter* gAllocBattleUnit(bool follower);

// Cell from a position: x / 12 truncated, -1 for a negative coordinate.
void gSetUnitCellFromPosition(clsCharacter* unit);
bool gUnitsOverlap(const clsCharacter& a, const clsCharacter& b);
int32_t gUnitDistance(const clsCharacter& a, const clsCharacter& b);
bool gUnitsWithinDistance(const clsCharacter& a, const clsCharacter& b, int32_t d);
// Throw range of a record: doubled and capped at 15 once merged.
int32_t gGetRecordThrowRange(const stcCharaRecord* record);
// Forms kept for their callers.
inline void* gReturnArgument(void* p) { return p; }
inline void* gGetPointerAt(void* const* array, int32_t i) { return array[i]; }
// Flips the tower above the unit upside down.
void gRelinkTower(clsCharacter* unit);
// Gives the committee sharing (character/chara_exp.h) the battle units'
// refresh of a member standing on the map; installed once at start-up, so
// that every sharing path finds it (unit/unit_exp.cpp).
void gInstallCommitteeMemberRefresh();
