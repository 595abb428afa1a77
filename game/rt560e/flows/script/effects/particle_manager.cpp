/*
 * Spawns, ages and draws camera-facing particles that players launch from emitter settings. A
 * particle's direction, speed and offset are fixed when it is created in a ring buffer shared by
 * the players, and its place is worked out from its age at draw time, so nothing is integrated
 * from frame to frame. The manager keeps running players in a linked list; a player must be
 * started, then spawned through mAdvanceRing, before it shows anything. Ordinary players release
 * one burst with a common age, while trace players keep emitting and reuse their window of the
 * ring. Each frame steps the emitter tracks, then the players, then draws.
 */
#include "game/rt560e/flows/script/effects/particle_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/assert.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

// Shared by all players, so the order in which particles are created decides which random values
// each one gets.
uint32_t g_ParticleRandomState = 0;

namespace {

constexpr float kPtPi = 3.1415927f;
constexpr int32_t kParticleFlipFlag = 4098;
constexpr uint16_t kParticleSortKey = 0x6000;

// Ease kind 1 uses the clamped linear curve and kind 2 evaluates the curve object; other kinds
// pass x through unchanged.
float TrackProgress(const stcParticleTrack* t, float x) {
    if (t->mEaseKind == 1) return gEaseLinearClamp(&t->mCurve, x);
    if (t->mEaseKind == 2) return t->mCurve.mEval(x);
    return x;
}

// Blends backwards from mTo, so an eased progress of 1 lands exactly on it. From 2 to 6 with e =
// 0.25 gives 6 + (2 - 6) * 0.75 = 3.
void TrackApply(stcParticleTrack* t, float progress) {
    const float e = TrackProgress(t, progress);
    for (int i = 0; i < 3; ++i) t->mCurrent[i] = t->mTo[i] + (t->mFrom[i] - t->mTo[i]) * (1.0f - e);
}

// Works in locals first, so out may be the same array as a or b.
void Cross(const float a[3], const float b[3], float out[3]) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(float v[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f) {
        for (int i = 0; i < 3; ++i) v[i] /= len;
    }
}

// The player's transform: the basis of its direction, then the emitter's
// transform scale and rotation tracks (and a trace player's offset).
void BuildTransform(float out[4][4], const float direction[3], const stcParticleEmitter* e, const float* offset) {
    float d[3] = {direction[0], direction[1], direction[2]};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float side[3];
    // The first cross product gives a side axis at right angles to d, the second corrects up so
    // that it is also at right angles, and the third rebuilds side from the corrected pair. d
    // itself is not normalised here.
    Cross(d, up, side);
    Normalise(side);
    Cross(side, d, up);
    Normalise(up);
    Cross(d, up, side);
    if (gCheckGameFlag(kParticleFlipFlag) != 0) {
        // A vertical direction is parallel to the starting up axis, so the cross products above
        // come out as zero; fixed axes stand in for them.
        if (d[0] == 0.0f && d[2] == 0.0f) {
            side[0] = 1.0f, side[1] = 0.0f, side[2] = 0.0f;
            up[0] = 0.0f, up[1] = 0.0f, up[2] = -1.0f;
        } else if (d[1] == -1.0f) {
            side[0] = 1.0f, side[1] = 0.0f, side[2] = 0.0f;
            up[0] = 0.0f, up[1] = 0.0f, up[2] = 1.0f;
        }
    }
    stcTovMatrix m{};
    // The axes go into rows to match the row-vector product in Transform. A particle with no
    // spread flies along local (0, 0, 1) and so ends up moving along d.
    for (int i = 0; i < 3; ++i) {
        m.m[0][i] = side[i];
        m.m[1][i] = up[i];
        m.m[2][i] = d[i];
    }
    m.m[3][3] = 1.0f;
    if (e != nullptr) {
        stcTovMatrix x;
        tovMatrixScaling(&x, e->Scale.mCurrent[0], e->Scale.mCurrent[1], e->Scale.mCurrent[2]);
        tovMatrixMultiply(&m, &m, &x);
        // The turns are combined in the order Z, X, Y, while the track stores them as x, y, z.
        // Rotations do not commute, so changing this order changes the result.
        tovMatrixRotationZ(&x, e->Rotation.mCurrent[2]);
        tovMatrixMultiply(&m, &m, &x);
        tovMatrixRotationX(&x, e->Rotation.mCurrent[0]);
        tovMatrixMultiply(&m, &m, &x);
        tovMatrixRotationY(&x, e->Rotation.mCurrent[1]);
        tovMatrixMultiply(&m, &m, &x);
    }
    if (offset != nullptr) {
        stcTovMatrix x;
        tovMatrixTranslation(&x, offset[0], -offset[1], offset[2]);
        tovMatrixMultiply(&m, &m, &x);
    }
    std::memcpy(out, m.m, sizeof m.m);
}

// Treats v as a row vector with w = 1, taking the translation from row 3. out must not be the same
// array as v, because v is read again for each column after out has been partly written.
void Transform(const float (*m)[4], const float v[3], float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + m[3][c];
}

uint32_t ColourByte(float v) {
    const float b = v * 255.0f;
    // Written as a negated test so that NaN ends up here together with zero and negative values.
    // Above this, values truncate: 0.5 gives 127.5, stored as 127.
    if (!(b > 0.0f)) return 0;
    if (b >= 255.0f) return 255;
    return static_cast<uint32_t>(b);
}

// Returns a table index from 0 to 359, cutting off the fraction. For -1 radian, -57.3 becomes -57
// and then 303. The fmod comes before the integer cast so that a huge angle cannot overflow it,
// and a non-finite angle gives 0.
int32_t WholeDegrees(float radians) {
    const float deg = radians * 180.0f / kPtPi;
    if (!std::isfinite(deg)) return 0;
    int64_t d = static_cast<int64_t>(std::fmod(deg, 360.0f));
    d %= 360;
    if (d < 0) d += 360;
    return static_cast<int32_t>(d);
}

// Constructs each element in raw 16-byte aligned memory. Returns null on failure, so the caller
// must then keep its count at 0. Release with FreeArray, passing the same count.
template <class T>
T* AllocArray(int32_t count) {
    void* memory = tovMemAlloc(sizeof(T) * static_cast<uint64_t>(count), 16, __FILE__, __LINE__);
    if (memory == nullptr) return nullptr;
    T* items = static_cast<T*>(memory);
    for (int32_t i = 0; i < count; ++i) new (&items[i]) T();
    return items;
}

// Takes the pointer by reference and nulls it, so a second call does nothing. count must be the
// number of constructed elements, since that many destructors run; the caller's own count is not
// reset.
template <class T>
void FreeArray(T*& items, int32_t count) {
    if (items == nullptr) return;
    for (int32_t i = 0; i < count; ++i) items[i].~T();
    tovMemFree(items);
    items = nullptr;
}

}  // namespace

