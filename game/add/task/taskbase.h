#pragma once
// The base of the PC layer's screen objects: a phase machine. A screen is a
// sequence of numbered phases; each phase hears six events through mPhase
// (init, prepare, leave, leave wait, update, draw), and a 16-entry stack of
// visited phases lets a screen go forward and back through them. The owner
// (a screen task) calls mReset once, then mStep (logic) and mDrawStep
// (drawing) every frame; the base never changes tasks itself.
//
// Stack positions are not checked: a derived screen keeps position and count
// within the 16 entries. Main thread only.

#include <cstdint>

inline constexpr int32_t kTaskPhaseStackSize = 16;

// The events mPhase receives.
enum : int32_t {
    kPhaseInit = 0,       // once, right after a phase becomes current
    kPhasePrepare = 1,    // every step until ready
    kPhaseLeave = 2,      // once, on the current phase, when a change is requested
    kPhaseLeaveWait = 3,  // every step on the phase being left, until leaving is allowed
    kPhaseUpdate = 4,     // every step while running
    kPhaseDraw = 5,       // every draw step
};

// How a request changes the stack when it is applied.
enum : int32_t {
    kPhaseForward = 1,
    kPhaseBack = 2,
    kPhaseReset = 3,
    kPhasePush = 4,
};

// The phase state.
enum : int32_t {
    kPhaseStatePrepare = 0,
    kPhaseStateRunning = 1,
    kPhaseStateLeavePending = 2,
    kPhaseStateLeaveWait = 3,
};

// The flags.
enum : uint16_t {
    kTaskWaitPrepare = 0x01,    // prepare waits for its handler's answer
    kTaskWaitLeave = 0x02,      // leave wait waits for its handler's answer
    kTaskCallUpdate = 0x04,
    kTaskCallLateUpdate = 0x08,
    kTaskSendUpdate = 0x10,
    kTaskCallDraw = 0x20,
    kTaskCallDrawOver = 0x40,
    kTaskSendDraw = 0x80,
    kTaskDrawUnready = 0x100,   // send the draw event even when not ready
    kTaskDefaultFlags = 0x00FC,
};

class clsTaskBase {
public:
    clsTaskBase();
    virtual ~clsTaskBase();

    // Every field back to its constructed value; the object stays.
    virtual void mReset();
    virtual bool mQueryTrue1();
    // Derived screens release their textures and buffers here.
    virtual void mRelease();
    virtual bool mQueryTrue2();
    // Per-frame logic of the whole screen.
    virtual void mUpdate();
    // Per-frame logic after the phase update.
    virtual void mLateUpdate();
    // Drawing under the phase drawing.
    virtual void mDraw();
    // Drawing over the phase drawing.
    virtual void mDrawOver();
    virtual void mNoOp();
    // The phase events; derived screens dispatch them here.
    virtual void mPhase(int32_t event);

    // Logic of one frame; answers the result field (non-zero: finished).
    int32_t mStep();
    // Drawing of one frame.
    void mDrawStep();

    // A later request before the change replaces an earlier one; a request
    // while a phase runs starts its leave at the next step.
    void mRequestPhase(int32_t phase, int32_t mode);
    void mRequestForward();
    void mRequestBack();
    int32_t mGetForwardPhase() const;
    int32_t mGetBackPhase() const;
    // stack[count] := phase; the position does not move.
    void mAppendPhase(int32_t phase);
    void mSetStackPhase(int32_t phase);
    // count := position + 1; answers the new count.
    int32_t mTruncateStack();
    // Position and count to 0; unless leaveEmpty is non-zero, the current
    // phase becomes the one entry.
    void mResetStack(uint8_t leaveEmpty);
    // mPhase, only while a phase is current.
    void mCallPhase(int32_t event);

    int32_t mRequestedPhase;
    int32_t mRequestMode;
    int32_t mPreviousPhase;
    int32_t mCurrentPhase;
    int32_t mResult;
    int32_t mScreenValue;    // cleared by mReset only
    int32_t mPhaseWork[3];   // cleared at every phase change
    int32_t mPhaseState;
    int32_t mPhaseStack[kTaskPhaseStackSize];
    int32_t mStackPosition;
    int32_t mStackCount;
    uint8_t mReady;
    uint8_t mLeaveAllowed;
    uint16_t mFlags;
    uint8_t mWorkByte;
    int32_t mWorkValue;

private:
    void mChangePhase();
};

// A derived screen's phase record: the phase number and a handler for each
// event, any of them absent. Prepare and leave-wait handlers answer whether
// the phase is ready or may be left.
template <class Screen>
struct stcPhaseRecord {
    int32_t mPhase;
    void (Screen::*mInit)();
    bool (Screen::*mPrepare)();
    void (Screen::*mLeave)();
    bool (Screen::*mLeaveWait)();
    void (Screen::*mUpdate)();
    void (Screen::*mDraw)();
};

// The dispatch of mPhase through a derived screen's table of phase records.
template <class Screen, int32_t N>
void gDispatchPhase(Screen* screen, const stcPhaseRecord<Screen> (&table)[N], int32_t event) {
    const stcPhaseRecord<Screen>* record = nullptr;
    for (const stcPhaseRecord<Screen>& candidate : table) {
        if (candidate.mPhase == screen->mCurrentPhase) {
            record = &candidate;
            break;
        }
    }
    if (!record) return;
    switch (event) {
    case kPhaseInit:
        if (record->mInit) (screen->*record->mInit)();
        break;
    case kPhasePrepare:
        screen->mReady = (record->mPrepare && (screen->mFlags & kTaskWaitPrepare))
                             ? static_cast<uint8_t>((screen->*record->mPrepare)())
                             : 1;
        break;
    case kPhaseLeave:
        if (record->mLeave) (screen->*record->mLeave)();
        break;
    case kPhaseLeaveWait:
        screen->mLeaveAllowed = (record->mLeaveWait && (screen->mFlags & kTaskWaitLeave))
                                    ? static_cast<uint8_t>((screen->*record->mLeaveWait)())
                                    : 1;
        break;
    case kPhaseUpdate:
        if (record->mUpdate) {
            (screen->*record->mUpdate)();
            screen->mPhaseWork[0] += 1;
            screen->mPhaseWork[2] += 1;
        }
        break;
    case kPhaseDraw:
        if (record->mDraw) (screen->*record->mDraw)();
        break;
    default:
        break;
    }
}
