/*
 * Moves objects frame by frame and hangs them on one another in parent chains. Starting a timed
 * move, jump, curve, orbit or arc path fills in shared fields such as mMoveFramesLeft, mVel,
 * mGravity and mCurveMode; mUpdate then applies velocity and gravity, and mStepMotion advances
 * what is running. The traced object adds eased scale and rotation and a tree of children: a
 * root's mUpdate moves the root first and then places its children from its position and matrix,
 * while a child's own mUpdate does nothing. y grows downward, so a negative vertical velocity
 * rises.
 */
#include "game/rt560e/field/traceobj/traceobj.h"

#include <cmath>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/wrap/tisk/common/tov_math.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

// Radians, wrapped to the half turn either side of 0. mRotateTo uses it to find the shorter way
// round.
float WrapPi(float a) {
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    return a - kPi;
}

// Degrees: 190 gives fmod(370) = 10, then -170. fmod keeps the sign of its input, so -190 leaves
// -10 and needs the added turn to come out as 170. 180 itself becomes -180.
float Wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

// The sum of n per-frame factors: f(0) = 1, f(i) = f(i - 1) * m at every
// non-zero multiple of the interval; the last factor goes to *last.
float FactorSum(int32_t n, float m, int32_t interval, float* last) {
    float f = 1.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        // Index 0 is excluded because 0 % interval is 0 too and would raise the first frame's
        // factor. The interval test keeps the modulo from dividing by zero.
        if (i != 0 && interval > 0 && i % interval == 0) f *= m;
        sum += f;
    }
    if (last != nullptr) *last = f;
    return sum;
}

// Offset (x, y, z, w 0) times a matrix: the direction alone, no translation.
void TransformDirection(float out[3], const float v[3], const stcTovMatrix& m) {
    // The result is built in a temporary because out and v may be the same array, as in
    // mAttachKeepWorld.
    float r[3];
    for (int c = 0; c < 3; ++c) r[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c];
    std::memcpy(out, r, sizeof r);
}

}  // namespace

// ---------------------------------------------------------------- move object

clsMoveObj::clsMoveObj() {
    mPos[0] = mPos[1] = mPos[2] = 0.0f;
    mOriginX = mGroundY = mOriginY = mOriginZ = 0.0f;
    mDescentSpeed = 0.0f;
    for (int i = 0; i < 3; ++i) {
        mDest[i] = mStep[i] = mPrev[i] = mOrbitOffset[i] = mCurveStart[i] = 0.0f;
        mFactor[i] = 1.0f;
    }
    mAccelRatio = 1.0f;
    mAccelInterval = 0;
    mVertRatio = 1.0f;
    mVertFactor = 0.0f;
    mVertInterval = 0;
    mJumpHalf = 0;
    mJumpDescent = 0.0f;
    mMoveStateWord = 0;
    mOrbitCentre = nullptr;
    mOrbitAngle = mOrbitStep = mOrbitStartRadius = mOrbitEndRadius = 0.0f;
    mPathFramesTotal = 0;
    mCurveFramesTotal = 0;
    mCurveEase = {1.0f, 1.0f, 1.0f};
    mCurveArc = {0.0f, 2.0f, 1.0f};
    mResetMoveState();
}

// Back to rest with default gravity and landing switched on. Position, destination, origin and
// orbit values stay as they are. 255 in mArcSlot stands for no arc motion held.
void clsMoveObj::mResetMoveState() {
    mLanding = 1;
    mVel[0] = mVel[1] = mVel[2] = 0.0f;
    mAccelFrames = 0;
    mAccelMode = 0;
    mVertMode = 0;
    mMoveFramesLeft = 0;
    mJumpCountdown = 0;
    mPathMode = 0;
    mPathFramesLeft = 0;
    mArcSlot = 255;
    mGravity = kDefaultGravity;
    mCurveMode = 0;
    mMoveStateWord = 0;
}

void clsMoveObj::mSetPosition(float x, float y, float z) {
    mPos[0] = x;
    mPos[1] = y;
    mPos[2] = z;
}

void clsMoveObj::mGetPosition(float out[3]) {
    out[0] = mPos[0];
    out[1] = mPos[1];
    out[2] = mPos[2];
}

// The three single-axis getters go through mGetPosition, so a subclass that overrides it, as
// ChrAnmObj does, changes them as well.
float clsMoveObj::mGetPosX() {
    float p[3];
    mGetPosition(p);
    return p[0];
}
float clsMoveObj::mGetPosY() {
    float p[3];
    mGetPosition(p);
    return p[1];
}
float clsMoveObj::mGetPosZ() {
    float p[3];
    mGetPosition(p);
    return p[2];
}

void clsMoveObj::mGetAltPosition(float out[3]) const {
    out[0] = mOriginX;
    out[1] = mOriginY;
    out[2] = mOriginZ;
}

void clsMoveObj::mGetPrevPosition(float out[3]) const { std::memcpy(out, mPrev, sizeof mPrev); }

// A size of -1 means the standard cell of 12 units, so x = 30 lies in cell 2. Negative positions
// and a zero size give cell 0, unlike mGetCell, which reports negative cells.
int32_t clsMoveObj::mGetCellX(int32_t size) const {
    const float s = static_cast<float>(size == -1 ? 12 : size);
    if (mPos[0] < 0.0f || s == 0.0f) return 0;
    return static_cast<int32_t>(mPos[0] / s);
}

int32_t clsMoveObj::mGetCellZ(int32_t size) const {
    const float s = static_cast<float>(size == -1 ? 12 : size);
    if (mPos[2] < 0.0f || s == 0.0f) return 0;
    return static_cast<int32_t>(mPos[2] / s);
}

void clsMoveObj::mGetCell(int32_t* cx, int32_t* cz) const {
    int32_t x = static_cast<int32_t>(mPos[0] / 12.0f);
    int32_t z = static_cast<int32_t>(mPos[2] / 12.0f);
    // The cast truncates toward zero, so without this step x = -5 would share cell 0 with x = 5;
    // it becomes cell -1.
    if (mPos[0] < 0.0f) --x;
    if (mPos[2] < 0.0f) --z;
    if (cx != nullptr) *cx = x;
    if (cz != nullptr) *cz = z;
}

