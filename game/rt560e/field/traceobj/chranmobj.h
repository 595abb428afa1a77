#pragma once
// The character display object: a traced object that shows a character, a
// map object or any figure, either as a 2D animation (a play manager of the
// animation library) or as a 3D model of the model-effect pool held in one
// of the 160 model slots.
// It keeps colour and scale fades, facing and timed turns, the motion
// direction seen from the camera, visibility, depth and shadow, following
// and attachment; from a class row it loads its animation, plays motions in
// four or eight directions and shows the weapons of the character's two
// weapon slots as extra animation layers. Main thread only.

#include <cstdint>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/traceobj/chranm_services.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/model_effect_pool.h"

class clsAnimPlayManager;
class clsGameCamera;
struct stcCharaRecord;

// Two values eased over frames (the shadow's width and depth).
struct stcTween2 {
    float mFramesLeft;
    int32_t mFramesTotal;
    int32_t mCurveKind;
    stcEaseCurve mCurve;
    float mStart[2];
    float mTarget[2];
    float mCurrent[2];

    void mStart2(float a, float b, int32_t frames);
    void mStepFrame();
    void mEval();
};

// A figure's hold on a model of the model-effect pool. The model follows
// the slot's position every update of the pool.
struct stcModelSlot {
    stcModelEffect* mModel;
    stcModelEffect* mModelCopy;
    uint32_t mInUse;
    float mPos[3];
    stcVec4Fade mColour;
    stcVec4Fade mRotation;
    stcVec4Fade mScale;

    // The model while the pool still gives it to this slot; null once the
    // pool has freed it (every model effect is freed at a battle or load
    // reset) or handed it to another owner, so a figure never moves, shows
    // or frees a model that is no longer its own.
    stcModelEffect* mHeldModel() const {
        return mModel != nullptr && mModel->mInUse != 0 && mModel->mHolder == this ? mModel : nullptr;
    }
};

inline constexpr int32_t kModelSlotCount = 160;
extern stcModelSlot g_ModelSlots[kModelSlotCount];

// -1 when entry i is in use (or outside the table).
int32_t gTakeModelSlot(int32_t i, stcModelEffect* model);
bool gIsModelSlotUsed(int32_t i);
void gStepModelSlots();
// The index of the first free entry, -1 when all are in use.
int32_t gCountUsedModelSlots();
void gReleaseModelSlot(stcModelEffect* model);
void gReleaseModelSlotAt(int32_t i);
void gClearModelSlots();

// Angles in whole degrees.
int32_t gNormaliseAngle180(int32_t angle);
int32_t gSnapAngleTo90(int32_t angle);
int32_t gComposeAnimId(int32_t a, int32_t b);
void gDoNothing();
void gIgnoreArgument(void*);
int32_t gReturnZero();
int32_t gReturnOne();

// Projects the object's position to the screen and writes the screen point
// back into it (script effects and popups draw there).
void gProjectObjectToScreen(clsMoveObj* object, const clsGameCamera* camera);

// Layer index (0-15) to the part id of the animation it drives.
int32_t gLayerPartId(int32_t index);

// Offsets of the class row (char.dat) and item row (mitem.dat) fields the
// display reads. The display type byte (0 or 1 a 2D animation, 2 a 3D
// model) has no place in the row's layout: it takes byte 676, which no other
// reader of the row uses (byte 669 is the class spell count).
inline constexpr uint32_t kClassRowAnimeNo = 406;
inline constexpr uint32_t kClassRowHeight = 408;
inline constexpr uint32_t kClassRowWidth = 410;
inline constexpr uint32_t kClassRowModelKind = 444;
inline constexpr uint32_t kClassRowDefaultPose = 668;
inline constexpr uint32_t kClassRowDisplayType = 676;
inline constexpr uint32_t kClassRowAnimFlag = 673;
inline constexpr uint32_t kItemRowWeaponKind = 24;
inline constexpr uint32_t kItemRowPose = 26;
inline constexpr uint32_t kItemRowClassRow = 28;
inline constexpr uint32_t kItemRowAnimeNo = 30;

class ChrAnmObj : public clsTraceObj {
public:
    ChrAnmObj();
    ~ChrAnmObj() override = default;

