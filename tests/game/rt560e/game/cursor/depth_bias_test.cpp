// The depth bias that keeps a figure drawn in front of higher terrain beside
// it, seen from each camera quarter.

#include <gtest/gtest.h>

#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/system/game_camera.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace {

using cursortest::SetCameraYawDegrees;
using cursortest::SetCellHeight;
using cursortest::ResetHeights;

// The ground at -90 (above 0, as the game's ground lies); the tables give
// heights against a ground of 10, moved up by 100 here.
constexpr float kLift = -100.0f;

// GoogleTest builds a new fixture for each test, so each one starts with a fresh figure on level
// ground and no kept probes. SetUp and TearDown mirror each other: the scene is raised before the
// figure is made, and the figure is reset before the scene goes.
class DepthBiasTest : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        ResetHeights(10.0f + kLift);
        figure.mCreateAnimation(1010, 0, 1001);
        // A fatal failure here skips the test body, so the write below and the tests never go
        // through a null animation. TearDown still runs.
        ASSERT_NE(figure.mAnim, nullptr);
        // The terrain part of the bias needs this value; with 0 the last test gets back just the
        // base.
        figure.mAnim->drawClass = 1;
    }
    void TearDown() override {
        figure.mReset();
        CursorScene::TearDown();
    }
    // Stands the figure on the ground by giving it the same height as its ground. Cells are 12
    // wide, so x 124 and z 126 both fall in cell 10, at offsets 4 and 6.
    void place(float x, float z) {
        figure.mSetPosition(x, 10.0f + kLift, z);
        figure.mGroundY = 10.0f + kLift;
    }
    ChrAnmObj figure;
};

struct BiasCase {
    const char* name;
    int32_t yaw;
    float x, z;
    // Smaller y is higher, so with the lift these cells stand at -95 against a ground of -90.
    std::vector<std::pair<int32_t, int32_t>> highCells;  // cells standing at 5 (higher by 5)
    // Passed as the second argument. The rows named for a pitch give that pitch here: with the
    // same two raised cells a base of 0 gives 80 and a base of 120 gives 26, a third of 80 cut to
    // whole units.
    int32_t base;
    int32_t expected;
};

TEST_F(DepthBiasTest, HigherTerrainBesideTheFigureRaisesItsBias) {
    const std::vector<BiasCase> cases = {
        {"flat: the base", 45, 124, 126, {}, 20, 20},
        {"quarter 0, higher cell to the left", 45, 124, 126, {{9, 10}}, 0, 60},
        {"quarter 0, higher cell in front too", 45, 124, 126, {{9, 10}, {10, 9}}, 0, 80},
        {"quarter 0, pitch 120 divides", 45, 124, 126, {{9, 10}, {10, 9}}, 120, 26},
        {"quarter 0, pitch 120 with the left cell", 45, 124, 126, {{9, 10}}, 120, 30},
        {"quarter 0, pitch 80 halves the front", 45, 124, 126, {{10, 9}}, 80, 40},
        {"quarter 0, too far from the left side", 45, 129.5f, 126, {{9, 10}}, 0, 0},
        {"quarter 1, higher cell behind", 135, 124, 126, {{10, 11}}, 0, 80},
        {"quarter 1, pitch 120 divides by three", 135, 124, 126, {{10, 11}}, 120, 26},
        {"quarter 2, higher cell to the right", -180, 129, 126, {{11, 10}}, 0, 50},
        {"quarter 3, higher cell to the right", -45, 129, 126, {{11, 10}}, 0, 50},
    };
    // Yaws 45, 135, -180 and -45 stand for quarters 0 to 3. Around the figure's cell (10, 10), the
    // neighbour that matters changes with the quarter.
    for (const BiasCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetCameraYawDegrees(c.yaw);
        ResetHeights(10.0f + kLift);
        for (auto cell : c.highCells) SetCellHeight(cell.first, cell.second, 5.0f + kLift);
        // Several rows share a place and a quarter and differ just in their heights. Without this
        // the kept probes of the row before would answer for them.
        figure.mDepthProbeQuadrant = -1;
        place(c.x, c.z);
        EXPECT_EQ(gUpdateUnitDepthBias(&figure, c.base), c.expected);
        // The depth takes the offset before it is cut to whole units.
        EXPECT_GE(figure.mDepthValue, static_cast<float>(c.base + c.expected));
        EXPECT_LT(figure.mDepthValue, static_cast<float>(c.base + c.expected + 1));
    }
}

// At 9 the cell is one unit above the ground of 10 and adds nothing; at 8 it is two above and
// counts.
TEST_F(DepthBiasTest, ACellTwoAboveCountsOneDoesNot) {
    SetCameraYawDegrees(45);
    place(124, 126);
    SetCellHeight(9, 10, 9.0f + kLift);
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 0), 0);
    SetCellHeight(9, 10, 8.0f + kLift);
    // The half unit of movement makes the function probe again. At the old place it would keep the
    // result found for the lower cell.
    figure.mSetPosition(124.5f, 10.0f + kLift, 126.0f);
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 0), 65);
}

TEST_F(DepthBiasTest, TheProbesAreKeptWhileNothingMoves) {
    SetCameraYawDegrees(45);
    place(124, 126);
    SetCellHeight(9, 10, 5.0f + kLift);
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 0), 60);
    // The raised cell is gone now, so a result of 60 can come only from the kept probes, and the 0
    // after the turn only from new ones.
    ResetHeights(10.0f + kLift);
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 0), 60) << "same place, same quarter";
    SetCameraYawDegrees(135);
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 0), 0) << "a new quarter probes again";
}

TEST_F(DepthBiasTest, FlagsAndHiddenFigures) {
    SetCameraYawDegrees(45);
    place(124, 126);
    SetCellHeight(9, 10, 5.0f + kLift);
    gPutGameFlag(3599, 1);
    // The 80 is the base of 20 plus the 60 that this cell and place give in the table above.
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 20), 80);
    gPutGameFlag(2067, 1);
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 20), 60);
    EXPECT_EQ(figure.mDepthValue, 120.0f) << "the base becomes 60 too";
    // Flag 2067 would otherwise hold the base at 60 and hide the plain 20 expected next.
    gClearGameFlags();
    figure.mAnim->drawClass = 0;
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 20), 20) << "without its display flag only the base";
    figure.mClassWidth = 8.0f;
    EXPECT_EQ(gUpdateUnitDepthBias(&figure, 20), 40) << "a large figure stands 20 further out";
}

}  // namespace
