// The particle system: its generator, the ring windows players take, the
// trace players' spread along their path, the key frames and colours of the
// draw, and the active list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/rt560e/flows/script/effects/particle_manager.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"

namespace {

// Exercises the particle manager without drawing. Emitters hold the settings, a player started on
// one takes a window of the shared particle ring, and mUpdateAll() advances the players linked in
// the active list. The order matters: set up the emitter, start the player, give it life and
// direction, then advance the ring, which reserves the window. The manager and the generator state
// are global, so both are reset before each test.
class ParticleSystem : public ::testing::Test {
protected:
    void SetUp() override {
        gInitSinTable();
        // A fixed starting state makes each test draw the same sequence of random numbers.
        g_ParticleRandomState = 0;
        m = &gGetParticleManager();
        m->mInit();
    }
    void TearDown() override { m->mClearAll(); }

    stcParticleEmitter* Emitter(int32_t i) {
        stcParticleEmitter* e = m->mGetEmitter(i);
        e->Active = 1;
        // Neutral values: one unit of time per update and sizes left unscaled. A test that wants
        // another step or speed sets it after this call and before Start().
        e->TimeStep = 1.0f;
        e->SizeScale.mCurrent[0] = e->SizeScale.mCurrent[1] = 1.0f;
        return e;
    }
    clsParticlePlayer* Start(int32_t emitter, int32_t count, int32_t life) {
        clsParticlePlayer* p = m->mFindPlayer(m->mFindFreePlayerIndex());
        p->mStart(m, m->mGetEmitter(emitter), count);
        p->mLife = life;
        p->mFadeIn = life / 2;
        p->mDirection[2] = 1.0f;
        // This comes last because it uses what was set above. mStart() runs before the life is
        // known, so the starting time of a backward player, which equals its life, can only be
        // settled here.
        m->mAdvanceRing(p);
        return p;
    }

