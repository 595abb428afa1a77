// The character motion commands (0x65): motion ids and codes with facing
// codes under the group's mirror switch, animation speed by id, the 2D
// animation's rotation, offset and scale, the 3D model's rotation and
// scale under the decoder's scale switch, and the class motions read
// through script actor 101.

#include <gtest/gtest.h>

#include <memory>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "chara_harness.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/class_motion_table.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/flows/script/chara/chara_handlers.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace chara_test {
namespace motion_cases {

enum : int32_t {
    kTurn = 0x01a8,
    kPlayMotionId = 0x6500,
    kSetMotion = 0x6510,
    kWaitMotionEnd = 0x6540,
    kWaitKey = 0x6550,
    kAnimSpeedById = 0x6560,
    kAnimSpeed = 0x6570,
    kClassMotion = 0x6590,
    kClassMotionSel = 0x6598,
    kScale = 0x65a0,
    kScaleXY = 0x65b0,
    kRotateBy = 0x65b4,
    kRotateByLong = 0x65b6,
    kRotateTo = 0x65b8,
    kOffsetBy = 0x65ba,
    kOffsetTo = 0x65bc,
    kModelRotate = 0x65c0,
    kMirror = 0x65f0,
};

using MotionCommands = CharaCommands;

TEST_F(MotionCommands, MotionIdsAndFacingCodesFollowTheMirror) {
    const struct {
        const char* name;
        bool mirror;
        int32_t rootQuarters;
        int8_t code;
        int16_t id;
        int16_t facing;   // after the facing code, from a stored facing of 30 and a current one of 60
        int16_t playedId;  // by 0x6500
    } cases[] = {
        {"root + 90", false, 0, 1, 1200, 90, 1200},
        {"mirrored: root - 90 and the id negated", true, 0, 1, 1200, -90, -1200},
        {"root 180 + 180", false, 2, 2, 1200, 0, 1200},
        {"stored facing - 90", false, 0, 13, 1200, -60, 1200},
        {"current facing", false, 0, 20, 1200, 60, 1200},
        {"base 30 changes nothing", false, 0, 31, 1200, 60, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1006);
        Stand(o, 0, 0, 0, 30);
        o->mNormTurnTarget = 30;
        o->mSetFacing(60);
        Give2D(o);
        o->mDirMode = 9;
        ScriptAssembler a;
        a.Op(kTurn, {Imm(c.rootQuarters)}).Op(kMirror, {Imm(c.mirror ? 1 : 0)});
        a.Op(kSetMotion, {Imm(1006), Imm(100), Imm(c.code)});
        Run(a);
        EXPECT_EQ(o->mFacing, c.facing);
        EXPECT_EQ(o->mDirMode, 1) << "the motion-state byte";
        EXPECT_EQ(o->mMotionCode, 100);
        ScriptAssembler b;
        b.Op(kMirror, {Imm(c.mirror ? 1 : 0)}).Op(kPlayMotionId, {Imm(1006), Imm(c.id)});
        Run(b);
        EXPECT_EQ(o->mMotionId, c.playedId);
        EXPECT_EQ(o->mDirMode, 0) << "cleared before the id plays";
        script.mDecoder.mInit();
    }
}

TEST_F(MotionCommands, ClassesTwoFortyAndTwoFiftyTakeMotionStateFour) {
    ChrAnmObj* o = Actor(1006);
    Stand(o, 0, 0, 0);
    Give2D(o);
    o->mClassId = 250;
    ScriptAssembler a;
    a.Op(kSetMotion, {Imm(1006), Imm(100), Imm(20)});
    Run(a);
    EXPECT_EQ(o->mDirMode, 4);
}

TEST_F(MotionCommands, AnimationSpeedByIdPausesAllButOne) {
    for (int32_t id : {1000, 1005}) Give2D(Actor(id));
    Give2D(Unit(7));
    ScriptAssembler a;
    a.Op(kAnimSpeedById, {Imm(11005), Imm(0)});
    Run(a);
    EXPECT_EQ(Actor(1000)->mAnim->speed, 0);
    EXPECT_EQ(Unit(7)->mAnim->speed, 0);
    EXPECT_EQ(Actor(1005)->mAnim->speed, 65536) << "the one named is resumed";
    ScriptAssembler b;
    b.Op(kAnimSpeed, {Imm(1000), Imm(50)});
    Run(b);
    EXPECT_EQ(Actor(1000)->mAnim->speed, 32768);
}

// Id 202 takes every target of the action, past the 32nd and over an entry
// that names no unit; units outside the target list keep their speed.
TEST_F(MotionCommands, AnimationSpeedOfEveryTargetOfTheAction) {
    mAction.mClear();
    mAction.mAddActor(3);
    mAction.mAddTarget(0, -1);
    for (int32_t i = 1; i < 41; ++i) mAction.mAddTarget(i, 9 + i);
    for (int32_t unit : {3, 10, 41, 49, 50}) Give2D(Unit(unit));
    ScriptAssembler a;
    a.Op(kAnimSpeedById, {Imm(202), Imm(0)});
    Run(a, &mAction);
    EXPECT_EQ(Unit(10)->mAnim->speed, 0) << "after an entry without a unit";
    EXPECT_EQ(Unit(41)->mAnim->speed, 0) << "the 33rd target";
    EXPECT_EQ(Unit(49)->mAnim->speed, 0) << "the last target";
    EXPECT_EQ(Unit(50)->mAnim->speed, 65536) << "not a target";
    EXPECT_EQ(Unit(3)->mAnim->speed, 65536) << "the actor";
}

TEST_F(MotionCommands, RotationsTurnFromTheCurrentAngleAboutTheScaledPivot) {
    const struct {
        const char* name;
        int32_t opcode;
        bool mirror;
        int16_t current;
        int16_t angle;
        int16_t rotation;  // the angle set (at once: frames 0)
        int32_t pivotSign;
    } cases[] = {
        {"by: relative", kRotateBy, false, 30, 20, 50, 1},
        {"by, mirrored", kRotateBy, true, 30, 20, 10, -1},
        {"to: the shorter way from 350", kRotateTo, false, 350, 20, 20, 1},
        {"to: -170 to 170 turns by -20", kRotateTo, false, -170, 170, -190, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1007);
        clsAnimPlayManager* m = Give2D(o);
        m->rotation = c.current;
        ScriptAssembler a;
        a.Op(kMirror, {Imm(c.mirror ? 1 : 0)}).Op(c.opcode, {Imm(1007), Imm(0), Imm(2), Imm(4), Imm(c.angle)});
        Run(a);
        EXPECT_EQ(m->rotation, c.rotation);
        // Pivots in pixels x 3 / s, kept in sixteenths.
        EXPECT_EQ(m->pivotX, static_cast<int32_t>(c.pivotSign * 2 * 3.0f / m->mGetScaleFactor() * 16.0f));
        EXPECT_EQ(m->pivotY, static_cast<int32_t>(4 * 3.0f / m->mGetScaleFactor() * 16.0f));
        script.mDecoder.mInit();
    }
}

TEST_F(MotionCommands, OffsetsMoveOrSetInScaledSixteenths) {
    ChrAnmObj* o = Actor(1007);
    clsAnimPlayManager* m = Give2D(o);
    const float k = 3.0f / m->mGetScaleFactor();
    ScriptAssembler a;
    a.Op(kOffsetTo, {Imm(1007), Imm(0), Imm(10), Imm(4)});
    Run(a);
    EXPECT_EQ(m->offsetX, static_cast<int32_t>(10 * k));
    EXPECT_EQ(m->offsetY, static_cast<int32_t>(4 * k));
    ScriptAssembler b;
    b.Op(kMirror, {Imm(1)}).Op(kOffsetBy, {Imm(1007), Imm(0), Imm(10), Imm(4)});
    Run(b);
    EXPECT_EQ(m->offsetX, 0) << "moved back by the mirrored x";
    EXPECT_EQ(m->offsetY, static_cast<int32_t>(8 * k));
}

// The long forms (0x65b9, 0x65bb, 0x65bd) run one frame longer than their
// short twins: 0 frames is still at once, 1 frame becomes a 2-frame change
// that has not arrived when the command returns.
TEST_F(MotionCommands, TheLongFormsTakeOneFrameMore) {
    const struct {
        const char* name;
        int32_t opcode;
        int16_t frames;
        bool atOnce;
    } cases[] = {
        {"0x65bc with 1 frame", kOffsetTo, 1, true},
        {"0x65bd with 0 frames", 0x65bd, 0, true},
        {"0x65bd with 1 frame", 0x65bd, 1, false},
        {"0x65bb with 1 frame", 0x65bb, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1007);
        clsAnimPlayManager* m = Give2D(o);
        m->offsetX = m->offsetY = 0;
        ScriptAssembler a;
        a.Op(c.opcode, {Imm(1007), Imm(c.frames), Imm(30), Imm(0)});
        Run(a);
        EXPECT_EQ(m->offsetX != 0, c.atOnce) << m->offsetX;
    }
    ChrAnmObj* o = Actor(1007);
    clsAnimPlayManager* m = Give2D(o);
    m->rotation = 0;
    ScriptAssembler r;
    r.Op(0x65b9, {Imm(1007), Imm(1), Imm(0), Imm(0), Imm(40)});
    Run(r);
    EXPECT_NE(m->rotation, 40) << "the long rotation turns over two frames";
}

// 0x6514 plays the motion only for objects whose character stands (life
// state 0): no record or HP left without an ailment; the blended form
// 0x651c plays it for any.
TEST_F(MotionCommands, TheStandingMotionPassesOverTheFallen) {
    stcCharaRecord fallen;
    fallen.mClear();
    fallen.hp = 0;
    stcCharaRecord standing;
    standing.mClear();
    standing.hp = 10;
    const struct {
        const char* name;
        int32_t opcode;
        stcCharaRecord* record;
        bool plays;
    } cases[] = {{"no record", 0x6514, nullptr, true},
                 {"HP left", 0x6514, &standing, true},
                 {"no HP", 0x6514, &fallen, false},
                 {"no HP, blended", 0x651c, &fallen, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1006);
        Stand(o, 0, 0, 0);
        Give2D(o);
        o->mRecord = c.record;
        o->mMotionCode = 0;
        o->mDirMode = 9;
        ScriptAssembler a;
        a.Op(c.opcode, {Imm(1006), Imm(100), Imm(20)});
        Run(a);
        EXPECT_EQ(o->mMotionCode, c.plays ? 100 : 0);
        EXPECT_EQ(o->mDirMode, c.plays ? 1 : 9);
        o->mRecord = nullptr;
    }
}

// 0x6580 sends the active units of its selector back to their idle motion;
// inactive ones keep theirs.
TEST_F(MotionCommands, TheIdleMotionTakesOnlyActiveUnits) {
    for (int32_t i : {4, 5}) {
        Stand(Unit(i), 0, 0, 0);
        Give2D(Unit(i));
        Unit(i)->mCarrying = Unit(i)->mCarriedBy = -1;
        Unit(i)->mMotionCode = 7;
    }
    Unit(5)->mActive = 0;
    for (int32_t i : {4, 5}) {
        ScriptAssembler a;
        a.Op(0x6580, {Imm(i)});
        Run(a);
    }
    EXPECT_EQ(Unit(4)->mMotionCode, 100);
    EXPECT_EQ(Unit(5)->mMotionCode, 7);
}

// 0x6530 restarts the 2D animation at a frame and 0x6538 moves its play on
// by frames; both make the set motion the current one. Entry 501's
// animation 1 runs 20 frames.
TEST_F(MotionCommands, RestartingAndAdvancingTheAnimation) {
    fixtures::AnmRecordDesc r;
    r.id = 501;
    r.anims = {{1, 0}};
    fixtures::AnmKeyDesc first;
    fixtures::AnmKeyDesc last;
    last.frame = 20;
    r.keys = {first, last};
    r.headers = {{0, 0, 0, 2}, {}};
    r.sprites = {{}};
    r.transforms = {{}};
    const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile({r}));
    clsAnimeFileTable& table = g_AnimeFileTables[kAnmFileTableCount - 1];
    ASSERT_TRUE(table.mLoadLzsImage(packed.data(), packed.size()));
    ChrAnmObj* o = Actor(1012);
    o->mReset();
    clsAnimPlayManager* m = Give2D(o);
    m->mSetAnimation(501, 1, 255, 255);
    m->mPlay(0);
    anmStepAll();
    ASSERT_NE(m->item, nullptr);
    o->mMotionId = 120;
    o->mAppliedMotionId = 0;
    ScriptAssembler restart;
    restart.Op(0x6530, {Imm(1012), Imm(5)});
    Run(restart);
    EXPECT_EQ(o->mAppliedMotionId, 120);
    EXPECT_FLOAT_EQ(m->mGetFrame(), 5.0f);
    o->mAppliedMotionId = 0;
    ScriptAssembler advance;
    advance.Op(0x6538, {Imm(1012), Imm(3)});
    Run(advance);
    EXPECT_EQ(o->mAppliedMotionId, 120);
    EXPECT_FLOAT_EQ(m->mGetFrame(), 8.0f);
    o->mReset();
    table.mClear();
}

