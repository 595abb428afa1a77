// The help mode icon, the reserved-area notice and the flash quad over the
// packet manager.

#include "game/rt560e/field/cells/damage_number_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

using ui_test::Quad;

// w and h fill both size pairs of the row. A test that must tell parts apart by the quads they
// produce gives each its own u.
stcTextureInfo Row(int32_t id, int32_t w, int32_t h, int32_t u = 0) { return {id, u, 0, w, h, w, h}; }

// The cases change the global g_HelpMode, so it goes back to 0 before the drawing fixture is taken
// down.
class HelpModeIcon : public ui_test::UiDrawTest {
protected:
    void TearDown() override {
        g_HelpMode = 0;
        UiDrawTest::TearDown();
    }
};

TEST_F(HelpModeIcon, EachModeItsIconPlaceAndSize) {
    std::vector<stcTextureInfo> parts;
    // Each part carries its icon's key as u, so the u of a drawn quad tells which icon was picked.
    for (int32_t key : {78, 87, 88, 107, 43}) {
        int32_t texture = 0, part = 0;
        ASSERT_TRUE(gFindIcon(key, &texture, &part)) << key;
        parts.push_back(Row(part, 40, 20, key));
    }
    // The rows were gathered in the order of the keys, which need not be that of their part ids;
    // the table is handed over ascending by id.
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.mId < b.mId; });
    setParts(parts);
    // The 40 x 20 part is expected at 50 x 25, 1.25 times its size, except in mode 3, where 0.6
    // times gives 24 x 12. Modes 3 and 4 also move away from the requested place (100, 200), by
    // (2, 0) and (4, 7).
    const struct {
        int32_t mode;
        int32_t key;
        int32_t x, y, w, h;
    } cases[] = {{0, 78, 100, 200, 50, 25}, {1, 87, 100, 200, 50, 25}, {2, 88, 100, 200, 50, 25},
                 {3, 107, 102, 200, 24, 12}, {4, 43, 104, 207, 50, 25}};
    for (const auto& c : cases) {
        g_HelpMode = c.mode;
        gDrawHelpModeIcon(100, 200, 20);
        const std::vector<Quad> quads = take();
        ASSERT_EQ(quads.size(), 1u) << c.mode;
        EXPECT_EQ(quads[0].u, c.key) << c.mode;
        EXPECT_EQ(quads[0].x, c.x) << c.mode;
        EXPECT_EQ(quads[0].y, c.y) << c.mode;
        EXPECT_EQ(quads[0].w, c.w) << c.mode;
        EXPECT_EQ(quads[0].h, c.h) << c.mode;
    }
    g_HelpMode = 7;  // no such mode
    gDrawHelpModeIcon(100, 200, 20);
    EXPECT_TRUE(take().empty());
}

// Two rectangles are set up but only the second has counter values, so the numbers shown prove
// which rectangle a cell was matched to.
class ReservedNotice : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        gSetWindowSkin(0);
        std::vector<stcTextureInfo> frame;
        for (int32_t i = 0; i < 9; ++i) frame.push_back(Row(10321 + i, 10, 6));
        setParts(frame);
        std::memset(gGetReservedAreaState(), 0, sizeof(stcReservedAreaState));
        // The first two numbers are the corner cell and the last two the extent, with the far edge
        // excluded: the first rectangle holds x 2 to 5 and z 3 to 4, the second x and z 20 to 21.
        g_ReservedRects[0] = {2, 3, 0, 4, 2};
        g_ReservedRects[1] = {20, 20, 0, 2, 2};
        stcReservedAreaState* state = gGetReservedAreaState();
        state->mEnabled = 1;
        state->mCount = 2;
        state->mRequired[1] = 5;
        state->mProgress[1] = 3;
        // The counter is a format from the data files: a conversion it has
        // no value for prints as it stands.
        mTexts = fixtures::MakeGameStringFile({{60451, 0, "%d of %d%s%n"}, {80464, 0, "Sealed"}});
        gLoadGameText(mTexts.data(), mTexts.size());
        gSetLanguageInfo(gGetLanguageInfo(), 0);
    }
    void TearDown() override {
        g_GameText.mRelease();
        std::memset(gGetReservedAreaState(), 0, sizeof(stcReservedAreaState));
        std::memset(g_ReservedRects, 0, sizeof g_ReservedRects);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        UiDrawTest::TearDown();
    }
    // A member, so the bytes outlive SetUp; TearDown releases the loaded text before this buffer
    // is destroyed.
    std::vector<uint8_t> mTexts;
};