void clsMoveObj::mPlaceAtCell(uint32_t packed, int32_t size) {
    const int32_t s = size == -1 ? 12 : size;
    // The cell x is the low half and the cell z the high half, both signed. 0x0002FFFF is cell
    // (-1, 2), whose centre with 12-unit cells is x = -6, z = 30. The height is not touched.
    const int32_t cx = static_cast<int16_t>(packed & 0xFFFF);
    const int32_t cz = static_cast<int16_t>(packed >> 16);
    mPos[0] = static_cast<float>(s / 2 + s * cx);
    mPos[2] = static_cast<float>(s / 2 + s * cz);
}

// x = 31 is in cell 2 and goes to 6 + 24 = 30. The timed move and the horizontal velocity end
// here, or the next update would carry the object off the centre again; vertical velocity stays,
// so a fall goes on.
void gSnapToCellCentre(clsMoveObj* object) {
    if (object == nullptr) return;
    object->mPos[0] = 6.0f + 12.0f * std::trunc(object->mPos[0] / 12.0f);
    object->mPos[2] = 6.0f + 12.0f * std::trunc(object->mPos[2] / 12.0f);
    object->mMoveFramesLeft = 0;
    object->mVel[0] = 0.0f;
    object->mVel[2] = 0.0f;
}

// Truncation keeps the divisor in mMoveTo equal to the frames counted down. 0.9 frames becomes 0
// and places the object at once.
void gCallMoveTo(clsMoveObj* object, float x, float y, float z, float frames) {
    if (object == nullptr) return;
    object->mMoveTo(x, y, z, std::trunc(frames));
}

// Only the position changes. mGroundY keeps its old value, and that is the height mUpdate lands
// the object on.
void clsMoveObj::mSnapToGround() { mPos[1] = gGetStandHeightOnUnits(mPos[0], mPos[2]); }

// The present height becomes the ground, so the object rests where it is instead of falling. With
// mDest equal to mPos, mStepMotion finds no distance left to step.
void clsMoveObj::mSetOriginHere() {
    std::memcpy(mDest, mPos, sizeof mDest);
    mOriginX = mPos[0];
    mOriginY = mPos[1];
    mOriginZ = mPos[2];
    mGroundY = mPos[1];
}

// Only the origin and the ground height move to the terrain. An object above it keeps its y and
// falls there under gravity in later updates.
void clsMoveObj::mSetOriginOnGround() {
    mOriginX = mPos[0];
    mOriginZ = mPos[2];
    mOriginY = mGroundY = gGetStandHeight(mPos[0], mPos[2]);
}

// Ends timed, curve and path movement. keepVertical spares mVel[1], so an object stopped in
// mid-air keeps its fall or rise.
void clsMoveObj::mResetMotion(bool keepVertical) {
    std::memcpy(mDest, mPos, sizeof mDest);
    mMoveFramesLeft = 0;
    mStep[0] = mStep[1] = mStep[2] = 0.0f;
    mVel[0] = mVel[2] = 0.0f;
    if (!keepVertical) mVel[1] = 0.0f;
    mPathMode = 0;
    mCurveMode = 0;
}

void clsMoveObj::mStopAll() {
    mResetMotion(false);
    mAccelFrames = 0;
    mAccelMode = 0;
    mVertMode = 0;
}

// Three signs of movement: a position changed since the last update, a velocity, or gravity acting
// on an object that is not at ground height. The last catches the moment at the top of a jump,
// when velocity is 0 but a fall is due.
bool clsMoveObj::mIsMoving() const {
    if (mPos[0] != mPrev[0] || mPos[1] != mPrev[1] || mPos[2] != mPrev[2]) return true;
    if (mVel[0] != 0.0f || mVel[1] != 0.0f || mVel[2] != 0.0f) return true;
    return mGravity != 0.0f && mPos[1] != mGroundY;
}

// A negative value asks for the default. 0 is a real setting and makes the object float.
void clsMoveObj::mSetGravity(float value, bool stop) {
    mGravity = value < 0.0f ? kDefaultGravity : value;
    if (stop) mVel[1] = 0.0f;
}

// Advances one frame. The old position is saved before anything moves because mIsMoving compares
// against it. A curve move sets the position outright, so velocity, gravity and landing are
// skipped while one runs.
int32_t clsMoveObj::mUpdate(int32_t flag, int32_t carrier) {
    std::memcpy(mPrev, mPos, sizeof mPrev);
    if (mCurveMode == 0) {
        mPos[0] += mVel[0];
        mPos[2] += mVel[2];
        // Normally gravity adds up in the velocity. In a vertical mode the velocity is instead
        // worked out afresh each frame from the factor that mStepMotion scales.
        if (mVertMode == 0) mVel[1] += mGravity;
        else mVel[1] = mGravity * mVertFactor;
        // A carrier of 0 or more holds the object up: its vertical velocity is dropped each frame,
        // so no fall builds up for the moment it is let go.
        if (carrier < 0) mPos[1] += mVel[1];
        else mVel[1] = 0.0f;
        // A greater y is below the ground. The velocity test lets a jump that starts beneath
        // ground height rise instead of being snapped back.
        if (mPos[1] > mGroundY && mVel[1] > 0.0f) {
            if (flag == 0) {
                if (mLanding != 0) {
                    mPos[1] = mGroundY;
                    mVel[1] = 0.0f;
                }
            } else {
                // Below the ground: climb back 1.5 units a frame.
                mPos[1] -= 1.5f;
                mVel[1] = 0.0f;
                // The climb may overshoot: from y 101 with ground 100 it reaches 99.5, which is
                // above the ground and is set back to 100.
                if (mPos[1] < mGroundY && static_cast<int8_t>(mLanding) > 0) mPos[1] = mGroundY;
            }
        }
    }
    mStepMotion();
    return 1;
}

// ---------------------------------------------------------------- timed moves

