// The trace-object commands on effect objects (object ids 700-827) and the
// particle commands: emitter parameters, player starts and clearing.

#include <gtest/gtest.h>

#include <cmath>

#include "fx_harness.h"
#include "game/rt560e/flows/script/effects/particle_manager.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_position.h"

namespace fx_test {
namespace {

// Assembles scripts that turn, scale and attach effect objects or set up, start and stop
// particles, then reads the tweens, emitters and players they leave behind. An effect object's
// script id is its index plus 700, so Active(5) is the object that operand 705 addresses. Particle
// state lives in the single manager behind gGetParticleManager(), and tests that need time to pass
// call its mUpdateAll themselves. Scripts give angles in degrees while the engine holds radians,
// hence this factor.
constexpr float kDeg = 3.1415927f / 180.0f;

// ---- trace objects

TEST_F(FxTest, TraceRotateToTakesTheShortWay) {
    Script::clsEffectObj* o = Active(0);
    ScriptAssembler a;
    // The first command puts y at 170 degrees without frames, and the second heads for -170 over
    // ten. Going there directly would be a turn of -340 degrees; the short way is +20, so the
    // stored target is 190, outside the range -180..180.
    a.Op(0x6c14, {Imm(700), Imm(0), Imm(0), Imm(170), Imm(0)}).Op(0x6c14, {Imm(700), Imm(10), Imm(0), Imm(-170), Imm(0)});
    Run(a);
    EXPECT_NEAR(o->mRotationTween.mTarget[1], 190.0f * kDeg, 1e-4f);
}

// Mirror switch 9 (set by 0x6880) turns the y and z angles of the rotation
// commands the other way; x keeps its sign.
TEST_F(FxTest, TraceRotationsFollowMirrorSwitchNine) {
    for (const int32_t mirror : {0, 1}) {
        for (const int32_t opcode : {0x6c10, 0x6c14}) {
            Script::clsEffectObj* o = Active(5);
            ScriptAssembler a;
            // The switch is written on both passes, 0 included, so neither relies on what the
            // decoder held before. Only the tween's target is read, so no update is needed.
            a.Op(0x6880, {Imm(mirror)}).Op(opcode, {Imm(705), Imm(0), Imm(10), Imm(20), Imm(30)});
            Run(a);
            const float sign = mirror != 0 ? -1.0f : 1.0f;
            EXPECT_NEAR(o->mRotationTween.mTarget[0], 10.0f * kDeg, 1e-5f) << opcode << " mirror " << mirror;
            EXPECT_NEAR(o->mRotationTween.mTarget[1], sign * 20.0f * kDeg, 1e-5f) << opcode << " mirror " << mirror;
            EXPECT_NEAR(o->mRotationTween.mTarget[2], sign * 30.0f * kDeg, 1e-5f) << opcode << " mirror " << mirror;
        }
    }
}

// Scales are in tenths of a percent, so 2000 is 2.0. The "by" command multiplies the present
// scale, 1.5 * 2.0 = 3.0, while "to" replaces it. At a facing of one quarter turn x and z change
// places: (1.0, 1.0, 3.0) is stored as (3.0, 1.0, 1.0).
TEST_F(FxTest, TraceScaleToAndBy) {
    const struct {
        const char* name;
        int32_t facing;  // quarter turns of the root
        int32_t opcode;
        int16_t x, y, z;  // percent in tenths
        float ex, ey, ez;
    } cases[] = {
        {"by from 1.5", 0, 0x6c44, 2000, 1000, 1000, 3.0f, 1.5f, 1.5f},
        {"to", 0, 0x6c40, 2000, 1000, 1000, 2.0f, 1.0f, 1.0f},
        {"to, facing 90", 1, 0x6c40, 1000, 1000, 3000, 3.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        Script::clsEffectObj* o = Active(1);
        // A start other than 1.0 is what tells "by" from "to": from 1.0 both would reach the same
        // target.
        o->mScaleTo(1.5f, 1.5f, 1.5f, 0, 1.0f, 0);
        ScriptAssembler a;
        // The facing is set in every case, 0 too, since the scale command depends on it. The five
        // frames never run; the checks read the target.
        a.Op(0x01a8, {Imm(c.facing)}).Op(c.opcode, {Imm(701), Imm(5), Imm(c.x), Imm(c.y), Imm(c.z)});
        Run(a);
        EXPECT_FLOAT_EQ(o->mScaleTween.mTarget[0], c.ex) << c.name;
        EXPECT_FLOAT_EQ(o->mScaleTween.mTarget[1], c.ey) << c.name;
        EXPECT_FLOAT_EQ(o->mScaleTween.mTarget[2], c.ez) << c.name;
    }
}

TEST_F(FxTest, TraceEaseRatios) {
    // The sign chooses between a factor and its inverse: 100 percent gives a ratio of 2, -100
    // percent gives 1/2, and 0 gives 1, which favours neither end.
    const struct {
        int16_t ratio;  // percent in tenths
        float q;
    } cases[] = {{1000, 2.0f}, {-1000, 0.5f}, {0, 1.0f}};
    for (const auto& c : cases) {
        Script::clsEffectObj* o = Active(2);
        ScriptAssembler a;
        a.Op(0x6c48, {Imm(702), Imm(8), Imm(2000), Imm(2000), Imm(2000), Imm(c.ratio), Imm(2)});
        Run(a);
        EXPECT_FLOAT_EQ(o->mScaleTween.mCurve.mRatio, c.q) << c.ratio;
    }
}

TEST_F(FxTest, TraceAttachAndItsRefusals) {
    Script::clsEffectObj* parent = Active(3);
    Script::clsEffectObj* child = Active(4);
    // After the mirror, x = 5.0 attaches at -5.0.
    ScriptAssembler a;
    // The offset is in tenths, 50 for 5.0. The mirror command has to come first, as it affects the
    // attach that follows it.
    a.Op(0x6c80, {Imm(1)}).Op(0x6c00, {Imm(704), Imm(703), Imm(50), Imm(0), Imm(0)});
    Run(a);
    ASSERT_EQ(child->mGetParent(), parent);
    EXPECT_FLOAT_EQ(child->mOffset[0], -5.0f);
    // The parent under its own child: detached from nothing, hung nowhere.
    ScriptAssembler b;
    // Object 704 already hangs from 703, so this attachment would close a loop, and a walk up the
    // parents would never end.
    b.Op(0x6c00, {Imm(703), Imm(704), Imm(0), Imm(0), Imm(0)});
    Run(b);
    EXPECT_EQ(parent->mGetParent(), nullptr);
    // Target 202: each object its own parent, so it only detaches.
    ScriptAssembler c;
    c.Op(0x6c00, {Imm(704), Imm(202), Imm(0), Imm(0), Imm(0)});
    Run(c);
    EXPECT_EQ(child->mGetParent(), nullptr);
    ScriptAssembler d;
    // The child is attached again, this time by the command without an offset, so that 0x6c08
    // below has a parent to remove. 0x6c60 then writes the inherit setting and leaves the
    // attachment in place.
    d.Op(0x6c04, {Imm(704), Imm(703)}).Op(0x6c60, {Imm(704), Imm(0)});
    Run(d);
    EXPECT_EQ(child->mGetParent(), parent);
    EXPECT_EQ(child->mInherit, 0);
    ScriptAssembler e;
    e.Op(0x6c08, {Imm(704)});
    Run(e);
    EXPECT_EQ(child->mGetParent(), nullptr);
}

TEST_F(FxTest, TraceRotationOrderFollowsTheRootFacing) {
    Script::clsEffectObj* o = Active(5);
    const struct {
        int32_t facing;
        int8_t order;
        int32_t stored;
    } cases[] = {{0, 1, 1}, {1, 1, 2}, {1, 4, 5}, {2, 1, 1}};
    // A quarter turn exchanges the x and z axes, so the order code changes with it: 1 is stored as
    // 2, and 4 as 5. After a half turn each axis lies along its own line again, and 1 stays 1.
    for (const auto& c : cases) {
        ScriptAssembler a;
        a.Op(0x01a8, {Imm(c.facing)}).Op(0x6c20, {Imm(705), Imm(c.order)});
        Run(a);
        EXPECT_EQ(o->mRotationOrder, c.stored) << c.facing << " " << int(c.order);
    }
}

// ---- particles

stcParticleEmitter& EmitterAt(int32_t i) { return *gGetParticleManager().mGetEmitter(i); }

TEST_F(FxTest, ParticleSetupWritesEveryParameter) {
    ScriptAssembler a;
    // The units differ by operand: the speed is in tenths and then scaled by 0.12 (100 gives 10.0
    // * 0.12 = 1.2), acceleration and gravity are in thousandths (250 gives 0.25, -163 gives
    // -0.163), and sizes and alphas are percentages.
    a.Op(0x4400, {Imm(3), Imm(5), Imm(30), Imm(60), Imm(100), Imm(250), Imm(-163), Imm(50), Imm(100), Imm(25),
                  Imm(100), Imm(50), Imm(0)});
    Run(a);
    const stcParticleEmitter& e = EmitterAt(3);
    EXPECT_EQ(e.Active, 1);
    EXPECT_EQ(e.Cell, 5);
    EXPECT_EQ(e.SpreadB, 60);
    EXPECT_FLOAT_EQ(e.Speed, 10.0f * 0.12f);
    EXPECT_FLOAT_EQ(e.Accel, 0.25f);
    EXPECT_FLOAT_EQ(e.Gravity[1], -0.163f);
    EXPECT_FLOAT_EQ(e.Gravity[3], 1.0f);
    EXPECT_FLOAT_EQ(e.SprayVelocity[3], 1.0f);
    EXPECT_FLOAT_EQ(e.SizeStart, 0.5f);
    EXPECT_FLOAT_EQ(e.SizeEnd, 0.25f);
    EXPECT_FLOAT_EQ(e.AlphaStart, 1.0f);
    EXPECT_FLOAT_EQ(e.AlphaMid, 0.5f);
    // From here on the expected values, apart from the emitter's index and operands, are those an
    // emitter has after setup without being given them, such as draw mode 2 and a time step of 1.
    EXPECT_FLOAT_EQ(e.Colour.mCurrent[3], 1.0f);
    EXPECT_FLOAT_EQ(e.SizeScale.mCurrent[0], 1.0f);
    EXPECT_FLOAT_EQ(e.SizeScale.mCurrent[2], 0.0f);
    EXPECT_EQ(e.DrawMode, 2);
    EXPECT_FLOAT_EQ(e.TimeStep, 1.0f);
    EXPECT_FLOAT_EQ(e.SpeedRandom, 1.0f);
    EXPECT_FLOAT_EQ(e.SpinRange, 0.1f);
}

TEST_F(FxTest, ParticleParameterConversions) {
    ScriptAssembler a;
    // Emitters 1 and 2 get the same numbers and differ only in the mode operand. -50000
    // thousandths is -50.0: mode 0 stores it as it is, while mode 1 takes it as a percentage and
    // stores the factor 1 / (1 + 0.5), about 0.667.
    a.Op(0x4439, {Imm(1), Imm(1), Imm(200), Imm(-50000)})  // mode 1, accel -50 %
        .Op(0x4439, {Imm(2), Imm(0), Imm(200), Imm(-50000)})
        .Op(0x4440, {Imm(1), Imm(180)})
        .Op(0x4428, {Imm(1), Imm(-1000)})
        .Op(0x4430, {Imm(1), Imm(12), Imm(50)})
        .Op(0x4410, {Imm(1), Imm(50), Imm(25), Imm(100)})
        .Op(0x4420, {Imm(1), Imm(4)})
        .Op(0x4450, {Imm(1), Imm(-40)})
        .Op(0x4438, {Imm(1), Imm(1)});
    Run(a);
    const stcParticleEmitter& e = EmitterAt(1);
    EXPECT_FLOAT_EQ(e.Accel, 1.0f / 1.5f);
    EXPECT_FLOAT_EQ(EmitterAt(2).Accel, -50.0f);
    EXPECT_FLOAT_EQ(e.Speed, 20.0f * 0.12f);
    EXPECT_FLOAT_EQ(e.SpinRange, 0.5f);  // start angles within +-90 degrees
    // Thousandths again, and the sign is kept: -1000 gives an emitter whose time step is negative.
    EXPECT_FLOAT_EQ(e.TimeStep, -1.0f);
    EXPECT_EQ(e.SpawnRadius, 12);
    EXPECT_FLOAT_EQ(e.SpeedRandom, 0.5f);
    EXPECT_FLOAT_EQ(e.Colour.mCurrent[0], 0.5f);
    // The colour command carries only red, green and blue; the fourth component is expected to be
    // 1.0 all the same.
    EXPECT_FLOAT_EQ(e.Colour.mCurrent[3], 1.0f);
    EXPECT_EQ(e.DrawMode, 4);
    EXPECT_EQ(e.DepthOffset, -40);
    EXPECT_EQ(e.SphereSpawn, 1);
}

TEST_F(FxTest, ParticleEasedTriples) {
    ScriptAssembler a;
    a.Op(0x4400, {Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0),
                  Imm(0)})
        .Op(0x44dc, {Imm(0), Imm(0), Imm(90), Imm(0), Imm(0)})
        .Op(0x44d4, {Imm(0), Imm(4), Imm(2000), Imm(1000), Imm(1000)});
    Run(a);
    stcParticleEmitter& e = EmitterAt(0);
    EXPECT_NEAR(e.Rotation.mCurrent[0], 90.0f * kDeg, 1e-5f);  // 0 frames: at once
    EXPECT_FLOAT_EQ(e.Scale.mCurrent[0], 1.0f);                 // begins at the start
    // The scale was given four frames, so the fourth update must land exactly on 2.0.
    for (int i = 0; i < 4; ++i) gGetParticleManager().mUpdateAll();
    EXPECT_FLOAT_EQ(e.Scale.mCurrent[0], 2.0f);
    // Facing 90: x and z exchanged; mirror 5 negates the y and z angles.
    ScriptAssembler b;
    // Without frames the values arrive at once, so no update is needed. (3.0, 1.0, 1.0) becomes
    // (1.0, 1.0, 3.0) at this facing.
    b.Op(0x01a8, {Imm(1)})
        .Op(0x44d4, {Imm(0), Imm(0), Imm(3000), Imm(1000), Imm(1000)})
        .Op(0x44f0, {Imm(1)})
        .Op(0x44d8, {Imm(0), Imm(0), Imm(0), Imm(30), Imm(0)});
    Run(b);
    EXPECT_FLOAT_EQ(e.Scale.mCurrent[0], 1.0f);
    EXPECT_FLOAT_EQ(e.Scale.mCurrent[2], 3.0f);
    EXPECT_NEAR(e.Rotation.mCurrent[1], -30.0f * kDeg, 1e-5f);
}

TEST_F(FxTest, ParticlePlayersStartFromTheTarget) {
    // Target 300 in the start command reads this slot. Its x of 50.0 and the offset operand of 30
    // tenths give 50 - 3 = 47 once the mirror is on.
    g_ScriptPositionSlots[0][0] = 50.0f;
    ScriptAssembler a;
    a.Op(0x4400, {Imm(2), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0),
                  Imm(0)});
    a.Op(0x44f0, {Imm(1)}).Op(0x4480, {Imm(2), Imm(300), Imm(30), Imm(0), Imm(0), Imm(10), Imm(60), Imm(20)});
    Run(a);
    stcParticleManager& m = gGetParticleManager();
    const clsParticlePlayer& p = m.mPlayers[0];
    ASSERT_TRUE(p.mIsRunning());
    EXPECT_FLOAT_EQ(p.mPosition[0], 47.0f);  // x - 3.0 under the mirror
    EXPECT_EQ(p.mLife, 60);
    EXPECT_EQ(p.mFadeIn, 20);
    EXPECT_FLOAT_EQ(p.mDirection[2], 1.0f);
    // A start reserves its particles in the shared ring at once: ten particles move the write
    // position by ten.
    EXPECT_EQ(m.mRingWrite - m.mRing, 10);
    EXPECT_EQ(EmitterAt(2).Active, 1);
    // It lives its 60 frames.
    for (int i = 0; i < 60; ++i) m.mUpdateAll();
    EXPECT_TRUE(p.mIsRunning());
    m.mUpdateAll();
    EXPECT_FALSE(p.mIsRunning());
}

TEST_F(FxTest, NegativeEmittersStartNoPlayer) {
    ScriptAssembler a;
    // Each start command gets a negative emitter, some -1 and some -5, so the refusal is not tied
    // to one special value.
    a.Op(0x4482, {Imm(-1), Imm(300), Imm(10), Imm(60), Imm(20)})
        .Op(0x4480, {Imm(-5), Imm(300), Imm(0), Imm(0), Imm(0), Imm(10), Imm(60), Imm(20)})
        .Op(0x4490, {Imm(-5), Imm(300), Imm(0), Imm(0), Imm(0), Imm(10), Imm(60), Imm(20), Imm(0), Imm(0)})
        .Op(0x44a0, {Imm(-5), Imm(300), Imm(10), Imm(60), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0),
                     Imm(0), Imm(20), Imm(0)})
        .Op(0x44b0, {Imm(-1), Imm(700), Imm(10), Imm(1), Imm(60), Imm(20), Imm(0)})
        .Op(0x44b5, {Imm(-1), Imm(700), Imm(0), Imm(0), Imm(0), Imm(10), Imm(1), Imm(60), Imm(20), Imm(0), Imm(0),
                     Imm(0)});
    Run(a);
    stcParticleManager& m = gGetParticleManager();
    EXPECT_EQ(m.mActiveList, nullptr);
    // The ring is checked as well as the list, because a start that failed late could already have
    // reserved particles.
    EXPECT_EQ(m.mRingWrite, m.mRing);
}

