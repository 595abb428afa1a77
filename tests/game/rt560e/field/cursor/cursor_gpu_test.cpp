// The cell cursor under the X server: held down, the direction button steps
// it one cell a press; with the camera turned a quarter the same button
// walks it along the other map axis. The cursor's square is drawn straight
// on the screen (x as x, the height as y) so that a step along x shows as a
// move across the window, and the window is read back after each press.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/gra/gra_fixture.h"

namespace {

// On the X server the test run shares, presses went unanswered while the
// windows of other tests were opened beside this one (not so on a server of
// its own): the test runs again in a child process with an X server of its
// own.
class CursorGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({cursortest::RedCursorSquare()})) return;
        gClearModelSlots();
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(80, 80);
        for (int32_t z = 0; z < 80; ++z)
            for (int32_t x = 0; x < 80; ++x) g_HexMap.mSetCellHeight(x, z, 300.0f);
        gSetOption(16, 2);  // four frames a cell
    }
    void TearDown() override {
        if (started) {
            cursor.mReset();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            gSetOption(16, 0);
            cursortest::SetCameraYawDegrees(0);
        }
        stopAnimated();
    }

    // Presses the button once: the step's frames run and the last is read back.
    std::vector<gra_test::Texel> press(int32_t button) {
        cursortest::Hold({button});
        const int32_t frames = gMoveCursorByInput(&g_GameCamera, &cursor, false);
        // The step takes its ground from the stand height, which reads a
        // ground below 0 only; the square stays on the drawn line y = 300.
        cursor.mGroundY = 300.0f;
        cursortest::ReleaseButtons();
        for (int32_t i = 0; i < frames; ++i) {
            cursor.mUpdateDisplay(nullptr, 0);
            anmStepAll();
        }
        return frame([] { anmDrawAll(5120.0f); });
    }

    bool redAt(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = at(pixels, x, y);
        return c.r == 255 && c.g == 0 && c.b == 0;
    }

    clsCursor cursor;
};

TEST_F(CursorGpuTest, TheCursorStepsAlongTheAxisTheCameraTurnedItTo) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    cursor.mShow(2);
    ASSERT_NE(cursor.mAnim, nullptr);
    cursor.mAnim->screenMode = 1;
    const float startX = 12.0f * 40 + 6;
    cursor.mSetPosition(startX, 300.0f, 12.0f * 40 + 6);
    cursor.mGroundY = 300.0f;

    // Camera unturned: down-screen is toward smaller z, which the screen
    // does not show; the square stays.
    cursortest::SetCameraYawDegrees(0);
    std::vector<gra_test::Texel> pixels = press(1);
    EXPECT_FLOAT_EQ(cursor.mPos[0], startX);
    EXPECT_FLOAT_EQ(cursor.mPos[2], 12.0f * 39 + 6);
    EXPECT_TRUE(redAt(pixels, 486, 300));
    EXPECT_TRUE(redAt(pixels, 486 + 28, 300));
    EXPECT_FALSE(redAt(pixels, 486 - 40, 300));

    // A quarter turn: the same button walks toward smaller x, a cell (12
    // pixels here) a press.
    cursortest::SetCameraYawDegrees(90);
    for (int32_t step = 1; step <= 5; ++step) {
        pixels = press(1);
        const int x = 486 - 12 * step;
        EXPECT_FLOAT_EQ(cursor.mPos[0], startX - 12.0f * static_cast<float>(step)) << step;
        EXPECT_FLOAT_EQ(cursor.mPos[2], 12.0f * 39 + 6) << step;
        EXPECT_TRUE(redAt(pixels, x, 300)) << step;
        EXPECT_TRUE(redAt(pixels, x - 28, 300)) << step;
        EXPECT_FALSE(redAt(pixels, x + 36, 300)) << step;
    }
    EXPECT_EQ(cursor.mFacing, 90);
}

}  // namespace