void clsMoveObj::mMoveTo(float x, float y, float z, float frames) {
    // A plain move clears what an accelerated or curved one left behind, since mStepMotion would
    // otherwise scale its steps or run the old curve.
    mCurveMode = 0;
    mVertMode = 0;
    mAccelFrames = 0;
    mAccelMode = 0;
    mAccelInterval = 0;
    mAccelRatio = 1.0f;
    mFactor[0] = mFactor[1] = mFactor[2] = 1.0f;
    mDest[0] = x;
    mDest[1] = y;
    mDest[2] = z;
    // The jump to the target calls mOnPositionSet so that a subclass can follow it. The timed case
    // below only prepares the steps.
    if (frames == 0.0f) {
        mMoveFramesLeft = 0;
        mStep[0] = mStep[1] = mStep[2] = 0.0f;
        std::memcpy(mPos, mDest, sizeof mPos);
        mOnPositionSet();
        return;
    }
    mMoveFramesLeft = static_cast<int16_t>(frames);
    for (int i = 0; i < 3; ++i) mStep[i] = (mDest[i] - mPos[i]) / frames;
}

// Spreads the distance over frames whose step sizes grow (ratio 0 or more) or shrink (negative
// ratio) by a constant factor every interval frames. mStep holds the distance for a factor of 1,
// and mStepMotion multiplies it by mFactor.
void clsMoveObj::mAccelMoveTo(float x, float y, float z, float frames, float ratio, int32_t interval) {
    const int32_t n = static_cast<int32_t>(frames);
    if (n == 0) {
        clsMoveObj::mMoveTo(x, y, z, 0.0f);
        return;
    }
    mCurveMode = 0;
    mVertMode = 0;
    mMoveFramesLeft = static_cast<int16_t>(n);
    mAccelFrames = static_cast<int16_t>(n);
    mDest[0] = x;
    mDest[1] = y;
    mDest[2] = z;
    float divisor = 1.0f;
    if (interval == 0) {
        // Arrives on the first frame; the frames still run down.
        mFactor[0] = mFactor[1] = mFactor[2] = 1.0f;
        mAccelFrames = 0;
        mAccelMode = 0;
        mAccelInterval = 0;
    } else {
        const bool faster = ratio >= 0.0f;
        const float m = faster ? 1.0f + ratio : 1.0f - ratio;
        mAccelMode = faster ? 1 : 2;
        mAccelRatio = m;
        mAccelInterval = static_cast<uint8_t>(interval);
        float last = 1.0f;
        divisor = FactorSum(faster ? n + 1 : n, m, interval, &last);
        // When slowing, the largest factor comes first. Ratio -1, 4 frames and interval 1 give m =
        // 2 and the sum 1+2+4+8 = 15, starting at 8. A distance of 30 then has step 2 and moves
        // 16, 8, 4 and 2.
        const float start = faster ? m : last;
        mFactor[0] = mFactor[1] = mFactor[2] = start;
    }
    for (int i = 0; i < 3; ++i) mStep[i] = (mDest[i] - mPos[i]) / divisor;
}

namespace {

// The vertical part of a jump; false when it has no height to rise.
bool JumpGravity(float height, float half, float* g) {
    if (!(height > 0.5f)) return false;
    // With two frames half is 1 and d is 0, which would divide by zero below.
    const float d = half * half - 1.0f;
    // A jump of two frames or less has no frame to rise in.
    if (!(d > 0.0f)) return false;
    *g = 2.0f * height / d;
    return true;
}

}  // namespace

// Sets up the rise and stores what the fall needs; mStepMotion switches between them when
// mJumpCountdown runs out. For 20 frames and height 49.5, half is 10 and d is 99, so gravity is 1
// and the start velocity -10. Without enough height no arc is set and the horizontal move runs
// alone.
void clsMoveObj::mStartJumpArc(float y, float startY, float height, float frames) {
    mJumpCountdown = 0;
    const float half = frames / 2.0f;
    float g = 0.0f;
    if (JumpGravity(height, half, &g)) {
        // The drop from apex to landing. Since y grows downward, a target lower than the start
        // makes it longer: start 20, target 26 and height 30 give 36.
        mJumpDescent = (y - startY) + height;
        mGravity = g;
        mVel[1] = -g * half;
        if (mJumpDescent > 0.0f) mJumpCountdown = mJumpHalf = static_cast<int16_t>(half);
    }
}

void clsMoveObj::mJumpTo(float x, float y, float z, float height, float frames) {
    if (!(frames > 1.0f)) {
        mMoveTo(x, y, z, 0.0f);
        return;
    }
    const float startY = mPos[1];
    // The move aims at the starting height, so its vertical step is 0 and gravity alone shapes y.
    // The real target height goes to mStartJumpArc.
    mMoveTo(x, startY, z, frames);
    mStartJumpArc(y, startY, height, frames);
}

void clsMoveObj::mAccelJumpTo(float x, float y, float z, float height, float frames, float ratio,
                              int32_t interval) {
    if (!(frames > 1.0f)) {
        mMoveTo(x, y, z, 0.0f);
        return;
    }
    const float startY = mPos[1];
    mAccelMoveTo(x, startY, z, frames, ratio, interval);
    mStartJumpArc(y, startY, height, frames);
}

void clsMoveObj::mAccelJumpToEx(float x, float y, float referenceY, float z, float height, float frames,
                                float ratio, int32_t interval, float verticalRatio, int32_t verticalInterval) {
    if (!(frames > 1.0f)) {
        mMoveTo(x, y, z, 0.0f);
        return;
    }
    const float startY = mPos[1];
    // This must come before the vertical fields are set, because it clears mVertMode.
    mAccelMoveTo(x, startY, z, frames, ratio, interval);
    mJumpCountdown = 0;
    const float half = frames / 2.0f;
    const bool faster = verticalRatio >= 0.0f;
    const float m = faster ? 1.0f + verticalRatio : 1.0f - verticalRatio;
    mVertMode = faster ? 1 : 2;
    mVertInterval = static_cast<uint8_t>(verticalInterval);
    mVertRatio = m;
    if (!(height > 0.5f)) return;
    float sum = 0.0f;
    float f = 1.0f;
    // Adds up the vertical factors of the rising half so that they cover the height together. For
    // 6 frames, ratio -1 and interval 1 the sum is 1+2+4 = 7; height 35 gives gravity -5, and the
    // factors 4, 2, 1 move the object by -20, -10 and -5.
    for (int32_t i = 0; static_cast<float>(i) < half; ++i) {
        if (i != 0 && verticalInterval > 0 && i % verticalInterval == 0) f *= m;
        sum += f;
    }
    if (!(sum > 0.0f)) return;
    mVertFactor = faster ? m : f;
    mGravity = -height / sum;
    mJumpDescent = (y - startY) + height;
    if (mJumpDescent > 0.0f) mJumpCountdown = mJumpHalf = static_cast<int16_t>(half);
    // 0 tells mStepMotion to mirror the rise on the way down by negating mGravity.
    if (y == referenceY) {
        mDescentSpeed = 0.0f;
    } else {
        // A reference of exactly -mJumpDescent would cancel to 0 and be taken for the mirrored
        // fall; the 0.1 keeps the speed non-zero.
        const float r = mJumpDescent == std::fabs(referenceY) ? referenceY - 0.1f : referenceY;
        mDescentSpeed = (mJumpDescent + r) / sum;
    }
}

