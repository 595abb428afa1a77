// The particle commands (0x44): emitter parameters, player starts and the
// clearing of the particle system.

#include <cmath>

#include "game/rt560e/flows/script/effects/effect_handlers.h"
#include "game/rt560e/flows/script/effects/effect_object.h"
#include "game/rt560e/flows/script/effects/particle_manager.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/field/traceobj/chranmobj.h"

namespace Script {
namespace FxHandlers {

namespace {

constexpr float kPtDegToRad = 3.1415927f / 180.0f;

// Looks up an emitter and marks it active as a side effect, so even a command that only changes
// one parameter brings its emitter into use. Callers must handle null.
stcParticleEmitter* Emitter(signed char e) {
    stcParticleEmitter* emitter = gGetParticleManager().mGetEmitter(e);
    if (emitter != nullptr) emitter->Active = 1;
    return emitter;
}

// Leaves the track at rest on one value: start, target and current are equal, so nothing jumps
// before the first ease.
void SetTriple(stcParticleTrack* t, float x, float y, float z) {
    *t = stcParticleTrack{};
    const float v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) t->mFrom[i] = t->mTo[i] = t->mCurrent[i] = v[i];
}

// Ease mode 2 toward the target over n frames with ratio q and step s.
void EaseTo(stcParticleTrack* t, const float target[3], short frames, float q, short step) {
    // Starts from the value reached so far, not from the old target, so a command that arrives in
    // the middle of an ease bends the motion without a jump.
    for (int i = 0; i < 3; ++i) {
        t->mFrom[i] = t->mCurrent[i];
        t->mTo[i] = target[i];
    }
    t->mEaseKind = 2;
    t->mCurve.mInit(q, frames, step);
    gParticleTrackStart(t, frames);
}

// The ease ratio of a percent in tenths: 1 + r for r >= 0, else 1 / (1 - r).
float EaseRatio(short ratio) {
    // Opposite ratios give reciprocal results, and the result stays above zero for any short: 500
    // gives 1.5, -500 gives 1 / 1.5 = 0.667, and 0 gives 1.
    const float r = static_cast<float>(ratio) / 10.0f / 100.0f;
    return r >= 0.0f ? 1.0f + r : 1.0f / (1.0f - r);
}

int32_t PtRootFacing(C* c) { return c->mWork != nullptr ? c->mWork->mGetRootFacing() : 0; }

// Turns the pair in place by the script's root facing; without a script work it is left as it is.
void TurnByFacing(C* c, float& x, float& z) {
    if (c->mWork == nullptr) return;
    float xz[2] = {x, z};
    c->mWork->mRotateByFacing(xz);
    x = xz[0];
    z = xz[1];
}

// True when the target id belongs to a participant whose unit cannot be found, the case in which
// no particles may start. It uses the same id ranges as gPlaceScriptEffect and also takes the form
// with 10000 added.
bool ParticipantWithoutObject(C* c, int32_t t) {
    const int32_t n = t > 10000 ? t - 10000 : t;
    const bool participant = (n >= 101 && n <= 110) || n == 151 || (n >= 160 && n <= 191);
    return participant && gResolveScriptUnit(n, c->mWork) == nullptr;
}

// (0, 0, 1) turned about x by the pitch, then about y by the root facing and
// the yaw (degrees), normalised.
void Direction(D* d, C* c, short pitch, short yaw, float out[3]) {
    const float p = static_cast<float>(pitch) * kPtDegToRad;
    // Mirroring flips only the script's own yaw; the root facing is used as it is.
    const float yawDeg = d->mMirror[5] ? -static_cast<float>(yaw) : static_cast<float>(yaw);
    const float y = (static_cast<float>(PtRootFacing(c)) + yawDeg) * kPtDegToRad;
    // A positive pitch points toward negative y: 90 degrees gives (0, -1, 0). With pitch 0, facing
    // 0 and yaw 90 the result is (1, 0, 0).
    const float v[3] = {0.0f, -std::sin(p), std::cos(p)};
    out[0] = v[0] * std::cos(y) + v[2] * std::sin(y);
    out[1] = v[1];
    out[2] = -v[0] * std::sin(y) + v[2] * std::cos(y);
    const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len > 0.0f) {
        for (int i = 0; i < 3; ++i) out[i] /= len;
    }
}

// Straight ahead along the root facing, for commands that carry no angles. It stays (0, 0, 1)
// without a script work.
void FacingDirection(C* c, float out[3]) {
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    TurnByFacing(c, out[0], out[2]);
}

// Filled by position in the emit commands, so the order of the fields must match their braces;
// middle ends up in the player's mFadeIn.
struct stcEmitStart {
    short count, life, middle, delay;
};

// A particle player from emitter e at target t plus the offset.
void StartPlayer(D* d, C* c, signed char e, short t, short x, short y, short z, const float* direction,
                 short pitch, short yaw, const stcEmitStart& s) {
    if (e < 0) return;  // a player without an emitter could not be drawn
    // Goes in as the offset, in tenths (25 is 2.5), and comes back from gResolveScriptPosition as
    // the position. The mirror flip therefore has to happen before that call.
    float v[4] = {static_cast<float>(x) / 10.0f, static_cast<float>(y) / 10.0f, static_cast<float>(z) / 10.0f, 0.0f};
    if (d->mMirror[5]) v[0] = -v[0];
    gResolveScriptPosition(c->mWork, t, v);
    // Leaves before Emitter is called, so a missing target does not activate the emitter.
    if (ParticipantWithoutObject(c, t)) return;
    float dir[3];
    if (direction != nullptr) {
        for (int i = 0; i < 3; ++i) dir[i] = direction[i];
    } else {
        Direction(d, c, pitch, yaw, dir);
    }
    stcParticleManager& m = gGetParticleManager();
    stcParticleEmitter* emitter = Emitter(e);
    clsParticlePlayer* player = m.mFindPlayer(m.mFindFreePlayerIndex());
    // With no free player the start is dropped silently, though the emitter has been marked active
    // by then.
    if (player == nullptr || emitter == nullptr) return;
    // The index handed out can belong to a player that still runs; it is stopped before being
    // reused.
    if (player->mIsRunning()) player->mStop();
    player->mStart(&m, emitter, s.count);
    // Set after mStart, so these values are the ones that stand once the player has started.
    player->mLife = s.life;
    player->mFadeIn = s.middle;
    player->mDelay = s.delay;
    for (int i = 0; i < 3; ++i) {
        player->mPosition[i] = v[i];
        player->mDirection[i] = dir[i];
    }
    // Homogeneous coordinates: 1 marks a point, which a matrix can move, and 0 a direction, which
    // it can only turn.
    player->mPosition[3] = 1.0f;
    player->mDirection[3] = 0.0f;
    m.mAdvanceRing(player);
}

// Starts a player that keeps emitting along a path, in the same order of steps as StartPlayer, but
// remembers the object to follow. If the target is a fixed point, followed is null and the path
// stays at v.
void StartTrace(D* d, C* c, signed char e, short t, short x, short y, short z, short count, short perFrame,
                short life, short middle, short duration, short pitch, short yaw) {
    if (e < 0) return;
    float v[4] = {static_cast<float>(x) / 10.0f, static_cast<float>(y) / 10.0f, static_cast<float>(z) / 10.0f, 0.0f};
    if (d->mMirror[5]) v[0] = -v[0];
    // Widened to 32 bits because the sum can pass the range of a short: 30000 becomes 40000.
    const int32_t target = t + 10000;
    clsTraceObj* followed = gResolveScriptFollowedObject(c->mWork, target, v);
    if (ParticipantWithoutObject(c, t)) return;
    float dir[3];
    Direction(d, c, pitch, yaw, dir);
    stcParticleManager& m = gGetParticleManager();
    stcParticleEmitter* emitter = Emitter(e);
    clsParticleTracePlayer* player = m.mFindTracePlayer(m.mFindFreeTracePlayerIndex());
    if (player == nullptr || emitter == nullptr) return;
    if (player->mIsRunning()) player->mStop();
    player->mStart(&m, emitter, count);
    // Emitting for `duration` frames, then fading out; 0 or less: until
    // stopped.
    player->mStopTime = duration > 0 ? duration : -1;
    player->mPerFrame = perFrame;
    player->mLife = life;
    player->mFadeIn = middle;
    player->mFollowed = followed;
    // Built again from the arguments because v now holds the resolved position.
    const float offset[3] = {static_cast<float>(d->mMirror[5] ? -x : x) / 10.0f, static_cast<float>(y) / 10.0f,
                             static_cast<float>(z) / 10.0f};
    for (int i = 0; i < 3; ++i) {
        // A followed object's path is its position, the offset lies in the
        // transform; a fixed point already holds its offset.
        player->mOffset[i] = player->mFollowed != nullptr ? offset[i] : 0.0f;
        player->mLastPoint[i] = v[i];
        player->mDirection[i] = dir[i];
    }
    // Replaces the point from v with the followed object's own position, which leaves the offset
    // to mOffset alone; otherwise it would count twice.
    if (player->mFollowed != nullptr) player->mFollowed->mGetPosition(player->mLastPoint);
    // Gives the callback set below its way back to this player.
    player->mUserData = player;
    player->mPositionCallback = gTraceFollowPosition;
    m.mAdvanceRing(player);
}

}  // namespace