// 0x6520 shows or hides layer 7 of 2D figures (its part, id 16).
TEST_F(MotionCommands, LayerSevenShownOrHidden) {
    ChrAnmObj* o = Actor(1007);
    clsAnimPlayManager* m = Give2D(o);
    m->mSetPartOverride(0, 16, 0);
    m->mSetPartShown(16, 0);
    for (int32_t show : {1, 0}) {
        ScriptAssembler a;
        a.Op(0x6520, {Imm(1007), Imm(show)});
        Run(a);
        EXPECT_EQ(m->mIsPartShown(16), show != 0);
    }
}

// 0x65b2 scales the 2D animation by percent.
TEST_F(MotionCommands, TheAnimationScaleIsInPercent) {
    ChrAnmObj* o = Actor(1007);
    clsAnimPlayManager* m = Give2D(o);
    ScriptAssembler a;
    a.Op(0x65b2, {Imm(1007), Imm(0), Imm(50), Imm(200)});
    Run(a);
    EXPECT_EQ(m->scaleX, 128);
    EXPECT_EQ(m->scaleY, 512);
}

TEST_F(MotionCommands, ScaleFollowsTheSizeFlagAndTheScaleSwitch) {
    const struct {
        const char* name;
        bool sizeFlag;
        uint8_t scaleCharacters;
        float x, y;  // the fade's factors (percent / 100)
    } cases[] = {
        {"plain", false, 1, 0.5f, 2.0f},
        {"size flag and switch: scaled", true, 1, 1.0f, 1.0f},
        {"size flag, switch off", true, 0, 0.5f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1008);
        Give2D(o);
        o->mSizeFlag = c.sizeFlag ? 1 : 0;
        script.mDecoder.mScaleX = 2.0f;
        script.mDecoder.mScaleY = 0.5f;
        script.mDecoder.mScaleCharacters = c.scaleCharacters;
        ScriptAssembler a;
        a.Op(kScaleXY, {Imm(1008), Imm(0), Imm(50), Imm(200)});
        Run(a);
        EXPECT_FLOAT_EQ(o->mScaleFade.mCurrent[0], c.x);
        EXPECT_FLOAT_EQ(o->mScaleFade.mCurrent[1], c.y);
    }
    // A 3D figure: the model's scale fade, z = x for the two-value form.
    ChrAnmObj* m = Actor(1009);
    Give3D(m);
    ScriptAssembler b;
    b.Op(kScaleXY, {Imm(1009), Imm(0), Imm(70), Imm(80)});
    Run(b);
    EXPECT_FLOAT_EQ(m->mScaleFade.mCurrent[2], 0.7f);
}