// Blends start to mid over fadeIn, then mid to end over the rest of life. With fadeIn 10 and life
// 30, t = 20 gives k = 10 / 20 = 0.5, halfway from mid to end. A fadeIn of 0 begins at the mid
// values, and a life no longer than fadeIn goes straight from the fade to the end values.
void gParticleKeys(const stcParticleEmitter* e, int32_t fadeIn, int32_t life, float t, float* size, float* alpha) {
    const float f = static_cast<float>(fadeIn);
    const float l = static_cast<float>(life);
    if (f > 0.0f && t < f) {
        const float k = t / f;
        *size = (1.0f - k) * e->SizeStart + k * e->SizeMid;
        *alpha = (1.0f - k) * e->AlphaStart + k * e->AlphaMid;
        return;
    }
    const float k = l > f ? (t - f) / (l - f) : 1.0f;
    *size = (1.0f - k) * e->SizeMid + k * e->SizeEnd;
    *alpha = (1.0f - k) * e->AlphaMid + k * e->AlphaEnd;
}

// Alpha sits in the low byte in both layouts; trace particles swap the first and third channels.
// For c = (1, 0, 0, 1) and alpha 1, trace gives 0xFF0000FF and the other layout 0x0000FFFF.
uint32_t gPackParticleColour(const float c[4], float alpha, bool trace) {
    const uint32_t a = ColourByte(c[3] * alpha);
    if (trace) return ColourByte(c[0]) << 24 | ColourByte(c[1]) << 16 | ColourByte(c[2]) << 8 | a;
    return ColourByte(c[2]) << 24 | ColourByte(c[1]) << 16 | ColourByte(c[0]) << 8 | a;
}

// A linear congruential step that relies on unsigned wraparound. Bits 16 to 30 are used because
// the low bits of such a generator repeat quickly. The scale is about 1/32767, so the result can
// reach 1, and callers that build an index must wrap it.
float gParticleRandom() {
    g_ParticleRandomState = g_ParticleRandomState * 1103515245u + 12345u;
    return static_cast<float>((g_ParticleRandomState >> 16) & 0x7FFF) * 3.0518509e-5f;
}

// Zero frames applies the target at once; otherwise the track is set to progress 0 and
// gParticleTrackStep moves it on.
void gParticleTrackStart(stcParticleTrack* t, int32_t frames) {
    t->mFramesLeft = static_cast<float>(frames);
    t->mDuration = frames;
    TrackApply(t, frames != 0 ? 0.0f : 1.0f);
}