    uint32_t mGetKindMask() const override { return kKindMoveObj | kKindTraceObj | kKindChrAnmObj; }
    void mGetPosition(float out[3]) override;
    void mOnPositionSet() override;
    void mApplyWorldPosition(const float position[3], const float* matrixOrOffset) override;
    void mGetScale(float out[3]) override;

    // Construction and reset.
    void mInitDisplay();
    void mInitAnimState(uint8_t kind);
    void mReset();
    bool mIsActive() const { return mActive != 0; }
    bool mHas2DAnimation() const { return mAnim != nullptr && mDisplayType != 2; }
    bool mHas3DModel() const { return mModelSlot != nullptr && mDisplayType == 2; }
    uint16_t mGetClassDisplayType() const { return mDisplayType; }
    bool mIsClass5000Group() const { return mClassId >= 5000 && mClassId <= 5002; }
    bool mHasFollowTarget() const { return mFollowTarget != nullptr; }
    ChrAnmObj* mGetFollowTarget() const { return mFollowTarget; }
    void mClearFollowTarget() { mFollowTarget = nullptr; }
    int16_t mGetAnimeVariantWord() const { return mAnimVariant; }
    int32_t mGetShadowMode() const { return mShadowMode; }
    float mGetShadowWidth() const { return mShadowSize.mCurrent[0]; }
    float mGetShadowDepth() const { return mShadowSize.mCurrent[1]; }
    void mSetDelayedMotion(int16_t motion, int16_t frames);

    // Position and transform.
    void mGetAnchorPosition(float out[3]);
    void mSyncDisplayPosition();
    void mMoveDisplayTo(const float v[3], int32_t frames);
    void mMoveDisplayToB(const float v[3], int32_t frames);
    void mMoveDisplayToC(const float v[3], int32_t frames);
    void mSyncModelPosition();
    void mUpdateModel();
    void mCopyLookFrom(const ChrAnmObj& other);
    uint8_t mGetDisplayFlag() const;