TEST_F(FxTest, AFullPlayerPoolRestartsPlayerZero) {
    stcParticleManager& m = gGetParticleManager();
    // Every player is kept busy with one particle of emitter 9, so the command below finds none
    // free.
    for (int32_t i = 0; i < m.mPlayerCount; ++i) m.mPlayers[i].mStart(&m, m.mGetEmitter(9), 1);
    // A life that no command here sets marks the old run; the 7 read back later proves that player
    // 0 was started anew. Its earlier effect is cut short, and the start is not refused.
    m.mPlayers[0].mLife = 999;
    ScriptAssembler a;
    a.Op(0x4482, {Imm(4), Imm(300), Imm(3), Imm(7), Imm(2)});
    Run(a);
    EXPECT_EQ(m.mPlayers[0].mEmitter, m.mGetEmitter(4));
    EXPECT_EQ(m.mPlayers[0].mLife, 7);
}

TEST_F(FxTest, TracePlayersFollowTheirObject) {
    Script::clsEffectObj* o = Active(9);
    // No setup command runs in this test, so the emitter's time step is written by hand.
    gGetParticleManager().mGetEmitter(1)->TimeStep = 1.0f;
    ScriptAssembler a;
    a.Op(0x44b0, {Imm(1), Imm(709), Imm(8), Imm(2), Imm(30), Imm(10), Imm(5)});
    Run(a);
    stcParticleManager& m = gGetParticleManager();
    clsParticleTracePlayer& p = m.mTracePlayers[0];
    ASSERT_TRUE(p.mIsRunning());
    EXPECT_EQ(p.mFollowed, static_cast<clsTraceObj*>(o));
    // The object moves only after the player has started, so an x of 12 can come only from reading
    // the object during an update, not from a position copied at the start.
    o->mSetPosition(12.0f, 0.0f, 4.0f);
    // Its first update (time 0) emits nothing; the second follows the object.
    m.mUpdateAll();
    // The object already stands at 12, yet the player's last point is still 0 after the update at
    // time 0.
    EXPECT_FLOAT_EQ(p.mLastPoint[0], 0.0f);
    m.mUpdateAll();
    EXPECT_FLOAT_EQ(p.mLastPoint[0], 12.0f);
    EXPECT_EQ(p.mPerFrame, 2);
    EXPECT_EQ(p.mStopTime, 5);
}

