// The unit item and magic menus on the device, driven by scripted presses,
// read back at chosen pixels: the item menu's experience gauge, its list
// opened and an item equipped with the preview on it; the magic menu's
// information window with the range diagram of the magic under the cursor.
// Run on an X server of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/unit_item_menu.h"
#include "game/add/pc/unit_magic_menu.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/input_backend.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// Builds a small game state by hand, draws one menu frame per call to frame(), and checks both the
// pixels read back and the menu and roster state that frame left behind. SetUp binds one class row
// and one magic row, fills roster entry 0 and bag entry 0, and points the global configuration,
// input and UI sources at the fixture; TearDown undoes this. Outside its own display SetUp stops
// early, and the test body hands itself to RunCurrentTestOnOwnDisplay instead of drawing. Input
// has to be polled before the frame that should react to it.
constexpr Rgb kBackground = {64, 64, 64};

class UnitMenusGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        // The window handle is read through g_WinTargetSystem, so this has to follow
        // startPresentation.
        backend.setForeground(g_WinTargetSystem->hWnd);
        config.mSetDefaultKeys();
        savedConfig = g_ConfigManager;
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(1);
        gPollInput();
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        stcUiSources sources{};
        sources.mGetText = [](int32_t) -> const char* { return ""; };
        gSetUiSources(sources);
        // Built before gGetExpForLevel is asked for the two thresholds below.
        gBuildExpTable();
        // The rows live in a fixture member, so the bytes stay at one address until TearDown has
        // cleared the table bound to them.
        classRows = fixtures::MakePlainMember({fixtures::ClassGrowthRow(1, 100)});
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classRows.data(), classRows.size(), "char.dat"));
        // Magic 10 (learn id 10010): range 3 over a one-cell attack area.
        fixtures::RowBytes magic = fixtures::MagicRow(10, 2);
        fixtures::MagicAreaFields area;
        area.range = 3;
        area.attackArea = 1;
        fixtures::WithMagicArea(magic, area);
        magicRows = fixtures::MakePlainMember({magic});
        ASSERT_TRUE(gBindDataBase(&g_MagicDat, magicRows.data(), magicRows.size(), "magic.dat"));
        stcCharaRecord& c = g_GameWork.roster[0];
        c.mClear();
        std::snprintf(c.name, sizeof c.name, "Wearer");
        c.level = 5;
        // The mean of the thresholds for levels 5 and 6, which fills half of the gauge the item
        // test samples.
        c.exp = (gGetExpForLevel(0, 5) + gGetExpForLevel(0, 6)) / 2;
        c.linkPartner[0] = c.linkPartner[1] = -1;
        // Two slots but only the first filled: the magic test moves the cursor onto the empty
        // second one.
        c.classMagicSlots = 2;
        // The record holds the learn id 10010, not the row's own number 10.
        c.classMagic[0] = 10010;
        c.equippedPassiveSlots = 2;
        g_GameWork.rosterCount = 1;
        for (stcItemWork& i : g_GameWork.bag) i.mClear();
        g_GameWork.bag[0].itemId = 700;
        g_GameWork.bag[0].kind = 12;
        g_GameWork.bag[0].stat[2] = 30;
        // The count is kept by hand and has to agree with the single bag entry filled above.
        g_GameWork.g_ItemListCounts[0] = 1;
        g_FieldMenuState = {};
        g_FieldMenuChara = 0;
        // Set last, so that TearDown puts the globals back only after a SetUp that ran to its end.
        started = true;
    }
    void TearDown() override {
        if (started) {
            gSetScriptedInputMode(0);
            g_ConfigManager = savedConfig;
            gSetUiSources(stcUiSources{});
            g_CharacterDat.mClear();
            g_MagicDat.mClear();
            g_GameWork.roster[0].mClear();
            g_GameWork.rosterCount = 0;
            for (stcItemWork& i : g_GameWork.bag) i.mClear();
            g_GameWork.g_ItemListCounts[0] = 0;
            g_FieldMenuState = {};
        }
        // Mirrors the early returns of SetUp: where no device was brought up, there is none to
        // shut down.
        if (fixtures::InOwnDisplay() && !IsSkipped()) {
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }
    void press(int32_t button) { gSetScriptedButton(button, 1, 0); }
    // Compares channel by channel. Greys of 64 and 70 are near at the default 10 but not at 4, the
    // stricter limit the tests pass to tell two similar shades apart.
    static bool near(Rgb a, Rgb b, int tolerance = 10) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static bool reddish(Rgb c) { return c.r > 200 && c.g < 160 && c.b < 160; }

    fixtures::FakeInputBackend backend;
    clsConfigManager config;
    clsConfigManager* savedConfig = nullptr;
    std::vector<uint8_t> classRows, magicRows;
    bool started = false;
};