    // Colour and scale.
    void mSetColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames);
    void mResetColour(int32_t frames);
    void mSetScale2D(float x, float y, int32_t frames);
    void mSetScale2DSecond(float x, float y, int32_t frames);
    void mSetDisplayScaleFactors(float x, float y, float z);
    void mCopyDisplayScaleFactors(const ChrAnmObj& other);
    void mSetAnimScaleB(float x, float y, int32_t frames);
    void mSetModelScale(float x, float y, float z, int32_t frames);
    void mSetModelRotation(float x, float y, float z, int32_t frames);
    void mSetAnimRotation(float angle, float pivotX, float pivotY, int32_t frames);
    void mAddAnimRotation(float angle, float pivotX, float pivotY, int32_t frames);
    // The 2D animation's two values of transition kind 7 (its offset, 16 bits
    // each), at once or over frames; the add form moves them by (a, b) at once.
    void mSetAnimTransition7(int32_t a, int32_t b, int32_t frames);
    void mAddAnimTransition7(int32_t a, int32_t b);
    void mTweenShadowSize(float w, float d, int32_t frames);
    void mSetAnimSpeed(float factor);
    void mSetShadowSize(float s);
    void mSetShadowSize2(float w, float d);

    // Facing (degrees).
    void mSetFacing(int32_t angle);
    void mTurnTo(int32_t angle);
    void mTurnToInFrames(int32_t angle, int32_t frames);
    void mTurnToDirect(int32_t angle, int32_t frames);
    int32_t mTurnToward(float x, float z);
    void mNormaliseTargetFacing();
    int32_t mGetFacingDirection() const;
    int32_t mGetTurnQuarter() const;
    int32_t mGetDiagonalDirection(const clsGameCamera* camera) const;
    int32_t mGetKeypadDirection(const clsGameCamera* camera) const;
    void mStepTurn(const clsGameCamera* camera);

    // Motion direction.
    void mResolveDirection(const clsGameCamera* camera);
    void mResolveDirectionMode1(const clsGameCamera* camera);
    void mResolveDirection8(const clsGameCamera* camera);
    void mResolveDirection4(const clsGameCamera* camera);
    void mRefreshMotion(const clsGameCamera* camera);

    // Visibility, depth and shadow.
    void mSetVisible(uint8_t on);
    void mSetVisibleQuiet(uint8_t on);
    bool mIsPartShown(int32_t part) const;
    bool mIsPartShownAt(int32_t index) const;
    void mUpdateDepthAndShadow(float value);
    void mRefreshDepth() { mUpdateDepthAndShadow(mDepthValue); }
    void mSetDepthBias(float bias);
    void mSetDepthValue(float value, bool apply);
    void mStoreHomePosition();
    void mSetHomePosition(float x, float y, float z, int16_t facing);
    void mSetSavedPosition(float x, float y, float z, int16_t facing);
    void mSetAttachTarget(ChrAnmObj* target, int16_t facingOffset, int32_t depthOffset);
    void mClearAttachTarget();

    // Per frame.
    int32_t mStepLifetime();
    void mStepAnimation();
    void mStopMotion(bool keepVertical) { mResetMotion(keepVertical); }
    void mUpdateDisplay(const clsGameCamera* camera, int32_t flag);
    void mUpdateFollow();

    // Class set-up.
    void mSetClass(int32_t classId, int32_t pose, int32_t variant, bool keep, bool request, bool placeholder);
    void mSetClassAndKeep(int32_t classId, int32_t pose, int32_t variant, bool request) {
        mSetClass(classId, pose, variant, true, request, true);
    }
    void mCopyDisplayFrom(const ChrAnmObj& other);
    void mSetItemDisplay(int32_t itemId);
    void mCreateAnimation(int32_t number, int32_t pose, int32_t motion);
    void mSetAnimation(int32_t number, int32_t pose, int32_t motion);
    int32_t mAttachModel(int32_t kind, int32_t number);
    int32_t mAttachClassModel(int32_t classId, int32_t pose);
    void mShowFallenModel();
    void mAttachModelByNumber(int32_t number, int32_t pose);
    void mSetPose(int32_t pose);
    void mLoadClassDisplay(int32_t pose, int32_t variant, bool keep, bool request, bool placeholder);
    void mStartBodyAnimation(bool keep);
    void mApplyBodyAnimation();
    void mRebuildAnimation();

    // Motions.
    void mRequestMotion(int16_t code);
    int32_t mSetMotion(const clsGameCamera* camera, int16_t code, bool restart, int32_t frames);
    int32_t mPlayMotionId(int16_t id, bool restart, int32_t frames);
    void mSetIdleMotion();
    void mSetBasicMotion(int32_t value);
    int16_t mGetBaseMotion() const { return mDisplayType == 1 ? 0 : 10; }
    int16_t mGetAnimeVariant() const;

    // Animation loading.
    bool mIsBodyAnimLoading() const { return mBodyTicket != -1; }
    bool mIsWeaponAnimLoading() const { return mWeaponTickets[0] != -1 || mWeaponTickets[1] != -1; }
    void mClearLoadTickets();
    void mPollAnimLoads();
    void mLoadWeaponModel(int32_t slot);
    void mLoadWeaponModels();
    void mLoadWeaponModelsAndWait();

    // Layers.
    void mSetLayerVisible(int32_t index, bool on);
    void mSetLayerAnimation(int32_t index, int32_t anim, int32_t variant);
    void mSetWeaponLayerById(int32_t anim, int32_t variant, int32_t partId);
    void mShowOnlyLayer(int32_t mode, int32_t anim, int32_t variant, int32_t partId);
    void mShowWeaponPart21(int32_t anim);
    void mHideWeaponLayers(bool reapply);
    void mSetWeaponLayers(bool keep);
    void mApplyWeaponLayer(int32_t slot, bool keep);
    void mUpdateWeaponDirection();

    const uint8_t* mGetClassRow() const;

    ChrAnmObj* mFollowTarget;
    float mFollowDistance;
    float mFollowSpeed;
    int32_t mFollowDelay;
    int32_t mFollowHopTimer;
    clsAnimPlayManager* mAnim;
    stcModelSlot* mModelSlot;
    int32_t mBodyTicket;
    int32_t mWeaponTickets[2];
    int16_t mAnimVariant;
    int16_t mPendingMotion;
    uint8_t mLayersForcedHidden;
    int32_t mWeaponPartCheck;
    stcCharaRecord* mRecord;
    uint8_t mDisplayKind;  // 0 none, 1 2D animation, 2 3D model
    int32_t mWeaponSetSwap;
    float mDepthBias;
    float mDepthValue;
    int32_t mShadowMode;
    stcTween2 mShadowSize;
    float mLeanTurn[5];
    int16_t mModelNumber;
    int16_t mAnimNumberInUse;
    int16_t mClassId;
    int16_t mPose;
    int16_t mWord20;
    int16_t mMotionId;
    int16_t mAppliedMotionId;
    int16_t mMotionCode;
    int16_t mRemoveTimer;
    int16_t mMotionTimer;
    int16_t mDelayedTimer;
    int16_t mDelayedMotion;
    int16_t mFacing;
    int16_t mNormTurnTarget;
    int16_t mTurnLeft;
    int16_t mTurnTotal;
    int16_t mTurnTarget;
    int16_t mTurnStart;
    int16_t mDirSector;
    int16_t mSavedFacing;
    int16_t mHomeFacing;
    int16_t mWeaponSector;
    int16_t mEasing;
    int16_t mEasingWord;
    int32_t mEasingWord2;
    uint16_t mClassRow;
    uint16_t mDisplayType;
    int16_t mLiftFacingOffset;
    uint8_t mVisible;
    uint8_t mDirMode;
    uint8_t mActive;
    uint8_t mModel220Lock;
    uint8_t mDepthLock;
    uint8_t mAttackType;
    int16_t mCarriedBy;
    int16_t mCarrying;
    int16_t mThreeWords[3];
    float mHomePos[3];
    float mSavedPos[3];
    int16_t mCellX, mCellZ, mUnitIndex;
    uint8_t mFrameOffset;
    stcVec4Fade mScaleFade;
    float mDisplayScale[4];
    ChrAnmObj* mAttachTarget;
    int32_t mCustomScale;
    uint8_t mKeepPlaceWhileWaiting;
    int16_t mFacingOffset;
    int32_t mDepthOffset;
    float mClassHeight, mClassWidth;
    uint8_t mModel220Switch;
    int32_t mDepth;
    uint8_t mLayerHidden[16];
    // The depth bias's two terrain probes, kept while the camera quarter
    // (-1: none yet) and the position stay as they were.
    int32_t mDepthProbeQuadrant = -1;
    float mDepthProbes[2] = {};
    float mDepthProbePos[3] = {};
    // What the script commands set for the drawing code: the size flag
    // (scaled with the script's scale factors), two display bytes, the
    // follow values, the draw order, the two eased display factors and, for
    // units, the hover flag.
    uint8_t mSizeFlag = 0;
    int8_t mDisplayBytes[2] = {0, 0};
    int16_t mFollowValues[2] = {0, 0};
    int32_t mDrawOrder = 0;
    stcTween2 mDisplayFactors = {};
    uint8_t mHover = 0;

private:
    void mReleaseAnim();
    void mReleaseModel();
    void mFinishDirection(int32_t sector, int32_t variant);
    void mApplyModelRotation();
    void mHideRange(int32_t first, int32_t last, bool touch);
    void mShowLayerFlags();
    void mBodyParts(int32_t n, int32_t pose);
    // Takes a manager when there is none; false (reported once) when the
    // pool is dry.
    bool mEnsureManager();
    bool mPoolDryReported;
};

// The walk test of a follower's move (dx, dz): while it is near its target
// (the flag), a move whose end lies in a map cell of non-zero attribute
// (a closed cell, or outside the loaded map) is blocked, as the walking
// cursor's probe is (a step within its own cell never is); a follower left far behind is never blocked, so it
// always catches up. Without a loaded map nothing blocks.
bool gFollowerWalkBlocked(const ChrAnmObj* object, float dx, float dz, bool near);

// The place-near rule and the cursor through these hooks (the battle unit's
// and the cursor's); none means nothing placed.
struct stcFollowHooks {
    void (*mPlaceNearTarget)(ChrAnmObj* object);
    // The map cursor's position; false without a cursor.
    bool (*mCursorPosition)(float out[3]);
};
extern stcFollowHooks g_FollowHooks;
