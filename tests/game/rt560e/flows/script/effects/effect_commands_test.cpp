// The script effect objects and the effect and effect-object commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fx_harness.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"

namespace fx_test {
namespace {

// Runs assembled scripts against the effect objects and checks what arrives in the object, its
// model, its pool slot or the bank table. A typical test takes an attached object from Active(),
// assembles opcodes, and calls Run() for one script step. Commands given zero frames are read back
// at once. Motions, timed fades and whatever passes from parent to child need Frame() before the
// model shows them. Scripts give angles in degrees and the model holds radians, hence this factor.
constexpr float kRad = 3.1415927f / 180.0f;

// Follows o->Model without a check, so the object must be attached. The result refers to the model
// inside the pool slot, so a write through it is what the next Frame() works on.
C_TovModel& ModelOf(Script::clsEffectObj* o) { return o->Model->mModel; }

TEST_F(FxTest, AttachTakesAPoolSlotAndReleaseGivesItBack) {
    ScriptAssembler a;
    a.Op(0x3c00, {Imm(3), Imm(5)});
    Run(a);
    Script::clsEffectObj* o = gGetEffectObject(3);
    ASSERT_TRUE(o->Active);
    ASSERT_NE(o->Model, nullptr);
    EXPECT_EQ(o->Model->mInUse, 1);
    EXPECT_EQ(o->Model->mPositionSource, o->WorldPos);
    EXPECT_FLOAT_EQ(ModelOf(o).mColour[3], 1.0f);
    // Release sets o->Model to null, so the slot has to be remembered here to see later that its
    // mInUse was cleared.
    stcModelEffect* slot = o->Model;
    // Effect 9 is decoded by no bank: the object stays inactive.
    ScriptAssembler b;
    // Object 4 never became active, so its release meets an inactive object. The script has to
    // carry on past that and still release object 3.
    b.Op(0x3c00, {Imm(4), Imm(9)}).Op(0x3c02, {Imm(4)}).Op(0x3c02, {Imm(3)});
    Run(b);
    EXPECT_FALSE(gGetEffectObject(4)->Active);
    EXPECT_FALSE(o->Active);
    EXPECT_EQ(o->Model, nullptr);
    EXPECT_EQ(slot->mInUse, 0);
    ScriptAssembler c;
    // The last command takes no operands and releases objects 1 and 2 together, although they show
    // effects from different banks.
    c.Op(0x3c00, {Imm(1), Imm(5)}).Op(0x3c00, {Imm(2), Imm(7)}).Op(0x3c04);
    Run(c);
    for (int32_t id : {1, 2}) EXPECT_FALSE(gGetEffectObject(id)->Active) << id;
}

TEST_F(FxTest, IdsOutsideTheObjectsOrInactiveSelectNothing) {
    // Frame, move and release on ids that name no active object go on
    // without touching anything.
    ScriptAssembler a;
    // The script is one chain, so a command that stopped it on a bad id would hide the ones after
    // it. Bank numbers such as 400 and -2 are passed over in the same way as object ids.
    a.Op(0x3cc6, {Imm(200), Imm(5)})
        .Op(0x3cc6, {Imm(-1), Imm(5)})
        .Op(0x3cc6, {Imm(6), Imm(5)})
        .Op(0x41a0, {Imm(128), Imm(10), Imm(10), Imm(10), Imm(0)})
        .Op(0x41a1, {Imm(-3), Imm(10), Imm(10), Imm(10), Imm(0), Imm(0), Imm(0)})
        .Op(0x3cf0, {Imm(400)})
        .Op(0x3cf4, {Imm(-2), Imm(1)})
        .Op(0x3cf8, {Imm(320)})
        .Op(0x3c02, {Imm(9)})
        .Op(0x3c9a, {Imm(127), Imm(1)});
    Run(a);
    EXPECT_FALSE(gGetEffectObject(6)->Active);
    // An inactive id such as 6 still gives an object, whose Active flag must then be read. Ids
    // outside the range, such as 128 and -1, give null.
    EXPECT_EQ(gGetEffectObject(128), nullptr);
    EXPECT_EQ(gGetEffectObject(-1), nullptr);
}

TEST_F(FxTest, TheEffectIteratorYieldsOneActiveObjectThenEnds) {
    Script::clsEffectObj* o = Active(3);
    const struct {
        int32_t id;
        Script::clsEffectObj* first;
    } rows[] = {{3, o}, {4, nullptr}, {127, nullptr}, {128, nullptr}, {-1, nullptr}, {703, nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        clsScriptEffectIterator it;
        EXPECT_EQ(it.mFirst(r.id), r.first);
        EXPECT_EQ(it.mCurrent(), r.first);
        EXPECT_EQ(it.mNext(), nullptr) << "an id names one object at most";
        EXPECT_EQ(it.mCurrent(), nullptr);
        // Selecting by id directly has to agree with the iterator's first result on every row,
        // null included.
        EXPECT_EQ(gSelectEffectObject(r.id), r.first);
    }
    clsScriptEffectIterator it;
    ASSERT_EQ(it.mFirst(3), o);
    // A reset drops the current object without walking on. Current then equals mEnd(), which is
    // null, so a loop that compares the two stops at once.
    it.mReset();
    EXPECT_EQ(it.mCurrent(), nullptr);
    EXPECT_EQ(it.mEnd(), nullptr);
}

TEST_F(FxTest, FrameCommandSetsTheFrameOfAnActiveObject) {
    Script::clsEffectObj* o = Active(2);
    ScriptAssembler a;
    a.Op(0x3cc6, {Imm(2), Imm(17)});
    Run(a);
    // Read straight after Run(), so the value comes from the command itself and not from a later
    // pool update.
    EXPECT_FLOAT_EQ(ModelOf(o).mFrame, 17.0f);
}

TEST_F(FxTest, EffectObjectMovesToIgnoreInvalidIdsButMoveInactiveObjects) {
    // Mirror switch 4 negates x.
    ScriptAssembler a;
    // Positions are in tenths, so 30, -50 and 70 have the sizes 3, 5 and 7. The last operand is
    // the number of frames, and 0 puts the object there with no Frame(). Object 10 was never
    // attached, so the position has to live in the object and not in a model.
    a.Op(0x3cd4, {Imm(1)}).Op(0x41a0, {Imm(10), Imm(30), Imm(-50), Imm(70), Imm(0)});
    Run(a);
    float p[3];
    gGetEffectObject(10)->mGetPosition(p);
    EXPECT_FLOAT_EQ(p[0], -3.0f);
    EXPECT_FLOAT_EQ(p[1], 5.0f);  // the y operand arrives negated
    EXPECT_FLOAT_EQ(p[2], 7.0f);
}

// One row of the scale test: x is the percentage given to the command and expectX the factor
// expected in the model, so 150 stands for 1.5.
struct ScaleCase {
    const char* name;
    bool mirror;
    int32_t opcode;
    int16_t x;
    float expectX;
};

TEST_F(FxTest, ScaleCommandsAndTheScaleMirror) {
    const ScaleCase cases[] = {
        {"absolute mirrored", true, 0x3c40, 150, -1.5f},
        {"absolute", false, 0x3c40, 150, 1.5f},
        // Relative: multiplies the current (placed) 1.0 without negating.
        {"relative mirrored", true, 0x3c44, 200, 2.0f},
    };
    for (const ScaleCase& c : cases) {
        // Calling Active(0) on each round puts the object back at full scale. The relative row
        // depends on that base: 1.0 x 200 % = 2.0.
        Script::clsEffectObj* o = Active(0);
        ScriptAssembler a;
        a.Op(0x3cd2, {Imm(c.mirror ? 1 : 0)}).Op(c.opcode, {Imm(0), Imm(0), Imm(c.x), Imm(100), Imm(100)});
        Run(a);
        EXPECT_FLOAT_EQ(ModelOf(o).mScale[0], c.expectX) << c.name;
        // The object records the mirror switch for the relative command too, even though that
        // command's own result is not negated.
        EXPECT_EQ(o->MirrorScaleX, c.mirror ? 1 : 0) << c.name;
        // Each row starts from a freshly initialised decoder, so nothing that a script set there
        // carries over into the next one.
        script.mDecoder.mInit();
    }
    // A mirrored scale then a relative one: -1.5 x 200 % = -3.0.
    Script::clsEffectObj* o = Active(0);
    ScriptAssembler a;
    a.Op(0x3cd2, {Imm(1)})
        .Op(0x3c40, {Imm(0), Imm(0), Imm(150), Imm(100), Imm(100)})
        .Op(0x3c44, {Imm(0), Imm(0), Imm(200), Imm(100), Imm(100)});
    Run(a);
    EXPECT_FLOAT_EQ(ModelOf(o).mScale[0], -3.0f);
}

TEST_F(FxTest, RelativeRotationWithNoFramesChangesTheModelAtOnce) {
    Script::clsEffectObj* o = Active(1);
    ScriptAssembler a;
    // The second operand is the number of frames, here 0. The first command sets the angles and
    // the second adds to them, so 10, 20, 30 plus 5 each gives 15, 25, 35.
    a.Op(0x3c64, {Imm(1), Imm(0), Imm(10), Imm(20), Imm(30)}).Op(0x3c68, {Imm(1), Imm(0), Imm(5), Imm(5), Imm(5)});
    Run(a);
    EXPECT_NEAR(ModelOf(o).mRotation[0], 15.0f * kRad, 1e-5f);
    EXPECT_NEAR(ModelOf(o).mRotation[1], 25.0f * kRad, 1e-5f);
    EXPECT_NEAR(ModelOf(o).mRotation[2], 35.0f * kRad, 1e-5f);
    // Switch 2 negates y and z.
    ScriptAssembler b;
    // The second rotation is a separate triple. It is set from its own operands, and none of the
    // 15, 25, 35 above enters it.
    b.Op(0x3cd0, {Imm(1)}).Op(0x3c70, {Imm(1), Imm(0), Imm(10), Imm(20), Imm(30)});
    Run(b);
    EXPECT_NEAR(ModelOf(o).mSecondRotation[0], 10.0f * kRad, 1e-5f);
    EXPECT_NEAR(ModelOf(o).mSecondRotation[1], -20.0f * kRad, 1e-5f);
    EXPECT_NEAR(ModelOf(o).mSecondRotation[2], -30.0f * kRad, 1e-5f);
}

TEST_F(FxTest, DrawOptionsOfTheModel) {
    Script::clsEffectObj* o = Active(4);
    C_TovModel& m = ModelOf(o);
    // Kept for comparison, because one command writes two different fields: order 7 goes to the
    // second rotation order, while -1 goes to this one.
    const uint8_t rotationOrder = m.mRotationOrder;
    ScriptAssembler a;
    // The blend value 12 comes after 5 on purpose. A refused value has to leave the accepted one
    // in place and not put back a default.
    a.Op(0x3c78, {Imm(4), Imm(7)}).Op(0x3cde, {Imm(4), Imm(5)}).Op(0x3cde, {Imm(4), Imm(12)});
    a.Op(0x3cd8, {Imm(4), Imm(2)}).Op(0x3cd6, {Imm(4), Imm(-1)}).Op(0x3c90, {Imm(4), Imm(500)});
    a.Op(0x3c30, {Imm(4), Imm(0), Imm(9)});
    Run(a);
    EXPECT_EQ(m.mSecondRotationOrder, 7);
    EXPECT_EQ(m.mRotationOrder, rotationOrder);
    EXPECT_EQ(m.mBlendOverride, 5);  // 12 changed nothing
    EXPECT_EQ(m.mBillboard, 2);
    EXPECT_EQ(m.mGroupOverride, -1);
    // Speed is given in thousandths, so 500 is half speed.
    EXPECT_FLOAT_EQ(m.mSpeed, 0.5f);
    EXPECT_EQ(o->Model->mDrawVariant, 9);
    ScriptAssembler b;
    b.Op(0x3c78, {Imm(4), Imm(-1)});
    Run(b);
    // The order is held in an unsigned byte, so the operand -1 reads back as 255.
    EXPECT_EQ(m.mRotationOrder, 255);
}

TEST_F(FxTest, DepthBiasIsTheDepthOverMinusTwentyTruncated) {
    // The division truncates towards zero: 45 / -20 = -2.25 gives -2, and 19 / -20 = -0.95 gives
    // 0. Rounding down would give -3 and -1 instead.
    const struct {
        int32_t depth;
        int32_t bias;
    } cases[] = {{45, -2}, {30, -1}, {-39, 1}, {19, 0}};
    for (const auto& c : cases) {
        Script::clsEffectObj* o = Active(5);
        ScriptAssembler a;
        a.Op(0x3ca0, {Imm(5), Imm(c.depth)});
        Run(a);
        EXPECT_EQ(o->Model->mDepthBias, c.bias) << c.depth;
        // The bias is written into the slot once, by the command. Two frames show that the regular
        // updates do not overwrite it.
        Frame();
        Frame();
        EXPECT_EQ(o->Model->mDepthBias, c.bias) << c.depth;
    }
}

TEST_F(FxTest, EasedFadeFirstStepCoversItsShareOfTheSeries) {
    // Four frames, rate 1 (k = 2), interval 1: D = 1 + 2 + 4 + 8 = 15.
    Script::clsEffectObj* o = Active(6);
    ScriptAssembler a;
    // Operands are the object, 4 frames, red, green, blue and alpha in percent, the rate in
    // thousandths and the interval. Only alpha has somewhere to go, from 1 to 0.
    a.Op(0x3c88, {Imm(6), Imm(4), Imm(100), Imm(100), Imm(100), Imm(0), Imm(1000), Imm(1)});
    Run(a);
    Frame();
    EXPECT_NEAR(ModelOf(o).mColour[3], 1.0f - 1.0f / 15.0f, 1e-6f);
    // The first frame took 1/15. The remaining shares of 2, 4 and 8 fifteenths bring alpha through
    // 0.8 and about 0.533 to exactly 0.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(ModelOf(o).mColour[3], 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(ModelOf(o).mColour[3], 0.0f);  // the last value stays
}

TEST_F(FxTest, FacingQuadrants) {
    // A quadrant is 90 degrees wide and centred on a multiple of 90, with its lower edge included:
    // 44 is still 0 but 45 is 1, and 314 is 3 but 315 wraps to 0. A negative angle counts from the
    // full circle, so -90 is treated as 270.
    const struct {
        float degrees;
        int32_t quadrant;
    } cases[] = {{-90.0f, 3}, {314.0f, 3}, {315.0f, 0}, {0.0f, 0}, {90.0f, 1}, {180.0f, 2}, {44.0f, 0}, {45.0f, 1}};
    Script::clsEffectObj* o = Active(7);
    for (const auto& c : cases) {
        // The rows 45 and 315 lie exactly on an edge. Multiplying before dividing, unlike with
        // kRad, can land one rounding step away, so the order of the two matters here.
        ModelOf(o).mExtraRotationY = c.degrees * 3.1415927f / 180.0f;
        EXPECT_EQ(o->mGetQuadrant(), c.quadrant) << c.degrees;
    }
}

TEST_F(FxTest, QuarterTurns) {
    // One turn maps (x, z) to (z, -x), so (1, 2) becomes (2, -1). Counts repeat every four turns
    // in both directions, which is why -3, 1 and 5 share a result.
    const struct {
        int32_t r;
        float x, z;
    } cases[] = {{0, 1, 2}, {1, 2, -1}, {-3, 2, -1}, {2, -1, -2}, {-2, -1, -2}, {3, -2, 1}, {-1, -2, 1}, {5, 2, -1}};
    for (const auto& c : cases) {
        // The function turns the pair in place, so each row needs a fresh one.
        float pair[2] = {1.0f, 2.0f};
        gRotateXZByQuadrant(pair, c.r);
        EXPECT_EQ(pair[0], c.x) << c.r;
        EXPECT_EQ(pair[1], c.z) << c.r;
    }
}

TEST_F(FxTest, InheritedRotationIsTurnedByTheModelsQuadrant) {
    Script::clsEffectObj* parent = Active(8);
    Script::clsEffectObj* child = Active(9);
    // The parent passes its node rotation on; the child faces quadrant 1.
    ScriptAssembler a;
    // The same switch is set on both objects: on the parent, which hands its rotation on, and on
    // the child, which takes it.
    a.Op(0x3cbd, {Imm(8), Imm(1)}).Op(0x3c70, {Imm(8), Imm(0), Imm(10), Imm(20), Imm(30)});
    a.Op(0x3cbd, {Imm(9), Imm(1)});
    Run(a);
    ModelOf(child).mExtraRotationY = 90.0f * kRad;
    const float offset[3] = {0.0f, 0.0f, 0.0f};
    // Attaching reports whether it succeeded. A refusal would leave the child with no parent and
    // make the angles below meaningless.
    ASSERT_TRUE(child->mAttachTo(parent, offset));
    // The rotation passes down during the update, not at the moment of attaching. The x and z
    // parts (10, 30) become (-30, 10), which is the turn by -1 in the quarter-turn table, so the
    // child's quadrant 1 is applied in reverse. The y part passes through unchanged.
    Frame();
    // (a, b, c) = (10, 20, 30) degrees arrives as (-c, b, a).
    EXPECT_NEAR(ModelOf(child).mSecondRotation[0], -30.0f * kRad, 1e-5f);
    EXPECT_NEAR(ModelOf(child).mSecondRotation[1], 20.0f * kRad, 1e-5f);
    EXPECT_NEAR(ModelOf(child).mSecondRotation[2], 10.0f * kRad, 1e-5f);
}

TEST_F(FxTest, AnObjectLeavingItsParentKeepsTheInheritedScale) {
    Script::clsEffectObj* parent = Active(10);
    Script::clsEffectObj* child = Active(11);
    ScriptAssembler a;
    a.Op(0x3cbe, {Imm(10), Imm(1)}).Op(0x3c40, {Imm(10), Imm(0), Imm(200), Imm(200), Imm(200)});
    a.Op(0x3cbe, {Imm(11), Imm(1)});
    Run(a);
    const float offset[3] = {1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(child->mAttachTo(parent, offset));
    Frame();
    // The child's own scale is still 1.0, so the parent's 200 % arrives as 2.0.
    EXPECT_FLOAT_EQ(ModelOf(child).mScale[0], 2.0f);
    // Hung under it, the child's offset is scaled with the parent.
    float p[3];
    child->mGetPosition(p);
    EXPECT_FLOAT_EQ(p[0], 2.0f);
    // The child is detached before the parent is released, so the frame that follows has no parent
    // to take a scale from.
    child->mDetach();
    ScriptAssembler b;
    b.Op(0x3c02, {Imm(10)});
    Run(b);
    Frame();
    EXPECT_FLOAT_EQ(ModelOf(child).mScale[0], 2.0f);
    // The inherited factor now sits in the child's own scale fade, although no script ever scaled
    // the child. Without it the next update would have no reason to keep 2.0.
    EXPECT_FLOAT_EQ(child->ScaleFade.mCurrent[1], 2.0f);
}

TEST_F(FxTest, PlacingOnAnActorHangsTheEffectAndAimsIt) {
    Script::clsEffectObj* actor = Active(20);
    // Target 300 + n reads position slot n, and index 2 is z.
    g_ScriptPositionSlots[1][2] = 50.0f;  // target 301: straight along +z
    ScriptAssembler a;
    // The effect is attached and placed in the same script, so the object must be usable by the
    // very next command. In the second command 720 stands for effect object 20, a form that the
    // object iterator does not accept as an id.
    a.Op(0x3c00, {Imm(21), Imm(7)})
        .Op(0x3c24, {Imm(21), Imm(720), Imm(301), Imm(0), Imm(0), Imm(0), Imm(1000), Imm(1000), Imm(0), Imm(0),
                     Imm(0), Imm(0), Imm(0)});
    Run(a);
    Script::clsEffectObj* o = gGetEffectObject(21);
    ASSERT_TRUE(o->Active);
    EXPECT_EQ(o->mGetParent(), actor);
    EXPECT_EQ(o->Model->mState, 1);  // its motion started
    // A target straight along +z gives a heading of 90 degrees, not 0.
    EXPECT_NEAR(ModelOf(o).mRotation[1], 90.0f * kRad, 1e-5f);
}

TEST_F(FxTest, PlacingAtATargetWithOffsetScaleAndSpeed) {
    g_ScriptPositionSlots[2][0] = 100.0f;
    ScriptAssembler a;
    a.Op(0x3c00, {Imm(30), Imm(5)})
        .Op(0x3c18, {Imm(30), Imm(302), Imm(30), Imm(-40), Imm(50), Imm(500), Imm(2000), Imm(3), Imm(2), Imm(9),
                     Imm(0), Imm(0)});
    Run(a);
    Script::clsEffectObj* o = gGetEffectObject(30);
    C_TovModel& m = ModelOf(o);
    // Offsets are in tenths and are added to the target: 100 + 3 = 103 for x. The y operand -40 is
    // negated to 4, and z becomes 5.
    EXPECT_FLOAT_EQ(m.mPosition[0], 103.0f);
    EXPECT_FLOAT_EQ(m.mPosition[1], 4.0f);
    EXPECT_FLOAT_EQ(m.mPosition[2], 5.0f);
    EXPECT_FLOAT_EQ(m.mScale[0], 0.5f);
    EXPECT_FLOAT_EQ(m.mSpeed, 2.0f);
    EXPECT_EQ(m.mLoopCount, 3);
    EXPECT_EQ(o->Model->mRangeOn, 1);
    EXPECT_EQ(o->Model->mRangeStart, 2);
    // The frame was moved to the start of the range, so playback begins at 2 and not at 0.
    EXPECT_FLOAT_EQ(m.mFrame, 2.0f);
    // An action-actor target without a unit refuses: nothing moves.
    ScriptAssembler b;
    b.Op(0x3c12, {Imm(30), Imm(101), Imm(1000), Imm(1000)});
    Run(b);
    // A refused target leaves the earlier placement standing. The object is not sent back to the
    // origin.
    EXPECT_FLOAT_EQ(m.mPosition[0], 103.0f);
}

TEST_F(FxTest, EffectObjectMotions) {
    Script::clsEffectObj* o = Active(40);
    // Kind 2: lands at the target's own height (0) after an arc whose top
    // is 30 up (y grows downward, so the top is at -30).
    g_ScriptPositionSlots[3][0] = 24.0f;
    ScriptAssembler a;
    // The operands are the object, target 303, an offset whose y part of 300 is the arc height of
    // 30 in tenths, then 10 frames and the motion kind.
    a.Op(0x4140, {Imm(40), Imm(303), Imm(0), Imm(300), Imm(0), Imm(10), Imm(2)});
    Run(a);
    float top = 0.0f;
    for (int i = 0; i < 10; ++i) {
        Frame();
        float p[3];
        o->mGetPosition(p);
        // The arc is sampled once per frame and the smallest y is kept, since up is negative.
        // Sampling can miss the exact peak, so its tolerance is wider than that of the landing.
        top = std::min(top, p[1]);
    }
    float p[3];
    o->mGetPosition(p);
    EXPECT_NEAR(p[0], 24.0f, 1e-4f);
    EXPECT_NEAR(p[1], 0.0f, 1e-4f);
    EXPECT_NEAR(top, -30.0f, 0.5f);
    // Stop: a falling object stands still in the air.
    o->mSetGravity(-1.0f, true);
    Frame();
    // This position is taken while the object is already falling, so an equal y after the next
    // frame shows that both its speed and its gravity were stopped.
    o->mGetPosition(p);
    ScriptAssembler b;
    b.Op(0x4148, {Imm(40), Imm(0)});
    Run(b);
    Frame();
    float q[3];
    o->mGetPosition(q);
    EXPECT_FLOAT_EQ(q[1], p[1]);
}

TEST_F(FxTest, FadesRunInTheObjectsUpdate) {
    Script::clsEffectObj* o = Active(50);
    ScriptAssembler a;
    a.Op(0x3c80, {Imm(50), Imm(2), Imm(0), Imm(50), Imm(100), Imm(100)})
        .Op(0x3cb8, {Imm(50), Imm(0), Imm(300), Imm(100), Imm(100)})
        .Op(0x3cda, {Imm(50), Imm(0), Imm(25)});
    Run(a);
    // No Frame() has run yet: the node scale and the alpha were given 0 frames and are therefore
    // in the model at once.
    EXPECT_FLOAT_EQ(ModelOf(o).mNodeScale[0], 3.0f);
    EXPECT_FLOAT_EQ(ModelOf(o).mColour[3], 0.25f);
    ScriptAssembler b;
    // The colour fade is given again on its own, so its two frames are counted from here. They end
    // at red 0 % and green 50 %.
    b.Op(0x3c80, {Imm(50), Imm(2), Imm(0), Imm(50), Imm(100), Imm(100)});
    Run(b);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(ModelOf(o).mColour[0], 0.0f);
    EXPECT_FLOAT_EQ(ModelOf(o).mColour[1], 0.5f);
}

TEST_F(FxTest, TheObjectsFollowTheirMotionIntoTheModelEveryFrame) {
    Script::clsEffectObj* o = Active(60);
    ScriptAssembler a;
    // The move covers 100 tenths, that is 10 units, over 4 frames, so the fourth Frame() is the
    // first to reach the end.
    a.Op(0x41a0, {Imm(60), Imm(100), Imm(0), Imm(0), Imm(4)});
    Run(a);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FLOAT_EQ(o->WorldPos[0], 10.0f);
    // The slot's position source points at WorldPos, so the model agrees with the object only
    // after the pool has been updated as well.
    EXPECT_FLOAT_EQ(ModelOf(o).mPosition[0], 10.0f);
}

TEST_F(FxTest, BankCommandsLoadDecodeAndRelease) {
    // A freshly initialised table makes sure that bank 7 can be found only because of the two
    // commands below.
    g_LoadEffectTable.mInit();
    ScriptAssembler a;
    // Loading comes before decoding, because the decode command works on a bank that is already
    // loaded.
    a.Op(0x3cf0, {Imm(7)}).Op(0x3cf4, {Imm(7), Imm(1)});
    Run(a);
    EXPECT_EQ(g_LoadEffectTable.mFindModel(7).mFound, 1);
    // Keep group 1 protects the decoded bank from the decoded release.
    ScriptAssembler b;
    b.Op(0x3cfc, {Imm(7)}).Op(0x3cfd, {Imm(1)});
    Run(b);
    EXPECT_EQ(g_LoadEffectTable.mFindModel(7).mFound, 1);
    ScriptAssembler c;
    // This release is not held back by the keep group. It takes away both the decoded model and
    // the loaded bank.
    c.Op(0x3cf8, {Imm(7)});
    Run(c);
    EXPECT_EQ(g_LoadEffectTable.mFindModel(7).mFound, 0);
    EXPECT_FALSE(g_LoadEffectTable.mBank(7).mLoaded);
}

TEST_F(FxTest, ThePoolRunsOutAndFreesItsSlots) {
    g_LoadEffectTable.mDecodeBank(5, 3);
    std::vector<stcModelEffect*> taken;
    for (int i = 0; i < kModelEffectCount; ++i) {
        stcModelEffect* slot = gSpawnModelEffectSimple(5);
        // Stopping at the first null keeps it out of the list, so the size compared below is the
        // true number of slots handed out.
        if (slot == nullptr) break;
        taken.push_back(slot);
    }
    ASSERT_EQ(taken.size(), size_t(kModelEffectCount));
    EXPECT_EQ(gSpawnModelEffectSimple(5), nullptr);
    // A slot from the middle is freed, so finding it takes a real search and cannot succeed by
    // looking only at the first or last slot.
    stcModelEffect* freed = taken[taken.size() / 2];
    gModelEffectSlotReset(freed);
    EXPECT_EQ(gSpawnModelEffectSimple(5), freed);
    EXPECT_EQ(gSpawnModelEffectSimple(99), nullptr);
}

}  // namespace
}  // namespace fx_test
