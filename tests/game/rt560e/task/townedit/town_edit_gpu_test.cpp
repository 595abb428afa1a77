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
#include "game/rt560e/game/game/game_work.h"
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
        // The text rows in id order.
        if (!startScreen({{1, 0, ""},
                          {10003, 0, "YES"},
                          {10004, 0, "NO"},
                          {10017, 0, "CHANGES"},
                          {10415, 0, "HELP"},
                          {10601, 0, "EDIT"},
                          {10633, 0, "TEXTURE"},
                          {10636, 0, "UNITS"},
                          {10643, 0, "PARTS"},
                          {10646, 0, "MAPS"},
                          {10680, 0, "TOWN"},
                          {10681, 0, "CLEAR"},
                          {10682, 0, "ARRANGE"},
                          {10684, 0, "STORE"},
                          {10685, 0, "QUIT"},
                          {10699, 0, "ARE LOST"},
                          {10701, 0, "GROUND"},
                          {10702, 0, "PERSONS"},
                          {10705, 0, "OBJECTS"},
                          {10706, 0, "ALL"},
                          {10868, 0, "STORE THE TOWN"},
                          {10869, 0, "QUIT THE TOWN"},
                          {10871, 0, "CLEAR"},
                          {20049, 0, "STORED"},
                          {110996, 0, "RESIDENTS"},
                          {110997, 0, "NPCS"}}))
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

// The storing confirmation: its question and both rows drawn; yes stores the
// town into the game work's record and goes back to the main menu.
TEST_F(TownEditGpu, TheStoringConfirmationShowsItsRowsAndYesStoresTheTown) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTownEdit* e = editor.get();
    e->mState = kTownEditSaveConfirm;
    const stcTownRecord saved = g_GameWork.TownRecord;
    g_GameWork.TownRecord = stcTownRecord{};
    std::vector<gra_test::Texel> pixels = step([e] { e->mSaveConfirmStep(); });
    const Rgb background = at(pixels, 20, 520);
    // English: 428 wide from x 266.
    for (int y : {216, 244}) EXPECT_FALSE(near(glyph(pixels, 276, y), background)) << "line at " << y;
    EXPECT_FALSE(near(glyph(pixels, 454, 272), background)) << "YES";
    EXPECT_FALSE(near(glyph(pixels, 454, 300), background)) << "NO";
    step([e] { e->mSaveConfirmStep(); }, {{3, 2}});
    EXPECT_EQ(e->mConfirmCursor, 0);
    step([e] { e->mSaveConfirmStep(); }, {{g_DecideButton, 2}});
    EXPECT_EQ(e->mState, kTownEditMainMenu);
    EXPECT_EQ(e->mModified, 0);
    EXPECT_EQ(g_GameWork.TownRecord.mStored, 1);
    g_GameWork.TownRecord = saved;
}

// The clear menu's six rows drawn down the window; the last leads to the
// reset confirmation.
TEST_F(TownEditGpu, TheClearMenuShowsItsSixRows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTownEdit* e = editor.get();
    e->mState = kTownEditClearMenu;
    std::vector<gra_test::Texel> pixels = step([e] { e->mClearMenuStep(); });
    const Rgb background = at(pixels, 20, 520);
    for (int row = 0; row < 6; ++row)
        EXPECT_FALSE(near(glyph(pixels, 58, 69 + 28 * row), background)) << "row " << row;
    EXPECT_TRUE(near(glyph(pixels, 58, 69 + 28 * 6 + 20), at(pixels, 20, 300))) << "nothing under the window's rows";
    e->mClearCursor = 5;
    step([e] { e->mClearMenuStep(); }, {{g_DecideButton, 2}});
    EXPECT_EQ(e->mState, kTownEditResetConfirm);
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

// The main menu's eight rows; in a whole-map town the texture row is still
// shown but refused.
TEST_F(TownEditGpu, TheMainMenuDrawsItsRowsAndRefusesTheTextureRowForAWholeMap) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTownEdit* e = editor.get();
    e->mState = kTownEditMainMenu;
    e->mWholeMapMode = 0;
    std::vector<gra_test::Texel> pixels = step([e] { e->mMainMenuStep(); });
    const Rgb background = at(pixels, 600, 520);
    for (int32_t row = 0; row < 8; ++row)
        EXPECT_FALSE(near(glyph(pixels, 58, 69 + 28 * row), background)) << "row " << row;
    e->mWholeMapMode = 1;
    pixels = step([e] { e->mMainMenuStep(); });
    EXPECT_FALSE(near(glyph(pixels, 58, 69 + 28 * 2), background)) << "the texture row still shown";
    e->mMenuCursor = 2;
    step([e] { e->mMainMenuStep(); }, {{g_DecideButton, 2}});
    EXPECT_EQ(e->mState, kTownEditMainMenu) << "refused";
}

TEST_F(TownEditGpu, TheEntryMenuShowsItsTwoRows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTownEdit* e = editor.get();
    e->mState = kTownEditEntryMenu;
    std::vector<gra_test::Texel> pixels = step([e] { e->mEntryMenuStep(); });
    const Rgb background = at(pixels, 600, 300);
    EXPECT_FALSE(near(glyph(pixels, 710, 415), background)) << "EDIT";
    EXPECT_FALSE(near(glyph(pixels, 710, 443), background)) << "HELP";
    step([e] { e->mEntryMenuStep(); }, {{g_DecideButton, 2}});
    EXPECT_EQ(e->mState, kTownEditView);
}

}  // namespace town_edit_gpu_test