// Sets an emitter up from scratch. Besides the arguments it resets the fields that the other
// parameter commands write, such as colour, scales, rotation, draw mode and spawn area, so those
// commands have to come after it. A missing emitter changes nothing and still returns 1, as in the
// commands below.
int32_t ParticleSetup(D*, C*, signed char e, signed char cell, short spreadA, short spreadB, short speed,
                      int32_t accel, int32_t gravity, short sizeStart, short sizeMid, short sizeEnd,
                      signed char alphaStart, signed char alphaMid, signed char alphaEnd) {
    stcParticleEmitter* p = Emitter(e);
    if (p == nullptr) return 1;
    p->Cell = cell;
    p->SpreadA = spreadA;
    p->SpreadB = spreadB;
    // Same scaling as in ParticleMotion: a speed of 100 gives 10 * 0.12 = 1.2.
    p->Speed = static_cast<float>(speed) / 10.0f * 0.12f;
    p->Accel = static_cast<float>(accel) / 1000.0f;
    p->MotionMode = 0;
    p->SprayVelocity[0] = p->SprayVelocity[1] = p->SprayVelocity[2] = 0.0f;
    p->SprayVelocity[3] = 1.0f;
    p->Gravity[0] = 0.0f;
    // Acts on y only, in thousandths: -50 gives -0.05.
    p->Gravity[1] = static_cast<float>(gravity) / 1000.0f;
    p->Gravity[2] = 0.0f;
    p->Gravity[3] = 1.0f;
    p->SizeStart = static_cast<float>(sizeStart) / 100.0f;
    p->SizeMid = static_cast<float>(sizeMid) / 100.0f;
    p->SizeEnd = static_cast<float>(sizeEnd) / 100.0f;
    p->AlphaStart = static_cast<float>(alphaStart) / 100.0f;
    p->AlphaMid = static_cast<float>(alphaMid) / 100.0f;
    p->AlphaEnd = static_cast<float>(alphaEnd) / 100.0f;
    gVec4FadeStart(&p->Colour, 100.0f, 100.0f, 100.0f, 100.0f, 0.0f);
    // Only x and y are in use here; the third value stays 0, as in the target of
    // ParticleSizeScaleEased.
    SetTriple(&p->SizeScale, 1.0f, 1.0f, 0.0f);
    SetTriple(&p->Scale, 1.0f, 1.0f, 1.0f);
    SetTriple(&p->Rotation, 0.0f, 0.0f, 0.0f);
    p->DrawMode = 2;
    p->TimeStep = 1.0f;
    p->SphereSpawn = 0;
    p->SpawnRadius = 0.0f;
    p->SpeedRandom = 1.0f;
    p->DepthOffset = 0.0f;
    p->SpinRange = 0.1f;
    return 1;
}

