/*
 * Runs message windows, notice rows and titled windows one update at a time and checks where they
 * are drawn, for how long, and what they hold meanwhile. A test makes popups, which register tasks
 * in the draw-callback table; frame() runs that table once and hands back what it drew, and Cover
 * turns a window's quads into one rectangle. The counts and the notice row flags are globals, so
 * they are reset before a test, and tasks still registered are run out after it. The text copy is
 * tested by itself, without drawing.
 */
#include "game/add/pc/effect_popups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

// The popups driven frame by frame as the game frame drives them: the draw
// callbacks run once a frame (the screen task has drawn before), the pause
// switch stops their counts. What a frame drew is read back as the queued
// quads and the glyphs of the recording font.
class PopupFrames : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        // The nine window frame parts of skin 0: 10 x 6 each.
        std::vector<stcTextureInfo> parts;
        for (int32_t id = 10321; id <= 10329; ++id) parts.push_back({id, 0, 0, 10, 6, 10, 6});
        setParts(parts);
        gClearDrawCallbacks();
        gResetEffectPopups();
        gSetGamePaused(0);
    }
    void TearDown() override {
        gSetGamePaused(0);
        // Every popup ends by itself within its count: let them all go.
        for (int32_t i = 0; i < 1000 && gGetDrawCallbackCount() > 0; ++i) frame();
        gResetEffectPopups();
        UiDrawTest::TearDown();
    }

    struct Frame {
        std::vector<ui_test::Quad> quads;
        std::vector<ui_test::Glyph> glyphs;
    };
    Frame frame() {
        font.glyphs.clear();
        gRunDrawCallbacks();
        Frame f{take(), font.glyphs};
        font.glyphs.clear();
        return f;
    }
    // The rectangle the quads of one depth cover; w 0 when there are none.
    static ui_test::Quad Cover(const std::vector<ui_test::Quad>& quads, uint32_t depth) {
        // Starts from inverted bounds so that the first match sets all four. Quads of 10 x 6 at
        // (460, 238) and (490, 300) give x 460, y 238, w 500 - 460 = 40 and h 306 - 238 = 68.
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (const ui_test::Quad& q : quads) {
            if (q.depth != gUiDepth(depth) || q.texture == nullptr) continue;
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x + q.w), y1 = std::max(y1, q.y + q.h);
        }
        ui_test::Quad out{};
        if (x0 == INT32_MAX) return out;
        out.x = x0, out.y = y0, out.w = x1 - x0, out.h = y1 - y0;
        return out;
    }
    static constexpr int32_t kBlue[4] = {16, 16, 64, 128};
};

TEST_F(PopupFrames, AnAutoSizedWindowIsCentredOnTheScreenAndSizedToItsLines) {
    ASSERT_EQ(gGetTextWidth("ab", 1.0f), 20) << "two 10-pixel glyphs";
    gEffectMessageWindow(-1, -1, -1, 2, 60, kBlue, "ab", "ab", 0);
    EXPECT_EQ(g_EffectPopupCount, 1);
    EXPECT_EQ(g_EffectMessageCount, 1);
    for (int32_t i = 0; i < 11; ++i) frame();  // opening
    const Frame open = frame();
    const ui_test::Quad window = Cover(open.quads, 6);
    // The width is 20 of text plus a 10-pixel part on each side, 40, so around the centre (480,
    // 272) x is 480 - 20 = 460. The height is two lines of 28 plus 6 above and below, 68, so y is
    // 272 - 34 = 238. The text starts inside the edges, at 460 + 10 and 238 + 6.
    EXPECT_EQ(window.x, 460);
    EXPECT_EQ(window.y, 238);
    EXPECT_EQ(window.w, 40);
    EXPECT_EQ(window.h, 68);
    ASSERT_FALSE(open.glyphs.empty());
    EXPECT_EQ(open.glyphs.front().x, 470);
    EXPECT_EQ(open.glyphs.front().y, 244);
    EXPECT_EQ(open.glyphs.back().y, 272) << "the second line 28 lower";
}