// Counts down one frame per call. A 4-frame track yields progress 0.25, 0.5, 0.75 and then 1
// through the else branch.
void gParticleTrackStep(stcParticleTrack* t) {
    float p = 1.0f;
    if (t->mFramesLeft > 1.0f) {
        t->mFramesLeft -= 1.0f;
        if (t->mDuration != 0) p = 1.0f - t->mFramesLeft / static_cast<float>(t->mDuration);
    } else {
        t->mFramesLeft = 0.0f;
        // Dropping the easing makes the final progress exactly 1, so the value lands on mTo
        // whatever the curve returns. The ease kind has to be set again before the track is reused
        // with a curve.
        t->mEaseKind = 0;
    }
    TrackApply(t, p);
}

// ---- the player base ----

void clsParticlePlayer_Base::mStart(stcParticleManager* manager, stcParticleEmitter* emitter, int32_t count) {
    if (emitter == nullptr) return;
    // A player started again while running leaves the list first, so that
    // it is never linked twice.
    if (mActive) mStop();
    mActive = 1;
    mManager = manager;
    mPrev = nullptr;
    mNext = nullptr;
    if (manager != nullptr) {
        // Inserting at the head takes no list walk, and means newer players are updated and drawn
        // before older ones.
        mNext = manager->mActiveList;
        if (mNext != nullptr) mNext->mPrev = this;
        manager->mActiveList = this;
    }
    // No window yet: mDraw skips the player until mSpawn has claimed entries.
    mWindowStart = nullptr;
    mTime = 0.0f;
    mEmitter = emitter;
    mCount = count;
}

void clsParticlePlayer_Base::mGetDrift(float out[4]) const { out[0] = out[1] = out[2] = out[3] = 0.0f; }

stcParticle* clsParticlePlayer_Base::mRingNext(stcParticle* p) const {
    ++p;
    if (p >= mManager->mRing + mManager->mRingSize) p = mManager->mRing;
    return p;
}

// Fills mCount entries from the manager's write position and returns that count. It does not move
// the write position; mAdvanceRing does so from the return value.
int32_t clsParticlePlayer_Base::mSpawn() {
    stcParticleManager* m = mManager;
    if (m == nullptr || m->mRing == nullptr || m->mRingSize == 0) return 0;
    mCount = std::clamp<int32_t>(mCount, 0, static_cast<int32_t>(m->mRingSize));
    mWindowStart = m->mRingWrite;
    // An emitter with a negative step plays backwards, so it starts at the end of its life: life
    // 30 and step -1 runs 30, 29, down to 0. A zero step holds the time at mLife.
    mTime = mEmitter != nullptr && mEmitter->TimeStep <= 0.0f ? static_cast<float>(mLife) : 0.0f;
    // The window may wrap: ring size 8, start 6 and count 4 give end 2, filling 6, 7, 0 and 1.
    stcParticle* end = m->mRing + (static_cast<uint32_t>(mWindowStart - m->mRing) + mCount) % m->mRingSize;
    stcParticle* p = mWindowStart;
    // The test must come last. A window as large as the ring has end equal to the start, and
    // testing first would fill nothing.
    do {
        mInitParticle(p);
        p = mRingNext(p);
    } while (p != end);
    return mCount;
}

void clsParticlePlayer_Base::mInitParticle(stcParticle* particle) {
    const stcParticleEmitter* e = mEmitter;
    if (e == nullptr || particle == nullptr) return;
    // Picks a whole degree centred on zero and wraps it to a table index. A spread of 90 gives -45
    // to 45, with the negative half stored as 315 to 359.
    const auto spreadAngle = [](int32_t spread) {
        int32_t a = static_cast<int32_t>(gParticleRandom() * static_cast<float>(spread)) - spread / 2;
        a %= 360;
        if (a < 0) a += 360;
        return a;
    };
    const int32_t a = spreadAngle(e->SpreadA);
    const int32_t b = spreadAngle(e->SpreadB);
    // The two angles give a unit vector around local +z: a tilts it towards x and b turns it in
    // the y-z plane.
    particle->mDirection[0] = g_SinTable[a];
    particle->mDirection[1] = g_CosTable[a] * g_SinTable[b];
    particle->mDirection[2] = g_CosTable[a] * g_CosTable[b];
    particle->mDirection[3] = 0.0f;
    float factor = 1.0f;
    // Randomness only slows a particle: 0.3 gives between 0.7 and 1 times Speed. With 0 no random
    // number is drawn, which shifts the values that follow.
    if (e->SpeedRandom != 0.0f) factor = 1.0f - gParticleRandom() * e->SpeedRandom;
    particle->mSpeed = e->Speed * factor;
    if (!e->SphereSpawn) {
        // The start point lies along the particle's own flight direction, so it stays within the
        // spread. The other branch picks a direction unrelated to the flight.
        const float r = gParticleRandom() * e->SpawnRadius;
        for (int i = 0; i < 3; ++i) particle->mOffset[i] = r * particle->mDirection[i];
    } else {
        const int32_t p = static_cast<int32_t>(gParticleRandom() * 360.0f) % 360;
        const int32_t q = static_cast<int32_t>(gParticleRandom() * 360.0f) % 360;
        const float r = gParticleRandom() * e->SpawnRadius;
        particle->mOffset[0] = g_SinTable[p] * r;
        particle->mOffset[1] = g_CosTable[p] * g_SinTable[q] * r;
        particle->mOffset[2] = g_CosTable[p] * g_CosTable[q] * r;
        particle->mOffset[3] = r;
    }
    particle->mAngle = gParticleRandom() * 2.0f * kPtPi;
    // Spin is centred on zero, so particles turn either way: a SpinRange of 1 gives -pi to pi
    // radians per unit of time.
    particle->mSpin = gParticleRandom() * e->SpinRange * 2.0f * kPtPi - e->SpinRange * kPtPi;
}