int32_t ParticleColour(D*, C*, signed char e, signed char r, signed char g, signed char b) {
    // Alpha goes back to 100 percent, so this also ends a fade that was making the emitter
    // transparent.
    if (stcParticleEmitter* p = Emitter(e)) gVec4FadeStart(&p->Colour, r, g, b, 100.0f, 0.0f);
    return 1;
}

int32_t ParticleColourFade(D*, C*, signed char e, signed char r, signed char g, signed char b, signed char a,
                           short frames) {
    if (stcParticleEmitter* p = Emitter(e)) gVec4FadeStart(&p->Colour, r, g, b, a, static_cast<float>(frames));
    return 1;
}

int32_t ParticleDrawMode(D*, C*, signed char e, signed char mode) {
    if (stcParticleEmitter* p = Emitter(e)) p->DrawMode = mode;
    return 1;
}

int32_t ParticleTimeStep(D*, C*, signed char e, short percent) {
    // Tenths of a percent: 1000 is the normal step of 1.0 and 500 runs at half of it.
    if (stcParticleEmitter* p = Emitter(e)) p->TimeStep = static_cast<float>(percent) / 10.0f / 100.0f;
    return 1;
}

int32_t ParticleSpawnArea(D*, C*, signed char e, short radius, short randomness) {
    if (stcParticleEmitter* p = Emitter(e)) {
        // The radius is taken without scaling, whereas randomness is a percent: 100 gives 1.0.
        p->SpawnRadius = static_cast<float>(radius);
        p->SpeedRandom = static_cast<float>(randomness) / 100.0f;
    }
    return 1;
}

