// The defeat reward lines as the player sees them, through the program's
// own wiring (gInstallGameHooks): two rewards of one action open two
// message windows centred on the screen, the first at y 194 and the second
// at y 272, drawn frame by frame by the popups' draw callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/field/unit/defeat_rewards.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

class RewardPopups : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        std::vector<stcTextureInfo> parts;
        for (int32_t id = 10321; id <= 10329; ++id) parts.push_back({id, 0, 0, 10, 6, 10, 6});
        setParts(parts);
        gClearDrawCallbacks();
        gResetEffectPopups();
        gSetGamePaused(0);
        gInstallGameHooks();
        gResetDefeatRewardLines();
        g_GameWork.money = 0;
    }
    void TearDown() override {
        for (int32_t i = 0; i < 1000 && gGetDrawCallbackCount() > 0; ++i) gRunDrawCallbacks();
        gResetEffectPopups();
        gResetDefeatRewardLines();
        gRemoveGameHooks();
        UiDrawTest::TearDown();
    }
    // The rectangles the window frame quads cover, one per window, top first.
    std::vector<ui_test::Quad> Windows() {
        font.glyphs.clear();
        gRunDrawCallbacks();
        std::vector<ui_test::Quad> quads = take();
        std::vector<ui_test::Quad> windows;
        for (const ui_test::Quad& q : quads) {
            if (q.depth != gUiDepth(6) || q.texture == nullptr) continue;
            auto joined = std::find_if(windows.begin(), windows.end(), [&](const ui_test::Quad& w) {
                return q.y >= w.y - 1 && q.y <= w.y + w.h + 1;
            });
            if (joined == windows.end()) {
                windows.push_back(q);
                continue;
            }
            const int32_t x1 = std::max(joined->x + joined->w, q.x + q.w);
            const int32_t y1 = std::max(joined->y + joined->h, q.y + q.h);
            joined->x = std::min(joined->x, q.x);
            joined->y = std::min(joined->y, q.y);
            joined->w = x1 - joined->x;
            joined->h = y1 - joined->y;
        }
        std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        return windows;
    }
};

TEST_F(RewardPopups, TwoRewardsOfOneActionShowCentredAt194And272) {
    gAddMoneyRewardLine(120);
    gAddMoneyRewardLine(80);
    EXPECT_EQ(g_GameWork.money, 200);
    gStepDefeatRewardLines();
    EXPECT_EQ(g_EffectMessageCount, 2);
    EXPECT_EQ(gGetRewardLineCount(), 0);
    for (int32_t i = 0; i < 11; ++i) Windows();  // opening
    const std::vector<ui_test::Quad> windows = Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].y, 194);
    EXPECT_EQ(windows[1].y, 272);
    for (const ui_test::Quad& w : windows) EXPECT_EQ(w.x + w.w / 2, 480) << "centred on the 960-wide screen";

    // While the windows show, further lines wait for them to go.
    gAddMoneyRewardLine(5);
    gStepDefeatRewardLines();
    EXPECT_EQ(gGetRewardLineCount(), 1);
}

}  // namespace
