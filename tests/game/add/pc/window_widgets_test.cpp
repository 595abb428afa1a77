/*
 * Checks the drawing helpers by reading back what they queue: each test sets up parts, flags or a
 * frame count, runs one helper through the fixture's draw, and compares positions, sizes, colours
 * and counts of the quads and glyphs. The expected numbers depend on the part sizes given in SetUp
 * and on the test font's glyph widths, so a change to either moves them. The helpers also read
 * globals such as the play time, a texture and a game flag, which the fixture saves or clears
 * around each test. The gauge lengths and icon numbers are checked directly as well, without
 * drawing.
 */
#include "game/add/pc/window_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

// The widgets read back as the quads and glyphs they queue. Window frames
// are the nine parts of skin 0 (10 x 6 each); the arrows parts of texture 18.
class Widgets : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        // Parts need known sizes because the tests derive their expected coordinates from them:
        // the arrows are 64 wide, for example, so a centred one starts 32 left of the middle.
        std::vector<stcTextureInfo> parts;
        for (int32_t id = 10321; id <= 10329; ++id) parts.push_back({id, 0, 0, 10, 6, 10, 6});
        parts.push_back({10642, 0, 0, 64, 10, 64, 10});
        parts.push_back({10643, 0, 16, 64, 10, 64, 10});
        for (int32_t id = 10695; id <= 10720; ++id) parts.push_back({id, 0, 0, 40, 40, 40, 40});
        setParts(parts);
        // The tests overwrite the frame count and the texture, so both are kept here and put back
        // in TearDown before the base fixture is taken down.
        savedFrames = g_PlayTime.mTotalFrames;
        savedSys1 = g_Sys1ZttTexture;
        // Bar fills are later told from their frames by this texture, so it has to be a known one.
        g_Sys1ZttTexture = texture(40);
        gClearGameFlag(kFlagHideHelpBar);
    }
    void TearDown() override {
        gClearGameFlag(kFlagHideHelpBar);
        g_Sys1ZttTexture = savedSys1;
        g_PlayTime.mTotalFrames = savedFrames;
        UiDrawTest::TearDown();
    }
    // The quads and glyphs of one drawing.
    template <class Draw>
    std::pair<std::vector<ui_test::Quad>, std::vector<ui_test::Glyph>> draw(Draw&& d) {
        // The glyph list gathers across calls, so it is cleared before the drawing, to drop
        // earlier text, and again after the copy is made.
        font.glyphs.clear();
        d();
        auto quads = take();
        auto glyphs = font.glyphs;
        font.glyphs.clear();
        return {quads, glyphs};
    }
    uint32_t savedFrames = 0;
    clsTovTexture* savedSys1 = nullptr;
};

TEST_F(Widgets, AHelpBarTextShrinksFrom847Pixels) {
    // 83 x 10 + 4 x 4 = 846; 83 x 10 + 13 + 4 = 847.
    const std::string fits = std::string(83, 'a') + "iiii";
    // The two bytes C3 A9 are one UTF-8 character, 13 pixels wide. This string is shorter in bytes
    // than the other, 86 against 87, yet one pixel wider, so a measure by bytes would get it
    // wrong. The escape ends at the i, which is no hex digit.
    const std::string wide = std::string(83, 'a') + "\xC3\xA9i";
    struct Case {
        const std::string* text;
        int32_t step;  // between the first two glyphs
    };
    for (const Case& c : {Case{&fits, 10}, Case{&wide, 9}}) {
        const auto [quads, glyphs] = draw([&] { gDrawBottomHelpBar(c.text->c_str(), g_UiColorBase, 0); });
        ASSERT_GE(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].x, 60);
        EXPECT_EQ(glyphs[0].y, 485);
        EXPECT_EQ(glyphs[1].x - glyphs[0].x, c.step) << c.text->size();
    }
}

TEST_F(Widgets, Flag4093HidesTheBottomAndCommandBarsOnly) {
    gSetGameFlag(kFlagHideHelpBar);
    // The bars take different arguments, so each row wraps its call in a lambda without captures,
    // which converts to the plain function pointer.
    struct Case {
        const char* name;
        void (*drawIt)();
        bool drawn;
    };
    const Case cases[] = {
        {"bottom", [] { EXPECT_NE(gDrawBottomHelpBar("ab", g_UiColorBase, 0), 0); }, false},
        {"command", [] { gDrawCommandHelpBar(1); }, false},
        {"front", [] { gDrawBottomHelpBarFront("ab", g_UiColorBase); }, true},
        {"top", [] { gDrawTopHelpBar("ab", g_UiColorBase); }, true},
        {"at", [] { gDrawHelpBarAt("ab", 300, g_UiColorBase); }, true},
    };
    for (const Case& c : cases) {
        const auto [quads, glyphs] = draw(c.drawIt);
        EXPECT_EQ(!quads.empty(), c.drawn) << c.name;
    }
    gClearGameFlag(kFlagHideHelpBar);
    const auto [quads, glyphs] = draw([] { EXPECT_EQ(gDrawBottomHelpBar("ab", g_UiColorBase, 0), 0); });
    EXPECT_FALSE(quads.empty());
}

