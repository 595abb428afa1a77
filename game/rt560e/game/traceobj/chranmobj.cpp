#include "game/rt560e/game/traceobj/chranmobj.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/task.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

// An angle in degrees; one a script left not finite (or too large for the
// whole degrees the directions are turned to) counts as 0.
float Degrees(float radians) {
    const float degrees = radians / kDegToRad;
    return std::isfinite(degrees) && std::fabs(degrees) < 1.0e9f ? degrees : 0.0f;
}

// The camera's yaw and the second angle the four-direction mode takes off it
// (its tilt), in degrees.
float CameraYaw(const clsGameCamera* camera) { return camera != nullptr ? Degrees(camera->mFinalAngles[1]) : 0.0f; }
float CameraSecond(const clsGameCamera* camera) {
    return camera != nullptr ? Degrees(camera->mTiltOffsets[1]) : 0.0f;
}

int32_t Mod360(int32_t v) {
    v %= 360;
    return v < 0 ? v + 360 : v;
}

int32_t FacingNormalise(int32_t angle) {
    if (angle > 180) return Mod360(angle - 181) - 179;
    if (angle < -179) return 180 - Mod360(-angle - 180);
    return angle;
}

int32_t ShortestTurn(int32_t from, int32_t to) {
    int32_t d = Mod360(to - from);
    if (d > 180) d -= 360;
    return d;
}

}  // namespace

// ---------------------------------------------------------------- small helpers

int32_t gNormaliseAngle180(int32_t angle) {
    const int32_t b = ((std::abs(angle) + 180) / 360) * 360;
    if (angle < -180) return angle + b;
    if (angle > 180) return angle - b;
    return angle;
}

int32_t gSnapAngleTo90(int32_t angle) {
    const int32_t n = gNormaliseAngle180(angle);
    const int32_t magnitude = std::abs(n);
    const int32_t rest = magnitude % 90;
    int32_t snapped = magnitude - rest;
    if (rest >= 46) snapped += 90;
    return n < 0 ? -snapped : snapped;
}

int32_t gComposeAnimId(int32_t a, int32_t b) {
    const int32_t value = static_cast<int8_t>(a) * 100 + static_cast<uint8_t>(b) + 9;
    return static_cast<int16_t>(value & 0xFFFF);
}

void gDoNothing() {}
void gIgnoreArgument(void*) {}
int32_t gReturnZero() { return 0; }
int32_t gReturnOne() { return 1; }

int32_t gLayerPartId(int32_t index) {
    if (index == 0) return 1;
    if (index >= 1 && index <= 7) return 10 + index - 1;
    if (index == 8) return 21;
    if (index >= 9 && index <= 15) return 110 + index - 9;
    return -1;
}

// ---------------------------------------------------------------- two-value tween

void stcTween2::mEval() {
    float p = 1.0f;
    if (mFramesLeft != 0.0f && mFramesTotal != 0) p = 1.0f - mFramesLeft / static_cast<float>(mFramesTotal);
    float e = p;
    if (mCurveKind == 1) e = gEaseLinearClamp(&mCurve, p);
    else if (mCurveKind == 2) e = mCurve.mEval(p);
    const float rest = 1.0f - e;
    for (int i = 0; i < 2; ++i) mCurrent[i] = rest == 0.0f ? mTarget[i] : mTarget[i] + (mStart[i] - mTarget[i]) * rest;
}

void stcTween2::mStart2(float a, float b, int32_t frames) {
    mStart[0] = mCurrent[0];
    mStart[1] = mCurrent[1];
    mTarget[0] = a;
    mTarget[1] = b;
    mCurveKind = 1;
    mFramesLeft = static_cast<float>(frames);
    mFramesTotal = frames;
    mEval();
}

void stcTween2::mStepFrame() {
    if (mFramesLeft > 1.0f) {
        mFramesLeft -= 1.0f;
    } else {
        mFramesLeft = 0.0f;
        mCurveKind = 0;
    }
}

// ---------------------------------------------------------------- model slots

stcModelSlot g_ModelSlots[kModelSlotCount];

int32_t gTakeModelSlot(int32_t i, stcModelEffect* model) {
    if (i < 0 || i >= kModelSlotCount || g_ModelSlots[i].mInUse != 0) return -1;
    stcModelSlot& slot = g_ModelSlots[i];
    slot.mModel = slot.mModelCopy = model;
    slot.mInUse = 1;
    gVec4FadeStart(&slot.mRotation, 0, 0, 0, 0, 0);
    gVec4FadeStart(&slot.mColour, 100, 100, 100, 100, 0);
    return i;
}

bool gIsModelSlotUsed(int32_t i) { return i >= 0 && i < kModelSlotCount && g_ModelSlots[i].mInUse != 0; }

namespace {

// A running scale or colour fade of a model slot steps, and its values reach
// the model.
void StepScaleAndColour(stcModelSlot& slot, stcModelEffect* model) {
    if (slot.mScale.mFramesLeft > 0) {
        gVec4FadeStep(&slot.mScale);
        if (model != nullptr) std::memcpy(model->mModel.mScale, slot.mScale.mCurrent, sizeof model->mModel.mScale);
    }
    if (slot.mColour.mFramesLeft > 0) {
        gVec4FadeStep(&slot.mColour);
        if (model != nullptr) std::memcpy(model->mModel.mColour, slot.mColour.mCurrent, sizeof model->mModel.mColour);
    }
}

}  // namespace