    stcParticleManager* m = nullptr;
};

TEST_F(ParticleSystem, TheGeneratorStartsFromStateZeroAndIsNeverSeeded) {
    struct Step {
        uint32_t state;
        float u;
    };
    // The value is the low 15 bits of the upper half of the new state, divided by 32767.
    // 3554416254 >> 16 is 54236, whose low 15 bits are 21468. 12345 has nothing in its upper half,
    // so the first value is 0.
    const Step steps[] = {{12345u, 0.0f}, {3554416254u, 21468 * 3.0518509e-5f}, {2802067423u, 9988 * 3.0518509e-5f}};
    g_ParticleRandomState = 0;
    for (const Step& s : steps) {
        const float u = gParticleRandom();
        EXPECT_EQ(g_ParticleRandomState, s.state);
        EXPECT_FLOAT_EQ(u, s.u);
    }
}

TEST_F(ParticleSystem, AWindowStartedBeforeTheRingEndWrapsToItsStart) {
    Emitter(0);
    // Of the 100 entries asked for, 50 fit before the end and 50 go to the start. That leaves the
    // write position at entry 50.
    m->mRingWrite = m->mRing + (kParticleRingCount - 50);
    // The entries it does not own keep what they held.
    m->mRing[50].mSpeed = 77.0f;
    m->mRing[kParticleRingCount - 51].mSpeed = 77.0f;
    // The speed has to be set before Start(), because the entries are filled from the emitter when
    // the ring is advanced.
    m->mGetEmitter(0)->Speed = 3.0f;
    clsParticlePlayer* p = Start(0, 100, 60);
    EXPECT_EQ(p->mWindowStart, m->mRing + (kParticleRingCount - 50));
    EXPECT_EQ(m->mRingWrite, m->mRing + 50);
    EXPECT_FLOAT_EQ(m->mRing[0].mSpeed, 3.0f);
    EXPECT_FLOAT_EQ(m->mRing[49].mSpeed, 3.0f);
    EXPECT_FLOAT_EQ(m->mRing[kParticleRingCount - 1].mSpeed, 3.0f);
    EXPECT_FLOAT_EQ(m->mRing[50].mSpeed, 77.0f);
    EXPECT_FLOAT_EQ(m->mRing[kParticleRingCount - 51].mSpeed, 77.0f);
}

TEST_F(ParticleSystem, WithoutSpreadEveryParticleFliesAlongZFromWithinTheRadius) {
    stcParticleEmitter* e = Emitter(1);
    e->SpawnRadius = 5.0f;
    clsParticlePlayer* p = Start(1, 64, 30);
    for (int32_t i = 0; i < 64; ++i) {
        // Plain indexing stays inside the ring because the window begins at the ring's start after
        // mInit() and does not wrap.
        const stcParticle& q = p->mWindowStart[i];
        EXPECT_FLOAT_EQ(q.mDirection[0], 0.0f);
        EXPECT_FLOAT_EQ(q.mDirection[2], 1.0f);
        EXPECT_GE(q.mOffset[2], 0.0f);
        EXPECT_LE(q.mOffset[2], 5.0f);
    }
}

TEST_F(ParticleSystem, PlayersLiveTheirLifeAndRunBackwardsFromItsEnd) {
    Emitter(2);
    clsParticlePlayer* forward = Start(2, 4, 3);
    // With a life of 3, three updates bring the time to 3, which still counts as running. The
    // fourth goes past it and ends the player.
    for (int i = 0; i < 3; ++i) m->mUpdateAll();
    EXPECT_TRUE(forward->mIsRunning());
    m->mUpdateAll();
    EXPECT_FALSE(forward->mIsRunning());

    Emitter(3)->TimeStep = -1.0f;
    clsParticlePlayer* backward = Start(3, 4, 3);
    // A backward player starts at its life and counts 3, 2, 1, 0, so it lasts the same number of
    // updates as a forward one.
    EXPECT_FLOAT_EQ(backward->mTime, 3.0f);
    for (int i = 0; i < 3; ++i) m->mUpdateAll();
    EXPECT_TRUE(backward->mIsRunning());
    m->mUpdateAll();
    EXPECT_FALSE(backward->mIsRunning());
    // Players that end unlink themselves, so no separate clean-up is needed to empty the list.
    EXPECT_EQ(m->mActiveList, nullptr);
}

TEST_F(ParticleSystem, AFullPoolHandsOutPlayerZero) {
    Emitter(0);
    for (int32_t i = 0; i < m->mPlayerCount; ++i) m->mPlayers[i].mStart(m, m->mGetEmitter(0), 1);
    // With no player free, the search gives 0 and not an error value. A caller can therefore be
    // handed a player that is still running, which is why restarting one has to work.
    EXPECT_EQ(m->mFindFreePlayerIndex(), 0);
    EXPECT_EQ(m->mFindPlayer(-1), &m->mPlayers[0]);
    EXPECT_EQ(m->mFindPlayer(kParticlePlayerCount), nullptr);
    // Started again while running, it stays linked once.
    m->mPlayers[0].mStart(m, m->mGetEmitter(0), 1);
    int32_t linked = 0;
    // A player linked a second time could point the list back at itself, and this walk would then
    // never end.
    for (clsParticlePlayer_Base* p = m->mActiveList; p != nullptr; p = p->mNext) ++linked;
    EXPECT_EQ(linked, kParticlePlayerCount);
    m->mStopEmitterPlayers(0);
    EXPECT_EQ(m->mActiveList, nullptr);
}

TEST_F(ParticleSystem, ATracePlayerSpreadsAFramesParticlesFromAToB) {
    Emitter(4);
    struct Path {
        // The callback supplies the two ends of the path for the frame, here from x = 30 to the
        // origin.
        static void Points(void*, float a[3], float b[3]) {
            a[0] = 30.0f, a[1] = 0.0f, a[2] = 0.0f;
            b[0] = b[1] = b[2] = 0.0f;
        }
    };
    clsParticleTracePlayer* t = m->mFindTracePlayer(-1);
    t->mStart(m, m->mGetEmitter(4), 12);
    // Three particles a frame in a window of 12 fill it in exactly four emitting frames.
    t->mPerFrame = 3;
    t->mLife = 20;
    t->mDirection[2] = 1.0f;
    t->mPositionCallback = Path::Points;
    m->mAdvanceRing(t);
    EXPECT_EQ(m->mRingWrite - m->mRing, 12);
    // Its first update (time 0) emits nothing, the second three particles.
    m->mUpdateAll();
    EXPECT_EQ(t->mCursor, t->mWindowStart);
    m->mUpdateAll();
    EXPECT_EQ(t->mCursor, t->mWindowStart + 3);
    // The path is divided by the count and starts at a: 30, then 30 - 10, then 30 - 20. The end
    // point b itself gets no particle.
    const float expected[3] = {30.0f, 20.0f, 10.0f};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(t->mWindowStart[i].mOffset[0], expected[i]) << i;
    // After four frames of three the cursor is back at the start, wrapped.
    for (int i = 0; i < 3; ++i) m->mUpdateAll();
    EXPECT_EQ(t->mCursor, t->mWindowStart);
    // The cursor is also at the start before anything has been emitted. This flag tells a full
    // round from an untouched window.
    EXPECT_EQ(t->mWrapped, 1);
}

TEST_F(ParticleSystem, ATracePlayerWithoutParticlesPerFrameReservesItsWindowAndTouchesNoEntry) {
    Emitter(5)->Speed = 9.0f;
    // Entry 0 lies inside the window of 32 and entry 100 outside it. Neither may take the
    // emitter's speed of 9, although the window itself is still reserved.
    m->mRing[0].mSpeed = 55.0f;
    m->mRing[100].mSpeed = 55.0f;
    clsParticleTracePlayer* t = m->mFindTracePlayer(-1);
    t->mStart(m, m->mGetEmitter(5), 32);
    t->mPerFrame = 0;
    t->mLife = 20;
    m->mAdvanceRing(t);
    EXPECT_EQ(m->mRingWrite - m->mRing, 32);
    for (int i = 0; i < 5; ++i) m->mUpdateAll();
    EXPECT_EQ(t->mCursor, t->mWindowStart);
    EXPECT_FLOAT_EQ(m->mRing[0].mSpeed, 55.0f);
    EXPECT_FLOAT_EQ(m->mRing[100].mSpeed, 55.0f);
}

TEST_F(ParticleSystem, KeysRunThroughTheFadeInAndALifeEqualToItTakesTheEndKeys) {
    stcParticleEmitter* e = Emitter(6);
    e->SizeStart = 1.0f, e->SizeMid = 3.0f, e->SizeEnd = 5.0f;
    e->AlphaStart = 0.0f, e->AlphaMid = 1.0f, e->AlphaEnd = 0.5f;
    struct Case {
        int32_t fadeIn, life;
        float t, size, alpha;
    };
    // At time 5 of a fade-in of 10 the size is halfway from 1 to 3, so 2, and the alpha is 0.5.
    // When the life equals the fade-in there is no second span to divide by, so time 10 gives the
    // end size 5 and not the middle size 3.
    const Case cases[] = {
        {10, 30, 0.0f, 1.0f, 0.0f},  {10, 30, 5.0f, 2.0f, 0.5f},   {10, 30, 10.0f, 3.0f, 1.0f},
        {10, 30, 30.0f, 5.0f, 0.5f}, {10, 10, 10.0f, 5.0f, 0.5f}, {0, 0, 0.0f, 5.0f, 0.5f},
    };
    for (const Case& c : cases) {
        // Starting from -1, a value no row expects, shows up a result that was never written.
        float size = -1.0f, alpha = -1.0f;
        gParticleKeys(e, c.fadeIn, c.life, c.t, &size, &alpha);
        EXPECT_FLOAT_EQ(size, c.size) << c.fadeIn << " " << c.life << " " << c.t;
        EXPECT_FLOAT_EQ(alpha, c.alpha) << c.fadeIn << " " << c.life << " " << c.t;
    }
}

TEST_F(ParticleSystem, ColoursAreHeldToAByteAndTracePlayersExchangeRedAndBlue) {
    struct Case {
        float colour[4];
        float alpha;
        bool trace;
        uint32_t packed;
    };
    // From the top byte down the order is blue, green, red, alpha, and a trace player exchanges
    // the first and third. Fractions are cut off: 0.5 x 255 = 127.5 gives 127.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 1.0f, false, 0x00 << 24 | 127 << 16 | 255 << 8 | 255},
        {{1.0f, 0.5f, 0.0f, 1.0f}, 1.0f, true, 255u << 24 | 127 << 16 | 0 << 8 | 255},
        // An alpha factor beyond 1 stops at 255 rather than spilling into blue.
        {{0.0f, 0.0f, 0.0f, 1.0f}, 1.5f, false, 255},
        {{0.0f, 0.0f, 0.0f, 1.0f}, -0.5f, false, 0},
        {{1.27f, 0.0f, 0.0f, 1.0f}, 1.0f, true, 255u << 24 | 255},
    };
    for (const Case& c : cases) EXPECT_EQ(gPackParticleColour(c.colour, c.alpha, c.trace), c.packed);
}

TEST_F(ParticleSystem, ClearingStopsEveryPlayerAndReleasingKeepsTheRing) {
    Emitter(7);
    Start(7, 10, 60);
    m->mClearAll();
    EXPECT_EQ(m->mActiveList, nullptr);
    EXPECT_EQ(m->mRingWrite, m->mRing);
    // Clearing switches the emitters off as well, so one has to be made active again before it is
    // used.
    EXPECT_EQ(m->mGetEmitter(7)->Active, 0);
    stcParticle* ring = m->mRing;
    m->mRelease();
    // Release sets the count to 0, and lookups then return null even for index 0 and for -1.
    EXPECT_EQ(m->mEmitterCount, 0);
    EXPECT_EQ(m->mGetEmitter(0), nullptr);
    EXPECT_EQ(m->mFindPlayer(-1), nullptr);
    EXPECT_EQ(m->mRing, ring);
    // Initialising again has to take up the ring that release left in place. A new one would
    // change the pointer compared below.
    m->mInit();
    EXPECT_EQ(m->mRing, ring);
    EXPECT_EQ(m->mEmitterCount, kParticleEmitterCount);
}

}  // namespace
