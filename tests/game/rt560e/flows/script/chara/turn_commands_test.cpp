// The character (0x67) and character-object (0x68) commands: facings set
// and turned, 2D animations linked under each other, their offsets, axis
// factors, direction index and byte, under the mirror switches and the
// root work's facing.

#include <gtest/gtest.h>

#include "anm/anm_play.h"
#include "chara_harness.h"

namespace chara_test {
namespace turn_cases {

// Runs turn and animation-link commands on actors and compares the facings, parents, offsets and
// factors they leave behind. Facing 0 looks along +z and 90 along +x, and the root work's quarter
// turns carry an offset (x, z) of one quarter to (z, -x). Switches and root facing are set at the
// head of a script, before the command they act on, and the decoder is initialised again after
// such rows so that they do not reach the next script.
enum : int32_t {
    kTurn = 0x01a8,  // the root work's facing in quarter turns
    kMotionState = 0x6700,
    kTurnBy = 0x6710,
    kFacing = 0x6720,
    kTurnToActor = 0x6730,
    kTurnToPosition = 0x6738,
    kTurnLike = 0x6740,
    kTurnMirror = 0x67f0,
    kLink = 0x6800,
    kLinkToTarget = 0x6808,
    kUnlink = 0x6810,
    kAnimOffset = 0x6820,
    kDirection = 0x6830,
    kAxisScale = 0x6840,
    kAnimByte = 0x6850,
    // This switch negates the x of a link offset but the y and z of an animation offset. Turn
    // angles have a switch of their own, 0x67f0, so the two can be set apart.
    kObjectMirror = 0x6880,
};

using TurnCommands = CharaCommands;

TEST_F(TurnCommands, FacingsTurnByFramesCodeAndMirror) {
    // The code packs two things. Its low part is the number of frames, 0 meaning at once; adding
    // 10000 measures from the root facing, and not from the actor's own 10, and turns the short
    // way. So 10 + 45 = 55, or 10 - 45 = -35 mirrored, while 10030 with a root of 90 ends at 90 +
    // 90 = 180. The long way keeps 370 unwrapped, which makes a full revolution out of what would
    // otherwise be no turn.
    const struct {
        const char* name;
        bool mirror;
        int32_t rootQuarters;
        int16_t code, angle;
        int16_t facing;      // after the command
        int16_t target;      // the facing the turn ends at
        int16_t turnFrames;  // frames left of the turn
    } cases[] = {
        {"at once: the current facing + 45", false, 0, 0, 45, 55, 55, 0},
        {"over 30 frames the long way", false, 0, 30, 360, 10, 370, 30},
        {"mirrored", true, 0, 0, 45, -35, -35, 0},
        {"root facing 90 + 90 the short way", false, 1, 10030, 90, 10, 180, 30},
        {"root facing 90 - 90, mirrored", true, 1, 10000, 90, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1002);
        Stand(o, 0, 0, 0, 10);
        ScriptAssembler a;
        a.Op(kTurn, {Imm(c.rootQuarters)}).Op(kTurnMirror, {Imm(c.mirror ? 1 : 0)});
        a.Op(kTurnBy, {Imm(1002), Imm(c.code), Imm(c.angle)});
        Run(a);
        // A turn over frames has only been set up when the script ends, so its target and
        // remaining frames are read; the facing column counts for turns made at once.
        if (c.turnFrames == 0) {
            EXPECT_EQ(o->mFacing, c.facing);
        } else {
            EXPECT_EQ(o->mTurnTarget, c.target);
            EXPECT_EQ(o->mTurnLeft, c.turnFrames);
        }
        script.mDecoder.mInit();
    }
}

TEST_F(TurnCommands, TurnsTowardActorsPositionsAndLikeActors) {
    ChrAnmObj* o = Actor(1000);
    ChrAnmObj* p = Actor(1001);
    // The other actor stands 60 further along z, which is facing 0, and looks at -90 itself.
    // Turning toward it and turning like it therefore give different answers.
    Stand(o, 60, 0, 60, 0);
    Stand(p, 60, 0, 120, -90);
    o->mSetPosition(60, 0, 60);
    // The position turn: toward unit 3 standing to the east.
    Stand(Unit(3), 120, 0, 60);
    const struct {
        const char* name;
        int32_t opcode;
        int16_t other;
        int16_t facing;
    } cases[] = {
        {"toward an actor: its dominant axis", kTurnToActor, 1001, 0},
        {"like an actor", kTurnLike, 1001, -90},
        {"toward a position: atan2", kTurnToPosition, 3, 90},
        {"toward a missing actor: nothing", kTurnToActor, 1200, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No turn in the table ends at 33, so finding it again shows that a missing actor left the
        // facing alone.
        o->mSetFacing(33);
        ScriptAssembler a;
        a.Op(c.opcode, {Imm(1000), Imm(0), Imm(c.other)});
        Run(a);
        EXPECT_EQ(o->mFacing, c.facing);
    }
}

TEST_F(TurnCommands, TargetsOfTheObjectsOwnPositionTurnTowardTheOriginOrToZero) {
    ChrAnmObj* o = Actor(1000);
    Stand(o, 60, 0, 60, 45);
    // Moved east of its origin: toward the origin is west.
    o->mSetPosition(120, 0, 60);
    ScriptAssembler a;
    // Target 202 is the origin, 60 to the west, hence -90. Target 10202 below is the place the
    // actor stands on: there is no direction to it, and the facing becomes 0 and does not stay at
    // -90.
    a.Op(kTurnToPosition, {Imm(1000), Imm(0), Imm(202)});
    Run(a);
    EXPECT_EQ(o->mFacing, -90);
    ScriptAssembler b;
    b.Op(kTurnToPosition, {Imm(1000), Imm(0), Imm(10202)});
    Run(b);
    EXPECT_EQ(o->mFacing, 0);
}

TEST_F(TurnCommands, FacingAndMotionStateAreSetAtOnce) {
    ChrAnmObj* o = Actor(1004);
    Stand(o, 0, 0, 0);
    ScriptAssembler a;
    // A facing set directly is brought into the half-turn range, so 270 is stored as -90.
    a.Op(kFacing, {Imm(1004), Imm(270)}).Op(kMotionState, {Imm(1004), Imm(4)});
    Run(a);
    EXPECT_EQ(o->mFacing, -90);
    EXPECT_EQ(o->mDirMode, 4);
}

TEST_F(TurnCommands, LinkingPutsTheAnimationUnderTheCarrierAtTheTurnedOffset) {
    const struct {
        const char* name;
        bool mirror;
        int32_t rootQuarters;
        float x, z;  // the carried object's offset
    } cases[] = {
        {"plain", false, 0, 1.0f, 3.0f},
        {"mirrored x", true, 0, -1.0f, 3.0f},
        {"root facing 90: (z, -x)", false, 1, 3.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(1010);
        ChrAnmObj* b = Actor(1011);
        Stand(a, 50, 0, 50);
        Stand(b, 0, 0, 0);
        clsAnimPlayManager* am = Give2D(a);
        clsAnimPlayManager* bm = Give2D(b);
        // Gravity and fall speed start above zero so that their clearing can be seen. A linked
        // object's position is an offset from its carrier, and either of them would make it drift
        // away from that offset.
        a->mGravity = 0.5f;
        a->mVel[1] = 2.0f;
        ScriptAssembler s;
        s.Op(kTurn, {Imm(c.rootQuarters)}).Op(kObjectMirror, {Imm(c.mirror ? 1 : 0)});
        // x 1.0, y 2.0 (negated on the way in), z 3.0, in tenths.
        s.Op(kLink, {Imm(1010), Imm(1011), Imm(10), Imm(20), Imm(30)});
        Run(s);
        EXPECT_EQ(am->mGetParent(), bm);
        // The old place at 50 is gone: the position now holds the link offset itself. With a root
        // facing of 90 the pair (1, 3) becomes (3, -1), while the height is the same in every row.
        EXPECT_FLOAT_EQ(a->mPos[0], c.x);
        EXPECT_FLOAT_EQ(a->mPos[1], -2.0f);
        EXPECT_FLOAT_EQ(a->mPos[2], c.z);
        EXPECT_FLOAT_EQ(a->mGravity, 0.0f);
        EXPECT_FLOAT_EQ(a->mVel[1], 0.0f);
        ScriptAssembler u;
        u.Op(kUnlink, {Imm(1010)});
        Run(u);
        EXPECT_EQ(am->mGetParent(), nullptr);
        script.mDecoder.mInit();
    }
}

TEST_F(TurnCommands, LinkingNeedsTwoPlainAnimations) {
    ChrAnmObj* a = Actor(1010);
    ChrAnmObj* b = Actor(1011);
    Stand(a, 50, 0, 50);
    Stand(b, 0, 0, 0);
    clsAnimPlayManager* am = Give2D(a);
    // A 3D model on the carrier is enough to refuse the link. The refusal comes before anything is
    // changed, so the actor keeps its place as well as having no parent.
    Give3D(b);
    ScriptAssembler s;
    s.Op(kLink, {Imm(1010), Imm(1011), Imm(10), Imm(20), Imm(30)});
    Run(s);
    EXPECT_EQ(am->mGetParent(), nullptr);
    EXPECT_FLOAT_EQ(a->mPos[0], 50.0f) << "not moved";
}

TEST_F(TurnCommands, LinkToTargetStopsAtTheFirstObjectWithA3DModel) {
    // Selector 25000 visits 1000, 1001, 1002 in order; the carrier is
    // actor 1005 (target 1005 + 10000: its current position).
    ChrAnmObj* carrier = Actor(1005);
    Stand(carrier, 10, 0, 10);
    clsAnimPlayManager* cm = Give2D(carrier);
    // The actors stand at x 20, 21 and 22 with the carrier at 10. The first one's offset is the
    // distance it already has, 20 - 10 = 10, so linking does not shift it on screen.
    for (int32_t id : {1000, 1001, 1002}) Stand(Actor(id), 20.0f + id - 1000, 0, 10);
    clsAnimPlayManager* first = Give2D(Actor(1000));
    Give3D(Actor(1001));
    clsAnimPlayManager* third = Give2D(Actor(1002));
    ScriptAssembler s;
    s.Op(kLinkToTarget, {Imm(25000), Imm(1005)});
    Run(s);
    EXPECT_EQ(first->mGetParent(), cm);
    EXPECT_FLOAT_EQ(Actor(1000)->mPos[0], 10.0f) << "its offset from the carrier";
    EXPECT_EQ(third->mGetParent(), nullptr) << "the walk ended at the 3D object";
    EXPECT_EQ(cm->mGetParent(), nullptr) << "the carrier itself is passed over";
}

TEST_F(TurnCommands, AnimationOffsetsAxisFactorsDirectionAndByte) {
    ChrAnmObj* o = Actor(1003);
    Stand(o, 0, 0, 0);
    clsAnimPlayManager* m = Give2D(o);
    // The animation offset has only x and y, so z shows up only when a quarter turn brings it into
    // x: 30, or -30 once the mirror has negated it. A half turn gives -10. The axis factors have
    // no sign, so the quarter turn swaps them and the half turn changes nothing. The direction
    // index goes through a table at a quarter turn, 1 to 2 and 3 to 6.
    const struct {
        const char* name;
        bool mirror;
        int32_t rootQuarters;
        int8_t index;
        int32_t ox, oy;  // the offset of (10, 20, 30)
        float sx, sz;      // the axis factors of (50, 100, 200) percent
        uint8_t direction;
    } cases[] = {
        {"plain", false, 0, 1, 10, 20, 0.5f, 2.0f, 1},
        {"mirrored: y and z negated", true, 0, 3, 10, -20, 0.5f, 2.0f, 3},
        {"mirrored, root 90: the negated z turned into x", true, 1, 3, -30, -20, 2.0f, 0.5f, 6},
        {"root 90: (a, c) turned, x and z swapped, the table", false, 1, 1, 30, 20, 2.0f, 0.5f, 2},
        {"root 180", false, 2, 1, -10, 20, 0.5f, 2.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptAssembler a;
        a.Op(kTurn, {Imm(c.rootQuarters)}).Op(kObjectMirror, {Imm(c.mirror ? 1 : 0)});
        a.Op(kAnimOffset, {Imm(1003), Imm(0), Imm(10), Imm(20), Imm(30), Imm(0)});
        a.Op(kAxisScale, {Imm(1003), Imm(0), Imm(50), Imm(100), Imm(200)});
        a.Op(kDirection, {Imm(1003), Imm(c.index)});
        a.Op(kAnimByte, {Imm(1003), Imm(-3)});
        Run(a);
        EXPECT_EQ(m->offsetX, c.ox);
        EXPECT_EQ(m->offsetY, c.oy);
        // Factors are stored in 256ths: 50 percent is 128 and 200 percent is 512.
        EXPECT_EQ(m->scale3D[0], static_cast<int16_t>(c.sx * 256));
        EXPECT_EQ(m->scale3D[2], static_cast<int16_t>(c.sz * 256));
        EXPECT_EQ(m->directionIndex, c.direction);
        EXPECT_EQ(m->scriptByte, -3);
        script.mDecoder.mInit();
    }
    // Relative: moved by the values; an index out of 0-6 changes nothing.
    ScriptAssembler r;
    // The values are added to what the last row left: -10 + 1 = -9 and 20 + 2 = 22. The x is added
    // unturned, as that row's half turn was cleared with the decoder. Direction 7 is out of range,
    // so the index stays at 1.
    r.Op(kAnimOffset, {Imm(1003), Imm(0), Imm(1), Imm(2), Imm(3), Imm(1)}).Op(kDirection, {Imm(1003), Imm(7)});
    Run(r);
    EXPECT_EQ(m->offsetX, -9);
    EXPECT_EQ(m->offsetY, 22);
    EXPECT_EQ(m->directionIndex, 1);
}

}  // namespace turn_cases
}  // namespace chara_test
