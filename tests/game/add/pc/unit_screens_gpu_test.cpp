// The bag and warehouse screen and the roster order screen on the device,
// driven by injected input and read back at chosen points: the position
// number follows a cursor move, a sort puts the rows in order, a used item
// whose fixture talk starts leaves its row, and a character dragged with the
// mouse changes places with the next. Names are glyphs of a one-page font
// ("A" green, "B" red); the number font's digits are cells of their own
// colour. Run on an X server of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/bag_warehouse_screen.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/roster_order_screen.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/add/pc/pc_glyph_font.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// Gives glyphs and digits known flat colours, so that text on the two screens can be recognised by
// counting pixels in a rectangle instead of comparing images. The fixture installs its own font,
// digit texture, item table, configuration and mouse behind the game's global pointers, and
// TearDown detaches them before destroying them. The tests fill the bag or roster, then call
// step(), which polls one frame of input and draws the screen with it. Mouse frames switch
// scripted input off first, and mouseIdle() turns it on again.
uint32_t DigitArgb(int32_t d) { return 0xFF000000u | uint32_t(40 + 20 * d) << 16 | uint32_t(200 - 15 * d) << 8 | 90u; }
// Digit 1 gives 60, 185, 90 and digit 3 gives 100, 155, 90. Neighbouring digits differ by 20 in
// red and 15 in green, more than the 8 that HasDigit allows.
Rgb DigitRgb(int32_t d) {
    const uint32_t c = DigitArgb(d);
    return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

class UnitScreensGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetWindowSkin(0);
        static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
        std::copy(kWhite, kWhite + 4, g_UiColorBase);
        // Made after startPresentation, since the texture is created through g_GraTexMgr.
        digits = digitTexture();
        stcUiSources sources{};
        // The lambda captures nothing, so it reaches the texture through the static s_Digits
        // rather than the owning member. Ids other than 1 get no texture.
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == 1 ? s_Digits : nullptr; };
        sources.mGetText = [](int32_t) -> const char* { return ""; };
        s_Digits = digits.get();
        gSetUiSources(sources);
        // Each entry starts at the x where digitTexture paints that digit: digit 3 is entry 10030,
        // at x 24.
        for (int32_t d = 0; d < 10; ++d) rows.push_back({10027 + d, 8 * d, 0, 8, 8, 12, 12});
        gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
        // The colours follow the order of the glyphs: A gets the one that Green counts, B the one
        // that Red counts.
        pc_test::LoadCellFont(folder.path(), font.get(), {fixtures::GlyphCode(U'A'), fixtures::GlyphCode(U'B')},
                              {0x28F03C, 0xF0283C});
        // Wraps the raw font pointer, so the font has to outlive it; TearDown resets the wrapper
        // first.
        glyphFont = std::make_unique<pc_test::GlyphFont>(font.get());
        gSetTextFont(glyphFont.get());
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(1);
        gPollInput();
        savedMouse = g_PcMouse;
        // The screens now read the fixture's own mouse, whose fields mouseAt writes directly.
        g_PcMouse = &mouse;
        mouse.mEnabled = 1;
        mouse.mUsable = 1;
        // Kinds 2, 3 and 24 fix the order expected after a sort: A, B, then the bell, whose name
        // is two green glyphs.
        items = fixtures::MakeItemTable({fixtures::ItemTableRow(200).kind(2).name("A"),
                                         fixtures::ItemTableRow(300).kind(3).name("B"),
                                         fixtures::ItemTableRow(2311).kind(24).name("AA")});
        ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
        g_FieldMenuState = {};
        started = true;
    }
    void TearDown() override {
        if (started) {
            // The scripts are reset before the data they were loaded from is freed.
            gResetScripts();
            script.mFreeData();
            for (stcItemWork& item : g_GameWork.bag) item.mClear();
            for (stcCharaRecord& c : g_GameWork.roster) c.mClear();
            g_GameWork.rosterCount = 0;
            g_GameWork.g_ItemListCounts[0] = 0;
            g_FieldMenuState = {};
            g_ItemDat.mClear();
            g_PcMouse = savedMouse;
            gSetScriptedInputMode(0);
            g_ConfigManager = nullptr;
            // The font, UI sources and texture table are detached from the game before the objects
            // behind them are destroyed.
            gSetTextFont(nullptr);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
            glyphFont.reset();
            font.reset();
            digits.reset();
            s_Digits = nullptr;
        }
        // Comes after the font and texture are released, so they go while the device is still up.
        if (fixtures::InOwnDisplay() && !IsSkipped()) {
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }

    // Paints an 80 by 8 strip of ten square cells; x / 8 is the digit whose colour a column takes.
    std::unique_ptr<clsTovTexture> digitTexture() {
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 80; ++x) {
                const uint32_t c = DigitArgb(x / 8);
                // Written low byte first, which gives the blue, green, red, alpha order of the
                // texture format: digit 1 becomes 5A B9 3C FF.
                bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            }
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 80, 8, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "Digits", 0,
                                                                  false, false);
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a texture.
        EXPECT_TRUE(engine);
        auto texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engine.get());
        texture->mWidth = 80;
        texture->mHeight = 8;
        return texture;
    }

    // One frame of input: the button newly pressed (-1 none), then the screen.
    template <class Screen>
    std::vector<gra_test::Texel> step(int32_t button, Screen screen) {
        if (button >= 0) gSetScriptedButton(button, 1, 0);
        gPollInput();
        // Released after the poll but before drawing: this frame still sees the press, and the
        // next poll finds the button up, so two steps with one button count as two presses.
        if (button >= 0) gSetScriptedButton(button, 0, 0);
        return frame(screen);
    }
    // Only prepares the state; the following step polls and draws with it. Position, events and
    // the moved flag persist until they are set again.
    void mouseAt(int32_t x, int32_t y, uint32_t events, bool moved) {
        gSetScriptedInputMode(0);
        mouse.mX = x;
        mouse.mY = y;
        mouse.mEvents = events;
        mouse.mMoved = moved ? 1 : 0;
    }
    // Leaves the pointer where it was and clears only the events and movement.
    void mouseIdle() {
        mouse.mEvents = 0;
        mouse.mMoved = 0;
        gSetScriptedInputMode(1);
    }

    // Green ("A") and red ("B") glyph pixels inside a rectangle.
    static int Green(const std::vector<gra_test::Texel>& pixels, int x0, int y0, int x1, int y1) {
        // The colours of digits 0 to 2 pass this test too, as 8 and 9 pass the one in Red, so the
        // rectangle has to keep clear of the position number.
        return Count(pixels, x0, y0, x1, y1, [](Rgb c) { return c.g > 150 && c.r < 90; });
    }
    static int Red(const std::vector<gra_test::Texel>& pixels, int x0, int y0, int x1, int y1) {
        return Count(pixels, x0, y0, x1, y1, [](Rgb c) { return c.r > 150 && c.g < 90; });
    }
    // The right and bottom edges are excluded: from 64 to 330 is 266 columns.
    template <class Test>
    static int Count(const std::vector<gra_test::Texel>& pixels, int x0, int y0, int x1, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += test(at(pixels, x, y)) ? 1 : 0;
        }
        return n;
    }
    // Needs more than 10 matching pixels, so a few blended edge pixels do not count as a digit.
    static bool HasDigit(const std::vector<gra_test::Texel>& pixels, int x0, int y0, int x1, int y1, int32_t d) {
        const Rgb want = DigitRgb(d);
        return Count(pixels, x0, y0, x1, y1, [&](Rgb c) {
                   return std::abs(c.r - want.r) <= 8 && std::abs(c.g - want.g) <= 8 && std::abs(c.b - want.b) <= 8;
               }) > 10;
    }

    // Static only so that the texture lambda can reach it; digits owns the texture.
    static inline clsTovTexture* s_Digits = nullptr;
    std::unique_ptr<clsTovTexture> digits;
    std::vector<stcTextureInfo> rows;
    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::unique_ptr<pc_test::GlyphFont> glyphFont;
    clsConfigManager config;
    clsPcMouse mouse;
    clsPcMouse* savedMouse = nullptr;
    std::vector<uint8_t> items;
    uint32_t savedLanguage = 0;
    bool started = false;
};