void gStepModelSlots() {
    for (stcModelSlot& slot : g_ModelSlots) {
        if (slot.mInUse == 0) continue;
        stcModelEffect* model = slot.mHeldModel();
        StepScaleAndColour(slot, model);
        if (slot.mRotation.mFramesLeft > 0) {
            gVec4FadeStep(&slot.mRotation);
            if (model != nullptr)
                std::memcpy(model->mModel.mRotation, slot.mRotation.mCurrent, sizeof model->mModel.mRotation);
        }
    }
}

int32_t gCountUsedModelSlots() {
    for (int32_t i = 0; i < kModelSlotCount; ++i)
        if (g_ModelSlots[i].mInUse == 0) return i;
    return -1;
}

void gReleaseModelSlotAt(int32_t i) {
    if (i < 0 || i >= kModelSlotCount) return;
    stcModelSlot& slot = g_ModelSlots[i];
    gModelEffectSlotReset(slot.mHeldModel());
    slot = stcModelSlot{};
}

void gReleaseModelSlot(stcModelEffect* model) {
    if (model == nullptr) return;
    for (int32_t i = 0; i < kModelSlotCount; ++i) {
        if (g_ModelSlots[i].mModel == model) {
            gReleaseModelSlotAt(i);
            return;
        }
    }
}

void gClearModelSlots() {
    for (stcModelSlot& slot : g_ModelSlots) {
        if (stcModelEffect* model = slot.mHeldModel()) {
            // The pool frees it at its next update.
            model->mState = 3;
            model->mHolder = nullptr;
        }
        slot = stcModelSlot{};
    }
}

// ---------------------------------------------------------------- construction

stcFollowHooks g_FollowHooks = {};

ChrAnmObj::ChrAnmObj() {
    char* first = reinterpret_cast<char*>(&mFollowTarget);
    char* end = reinterpret_cast<char*>(&mLayerHidden) + sizeof mLayerHidden;
    std::memset(first, 0, static_cast<size_t>(end - first));
    mPoolDryReported = false;
    mResetTrace();
    mInitDisplay();
}

void ChrAnmObj::mInitDisplay() {
    mResetTrace();
    mBodyTicket = -1;
    mWeaponTickets[0] = mWeaponTickets[1] = -1;
    mAnim = nullptr;
    mModelSlot = nullptr;
    mAttachTarget = nullptr;
    mFollowTarget = nullptr;
    mPendingMotion = 0;
    for (float& f : mDisplayScale) f = 1.0f;
    mWeaponSetSwap = 0;
    mCustomScale = 0;
    std::memset(mLayerHidden, 0, sizeof mLayerHidden);
    mLayersForcedHidden = 0;
    mWeaponPartCheck = 0;
}

void ChrAnmObj::mInitAnimState(uint8_t kind) {
    mResetMoveState();
    mDisplayKind = kind;
    mActive = 1;
    mVisible = 1;
    mAnimVariant = 0;
    mShadowMode = 1;
    mDepthBias = mDepthValue = 0.0f;
    mDepth = 0;
    mShadowSize.mStart2(5.0f, 5.0f, 0);
    mDirMode = 1;
    mMotionCode = 0;
    mRemoveTimer = 0;
    mMotionTimer = 0;
    mWord20 = 20;
    mEasing = 0;
    mEasingWord = -1;
    mCarriedBy = mCarrying = -1;
    mThreeWords[0] = 1;
    mThreeWords[1] = 0;
    mThreeWords[2] = -1;
    for (float& f : mLeanTurn) f = 0.0f;
    mDepthLock = 0;
    mWeaponPartCheck = 0;
    gVec4FadeStart(&mScaleFade, 100, 100, 100, 0, 0);
}

void ChrAnmObj::mReleaseAnim() {
    if (mAnim != nullptr) anmReleasePlayManager(mAnim);
    mAnim = nullptr;
}

void ChrAnmObj::mReleaseModel() {
    // The figure's own entry: after a reset of the pool another entry may
    // name the same model.
    for (int32_t i = 0; mModelSlot != nullptr && i < kModelSlotCount; ++i) {
        if (&g_ModelSlots[i] == mModelSlot) gReleaseModelSlotAt(i);
    }
    mModelSlot = nullptr;
}

void ChrAnmObj::mReset() {
    mReleaseLinks();
    mBodyTicket = -1;
    mWeaponTickets[0] = mWeaponTickets[1] = -1;
    mPendingMotion = 0;
    mActive = 0;
    mAnimNumberInUse = 0;
    mClassId = 0;
    mModelNumber = 0;
    mThreeWords[0] = 1;
    mThreeWords[1] = 0;
    mThreeWords[2] = -1;
    mAttachTarget = nullptr;
    mDisplayType = 0;
    mReleaseAnim();
    mReleaseModel();
    mLayersForcedHidden = 0;
    mWeaponPartCheck = 0;
    mPoolDryReported = false;
    mInitDisplay();
}

void ChrAnmObj::mSetDelayedMotion(int16_t motion, int16_t frames) {
    mDelayedMotion = motion;
    mDelayedTimer = frames;
}

bool ChrAnmObj::mEnsureManager() {
    if (mAnim != nullptr) return true;
    mAnim = anmCreatePlayManager();
    if (mAnim != nullptr) {
        mPoolDryReported = false;
        return true;
    }
    // The figure goes on without a 2D display; the log says so once.
    if (!mPoolDryReported) {
        std::fprintf(stderr, "ChrAnmObj: no free play manager for class %d; it is shown without a 2D animation\n",
                     mClassId);
        mPoolDryReported = true;
    }
    return false;
}