TEST_F(PopupFrames, TextsShowOnlyWhileElevenFramesHaveBeenShownAndElevenRemain) {
    struct Case {
        int32_t frames;
        int32_t framesWithText;
    };
    // With n frames shown before an update, text needs n to be at least 11 and at least 11 frames
    // to remain, which makes frames - 21 updates: none for 21, the single n = 11 for 22, and n =
    // 11 to 19, nine, for 30.
    for (const Case& c : {Case{21, 0}, Case{22, 1}, Case{30, 9}}) {
        gEffectMessageWindow(100, 100, 200, 1, c.frames, kBlue, "ab", nullptr, 0);
        int32_t withText = 0, drawn = 0;
        for (int32_t i = 0; i < 100 && g_EffectPopupCount > 0; ++i) {
            const Frame f = frame();
            if (!f.glyphs.empty()) ++withText;
            if (Cover(f.quads, 6).w > 0) ++drawn;
        }
        EXPECT_EQ(withText, c.framesWithText) << c.frames;
        EXPECT_EQ(drawn, c.frames) << c.frames << ": the frame is drawn for frames-total updates";
        EXPECT_EQ(g_EffectMessageCount, 0) << c.frames;
        EXPECT_EQ(gGetDrawCallbackCount(), 0) << c.frames << ": the task ended";
    }
}

