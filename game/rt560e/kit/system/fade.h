#pragma once
// The screen fade: a full-screen rectangle whose level moves from its
// current value to a target over a number of frames. Levels 0 and above are
// black with that alpha; negative levels use the fade colour with alpha
// -level; 128 and above (or -128 and below) cover the screen. While the
// screen stays fully black for more than 300 frames, a loading icon pulses
// in the lower right corner. The frame step advances the fade (not while
// paused) and draws it every frame. Main thread only.
//
// Beside it clsFade, a value moving from a start to a target over a
// duration, for the window forms and the staff roll.

#include <cstdint>

// active := 1. With 0 frames the level is set at once (the fade ends when it
// is 0); else it moves to the level over the frames. 127 is taken as 129.
// Answers the level taken.
int32_t gStartFade(int32_t level, int32_t frames);
// One frame of the fade; nothing while paused.
void gUpdateFade();
// Queues the fade's rectangle and the loading icon.
void gDrawFade();
bool gIsFading();
bool gIsFadeShown();
int32_t gGetFadeLevel();
int32_t gGetFadeTarget();
// The colour of negative levels, R, G, B.
void gSetFadeColor(int32_t r, int32_t g, int32_t b);

// The module's state, for the game's screens that read it.
struct stcScreenFade {
    int32_t mActive;
    float mFramesLeft;
    float mStep;
    float mLevel;
    float mTarget;
    int32_t mColor[3];
    int16_t mCoveredFrames;
    int16_t mIconPhase;
};
extern stcScreenFade g_ScreenFade;

// R in the top byte, then G, then B, A in the low byte.
struct clsColor {
    uint32_t mValue;
};

// A three-float value in a 16-byte slot.
namespace QX207 {
struct alignas(16) clsVector3 {
    float x, y, z;
};
}  // namespace QX207

template <class T>
class clsFade {
public:
    clsFade() : mStart{}, mCurrent{}, mTarget{}, mTime(-1.0f), mDuration(-1.0f), mDelay(0.0f) {}
    virtual ~clsFade() = default;

    bool mIsIdle() const { return mDuration < 0.0f; }
    // Armed from mBegin until the fade reaches its target.
    bool mIsArmed() const { return mTime != -1.0f; }
    // Starts from `from` toward `to` over `duration` after `delay` frames.
    void mBegin(const T& from, const T& to, float duration, float delay);
    // Start, current value and target all `value`; disarmed.
    void mSet(const T& value);
    // One step of `step` frames: the delay first, then the time, clamped to
    // 0..duration; at the duration the fade ends on its target. False when
    // the fade is not armed.
    bool mUpdate(float step);
    void mStep(float step) { mUpdate(step); }

    T mStart;
    T mCurrent;
    T mTarget;
    float mTime;
    float mDuration;
    float mDelay;
};

// The component blend of both value types.
// The ratio is taken in double precision so that a colour byte lands on the
// value the frame count gives it (128 x 3 / 10 is 38, never 37).
clsColor gFadeBlend(const clsColor& from, const clsColor& to, double t);
QX207::clsVector3 gFadeBlend(const QX207::clsVector3& from, const QX207::clsVector3& to, double t);

template <class T>
void clsFade<T>::mBegin(const T& from, const T& to, float duration, float delay) {
    mStart = from;
    mCurrent = from;
    mTarget = to;
    mTime = 0.0f;
    mDuration = duration;
    mDelay = delay;
}

template <class T>
void clsFade<T>::mSet(const T& value) {
    mStart = value;
    mCurrent = value;
    mTarget = value;
    mTime = -1.0f;
    mDuration = -1.0f;
}

template <class T>
bool clsFade<T>::mUpdate(float step) {
    if (!mIsArmed()) return false;
    if (mDelay > 0.0f) {
        mDelay -= step;
    } else {
        mTime += step;
    }
    if (mTime > mDuration) mTime = mDuration;
    if (mTime < 0.0f) mTime = 0.0f;
    mCurrent = gFadeBlend(mStart, mTarget, mDuration > 0.0f ? double(mTime) / double(mDuration) : 1.0);
    if (mTime >= mDuration) {
        mStart = mTarget;
        mCurrent = mTarget;
        mTime = -1.0f;
        mDuration = -1.0f;
    }
    return true;
}
