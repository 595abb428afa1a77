// The cursor commands: the map cursor shown, moved, kept in the game work
// and brought back with the camera.

#include <gtest/gtest.h>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "stage_scene.h"

namespace stage_test {
namespace {

// Runs the cursor opcodes as one-command scripts and checks what they leave in the cursor, the
// camera and the game work. 0x5a20 keeps the cursor's place and 0x5a24 brings it back together
// with a camera view, while 0x5a28 keeps a second place for the scene under flag 3413. Game flags
// choose which kept place or view 0x5a24 uses. All of this is global state, so the fixture sets
// known values before each test and resets them afterwards.
constexpr float kDeg = 3.1415927f / 180.0f;

class CursorCommands : public StageScene {
protected:
    void SetUp() override {
        StageScene::SetUp();
        mDisplayKind = g_Cursor.mDisplayKind;
        g_Cursor.mDisplayKind = 2;
        g_Cursor.mSetPosition(0.0f, 0.0f, 0.0f);
        g_Cursor.mGroundY = 0.0f;
        g_Cursor.mFacing = 0;
        g_Cursor.mVisible = 0;
        gSetEditorMarker(0);
        // The first kept view: pitch 30, yaw 45, distance 1300.
        g_GameWork.fieldState[0] = 30;
        g_GameWork.fieldState[1] = 45;
        g_GameWork.fieldState[2] = 1300;
    }
    // The cursor, kept positions, script slots and camera are globals that outlive the fixture, so
    // whatever a test here writes must be put back before the next one runs.
    void TearDown() override {
        for (int16_t& v : g_GameWork.fieldState) v = 0;
        for (int16_t& v : g_GameWork.baseFieldPos) v = 0;
        gSetFieldPosition(0, 0, 0, 0);
        gSetAltFieldPoint(0, 0, 0);
        g_GameWork.g_CameraDistance = 0;
        for (auto& slot : g_ScriptPositionSlots)
            for (float& v : slot) v = 0.0f;
        g_Cursor.mSetPosition(0.0f, 0.0f, 0.0f);
        g_Cursor.mFacing = 0;
        gSetEditorMarker(0);
        g_MapGimmicks.mClear();
        g_GameCamera.mReset();
        g_Cursor.mDisplayKind = mDisplayKind;
        StageScene::TearDown();
    }
    // The stand height of the cell as the bringing back rebuilds it.
    static float CellHeight(float x, float z) {
        // The grid is rebuilt before the read, so the height comes from the terrain as it is now.
        // Cells are 12 units wide: x 100 and z 200 give cell 8, 16.
        gBuildCellHeightGrid(false);
        return gGetCellStandHeight(static_cast<int32_t>(x) / 12, static_cast<int32_t>(z) / 12);
    }
    uint8_t mDisplayKind = 0;
    // Starts a script holding just this command and steps no frames, so the checks after it rely
    // on the command finishing within Start.
    void Run(int32_t opcode, std::vector<fixtures::ScriptOperand> operands = {}) {
        ScriptAssembler a;
        a.Op(opcode, operands);
        Start(a);
    }
    // Does not write mGroundY itself; a test that needs a certain ground height sets it after this
    // call.
    static void PlaceCursor(float x, float y, float z, int16_t facing) {
        g_Cursor.mSetPosition(x, y, z);
        g_Cursor.mFacing = facing;
    }
};

TEST_F(CursorCommands, ShowTable) {
    const struct {
        uint8_t which;
        int8_t show;
        uint8_t visible;
        int32_t marker;
    } cases[] = {{0, 1, 1, 1}, {1, 1, 1, 0}, {2, 1, 0, 1}, {3, 1, 0, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        g_Cursor.mVisible = 0;
        gSetEditorMarker(0);
        Run(0x5a00, {Imm(c.which), Imm(c.show)});
        EXPECT_EQ(g_Cursor.mVisible, c.visible) << int(c.which) << " " << int(c.show);
        EXPECT_EQ(gGetEditorMarker(), c.marker) << int(c.which) << " " << int(c.show);
    }
}

TEST_F(CursorCommands, KeptThenBroughtBackWithItsFacingAndTheCamera) {
    const float h = CellHeight(100.0f, 200.0f);
    PlaceCursor(100.0f, h, 200.0f, 45);
    Run(0x5a20);
    // Cursor and camera distance are moved off the kept values, so the checks below pass only if
    // 0x5a24 restores them.
    PlaceCursor(0.0f, 0.0f, 0.0f, 0);
    g_GameWork.g_CameraDistance = 800;
    Run(0x5a24);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 100.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], h);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 200.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mGroundY, h);
    EXPECT_EQ(g_Cursor.mFacing, 45);
    EXPECT_EQ(g_GameWork.g_CameraDistance, 1300);
    EXPECT_FLOAT_EQ(g_GameCamera.mTarget[0], 100.0f);
    EXPECT_FLOAT_EQ(g_GameCamera.mTarget[2], 200.0f);
    // The camera holds radians; dividing by kDeg gives degrees to compare with the pitch and yaw
    // from SetUp.
    EXPECT_NEAR(g_GameCamera.mAngles[0] / kDeg, 30.0f, 1e-3f);
    EXPECT_NEAR(g_GameCamera.mAngles[1] / kDeg, 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g_GameCamera.mGetEasedDistance(), 1300.0f);
}