TEST_F(PopupFrames, ADelayedWindowWaitsAndAPausedOneStandsStill) {
    gEffectMessageWindow(100, 100, 200, 1, 40, kBlue, "ab", nullptr, 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(frame().quads.empty()) << "update " << i;
    for (int32_t i = 0; i < 15; ++i) frame();
    const Frame before = frame();
    ASSERT_FALSE(before.glyphs.empty());
    gSetGamePaused(1);
    // The pause stops the count but not the drawing: 200 updates would otherwise have outlasted
    // the 40 frames.
    for (int32_t i = 0; i < 200; ++i) {
        const Frame paused = frame();
        ASSERT_EQ(paused.quads.size(), before.quads.size());
        ASSERT_EQ(paused.glyphs.size(), before.glyphs.size());
    }
    EXPECT_TRUE(gIsEffectPopupActive()) << "a paused popup never ends";
    gSetGamePaused(0);
}

TEST_F(PopupFrames, ASecondLineShowsBelowAOneLineWindow) {
    gEffectMessageWindow(100, 100, 200, 1, 40, kBlue, "ab", "ab", 0);
    for (int32_t i = 0; i < 11; ++i) frame();
    const Frame f = frame();
    const ui_test::Quad window = Cover(f.quads, 6);
    // The height follows the line count of 1 passed in, 28 + 12 = 40, and not the number of texts.
    // The second text still goes one line under the first, at 100 + 6 + 28 = 134.
    EXPECT_EQ(window.h, 40);
    ASSERT_FALSE(f.glyphs.empty());
    EXPECT_EQ(f.glyphs.back().y, 134) << "below the 40-pixel frame";
}

TEST_F(PopupFrames, NoticeRowsHoldTheirRowsAndTheThirteenthTakesNone) {
    for (int32_t i = 0; i < 12; ++i) gEffectNoticeRowAuto(0, "n", 0);
    for (int32_t row = 0; row < kNoticeRowCount; ++row) EXPECT_EQ(g_NoticeRowUsed[row], 1) << row;
    frame();  // the twelve advance one frame ahead of the thirteenth
    gEffectNoticeRowAuto(0, "late", 0);
    EXPECT_EQ(g_EffectPopupCount, 13);
    // Frame 91 of the first twelve ends them and frees their rows; the
    // thirteenth is still drawn, at y 27, and frees none when it ends.
    bool lateDrawn = false;
    // With the update above, these 90 make 91 for the first twelve but only 90 for the thirteenth,
    // which is therefore the one popup left.
    for (int32_t i = 0; i < 90; ++i) {
        for (const ui_test::Glyph& g : frame().glyphs) lateDrawn = lateDrawn || g.y == 27;
    }
    EXPECT_TRUE(lateDrawn);
    EXPECT_EQ(g_EffectPopupCount, 1);
    for (int32_t row = 0; row < kNoticeRowCount; ++row) EXPECT_EQ(g_NoticeRowUsed[row], 0) << row;
    // Row 0 is taken again while the thirteenth has one update to go; if its end freed a row it
    // never held, this notice could lose its own.
    gEffectNoticeRowAuto(0, "new", 0);
    EXPECT_EQ(g_NoticeRowUsed[0], 1);
    frame();
    EXPECT_EQ(g_EffectPopupCount, 1) << "the thirteenth ended";
    EXPECT_EQ(g_NoticeRowUsed[0], 1) << "and left the new notice its row";
}

TEST_F(PopupFrames, ANoticeEntersRestsAndLeavesInNinetyOneUpdates) {
    gEffectNoticeRow(59, 0, "n", 2);
    std::vector<int32_t> xs;
    std::vector<uint32_t> alphas;
    for (int32_t i = 0; i < 95 && g_EffectPopupCount > 0; ++i) {
        const Frame f = frame();
        ASSERT_EQ(f.glyphs.size(), 1u);
        xs.push_back(f.glyphs[0].x);
        const auto bar = std::find_if(f.quads.begin(), f.quads.end(), [](const auto& q) { return q.w == 960; });
        ASSERT_NE(bar, f.quads.end());
        alphas.push_back(bar->top);
        EXPECT_EQ(bar->y, 59);
    }
    ASSERT_EQ(xs.size(), 91u);
    // The text covers 912 pixels in 30 updates, from 960 to 48, rests for 30, and covers another
    // 912 on its way out to -864.
    EXPECT_EQ(xs[0], 960);
    EXPECT_EQ(xs[30], 48);
    EXPECT_EQ(xs[60], 48);
    EXPECT_EQ(xs[90], -864);
    // The bar's alpha is twice the fade on the 128 scale (the vertex holds it
    // doubled, in its top byte).
    EXPECT_EQ(alphas[0] >> 24, 0u);
    EXPECT_EQ(alphas[15] >> 24, 2u * 30);
    EXPECT_EQ(alphas[30] >> 24, 2u * 60);
    EXPECT_EQ(alphas[75] >> 24, 2u * 30);
    EXPECT_EQ(alphas[90] >> 24, 0u);
}

TEST_F(PopupFrames, StackedWindowsTakeTheSlotsInTurnAndWaveByThree) {
    struct Slot {
        int32_t y, wave;
    };
    // The fourth window returns to the first y with wave 1, and its delay of 120 x 1 updates
    // starts it after the 60 frames of the window already there.
    const Slot expected[] = {{246, 0}, {164, 0}, {82, 0}, {246, 1}};
    for (const Slot& e : expected) {
        int32_t y = 0, wave = 0;
        gGetEffectMessageSlot(&y, &wave);
        EXPECT_EQ(y, e.y);
        EXPECT_EQ(wave, e.wave);
        gEffectMessageWindow(-1, y, -1, 1, 60, kBlue, "ab", nullptr, 120 * wave);
    }
}

// The fault the reset generation mends: a reset while popups run set the
// counts to 0 and freed the rows, and the old popups, ending later, drove the
// counts below 0 and freed the rows that newer notices held.
TEST_F(PopupFrames, PopupsOlderThanAResetLeaveTheNewCountsAndRowsAlone) {
    gEffectNoticeRowAuto(0, "old", 0);
    gEffectMessageWindow(-1, 164, -1, 1, 30, kBlue, "old", nullptr, 0);
    frame();
    // The reset zeroes the counts and frees the rows but leaves the old tasks in the callback
    // table, so they run on beside the new ones.
    gResetEffectPopups();
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_NoticeRowUsed[0], 0);
    gEffectNoticeRowAuto(0, "new", 0);
    gEffectMessageWindow(-1, 164, -1, 1, 200, kBlue, "new", nullptr, 0);
    EXPECT_EQ(g_NoticeRowUsed[0], 1);
    // 95 updates outlast both notices (91 each) and the old window of 30, but not the new one of
    // 200. If the old window still counted itself out, the message count would be 0 here instead
    // of 1.
    for (int32_t i = 0; i < 95; ++i) frame();  // the old ones end (and the new notice)
    EXPECT_EQ(g_EffectMessageCount, 1) << "the new window still counts";
    EXPECT_EQ(g_EffectPopupCount, 1);
    EXPECT_TRUE(gIsEffectPopupActive());
    for (int32_t i = 0; i < 200; ++i) frame();
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_EffectMessageCount, 0);
}

