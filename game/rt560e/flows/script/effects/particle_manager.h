#pragma once
// The particle system of maps and event scenes: 256 emitters (how particles
// look and move, written by the script's particle commands), 1020 ordinary
// players that burst all their particles at once at a place and 256 trace
// players that follow a moving object and emit a few particles a frame
// along its path. A started player owns a window of the shared ring of 4096
// particle records, taken at the write position; later players overwrite
// the oldest entries once the ring has gone round. Every frame the running
// players are updated (not while the game is paused) and drawn as
// camera-facing, rotating quads cut from a 4 x 4 cell texture.
//
// The manager is one function-local object (gGetParticleManager); the
// start-up initialises it, gives it the particle texture and registers its
// draw callback. Its arrays are allocated once there; starting, updating and
// drawing allocate nothing. Main thread only.

#include <cstdint>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/motion_curve.h"

class clsTovTexture;
class clsTraceObj;

inline constexpr int32_t kParticleEmitterCount = 256;
inline constexpr int32_t kParticlePlayerCount = 1020;
inline constexpr int32_t kParticleTracePlayerCount = 256;
inline constexpr uint32_t kParticleRingCount = 4096;

// An eased three-component value: while frames are left the progress
// p = 1 - left / duration goes through the easing (1 clamped linear, 2 the
// geometric curve, other values none) and current = to + (from - to)(1 - p').
struct stcParticleTrack {
    float mFramesLeft;
    int32_t mDuration;
    int32_t mEaseKind;
    stcEaseCurve mCurve;
    float mFrom[3];
    float mTo[3];
    float mCurrent[3];
};
// Starts the track over n frames: the current values are the from values
// (n > 0) or land on the to values at once (n = 0).
void gParticleTrackStart(stcParticleTrack* track, int32_t frames);
// One frame of the track.
void gParticleTrackStep(stcParticleTrack* track);

struct stcParticleEmitter {
    uint8_t Active;  // in use: only these are stepped
    int32_t Cell;    // texture cell 0-15
    float SizeStart, SizeMid, SizeEnd;
    float AlphaStart, AlphaMid, AlphaEnd;
    stcVec4Fade Colour;
    float DepthOffset;  // depth bias, divided by -20 in the projection
    int32_t DrawMode;   // blend mode of the quads
    float TimeStep;     // zero or negative: players run backwards from their end
    float Accel;        // along the flight (linear) or per-frame speed factor (geometric)
    float SprayVelocity[4];  // drift of an ordinary player per frame
    float Gravity[4];        // drift acceleration of an ordinary player
    stcParticleTrack SizeScale;  // x and y scale of the quads
    stcParticleTrack Scale;      // scale of a player's transform
    stcParticleTrack Rotation;   // rotation (radians) of a player's transform
    int32_t MotionMode;          // 1 geometric, else linear
    uint8_t SphereSpawn;
    float SpawnRadius;
    float SpeedRandom;  // the speed is reduced by up to this fraction
    float Speed;
    int32_t SpreadA;  // degrees of spread of the first direction angle
    int32_t SpreadB;
    float SpinRange;
};

// One ring entry.
struct stcParticle {
    float mDirection[4];
    float mOffset[4];
    float mSpeed;
    float mSpin;
    float mAngle;
};

// The generator every particle start draws from: state = state x 1103515245
// + 12345, u = ((state >> 16) & 0x7FFF) / 32767 (0 at start, never seeded).
extern uint32_t g_ParticleRandomState;
float gParticleRandom();

// The size and alpha factors at age t of a player whose middle keys fall at
// the fade-in frame: from the start keys to the middle ones before it, from
// the middle keys to the end ones after it (a life no longer than the
// fade-in takes the end keys).
void gParticleKeys(const stcParticleEmitter* e, int32_t fadeIn, int32_t life, float t, float* size, float* alpha);
// The quad colour of the emitter's current colour (channels 0-1) at the
// alpha factor, alpha in the low byte. An ordinary player packs the third
// channel into the top byte, a trace player the first; every byte is held
// to 0-255.
uint32_t gPackParticleColour(const float colour[4], float alpha, bool trace);

struct stcParticleManager;

class clsParticlePlayer_Base {
public:
    using MatrixRow = float[4];
    virtual ~clsParticlePlayer_Base() = default;
    // Nothing for a null emitter; otherwise active, pushed at the head of
    // the manager's active list, time 0.
    virtual void mStart(stcParticleManager* manager, stcParticleEmitter* emitter, int32_t count);
    virtual void mGetDrift(float out[4]) const;
    virtual const MatrixRow* mGetTransform() const { return nullptr; }
    // Initialises the window at the manager's write position; answers the
    // count of ring entries the player occupies.
    virtual int32_t mSpawn();
    virtual void mInitParticle(stcParticle* particle);
    virtual void mUpdate();
    virtual void mDraw(clsTovTexture* texture);
    // Inactive and out of the active list.
    void mStop();
    bool mIsRunning() const { return mActive != 0; }