// ---------------------------------------------------------------- position

void ChrAnmObj::mGetPosition(float out[3]) {
    if (mAnim != nullptr && mAnim->mGetParent() != nullptr) {
        clsAnimPlayManager* top = mAnim;
        while (top->mGetParent() != nullptr) top = top->mGetParent();
        top->mUpdateTransform();
        mAnim->mGetWorldPosition(out);
        return;
    }
    clsMoveObj::mGetPosition(out);
}

void ChrAnmObj::mGetAnchorPosition(float out[3]) {
    if (mAnim != nullptr && mAnim->mGetParent() != nullptr) {
        mAnim->mGetWorldPosition(out);
        return;
    }
    clsMoveObj::mGetPosition(out);
}

void ChrAnmObj::mSyncDisplayPosition() {
    if (mAnim != nullptr) mAnim->mSetPosition(mPos, 0);
    if (mModelSlot != nullptr) std::memcpy(mModelSlot->mPos, mPos, sizeof mModelSlot->mPos);
}

void ChrAnmObj::mOnPositionSet() {
    mSyncDisplayPosition();
    clsTraceObj::mOnPositionSet();
}

void ChrAnmObj::mApplyWorldPosition(const float*, const float*) { mSyncDisplayPosition(); }

void ChrAnmObj::mGetScale(float out[3]) {
    if (mCustomScale != 0) {
        out[0] = mScaleFade.mCurrent[0];
        out[1] = mScaleFade.mCurrent[1];
        out[2] = mScaleFade.mCurrent[2];
        return;
    }
    out[0] = out[1] = out[2] = 1.0f;
}

void ChrAnmObj::mMoveDisplayTo(const float v[3], int32_t frames) {
    if (frames == 0) {
        mOnPositionSet();
        return;
    }
    if (mAnim != nullptr) mAnim->mSetPosition(v, frames);
}

void ChrAnmObj::mMoveDisplayToB(const float v[3], int32_t frames) { mMoveDisplayTo(v, frames); }
void ChrAnmObj::mMoveDisplayToC(const float v[3], int32_t frames) { mMoveDisplayTo(v, frames); }

void ChrAnmObj::mSyncModelPosition() {
    if (mModelSlot != nullptr) std::memcpy(mModelSlot->mPos, mPos, sizeof mModelSlot->mPos);
}

void ChrAnmObj::mCopyLookFrom(const ChrAnmObj& other) {
    mRecord = other.mRecord;
    mDisplayKind = other.mDisplayKind;
    mDirMode = other.mDirMode;
    mWeaponTickets[0] = other.mWeaponTickets[0];
    mWeaponTickets[1] = other.mWeaponTickets[1];
    if (mDisplayType == 0) {
        mApplyWeaponLayer(0, false);
        mApplyWeaponLayer(1, false);
    }
    mSetFacing(other.mTurnTarget);
    mNormTurnTarget = other.mNormTurnTarget;
    mCopyDisplayScaleFactors(other);
    mSetScale2D(other.mScaleFade.mCurrent[0], other.mScaleFade.mCurrent[1], 0);
}

uint8_t ChrAnmObj::mGetDisplayFlag() const {
    return mDisplayKind == 1 && mAnim != nullptr ? mAnim->drawClass : 0;
}

void gProjectObjectToScreen(clsMoveObj* object, const clsGameCamera* camera) {
    if (object == nullptr) return;
    const float point[4] = {object->mPos[0], object->mPos[1], object->mPos[2], 1.0f};
    float p[4];
    gWorldToScreen(p, point);
    const float d = camera != nullptr ? static_cast<float>(camera->mDistance) : 750.0f;
    // The scale is a whole-number quotient; for a camera nearer than 750 it
    // is 0, and the offset is then taken as at scale 1 rather than divided
    // by zero.
    int32_t s = static_cast<int32_t>((750.0f - d) / 4.5f + d) / 750;
    if (s == 0) s = 1;
    object->mPos[0] = std::trunc(p[0] - 48.0f / static_cast<float>(s));
    object->mPos[1] = -12.0f - std::trunc(p[1] - 720.0f);
    object->mPos[2] = std::trunc(p[2] - 15.0f);
}

// ---------------------------------------------------------------- colour and scale

void ChrAnmObj::mSetColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    if (mDisplayKind == 1) {
        if (mAnim == nullptr) return;
        const uint32_t packed = uint32_t(b & 0xFF) << 24 | uint32_t(g & 0xFF) << 16 | uint32_t(r & 0xFF) << 8 |
                                uint32_t(a & 0xFF);
        mAnim->mSetColour(packed, frames);
        return;
    }
    if (mDisplayKind != 2 || mModelSlot == nullptr) return;
    gVec4FadeStart(&mModelSlot->mColour, r * 100.0f / 128.0f, g * 100.0f / 128.0f, b * 100.0f / 128.0f,
                   a * 100.0f / 128.0f, static_cast<float>(frames));
    if (stcModelEffect* model = frames == 0 ? mModelSlot->mHeldModel() : nullptr)
        std::memcpy(model->mModel.mColour, mModelSlot->mColour.mCurrent, sizeof model->mModel.mColour);
}

void ChrAnmObj::mResetColour(int32_t frames) { mSetColour(128, 128, 128, 128, frames); }