TEST_F(PopupFrames, ATitledWindowDrawsItsBandAndTitleAndEndsAfterItsFrames) {
    gEffectTitledMessageWindow(-1, 164, -1, 2, 30, kBlue, "ti", "ab", "cd", 0);
    int32_t updates = 0;
    bool band = false;
    for (int32_t i = 0; i < 100 && g_EffectMessageCount > 0; ++i) {
        const Frame f = frame();
        ++updates;
        for (const ui_test::Quad& q : f.quads) band = band || (q.texture == nullptr && q.h == 28);
    }
    EXPECT_EQ(updates, 30);
    EXPECT_TRUE(band);
    EXPECT_EQ(g_EffectPopupCount, 0);
}

TEST_F(PopupFrames, ACharacterPopupAloneKeepsThePopupsActive) {
    // The counter is set by hand, with no task behind it, to show that it is read beside the popup
    // count and cleared by the same reset.
    g_EffectCharaPopupCount = 1;
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_TRUE(gIsEffectPopupActive());
    gResetEffectPopups();
    EXPECT_FALSE(gIsEffectPopupActive());
}

TEST_F(PopupFrames, AFullTableOrANullNoticeMakesNothing) {
    for (int32_t i = 0; i < kDrawCallbackCount; ++i) gRegisterDrawCallback([](void*) -> uint8_t { return 1; }, nullptr);
    gEffectMessageWindow(-1, -1, -1, 1, 60, kBlue, "ab", nullptr, 0);
    gEffectNoticeRowAuto(0, "n", 0);
    // A count raised or a row taken without a registered task would have nothing to give it back.
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_NoticeRowUsed[0], 0);
    // Room is made again so that the null text is the only reason left for the notice to be
    // refused.
    gClearDrawCallbacks();
    gEffectNoticeRow(31, 0, nullptr, 0);
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

TEST(PopupTexts, ALongTextIsCutWithinItsFieldAtACharacterBoundary) {
    struct Case {
        std::string text;
        size_t kept;
        bool reported;
    };
    const std::string e9 = "\xC3\xA9";
    // The longest text kept is 254 bytes and a terminator. The last case is 253 + 2 = 255 bytes; a
    // cut at 254 would keep the first byte of the two-byte character alone, so the cut moves back
    // to 253.
    const Case cases[] = {
        {std::string(254, 'a'), 254, false},
        {std::string(255, 'a'), 254, true},
        {std::string(400, 'a'), 254, true},
        {std::string(253, 'a') + e9, 253, true},  // the two-byte character would straddle the cut
    };
    for (const Case& c : cases) {
        char field[kEffectTextSize + 8];
        std::memset(field, 'x', sizeof field);
        testing::internal::CaptureStderr();
        gCopyPopupText(field, c.text.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::strlen(field), c.kept) << c.text.size();
        EXPECT_EQ(field[kEffectTextSize], 'x') << "nothing past the field";
        EXPECT_EQ(err.find("max > len") != std::string::npos, c.reported) << c.text.size();
    }
}

}  // namespace
