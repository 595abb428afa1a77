// Task 49's quit confirmation and task 47's loading screen drawn under an X
// server of its own, as the program draws them (the PC layer's hooks
// installed as the game installs them, input through the program's own
// poll); every glyph is a solid block.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"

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
                          {10657, 0, "OBJECTS"},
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
                          {10715, 0, "PARTS"},
                          {10868, 0, "STORE THE TOWN"},
                          {10869, 0, "QUIT THE TOWN"},
                          {10871, 0, "CLEAR"},
                          {20049, 0, "STORED"},
                          {60027, 0, "%d/%d"},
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

// A block font whose blocks take the text's colour (128 full strength).
class ColourBlockFont : public battlegpu::BlockFont {
public:
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t, int32_t,
                    int32_t) const override {
        if (code == ' ') return;
        // The packed colour: blue, green, red, alpha from the top byte down.
        const auto byte = [colour](int32_t i) { return static_cast<uint32_t>(colour[i] & 0xFF); };
        const uint32_t packed = byte(2) << 24 | byte(1) << 16 | byte(0) << 8 | byte(3);
        tovDrawRect(x + 2, y + 2, static_cast<float>(depth) / 65535.0f, battlegpu::kBlockGlyph - 4, 16, packed, 0x1000,
                    0, 1);
    }
};

// The part and object counts of the lists' windows (upper right, the count
// on the second line) turn red once the town holds its 64 parts or its 32
// objects, and are white below.
TEST_F(TownEditGpu, TheCountsTurnRedAtSixtyFourPartsAndThirtyTwoObjects) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTownEdit* e = editor.get();
    ColourBlockFont colours;
    gSetTextFont(&colours);
    // The count line's glyphs (y 69 + 10) across the 236-wide window at
    // x 676: how many are red, how many white.
    const auto glyphs = [](const std::vector<gra_test::Texel>& pixels, int32_t* red, int32_t* white) {
        *red = *white = 0;
        for (int x = 676; x < 912; ++x) {
            const Rgb c = at(pixels, x, 79);
            if (c.r > 150 && c.g < 100 && c.b < 100) ++*red;
            if (c.r > 150 && c.g > 150 && c.b > 150) ++*white;
        }
    };
    const struct {
        const char* what;
        bool parts;
        int16_t count;
        bool red;
    } cases[] = {{"63 parts", true, 63, false},   {"64 parts", true, 64, true},
                 {"31 objects", false, 31, false}, {"32 objects", false, 32, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.parts) e->mRecord.mPartCount = c.count;
        else e->mObjectCount = c.count;
        const std::vector<gra_test::Texel> pixels =
            step([e, &c] { c.parts ? e->mDrawPartCount() : e->mDrawObjectCount(); });
        int32_t red = 0, white = 0;
        glyphs(pixels, &red, &white);
        if (c.red) {
            EXPECT_GT(red, battlegpu::kBlockGlyph * 3);
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_GT(white, battlegpu::kBlockGlyph * 3);
            EXPECT_EQ(red, 0);
        }
    }
    gSetTextFont(&font);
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
