// The title's scene on the engine under the X server, from the sample's
// title animation: the objects made as the title makes them and played
// through its intro timeline, drawn and read back. The four menu rows show
// at their places, 43 pixels apart, the cursor's row under its highlight;
// moving the cursor moves the highlight with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/field/cursor/title_objects.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/screens/title/title.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/sample_pictures.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace title_scene_gpu_test {

class TitleGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({fixtures::SampleTitleRecord()})) return;
        cursortest::InstallFakeServices();
        saved = gTitleState();
        gTitleState() = {};
        gTitleCreateObjects();
        hooked = true;
    }
    void TearDown() override {
        if (hooked) {
            gTitleResetObjects();
            gTitleState() = saved;
            cursortest::RemoveFakeServices();
        }
        stopAnimated();
    }

    // The intro's timeline played to its end, with the cursor on `cursor`.
    void playIntro(int32_t cursor) {
        stcTitleState& t = gTitleState();
        t.mCursor = t.mPreviousCursor = cursor;
        for (int32_t frame = 0; frame <= 480; ++frame) {
            gTitleAnimate();
            anmStepAll();
        }
    }
    std::vector<gra_test::Texel> drawn() {
        for (int32_t i = 0; i < 4; ++i) anmStepAll();
        return frame([] { anmDrawAll(950.0f); });
    }

    // The row's letters: light texels in the row's band about the screen's
    // middle (x 400-560, the row's centre line +- 12).
    static int32_t Letters(const std::vector<gra_test::Texel>& pixels, int32_t row) {
        int32_t n = 0;
        const int32_t centre = fixtures::kSampleTitleRowTop + fixtures::kSampleTitleRowStep * row;
        for (int32_t y = centre - 12; y <= centre + 12; ++y) {
            for (int32_t x = 400; x < 560; ++x) {
                const tisk_test::Rgb c = at(pixels, x, y);
                n += c.r > 170 && c.g > 170;
            }
        }
        return n;
    }
    // The highlight's bar at the row: its right end (past every row's
    // letters) is blue.
    static bool Highlighted(const std::vector<gra_test::Texel>& pixels, int32_t row) {
        const int32_t centre = fixtures::kSampleTitleRowTop + fixtures::kSampleTitleRowStep * row;
        const tisk_test::Rgb c = at(pixels, 480 + fixtures::kSampleTitleBarWidth / 2 - 12, centre);
        return c.b > 150 && c.b > c.r + 80;
    }

    stcTitleState saved{};
    bool hooked = false;
};

TEST_F(TitleGpuTest, TheRowsShowAtTheirPlacesAndTheHighlightFollowsTheCursor) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    ASSERT_TRUE(hooked);
    playIntro(1);
    const auto start = drawn();
    for (int32_t row = 0; row < 4; ++row) {
        EXPECT_GT(Letters(start, row), 40) << "row " << row << " shows its letters";
    }
    EXPECT_NE(Letters(start, 0), Letters(start, 1)) << "New game and Load are words of their own";
    for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(Highlighted(start, row), row == 1) << row;

    // Down to Options: its highlight comes on, Load's goes off.
    stcTitleState& t = gTitleState();
    t.mPreviousCursor = 1;
    t.mCursor = 2;
    gTitleAnimate();
    const auto moved = drawn();
    for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(Highlighted(moved, row), row == 2) << row;
    EXPECT_GT(Letters(moved, 2), 40) << "the row's letters show through its highlight";
}

}  // namespace title_scene_gpu_test