void clsParticlePlayer_Base::mUpdate() {
    if (!mActive) return;
    mTime += mEmitter != nullptr ? mEmitter->TimeStep : 1.0f;
    // Both ends are tested because a negative step runs the time down past zero.
    if (mTime < 0.0f || mTime > static_cast<float>(mLife)) mStop();
}

// Unlinks the player and clears its links, so a loop over the list must read mNext before calling
// this. A player without a manager is only marked inactive. mEmitter is kept.
void clsParticlePlayer_Base::mStop() {
    if (mManager != nullptr) {
        if (mPrev != nullptr) {
            mPrev->mNext = mNext;
        } else if (mManager->mActiveList == this) {
            mManager->mActiveList = mNext;
        }
        if (mNext != nullptr) mNext->mPrev = mPrev;
    }
    mActive = 0;
    mManager = nullptr;
    mPrev = nullptr;
    mNext = nullptr;
}

// Returns the distance flown by age t. In mode 1 Accel is a speed multiplier per frame rather than
// an acceleration. mEmitter must not be null; both mDraw methods check it first.
float clsParticlePlayer_Base::mDistance(const stcParticle& p, float t) const {
    const stcParticleEmitter* e = mEmitter;
    if (e->MotionMode != 1) return e->Accel * t * t * 0.5f + p.mSpeed * t;
    if (t <= 0.0f) return 0.0f;
    // speed x (1 + g + ... + g^(m-1)) for the whole part m of t, and the
    // fraction of the next frame's step beyond it.
    const float g = e->Accel;
    const float m = std::floor(t);
    // A multiplier of 1 would make the closed form 0 / 0, so the sum is simply m. For speed 2, g =
    // 0.5 and t = 2.5: m = 2, sum = 1.5, the fraction adds 0.125, and the result is 3.25.
    const float sum = g == 1.0f ? m : (1.0f - std::pow(g, m)) / (1.0f - g);
    return p.mSpeed * (sum + (t - m) * std::pow(g, m));
}

void clsParticlePlayer_Base::mDrawParticle(clsTovTexture* texture, const float position[3], float t,
                                          const stcParticle& p, bool traceColours) const {
    const stcParticleEmitter* e = mEmitter;
    float size;
    float alpha;
    gParticleKeys(e, mFadeIn, mLife, t, &size, &alpha);
    const float sx = e->SizeScale.mCurrent[0] * size;
    const float sy = e->SizeScale.mCurrent[1] * size;
    const uint32_t colour = gPackParticleColour(e->Colour.mCurrent, alpha, traceColours);
    const int32_t deg = WholeDegrees(t * p.mSpin + p.mAngle);
    const float cs = g_CosTable[deg];
    const float sn = g_SinTable[deg];
    // The first two columns of the view matrix are the camera's right and up axes in world space;
    // building the quad on them keeps it facing the camera.
    const float (*v)[4] = g_GameCamera.mViewMatrix;
    const float right[3] = {v[0][0], v[1][0], v[2][0]};
    const float up[3] = {v[0][1], v[1][1], v[2][1]};
    // Corners are at plus and minus 1, so the size is a half extent: size 3 draws a quad 6 units
    // wide.
    static constexpr float kCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    float corners[4][4];
    for (int i = 0; i < 4; ++i) {
        const float x = (kCorners[i][0] * cs - kCorners[i][1] * sn) * sx;
        const float y = (kCorners[i][0] * sn + kCorners[i][1] * cs) * sy;
        for (int j = 0; j < 3; ++j) corners[i][j] = position[j] + right[j] * x + up[j] * y;
        corners[i][3] = 1.0f;
    }
    // Depth is taken from the particle's centre, so the four corners share one value.
    float view[4];
    float clip[4];
    for (int col = 0; col < 4; ++col)
        view[col] = position[0] * v[0][col] + position[1] * v[1][col] + position[2] * v[2][col] + v[3][col];
    const float (*pr)[4] = g_GameCamera.mProjMatrix;
    for (int col = 0; col < 4; ++col)
        clip[col] = view[0] * pr[0][col] + view[1] * pr[1][col] + view[2] * pr[2][col] + view[3] * pr[3][col];
    // The bias goes into both z and w before the divide. A DepthOffset of 20 gives k = -1. It can
    // bring w to zero, hence the early return below.
    const float k = e->DepthOffset / -20.0f;
    const float w = clip[3] + k;
    if (w == 0.0f) return;
    const float depth = (clip[2] + k) / w;
    int32_t tw = 0;
    int32_t th = 0;
    if (texture != nullptr) {
        // The texture is a 4 by 4 sheet of cells counted row by row. Cell 6 of a 256 by 256
        // texture starts at x = 128, y = 64. Without a texture the cell size stays 0.
        tw = texture->mWidth / 4;
        th = texture->mHeight / 4;
    }
    tovDrawQuad3D(corners, depth, k, texture, (e->Cell % 4) * tw, (e->Cell / 4) * th, tw, th, colour,
                  kParticleSortKey, e->DrawMode);
}