TEST_F(FxTest, ParticleStopClearAndPoolReset) {
    stcParticleManager& m = gGetParticleManager();
    ScriptAssembler a;
    a.Op(0x4482, {Imm(4), Imm(300), Imm(3), Imm(70), Imm(2)}).Op(0x4482, {Imm(5), Imm(300), Imm(3), Imm(70), Imm(2)});
    // The operand is an emitter index, not a player index: it stops player 0, which runs emitter
    // 4, and spares player 1 on emitter 5.
    a.Op(0x44c0, {Imm(4)});
    Run(a);
    EXPECT_FALSE(m.mPlayers[0].mIsRunning());
    EXPECT_TRUE(m.mPlayers[1].mIsRunning());
    // A very large player count is refused; the defaults fit (512,320 bytes).
    ScriptAssembler b;
    // A refused size must leave the present pools as they were, which the still running player 1
    // shows.
    b.Op(0x44df, {Imm(-1), Imm(100000000), Imm(-1), Imm(-1)});
    Run(b);
    EXPECT_TRUE(m.mPlayers[1].mIsRunning());
    ScriptAssembler c;
    // -1 asks for the default in each of the four places. Unlike the refused request, this one
    // resets everything: players stop, the ring is rewound and emitters become inactive, so
    // scripts have to set their emitters up again afterwards.
    c.Op(0x44df, {Imm(-1), Imm(-1), Imm(-1), Imm(-1)});
    Run(c);
    EXPECT_FALSE(m.mPlayers[1].mIsRunning());
    EXPECT_EQ(m.mRingWrite, m.mRing);
    EXPECT_EQ(EmitterAt(5).Active, 0);
}

}  // namespace
}  // namespace fx_test