// ---------------------------------------------------------------- curve moves

void clsMoveObj::mCurveBegin(float x, float y, float z, int32_t frames) {
    mDest[0] = x;
    mDest[1] = y;
    mDest[2] = z;
    std::memcpy(mCurveStart, mPos, sizeof mCurveStart);
    mCurveMode = 1;
    mMoveFramesLeft = static_cast<int16_t>(frames);
    mCurveFramesTotal = frames;
}

namespace {

// With no frames to spend, places the object on the target, ends a running curve and returns true
// so that the caller stops. This also keeps a zero frame count out of the curve set-up.
bool CurveAtOnce(clsMoveObj* o, float x, float y, float z, int32_t frames) {
    if (frames > 0) return false;
    o->mDest[0] = x;
    o->mDest[1] = y;
    o->mDest[2] = z;
    std::memcpy(o->mPos, o->mDest, sizeof o->mPos);
    o->mMoveFramesLeft = 0;
    o->mCurveMode = 0;
    o->mOnPositionSet();
    return true;
}

}  // namespace

void clsMoveObj::mCurveMoveLinear(float x, float y, float z, int32_t frames) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
}

void clsMoveObj::mCurveMoveEased(float x, float y, float z, int32_t frames, float ratio, int32_t step) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
    mCurveMode = 2;
    mCurveEase.mInit(ratio, frames, step);
}

void clsMoveObj::mCurveMoveEaseIn(float x, float y, float z, int32_t frames) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
    mCurveMode = 3;
    mCurveArc = {0.0f, 2.0f, 1.0f};
}

void clsMoveObj::mCurveMoveArc(float x, float y, float z, float apexY, int32_t frames) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
    mCurveMode = 4;
    // Apex and end are given relative to the start because mStepCurve adds the arc's result to
    // mCurveStart[1]. From y 20, an apex at -10 is passed as -30 and an end at 26 as 6.
    gSetJumpCurveEx(&mCurveArc, apexY - mCurveStart[1], y - mCurveStart[1], 1.0f);
}

// Chooses the duration from a wanted gravity. The arc is defined over a fraction of time from 0 to
// 1, so its shape does not depend on the 16 frames used to build it. If gravity is not positive,
// those 16 frames stay.
void clsMoveObj::mCurveMoveArcByGravity(float x, float y, float z, float apexY, float gravity) {
    mCurveMoveArc(x, y, z, apexY, 16);
    if (mCurveMode == 0 || !(gravity > 0.0f)) return;
    const float q = mCurveArc.mAcceleration / gravity;
    if (!(q > 0.0f)) return;
    // Over n frames an acceleration per whole curve becomes acceleration / n² per frame, hence the
    // square root: 90 with gravity 0.9 gives 100, so 10 frames. The limits keep at least one frame
    // and fit the 16-bit counter.
    int32_t n = static_cast<int32_t>(std::sqrt(q) + 0.5f);
    if (n < 1) n = 1;
    if (n > 0x7FFF) n = 0x7FFF;
    mMoveFramesLeft = static_cast<int16_t>(n);
    mCurveFramesTotal = n;
}

void clsMoveObj::mCurveMoveArcHang(float x, float y, float z, float apexY, int32_t frames, float exponent) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
    mCurveMode = 5;
    gSetJumpCurveEx(&mCurveArc, apexY - mCurveStart[1], y - mCurveStart[1], exponent);
}

void clsMoveObj::mCurveMoveEasedArc(float x, float y, float z, float apexY, int32_t frames, float ratio,
                                    int32_t step) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
    mCurveMode = 6;
    mCurveEase.mInit(ratio, frames, step);
    gSetJumpCurveEx(&mCurveArc, apexY - mCurveStart[1], y - mCurveStart[1], 1.0f);
}

void clsMoveObj::mCurveMoveArcHangVertical(float x, float y, float z, float apexY, int32_t frames,
                                           float exponent) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
    mCurveMode = 7;
    gSetJumpCurveEx(&mCurveArc, apexY - mCurveStart[1], y - mCurveStart[1], exponent);
}

void clsMoveObj::mCurveMoveEasedArcHang(float x, float y, float z, float apexY, int32_t frames, float exponent,
                                        float ratio, int32_t step) {
    if (CurveAtOnce(this, x, y, z, frames)) return;
    mCurveBegin(x, y, z, frames);
    mCurveMode = 8;
    mCurveEase.mInit(ratio, frames, step);
    gSetJumpCurveEx(&mCurveArc, apexY - mCurveStart[1], y - mCurveStart[1], exponent);
}

