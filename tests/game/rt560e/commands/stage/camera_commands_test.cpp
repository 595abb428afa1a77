// The camera commands: what each leaves in the game camera and the kept
// views of the game work.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "stage_scene.h"

namespace stage_test {
namespace {

// Radians in one degree. The camera's mAngles and mAngleSteps are in radians, so the tests divide
// by this to compare degrees.
constexpr float kPiDeg = 3.1415927f / 180.0f;

class CameraCommands : public StageScene {
protected:
    // 1300 is the zoom distance that the distance commands fall back on when their operand is 0.
    void SetUp() override {
        StageScene::SetUp();
        g_CameraFollowUnit = 0;
        g_GameWork.g_CameraDistance = 1300;
    }
    // The camera, the game work and the position slots are globals: what one test leaves there
    // would become the starting values of the next. The kept views in particular must read 0
    // before a test that checks that a slot was left alone.
    void TearDown() override {
        for (auto& slot : g_ScriptPositionSlots)
            for (float& v : slot) v = 0.0f;
        for (int16_t& v : g_GameWork.fieldState) v = 0;
        for (int16_t& v : g_GameWork.baseFieldPos) v = 0;
        g_GameWork.g_CameraDistance = 0;
        g_CameraFollowUnit = 0;
        g_GameCamera.mReset();
        StageScene::TearDown();
    }
    // Runs a script of a single command. Without an action, the ids that name acting units or
    // targets have nothing to refer to.
    void Run(int32_t opcode, std::vector<fixtures::ScriptOperand> operands, stcBattleAction* action = nullptr) {
        ScriptAssembler a;
        a.Op(opcode, operands);
        Start(a, action);
    }
};

TEST_F(CameraCommands, FollowUnitIdsTable) {
    stcBattleAction action;
    action.mClear();
    action.mAddActor(7);
    action.mAddTarget(0, 30);
    action.mAddTarget(5, 31);
    // A unit is stored as its number plus 1: id 5 gives 6, and id 101 gives 8 for acting unit 7.
    // Id 0 stores 0 and id 201 stores -1. Ids 151 and 165 reach the targets in slots 0 and 5,
    // units 30 and 31, stored as 31 and 32. Id 102 names a second acting unit, which this action
    // lacks.
    const struct {
        int16_t id;
        bool withAction;
        int32_t before;
        int32_t expected;
    } cases[] = {
        {0, false, 9, 0},        {201, false, 9, -1},     {1005, false, 9, 1006}, {5, false, 9, 6},
        {100, false, 9, 101},    {999, false, 9, 9},      {162, false, 9, 9},     {1096, false, 9, 9},
        {101, true, 9, 8},       {151, true, 9, 31},      {165, true, 9, 32},     {102, true, 9, 9},
        // Without a battle action the action ids name no unit: nothing changes.
        {101, false, 9, 9},      {151, false, 9, 9},      {160, false, 9, 9},     {161, false, 9, 9},
    };
    for (const auto& c : cases) {
        // Starting from 9, a value no accepted id in the table produces, makes an ignored id
        // visible as an unchanged 9.
        g_CameraFollowUnit = c.before;
        Run(0x3200, {Imm(c.id)}, c.withAction ? &action : nullptr);
        EXPECT_EQ(g_CameraFollowUnit, c.expected) << c.id << (c.withAction ? " with action" : "");
    }
}

TEST_F(CameraCommands, DistanceAndLensTable) {
    // The rate is in tenths of a percent. A positive one gives 1 + rate: 500 is 50.0 %, so 1.5,
    // and 200 is 20.0 %, so 1.2. A negative one gives the reciprocal: -1000 is 1 / (1 + 1) = 0.5.
    // The plain commands use curve 1, the eased ones curve 2.
    const struct {
        int32_t opcode;
        int16_t frames, value, rate, step;
        float to;
        int32_t curve;
        float ratio;
    } cases[] = {
        {0x3230, 10, 0, 0, 0, 1300.0f, 1, 0.0f},     // 0: the zoom distance
        {0x3230, 10, 900, 0, 0, 900.0f, 1, 0.0f},
        {0x3240, 20, 600, 500, 4, 600.0f, 2, 1.5f},  // 50.0 %: ratio 1.5
        {0x3240, 20, 0, -1000, 4, 1300.0f, 2, 0.5f}, // -100.0 %: 1 / 2
        {0x3250, 10, 0, 0, 0, 5120.0f, 1, 0.0f},     // 0: the default lens
        {0x3258, 20, 4000, 200, 5, 4000.0f, 2, 1.2f},
    };
    for (const auto& c : cases) {
        g_GameCamera.mReset();
        // Only these two commands read a rate and a step, so the operand list has to grow for
        // them.
        const bool eased = c.opcode == 0x3240 || c.opcode == 0x3258;
        std::vector<fixtures::ScriptOperand> ops = {Imm(c.frames), Imm(c.value)};
        if (eased) ops.push_back(Imm(c.rate)), ops.push_back(Imm(c.step));
        Run(c.opcode, ops);
        // Distance and lens have an easing each; the opcodes from 0x3250 up work on the lens.
        const stcEasedValue& e = (c.opcode >= 0x3250) ? g_GameCamera.mLensEase : g_GameCamera.mDistanceEase;
        EXPECT_FLOAT_EQ(e.mTo, c.to) << std::hex << c.opcode;
        EXPECT_EQ(e.mTotalFrames, c.frames) << std::hex << c.opcode;
        EXPECT_EQ(e.mCurve, c.curve) << std::hex << c.opcode;
        if (eased) {
            EXPECT_NEAR(e.mEase.mRatio, c.ratio, 1e-5f) << std::hex << c.opcode;
        }
    }
}

TEST_F(CameraCommands, LensZeroAtOnceGivesTheDefaultFieldOfView) {
    Run(0x3250, {Imm(0), Imm(0)});
    EXPECT_EQ(g_GameCamera.mLensValue, 5120);
    // angle = pi / (((5120 - lens) / 4.5 + lens) / 640): 22.5 degrees.
    const float lens = static_cast<float>(g_GameCamera.mLensValue);
    // With the lens at 5120 the first term vanishes: 5120 / 640 = 8, and pi / 8 is 22.5 degrees.
    EXPECT_NEAR(3.1415927f / (((5120.0f - lens) / 4.5f + lens) / 640.0f) / kPiDeg, 22.5f, 1e-3f);
}

// Immediate angle commands in degrees, yaw and roll against their sign
// unless the camera mirror switch is set.
TEST_F(CameraCommands, ImmediateAnglesTable) {
    // 0x3260 and 0x3268 add to the current angles: pitch 30 - 10 = 20, yaw 20 - 20 = 0, or 20 + 20
    // = 40 when mirrored. 0x3270 replaces them instead, so pitch 10 gives -10 wherever the camera
    // stood. 0x3290 takes only its frame count and here leaves the angles as they were.
    const struct {
        int32_t opcode;
        bool mirror;
        int16_t pitch, yaw, roll;
        float ep, ey, er;  // degrees; the camera starts at (30, 20, 0)
    } cases[] = {
        {0x3260, false, 10, 20, 30, 20, 0, -30},   {0x3260, true, 10, 20, 30, 20, 40, 30},
        {0x3268, false, 10, 20, 30, 20, 0, -30},   {0x3268, true, 10, 20, 30, 20, 40, 30},
        {0x3270, false, 10, 0, 0, -10, 0, 0},      {0x3270, true, 10, 20, 30, -10, -20, -30},
        {0x3290, false, 0, 0, 0, 30, 20, 0},
    };
    for (const auto& c : cases) {
        // Set again for each case, since the relative commands would otherwise build on the result
        // of the case before.
        g_GameCamera.mSetAngles(30 * kPiDeg, 20 * kPiDeg, 0.0f, 0.0f);
        // Mirror switch 0 belongs to the camera angles; the target offset has its own, switch 1.
        script.mDecoder.mMirror[0] = c.mirror ? 1 : 0;
        if (c.opcode == 0x3290) {
            Run(c.opcode, {Imm(0)});
        } else {
            Run(c.opcode, {Imm(0), Imm(c.pitch), Imm(c.yaw), Imm(c.roll)});
        }
        EXPECT_NEAR(g_GameCamera.mAngles[0] / kPiDeg, c.ep, 1e-3f) << std::hex << c.opcode << " " << c.mirror;
        EXPECT_NEAR(g_GameCamera.mAngles[1] / kPiDeg, c.ey, 1e-3f) << std::hex << c.opcode << " " << c.mirror;
        EXPECT_NEAR(g_GameCamera.mAngles[2] / kPiDeg, c.er, 1e-3f) << std::hex << c.opcode << " " << c.mirror;
    }
}

TEST_F(CameraCommands, AnglesOverFramesStepTowardTheGoal) {
    Run(0x3260, {Imm(10), Imm(10), Imm(20), Imm(0)});
    EXPECT_EQ(g_GameCamera.mAngleFrames, 10.0f);
    // The change is spread evenly over the frames: -10 degrees of pitch over 10 frames is -1 a
    // frame, and -20 of yaw is -2. The angles themselves move only with later camera updates.
    EXPECT_NEAR(g_GameCamera.mAngleSteps[0] / kPiDeg, -1.0f, 1e-4f);
    EXPECT_NEAR(g_GameCamera.mAngleSteps[1] / kPiDeg, -2.0f, 1e-4f);
    EXPECT_NEAR(g_GameCamera.mAngles[0] / kPiDeg, 30.0f, 1e-4f) << "nothing at once";
}

// The eased angle commands hand hundredths of a degree to the angle
// animation: 0x326a to the set angles (the shorter way), 0x3280 by the
// added ones.
TEST_F(CameraCommands, EasedAnglesTable) {
    // The reset camera stands at pitch 30, yaw 0 and roll 0, so pitch 10 leads to 20 and yaw 20 to
    // -20, or to 20 when mirrored. The mode tells the two commands apart: 1 for 0x326a, 2 for
    // 0x3280.
    const struct {
        int32_t opcode;
        bool mirror;
        int16_t pitch, yaw, roll;
        float ep, ey, er;
        int32_t mode;
    } cases[] = {
        {0x326a, false, 10, 20, 0, 20, -20, 0, 1},
        {0x326a, true, 10, 20, 0, 20, 20, 0, 1},
        {0x326a, false, 0, 170, 0, 30, -170, 0, 1},
        {0x3280, false, 10, 20, 30, 20, -20, -30, 2},
        {0x3280, true, 10, 20, 30, 20, 20, 30, 2},
    };
    for (const auto& c : cases) {
        g_GameCamera.mReset();
        script.mDecoder.mMirror[0] = c.mirror ? 1 : 0;
        Run(c.opcode, {Imm(15), Imm(c.pitch), Imm(c.yaw), Imm(c.roll), Imm(300), Imm(3)});
        EXPECT_EQ(g_GameCamera.mAngleFadeMode, c.mode) << std::hex << c.opcode;
        EXPECT_EQ(g_GameCamera.mAngleFade.mFramesLeft, 15) << std::hex << c.opcode;
        // The animation's targets are in degrees, so they are compared without the conversion that
        // mAngles needs.
        EXPECT_NEAR(g_GameCamera.mAngleFade.mTarget[0], c.ep, 1e-3f) << std::hex << c.opcode << " " << c.mirror;
        EXPECT_NEAR(g_GameCamera.mAngleFade.mTarget[1], c.ey, 1e-3f) << std::hex << c.opcode << " " << c.mirror;
        EXPECT_NEAR(g_GameCamera.mAngleFade.mTarget[2], c.er, 1e-3f) << std::hex << c.opcode << " " << c.mirror;
    }
    // The last case left an animation with 15 frames to go; this command drops it at once.
    Run(0x325c, {});
    EXPECT_EQ(g_GameCamera.mAngleFadeMode, 0);
    EXPECT_EQ(g_GameCamera.mAngleFade.mFramesLeft, 0);
}

TEST_F(CameraCommands, TargetFromAPositionTargetMirroredByItsSwitch) {
    g_ScriptPositionSlots[0][0] = 100.0f;
    g_ScriptPositionSlots[0][1] = 10.0f;
    g_ScriptPositionSlots[0][2] = 200.0f;
    for (bool mirror : {false, true}) {
        script.mDecoder.mMirror[1] = mirror ? 1 : 0;
        // Offset (12.0, y operand 5.0 arriving negated, -3.0) at once.
        Run(0x3210, {Imm(300), Imm(120), Imm(50), Imm(-30), Imm(0)});
        // Operand 300 names position slot 0, and offsets come in tenths. The mirror turns only the
        // x offset: 100 + 12 = 112 or 100 - 12 = 88. The y operand is subtracted, 10 - 5 = 5, and
        // z is 200 - 3 = 197.
        EXPECT_FLOAT_EQ(g_GameCamera.mTarget[0], mirror ? 88.0f : 112.0f);
        EXPECT_FLOAT_EQ(g_GameCamera.mTarget[1], 5.0f);
        EXPECT_FLOAT_EQ(g_GameCamera.mTarget[2], 197.0f);
    }
    // The mirror is still on from the loop, but with a zero offset the goal is the position
    // itself.
    Run(0x3220, {Imm(300), Imm(0), Imm(0), Imm(0), Imm(20), Imm(-500), Imm(4)});
    EXPECT_FLOAT_EQ(g_GameCamera.mTargetGoal[0], 100.0f);
    EXPECT_EQ(g_GameCamera.mAccelKind, 2) << "a negative rate slows down";
    // The factor comes from the size of the rate, 50.0 % giving 1.5, and the sign goes into the
    // kind. The distance easing above differs: there a negative rate changes the ratio itself.
    EXPECT_FLOAT_EQ(g_GameCamera.mAccelFactor, 1.5f);
}

TEST_F(CameraCommands, ShakeFramesAndTurn) {
    const struct {
        int16_t frames;
        int16_t expected;
    } cases[] = {{40, 40}, {-1, 32767}, {int16_t(0x8005), 32767}, {0, 0}};
    for (const auto& c : cases) {
        Run(0x32a0, {Imm(25), Imm(-15), Imm(c.frames)});
        EXPECT_EQ(g_GameCamera.mShakeFrames, c.expected) << c.frames;
        EXPECT_FLOAT_EQ(g_GameCamera.mShakeHorizontalAmp, 25.0f);
        EXPECT_FLOAT_EQ(g_GameCamera.mShakeVerticalAmp, -15.0f);
    }
    // Any value but 0 counts as on and is stored as 1.
    Run(0x32a8, {Imm(3)});
    EXPECT_EQ(g_GameCamera.mShakeQuarterTurn, 1);
    Run(0x32a8, {Imm(0)});
    EXPECT_EQ(g_GameCamera.mShakeQuarterTurn, 0);
}

// The kept views: saved from the camera into the game work and back.
TEST_F(CameraCommands, KeptViewsRoundTripThroughTheGameWork) {
    const struct {
        int32_t save, restore;
        int16_t* slot;
    } cases[] = {{0x32d4, 0x32d6, &g_GameWork.fieldState[0]}, {0x32dc, 0x32de, g_GameWork.baseFieldPos}};
    // Both views keep pitch, yaw and distance in that order; only the one in baseFieldPos also
    // keeps the target's x and z.
    for (const auto& c : cases) {
        g_GameCamera.mReset();
        g_GameWork.g_CameraDistance = 1900;
        g_GameCamera.mSetDistance(1900.0f, 0.0f);
        g_GameCamera.mSetAngles(40.5f * kPiDeg, 100 * kPiDeg, 0.0f, 0.0f);
        g_GameCamera.mSetTarget(36.0f, 0.0f, 48.0f, 0.0f);
        Run(c.save, {});
        // Pitch is cut to whole degrees, 40.5 to 40, and yaw goes to the nearest multiple of 45,
        // 100 to 90. The restore therefore brings back 40 and 90, not the angles the camera had.
        EXPECT_EQ(c.slot[0], 40) << std::hex << c.save;
        EXPECT_EQ(c.slot[1], 90) << "100 degrees snapped to 45";
        EXPECT_EQ(c.slot[2], 1900);
        if (c.save == 0x32dc) {
            EXPECT_EQ(c.slot[3], 36);
            EXPECT_EQ(c.slot[4], 48);
        }
        // Moves the camera away from the saved view, so that the checks below can pass only
        // through the restore. The roll of 0.5 is not part of the view and has to come back as 0.
        g_GameWork.g_CameraDistance = 800;
        g_GameCamera.mSetDistance(800.0f, 0.0f);
        g_GameCamera.mSetAngles(0.0f, 0.0f, 0.5f, 0.0f);
        Run(c.restore, {});
        EXPECT_EQ(g_GameWork.g_CameraDistance, 1900) << std::hex << c.restore;
        EXPECT_FLOAT_EQ(g_GameCamera.mGetEasedDistance(), 1900.0f);
        EXPECT_NEAR(g_GameCamera.mAngles[0] / kPiDeg, 40.0f, 1e-3f);
        EXPECT_NEAR(g_GameCamera.mAngles[1] / kPiDeg, 90.0f, 1e-3f);
        EXPECT_NEAR(g_GameCamera.mAngles[2], 0.0f, 1e-6f);
    }
}

TEST_F(CameraCommands, TheSecondSceneFlagSavesIntoTheThirdSlot) {
    gSetGameFlag(3413);
    g_GameCamera.mSetAngles(30.5f * kPiDeg, -50 * kPiDeg, 0.0f, 0.0f);
    Run(0x32d4, {});
    // A view here takes three entries, so the third slot begins at index 6. Yaw -50 snaps to -45,
    // which shows the rounding for negative angles too.
    EXPECT_EQ(g_GameWork.fieldState[6], 30);
    EXPECT_EQ(g_GameWork.fieldState[7], -45);
    EXPECT_EQ(g_GameWork.fieldState[1], 0) << "the first slot stays";
}

TEST_F(CameraCommands, FloorDistanceOnlyInTheSurvivalMode) {
    g_GameWork.g_CameraDistance = 1900;
    // Without flag 3433 the command must leave the distance alone; with it, the distance is taken
    // from the survival work.
    Run(0x32e0, {Imm(0)});
    EXPECT_EQ(g_GameWork.g_CameraDistance, 1900);
    gSetGameFlag(3433);
    Run(0x32e0, {Imm(0)});
    EXPECT_EQ(g_GameWork.g_CameraDistance, 1300);
    // The distance the survival run keeps.
    g_SurvivalWork.mCameraDistance = 800;
    Run(0x32e0, {Imm(0)});
    EXPECT_EQ(g_GameWork.g_CameraDistance, 800);
    // The fixture's TearDown does not reset the survival work, so the value is put back here.
    g_SurvivalWork.mCameraDistance = 1300;
}

// A shake turns with the camera's yaw; a yaw that is not a number (a script
// may set any float) shakes along the first axis instead of converting it.
TEST_F(CameraCommands, AShakeUnderAYawThatIsNotANumberStaysFinite) {
    // Converting a float to an integer type that cannot hold it is undefined in C++. That covers
    // not only NaN and infinity but also a finite yaw such as 4.0e12, which is beyond 32 bits.
    for (const float yaw : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 4.0e12f}) {
        g_GameCamera.mReset();
        g_GameCamera.mAngles[1] = yaw;
        // Frames left and an amplitude are both set so that the update has a shake to turn by the
        // yaw.
        g_GameCamera.mShakeFrames = 8;
        g_GameCamera.mShakeHorizontalAmp = 25.0f;
        g_GameCamera.mUpdate();
        EXPECT_TRUE(std::isfinite(g_GameCamera.mShakeOffset[0])) << yaw;
        EXPECT_TRUE(std::isfinite(g_GameCamera.mShakeOffset[2])) << yaw;
    }
}

}  // namespace
}  // namespace stage_test