void ChrAnmObj::mSetScale2D(float x, float y, int32_t frames) {
    if (mAnim == nullptr) return;
    gVec4FadeStart(&mScaleFade, x * 100.0f, y * 100.0f, x * 100.0f, 0, static_cast<float>(frames));
    mAnim->mSetScale(x * mDisplayScale[0], y * mDisplayScale[1], frames);
}

void ChrAnmObj::mSetScale2DSecond(float x, float y, int32_t frames) {
    if (mAnim == nullptr) return;
    gVec4FadeStart(&mScaleFade, x * 100.0f, y * 100.0f, x * 100.0f, 0, static_cast<float>(frames));
    mAnim->mSetScale2(x, y, frames);
}

void ChrAnmObj::mSetDisplayScaleFactors(float x, float y, float z) {
    mDisplayScale[0] = x;
    mDisplayScale[1] = y;
    mDisplayScale[2] = z;
}

void ChrAnmObj::mCopyDisplayScaleFactors(const ChrAnmObj& other) {
    std::memcpy(mDisplayScale, other.mDisplayScale, sizeof mDisplayScale);
}

void ChrAnmObj::mSetAnimScaleB(float x, float y, int32_t frames) {
    if (mAnim != nullptr) mAnim->mSetScale2(x, y, frames);
}

void ChrAnmObj::mSetModelScale(float x, float y, float z, int32_t frames) {
    if (mDisplayKind != 2 || mModelSlot == nullptr) return;
    gVec4FadeStart(&mScaleFade, x, y, z, 0, static_cast<float>(frames));
    if (mModelSlot->mInUse == 0) return;
    gVec4FadeStart(&mModelSlot->mScale, x, y, z, 0, static_cast<float>(frames));
    if (stcModelEffect* model = frames == 0 ? mModelSlot->mHeldModel() : nullptr)
        std::memcpy(model->mModel.mScale, mModelSlot->mScale.mCurrent, sizeof model->mModel.mScale);
}

void ChrAnmObj::mApplyModelRotation() {
    stcModelEffect* model = mModelSlot != nullptr ? mModelSlot->mHeldModel() : nullptr;
    if (model == nullptr) return;
    const stcVec4Fade& r = mModelSlot->mRotation;
    model->mModel.mRotation[0] = r.mCurrent[0];
    model->mModel.mRotation[1] = mFacing * kDegToRad + r.mCurrent[1];
    model->mModel.mRotation[2] = r.mCurrent[2];
}

void ChrAnmObj::mSetModelRotation(float x, float y, float z, int32_t frames) {
    if (mDisplayKind != 2 || mModelSlot == nullptr) return;
    constexpr float kPercentRadians = 1.7453f;
    gVec4FadeStart(&mModelSlot->mRotation, x * kPercentRadians, y * kPercentRadians, z * kPercentRadians, 0,
                   static_cast<float>(frames));
    mApplyModelRotation();
}

void ChrAnmObj::mSetAnimRotation(float angle, float pivotX, float pivotY, int32_t frames) {
    if (mAnim != nullptr) mAnim->mSetRotation(angle, pivotX, pivotY, frames);
}

void ChrAnmObj::mAddAnimRotation(float angle, float pivotX, float pivotY, int32_t frames) {
    if (mAnim != nullptr) mAnim->mSetRotation(static_cast<float>(mAnim->rotation) + angle, pivotX, pivotY, frames);
}

void ChrAnmObj::mSetAnimTransition7(int32_t a, int32_t b, int32_t frames) {
    if (mAnim != nullptr) mAnim->mSetOffset(static_cast<int16_t>(a), static_cast<int16_t>(b), frames);
}

void ChrAnmObj::mAddAnimTransition7(int32_t a, int32_t b) {
    if (mAnim != nullptr) mSetAnimTransition7(mAnim->offsetX + a, mAnim->offsetY + b, 0);
}

void ChrAnmObj::mTweenShadowSize(float w, float d, int32_t frames) { mShadowSize.mStart2(w * 5.0f, d * 5.0f, frames); }

void ChrAnmObj::mSetAnimSpeed(float factor) {
    if (mAnim == nullptr) return;
    mAnim->speed = static_cast<int32_t>(factor * 65536.0f);
    if (mAnim->item != nullptr) mAnim->item->mSetSpeed(mAnim->speed);
}

void ChrAnmObj::mSetShadowSize(float s) { mShadowSize.mStart2(s * 5.0f, s * 5.0f, 0); }
void ChrAnmObj::mSetShadowSize2(float w, float d) { mShadowSize.mStart2(w * 5.0f, d * 5.0f, 0); }

// ---------------------------------------------------------------- facing

void ChrAnmObj::mSetFacing(int32_t angle) {
    mFacing = static_cast<int16_t>(FacingNormalise(angle));
    mTurnTarget = mFacing;
    mTurnLeft = mTurnTotal = 0;
    if (mDisplayKind == 2) mApplyModelRotation();
}

void ChrAnmObj::mTurnToInFrames(int32_t angle, int32_t frames) {
    const int32_t d = ShortestTurn(mFacing, angle);
    if (frames <= 0) {
        mSetFacing(mFacing + d);
        return;
    }
    mTurnStart = mFacing;
    mTurnTarget = static_cast<int16_t>(mFacing + d);
    mTurnLeft = mTurnTotal = static_cast<int16_t>(frames);
}

void ChrAnmObj::mTurnTo(int32_t angle) {
    const int32_t d = ShortestTurn(mFacing, angle);
    mTurnToInFrames(angle, std::abs(d) / 15);
}