    uint8_t mActive = 0;
    stcParticleManager* mManager = nullptr;
    clsParticlePlayer_Base* mPrev = nullptr;
    clsParticlePlayer_Base* mNext = nullptr;
    stcParticle* mWindowStart = nullptr;
    int32_t mCount = 0;
    float mTime = 0.0f;
    int32_t mFadeIn = 0;
    int32_t mLife = 0;
    stcParticleEmitter* mEmitter = nullptr;

protected:
    // One particle of the draw at age t; the position comes from the caller.
    void mDrawParticle(clsTovTexture* texture, const float position[3], float t, const stcParticle& p,
                       bool traceColours) const;
    // d along the flight at age t.
    float mDistance(const stcParticle& p, float t) const;
    stcParticle* mRingNext(stcParticle* p) const;
};

class clsParticlePlayer : public clsParticlePlayer_Base {
public:
    clsParticlePlayer();
    void mGetDrift(float out[4]) const override;
    const MatrixRow* mGetTransform() const override { return mTransform; }
    int32_t mSpawn() override;
    void mUpdate() override;
    void mUpdateTransform();

    float mTransform[4][4];
    int32_t mDelay = 0;
    float mPosition[4] = {0, 0, 0, 1};
    float mDirection[4] = {0, 0, 0, 0};
};

class clsParticleTracePlayer : public clsParticlePlayer_Base {
public:
    // The current point A and the previous point B of what the player
    // follows.
    using PositionCallback = void (*)(void* user, float current[3], float previous[3]);

    clsParticleTracePlayer();
    void mStart(stcParticleManager* manager, stcParticleEmitter* emitter, int32_t count) override;
    const MatrixRow* mGetTransform() const override { return mTransform; }
    int32_t mSpawn() override;
    void mUpdate() override;
    void mDraw(clsTovTexture* texture) override;
    void mUpdateTransform();

    stcParticle* mCursor = nullptr;
    uint8_t mWrapped = 0;
    int32_t mStopTime = -1;
    int32_t mPerFrame = 1;
    void* mUserData = nullptr;
    PositionCallback mPositionCallback = nullptr;
    float mTransform[4][4];
    float mDirection[3] = {0, 0, 0};
    float mOffset[3] = {0, 0, 0};
    // What the script's trace commands follow: the object (null: a fixed
    // point) and its point of the frame before.
    clsTraceObj* mFollowed = nullptr;
    float mLastPoint[3] = {0, 0, 0};
};

// The trace commands' position callback: the user data is the trace player;
// A is its followed object's position (its last point when it follows
// none), B the point of the frame before.
void gTraceFollowPosition(void* user, float current[3], float previous[3]);

struct stcParticleManager {
    // Allocates and zeroes the emitters, players and ring (the ring is kept,
    // and grown to 4096 entries, when it exists); no texture, no player runs.
    void mInit();
    stcParticleEmitter* mGetEmitter(int32_t i);
    // i < 0: the first inactive player (0 when all are active); null when i
    // is not below the count.
    clsParticlePlayer* mFindPlayer(int32_t i);
    clsParticleTracePlayer* mFindTracePlayer(int32_t i);
    int32_t mFindFreePlayerIndex() const;
    int32_t mFindFreeTracePlayerIndex() const;
    // Spawns the player's particles at the write position and moves it past
    // them, wrapping.
    void mAdvanceRing(clsParticlePlayer_Base* player);
    // Stops every running player of emitter i.
    void mStopEmitterPlayers(int32_t i);
    // Emitters zeroed, players stopped, ring zeroed, write position at its
    // start. The sized form ignores its numbers.
    void mClearAll();
    void mClearAllSized(int32_t emitters, int32_t players, int32_t tracePlayers);
    void mSetTexture(clsTovTexture* texture) { mTexture = texture; }
    // One frame: emitters' fades and tracks, then every running player.
    void mUpdateAll();
    // Every running player draws itself with the texture.
    void mDrawAll();
    // Empties the active list, frees the emitter and player arrays (counts
    // 0), zeroes the ring; the trace players and the ring stay.
    void mRelease();

    stcParticleEmitter* mEmitters;
    int32_t mEmitterCount;
    clsParticlePlayer* mPlayers;
    int32_t mPlayerCount;
    clsParticleTracePlayer* mTracePlayers;
    int32_t mTracePlayerCount;
    stcParticle* mRing;
    uint32_t mRingSize;
    stcParticle* mRingWrite;
    clsTovTexture* mTexture;
    clsParticlePlayer_Base* mActiveList;
};

stcParticleManager& gGetParticleManager();
// The manager's per-frame step (not while the game is paused) and draw, as
// the start-up registers it.
void gParticleFrame();