int32_t ParticleSphere(D*, C*, signed char e, signed char value) {
    if (stcParticleEmitter* p = Emitter(e)) p->SphereSpawn = static_cast<uint8_t>(value);
    return 1;
}

int32_t ParticleMotion(D*, C*, signed char e, signed char mode, short speed, int32_t accel) {
    stcParticleEmitter* p = Emitter(e);
    if (p == nullptr) return 1;
    p->MotionMode = mode;
    p->Speed = static_cast<float>(speed) / 10.0f * 0.12f;
    const float a = static_cast<float>(accel) / 1000.0f;
    // Mode 0 keeps the value in thousandths, as ParticleSetup does. Other modes read it as a
    // percent and store a factor, with opposite values giving reciprocals: 50000 is 50 percent and
    // gives 1.5, -50000 gives 0.667.
    if (mode == 0) p->Accel = a;
    else p->Accel = a >= 0.0f ? 1.0f + a / 100.0f : 1.0f / (1.0f - a / 100.0f);
    return 1;
}

int32_t ParticleSpin(D*, C*, signed char e, short degrees) {
    // A share of a full turn: 36 degrees gives 0.1, the value ParticleSetup starts with.
    if (stcParticleEmitter* p = Emitter(e)) p->SpinRange = static_cast<float>(degrees) / 360.0f;
    return 1;
}

int32_t ParticleDepthBias(D*, C*, signed char e, short value) {
    if (stcParticleEmitter* p = Emitter(e)) p->DepthOffset = static_cast<float>(value);
    return 1;
}

int32_t ParticleEmitAt(D* d, C* c, signed char e, short t, short x, short y, short z, short count, short life,
                       short middle) {
    float dir[3];
    FacingDirection(c, dir);
    // With a direction given, StartPlayer ignores pitch and yaw, so the zeros have no effect.
    StartPlayer(d, c, e, t, x, y, z, dir, 0, 0, {count, life, middle, 0});
    return 1;
}