void ChrAnmObj::mTurnToDirect(int32_t angle, int32_t frames) {
    if (frames <= 0) {
        mSetFacing(angle);
        return;
    }
    mTurnStart = mFacing;
    mTurnTarget = static_cast<int16_t>(angle);
    mTurnLeft = mTurnTotal = static_cast<int16_t>(frames);
}

int32_t ChrAnmObj::mTurnToward(float x, float z) {
    const int32_t angle = static_cast<int32_t>(gAtan2Deg(x - mPos[0], z - mPos[2]));
    mTurnTo(angle);
    return angle;
}

void ChrAnmObj::mNormaliseTargetFacing() { mNormTurnTarget = static_cast<int16_t>(gNormaliseAngle180(mTurnTarget)); }

namespace {

int32_t FacingQuarter(int32_t f) {
    if (f >= -135 && f <= -46) return 3;
    if (f >= 45 && f <= 134) return 1;
    if (f >= -45 && f <= 44) return 0;
    return 2;
}

int32_t ScreenAngle(const clsGameCamera* camera, int32_t facing) {
    return Mod360(static_cast<int32_t>(CameraYaw(camera) + static_cast<float>(facing) + 180.0f + 22.0f));
}

}  // namespace

int32_t ChrAnmObj::mGetFacingDirection() const { return FacingQuarter(mFacing); }

int32_t ChrAnmObj::mGetTurnQuarter() const { return FacingQuarter(mTurnLeft > 0 ? mTurnTarget : mFacing); }

int32_t ChrAnmObj::mGetDiagonalDirection(const clsGameCamera* camera) const {
    static const int32_t kDirections[4] = {1, 7, 9, 3};
    return kDirections[ScreenAngle(camera, mFacing) / 90];
}

int32_t ChrAnmObj::mGetKeypadDirection(const clsGameCamera* camera) const {
    static const int32_t kDirections[8] = {2, 1, 4, 7, 8, 9, 6, 3};
    return kDirections[ScreenAngle(camera, mFacing) / 45];
}

void ChrAnmObj::mStepTurn(const clsGameCamera* camera) {
    if (mTurnLeft > 1) {
        --mTurnLeft;
        const int32_t start = mTurnStart, target = mTurnTarget;
        const int32_t total = mTurnTotal != 0 ? mTurnTotal : 1;
        mFacing = static_cast<int16_t>(gNormaliseAngle180(start + (target - start) * (total - mTurnLeft) / total));
    } else if (mTurnTarget != mFacing) {
        mFacing = mTurnTarget = static_cast<int16_t>(gNormaliseAngle180(mTurnTarget));
        mTurnLeft = mTurnTotal = 0;
    }
    mResolveDirection(camera);
}

// ---------------------------------------------------------------- direction

void ChrAnmObj::mFinishDirection(int32_t sector, int32_t variant) {
    mDirSector = static_cast<int16_t>(sector);
    const int32_t code = mMotionCode;
    if (variant > 0) mMotionId = static_cast<int16_t>(code * 10 + variant);
    else if (variant < 0) mMotionId = static_cast<int16_t>(-(code * 10 - variant));
    else mMotionId = static_cast<int16_t>(code * 10);
    mFrameOffset = g_ChrAnmGameState.mStagger != 0 ? static_cast<uint8_t>(mUnitIndex / 4) : 0;
}

void ChrAnmObj::mResolveDirectionMode1(const clsGameCamera* camera) {
    static const int32_t kVariants[4] = {1, 7, -7, -1};
    const int32_t a = Mod360(
        static_cast<int32_t>(CameraYaw(camera) - CameraSecond(camera) + static_cast<float>(mFacing) + 562.0f));
    mFinishDirection(a / 90, kVariants[a / 90]);
}

void ChrAnmObj::mResolveDirection8(const clsGameCamera* camera) {
    static const int32_t kVariants[8] = {2, 1, 4, 7, 8, -7, -4, -1};
    const int32_t a = Mod360(static_cast<int32_t>(CameraYaw(camera) + static_cast<float>(mFacing) + 562.0f));
    mFinishDirection(a / 45, kVariants[a / 45]);
}

void ChrAnmObj::mResolveDirection4(const clsGameCamera* camera) {
    static const int32_t kVariants[4] = {1, 7, -7, 3};
    const int32_t a = Mod360(static_cast<int32_t>(CameraYaw(camera) + static_cast<float>(mFacing) + 562.0f));
    mFinishDirection(a / 90, kVariants[a / 90]);
}

void ChrAnmObj::mResolveDirection(const clsGameCamera* camera) {
    if (mDirMode == 1 || mMotionCode == 8) mResolveDirectionMode1(camera);
    else if (mDirMode == 2) mResolveDirection8(camera);
    else if (mDirMode == 4) mResolveDirection4(camera);
    mUpdateWeaponDirection();
}

void ChrAnmObj::mRefreshMotion(const clsGameCamera* camera) {
    mResolveDirection(camera);
    mUpdateWeaponDirection();
    if (mAnim != nullptr && mDisplayType != 2) mAnim->mChangeAnimation(mMotionId, true, 0);
}

// ---------------------------------------------------------------- visibility, depth, shadow