// 0x65a0 over every event actor: a model fades to (x, y, z) percent; a 2D
// figure to (x, y) percent, times the decoder's scale factors only when its
// own size flag is set and the switch is on.
TEST_F(MotionCommands, TheThreeValueScaleTakesEachFiguresOwnSizeFlag) {
    ChrAnmObj* flagged = Actor(1000);
    ChrAnmObj* plain = Actor(1001);
    ChrAnmObj* model = Actor(1002);
    for (ChrAnmObj* o : {flagged, plain, model}) Stand(o, 0, 0, 0);
    Give2D(flagged);
    Give2D(plain);
    Give3D(model);
    flagged->mSizeFlag = 1;
    plain->mSizeFlag = 0;
    const struct {
        const char* name;
        uint8_t scaleCharacters;
        float flaggedX, flaggedY;
    } cases[] = {{"switch on", 1, 1.0f, 1.0f}, {"switch off", 0, 0.5f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.mDecoder.mScaleX = 2.0f;
        script.mDecoder.mScaleY = 0.5f;
        script.mDecoder.mScaleCharacters = c.scaleCharacters;
        ScriptAssembler a;
        a.Op(kScale, {Imm(25000), Imm(0), Imm(50), Imm(200), Imm(70)});
        Run(a);
        EXPECT_FLOAT_EQ(flagged->mScaleFade.mCurrent[0], c.flaggedX);
        EXPECT_FLOAT_EQ(flagged->mScaleFade.mCurrent[1], c.flaggedY);
        EXPECT_FLOAT_EQ(plain->mScaleFade.mCurrent[0], 0.5f) << "no size flag: unscaled";
        EXPECT_FLOAT_EQ(plain->mScaleFade.mCurrent[1], 2.0f);
        EXPECT_FLOAT_EQ(model->mScaleFade.mCurrent[0], 0.5f) << "a model is never scaled by the decoder";
        EXPECT_FLOAT_EQ(model->mScaleFade.mCurrent[1], 2.0f);
        EXPECT_FLOAT_EQ(model->mScaleFade.mCurrent[2], 0.7f);
    }
}

// 0x65b6 turns as 0x65b4 (relative, mirrored) but one frame longer: 0
// frames still arrives at once, 1 frame does not.
TEST_F(MotionCommands, TheLongRelativeRotationTakesOneFrameMore) {
    const struct {
        const char* name;
        int32_t opcode;
        int16_t frames;
        bool mirror;
        int16_t arrived;  // the angle reached when the command returns (-1: not yet)
    } cases[] = {
        {"0x65b4 with 1 frame", kRotateBy, 1, false, 50},
        {"0x65b6 with 0 frames", kRotateByLong, 0, false, 50},
        {"0x65b6 mirrored", kRotateByLong, 0, true, 10},
        {"0x65b6 with 1 frame", kRotateByLong, 1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* o = Actor(1007);
        clsAnimPlayManager* m = Give2D(o);
        m->mSetRotation(30.0f, 0.0f, 0.0f, 0);
        ScriptAssembler a;
        a.Op(kMirror, {Imm(c.mirror ? 1 : 0)}).Op(c.opcode, {Imm(1007), Imm(c.frames), Imm(0), Imm(0), Imm(20)});
        Run(a);
        if (c.arrived >= 0) EXPECT_EQ(m->rotation, c.arrived);
        else EXPECT_NE(m->rotation, 50);
        script.mDecoder.mInit();
    }
}

TEST_F(MotionCommands, ModelRotationMirrorsYAndZ) {
    ChrAnmObj* o = Actor(1009);
    Give3D(o);
    ScriptAssembler a;
    a.Op(kMirror, {Imm(1)}).Op(kModelRotate, {Imm(1009), Imm(0), Imm(10), Imm(20), Imm(30)});
    Run(a);
    // Degrees as the model's rotation (x 1.7453, held as a factor of 100).
    EXPECT_NEAR(o->mModelSlot->mRotation.mCurrent[0], 0.17453f, 1e-5f);
    EXPECT_NEAR(o->mModelSlot->mRotation.mCurrent[1], -0.34906f, 1e-5f);
    EXPECT_NEAR(o->mModelSlot->mRotation.mCurrent[2], -0.52359f, 1e-5f);
}

TEST_F(MotionCommands, WaitingForMotionsGoesOnTheFrameNoneStillPlays) {
    // Two playing figures (no key reached yet, visible, running); the wait
    // ends when the last one is hidden or paused.
    ChrAnmObj* a = Actor(1010);
    ChrAnmObj* b = Actor(1011);
    for (ChrAnmObj* o : {a, b}) {
        Give2D(o);
        o->mVisible = 1;
        o->mSetAnimSpeed(1.0f);
    }
    a->mVisible = 0;
    ScriptAssembler s;
    s.Op(kWaitMotionEnd, {Imm(25000)});
    ExpectWaitEndsOnFrame(s, 3, [&] { b->mSetAnimSpeed(0.0f); });
    // A selection without 2D animations goes on at once.
    gClearGameFlag(3900);
    ScriptAssembler t;
    t.Op(kWaitMotionEnd, {Imm(1020)});
    Mark(t, 0);
    EXPECT_EQ(Run(t), nullptr);
    EXPECT_TRUE(Marked(0));
}

TEST_F(MotionCommands, WaitingOnAKeyYieldsForAnyModeButGoesOnWithoutAFigure) {
    const struct {
        const char* name;
        int16_t actor;
        bool figure;
        uint8_t mode;
        bool waits;
    } cases[] = {
        {"a missing actor", 1200, false, 100, false},
        {"no 2D animation", 1012, false, 100, false},
        {"mode 100 before a counted key", 1012, true, 100, true},
        {"any other mode", 1012, true, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlag(3900);
        Actor(1012)->mReset();
        if (c.figure) Give2D(Actor(1012));
        ScriptAssembler s;
        s.Op(kWaitKey, {Imm(c.actor), Imm(c.mode)});
        Mark(s, 0);
        Run(s);
        Frame();
        Frame();
        EXPECT_EQ(Marked(0), !c.waits);
        script.mFreeData();
    }
}

// Mode 100 over a real animation: entry 500's animation 1 has control keys
// at frames 0 and 4, the second counting 2. The wait yields until the play
// item's current control key is that one, then goes on.
TEST_F(MotionCommands, WaitingOnACountedKeyGoesOnWhenTheAnimationReachesIt) {
    fixtures::AnmRecordDesc r;
    r.id = 500;
    r.anims = {{1, 0}};
    fixtures::AnmKeyDesc first;
    first.control = 1;
    fixtures::AnmKeyDesc counted;
    counted.frame = 4;
    counted.control = 1;
    counted.action = 2;
    r.keys = {first, counted};
    r.headers = {{0, 0, 0, 2}, {}};
    r.sprites = {{}};
    r.transforms = {{}};
    const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile({r}));
    clsAnimeFileTable& table = g_AnimeFileTables[kAnmFileTableCount - 1];
    ASSERT_TRUE(table.mLoadLzsImage(packed.data(), packed.size()));

    ChrAnmObj* a = Actor(1012);
    a->mReset();
    clsAnimPlayManager* m = Give2D(a);
    m->mSetAnimation(500, 1, 255, 255);
    m->mPlay(0);
    anmStepAll();
    ASSERT_NE(m->item, nullptr);
    ASSERT_EQ(m->item->controlKey, 0);

    gClearGameFlag(3900);
    ScriptAssembler s;
    s.Op(kWaitKey, {Imm(1012), Imm(100)});
    Mark(s, 0);
    ASSERT_NE(Run(s), nullptr) << "the first key counts 0: it yields";
    int32_t frames = 0;
    while (!Marked(0) && frames < 30) {
        const bool atCounted = m->item != nullptr && m->item->controlKey == 1;
        Frame();
        EXPECT_EQ(Marked(0), atCounted) << "frame " << frames;
        anmStepAll();
        ++frames;
    }
    EXPECT_TRUE(Marked(0));
    EXPECT_GE(frames, 3) << "it waited for the animation";
    a->mReset();
    table.mClear();
}

class ClassMotions : public CharaCommands {
protected:
    void SetUp() override {
        CharaCommands::SetUp();
        // Class 600: slot 2 is group 12, restart frame 5. Class 610, the
        // table's last row: slot 22 is group 14 (slots past 19 keep no
        // restart frame in the row).
        mRow = fixtures::MakePlainMember(
            {fixtures::ClassMotionRow(600, {{2, 12, 5}}), fixtures::ClassMotionRow(610, {{22, 14, 0}})});
        ASSERT_TRUE(gBindDataBase(&g_ClassMotionDat, mRow.data(), mRow.size(), kClassMotionMember));
        mRecord = std::make_unique<stcCharaRecord>();
        mRecord->mClear();
        Unit(4)->mRecord = mRecord.get();
    }
    void TearDown() override {
        g_ClassMotionDat.mClear();
        CharaCommands::TearDown();
    }
    std::vector<uint8_t> mRow;
    std::unique_ptr<stcCharaRecord> mRecord;
};

TEST_F(ClassMotions, TheReferenceUnitsFormPicksTheMotionGroup) {
    ChrAnmObj* o = Actor(1001);
    Give2D(o);
    const struct {
        const char* name;
        int16_t form;
        int16_t motion;
        int16_t expected;
    } cases[] = {
        {"no form: the operand motion", 0, 1203, 1203},
        {"form 600: group 12 x 10 + 3", 600, 1203, 123},
        {"bit 15 negates", 600, -1203, -123},
        {"a form without a row: group 0", 700, 1203, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mRecord->formId = c.form;
        ScriptAssembler a;
        a.Op(kClassMotion, {Imm(1001), Imm(c.motion), Imm(2)});
        Run(a, Action({4}, {}));
        EXPECT_EQ(o->mMotionId, c.expected);
    }
}

TEST_F(ClassMotions, ALateSlotOfTheLastRowTakesItsGroupAndReadsNoFurther) {
    ChrAnmObj* o = Actor(1001);
    Give2D(o);
    mRecord->formId = 610;
    ScriptAssembler a;
    a.Op(kClassMotion, {Imm(1001), Imm(1203), Imm(22)});
    Run(a, Action({4}, {}));
    EXPECT_EQ(o->mMotionId, 143);
}

TEST_F(ClassMotions, AReferenceUnitWithoutARecordDoesNothing) {
    ChrAnmObj* o = Actor(1001);
    Give2D(o);
    Stand(o, 0, 0, 0, 45);
    o->mMotionId = 77;
    Unit(4)->mRecord = nullptr;
    ScriptAssembler a;
    a.Op(kClassMotion, {Imm(1001), Imm(1203), Imm(2)});
    a.Op(kClassMotionSel, {Imm(1001), Imm(1203), Imm(0), Imm(2)});
    Run(a, Action({4}, {}));
    EXPECT_EQ(o->mMotionId, 77);
    EXPECT_EQ(o->mFacing, 45) << "no facing code applied";
}

TEST_F(ClassMotions, SelectedObjectsTakeTheRowsMotionOrTheOperand) {
    ChrAnmObj* o = Actor(1001);
    Give2D(o);
    Stand(o, 0, 0, 0, 45);
    mRecord->formId = 600;
    ScriptAssembler a;
    a.Op(kClassMotionSel, {Imm(1001), Imm(100), Imm(20), Imm(2)});
    Run(a, Action({4}, {}));
    EXPECT_EQ(o->mMotionCode, 12) << "the row's value of slot 2";
    mRecord->formId = 0;
    ScriptAssembler b;
    b.Op(kClassMotionSel, {Imm(1001), Imm(100), Imm(20), Imm(2)});
    Run(b, Action({4}, {}));
    EXPECT_EQ(o->mMotionCode, 100);
    EXPECT_EQ(o->mDirMode, 1);
}

}  // namespace motion_cases
}  // namespace chara_test