int32_t ParticleEmit(D* d, C* c, signed char e, short t, short count, short life, short middle) {
    float dir[3];
    FacingDirection(c, dir);
    StartPlayer(d, c, e, t, 0, 0, 0, dir, 0, 0, {count, life, middle, 0});
    return 1;
}

int32_t ParticleEmitDir(D* d, C* c, signed char e, short t, short x, short y, short z, short count, short life,
                        short middle, short pitch, short yaw) {
    // The null direction makes StartPlayer derive one from pitch, yaw and root facing.
    StartPlayer(d, c, e, t, x, y, z, nullptr, pitch, yaw, {count, life, middle, 0});
    return 1;
}

int32_t ParticleEmitFull(D* d, C* c, signed char e, short t, short count, short life, short x, short y, short z,
                         short pitch, short yaw, short radius, short randomness, short depthBias, short middle,
                         short delay) {
    // Fetched without marking it active; StartPlayer does that once the target is known to be
    // there.
    stcParticleEmitter* p = gGetParticleManager().mGetEmitter(e);
    if (p == nullptr) return 1;
    // These three belong to the emitter, not to the player, so they stay in force for later starts
    // from it. They are written first so that the new player begins with them.
    p->SpawnRadius = static_cast<float>(radius);
    p->SpeedRandom = static_cast<float>(randomness) * 0.01f;
    p->DepthOffset = static_cast<float>(depthBias);
    StartPlayer(d, c, e, t, x, y, z, nullptr, pitch, yaw, {count, life, middle, delay});
    return 1;
}

int32_t ParticleTrail(D* d, C* c, signed char e, short t, short count, short perFrame, short life, short middle,
                      short duration) {
    // Pitch and yaw 0 leave the root facing as the direction.
    StartTrace(d, c, e, t, 0, 0, 0, count, perFrame, life, middle, duration, 0, 0);
    return 1;
}

int32_t ParticleTrailAt(D* d, C* c, signed char e, short t, short x, short y, short z, short count, short perFrame,
                        short life, short middle, short duration, short pitch, short yaw) {
    StartTrace(d, c, e, t, x, y, z, count, perFrame, life, middle, duration, pitch, yaw);
    return 1;
}

int32_t ParticleStop(D*, C*, signed char e) {
    // Goes straight to the manager, so stopping does not mark the emitter active.
    gGetParticleManager().mStopEmitterPlayers(e);
    return 1;
}

int32_t ParticleClear(D*, C*) {
    gGetParticleManager().mClearAll();
    return 1;
}

int32_t ParticleSizeScale(D* d, C* c, signed char e, short frames, short x, short y) {
    return ParticleSizeScaleEased(d, c, e, frames, x, y, 0, 0);
}

int32_t ParticleSizeScaleEased(D*, C*, signed char e, short frames, short x, short y, short ratio, short step) {
    stcParticleEmitter* p = Emitter(e);
    if (p == nullptr) return 1;
    // Tenths of a percent: 1500 gives 1.5.
    const float target[3] = {static_cast<float>(x) / 10.0f / 100.0f, static_cast<float>(y) / 10.0f / 100.0f, 0.0f};
    EaseTo(&p->SizeScale, target, frames, step == 0 && ratio == 0 ? 1.0f : EaseRatio(ratio), step);
    return 1;
}

int32_t ParticleScale(D* d, C* c, signed char e, short frames, short x, short y, short z) {
    return ParticleScaleEased(d, c, e, frames, x, y, z, 0, 0);
}

int32_t ParticleScaleEased(D*, C* c, signed char e, short frames, short x, short y, short z, short ratio,
                           short step) {
    stcParticleEmitter* p = Emitter(e);
    if (p == nullptr) return 1;
    float target[3] = {static_cast<float>(x) / 10.0f / 100.0f, static_cast<float>(y) / 10.0f / 100.0f,
                       static_cast<float>(z) / 10.0f / 100.0f};
    // Scales are given relative to the script's facing, so an odd quarter turn swaps x and z: (2,
    // 1, 3) at facing 90 becomes (3, 1, 2). The division cuts instead of rounding: 89 counts as 0
    // and 179 as 1. Negative facings work too, as -90 gives -1, which is odd.
    if (((PtRootFacing(c) / 90) & 1) != 0) {
        const float t = target[0];
        target[0] = target[2];
        target[2] = t;
    }
    EaseTo(&p->Scale, target, frames, step == 0 && ratio == 0 ? 1.0f : EaseRatio(ratio), step);
    return 1;
}