// Computes the position from the start point every frame, so rounding errors do not add up. The
// counter drops first: of 10 frames, the first call sees t = 0.1 and the last t = 1.
void clsMoveObj::mStepCurve() {
    float offset[3];
    for (int i = 0; i < 3; ++i) offset[i] = mDest[i] - mCurveStart[i];
    --mMoveFramesLeft;
    const float t = mCurveFramesTotal > 0
                        ? 1.0f - static_cast<float>(mMoveFramesLeft) / static_cast<float>(mCurveFramesTotal)
                        : 1.0f;
    float h = 1.0f;  // horizontal fraction
    float v = 0.0f;  // vertical offset
    bool arc = false;
    // At t = 1 no curve is evaluated: h stays 1 and arc false, so the object lands exactly on
    // mDest whatever the curve would return.
    if (t < 1.0f) {
        switch (mCurveMode) {
        case 1: h = t; break;
        case 2: h = mCurveEase.mEval(t); break;
        case 3: h = mCurveArc.mHeight(t); break;
        case 4: h = t; v = mCurveArc.mHeight(t); arc = true; break;
        // Mode 5 bends time for both directions, so the path keeps its shape and only the speed
        // along it changes. Modes 7 and 8 bend it for the height alone.
        case 5: h = mCurveArc.mWarp(t); v = mCurveArc.mHeight(h); arc = true; break;
        case 6: h = mCurveEase.mEval(t); v = mCurveArc.mHeight(t); arc = true; break;
        case 7: h = t; v = mCurveArc.mHeight(mCurveArc.mWarp(t)); arc = true; break;
        case 8: h = mCurveEase.mEval(t); v = mCurveArc.mHeight(mCurveArc.mWarp(t)); arc = true; break;
        default: break;
        }
    }
    mPos[0] = mCurveStart[0] + offset[0] * h;
    mPos[1] = mCurveStart[1] + (arc ? v : offset[1] * h);
    mPos[2] = mCurveStart[2] + offset[2] * h;
    if (mMoveFramesLeft <= 0) {
        mMoveFramesLeft = 0;
        mCurveMode = 0;
    }
}

// ---------------------------------------------------------------- orbit, arc motion

void clsMoveObj::mStartOrbit(clsMoveObj* centre, float centreX, float endRadius, float centreZ, float sweep,
                             int32_t frames, float startAngle) {
    mPathMode = 1;
    mPathFramesLeft = mPathFramesTotal = frames;
    mOrbitOffset[0] = centreX;
    mOrbitOffset[1] = mPos[1];
    mOrbitOffset[2] = centreZ;
    mOrbitCentre = nullptr;
    float cx = centreX;
    float cz = centreZ;
    if (centre == this) {
        mOrbitOffset[0] += mPos[0];
        mOrbitOffset[2] += mPos[2];
        cx = mOrbitOffset[0];
        cz = mOrbitOffset[2];
    } else if (centre != nullptr) {
        mOrbitCentre = centre;
        float p[3];
        centre->mGetPosition(p);
        cx += p[0];
        cz += p[2];
    }
    const float dx = mPos[0] - cx;
    const float dz = mPos[2] - cz;
    mOrbitStartRadius = std::sqrt(dx * dx + dz * dz);
    mOrbitEndRadius = endRadius;
    // The sign matches the -sin and cos used for placing: an object at dx = -10, dz = 0 has angle
    // 90, which leads back to x = -10. At the centre itself there is no direction to measure, so
    // startAngle is used.
    mOrbitAngle = (dx == 0.0f && dz == 0.0f) ? startAngle : -std::atan2(dx, dz) / kDegToRad;
    if (frames > 0) {
        mOrbitStep = sweep / static_cast<float>(frames);
        return;
    }
    // Without frames the whole sweep is applied now, at the end radius, and no path is left
    // running.
    mPathMode = 0;
    mPathFramesLeft = 0;
    const float a = (mOrbitAngle + sweep) * kDegToRad;
    mOrbitAngle += sweep;
    mPos[0] = -std::sin(a) * endRadius + cx;
    mPos[2] = std::cos(a) * endRadius + cz;
}

void clsMoveObj::mStartArcPath(float x, float y, float z, int32_t frames, float bendPercent, float bendDegrees,
                               float bendSize, int32_t mode) {
    // Percent becomes a fraction and degrees become radians: 50 and 90 are passed as 0.5 and about
    // 1.571.
    const float shape[3] = {bendPercent / 100.0f, bendDegrees * kDegToRad, bendSize};
    const float end[3] = {x, y, z};
    const int32_t slot = gStartArcMotion(1, mPos, shape, end, frames, mode);
    // A failed start leaves the path fields alone, so the object stays put.
    if (slot < 0 || frames < 1) return;
    mPathMode = 2;
    mPathFramesLeft = frames;
    mArcSlot = static_cast<uint8_t>(slot);
}

// ---------------------------------------------------------------- the step