void clsParticlePlayer_Base::mDraw(clsTovTexture* texture) {
    if (mEmitter == nullptr) {
        Zant::Core::ReportAssertion("pBaseData != NULL", __FILE__, __LINE__);
        return;
    }
    if (mManager == nullptr || mWindowStart == nullptr || mManager->mRingSize == 0) return;
    const uint32_t size = mManager->mRingSize;
    const stcParticle* ring = mManager->mRing;
    const MatrixRow* m = mGetTransform();
    float drift[4];
    mGetDrift(drift);
    const uint32_t start = static_cast<uint32_t>(mWindowStart - ring);
    // A count of 0 stands for the whole ring, as it does in the fill loop of mSpawn.
    const uint32_t count = mCount > 0 ? static_cast<uint32_t>(mCount) : size;
    for (uint32_t i = 0; i < count; ++i) {
        const stcParticle& p = ring[(start + i) % size];
        const float d = mDistance(p, mTime);
        const float local[3] = {d * p.mDirection[0] + p.mOffset[0], d * p.mDirection[1] + p.mOffset[1],
                                d * p.mDirection[2] + p.mOffset[2]};
        float at[3] = {local[0], local[1], local[2]};
        if (m != nullptr) Transform(m, local, at);
        // Drift is added after the transform, so spray and gravity act along world axes however
        // the player is turned.
        for (int j = 0; j < 3; ++j) at[j] += drift[j];
        mDrawParticle(texture, at, mTime, p, false);
    }
}

// ---- ordinary players ----

clsParticlePlayer::clsParticlePlayer() {
    // Starts as the identity so that the matrix is usable before mUpdateTransform first fills it.
    std::memset(mTransform, 0, sizeof mTransform);
    for (int i = 0; i < 4; ++i) mTransform[i][i] = 1.0f;
}

// Displacement under constant acceleration: velocity times t plus half of gravity times t squared.
// It is the same for the whole burst because its particles share mTime.
void clsParticlePlayer::mGetDrift(float out[4]) const {
    const stcParticleEmitter* e = mEmitter;
    if (e == nullptr) {
        clsParticlePlayer_Base::mGetDrift(out);
        return;
    }
    const float t = mTime;
    for (int i = 0; i < 3; ++i) out[i] = e->SprayVelocity[i] * t + e->Gravity[i] * t * t * 0.5f;
    out[3] = 0.0f;
}

// Builds the transform right away, so the burst is placed correctly even if it is drawn before its
// first update. An inactive player returns 0, which leaves the ring position where it was.
int32_t clsParticlePlayer::mSpawn() {
    if (!mActive) return 0;
    const int32_t n = clsParticlePlayer_Base::mSpawn();
    mUpdateTransform();
    return n;
}

void clsParticlePlayer::mUpdateTransform() {
    BuildTransform(mTransform, mDirection, mEmitter, nullptr);
    // The position is added after scale and rotation, so neither of them moves the player.
    for (int i = 0; i < 3; ++i) mTransform[3][i] += mPosition[i];
}

void clsParticlePlayer::mUpdate() {
    if (!mActive) return;
    // The clock stands still during the delay: with mDelay 3, ageing begins on the fourth call.
    if (mDelay > 0) {
        --mDelay;
        return;
    }
    // Rebuilt each frame to pick up the emitter's scale and rotation tracks, which mUpdateAll
    // steps before the players.
    mUpdateTransform();
    clsParticlePlayer_Base::mUpdate();
}