void ChrAnmObj::mSetVisible(uint8_t on) {
    const int32_t shownShadow = gCheckGameFlag(3599) != 0 ? 3 : 1;
    if (mDisplayKind == 1 && mAnim != nullptr) {
        if (on != 0) {
            mVisible = 1;
            mShadowMode = shownShadow;
            mAnim->mPlay(0);
            mAnim->mSetVisible(1);
            mAnim->mApplyVisible();
            mResolveDirection(&g_GameCamera);
            if (mDisplayType != 2) {
                mAnim->mChangeAnimation(mMotionId, true, 0);
                mAppliedMotionId = mMotionId;
            }
        } else {
            mVisible = 0;
            mShadowMode = 0;
            mAnim->mSetVisible(0);
            mAnim->mApplyVisible();
            mAnim->mStop();
            mAnim->shadowWidth = mAnim->shadowDepth = 0.0f;
        }
        return;
    }
    if (mDisplayKind != 2) return;
    stcModelEffect* model = mModelSlot != nullptr ? mModelSlot->mHeldModel() : nullptr;
    if (on == 0) {
        mVisible = 0;
        mShadowMode = 0;
        if (model != nullptr) model->mModel.mVisible = 0;
    } else if (on == 1) {
        mVisible = 1;
        mShadowMode = shownShadow;
        if (model != nullptr) model->mModel.mVisible = 1;
    }
}

void ChrAnmObj::mSetVisibleQuiet(uint8_t on) {
    if (mDisplayKind == 1 && mAnim != nullptr) {
        mVisible = on != 0 ? 1 : 0;
        mShadowMode = on != 0 ? 1 : 0;
        mAnim->mSetVisible(mVisible);
        mAnim->mApplyVisible();
        if (on == 0) mAnim->shadowWidth = mAnim->shadowDepth = 0.0f;
        return;
    }
    if (mDisplayKind != 2) return;
    mVisible = on != 0 ? 1 : 0;
    mShadowMode = on != 0 ? 1 : 0;
    if (stcModelEffect* model = mModelSlot != nullptr ? mModelSlot->mHeldModel() : nullptr)
        model->mModel.mVisible = mVisible;
}

bool ChrAnmObj::mIsPartShown(int32_t part) const {
    if (mAnim == nullptr) return false;
    for (const stcAnmPartEntry& e : mAnim->parts)
        if ((e.part & 0x7FFF) == part) return (e.part & 0x8000) != 0;
    return false;
}

bool ChrAnmObj::mIsPartShownAt(int32_t index) const {
    if (mAnim == nullptr || index < 0 || index >= kAnmPartCount) return false;
    return (mAnim->parts[index].part & 0x8000) != 0;
}

void ChrAnmObj::mUpdateDepthAndShadow(float v) {
    if (gIsGamePaused() || mActive == 0 || mVisible == 0 || (mRemoveTimer & 1) != 0) return;
    mDepthValue = v;
    const float targetBias = mAttachTarget != nullptr ? mAttachTarget->mDepthBias : 0.0f;
    if (mDisplayKind == 2 && mModelSlot != nullptr) {
        float b = v;
        if (mAttachTarget != nullptr) b = v + targetBias * (v >= 200.0f ? 3.5f : v >= 100.0f ? 3.0f : 1.0f);
        if (gCheckGameFlag(3415) != 0 && gCheckGameFlag(2067) == 0) b = v >= 200.0f ? b / 2.5f : v >= 100.0f ? b * 0.5f : b;
        else b = v >= 200.0f ? b / 4.1f : v >= 100.0f ? b / 3.0f : b * 0.5f;
        int32_t offset = static_cast<int32_t>(b / -18.5f);
        if (gCheckGameFlag(3599) != 0) {
            offset = mAttachTarget != nullptr
                         ? static_cast<int32_t>(b / -18.5f - (static_cast<float>(mDepthOffset) + targetBias) / 20.0f)
                         : static_cast<int32_t>(mDepthBias / -20.0f - b / 18.5f);
        }
        if (stcModelEffect* model = mModelSlot->mHeldModel()) model->mDepthBias = offset;
    }
    if (mDisplayKind == 1 && mDepthLock == 0) {
        const float d = mAttachTarget != nullptr ? v + targetBias + static_cast<float>(mDepthOffset) : v + mDepthBias;
        mDepth = static_cast<int32_t>(d);
        if (mAnim != nullptr) mAnim->mSetPartValue(static_cast<uint32_t>(static_cast<int32_t>(d / -20.0f)), 0);
    }
    if (mShadowMode == 0) {
        if (mAnim != nullptr) mAnim->shadowWidth = mAnim->shadowDepth = 0.0f;
        return;
    }
    float p[3];
    mGetPosition(p);
    float h = mGroundY;
    if (mShadowMode == 2) {
        h = mPos[1];
    } else if (mShadowMode == 3) {
        h = gGetStandHeightOnGround(p[0], p[2]);
        mGroundY = h;
    } else if (mShadowMode == 4) {
        h = gGetCellStandHeight(static_cast<int>(p[0] / 12.0f), static_cast<int>(p[2] / 12.0f));
    }
    if (mAnim == nullptr) return;
    if (gGetCurrentTaskId() != 14) {
        const int32_t distance = g_GameWork.g_CameraDistance;
        h -= distance >= 1900 ? 1.8f : distance >= 1300 ? 1.0f : 0.9f;
    }
    mAnim->shadowHeight = h;
    mAnim->shadowWidth = mShadowSize.mCurrent[0];
    mAnim->shadowDepth = mShadowSize.mCurrent[1];
}

