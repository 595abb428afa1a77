// The character, icon, item and confirm popups and the banners, driven
// frame by frame with a pause switch as the game frame drives them: their
// geometry read back as queued quads and glyphs, their counters and slots,
// and the confirm window answered with the decide button.

#include "game/add/pc/effect_chara_popups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/add/pc/effect_banners.h"
#include "game/add/pc/effect_popups.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

constexpr int32_t kPopupBlue[4] = {16, 16, 64, 128};

// The counters, the slot mask and the callback table are globals that outlive a test, so a test
// starts from a reset, and TearDown runs its popups out before the next one begins.
class CharaPopupFrames : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        std::vector<stcTextureInfo> parts;
        for (int32_t id = 10321; id <= 10329; ++id) parts.push_back({id, 0, 0, 10, 6, 10, 6});
        setParts(parts);
        gClearDrawCallbacks();
        gResetEffectPopups();
        gResetEffectPopupCharas();
        gSetGamePaused(0);
    }
    void TearDown() override {
        // A waiting or paused popup does not advance, so the script count and the pause must both
        // be lifted first; otherwise the loop below would use up its 1000 passes with tasks still
        // registered.
        script.RunningCount = 0;
        gSetGamePaused(0);
        for (int32_t i = 0; i < 1000 && gGetDrawCallbackCount() > 0; ++i) frame();
        gResetEffectPopups();
        gResetEffectPopupCharas();
        gClearGameFlags();
        UiDrawTest::TearDown();
    }
    struct Frame {
        std::vector<ui_test::Quad> quads;
        std::vector<ui_test::Glyph> glyphs;
    };
    // One update of the registered tasks. The glyph list is cleared on both sides of the copy, so
    // a Frame holds just the glyphs of its own pass.
    Frame frame() {
        font.glyphs.clear();
        gRunDrawCallbacks();
        Frame f{take(), font.glyphs};
        font.glyphs.clear();
        return f;
    }
    // Joins the textured quads of one depth into their bounding rectangle; untextured fills are
    // left out. The returned quad is all zero when nothing matched, so a width of 0 means that no
    // window was drawn.
    static ui_test::Quad Cover(const std::vector<ui_test::Quad>& quads, uint32_t depth) {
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
    // A single popup without a model (kind 0), shown `frames` frames.
    static int32_t Chara(int32_t frames) {
        return gEffectCharaPopup(100, 50, 0, 0, 0, 0, 1.0f, 0, 2, kPopupBlue, "ab", "cd", 0, frames, 0);
    }
    // Finds the highest slot held, or -1 for an empty mask. That is the newest popup only while
    // slots have been filled upwards without a gap, so it is asked before any popup ends.
    static int16_t SlotOfNewest() {
        int16_t slot = -1;
        for (int32_t i = 0; i < kEffectCharaSlotCount; ++i)
            if (g_EffectCharaSlotMask & (1u << i)) slot = static_cast<int16_t>(i);
        return slot;
    }
};