// ---- trace players ----

clsParticleTracePlayer::clsParticleTracePlayer() {
    std::memset(mTransform, 0, sizeof mTransform);
    for (int i = 0; i < 4; ++i) mTransform[i][i] = 1.0f;
}

void clsParticleTracePlayer::mStart(stcParticleManager* manager, stcParticleEmitter* emitter, int32_t count) {
    if (emitter == nullptr) return;
    // These defaults overwrite earlier settings, so the rate, callback and stop time have to be
    // set after mStart.
    mPerFrame = 1;
    mUserData = nullptr;
    mPositionCallback = nullptr;
    mStopTime = -1;
    clsParticlePlayer_Base::mStart(manager, emitter, count);
}

int32_t clsParticleTracePlayer::mSpawn() {
    if (mManager == nullptr || mManager->mRingSize == 0) return 0;
    const int32_t full = std::clamp<int32_t>(mCount, 0, static_cast<int32_t>(mManager->mRingSize));
    if (mPerFrame >= 1) {
        // The base mSpawn fills mCount entries, so the count is lowered for that call and restored
        // below. The full count is returned so that mAdvanceRing reserves the whole window.
        mCount = std::min(mPerFrame, full);
        clsParticlePlayer_Base::mSpawn();
    } else {
        // Emits nothing: no entry of the ring is touched.
        mWindowStart = mManager->mRingWrite;
        mTime = mEmitter != nullptr && mEmitter->TimeStep <= 0.0f ? static_cast<float>(mLife) : 0.0f;
    }
    mCount = full;
    // With the cursor at the window start and mWrapped clear, mDraw shows nothing until mUpdate
    // has emitted.
    mCursor = mWindowStart;
    mWrapped = 0;
    mUpdateTransform();
    return full;
}

// No position is added here. mUpdate stores it in each particle's offset at birth, so start points
// stay put when the source moves on.
void clsParticleTracePlayer::mUpdateTransform() { BuildTransform(mTransform, mDirection, mEmitter, mOffset); }

void clsParticleTracePlayer::mUpdate() {
    if (!mActive || mManager == nullptr || mWindowStart == nullptr) return;
    const float a = mTime;
    const float b = a + (mEmitter != nullptr ? mEmitter->TimeStep : 1.0f);
    mTime = b;
    // The first update after a spawn at time 0 only moves the clock; emission starts with the next
    // one.
    if (a == 0.0f) return;
    // Emission ends at mStopTime, but the player lives another mLife so that its last particles
    // can finish. Stop 60 and life 30 keep it running up to time 90. The sum is 64-bit so that it
    // cannot overflow.
    if (mStopTime > 0) {
        if (b > static_cast<float>(static_cast<int64_t>(mStopTime) + mLife)) {
            mStop();
            return;
        }
        if (b > static_cast<float>(mStopTime)) return;
    }
    mUpdateTransform();
    float pa[3] = {0.0f, 0.0f, 0.0f};
    float pb[3] = {0.0f, 0.0f, 0.0f};
    if (mPositionCallback != nullptr) mPositionCallback(mUserData, pa, pb);
    if (mPerFrame < 1) return;
    const uint32_t size = mManager->mRingSize;
    stcParticle* ring = mManager->mRing;
    const uint32_t count = mCount > 0 ? static_cast<uint32_t>(mCount) : size;
    stcParticle* end = ring + (static_cast<uint32_t>(mWindowStart - ring) + count) % size;
    for (int32_t i = 0; i < mPerFrame; ++i) {
        mInitParticle(mCursor);
        // Spreads this frame's particles back along the path from pa towards pb. With 4 per frame
        // they sit at 0, 1/4, 2/4 and 3/4 of the way; pb is left out because the previous frame
        // already emitted there.
        for (int j = 0; j < 3; ++j)
            mCursor->mOffset[j] += pa[j] - static_cast<float>(i) * (pa[j] - pb[j]) / static_cast<float>(mPerFrame);
        mCursor = mRingNext(mCursor);
        // From here on the oldest entries are overwritten. mWrapped tells mDraw that the entries
        // from the cursor onwards hold particles too.
        if (mCursor == end) {
            mCursor = mWindowStart;
            mWrapped = 1;
        }
    }
}