void ChrAnmObj::mSetDepthBias(float bias) {
    mDepthBias = bias;
    const float d = mAttachTarget != nullptr
                        ? (mAttachTarget->mDepthBias + mDepthValue + static_cast<float>(mDepthOffset)) / -20.0f
                        : (bias + mDepthValue) / -20.0f;
    if (mAnim != nullptr) mAnim->mSetPartValue(static_cast<uint32_t>(static_cast<int32_t>(d)), 0);
    if (stcModelEffect* model = mModelSlot != nullptr ? mModelSlot->mHeldModel() : nullptr)
        model->mDepthBias = static_cast<int32_t>(d);
}

void ChrAnmObj::mSetDepthValue(float value, bool apply) {
    if (!apply) {
        mDepthBias = value;
        return;
    }
    if (mAnim != nullptr) mAnim->mSetPartValue(static_cast<uint32_t>(static_cast<int32_t>(value)), 0);
    if (stcModelEffect* model = mModelSlot != nullptr ? mModelSlot->mHeldModel() : nullptr)
        model->mDepthBias = static_cast<int32_t>(value);
}

void ChrAnmObj::mStoreHomePosition() {
    std::memcpy(mHomePos, mPos, sizeof mHomePos);
    mHomeFacing = mTurnTarget;
}

void ChrAnmObj::mSetHomePosition(float x, float y, float z, int16_t facing) {
    mHomePos[0] = x;
    mHomePos[1] = y;
    mHomePos[2] = z;
    mHomeFacing = facing;
}

void ChrAnmObj::mSetSavedPosition(float x, float y, float z, int16_t facing) {
    mSavedPos[0] = x;
    mSavedPos[1] = y;
    mSavedPos[2] = z;
    mSavedFacing = facing;
}

void ChrAnmObj::mSetAttachTarget(ChrAnmObj* target, int16_t facingOffset, int32_t depthOffset) {
    mAttachTarget = target;
    mFacingOffset = facingOffset;
    mDepthOffset = depthOffset;
}

void ChrAnmObj::mClearAttachTarget() {
    mAttachTarget = nullptr;
    mFacingOffset = 0;
    mDepthOffset = 0;
}

// ---------------------------------------------------------------- per frame

int32_t ChrAnmObj::mStepLifetime() {
    if (mRemoveTimer > 0) {
        if (--mRemoveTimer == 0) {
            mActive = 0;
            return 1;
        }
        return 0;
    }
    if (mMotionId != mAppliedMotionId) {
        mAppliedMotionId = mMotionId;
        if (mAnim != nullptr) mAnim->mChangeAnimation(mMotionId, true, 0);
    }
    return 0;
}

void ChrAnmObj::mStepAnimation() {
    if (gIsGamePaused()) return;
    mPollAnimLoads();
    mStepMotion();
    if (mAnim != nullptr) mAnim->mSetPosition(mPos, 0);
}

void ChrAnmObj::mUpdateModel() {
    if (mDisplayKind != 2) return;
    if (mMotionTimer > 0) --mMotionTimer;
    if (mModelSlot == nullptr) return;
    stcModelSlot& slot = *mModelSlot;
    stcModelEffect* model = slot.mHeldModel();
    std::memcpy(slot.mPos, mPos, sizeof slot.mPos);
    StepScaleAndColour(slot, model);
    const bool turning = slot.mRotation.mFramesLeft > 0;
    if (turning) gVec4FadeStep(&slot.mRotation);
    if (model != nullptr) {
        model->mModel.mRotation[0] = slot.mRotation.mCurrent[0];
        model->mModel.mRotation[1] = mFacing * kDegToRad + (turning ? slot.mRotation.mCurrent[1] : 0.0f);
        model->mModel.mRotation[2] = slot.mRotation.mCurrent[2];
    }
    if (mModelNumber == 220 && mModel220Switch != 0 && mModel220Lock == 0) {
        slot.mPos[1] -= 10.0f;
    } else if (mModelNumber == 340 || mModelNumber == 390) {
        mSetModelRotation(0, 0, 0, 0);
        slot.mPos[1] -= mModelNumber == 340 ? 75.0f : 4.0f;
    }
}

void ChrAnmObj::mUpdateDisplay(const clsGameCamera* camera, int32_t flag) {
    if (gIsGamePaused()) return;
    mPollAnimLoads();
    if (mScaleFade.mFramesLeft > 0) gVec4FadeStep(&mScaleFade);
    if (mDelayedTimer != 0 && --mDelayedTimer == 0) mMotionCode = mDelayedMotion;
    if (mAttachTarget != nullptr) mTurnTo(mAttachTarget->mTurnTarget + mFacingOffset);
    mStepTurn(camera);
    mShadowSize.mStepFrame();
    mShadowSize.mEval();
    mUpdateWeaponDirection();
    clsTraceObj::mUpdate(flag, mCarriedBy);
    if (g_GameWork.g_MapType == 0 && gCheckGameFlag(2900) == 0) mUpdateFollow();
    if (mAnim != nullptr) {
        if (mMotionId != mAppliedMotionId) {
            const int32_t before = std::abs(mAppliedMotionId) / 10, after = std::abs(mMotionId) / 10;
            mAnim->mChangeAnimation(mMotionId, std::abs(before - after) < 10, mFrameOffset);
            mAppliedMotionId = mMotionId;
        }
        mAnim->mSetPosition(mPos, 0);
        mAnim->mUpdateTransform();
    }
    mUpdateModel();
}

// ---------------------------------------------------------------- following