TEST_F(Widgets, ScrollArrowsStartThreePixelsInAndFadeOverThirtyTwoFrames) {
    struct Case {
        uint32_t frames;
        int32_t inset;
        uint32_t alpha;
    };
    const int32_t x = 100, y = 50, w = 300, h = 200;
    // The cycle repeats after 32 frames and the alpha loses 4 a frame. Frame 72 is 8 into its
    // cycle: 124 - 8 * 4 = 92. Frame 95 is the last of a cycle and reaches 0, and both arrows are
    // still queued then.
    for (const Case& c : {Case{64, 3, 124}, Case{94, 0, 4}, Case{72, 2, 92}, Case{95, 0, 0}}) {
        g_PlayTime.mTotalFrames = c.frames;
        const auto [quads, glyphs] = draw([&] { gDrawScrollArrowsUD(x, y, w, h, 1, 5, 10); });
        ASSERT_EQ(quads.size(), 2u) << c.frames;
        // The arrows are told apart by height on the screen, so the order in which they are queued
        // does not matter.
        const auto up = std::min_element(quads.begin(), quads.end(), [](auto& a, auto& b) { return a.y < b.y; });
        const auto down = std::max_element(quads.begin(), quads.end(), [](auto& a, auto& b) { return a.y < b.y; });
        EXPECT_EQ(up->x, x + w / 2 - 32);
        EXPECT_EQ(up->w, 64);
        // Both arrows move outwards as they fade. At frame 64 the up arrow starts at 50 + 3 = 53
        // and the down arrow ends at 250 - 3 = 247.
        EXPECT_EQ(up->y, y + c.inset) << c.frames;
        EXPECT_EQ(down->y + down->h, y + h - c.inset) << c.frames;
        // The alpha is the top byte of the colour.
        EXPECT_EQ(up->top >> 24, c.alpha) << c.frames;
    }
    // No up arrow at the top, no down arrow once the last row shows.
    struct Ends {
        int32_t top, visible, total;
        size_t arrows;
    };
    // The down arrow needs rows past the visible ones: 0 + 5 is below 10, while 5 + 5 reaches it.
    // The up arrow needs a first row above 0. A list that fits whole gets neither.
    for (const Ends& e : {Ends{0, 5, 10, 1}, Ends{5, 5, 10, 1}, Ends{0, 5, 5, 0}}) {
        const auto [quads, glyphs] = draw([&] { gDrawScrollArrowsUD(x, y, w, h, e.top, e.visible, e.total); });
        EXPECT_EQ(quads.size(), e.arrows) << e.top << " " << e.total;
    }
}

TEST_F(Widgets, GaugeFillsFollowTheirLengthRules) {
    static constexpr int32_t kGreen[4] = {32, 112, 48, 128};
    static constexpr int32_t kPair[8] = {0, 64, 128, 128, 0, 32, 64, 128};
    struct Case {
        const char* name;
        int kind;  // 0 bar, 1 thin bar, 2 gradient
        int64_t value, max;
        // A fill of 0 allows a frame without a filling, while -1 demands that not one quad is
        // queued, as with a maximum of 0.
        int32_t fill;  // -1: nothing at all
    };
    // Both bars fill w - 6 pixels, so half of 100 is 47 and twice the maximum is 188, past the
    // frame, as the bars are not capped. The gradient uses the full w and stops there. 1 of 1000
    // rounds down to 0 and is raised to 1 in the plain bar, but not in the thin one.
    const Case cases[] = {
        {"1 of 1000 fills a pixel", 0, 1, 1000, 1}, {"thin: nothing visible", 1, 1, 1000, 0},
        {"empty bar", 0, 0, 1000, 0},               {"empty thin bar", 1, 0, 1000, 0},
        {"past the frame", 0, 2000, 1000, 188},     {"gradient held to w", 2, 2000, 1000, 100},
        {"max 0 bar", 0, 5, 0, -1},                 {"max 0 thin", 1, 5, 0, -1},
        {"max 0 gradient", 2, 5, 0, -1},            {"half", 0, 500, 1000, 47},
    };
    for (const Case& c : cases) {
        const auto [quads, glyphs] = draw([&] {
            if (c.kind == 0) gDrawGaugeBar(10, 20, 20, 100, c.value, c.max, kGreen);
            if (c.kind == 1) gDrawThinGaugeBar(10, 20, 20, 100, c.value, c.max, kGreen);
            if (c.kind == 2) gDrawGradientGauge(10, 20, 20, 100, c.value, c.max, kPair);
        });
        if (c.fill < 0) {
            EXPECT_TRUE(quads.empty()) << c.name;
            continue;
        }
        int32_t fill = 0;
        for (const ui_test::Quad& q : quads) {
            // The gradient's quads are known by their height of 8, the bar fills by the texture
            // set in SetUp.
            const bool isFill = c.kind == 2 ? q.h == 8 : q.texture == texture(40);
            if (isFill) fill = q.w;
        }
        EXPECT_EQ(fill, c.fill) << c.name;
    }
}