void clsParticleTracePlayer::mDraw(clsTovTexture* texture) {
    if (mEmitter == nullptr) {
        Zant::Core::ReportAssertion("pBaseData != NULL", __FILE__, __LINE__);
        return;
    }
    if (mManager == nullptr || mWindowStart == nullptr || mCursor == nullptr || mPerFrame < 1) return;
    const uint32_t size = mManager->mRingSize;
    const stcParticle* ring = mManager->mRing;
    const uint32_t start = static_cast<uint32_t>(mWindowStart - ring);
    const int32_t count = mCount > 0 ? mCount : static_cast<int32_t>(size);
    // Cursor index within the window. Adding size before subtracting keeps the unsigned value from
    // going below zero when the window wraps.
    const int32_t c = static_cast<int32_t>((static_cast<uint32_t>(mCursor - ring) + size - start) % size);
    // Once emission stops the cursor no longer moves, so the time since then is added to each age.
    const float e = mStopTime > 0 && mTime > static_cast<float>(mStopTime) ? mTime - static_cast<float>(mStopTime)
                                                                           : 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (!mWrapped && i == c) break;
        const stcParticle& p = ring[(start + static_cast<uint32_t>(i)) % size];
        // Age comes from ring order, not from a stored birth time: n counts entries back from the
        // cursor. With count 8 and c = 3, entry 2 is the newest (n = 1) and entry 3 the oldest (n
        // = 8). At 2 per frame, n = 6 means an age of 3.
        const int32_t n = i < c ? c - i : c + count - i;
        const float t = static_cast<float>(n / mPerFrame) + e;
        if (!(t >= 0.0f)) Zant::Core::ReportAssertion("0 <= t", __FILE__, __LINE__);
        if (t >= static_cast<float>(mLife)) continue;
        const float d = mDistance(p, t);
        const float flight[3] = {d * p.mDirection[0], d * p.mDirection[1], d * p.mDirection[2]};
        float at[3];
        Transform(mTransform, flight, at);
        // Only the flight is transformed; the offset already holds the emission point and is added
        // as it stands.
        for (int j = 0; j < 3; ++j) at[j] += p.mOffset[j];
        mDrawParticle(texture, at, t, p, true);
    }
}

// Position callback for trace players; user must be the player itself. The old point is copied out
// before mGetPosition overwrites it. With nothing followed, both points are equal and the trail
// stays in place.
void gTraceFollowPosition(void* user, float current[3], float previous[3]) {
    auto* player = static_cast<clsParticleTracePlayer*>(user);
    if (player == nullptr) return;
    for (int i = 0; i < 3; ++i) previous[i] = player->mLastPoint[i];
    if (player->mFollowed != nullptr) player->mFollowed->mGetPosition(player->mLastPoint);
    for (int i = 0; i < 3; ++i) current[i] = player->mLastPoint[i];
}

// ---- the manager ----

void stcParticleManager::mInit() {
    // The list links point into the player arrays, so the head is dropped before they are freed.
    // This lets mInit run again on a manager already in use.
    mActiveList = nullptr;
    FreeArray(mEmitters, mEmitterCount);
    FreeArray(mPlayers, mPlayerCount);
    FreeArray(mTracePlayers, mTracePlayerCount);
    mEmitters = AllocArray<stcParticleEmitter>(kParticleEmitterCount);
    // The count follows the allocation: after a failure it is 0 and lookups find nothing.
    mEmitterCount = mEmitters != nullptr ? kParticleEmitterCount : 0;
    if (mEmitters != nullptr) std::memset(static_cast<void*>(mEmitters), 0, sizeof(stcParticleEmitter) * mEmitterCount);
    mPlayers = AllocArray<clsParticlePlayer>(kParticlePlayerCount);
    mPlayerCount = mPlayers != nullptr ? kParticlePlayerCount : 0;
    mTracePlayers = AllocArray<clsParticleTracePlayer>(kParticleTracePlayerCount);
    mTracePlayerCount = mTracePlayers != nullptr ? kParticleTracePlayerCount : 0;
    // A ring that is already large enough is reused. If a new one cannot be allocated, the old
    // ring and its size stay in place.
    if (mRing == nullptr || mRingSize < kParticleRingCount) {
        void* memory = tovMemAlloc(sizeof(stcParticle) * kParticleRingCount, 16, __FILE__, __LINE__);
        if (memory != nullptr) {
            auto* ring = static_cast<stcParticle*>(memory);
            std::memset(static_cast<void*>(ring), 0, sizeof(stcParticle) * kParticleRingCount);
            if (mRing != nullptr) {
                std::memcpy(static_cast<void*>(ring), mRing, sizeof(stcParticle) * std::min(mRingSize, kParticleRingCount));
                tovMemFree(mRing);
            }
            mRing = ring;
            mRingSize = kParticleRingCount;
        }
    }
    if (mRing != nullptr) std::memset(static_cast<void*>(mRing), 0, sizeof(stcParticle) * mRingSize);
    mRingWrite = mRing;
    mTexture = nullptr;
}

stcParticleEmitter* stcParticleManager::mGetEmitter(int32_t i) {
    return mEmitters != nullptr && i >= 0 && i < mEmitterCount ? &mEmitters[i] : nullptr;
}