TEST_F(ReservedNotice, NothingOutsideEveryRectangle) {
    // The second round repeats the same calls, so a miss must not leave anything behind that makes
    // the next call answer.
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(gDrawReservedAreaNotice(40, 40, 100), 0);
        // x 6 is 2 + 4, the first column outside; z 3 is inside, so only the x bound can reject
        // this cell.
        EXPECT_EQ(gDrawReservedAreaNotice(6, 3, 100), 0) << "just past the first";
    }
    // Off or disabled: nothing even inside.
    gGetReservedAreaState()->mNoticesOff = 1;
    // (2, 3) is the first rectangle's own corner. Each switch is put back before the next is
    // tried, so every refusal has a single cause.
    EXPECT_EQ(gDrawReservedAreaNotice(2, 3, 100), 0);
    gGetReservedAreaState()->mNoticesOff = 0;
    gGetReservedAreaState()->mEnabled = 0;
    EXPECT_EQ(gDrawReservedAreaNotice(2, 3, 100), 0);
    // A rectangle past the count holds no cell.
    gGetReservedAreaState()->mEnabled = 1;
    gGetReservedAreaState()->mCount = 1;
    EXPECT_EQ(gDrawReservedAreaNotice(21, 21, 100), 0);
    // Checked once at the end: this covers all the calls above, for window parts as well as for
    // text.
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(font.glyphs.empty());
}

TEST_F(ReservedNotice, InsideShowsTheCounterOfItsRectangle) {
    // Only the width depends on the text language; the left edge, the top and the height are the
    // same in every case.
    const struct {
        uint32_t textLanguage;
        int32_t width;
    } cases[] = {{0, 260}, {1, 260}, {2, 500}, {3, 284}, {5, 284}};
    for (const auto& c : cases) {
        gSetLanguageInfo(gGetLanguageInfo(), c.textLanguage);
        font.glyphs.clear();
        // The answer is the window's bottom edge: the requested y of 100 plus its height of 68. A
        // cell without a notice answers 0 instead.
        EXPECT_EQ(gDrawReservedAreaNotice(21, 20, 100), 168);
        const std::vector<Quad> quads = take();
        ASSERT_FALSE(quads.empty());
        int32_t left = 10000, right = -1, top = 10000, bottom = -1;
        for (const Quad& q : quads) {
            // Untextured quads are left out, so the extent measured is that of the textured window
            // parts alone.
            if (q.texture == nullptr) continue;
            left = std::min(left, q.x);
            right = std::max(right, q.x + q.w);
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y + q.h);
        }
        EXPECT_EQ(left, 48) << c.textLanguage;
        EXPECT_EQ(right - left, c.width) << c.textLanguage;
        EXPECT_EQ(top, 100);
        EXPECT_EQ(bottom - top, 68);
    }
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    font.glyphs.clear();
    // Another cell of the second rectangle, in its last row, this time to read the text.
    gDrawReservedAreaNotice(20, 21, 100);
    const std::vector<uint32_t> drawn = glyphCodes();
    // The caption is drawn before the counter, and the counter takes progress first, then the
    // required number: 3 and 5 from index 1.
    std::vector<uint32_t> expected = glyphCodesOf({"Sealed"});
    const std::vector<uint32_t> counter = glyphCodesOf({"3 of 5%s%n"});
    expected.insert(expected.end(), counter.begin(), counter.end());
    EXPECT_EQ(drawn, expected);
}

class ScreenFlashDraw : public ui_test::UiDrawTest {
protected:
    void TearDown() override {
        gStopScreenFlash();
        gSetGamePaused(0);
        UiDrawTest::TearDown();
    }
};

TEST_F(ScreenFlashDraw, OneQuadOverTheScreenWhileActive) {
    gStopScreenFlash();
    gStepScreenFlash();
    EXPECT_TRUE(take().empty());
    // An active flash draws a single untextured quad. Its size is checked as a minimum, so it may
    // reach past the 960 x 544 screen but must not leave a strip uncovered.
    g_ScreenFlash = {1, -40, 0, 0, -40, {100, 0, 0}};
    gStepScreenFlash();
    std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, nullptr);
    EXPECT_EQ(quads[0].x, 0);
    EXPECT_EQ(quads[0].y, 0);
    EXPECT_GE(quads[0].w, 960);
    EXPECT_GE(quads[0].h, 544);
    gSetGamePaused(1);
    // This record has nothing left to fade and would end on its next step. Paused, the step must
    // draw it without ending it; the same record then ends on the first step after the pause, and
    // that step draws no quad.
    g_ScreenFlash = {1, 0, 0, 0, 0, {0, 0, 0}};
    gStepScreenFlash();
    EXPECT_EQ(take().size(), 1u) << "paused: held, still drawn";
    gSetGamePaused(0);
    gStepScreenFlash();
    EXPECT_TRUE(take().empty()) << "a target of 0 ends it";
    EXPECT_EQ(g_ScreenFlash.mActive, 0);
}

}  // namespace