void clsMoveObj::mStepMotion() {
    if (mCurveMode >= 1 && mCurveMode <= 8) {
        mStepCurve();
        return;
    }
    if (mMoveFramesLeft == 0 && mPathMode == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (mPos[i] == mDest[i]) continue;
        const float step = mAccelFrames > 0 ? mStep[i] * mFactor[i] : mStep[i];
        const float old = mPos[i];
        mPos[i] += step;
        // A step that crosses the target is cut to it: from 9 toward 10 with step 3 the object
        // stops at 10, not 12.
        if ((mPos[i] - mDest[i] > 0.0f && old - mDest[i] < 0.0f) ||
            (mPos[i] - mDest[i] < 0.0f && old - mDest[i] > 0.0f))
            mPos[i] = mDest[i];
    }
    --mMoveFramesLeft;
    // When only a path runs, the counter goes from 0 to -1 and is put back here.
    if (mMoveFramesLeft <= 0) {
        mMoveFramesLeft = 0;
        mStep[0] = mStep[1] = mStep[2] = 0.0f;
    }
    if (mAccelFrames > 0) {
        // mAccelFrames keeps the full length and does not count down. With 12 frames and interval
        // 4 the factor changes after frames 4, 8 and 12.
        const int32_t elapsed = mAccelFrames - mMoveFramesLeft;
        if (mAccelInterval > 0 && elapsed % mAccelInterval == 0) {
            for (float& f : mFactor) {
                if (mAccelMode == 1) f *= mAccelRatio;
                else if (mAccelMode == 2 && mAccelRatio != 0.0f) f /= mAccelRatio;
            }
        }
        if (mVertInterval > 0 && elapsed % mVertInterval == 0) {
            if (mVertMode == 1) mVertFactor *= mVertRatio;
            else if (mVertMode == 2 && mVertRatio != 0.0f) mVertFactor /= mVertRatio;
        }
        if (mMoveFramesLeft == 0) {
            if (mVertMode != 0) {
                // In a vertical mode mGravity holds a speed for this jump, not a lasting gravity,
                // so it must not outlive the move. It stays 0 until a new jump, mSetGravity or
                // mResetMoveState sets it.
                mGravity = 0.0f;
                mVel[1] = 0.0f;
            }
            mAccelFrames = 0;
            mAccelMode = 0;
            mFactor[0] = mFactor[1] = mFactor[2] = 0.0f;
            mVertFactor = 0.0f;
        }
    }
    if (mJumpCountdown > 0 && --mJumpCountdown == 0) {
        if (mVertMode == 0) {
            const float n = static_cast<float>(mJumpHalf);
            mVel[1] = 0.0f;
            // Starting from rest, n frames of gravity g cover g * n(n+1)/2. A drop of 55 in 10
            // frames gives g = 1, and 1+2+...+10 is 55.
            mGravity = n > 0.0f ? 2.0f * mJumpDescent / (n * (n + 1.0f)) : kDefaultGravity;
        } else {
            mGravity = mDescentSpeed != 0.0f ? mDescentSpeed : -mGravity;
            // The fall runs the factors backwards. After a rise with 4, 2, 1 the factor has
            // already been halved to 0.5; multiplying once brings back 1, and the fall continues
            // with 2 and 4.
            if (mVertMode == 1) {
                mVertMode = 2;
                if (mVertRatio != 0.0f) mVertFactor /= mVertRatio;
            } else if (mVertMode == 2) {
                mVertMode = 1;
                mVertFactor *= mVertRatio;
            }
        }
    }
    if (mPathMode == 1) {
        // The wrap keeps the angle small over long orbits, so its precision holds.
        mOrbitAngle = Wrap180(mOrbitAngle + mOrbitStep);
        const float total = static_cast<float>(mPathFramesTotal);
        const float left = static_cast<float>(mPathFramesLeft);
        // A blend weighted by frames used and frames left: radii 20 to 10 with 5 of 10 frames left
        // give 15. The count is read before it drops, so the first frame uses the start radius.
        const float radius =
            total != 0.0f ? ((total - left) * mOrbitEndRadius + left * mOrbitStartRadius) / total : mOrbitEndRadius;
        const float a = mOrbitAngle * kDegToRad;
        mPos[0] = -std::sin(a) * radius + mOrbitOffset[0];
        mPos[2] = std::cos(a) * radius + mOrbitOffset[2];
        if (mOrbitCentre != nullptr) {
            float p[3];
            mOrbitCentre->mGetPosition(p);
            mPos[0] += p[0];
            mPos[2] += p[2];
        }
        if (--mPathFramesLeft <= 0) {
            mPathMode = 0;
            mPathFramesLeft = 0;
        }
    } else if (mPathMode == 2) {
        gGetArcMotionPos(mArcSlot, &mPos[0], &mPos[1], &mPos[2]);
        if (--mPathFramesLeft <= 0) {
            // The slot is given back on the last frame and forgotten at once, so this object does
            // not read a slot that may have passed to another motion.
            gFreeArcMotion(mArcSlot);
            mArcSlot = 255;
            mPathMode = 0;
            mPathFramesLeft = 0;
        }
    }
}

// ---------------------------------------------------------------- tween

void stcTween3::mEval() {
    float p = 1.0f;
    if (mFramesLeft != 0.0f && mFramesTotal != 0) p = 1.0f - mFramesLeft / static_cast<float>(mFramesTotal);
    float e = p;
    if (mCurveKind == 1) e = gEaseLinearClamp(&mCurve, p);
    else if (mCurveKind == 2) e = mCurve.mEval(p);
    for (int i = 0; i < 3; ++i) mCurrent[i] = e == 1.0f ? mTarget[i] : mStart[i] + (mTarget[i] - mStart[i]) * e;
}

// Starts from the current value, so a tween begun in the middle of another goes on without a jump.
void stcTween3::mStart3(const float target[3], int32_t frames, float ratio, int32_t step) {
    for (int i = 0; i < 3; ++i) {
        mStart[i] = mCurrent[i];
        mTarget[i] = target[i];
    }
    mCurveKind = 2;
    mCurve.mInit(ratio, frames, step);
    mFramesLeft = static_cast<float>(frames);
    mFramesTotal = frames;
    mEval();
}

void stcTween3::mSetAtOnce(float x, float y, float z) {
    mStart[0] = mTarget[0] = mCurrent[0] = x;
    mStart[1] = mTarget[1] = mCurrent[1] = y;
    mStart[2] = mTarget[2] = mCurrent[2] = z;
    mFramesLeft = 0.0f;
    mFramesTotal = 0;
    mCurveKind = 0;
    mCurve = {1.0f, 1.0f, 1.0f};
}

void stcTween3::mStepFrame() {
    if (mFramesLeft > 1.0f) {
        mFramesLeft -= 1.0f;
    } else {
        mFramesLeft = 0.0f;
        // Dropping the curve makes the mEval that follows return the target exactly, without
        // relying on the curve's end value.
        mCurveKind = 0;
    }
}

// ---------------------------------------------------------------- traced object

clsTraceObj::clsTraceObj() { mResetTrace(); }

// The links are simply set to null and neighbours are not told, so an object in a chain has to be
// unlinked first.
void clsTraceObj::mResetTrace() {
    mPrevSibling = mNext = mParent = mChild = nullptr;
    mOffset[0] = mOffset[1] = mOffset[2] = mOffset[3] = 0.0f;
    mScaleTween.mSetAtOnce(1.0f, 1.0f, 1.0f);
    mRotationTween.mSetAtOnce(0.0f, 0.0f, 0.0f);
    mRotationOrder = 0;
    mInherit = 1;
    mPassOn = 1;
}