// A damaged record's 64-bit value or maximum does not overflow the length
// (found by the character windows' fuzz target); ordinary values keep their
// lengths.
TEST(GaugeLengths, ExtremeValuesDoNotOverflow) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int32_t w;
        int64_t value, max, fill, gradient, thin;
    } cases[] = {
        {106, 50, 100, 50, 53, 50},
        {106, 1, 1000, 1, 1, 0},
        {265, kMin + 1, 1, kMin, kMin, kMin},
        {265, kMax, 1, kMax, 265, kMax},
        {265, kMin + 1, 2, kMin, kMin, kMin},
        {265, kMax, kMax, 259, 265, 259},
        {265, -9223372032559808512LL, kMax, -258, -264, -258},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gGaugeFillLength(c.w, c.value, c.max), c.fill) << c.value << " of " << c.max;
        EXPECT_EQ(gGradientGaugeLength(c.w, c.value, c.max), c.gradient) << c.value << " of " << c.max;
        EXPECT_EQ(gThinGaugeLength(c.w, c.value, c.max), c.thin) << c.value << " of " << c.max;
    }
}

TEST_F(Widgets, CommitteeIconsSkipNumberFifteen) {
    struct Case {
        int32_t n, part;
    };
    // Up to 14 the part is 10695 + n. Number 15 has no part and takes no place in the row, so from
    // 16 the part is 10694 + n: 16 gives 10710 and 26 gives 10720, the last one. Part 0 means that
    // nothing is drawn.
    for (const Case& c : {Case{0, 10695}, Case{14, 10709}, Case{15, 0}, Case{16, 10710}, Case{26, 10720}, Case{27, 0}}) {
        EXPECT_EQ(gCommitteeIconPart(c.n), c.part) << c.n;
        const auto [quads, glyphs] = draw([&] { gDrawCommitteeIcon(5, 5, 20, 40, 40, c.n); });
        EXPECT_EQ(quads.size(), c.part != 0 ? 1u : 0u) << c.n;
    }
    EXPECT_EQ(gCommandIconPart(4), 0) << "outside the command table";
    EXPECT_EQ(gCommandIconPart(24), 10825);
    EXPECT_EQ(gCommandNameTextId(21), 80501);
    EXPECT_EQ(gCommandHelpTextId(18), 40232);
}

TEST_F(Widgets, APiecesCommitteeIconIsTheOneItsRowNames) {
    // Committee 7 names icon 16 (part 10710); a null piece, a piece without
    // a row and a row naming icon 15 draw nothing.
    fixtures::CommitteeFields seven, blank;
    seven.id = 7;
    seven.icon = 16;
    blank.id = 9;
    blank.icon = 15;
    // Binds the two rows to the global committee table for this test. Id 8, used below, is in
    // neither row.
    game_test::BoundTable<clsDataBase<stcCommitteeDat>> rows{
        &g_CommitteeDat, fixtures::MakePlainMember({fixtures::LayoutCommitteeRow(seven), fixtures::LayoutCommitteeRow(blank)})};
    std::vector<stcTextureInfo> parts;
    // Part 10710 alone gets a source x of 80, so the quad's u shows which part was picked although
    // the icons have the same size.
    for (int32_t id = 10695; id <= 10720; ++id) parts.push_back({id, id == 10710 ? 80 : 0, 0, 40, 40, 40, 40});
    setParts(parts);
    stcLayoutPiece piece{};
    piece.id = 7;
    auto [quads, glyphs] = draw([&] { gDrawPieceCommitteeIcon(71, 33, 20, 40, 40, &piece); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x, 71);
    EXPECT_EQ(quads[0].y, 33);
    EXPECT_EQ(quads[0].w, 40);
    EXPECT_EQ(quads[0].u, 80) << "part 10710";
    for (const uint16_t id : {uint16_t{9}, uint16_t{8}}) {
        piece.id = id;
        EXPECT_TRUE(draw([&] { gDrawPieceCommitteeIcon(71, 33, 20, 40, 40, &piece); }).first.empty()) << id;
    }
    EXPECT_TRUE(draw([] { gDrawPieceCommitteeIcon(71, 33, 20, 40, 40, nullptr); }).first.empty());
}

TEST_F(Widgets, AnEmptyCaptionIsATwentyPixelFrameAt470) {
    const auto [quads, glyphs] = draw([] { gDrawTopCaption("", 35, g_UiColorBase); });
    ASSERT_FALSE(quads.empty());
    // The starting values lie far outside the screen, so the first quad replaces them and the loop
    // ends with the box around the whole frame.
    int32_t x0 = 10000, x1 = -10000, y0 = 10000, y1 = -10000;
    for (const ui_test::Quad& q : quads) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x + q.w);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y + q.h);
    }
    // With no text, 20 pixels of width remain, centred on x 480: 470 to 490. The frame starts 8
    // above the given y of 35.
    EXPECT_EQ(x0, 470);
    EXPECT_EQ(x1 - x0, 20);
    EXPECT_EQ(y0, 27);
    EXPECT_EQ(y1 - y0, 40);
}

}  // namespace
