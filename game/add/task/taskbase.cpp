/*
 * Drives a screen through numbered phases, one at a time. A request only records its target and
 * marks a leave; mStep then sends leave, waits for permission, switches, sends init, waits for
 * readiness and sends updates, while mDrawStep sends the draws. mPhaseState carries the place in
 * that sequence from step to step, and handlers steer it through mReady, mLeaveAllowed and mFlags.
 */
#include "game/add/task/taskbase.h"

// A derived mReset cannot be reached during base construction, so the owner still has to call it
// afterwards.
clsTaskBase::clsTaskBase() { clsTaskBase::mReset(); }

clsTaskBase::~clsTaskBase() = default;

void clsTaskBase::mReset() {
    mRequestedPhase = -1;
    mRequestMode = kPhaseReset;
    mPreviousPhase = -1;
    mCurrentPhase = -1;
    mResult = 0;
    mScreenValue = 0;
    for (int32_t& value : mPhaseWork) value = 0;
    // With no current phase, this state lets the first step go straight into whatever phase was
    // requested.
    mPhaseState = kPhaseStateLeavePending;
    for (int32_t& phase : mPhaseStack) phase = 0;
    mStackPosition = 0;
    mStackCount = 0;
    mReady = 1;
    mLeaveAllowed = 1;
    // 0xFC is the six call and send flags, 0x04 to 0x80; both wait flags start clear.
    mFlags = kTaskDefaultFlags;
    mWorkByte = 0;
    mWorkValue = 0;
}

bool clsTaskBase::mQueryTrue1() { return true; }
void clsTaskBase::mRelease() {}
bool clsTaskBase::mQueryTrue2() { return true; }
void clsTaskBase::mUpdate() {}
void clsTaskBase::mLateUpdate() {}
void clsTaskBase::mDraw() {}
void clsTaskBase::mDrawOver() {}
void clsTaskBase::mNoOp() {}
void clsTaskBase::mPhase(int32_t) {}

void clsTaskBase::mChangePhase() {
    mPreviousPhase = mCurrentPhase;
    // Cleared before the init event below, so a wait flag raised by the new phase's init handler
    // survives.
    mFlags = static_cast<uint16_t>(mFlags & ~(kTaskWaitLeave | kTaskDrawUnready));
    mCurrentPhase = mRequestedPhase;
    mRequestedPhase = -1;
    for (int32_t& value : mPhaseWork) value = 0;
    mPhaseState = kPhaseStatePrepare;
    switch (mRequestMode) {
    // Forward and back move only the position, as the request already read its phase from the
    // stack.
    case kPhaseForward:
        mStackPosition += 1;
        break;
    case kPhaseBack:
        mStackPosition -= 1;
        break;
    case kPhaseReset:
        mStackPosition = 0;
        mPhaseStack[0] = mCurrentPhase;
        mStackCount = 1;
        break;
    // Pushing drops the entries ahead: at position 1 with count 4, the new phase lands in entry 2
    // and the count becomes 3.
    case kPhasePush:
        mStackPosition += 1;
        mPhaseStack[mStackPosition] = mCurrentPhase;
        mStackCount = mStackPosition + 1;
        break;
    default:
        break;
    }
    if (mCurrentPhase != -1) mPhase(kPhaseInit);
}

int32_t clsTaskBase::mStep() {
    bool waiting = false;
    // Each check sees the state the one before may have just set, so a phase with nothing to wait
    // for gets from leave to its first update in one step.
    if (mPhaseState == kPhaseStateLeavePending) {
        if (mCurrentPhase != -1) mPhase(kPhaseLeave);
        mPhaseState = kPhaseStateLeaveWait;
    }
    if (mPhaseState == kPhaseStateLeaveWait) {
        if (mCurrentPhase == -1) {
            mLeaveAllowed = 1;
        } else {
            mPhase(kPhaseLeaveWait);
            waiting = mLeaveAllowed == 0;
        }
        if (!waiting) mChangePhase();
    }
    if (mPhaseState == kPhaseStatePrepare) {
        if (mCurrentPhase != -1) mPhase(kPhasePrepare);
        if (mReady) {
            mPhaseState = kPhaseStateRunning;
            mFlags = static_cast<uint16_t>(mFlags & ~(kTaskWaitPrepare | kTaskDrawUnready));
        }
    }
    if (mFlags & kTaskCallUpdate) mUpdate();
    // The state is read after mUpdate, so a phase request made there withholds the update event
    // from the old phase.
    if ((mFlags & kTaskSendUpdate) && mPhaseState == kPhaseStateRunning && mCurrentPhase != -1) {
        mPhase(kPhaseUpdate);
    }
    if (mFlags & kTaskCallLateUpdate) mLateUpdate();
    return mResult;
}

void clsTaskBase::mDrawStep() {
    if (mFlags & kTaskCallDraw) mDraw();
    // A phase still preparing or held in its leave wait is not drawn unless kTaskDrawUnready is
    // set.
    if ((mFlags & kTaskSendDraw) && ((mReady && mLeaveAllowed) || (mFlags & kTaskDrawUnready)) &&
        mCurrentPhase != -1) {
        mPhase(kPhaseDraw);
    }
    if (mFlags & kTaskCallDrawOver) mDrawOver();
}

void clsTaskBase::mRequestPhase(int32_t phase, int32_t mode) {
    mRequestedPhase = phase;
    mRequestMode = mode;
    mPhaseState = kPhaseStateLeavePending;
}

void clsTaskBase::mRequestForward() { mRequestPhase(mPhaseStack[mStackPosition + 1], kPhaseForward); }
// Needs a position above 0, since the entry below is read unchecked.
void clsTaskBase::mRequestBack() { mRequestPhase(mPhaseStack[mStackPosition - 1], kPhaseBack); }
int32_t clsTaskBase::mGetForwardPhase() const { return mPhaseStack[mStackPosition + 1]; }
int32_t clsTaskBase::mGetBackPhase() const { return mPhaseStack[mStackPosition - 1]; }

// At position 0 with count 1 the phase lands in entry 1, where mRequestForward finds it.
void clsTaskBase::mAppendPhase(int32_t phase) {
    mPhaseStack[mStackCount] = phase;
    mStackCount += 1;
}

void clsTaskBase::mSetStackPhase(int32_t phase) { mPhaseStack[mStackPosition] = phase; }

int32_t clsTaskBase::mTruncateStack() {
    mStackCount = mStackPosition + 1;
    return mStackCount;
}

void clsTaskBase::mResetStack(uint8_t leaveEmpty) {
    mStackPosition = 0;
    mStackCount = 0;
    if (!leaveEmpty) {
        mPhaseStack[0] = mCurrentPhase;
        mStackCount = 1;
    }
}

void clsTaskBase::mCallPhase(int32_t event) {
    if (mCurrentPhase != -1) mPhase(event);
}