// The pending return points replace the kept position, unless flag 3414
// keeps it; the flag that asked is cleared either way.
TEST_F(CursorCommands, ReturnPointsTable) {
    // Each return point lies 5 units short of its unit on both axes, in whole units: unit 61 at
    // 60.5, 80.5 gives 55, 75. Flag 3798 goes with unit 61, 3792 with unit 12 and 3790 with unit
    // 17.
    g_BattleUnits[61].mSetPosition(60.5f, 10.0f, 80.5f);
    g_BattleUnits[12].mSetPosition(30.0f, 10.0f, 40.0f);
    g_BattleUnits[17].mSetPosition(90.0f, 10.0f, 20.0f);
    const struct {
        std::vector<int32_t> flags;
        float x, z;
        int32_t cleared;
    } cases[] = {
        {{3798}, 55.0f, 75.0f, 3798},       {{3798, 3414}, 100.0f, 200.0f, 3798},
        {{3792}, 25.0f, 35.0f, 3792},       {{3790}, 85.0f, 15.0f, 3790},
        {{3790, 1400}, 100.0f, 200.0f, -1},
    };
    for (const auto& c : cases) {
        gClearGameFlags();
        // Set again for every row, because a return point replaces the kept position.
        gSetFieldPosition(100, 10, 200, 0);
        for (int32_t f : c.flags) gSetGameFlag(f);
        Run(0x5a24);
        EXPECT_FLOAT_EQ(g_Cursor.mPos[0], c.x) << c.flags[0];
        EXPECT_FLOAT_EQ(g_Cursor.mPos[2], c.z) << c.flags[0];
        // A cleared value of -1 skips the flag check for that row.
        if (c.cleared >= 0) {
            EXPECT_EQ(gCheckGameFlag(c.cleared), 0) << c.flags[0];
        }
    }
}

TEST_F(CursorCommands, AKeptHeightAboveTheCellIsPutDownOntoIt) {
    const int16_t h = static_cast<int16_t>(CellHeight(100.0f, 200.0f));
    // One height on each side of the ground: with h at -24, a kept 16 is brought to -24, while -30
    // stays as it is.
    for (int16_t y : {int16_t(h + 40), int16_t(h - 6)}) {
        gSetFieldPosition(100, y, 200, 0);
        Run(0x5a24);
        // y grows downward: a kept y above the cell's lies below its ground.
        EXPECT_FLOAT_EQ(g_Cursor.mPos[1], y > h ? h : y) << y;
        EXPECT_FLOAT_EQ(g_Cursor.mGroundY, g_Cursor.mPos[1]) << y;
    }
}

TEST_F(CursorCommands, TheSecondSceneKeepsAtTheStartMarker) {
    gSetGameFlag(3413);
    g_GameWork.g_CameraDistance = 1900;
    g_MapGimmicks.mStart.mX = 24.0f;
    g_MapGimmicks.mStart.mZ = 36.0f;
    Run(0x5a28);
    EXPECT_EQ(g_GameWork.fieldState[7], -45);
    EXPECT_EQ(g_GameWork.fieldState[8], 1900);
    const stcFieldPosition second = gGetAltFieldPosition();
    // The marker's corner is moved by half a cell to the cell's centre: 24 + 6 = 30 and 36 + 6 =
    // 42.
    EXPECT_EQ(second.mX, 30);
    EXPECT_EQ(second.mY, static_cast<int16_t>(gGetStandHeight(30.0f, 42.0f)));
    EXPECT_EQ(second.mZ, 42);
    // Brought back there, facing the first kept facing.
    gSetFieldPosition(0, 0, 0, 0);  // the facing is shared
    // The kept height of 99 must not come back; the cursor is expected at the stand height of 30,
    // 42.
    gSetAltFieldPoint(30, 99, 42);
    PlaceCursor(0.0f, 0.0f, 0.0f, 90);
    Run(0x5a24);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 30.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], gGetStandHeight(30.0f, 42.0f));
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 42.0f);
    EXPECT_EQ(g_Cursor.mFacing, 0);
    gClearGameFlag(3413);
    Run(0x5a28);
    EXPECT_EQ(g_GameWork.fieldState[8], 1900) << "nothing without the flag";
}

TEST_F(CursorCommands, TheSecondSlotFlagTurnsOnlyTheCamera) {
    gSetGameFlag(3415);
    // Under flag 3415 pitch and yaw come from baseFieldPos instead of fieldState.
    g_GameWork.baseFieldPos[0] = 20;
    g_GameWork.baseFieldPos[1] = -90;
    PlaceCursor(36.0f, 3.0f, 48.0f, 0);
    // Differs from the cursor's own y of 3, so a camera target at 10 shows that the ground height
    // is used.
    g_Cursor.mGroundY = 10.0f;
    Run(0x5a24);
    EXPECT_FLOAT_EQ(g_GameCamera.mTarget[0], 36.0f);
    EXPECT_FLOAT_EQ(g_GameCamera.mTarget[1], 10.0f);
    EXPECT_FLOAT_EQ(g_GameCamera.mTarget[2], 48.0f);
    EXPECT_NEAR(g_GameCamera.mAngles[0] / kDeg, 20.0f, 1e-3f);
    EXPECT_NEAR(g_GameCamera.mAngles[1] / kDeg, -90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], 3.0f) << "the cursor stays";
}

TEST_F(CursorCommands, MoveToATargetAndTurn) {
    g_ScriptPositionSlots[0][0] = 100.0f;
    g_ScriptPositionSlots[0][2] = 200.0f;
    // The offsets are in tenths of a unit: 100 + 12 = 112 and 200 - 3 = 197. The height is taken
    // from the ground at the shifted point, not from the slot.
    Run(0x5a10, {Imm(0), Imm(300), Imm(120), Imm(-30), Imm(0)});
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 112.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], gGetStandHeight(112.0f, 197.0f));
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 197.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mGroundY, g_Cursor.mPos[1]);
    Run(0x5a30, {Imm(90)});
    EXPECT_EQ(g_Cursor.mFacing, 90);
}

}  // namespace
}  // namespace stage_test
