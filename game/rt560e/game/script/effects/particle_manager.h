#pragma once
// The particle system as the script commands drive it: 256 emitters whose
// parameters the commands write, 1020 particle players and 256 trace
// players (players that follow an object) started from them, and a ring of
// 4096 particle entries that players reserve when they start. The manager
// steps its players once a frame through its draw callback. Main thread
// only.

#include <cstdint>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/motion_curve.h"

class clsTraceObj;

inline constexpr int32_t kParticleEmitterCount = 256;
inline constexpr int32_t kParticlePlayerCount = 1020;
inline constexpr int32_t kParticleTracePlayerCount = 256;
inline constexpr int32_t kParticleRingCount = 4096;

// Three values eased over frames: mode 1 linear clamped, 2 the curve,
// otherwise the raw progress.
struct stcEaseTriple {
    int32_t mCounter;
    int32_t mFrames;
    int32_t mMode;
    stcEaseCurve mCurve;
    float mStart[3];
    float mTarget[3];
    float mCurrent[3];
};
// Counter and frames = n; every current value starts from the start (n > 0)
// or lands on the target (n = 0).
void gEaseTripleStart(stcEaseTriple* triple, int32_t frames);
void gEaseTripleStep(stcEaseTriple* triple);

struct stcParticleEmitter {
    uint8_t Active;
    int8_t Cell;
    int32_t SpreadA;
    int32_t SpreadB;
    float Speed;
    float Accel;
    int32_t MotionMode;
    float SprayVelocity[4];
    float Gravity[4];
    float SizeStart, SizeMid, SizeEnd;
    float AlphaStart, AlphaMid, AlphaEnd;
    stcVec4Fade Colour;
    stcEaseTriple SizeScale;
    stcEaseTriple Scale;
    stcEaseTriple Rotation;
    int32_t DrawMode;
    float TimeStep;
    uint8_t SphereSpawn;
    int32_t SpawnRadius;
    float SpeedRandom;
    int32_t DepthOffset;
    float SpinRange;
};

struct stcParticleManager;

class clsParticlePlayer {
public:
    // Runs `count` particles of emitter `emitter` of the manager; the time
    // starts at the end when the emitter's time step is negative.
    void mStart(stcParticleManager* manager, int32_t emitter, int32_t count);
    void mStop() { mActive = 0; }
    bool mIsRunning() const { return mActive != 0; }
    // One frame: the delay first, then the time; false once it has ended.
    bool mStep();

    uint8_t mActive;
    int32_t mEmitter;
    int32_t mCount;
    int32_t mRingStart;
    int32_t mLife;
    int32_t mMiddle;
    int32_t mDelay;
    float mTime;
    float mOrigin[3];
    float mDirection[3];
};

class clsParticleTracePlayer : public clsParticlePlayer {
public:
    void mStart(stcParticleManager* manager, int32_t emitter, int32_t count);
    // The followed object's position this frame, then the player's frame.
    bool mStep();

    // Frames it emits for (0 or less: no limit), particles per frame.
    int32_t mDuration;
    int32_t mPerFrame;
    int32_t mFramesRun;
    clsTraceObj* mFollowed;
    // Fills the position (and rotation words) of the followed object.
    void (*mPositionSource)(clsTraceObj* object, float position[3], float rotation[3]);
    float mPrevious[3];
};

// Each frame: the followed object's virtual position and rotation.
void gTraceTargetPosition(clsTraceObj* object, float position[3], float rotation[3]);

struct stcParticleEntry {
    float mPosition[3];
    float mVelocity[3];
    float mSize;
    float mAlpha;
    float mAngle;
    int32_t mPlayer;
    int32_t mAge;
};

struct stcParticleManager {
    // Emitter i; null outside 0-255.
    stcParticleEmitter* mGetEmitter(int32_t i);
    // The first free player, 0 when all run.
    int32_t mFirstFreePlayer() const;
    // Player i (the first free one for i < 0); null beyond the pool.
    clsParticlePlayer* mPlayer(int32_t i);
    int32_t mFirstFreeTracePlayer() const;
    clsParticleTracePlayer* mTracePlayer(int32_t i);
    // The ring's write position moves by the player's count, wrapping.
    void mAdvanceRing(clsParticlePlayer* player);
    // Every running player of emitter i stops.
    void mStopEmitter(int32_t i);
    // Emitters zeroed, players stopped, ring zeroed and its position reset.
    void mClear();
    // One frame of every running player.
    void mUpdateAll();
    // Stand-in until the particle system's drawing is built: no particle
    // is drawn.
    void mDrawAll();

    stcParticleEmitter mEmitters[kParticleEmitterCount];
    clsParticlePlayer mPlayers[kParticlePlayerCount];
    clsParticleTracePlayer mTracePlayers[kParticleTracePlayerCount];
    stcParticleEntry mRing[kParticleRingCount];
    int32_t mRingWrite;
};

stcParticleManager& gGetParticleManager();
// The manager's per-frame step (not while the game is paused) and draw, as
// the boot registers it.
void gParticleFrame();
