// Emitters with arbitrary settings (any float, NaN and infinities included)
// and player starts of any count, life, fade-in and rate, run through the
// particle system's update and draw, as the script commands drive it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/rt560e/flows/script/effects/particle_manager.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"

namespace {

// A cursor over the input in which every getter goes through u8(). Past the end u8() returns 0 and
// `at` stays put, so the wider getters need no length check and a short input fills the remaining
// settings with zeros.
struct ParticleInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t u8() { return at < size ? data[at++] : 0; }
    int16_t i16() { return static_cast<int16_t>(u8() | u8() << 8); }
    // The mask undoes the sign extension of the low half: a low half of -1 would otherwise become
    // 0xFFFFFFFF and swamp the high half, whereas masked, with a high half of 1, it gives 0x1FFFF.
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(i16() & 0xFFFF) | static_cast<uint32_t>(i16()) << 16); }
    // Copies the bits instead of converting the number, so 0x7FC00000 arrives as a NaN and not as
    // a large value.
    float f32() {
        const uint32_t bits = static_cast<uint32_t>(i32());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

void Configure(stcParticleEmitter* e, ParticleInput& in) {
    e->Active = 1;
    e->Cell = in.i32();
    e->SizeStart = in.f32(), e->SizeMid = in.f32(), e->SizeEnd = in.f32();
    e->AlphaStart = in.f32(), e->AlphaMid = in.f32(), e->AlphaEnd = in.f32();
    gVec4FadeStart(&e->Colour, in.f32(), in.f32(), in.f32(), in.f32(), static_cast<float>(in.u8()));
    e->DepthOffset = in.f32();
    e->DrawMode = in.u8();
    e->TimeStep = in.f32();
    e->Accel = in.f32();
    for (int i = 0; i < 3; ++i) e->SprayVelocity[i] = in.f32(), e->Gravity[i] = in.f32();
    for (stcParticleTrack* t : {&e->SizeScale, &e->Scale, &e->Rotation}) {
        for (int i = 0; i < 3; ++i) t->mFrom[i] = in.f32(), t->mTo[i] = in.f32();
        t->mEaseKind = in.u8() % 3;
        t->mCurve.mInit(in.f32(), in.i16(), in.i16());
        // Started last, once the track's ends, ease kind and curve are in place.
        gParticleTrackStart(t, in.i16());
    }
    e->MotionMode = in.u8() % 3;
    e->SphereSpawn = in.u8();
    e->SpawnRadius = in.f32();
    e->SpeedRandom = in.f32();
    e->Speed = in.f32();
    e->SpreadA = in.i32();
    e->SpreadB = in.i32();
    e->SpinRange = in.f32();
}

// Reads `user` as six floats, the first three for `a` and the next three for `b`, so mUserData
// must point to at least that many.
struct FuzzPath {
    static void Points(void* user, float a[3], float b[3]) {
        const auto* p = static_cast<const float*>(user);
        for (int i = 0; i < 3; ++i) a[i] = p[i], b[i] = p[3 + i];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = [] {
        gInitSinTable();
        return true;
    }();
    (void)initialised;
    stcParticleManager& m = gGetParticleManager();
    // The manager outlives a single input, so it and the random state are reset here to make a run
    // depend on its own bytes alone.
    m.mInit();
    g_ParticleRandomState = 0;
    // Trace players keep a pointer to this local array, so it must outlive their updates and
    // draws; op 3 changes it even under running players.
    float path[6] = {};
    ParticleInput in{data, size};
    for (int32_t op = 0; op < 64 && in.more(); ++op) {
        switch (in.u8() % 7) {
        case 0: {
            stcParticleEmitter* e = m.mGetEmitter(in.u8() % 8);
            if (e != nullptr) Configure(e, in);
            break;
        }
        case 1: {
            clsParticlePlayer* p = m.mFindPlayer(static_cast<int8_t>(in.u8()));
            if (p == nullptr) break;
            if (p->mIsRunning()) p->mStop();
            // The signed remainder spans -8 to 8 (byte 0xFF gives -1), reaching indices that op 0,
            // limited to 0 to 7, never configures.
            p->mStart(&m, m.mGetEmitter(static_cast<int8_t>(in.u8()) % 9), in.i32());
            p->mLife = in.i16();
            p->mFadeIn = in.i16();
            p->mDelay = in.u8() % 8;
            for (int i = 0; i < 3; ++i) p->mPosition[i] = in.f32(), p->mDirection[i] = in.f32();
            m.mAdvanceRing(p);
            break;
        }
        case 2: {
            clsParticleTracePlayer* p = m.mFindTracePlayer(static_cast<int8_t>(in.u8()));
            if (p == nullptr) break;
            if (p->mIsRunning()) p->mStop();
            p->mStart(&m, m.mGetEmitter(static_cast<int8_t>(in.u8()) % 9), in.i32());
            p->mPerFrame = static_cast<int8_t>(in.u8());
            p->mLife = in.i16();
            p->mFadeIn = in.i16();
            p->mStopTime = in.i32();
            p->mUserData = path;
            p->mPositionCallback = FuzzPath::Points;
            for (int i = 0; i < 3; ++i) p->mDirection[i] = in.f32(), p->mOffset[i] = in.f32();
            m.mAdvanceRing(p);
            break;
        }
        case 3:
            for (float& v : path) v = in.f32();
            break;
        case 4: m.mUpdateAll(); break;
        case 5: m.mDrawAll(); break;
        default: m.mStopEmitterPlayers(static_cast<int8_t>(in.u8())); break;
        }
    }
    // Runs four more frames, so players started by an input without ops 4 or 5 are still updated
    // and drawn.
    for (int32_t i = 0; i < 4; ++i) {
        m.mUpdateAll();
        m.mDrawAll();
    }
    m.mClearAll();
    return 0;
}