// The bag's row i: its name from x 64, 28 pixels a row from y 73.
constexpr int kRowX0 = 64, kRowX1 = 330;
// Rows 0, 1 and 2 give 77, 105 and 133. A check 20 pixels high ends at 97, before row 1 begins at
// 101, and starts below the position number read between y 45 and 65.
int RowY(int i) { return 73 + 28 * i + 4; }

// Follows one bag through a cursor move, a sort and a use, each step starting from the state the
// last one left.
TEST_F(UnitScreensGpu, TheBagMovesSortsAndUsesAnItemWhoseTalkStarts) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // "B" (kind 3) before "A" (kind 2), then the bell whose talk exists.
    ASSERT_EQ(g_GameWork.bag[0].mCreate(300, 0, 0), 0);
    ASSERT_EQ(g_GameWork.bag[1].mCreate(200, 0, 0), 0);
    ASSERT_EQ(g_GameWork.bag[2].mCreate(2311, 0, 0), 0);
    // Set by hand to match the three entries created above.
    g_GameWork.g_ItemListCounts[0] = 3;
    g_GameWork.itemSortMode = 0;
    fixtures::TalkRecord talk;
    // The key the bell, item 2311, looks for; without this talk the second decide would have
    // nothing to start.
    talk.keyA = 2711000;
    talk.code = fixtures::TalkStream().Line("A").EndWait().End().Bytes();
    const std::vector<uint8_t> talkDat = fixtures::WriteTalkDat({talk});
    static const uint8_t kNoScripts[8] = {};
    // The buffers have to be allocated at both sizes before they are filled, and mLoadData reads
    // them only once both are in place.
    ASSERT_TRUE(script.mAllocData(int32_t(sizeof kNoScripts), int32_t(talkDat.size())));
    std::memcpy(script.mScriptData, kNoScripts, sizeof kNoScripts);
    std::memcpy(script.mTalkData, talkDat.data(), talkDat.size());
    script.mLoadData();
    g_FieldMenuState.mState = FIELD_MENU_BAG;

    auto pixels = step(-1, [] { gBagWarehouseScreen(); });
    EXPECT_GT(Red(pixels, kRowX0, RowY(0), kRowX1, RowY(0) + 20), 20) << "row 0 shows B";
    EXPECT_GT(Green(pixels, kRowX0, RowY(1), kRowX1, RowY(1) + 20), 20) << "row 1 shows A";
    // The number shown counts from 1, while the cursor's row is 0.
    EXPECT_TRUE(HasDigit(pixels, 280, 45, 320, 65, 1)) << "position 1";

    // Two presses take the position from 1 through 2 to 3; only the second frame is examined.
    step(1, [] { gBagWarehouseScreen(); });
    pixels = step(1, [] { gBagWarehouseScreen(); });
    EXPECT_TRUE(HasDigit(pixels, 280, 45, 320, 65, 3)) << "two rows down: position 3";
    EXPECT_FALSE(HasDigit(pixels, 280, 45, 320, 65, 1));

    // Sorting swaps the first two rows. The bell is third before and after, so the cursor's
    // position 3 still means the bell for the decides below.
    pixels = step(9, [] { gBagWarehouseScreen(); });
    EXPECT_GT(Green(pixels, kRowX0, RowY(0), kRowX1, RowY(0) + 20), 20) << "sorted: A first";
    EXPECT_EQ(Red(pixels, kRowX0, RowY(0), kRowX1, RowY(0) + 20), 0);
    EXPECT_GT(Red(pixels, kRowX0, RowY(1), kRowX1, RowY(1) + 20), 20) << "then B";
    EXPECT_GT(Green(pixels, kRowX0, RowY(2), kRowX1, RowY(2) + 20), 20) << "the bell third";

    // Decided twice on the bell (position 3): its talk starts and it is spent.
    int32_t answer = 0;
    // The first decide answers 0 and starts nothing; the second answers 1, with the talk running.
    step(g_DecideButton, [&] { answer = gBagWarehouseScreen(); });
    EXPECT_EQ(answer, 0);
    step(g_DecideButton, [&] { answer = gBagWarehouseScreen(); });
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(script.mIsTalkActive());
    pixels = step(-1, [] { gBagWarehouseScreen(); });
    // The rows are not sorted again, so the spent item leaves a gap at its own place.
    EXPECT_EQ(Green(pixels, kRowX0, RowY(2), kRowX1, RowY(2) + 20), 0) << "the bell's row is empty";
    EXPECT_GT(Green(pixels, kRowX0, RowY(0), kRowX1, RowY(0) + 20), 20) << "A stays";
}

