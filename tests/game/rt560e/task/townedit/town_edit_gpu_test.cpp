// Task 49's quit confirmation and task 47's loading screen drawn under an X
// server of its own, as the program draws them (the PC layer's hooks
// installed as the game installs them, input through the program's own
// poll); every glyph is a solid block.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "tests/game/rt560e/task/screen_gpu_fixture.h"

namespace town_edit_gpu_test {

using tisk_test::Rgb;

class TownEditGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{1, 0, ""},
                          {10003, 0, "YES"},
                          {10004, 0, "NO"},
                          {10869, 0, "QUIT THE TOWN"},
                          {10017, 0, "CHANGES"},
                          {10699, 0, "ARE LOST"}}))
            return;
        editor = std::make_unique<clsTownEdit>();
        editor->mModified = 1;
        editor->mQuitReturnState = kTownEditMainMenu;
        editor->mState = kTownEditQuit;
        editor->mConfirmCursor = 1;
    }
    void TearDown() override {
        editor.reset();
        gStartFade(0, 0);
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }
    std::unique_ptr<clsTownEdit> editor;
};

TEST_F(TownEditGpu, TheQuitConfirmationShowsItsLinesAndRows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTownEdit* e = editor.get();
    std::vector<gra_test::Texel> pixels = step([e] { gTownEditQuitStep(e); });
    const Rgb background = at(pixels, 20, 520);
    // English: the window is 24 x 19 + 20 = 476 wide, from x 242.
    // (The first line at y 202 shares the window frame's top edge.)
    for (int y : {230, 258}) EXPECT_FALSE(near(glyph(pixels, 252, y), background)) << "line at " << y;
    EXPECT_FALSE(near(glyph(pixels, 454, 286), background)) << "YES";
    EXPECT_FALSE(near(glyph(pixels, 454, 314), background)) << "NO";
    // Up moves to yes, decide leaves: the window is gone with the state.
    step([e] { gTownEditQuitStep(e); }, {{3, 2}});
    EXPECT_EQ(e->mConfirmCursor, 0);
    step([e] { gTownEditQuitStep(e); }, {{g_DecideButton, 2}});
    EXPECT_EQ(e->mState, kTownEditLeave);
}

TEST_F(TownEditGpu, TheShipEditorShowsOnlyItsLoadingScreenWhileItsModelsLoad) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<gra_test::Texel> pixels = frame([] { PirateEditTask(0); });
    // The loading screen is black over the whole frame.
    for (const auto& p : {std::pair{20, 20}, std::pair{480, 272}, std::pair{940, 40}}) {
        const Rgb c = at(pixels, p.first, p.second);
        EXPECT_LT(c.r + c.g + c.b, 24) << p.first << ", " << p.second;
    }
    int32_t frames = 0;
    while (gPirateEditSceneLoaded() == 0 && frames < 100) {
        pixels = frame([] { PirateEditTask(1); });
        ++frames;
    }
    EXPECT_EQ(frames, 45);
    EXPECT_EQ(g_PirateEdit.mState, 0);
}

}  // namespace town_edit_gpu_test