// When all players are busy this falls back to index 0; mStart then stops that player before
// reusing it.
int32_t stcParticleManager::mFindFreePlayerIndex() const {
    for (int32_t i = 0; i < mPlayerCount; ++i)
        if (!mPlayers[i].mActive) return i;
    return 0;
}

int32_t stcParticleManager::mFindFreeTracePlayerIndex() const {
    for (int32_t i = 0; i < mTracePlayerCount; ++i)
        if (!mTracePlayers[i].mActive) return i;
    return 0;
}

// A negative index asks for a free player; one past the end gives null.
clsParticlePlayer* stcParticleManager::mFindPlayer(int32_t i) {
    if (i < 0) i = mFindFreePlayerIndex();
    return mPlayers != nullptr && i < mPlayerCount ? &mPlayers[i] : nullptr;
}

clsParticleTracePlayer* stcParticleManager::mFindTracePlayer(int32_t i) {
    if (i < 0) i = mFindFreeTracePlayerIndex();
    return mTracePlayers != nullptr && i < mTracePlayerCount ? &mTracePlayers[i] : nullptr;
}

// mSpawn reads mRingWrite as its window start, so the position moves only afterwards. Size 100,
// position 90 and 20 spawned give position 10. Nothing protects older windows: once the ring comes
// round, their entries are overwritten.
void stcParticleManager::mAdvanceRing(clsParticlePlayer_Base* player) {
    if (player == nullptr || mRingSize == 0 || mRing == nullptr) return;
    const int32_t n = player->mSpawn();
    int64_t at = (mRingWrite - mRing) + static_cast<int64_t>(n);
    at %= static_cast<int64_t>(mRingSize);
    if (at < 0) at += mRingSize;
    mRingWrite = mRing + at;
}

void stcParticleManager::mStopEmitterPlayers(int32_t i) {
    const stcParticleEmitter* e = mGetEmitter(i);
    if (e == nullptr) return;
    for (clsParticlePlayer_Base* p = mActiveList; p != nullptr;) {
        clsParticlePlayer_Base* next = p->mNext;
        if (p->mEmitter == e) p->mStop();
        p = next;
    }
}

// Each mStop removes the list head, which is what ends the loop. The arrays stay allocated for
// reuse.
void stcParticleManager::mClearAll() {
    if (mEmitters != nullptr) std::memset(static_cast<void*>(mEmitters), 0, sizeof(stcParticleEmitter) * mEmitterCount);
    while (mActiveList != nullptr) mActiveList->mStop();
    if (mRing != nullptr) std::memset(static_cast<void*>(mRing), 0, sizeof(stcParticle) * mRingSize);
    mRingWrite = mRing;
}

// The arguments are ignored; the arrays keep the sizes they have.
void stcParticleManager::mClearAllSized(int32_t, int32_t, int32_t) { mClearAll(); }

void stcParticleManager::mUpdateAll() {
    // Emitters go first so that players see this frame's track values. An inactive emitter's
    // tracks stay frozen.
    for (int32_t i = 0; i < mEmitterCount; ++i) {
        stcParticleEmitter& e = mEmitters[i];
        if (!e.Active) continue;
        gVec4FadeStep(&e.Colour);
        gParticleTrackStep(&e.SizeScale);
        gParticleTrackStep(&e.Scale);
        gParticleTrackStep(&e.Rotation);
    }
    for (clsParticlePlayer_Base* p = mActiveList; p != nullptr;) {
        // Saved first because mUpdate may stop the player, which clears its mNext.
        clsParticlePlayer_Base* next = p->mNext;
        p->mUpdate();
        p = next;
    }
}

void stcParticleManager::mDrawAll() {
    for (clsParticlePlayer_Base* p = mActiveList; p != nullptr; p = p->mNext) p->mDraw(mTexture);
}

void stcParticleManager::mRelease() {
    while (mActiveList != nullptr) mActiveList->mStop();
    FreeArray(mEmitters, mEmitterCount);
    mEmitterCount = 0;
    FreeArray(mPlayers, mPlayerCount);
    mPlayerCount = 0;
    // The ring is cleared but stays allocated, ready for mInit to reuse.
    if (mRing != nullptr) std::memset(static_cast<void*>(mRing), 0, sizeof(stcParticle) * mRingSize);
    mRingWrite = mRing;
}

stcParticleManager& gGetParticleManager() {
    // Empty until the start-up initialises it: no emitter, no player.
    static stcParticleManager manager{};
    return manager;
}

void gParticleFrame() {
    stcParticleManager& manager = gGetParticleManager();
    // A pause skips only the update, so running effects stay on screen, frozen.
    if (!gIsGamePaused()) manager.mUpdateAll();
    manager.mDrawAll();
}