// Drives the roster order screen through press, hold and release, with one drawn frame for each.
TEST_F(UnitScreensGpu, ACharacterDraggedWithTheMouseChangesPlaces) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const char* names[3] = {"B", "A", "AA"};
    for (int32_t i = 0; i < 3; ++i) {
        stcCharaRecord& c = g_GameWork.roster[i];
        c.mClear();
        c.mMarkInUse();
        std::snprintf(c.name, sizeof c.name, "%s", names[i]);
        c.charaNumber = 101 + i;
        c.byte4448 = static_cast<uint8_t>(i);
        c.level = 5;
    }
    g_GameWork.rosterCount = 3;
    g_FieldMenuState.mState = FIELD_MENU_ROSTER_ORDER;
    g_FieldMenuState.mMode = 1;
    // The columns are measured from the menu's width, so the sampled area and the mouse points
    // move with it.
    const int a = gRosterOrderMenuWidth();
    const int x0 = a + 82, x1 = a + 400;
    auto rowY = [](int i) { return 73 + 29 * i + 2; };

    auto pixels = step(-1, [] { gRosterOrderScreen(); });
    EXPECT_GT(Red(pixels, x0, rowY(0), x1, rowY(0) + 22), 20) << "row 0 shows B";
    EXPECT_GT(Green(pixels, x0, rowY(1), x1, rowY(1) + 22), 20) << "row 1 shows A";

    // y 74 lies in the first row, which holds B.
    mouseAt(a + 150, 71 + 3, kMouseLeftPress, true);
    step(-1, [] { gRosterOrderScreen(); });
    // y 109 lies in the second row, whose name is sampled from y 104. The button is still held, so
    // this frame carries B over A's place.
    mouseAt(a + 150, 71 + 28 + 10, kMouseLeftHold, true);
    step(-1, [] { gRosterOrderScreen(); });
    // Let go at the same point without moving, so the drop uses the place reached while holding.
    mouseAt(a + 150, 71 + 28 + 10, kMouseLeftRelease, false);
    step(-1, [] { gRosterOrderScreen(); });
    mouseIdle();
    // Drawn with the mouse idle, so the read-back shows the settled order rather than a drag in
    // progress.
    pixels = step(-1, [] { gRosterOrderScreen(); });
    EXPECT_GT(Green(pixels, x0, rowY(0), x1, rowY(0) + 22), 20) << "A moved up";
    // No red may remain in row 0: B has moved, not been copied.
    EXPECT_EQ(Red(pixels, x0, rowY(0), x1, rowY(0) + 22), 0);
    EXPECT_GT(Red(pixels, x0, rowY(1), x1, rowY(1) + 22), 20) << "B dragged to row 1";
    // Confirms that the records themselves changed places, not just the drawn rows.
    EXPECT_EQ(std::string(g_GameWork.roster[1].name), "B");
}

}  // namespace