// Neutral values for objects without scale or rotation of their own: mGetLocalScale multiplies by
// the first and mGetLocalRotation adds the second.
void clsTraceObj::mGetScale(float out[3]) { out[0] = out[1] = out[2] = 1.0f; }
void clsTraceObj::mGetRotation(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
void clsTraceObj::mApplyWorldPosition(const float*, const float*) {}

// Takes the object out of its parent's child list and joins the neighbours. Only the first child
// is known to the parent directly, hence the two cases. mChild is kept, so the object's own
// children go with it.
void clsTraceObj::mUnlink() {
    if (mPrevSibling != nullptr) mPrevSibling->mNext = mNext;
    else if (mParent != nullptr && mParent->mChild == this) mParent->mChild = mNext;
    if (mNext != nullptr) mNext->mPrevSibling = mPrevSibling;
    mParent = mPrevSibling = mNext = nullptr;
}

void clsTraceObj::mDetach() { mUnlink(); }

// Puts the child at the front of the list. Its old links are overwritten, so it must already be
// detached, and loops are not checked here; the attach methods do both.
void clsTraceObj::mLinkChild(clsTraceObj* child) {
    if (child == nullptr) return;
    child->mParent = this;
    child->mPrevSibling = nullptr;
    child->mNext = mChild;
    if (mChild != nullptr) mChild->mPrevSibling = child;
    mChild = child;
}

// The walk starts at other itself, so an object counts as its own ancestor. That is what refuses
// an attach to itself.
bool clsTraceObj::mIsAncestorOf(const clsTraceObj* other) const {
    for (const clsTraceObj* p = other; p != nullptr; p = p->mParent)
        if (p == this) return true;
    return false;
}

bool clsTraceObj::mAttachTo(clsTraceObj* parent, float x, float y, float z) {
    if (mParent != nullptr) mDetach();
    // An attach to itself is how a script detaches an object.
    if (parent == nullptr || mIsAncestorOf(parent)) return true;
    parent->mLinkChild(this);
    mOffset[0] = x;
    mOffset[1] = y;
    mOffset[2] = z;
    mOffset[3] = 0.0f;
    stcTovMatrix m;
    parent->mBuildWorldMatrix(&m);
    // Mode 1 places the object and its children at once without using up a frame of their
    // movement.
    mUpdateAsChild(1, m);
    return true;
}

bool clsTraceObj::mAttachKeepWorld(clsTraceObj* parent) {
    if (mParent != nullptr) mDetach();
    // A descendant as parent would close the chain into a loop.
    if (parent == nullptr || mIsAncestorOf(parent)) return true;
    float pp[3];
    parent->mGetPosition(pp);
    float diff[3] = {mPos[0] - pp[0], mPos[1] - pp[1], mPos[2] - pp[2]};
    stcTovMatrix world;
    parent->mBuildWorldMatrix(&world);
    stcTovMatrix inverse;
    // Takes the world distance back into the parent's space, so that placing it through the
    // parent's matrix restores it. With a parent at 10 scaled by 2 and the object at 16, the
    // distance 6 becomes offset 3, and 10 + 3 * 2 is 16 again. If the matrix has no inverse, the
    // plain distance is kept.
    if (tovMatrixInverse(&inverse, &world)) TransformDirection(diff, diff, inverse);
    parent->mLinkChild(this);
    mOffset[0] = diff[0];
    mOffset[1] = diff[1];
    mOffset[2] = diff[2];
    mOffset[3] = 0.0f;
    mUpdateAsChild(1, world);
    return true;
}

void clsTraceObj::mUnlinkFirstChild() {
    clsTraceObj* child = mChild;
    if (child == nullptr) return;
    child->mUnlinkFirstChild();
    child->mUnlink();
}

void clsTraceObj::mReleaseLinks() {
    mStopAll();
    mUnlink();
    mUnlinkFirstChild();
}

void clsTraceObj::mStepTweens() {
    mScaleTween.mStepFrame();
    mScaleTween.mEval();
    mRotationTween.mStepFrame();
    mRotationTween.mEval();
}

int32_t clsTraceObj::mUpdate(int32_t flag, int32_t carrier) {
    // A child is stepped by its root through mUpdateAsChild; running here as well would move it
    // twice in a frame.
    if (mParent != nullptr) return 0;
    clsMoveObj::mUpdate(flag, carrier);
    mStepTweens();
    mPostUpdate();
    // Comes last because children are placed from this object's new position, scale and rotation.
    mUpdateChildren(0);
    return 1;
}

void clsTraceObj::mScaleTo(float x, float y, float z, int32_t frames, float ratio, int32_t step) {
    const float target[3] = {x, y, z};
    mScaleTween.mStart3(target, frames, ratio, step);
    // An immediate change alters where the children stand, so they are placed again now instead of
    // at the next update.
    if (frames == 0) mUpdateChildren(1);
}

// Relative to the current value, even in the middle of a tween: at scale 2, a factor of 1.5 aims
// for 3.
void clsTraceObj::mScaleBy(float x, float y, float z, int32_t frames, float ratio, int32_t step) {
    mScaleTo(mScaleTween.mCurrent[0] * x, mScaleTween.mCurrent[1] * y, mScaleTween.mCurrent[2] * z, frames, ratio,
             step);
}

void clsTraceObj::mRotateTo(float x, float y, float z, int32_t frames, float ratio, int32_t step) {
    float target[3] = {x, y, z};
    if (frames != 0) {
        for (int i = 0; i < 3; ++i)
            target[i] = mRotationTween.mCurrent[i] + WrapPi(target[i] - mRotationTween.mCurrent[i]);
    }
    mRotationTween.mStart3(target, frames, ratio, step);
    if (frames == 0) mUpdateChildren(1);
}

// The angle is not wrapped, so several full turns can be asked for, unlike in mRotateTo.
void clsTraceObj::mRotateBy(float x, float y, float z, int32_t frames, float ratio, int32_t step) {
    const float target[3] = {mRotationTween.mCurrent[0] + x, mRotationTween.mCurrent[1] + y,
                             mRotationTween.mCurrent[2] + z};
    mRotationTween.mStart3(target, frames, ratio, step);
    if (frames == 0) mUpdateChildren(1);
}

void clsTraceObj::mSetRotationOrderForAngle(int32_t order, float angle) {
    // Each entry is the order with x and z swapped, for example 0 (z, x, y) and 3 (x, z, y).
    static const int32_t kMirror[6] = {3, 2, 1, 0, 5, 4};
    if (order < 0 || order > 5) return;
    // The added eighth turn centres the quarters on the axes. 90 degrees becomes 135 and falls in
    // quarter 1, which takes the mirrored order; 180 becomes 225, quarter 2, and keeps the given
    // one.
    float a = std::fmod(angle + kPi / 4.0f, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    const int32_t quarter = static_cast<int32_t>(a / (kPi / 2.0f));
    mRotationOrder = (quarter & 1) != 0 ? kMirror[order] : order;
}

void gBuildScaleRotation(stcTovMatrix* out, const float scale[3], const float rotation[3], int32_t order) {
    tovMatrixScaling(out, scale[0], scale[1], scale[2]);
    // Axis index of each of the three rotations, in order.
    static const int8_t kOrders[6][3] = {{2, 0, 1}, {2, 1, 0}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}};
    // With an unknown order the matrix holds the scale alone.
    if (order < 0 || order > 5) return;
    for (int8_t axis : kOrders[order]) {
        if (axis == 0) tovMatrixRotateX(out, rotation[0]);
        else if (axis == 1) tovMatrixRotateY(out, rotation[1]);
        else tovMatrixRotateZ(out, rotation[2]);
    }
}

void clsTraceObj::mGetLocalRotation(float out[3]) const {
    float r[3];
    const_cast<clsTraceObj*>(this)->mGetRotation(r);
    for (int i = 0; i < 3; ++i) out[i] = r[i] + mRotationTween.mCurrent[i];
}

void clsTraceObj::mGetLocalScale(float out[3]) const {
    float s[3];
    const_cast<clsTraceObj*>(this)->mGetScale(s);
    for (int i = 0; i < 3; ++i) out[i] = s[i] * mScaleTween.mCurrent[i];
}

// Holds rotation and scale but no position. Positions of children are added separately, from the
// parent's position and mOffset.
void clsTraceObj::mBuildLocalMatrix(stcTovMatrix* out) {
    if (out == nullptr) {
        Zant::Core::ReportAssertion("pMatrix != NULL", "traceobj", 525);
        return;
    }
    float r[3];
    float s[3];
    mGetLocalRotation(r);
    mGetLocalScale(s);
    gBuildScaleRotation(out, s, r, mRotationOrder);
}

// Climbs to the root by recursion. It ends because the attach methods refuse a parent that would
// close a loop.
void clsTraceObj::mBuildWorldMatrix(stcTovMatrix* out) {
    if (out == nullptr) return;
    stcTovMatrix local;
    mBuildLocalMatrix(&local);
    if (mParent == nullptr) {
        *out = local;
        return;
    }
    stcTovMatrix parent;
    mParent->mBuildWorldMatrix(&parent);
    tovMatrixMultiply(out, &parent, &local);
}

bool clsTraceObj::mBuildInverseWorldMatrix(stcTovMatrix* out) {
    stcTovMatrix world;
    mBuildWorldMatrix(&world);
    return tovMatrixInverse(out, &world);
}

// Adds the angles axis by axis up the chain, 30 and 60 degrees about y giving 90. The climb stops
// at the first object with mInherit off, which then counts by its own rotation alone.
void clsTraceObj::mGetWorldRotation(float out[3]) {
    mGetLocalRotation(out);
    if (mParent == nullptr || mInherit == 0) return;
    float p[3];
    mParent->mGetWorldRotation(p);
    for (int i = 0; i < 3; ++i) out[i] += p[i];
}

void clsTraceObj::mGetWorldScale(float out[3]) {
    mGetLocalScale(out);
    if (mParent == nullptr || mInherit == 0) return;
    float p[3];
    mParent->mGetWorldScale(p);
    for (int i = 0; i < 3; ++i) out[i] *= p[i];
}

void clsTraceObj::mGetInheritedRotation(float out[3]) {
    if (mParent != nullptr && mInherit != 0) mParent->mGetWorldRotation(out);
    else out[0] = out[1] = out[2] = 0.0f;
}

// The parent's share alone, without this object's scale. Without a parent, or with mInherit off,
// it is 1, which changes nothing when multiplied.
void clsTraceObj::mGetInheritedScale(float out[3]) {
    if (mParent != nullptr && mInherit != 0) mParent->mGetWorldScale(out);
    else out[0] = out[1] = out[2] = 1.0f;
}

// The matrix is built once and shared by the whole list, and not at all for an object without
// children.
void clsTraceObj::mUpdateChildren(int32_t mode) {
    if (mChild == nullptr) return;
    stcTovMatrix world;
    mBuildWorldMatrix(&world);
    for (clsTraceObj* child = mChild; child != nullptr; child = child->mNext) child->mUpdateAsChild(mode, world);
}

void clsTraceObj::mUpdateAsChild(int32_t mode, const stcTovMatrix& parentMatrix) {
    if (mode == 0) {
        // The base version is named because this class's mUpdate returns at once for an object
        // with a parent. The position it computes is replaced below by the parent's position plus
        // the offset.
        clsMoveObj::mUpdate(0, -1);
        mStepTweens();
        mPostUpdate();
    }
    float world[3] = {0.0f, 0.0f, 0.0f};
    if (mParent != nullptr) mParent->mGetPosition(world);
    if (mInherit != 0) {
        float turned[3];
        // Turns and scales the offset with the parent. With mInherit off the offset stays along
        // the world axes, and the child follows the position only.
        TransformDirection(turned, mOffset, parentMatrix);
        for (int i = 0; i < 3; ++i) world[i] += turned[i];
    } else {
        for (int i = 0; i < 3; ++i) world[i] += mOffset[i];
    }
    mSetPositionVec(world);
    // The second argument is either the parent's matrix or the plain offset, so an override has to
    // look at mInherit to know which it received.
    mApplyWorldPosition(world, mInherit != 0 ? &parentMatrix.m[0][0] : mOffset);
    if (mChild == nullptr) return;
    stcTovMatrix passed;
    if (mPassOn != 0) {
        stcTovMatrix local;
        mBuildLocalMatrix(&local);
        if (mInherit != 0) tovMatrixMultiply(&passed, &local, &parentMatrix);
        else passed = local;
    } else {
        // With mPassOn off, the children get no turn or scale from above but still follow this
        // object's position.
        tovMatrixIdentity(&passed);
    }
    for (clsTraceObj* child = mChild; child != nullptr; child = child->mNext) child->mUpdateAsChild(mode, passed);
}