namespace {

// Shared by the four rotation commands; by selects a turn relative to the present rotation instead
// of an absolute one. Angles come in degrees and are kept in radians.
void RotateEmitter(D* d, C* c, signed char e, short frames, short x, short y, short z, bool by, float q,
                   short step) {
    stcParticleEmitter* p = Emitter(e);
    if (p == nullptr) return;
    // A mirror across the x axis reverses turns about y and z but keeps those about x, so only two
    // angles change sign. This is done before the turn by the facing, while the axes are still the
    // script's own.
    const float sign = d->mMirror[5] ? -1.0f : 1.0f;
    float a[3] = {static_cast<float>(x) * kPtDegToRad, sign * static_cast<float>(y) * kPtDegToRad,
                  sign * static_cast<float>(z) * kPtDegToRad};
    TurnByFacing(c, a[0], a[2]);
    if (by) {
        // Adds to the angle reached, not to the old target: with a turn to 90 degrees halted at
        // 30, a further 45 ends at 75 and the rest of the first turn is lost.
        for (int i = 0; i < 3; ++i) a[i] += p->Rotation.mCurrent[i];
    }
    EaseTo(&p->Rotation, a, frames, q, step);
}

}  // namespace

int32_t ParticleRotateBy(D* d, C* c, signed char e, short frames, short x, short y, short z) {
    // Ratio 1 and step 0 are also what the eased form passes on for two zero operands.
    RotateEmitter(d, c, e, frames, x, y, z, true, 1.0f, 0);
    return 1;
}
int32_t ParticleRotateByEased(D* d, C* c, signed char e, short frames, short x, short y, short z, short ratio,
                              short step) {
    RotateEmitter(d, c, e, frames, x, y, z, true, EaseRatio(ratio), step);
    return 1;
}
int32_t ParticleRotateTo(D* d, C* c, signed char e, short frames, short x, short y, short z) {
    RotateEmitter(d, c, e, frames, x, y, z, false, 1.0f, 0);
    return 1;
}
int32_t ParticleRotateToEased(D* d, C* c, signed char e, short frames, short x, short y, short z, short ratio,
                              short step) {
    RotateEmitter(d, c, e, frames, x, y, z, false, EaseRatio(ratio), step);
    return 1;
}

int32_t ParticleResetPools(D*, C*, int32_t emitters, int32_t players, int32_t tracePlayers, int32_t ring) {
    // Counted in 64 bits: large counts must not wrap below the bound.
    const int64_t e = emitters < 0 ? kParticleEmitterCount : emitters;
    const int64_t p = players < 0 ? kParticlePlayerCount : players;
    const int64_t t = tracePlayers < 0 ? kParticleTracePlayerCount : tracePlayers;
    const int64_t r = ring < 0 ? kParticleRingCount : ring;
    // A negative count has been replaced by its default by now. Each player weighs four ring
    // entries of 44 bytes, so 10000 players alone come to 1760000 and are refused.
    const int64_t bytes = (4 * p + r) * 44 + 208 * t + 388 * e;
    // At or above the bound nothing is cleared and the pools stay as they were, still with a
    // return of 1. The ring count takes part in the sum but is not passed on. Below the bound each
    // count is small enough for the narrowing casts to lose nothing.
    if (bytes < 1048576) gGetParticleManager().mClearAllSized(static_cast<int32_t>(e), static_cast<int32_t>(p), static_cast<int32_t>(t));
    return 1;
}

}  // namespace FxHandlers
}  // namespace Script