TEST_F(UnitMenusGpu, TheItemMenuShowsTheGaugeOpensItsListAndEquipsWithAPreview) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // The menu runs inside frame(), after the poll, so its state can be checked as soon as step
    // returns.
    auto step = [&](std::initializer_list<int32_t> buttons) {
        for (int32_t b : buttons) press(b);
        gPollInput();
        return frame([] { gUnitItemMenu(0, &g_GameWork.roster[0], nullptr); });
    };
    // Half-way to the next level: the gauge's fill runs from x 91 over
    // half of its 85 pixels, from y 160.
    const auto first = step({});
    // Half of 85 is about 42, so the fill ends near x 133: 96 lies inside it, and 170 lies in the
    // empty part, which ends at 176.
    const Rgb filled = at(first, 96, 162), empty = at(first, 170, 162);
    // The samples are compared with each other, not with fixed colours; a gauge wholly full or
    // wholly empty would fail.
    EXPECT_FALSE(near(filled, empty, 4)) << "the gauge's two halves";

    // The slot is chosen directly rather than by presses; it is the equip[1] checked below.
    g_FieldMenuState.mSlotCursor = 1;
    step({g_DecideButton});
    EXPECT_EQ(g_FieldMenuState.mMode, UNIT_ITEM_LIST);
    // The first frame that begins in list mode, drawn without a press; the preview is read after
    // it.
    step({});
    EXPECT_EQ(gUnitItemPreviewRecord().equip[1].itemId, 700) << "the preview wears the item under the cursor";
    // The preview wears the item on a separate record, so the character's own slot stays empty
    // until the second decide.
    EXPECT_EQ(g_GameWork.roster[0].equip[1].itemId, 0);
    step({g_DecideButton});
    EXPECT_EQ(g_GameWork.roster[0].equip[1].itemId, 700);
    // Equipping moves the item: it leaves the bag, and as the slot was empty nothing comes back in
    // its place.
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0);
    EXPECT_EQ(g_FieldMenuState.mMode, UNIT_ITEM_SLOTS);
}

TEST_F(UnitMenusGpu, TheMagicMenuShowsTheRangeDiagramOfTheMagicUnderTheCursor) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    gPollInput();
    const auto pixels = frame([] { gUnitMagicMenu(nullptr, 1, &g_GameWork.roster[0], nullptr); });
    // The window at (647, 36): the diagram's panel at (792, 101), cells of 7
    // on a pitch of 9, the user at column 5, row 11.
    auto cell = [&](int col, int row) { return at(pixels, 792 + 9 * col + 4, 101 + 9 * row + 4); };
    // The offset of 4 lands inside a 7 pixel cell, clear of the 2 pixel gap. Cell (5, 10) is read
    // at x 792 + 45 + 4 = 841, y 101 + 90 + 4 = 195.
    EXPECT_TRUE(reddish(cell(5, 10))) << "one above the user is in range";
    EXPECT_TRUE(reddish(cell(5, 8))) << "three above";
    EXPECT_TRUE(reddish(cell(4, 10))) << "a diagonal neighbour";
    EXPECT_FALSE(reddish(cell(5, 11))) << "the user's own cell";
    // Row 7 is 11 - 7 = 4 cells from the user, one more than the range of 3; row 8 above is the
    // last inside it.
    EXPECT_FALSE(reddish(cell(5, 7))) << "four above is out of range";
    EXPECT_FALSE(reddish(cell(0, 0)));
    // Without this, the corner's check for not being red would also pass if no panel had been
    // drawn.
    EXPECT_FALSE(near(cell(0, 0), kBackground, 4)) << "the panel darkens the grid";

    // A press moves the cursor to the empty second entry: no window, no
    // diagram.
    press(1);
    gPollInput();
    const auto after = frame([] { gUnitMagicMenu(nullptr, 1, &g_GameWork.roster[0], nullptr); });
    EXPECT_EQ(g_FieldMenuState.mListCursor[0], 1);
    // The same point as cell (5, 10), which was red in the first frame.
    EXPECT_FALSE(reddish(at(after, 792 + 9 * 5 + 4, 101 + 9 * 10 + 4)));
}

}  // namespace
