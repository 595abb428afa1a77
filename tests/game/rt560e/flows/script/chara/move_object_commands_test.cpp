// The moving-object commands (0x66): moves, jumps and placements to
// position operands under the group's two mirror switches, the 2D screen
// placement with its 1280 - x mirror and the scale switch, interpolation,
// gravity and landing, hovering along a carried chain and the stored
// script positions.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chara_harness.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/flows/script/effects/effect_object.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/kit/system/arc_motion.h"

namespace chara_test {
namespace move_cases {

// Runs small assembled scripts of object commands through the decoder, then reads back the fields
// they leave on actors, units, effect objects and the script position slots. Most tests loop over
// a table: objects are put in a known state, one script is built and run, and the row's expected
// values are compared. Heights grow downwards, so an operand of 3.0 up lowers y by 3. Objects and
// decoder outlive a single row, so the loops reset whatever an earlier row could have left behind
// before they read it again.
enum : int32_t {
    kTurn = 0x01a8,
    kLanding = 0x6600,
    kGravity = 0x6610,
    kPlaceAt = 0x6630,
    kMoveTo = 0x6642,
    kStop = 0x6648,
    kCircle = 0x6650,
    kScreenTenths = 0x6660,
    kScreenWhole = 0x6662,
    kMoveOrJump = 0x6672,
    kArc = 0x6684,
    kSettle = 0x6688,
    kInterpolate = 0x668a,
    kHover = 0x66a0,
    kStore = 0x66b0,
    kStoreAdd = 0x66b8,
    // The two switches cover different operands. This one negates angles, namely the circle's step
    // and the arc's q, and also the arc's x offset; 0x66f8 negates the x offset of plain moves and
    // turns the screen x into 1280 - x. Setting one must leave the other's operands alone.
    kArcMirror = 0x66f0,
    kPositionMirror = 0x66f8,
};

using MoveCommands = CharaCommands;

// Offsets arrive in tenths and are added to the target's place: 60 + 1.5 = 61.5 in x, or 58.5 when
// mirrored, and 60 + 2 = 62 in z, which the mirror leaves as it is. A straight move also takes the
// height, -10 - 3 = -13. An arc stores only a landing height in mDest[1], so the 3.0 up does not
// show there.
TEST_F(MoveCommands, MovesToThePositionOperandByKindAndMirror) {
    const struct {
        const char* name;
        bool mirror;
        uint8_t kind;
        int32_t curve;    // the curve mode started (0 a straight move)
        float dx, dz;     // the destination's offset from the target
        bool moves;
    } cases[] = {
        {"kind 0: a straight move", false, 0, 0, 1.5f, 2.0f, true},
        {"kind 0 mirrored", true, 0, 0, -1.5f, 2.0f, true},
        {"kind 1: an arc to the ground", false, 1, 4, 1.5f, 2.0f, true},
        {"kind 2: an arc to the target's own height", false, 2, 4, 1.5f, 2.0f, true},
        {"kind 3 moves nothing", false, 3, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1000);
        // The same actor serves every row and still carries the last row's move. Standing it again
        // and stopping it brings back a destination of x 6 and no frames left, which are the
        // values the kind 3 row expects to find untouched.
        Stand(o, 6, 0, 6);
        o->mStopAll();
        Stand(Unit(9), 60, -10, 60);
        ScriptAssembler a;
        a.Op(kPositionMirror, {Imm(c.mirror ? 1 : 0)});
        // To unit 9 (its origin), offset (1.5, 3.0 up, 2.0), over 10 frames.
        a.Op(kMoveTo, {Imm(1000), Imm(9), Imm(15), Imm(30), Imm(20), Imm(10), Imm(c.kind)});
        Run(a);
        if (!c.moves) {
            EXPECT_FLOAT_EQ(o->mDest[0], 6.0f);
            EXPECT_EQ(o->mMoveFramesLeft, 0);
            EXPECT_EQ(o->mCurveMode, 0);
        } else {
            EXPECT_EQ(o->mCurveMode, c.curve);
            if (c.kind == 0) {
                EXPECT_FLOAT_EQ(o->mDest[0], 60.0f + c.dx);
                EXPECT_FLOAT_EQ(o->mDest[1], -13.0f);
                EXPECT_FLOAT_EQ(o->mDest[2], 60.0f + c.dz);
            } else {
                EXPECT_FLOAT_EQ(o->mDest[0], 60.0f + c.dx);
                EXPECT_FLOAT_EQ(o->mDest[1], c.kind == 1 ? 0.0f : -10.0f) << "the landing height";
            }
        }
        script.mDecoder.mInit();
    }
}

// The smooth (0x6674), stepped (0x6678) and eased (0x6680) moves to unit 9
// plus the offset (1.5, 3.0 up, 2.0) over 10 frames: the curve each starts
// and where it lands by kind.
TEST_F(MoveCommands, SmoothSteppedAndEasedMovesByKind) {
    const struct {
        const char* name;
        int32_t opcode;
        // Kind 7 in the 0x6674 row is outside the values the other commands know, which shows that
        // this command does not look at its kind.
        uint8_t kind;
        int32_t curve;
        // Three sources of height are told apart by these numbers: -13 is the target's -10 with
        // the 3.0 up, -10 the target alone, and 0 either the ground or, for 0x6678, the height the
        // actor starts from.
        float destY;
        bool moves;
    } cases[] = {
        {"0x6674 eases in to the point, whatever its kind", 0x6674, 7, 3, -13.0f, true},
        {"0x6678 jumps in steps, level with its start", 0x6678, 0, 0, 0.0f, true},
        {"0x6678 kind 2 likewise", 0x6678, 2, 0, 0.0f, true},
        {"0x6680 kind 0: an eased move to the point", 0x6680, 0, 2, -13.0f, true},
        {"0x6680 kind 1: an eased arc to the ground", 0x6680, 1, 8, 0.0f, true},
        {"0x6680 kind 2: an eased arc to the target's own height", 0x6680, 2, 8, -10.0f, true},
        {"0x6680 kind 3 moves nothing", 0x6680, 3, 0, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1000);
        Stand(o, 6, 0, 6);
        o->mStopAll();
        // Cleared so that the negative gravity looked for after a stepped jump can only come from
        // the command under test.
        o->mGravity = 0.0f;
        Stand(Unit(9), 60, -10, 60);
        // The first seven operands are common to the three commands: object, target, three offsets
        // in tenths, frames and kind. What follows differs in number, one for 0x6674, four for
        // 0x6678 and three for 0x6680, so the tail is appended by opcode.
        std::vector<fixtures::ScriptOperand> operands = {Imm(1000), Imm(9), Imm(15), Imm(30), Imm(20), Imm(10),
                                                         Imm(c.kind)};
        if (c.opcode == 0x6674) operands.push_back(Imm(5));
        // Two pairs of rate and interval, the first for the horizontal steps and the second for
        // the vertical ones. A rate of 0 is a step factor of 1, so the steps here neither grow nor
        // shrink.
        if (c.opcode == 0x6678) operands.insert(operands.end(), {Imm(0), Imm(2), Imm(0), Imm(2)});
        if (c.opcode == 0x6680) operands.insert(operands.end(), {Imm(0), Imm(0), Imm(1)});
        ScriptAssembler a;
        a.Op(c.opcode, operands);
        Run(a);
        EXPECT_EQ(o->mCurveMode, c.curve);
        if (!c.moves) {
            EXPECT_FLOAT_EQ(o->mDest[0], 6.0f);
            EXPECT_EQ(o->mMoveFramesLeft, 0);
            continue;
        }
        EXPECT_FLOAT_EQ(o->mDest[0], 61.5f);
        EXPECT_FLOAT_EQ(o->mDest[1], c.destY);
        EXPECT_FLOAT_EQ(o->mDest[2], 62.0f);
        EXPECT_EQ(o->mMoveFramesLeft, 10);
        if (c.opcode == 0x6678) {
            EXPECT_LT(o->mGravity, 0.0f) << "the jump rises by its scripted height";
        }
    }
}

// The stepped jump's first rate is rate 1 for kind 2 and rate 2 otherwise;
// the second (vertical) rate is always rate 2.
TEST_F(MoveCommands, TheSteppedJumpsFirstRateFollowsItsKind) {
    // Rates are percent in tenths and become step factors 1 + rate / 1000, so 200 gives 1.2 and
    // 500 gives 1.5. The two pairs differ in both rate and interval, so a mix-up between them
    // would show.
    const struct {
        const char* name;
        uint8_t kind;
        float firstRatio;
    } cases[] = {
        {"kind 0 takes rate 2", 0, 1.5f},
        {"kind 1 takes rate 2", 1, 1.5f},
        {"kind 2 takes rate 1", 2, 1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1000);
        Stand(o, 6, 0, 6);
        o->mStopAll();
        Stand(Unit(9), 60, -10, 60);
        ScriptAssembler a;
        a.Op(0x6678, {Imm(1000), Imm(9), Imm(15), Imm(30), Imm(20), Imm(10), Imm(c.kind), Imm(200), Imm(2), Imm(500),
                      Imm(3)});
        Run(a);
        EXPECT_FLOAT_EQ(o->mAccelRatio, c.firstRatio);
        // Only the rate is switched by the kind. The interval stays that of the first pair, 2,
        // even in the rows where the factor comes from rate 2.
        EXPECT_EQ(o->mAccelInterval, 2);
        EXPECT_FLOAT_EQ(o->mVertRatio, 1.5f);
        EXPECT_EQ(o->mVertInterval, 3);
    }
}

// 0x6672 to unit 9 plus the offset (1.5, 3.0 up, 2.0) over 10 frames, with
// a rate and an interval of 2: by kind, the curve it starts, where it lands
// (the ground under the point for ones digit 1, the target's own height for
// 2) and the ease it takes: 1 + r for a rate r above 0, 1 / (1 - r) below.
TEST_F(MoveCommands, MoveOrJumpByKind) {
    // The kind reads as decimal digits. The ones digit picks the landing height and the tens digit
    // the curve: 1 and 2 give mode 5, 11 and 12 mode 6, 21 and 22 mode 7. Kinds 0 and 100 go to
    // the point itself, height offset included, and 3 matches nothing.
    const struct {
        const char* name;
        uint8_t kind;
        int16_t rate;  // percent in tenths
        int32_t curve;
        float destY;
        // Worked through for the two rates used: 200 is 0.2 and gives 1 + 0.2 = 1.2; -250 is -0.25
        // and gives 1 / 1.25 = 0.8. The ratio therefore stays above zero for negative rates too.
        float ease;     // the curve's exponent or ease ratio (0: not looked at)
        bool eased;     // the ease curve is set (else the jump curve's exponent)
        bool moves;
    } cases[] = {
        {"kind 0: a stepped straight move", 0, 200, 0, -13.0f, 0.0f, false, true},
        {"kind 1: a warped arc to the ground", 1, 200, 5, 0.0f, 1.2f, false, true},
        {"kind 2: a warped arc to the target's height", 2, 200, 5, -10.0f, 1.2f, false, true},
        {"kind 1 with a negative rate", 1, -250, 5, 0.0f, 0.8f, false, true},
        {"kind 11: an eased arc to the ground", 11, 200, 6, 0.0f, 1.2f, true, true},
        {"kind 12: an eased arc to the target's height", 12, 200, 6, -10.0f, 1.2f, true, true},
        {"kind 21: a warped-height arc to the ground", 21, 200, 7, 0.0f, 1.2f, false, true},
        {"kind 22: a warped-height arc to the target's height", 22, 200, 7, -10.0f, 1.2f, false, true},
        {"kind 100: an eased move to the point", 100, 200, 2, -13.0f, 1.2f, true, true},
        {"kind 3 moves nothing", 3, 200, 0, 0.0f, 0.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1000);
        Stand(o, 6, 0, 6);
        o->mStopAll();
        // The row before kind 3 starts mode 2, so the mode is put back by hand; the 0 expected for
        // kind 3 then means that the command started no curve.
        o->mCurveMode = 0;
        Stand(Unit(9), 60, -10, 60);
        ScriptAssembler a;
        a.Op(kMoveOrJump, {Imm(1000), Imm(9), Imm(15), Imm(30), Imm(20), Imm(10), Imm(c.kind), Imm(c.rate), Imm(2)});
        Run(a);
        EXPECT_EQ(o->mCurveMode, c.curve);
        if (!c.moves) {
            EXPECT_FLOAT_EQ(o->mDest[0], 6.0f);
            EXPECT_EQ(o->mMoveFramesLeft, 0);
            continue;
        }
        EXPECT_FLOAT_EQ(o->mDest[0], 61.5f);
        EXPECT_FLOAT_EQ(o->mDest[1], c.destY);
        EXPECT_FLOAT_EQ(o->mDest[2], 62.0f);
        EXPECT_EQ(o->mMoveFramesLeft, 10);
        // The same rate operand ends up in one of three places. The straight move uses it as a
        // per-step factor, modes 2 and 6 as the ratio of the ease curve, and modes 5 and 7 as the
        // exponent of the arc, so each branch looks at its own field.
        if (c.kind == 0) {
            EXPECT_FLOAT_EQ(o->mAccelRatio, 1.2f) << "the rate as a step factor";
            EXPECT_EQ(o->mAccelInterval, 2);
        } else if (c.eased) {
            EXPECT_FLOAT_EQ(o->mCurveEase.mRatio, c.ease);
            EXPECT_FLOAT_EQ(o->mCurveEase.mStep, 0.2f) << "the interval of 2 over 10 frames";
        } else {
            EXPECT_FLOAT_EQ(o->mCurveArc.mExponent, c.ease);
        }
    }
}

// 0x6684 starts an arc motion from the object to the point, with the
// control values p / 100, q degrees and h and the mode passed on; switch
// 0x66f0 (not 0x66f8) mirrors the point's x offset and q.
TEST_F(MoveCommands, ArcMotionsTakeTheirControlValuesAndTheArcMirror) {
    const struct {
        const char* name;
        bool arcMirror;
        bool positionMirror;
        float endX;
        float q;  // degrees passed on
    } cases[] = {
        {"plain", false, false, 61.5f, 30.0f},
        {"switch 0x66f0 mirrors x and the angle", true, false, 58.5f, -30.0f},
        {"switch 0x66f8 leaves the arc alone", false, true, 61.5f, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts two arcs, the script's and the one it is compared with. Emptying the
        // table first keeps arcs of earlier rows from taking up slots.
        gResetArcMotions();
        ChrAnmObj* o = Actor(1000);
        Stand(o, 6, 0, 6);
        o->mStopAll();
        Stand(Unit(9), 60, -10, 60);
        ScriptAssembler a;
        a.Op(kArcMirror, {Imm(c.arcMirror ? 1 : 0)}).Op(kPositionMirror, {Imm(c.positionMirror ? 1 : 0)});
        // After the target and its offset in tenths come 12 frames, p = 50, q = 30, h = 4 and mode
        // 40. The scales differ: p is in hundredths and becomes 0.5, while h is taken whole as 4.0
        // and not as tenths.
        a.Op(kArc, {Imm(1000), Imm(9), Imm(15), Imm(30), Imm(20), Imm(12), Imm(50), Imm(30), Imm(4), Imm(40)});
        Run(a);
        EXPECT_EQ(o->mPathMode, 2);
        EXPECT_EQ(o->mPathFramesLeft, 12);
        // The object keeps its slot counted from 0, but the lookup counts from 1, hence the + 1.
        // The slot returned by a direct start is looked up in the same way below.
        const stcArcMotion* arc = gGetArcMotion(o->mArcSlot + 1);
        ASSERT_NE(arc, nullptr);
        EXPECT_FLOAT_EQ(arc->mStart[0], 6.0f);
        EXPECT_FLOAT_EQ(arc->mEnd[0], c.endX);
        EXPECT_FLOAT_EQ(arc->mEnd[1], -13.0f);
        EXPECT_FLOAT_EQ(arc->mEnd[2], 62.0f);
        // The same arc started directly: its control point and its pace.
        const float start[3] = {6.0f, 0.0f, 6.0f};
        // The direct start wants its angle in radians, so the table's degrees are converted here.
        // For the mirrored row this is -30 degrees, about -0.524.
        const float shape[3] = {0.5f, c.q * 3.14159265f / 180.0f, 4.0f};
        const float end[3] = {c.endX, -13.0f, 62.0f};
        const int32_t slot = gStartArcMotion(1, start, shape, end, 12, 40);
        const stcArcMotion* expected = gGetArcMotion(slot + 1);
        ASSERT_NE(expected, nullptr);
        // The control point depends on the converted angle, where the two paths may round
        // differently, so it is compared within a small tolerance. Speed and acceleration are
        // compared as plain float equals.
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(arc->mControl[i], expected->mControl[i], 1e-3f) << i;
        EXPECT_FLOAT_EQ(arc->mSpeed, expected->mSpeed) << "the mode eases the pace";
        EXPECT_FLOAT_EQ(arc->mAcceleration, expected->mAcceleration);
        script.mDecoder.mInit();
    }
    // The last row's arcs are dropped as well, so that a later test does not find them in the
    // table.
    gResetArcMotions();
}

// The move origin: 0x6620 takes the current place, 0x6628 the place on the
// ground below it, both renewing a unit's cell; 0x668c goes back to it.
TEST_F(MoveCommands, OriginsAreTakenAndReturnedTo) {
    // The ground height at (30, 54) is asked for and not written down as a number. The assertion
    // that it is not -5 keeps the two rows distinct; otherwise both commands would give the same
    // origin.
    clsCharacter* u = Unit(4);
    const float ground = gGetStandHeight(30.0f, 54.0f);
    ASSERT_NE(ground, -5.0f);
    const struct {
        const char* name;
        int32_t opcode;
        float originY;
    } cases[] = {{"0x6620 here", 0x6620, -5.0f}, {"0x6628 on the ground", 0x6628, ground}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stand(u, 30, -5, 54);
        // The cell is falsified first, so the values read below must have been renewed by the
        // command. With x 30 in cell 2 and z 54 in cell 4, the two coordinates also cannot be
        // swapped unnoticed.
        u->mCellX = u->mCellZ = 0;
        ScriptAssembler a;
        a.Op(c.opcode, {Imm(4)});
        Run(a);
        float origin[3];
        u->mGetAltPosition(origin);
        EXPECT_FLOAT_EQ(origin[0], 30.0f);
        EXPECT_FLOAT_EQ(origin[1], c.originY);
        EXPECT_FLOAT_EQ(origin[2], 54.0f);
        EXPECT_EQ(u->mCellX, 2);
        EXPECT_EQ(u->mCellZ, 4);
    }
    // The unit is moved off without taking a new origin. The one in force is that of the last row,
    // 0x6628, so the return ends at the ground height and not at -5; swapping the rows would
    // change this expectation.
    u->mSetPosition(90, 0, 90);
    ScriptAssembler back;
    back.Op(0x668c, {Imm(4), Imm(0)});
    Run(back);
    EXPECT_FLOAT_EQ(u->mPos[0], 30.0f);
    EXPECT_FLOAT_EQ(u->mPos[1], ground);
    EXPECT_FLOAT_EQ(u->mPos[2], 54.0f);
}

TEST_F(MoveCommands, OwnPositionTargetsMoveEachObjectRelativeToItself) {
    Stand(Actor(1000), 12, 0, 12);
    Stand(Actor(1001), 24, 0, 36);
    ScriptAssembler a;
    // Selector 25000 names several actors and target 10202 stands for the place of whichever one
    // is being moved. The target has to be resolved anew for each: 12 + 1 = 13 and 24 + 1 = 25.
    // Resolved once for the whole group, the second actor would land on the first one's point.
    // With 0 frames the move is finished when the script ends.
    a.Op(kMoveTo, {Imm(25000), Imm(10202), Imm(10), Imm(0), Imm(0), Imm(0), Imm(0)});
    Run(a);
    EXPECT_FLOAT_EQ(Actor(1000)->mPos[0], 13.0f);
    EXPECT_FLOAT_EQ(Actor(1001)->mPos[0], 25.0f);
    EXPECT_FLOAT_EQ(Actor(1001)->mPos[2], 36.0f);
}

TEST_F(MoveCommands, PlacingAtATargetIsAtOnce) {
    Stand(Actor(1002), 0, 0, 0);
    Stand(Unit(3), 30, -5, 42);
    ScriptAssembler a;
    // This command is given only an object and a target. The place is copied with its height, so
    // the actor ends at -5 and is not dropped to the ground.
    a.Op(kPlaceAt, {Imm(1002), Imm(3)});
    Run(a);
    EXPECT_FLOAT_EQ(Actor(1002)->mPos[0], 30.0f);
    EXPECT_FLOAT_EQ(Actor(1002)->mPos[1], -5.0f);
    EXPECT_FLOAT_EQ(Actor(1002)->mPos[2], 42.0f);
}

TEST_F(MoveCommands, ScreenPlacementMirrorsTo1280MinusXAndScales) {
    const struct {
        const char* name;
        int32_t opcode;
        bool mirror;
        bool sizeFlag;
        uint8_t scaleObjects;
        int32_t x, y, z;
        // The stored depth is 60 minus the operand: 10 gives 50 and 0 gives 60. In the tenths row
        // 100 is first brought down to 10. Neither the mirror nor the scale factors touch it.
        float ex, ey, ez;
    } cases[] = {
        {"whole values", kScreenWhole, false, false, 0, 100, 200, 10, 100, 200, 50},
        {"mirrored: 1280 - x", kScreenWhole, true, false, 0, 100, 200, 10, 1180, 200, 50},
        {"tenths", kScreenTenths, false, false, 0, 1000, 2000, 100, 100, 200, 50},
        {"scaled by the decoder's factors", kScreenWhole, false, true, 1, 100, 200, 0, 200, 100, 60},
        {"size flag without the switch", kScreenWhole, false, true, 0, 100, 200, 0, 100, 200, 60},
        {"mirrored, then scaled", kScreenWhole, true, true, 1, 100, 200, 0, 2360, 100, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1004);
        o->mSizeFlag = c.sizeFlag ? 1 : 0;
        // The factors are set for every row, including those that expect plain values. Scaling
        // needs both the object's size flag and the decoder's switch. The order matters as well:
        // (1280 - 100) * 2 = 2360, whereas scaling before mirroring would give 1280 - 200 = 1080.
        script.mDecoder.mScaleX = 2.0f;
        script.mDecoder.mScaleY = 0.5f;
        script.mDecoder.mScaleObjects = c.scaleObjects;
        ScriptAssembler a;
        a.Op(kPositionMirror, {Imm(c.mirror ? 1 : 0)}).Op(c.opcode, {Imm(1004), Imm(c.x), Imm(c.y), Imm(c.z), Imm(0)});
        Run(a);
        EXPECT_FLOAT_EQ(o->mPos[0], c.ex);
        EXPECT_FLOAT_EQ(o->mPos[1], c.ey);
        EXPECT_FLOAT_EQ(o->mPos[2], c.ez);
    }
}

TEST_F(MoveCommands, InterpolationRunsFromBToA) {
    Stand(Unit(1), 100, 0, 0);
    Stand(Unit(2), 0, 0, 100);
    const struct {
        int16_t rate;  // percent in tenths
        float x, z;
    } cases[] = {{0, 0, 100}, {1000, 100, 0}, {250, 25, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ChrAnmObj* o = Actor(1003);
        ScriptAssembler a;
        // A is the first target operand, unit 1, and B the second, unit 2. The rate is A's share:
        // at 250, x is 0.25 * 100 = 25 and z is 0.75 * 100 = 75. A rate of 0 is exactly B and 1000
        // exactly A.
        a.Op(kInterpolate, {Imm(1003), Imm(1), Imm(2), Imm(c.rate), Imm(0)});
        Run(a);
        EXPECT_FLOAT_EQ(o->mPos[0], c.x);
        EXPECT_FLOAT_EQ(o->mPos[2], c.z);
    }
}

TEST_F(MoveCommands, GravityLandingAndStopping) {
    ChrAnmObj* o = Actor(1005);
    // A vertical speed is given beforehand, so the 0 read after the script shows that setting
    // gravity and landing stops the fall already under way.
    o->mVel[1] = 3.0f;
    ScriptAssembler b;
    // Gravity is given in hundredths, so 25 is stored as 0.25.
    b.Op(kGravity, {Imm(1005), Imm(25)}).Op(kLanding, {Imm(1005), Imm(1)});
    Run(b);
    EXPECT_FLOAT_EQ(o->mGravity, 0.25f);
    EXPECT_FLOAT_EQ(o->mVel[1], 0.0f);
    EXPECT_EQ(o->mLanding, 1);
    ScriptAssembler d;
    // Here -1 is a request and not an amount: it does not become -0.01 but replaces the 0.25 set
    // above.
    d.Op(kGravity, {Imm(1005), Imm(-1)});
    Run(d);
    EXPECT_FLOAT_EQ(o->mGravity, 0.163f) << "a negative gravity is the default";
    o->mVel[0] = 1.0f;
    o->mVel[1] = 2.0f;
    ScriptAssembler e;
    // With an operand of 1 the stop clears the horizontal speed alone, so an object in the air
    // goes on rising or falling.
    e.Op(kStop, {Imm(1005), Imm(1)});
    Run(e);
    EXPECT_FLOAT_EQ(o->mVel[0], 0.0f);
    EXPECT_FLOAT_EQ(o->mVel[1], 2.0f) << "kept";
}

TEST_F(MoveCommands, CirclingTurnsTheOffsetAndMirrorsTheAngle) {
    // The step is the angle over the frames, 90 / 10 = 9, and the arc mirror flips its sign.
    // Unlike the arc motion, the circle keeps its x offset under that switch: the mirrored row
    // still expects 20 + 1 = 21. A root facing of 90 turns the offset (1, 2) into (2, -1), which
    // makes x 22, and leaves the step alone.
    const struct {
        const char* name;
        bool arcMirror;
        int32_t rootQuarters;
        float step;  // degrees per frame
    } cases[] = {{"plain", false, 0, 9.0f}, {"mirrored angle", true, 0, -9.0f}, {"root 90", false, 1, 9.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1006);
        Stand(o, 20, 0, 20);
        ScriptAssembler a;
        a.Op(kTurn, {Imm(c.rootQuarters)}).Op(kArcMirror, {Imm(c.arcMirror ? 1 : 0)});
        // About itself (215), offset (1.0, 0, 2.0), radius 3.0, 90 degrees over 10 frames.
        a.Op(kCircle, {Imm(1006), Imm(10), Imm(215), Imm(10), Imm(20), Imm(30), Imm(90)});
        Run(a);
        EXPECT_EQ(o->mPathMode, 1);
        EXPECT_FLOAT_EQ(o->mOrbitStep, c.step);
        EXPECT_FLOAT_EQ(o->mOrbitEndRadius, 3.0f);
        EXPECT_FLOAT_EQ(o->mOrbitOffset[0], 20.0f + (c.rootQuarters == 1 ? 2.0f : 1.0f));
        script.mDecoder.mInit();
    }
}

TEST_F(MoveCommands, StoredPositionsTakeTheResolvedPointAndTurnedOffsets) {
    Stand(Unit(5), 30, -4, 60);
    ScriptAssembler a;
    // Position numbers start at 300, so 300 is slot 0 and 301 slot 1. The last operand of 1 swaps
    // the resolved height, -4 here, for that of the ground.
    a.Op(kStore, {Imm(300), Imm(5), Imm(10), Imm(0), Imm(0), Imm(0)});
    a.Op(kStore, {Imm(301), Imm(5), Imm(0), Imm(0), Imm(0), Imm(1)});
    Run(a);
    EXPECT_FLOAT_EQ(g_ScriptPositionSlots[0][0], 31.0f);
    EXPECT_FLOAT_EQ(g_ScriptPositionSlots[0][1], -4.0f);
    EXPECT_FLOAT_EQ(g_ScriptPositionSlots[1][1], 0.0f) << "onto the ground";
    // (1, 0, 0) with a root facing of 90 adds (0, 0, -1).
    ScriptAssembler b;
    // The facing is set only now, after both stores, so it turns the added offset and not the
    // stored point. The sum goes into the slot: x stays 31 and z becomes 60 - 1 = 59.
    b.Op(kTurn, {Imm(1)}).Op(kStoreAdd, {Imm(300), Imm(10), Imm(0), Imm(0)});
    Run(b);
    EXPECT_FLOAT_EQ(g_ScriptPositionSlots[0][0], 31.0f);
    EXPECT_FLOAT_EQ(g_ScriptPositionSlots[0][2], 59.0f);
}

// Hovering walks the chain a unit carries and ends it at a unit that is
// inactive or defeated: units beyond it keep their flags.
TEST_F(MoveCommands, HoveringEndsTheCarriedChainAtAnInactiveOrDefeatedUnit) {
    // The second record is a copy of the first with hp 0, so defeat is the only difference between
    // them. The units hold plain pointers to both, while this test owns the records.
    auto object = std::make_unique<stcCharaRecord>();
    object->mClear();
    object->classId = 5100;
    object->classGroup = 51;
    object->hp = 10;
    auto defeated = std::make_unique<stcCharaRecord>();
    *defeated = *object;
    defeated->hp = 0;
    const struct {
        const char* name;
        bool secondActive;
        bool secondDefeated;
        bool thirdHovers;
        int16_t stack;  // standing object units in the cell
    } cases[] = {
        {"the whole chain", true, false, true, 3},
        {"an inactive link ends it", false, false, false, 2},
        {"a defeated link ends it", true, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three units share one place and a footprint of a single cell, so they stack in the
        // same cell. Flags and links are cleared on each pass because the row before has set them;
        // a link of -1 ends the chain, as it does for unit 12.
        for (int32_t i : {10, 11, 12}) {
            Stand(Unit(i), 30, 0, 30);
            Unit(i)->mRecord = object.get();
            Unit(i)->mHover = 0;
            Unit(i)->mCarrying = -1;
            Unit(i)->mFootprintCount = 1;
            Unit(i)->mFootprint[0] = {0, 0};
        }
        Unit(10)->mCarrying = 11;
        Unit(11)->mCarrying = 12;
        Unit(11)->mActive = c.secondActive ? 1 : 0;
        for (int32_t i : {10, 11, 12}) gSetUnitCellFromPosition(Unit(i));
        // The record is swapped after the cells have been set, so the unit enters its cell alive
        // and is defeated while already standing there. The command has to notice this when it
        // walks the chain and counts the stack.
        if (c.secondDefeated) Unit(11)->mRecord = defeated.get();
        ScriptAssembler a;
        a.Op(kHover, {Imm(10), Imm(1)});
        Run(a);
        EXPECT_EQ(Unit(10)->mHover, 1);
        EXPECT_EQ(Unit(12)->mHover, c.thirdHovers ? 1 : 0);
        EXPECT_EQ(Unit(10)->mStackCount, c.stack);
    }
    // The records are destroyed when the test ends but the units live on, so their pointers are
    // cleared first. Otherwise a later test could read freed memory through them.
    for (int32_t i : {10, 11, 12}) {
        Unit(i)->mRecord = nullptr;
        Unit(i)->mFootprintCount = 0;
    }
}

TEST_F(MoveCommands, SettlingPutsUnitsOutsideTheActionOnTheGround) {
    Stand(Unit(6), 30, -20, 30);
    Stand(Unit(7), 54, -20, 30);
    ScriptAssembler a;
    a.Op(kSettle);
    // The command takes no operands; which units it leaves alone comes from the action the script
    // runs for. Unit 7 is named in it and keeps its -20, while unit 6 is not and drops to the
    // ground at 0.
    Run(a, Action({7}, {}));
    EXPECT_FLOAT_EQ(Unit(6)->mPos[1], 0.0f);
    EXPECT_FLOAT_EQ(Unit(7)->mPos[1], -20.0f) << "an actor of the action stays";
}

TEST_F(MoveCommands, EffectObjectsMoveByTheirObjectIds) {
    Script::clsEffectObj* e = gGetEffectObject(3);
    ASSERT_NE(e, nullptr);
    e->mSetPosition(0, 0, 0);
    Stand(Unit(8), 40, 0, 50);
    ScriptAssembler a;
    // Object ids from 700 on reach the effect objects, so 703 is number 3. With no offset and 0
    // frames it takes unit 8's place at once.
    a.Op(kMoveTo, {Imm(703), Imm(8), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0)});
    Run(a);
    EXPECT_FLOAT_EQ(e->mPos[0], 40.0f);
    EXPECT_FLOAT_EQ(e->mPos[2], 50.0f);
}

// An effect object named as the centre of a circle is followed as a unit
// is: the orbit keeps it as its centre, so the circle moves with it.
TEST_F(MoveCommands, ACircleAroundAnEffectObjectFollowsIt) {
    Script::clsEffectObj* e = gGetEffectObject(4);
    ASSERT_NE(e, nullptr);
    e->mSetPosition(30, 0, 30);
    // The centre is named once plainly and once with 10000 added, the form that asks for a current
    // position. Both must give the same object to follow.
    for (int32_t centre : {704, 10704}) {
        SCOPED_TRACE(centre);
        ChrAnmObj* o = Actor(1007);
        Stand(o, 20, 0, 20);
        // Cleared so that the second id cannot pass on the pointer left by the first.
        o->mOrbitCentre = nullptr;
        ScriptAssembler a;
        a.Op(kCircle, {Imm(1007), Imm(10), Imm(centre), Imm(10), Imm(20), Imm(30), Imm(90)});
        Run(a);
        EXPECT_EQ(o->mPathMode, 1);
        EXPECT_EQ(o->mOrbitCentre, static_cast<clsMoveObj*>(e));
        script.mDecoder.mInit();
    }
}

}  // namespace move_cases
}  // namespace chara_test