namespace {

bool NearGround(float y, float g, float vy, float w) {
    return (vy > 0.0f && g < y + vy + w) || std::fabs(y - g) < 0.2f || (y - g > 0.0f && y - g < w + 0.2f);
}

}  // namespace

void ChrAnmObj::mUpdateFollow() {
    ChrAnmObj* target = mFollowTarget;
    if (target == nullptr || target->mActive == 0) return;
    if (mFollowDelay > 0) {
        --mFollowDelay;
        if (mKeepPlaceWhileWaiting == 0 && g_FollowHooks.mPlaceNearTarget != nullptr)
            g_FollowHooks.mPlaceNearTarget(this);
        return;
    }
    const float dist = mFollowDistance * 12.0f;
    const int32_t option = gGetOption(16);
    const float k = option == 1 ? 1.3f : option == 2 ? 1.7f : 1.0f;
    const float limit = mFollowSpeed * 3.0f * k;
    const float dx = target->mPos[0] - mPos[0], dz = target->mPos[2] - mPos[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d - dist > 0.2f) {
        const float step = std::fmin(limit, d - dist);
        mVel[0] = dx / d * step;
        mVel[2] = dz / d * step;
        const float length = std::sqrt(mVel[0] * mVel[0] + mVel[2] * mVel[2]);
        mSetAnimSpeed(length > 3.8f ? 1.5f : 1.0f);
        int32_t angle = static_cast<int32_t>(gAtan2Deg(mVel[0], mVel[2]));
        const int32_t magnitude = std::abs(angle), rest = magnitude % 15;
        int32_t rounded = magnitude - rest + (rest >= 8 ? 15 : 0);
        angle = gNormaliseAngle180(angle < 0 ? -rounded : rounded);
        mTurnTo(angle);
        mSetBasicMotion(1);
        mSetAnimSpeed(mVel[0] * mVel[0] + mVel[1] * mVel[1] > 1600.0f ? 1.5f : 1.0f);
    } else {
        mVel[0] = mVel[2] = 0.0f;
        mSetBasicMotion(0);
        mSetAnimSpeed(1.0f);
    }
    const int32_t level = gGetClass100HopLevel();
    const float h0 = -2.5f - 0.03f * static_cast<float>(level);
    const float rise = target->mPos[1] - mPos[1];
    if (rise < -12.0f) {
        float climb = 0.0f;
        for (float v = h0; v < 0.0f && mGravity > 0.0f; v += mGravity) climb += v;
        const float targetRising = target->mPos[1] - target->mPrev[1];
        if (climb <= rise && targetRising < -0.2f && std::fabs(mVel[1]) < 0.001f) mVel[1] = h0;
    } else if (d > 3.0f * dist) {
        if (mFollowHopTimer > 0) {
            --mFollowHopTimer;
        } else {
            mFollowHopTimer = 30 + gRand(30);
            const float stand = gGetStandHeight(mPos[0], mPos[2]);
            const int32_t cx = static_cast<int32_t>(mPos[0] / 12.0f), cz = static_cast<int32_t>(mPos[2] / 12.0f);
            if (stand != 0.0f && mPos[1] - stand <= 6.0f &&
                g_HexMap.mGetCellAttr(cx, cz) == 0 && std::fabs(mVel[1]) < 0.001f)
                mVel[1] = h0;
        }
    }
    if (g_GameWork.currentMap.mapId == 30013 && mPos[0] >= 75.0f && mPos[0] <= 105.0f && mPos[2] >= 190.0f &&
        mPos[2] <= 250.0f) {
        const float w = std::sqrt(mVel[0] * mVel[0] + mVel[2] * mVel[2]);
        if (NearGround(mPos[1], mGroundY, mVel[1], w)) mVel[2] += 0.36f;
    }
    float cursor[3];
    if (g_FollowHooks.mCursorPosition != nullptr && g_FollowHooks.mCursorPosition(cursor) &&
        std::fabs(cursor[1] - mPos[1]) <= 16.0f) {
        const float cx = mPos[0] - cursor[0], cz = mPos[2] - cursor[2];
        const float c = std::sqrt(cx * cx + cz * cz);
        if (c < 6.0f && c > 0.0f) {
            mVel[0] += cx / c * (6.0f - c);
            mVel[2] += cz / c * (6.0f - c);
        }
    }
    const bool near = d <= 10.0f * dist;
    const bool blockX = gFollowerWalkBlocked(this, mVel[0], 0.0f, near);
    const bool blockZ = gFollowerWalkBlocked(this, 0.0f, mVel[2], near);
    if (blockX) mVel[0] = 0.0f;
    if (blockZ) mVel[2] = 0.0f;
    if (gFollowerWalkBlocked(this, mVel[0], mVel[2], near)) mVel[0] = mVel[2] = 0.0f;
}

bool gFollowerWalkBlocked(const ChrAnmObj* object, float dx, float dz, bool near) {
    if (object == nullptr || !near || g_HexMap.m_width <= 0 || g_HexMap.m_height <= 0) return false;
    const auto cell = [](float v) { return static_cast<int32_t>(std::floor(v / 12.0f)); };
    const int32_t cx = cell(object->mPos[0] + dx), cz = cell(object->mPos[2] + dz);
    // A step within the cell it stands in is never blocked.
    if (cx == cell(object->mPos[0]) && cz == cell(object->mPos[2])) return false;
    return g_HexMap.mGetCellAttr(cx, cz) != 0;
}