TEST_F(CharaPopupFrames, ACommitteeIconPopupIsSizedToItsLongerTextAndTheIcon) {
    const std::string twenty(20, 'a');
    const std::string fifteen(15, 'b');
    ASSERT_EQ(gGetTextWidth(twenty.c_str(), 1.0f), 200);
    gEffectIconPopup(-1, 100, -1, kPopupBlue, 105, 0, twenty.c_str(), fifteen.c_str());
    EXPECT_EQ(g_EffectCharaPopupCount, 1);
    for (int32_t i = 0; i < 11; ++i) frame();
    const Frame open = frame();
    const ui_test::Quad window = Cover(open.quads, 6);
    // The longer text decides the width: 20 glyphs of 10 pixels are 200, and with 90 pixels to the
    // left of the text and 14 to its right the window is 304 wide.
    EXPECT_EQ(window.w, 304);
    EXPECT_EQ(window.x, (960 - 304) / 2);
    ASSERT_FALSE(open.glyphs.empty());
    EXPECT_EQ(open.glyphs.front().x, window.x + 90);
    // 121 updates in all, then the count falls.
    for (int32_t i = 0; i < 108; ++i) frame();
    EXPECT_EQ(g_EffectCharaPopupCount, 1);
    frame();
    EXPECT_EQ(g_EffectCharaPopupCount, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

TEST_F(CharaPopupFrames, ACharacterPopupWaitsHiddenWhileAScriptRuns) {
    script.RunningCount = 1;
    ASSERT_EQ(Chara(30), 1);
    // Fifty updates are more than the 31 this popup lives for, so it would have ended here if
    // waiting used up its frames.
    for (int32_t i = 0; i < 50; ++i) {
        const Frame f = frame();
        EXPECT_TRUE(f.quads.empty());
        EXPECT_TRUE(f.glyphs.empty());
    }
    EXPECT_EQ(g_EffectCharaPopupCount, 1);
    script.RunningCount = 0;
    int32_t drawn = 0;
    while (gGetDrawCallbackCount() > 0 && drawn < 100) {
        frame();
        ++drawn;
    }
    EXPECT_EQ(drawn, 31) << "frames total + 1 updates once the script has ended";
    EXPECT_EQ(g_EffectCharaPopupCount, 0);
}

TEST_F(CharaPopupFrames, APausedPopupStandsStill) {
    ASSERT_EQ(Chara(30), 1);
    gSetGamePaused(1);
    // A hundred updates against a life of 31: the task is still there only because the pause stops
    // its count.
    for (int32_t i = 0; i < 100; ++i) frame();
    EXPECT_EQ(gGetDrawCallbackCount(), 1);
    gSetGamePaused(0);
}

TEST_F(CharaPopupFrames, PopupsEndingOutOfOrderNeverShareASlot) {
    ASSERT_EQ(Chara(20), 1);
    const int16_t first = SlotOfNewest();
    ASSERT_EQ(Chara(200), 1);
    const int16_t second = SlotOfNewest();
    for (int32_t i = 0; i < 25; ++i) frame();
    ASSERT_EQ(g_EffectCharaPopupCount, 1) << "the first has ended";
    ASSERT_EQ(Chara(50), 1);
    // One popup is left but it holds the second slot, so a slot number taken from the count would
    // land on it. The new popup has to take the freed bit instead, which gives the mask the same
    // two bits as before.
    EXPECT_EQ(g_EffectCharaSlotMask, (1u << first) | (1u << second));
    // A pair takes the two lowest free slots; with 31 held it is refused.
    for (int32_t i = 0; i < 28; ++i) ASSERT_EQ(Chara(50), 1);
    // No update runs while the slots fill, so nothing ends in between: 2 + 28 = 30 single popups,
    // and the pair brings the count to the full 32.
    EXPECT_EQ(g_EffectCharaPopupCount, 30);
    EXPECT_EQ(gEffectCharaPairPopup(-1, 50, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f, 0, 1, kPopupBlue, "a", "", 0, 30), 1);
    EXPECT_EQ(g_EffectCharaPopupCount, 32);
    EXPECT_EQ(Chara(50), 0);
    gEffectIconPopup(-1, 50, -1, kPopupBlue, 200, 0, "a", "b");
    EXPECT_EQ(g_EffectCharaPopupCount, 32);
}

TEST_F(CharaPopupFrames, AnItemPopupOfAnEmptyItemMakesNothing) {
    stcItemWork item;
    gEffectItemPopup(-1, -1, 60, kPopupBlue, "t", &item, 0);
    gEffectItemPopup(-1, -1, 60, kPopupBlue, "t", nullptr, 0);
    gEffectItemLinePopup(-1, -1, -1, 1, 60, kPopupBlue, "t", &item, 0);
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_EffectMessageCount, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

TEST_F(CharaPopupFrames, AnItemPopupIsDrawnForItsFrames) {
    stcItemWork item;
    item.itemId = 1001;
    std::snprintf(item.name, sizeof item.name, "%s", "sword");
    gEffectItemPopup(-1, -1, 40, kPopupBlue, "taken", &item, 0);
    EXPECT_EQ(g_EffectPopupCount, 1);
    EXPECT_EQ(g_EffectMessageCount, 1);
    int32_t updates = 0;
    while (gGetDrawCallbackCount() > 0 && updates < 100) {
        const Frame f = frame();
        if (updates == 20) {
            EXPECT_EQ(Cover(f.quads, 6).y, 238);
        }
        ++updates;
    }
    // An item popup takes 40 updates for 40 frames, whereas a character popup takes one more than
    // its frames.
    EXPECT_EQ(updates, 40);
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_EffectMessageCount, 0);
}

TEST_F(CharaPopupFrames, BannerThreeKeepsItsCountUnderTheSuppressFlagWithoutAnimation) {
    gSetGameFlag(kBannerSuppressFlag);
    gEffectBanner(3, 4);
    EXPECT_EQ(g_EffectPopupCount, 1);
    EXPECT_EQ(gGetDrawCallbackCount(), 1) << "no animation task under the flag";
    int32_t updates = 0;
    while (gGetDrawCallbackCount() > 0 && updates < 50) {
        frame();
        ++updates;
    }
    EXPECT_EQ(updates, 5) << "the delay, then its first update (frames -1)";
    EXPECT_EQ(g_EffectPopupCount, 0);
}

std::vector<int32_t> g_BannerSounds;
void RecordBannerSound(int32_t number, int32_t) { g_BannerSounds.push_back(number); }

TEST_F(CharaPopupFrames, OnlyBannerThreePlaysItsSoundAndTheSuppressFlagKeepsIt) {
    // Effect 74 sounds when banner 3 is made, with or without its animation;
    // the other banners play nothing.
    struct Case {
        int32_t index;
        bool suppressed;
        std::vector<int32_t> sounds;
    };
    const Case cases[] = {
        {3, true, {74}}, {3, false, {74}}, {0, true, {}}, {1, true, {}}, {2, false, {}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so a flag set for the first would still be on for the
        // second.
        gClearGameFlags();
        if (c.suppressed) gSetGameFlag(kBannerSuppressFlag);
        g_BannerSounds.clear();
        // The hook stands only around the call that makes the banner, so the list holds the sounds
        // of the making and not those of later updates.
        gSetSeByIdPlayedHook(RecordBannerSound);
        gEffectBanner(c.index, 0);
        gSetSeByIdPlayedHook(nullptr);
        EXPECT_EQ(g_BannerSounds, c.sounds) << "banner " << c.index << (c.suppressed ? " under the flag" : "");
        for (int32_t i = 0; i < 1000 && gGetDrawCallbackCount() > 0; ++i) frame();
        gResetEffectPopups();
    }
}

TEST_F(CharaPopupFrames, ABannerHoldsTheCountForItsDelayAndFrames) {
    gSetGameFlag(kBannerSuppressFlag);
    gEffectBannerDelayed(0, 6);
    int32_t updates = 0;
    while (gGetDrawCallbackCount() > 0 && updates < 500) {
        EXPECT_EQ(g_EffectPopupCount, 1);
        frame();
        ++updates;
    }
    // 111 updates: 6 of delay, 104 for banner 0 and the last one that ends it.
    EXPECT_EQ(updates, 6 + 104 + 1);
    EXPECT_EQ(g_EffectPopupCount, 0);
    gEffectBanner(12, 0);
    gEffectBannerDelayed(22, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

class ConfirmWindow : public pc_test::PcScreenTest {};

TEST_F(ConfirmWindow, AConfirmOverAnotherPopupLeavesTheCountersAtZero) {
    gEffectMessageWindow(-1, -1, -1, 1, 30, kPopupBlue, "ab", nullptr, 0);
    // The 20 frames given here do not end the window by themselves; the message of 30 frames is
    // the only one to go during the 300 updates.
    gEffectConfirmWindowAuto(-1, -1, 20, kPopupBlue, "ok?", nullptr, 0);
    EXPECT_EQ(g_EffectPopupCount, 2);
    EXPECT_EQ(g_EffectMessageCount, 2);
    // It never ends unconfirmed.
    for (int32_t i = 0; i < 300; ++i) gRunDrawCallbacks();
    EXPECT_EQ(g_EffectPopupCount, 1);
    EXPECT_EQ(g_EffectMessageCount, 1);
    EXPECT_TRUE(gIsEffectPopupActive());
    // A click beside the label does nothing.
    mouseAt(5, 5, 1, false);
    gRunDrawCallbacks();
    // The mouse is put back to rest so that the click is not seen again while the button is
    // tested.
    mouseIdle();
    EXPECT_EQ(gGetDrawCallbackCount(), 1);
    // The press must be polled before the update that reads it, and it is released after that one
    // update, so the closing runs on without the button held.
    press(g_DecideButton);
    poll();
    gRunDrawCallbacks();
    gSetScriptedButton(g_DecideButton, 0, 0);
    poll();
    for (int32_t i = 0; i < 9; ++i) gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 1) << "it closes over 10 updates";
    gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_EffectMessageCount, 0);
    EXPECT_FALSE(gIsEffectPopupActive());
}

// While a character popup shows the player's keys do nothing (scripted
// input is on); while it waits for a script it leaves the input alone, and
// when it ends the keys act again.
TEST_F(CharaPopupFrames, ACharacterPopupHoldsThePlayersInputWhileItShows) {
    // Starting from 0 makes sure that a 1 read later was set by the popup.
    gSetScriptedInputMode(0);
    script.RunningCount = 1;
    ASSERT_EQ(Chara(30), 1);
    frame();
    EXPECT_EQ(gIsScriptedInput(), 0) << "waiting for the script";
    script.RunningCount = 0;
    frame();
    EXPECT_EQ(gIsScriptedInput(), 1);
    // The check stands before the update and so sees the state the previous one left: the input is
    // held until the task is gone.
    for (int32_t i = 0; i < 100 && gGetDrawCallbackCount() > 0; ++i) {
        EXPECT_EQ(gIsScriptedInput(), 1) << i;
        frame();
    }
    ASSERT_EQ(gGetDrawCallbackCount(), 0);
    EXPECT_EQ(gIsScriptedInput(), 0);
}

}  // namespace
