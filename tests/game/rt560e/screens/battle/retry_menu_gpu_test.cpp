// The retry menu under an X server of its own, with the program's hooks
// installed as the game installs them: on a random floor the battle's retry
// request opens the field menu's yes/no window over the field, which stays
// while the player has not answered and closes on "no". Every glyph is a
// solid block, read back against a frame of the field phase.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/battle/battle.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/battle/battle_hud_gpu.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace retry_menu_gpu_test {

using tisk_test::Rgb;

constexpr int32_t kDecide = 8;
// The window's texts: the question's four lines (10153-10156) and the two
// answers (10003, 10004), each as many glyphs as letters.
const char* RetryText(int32_t id) {
    if (id >= 10153 && id <= 10156) return "Retry";
    if (id == 10003) return "Yes";
    if (id == 10004) return "No";
    return "";
}
// Both windows are centred on 940: the question's lines, five glyphs wide,
// from x 435 + 10 at y 92 + 28 i; the answers, three glyphs wide, from
// x 449 + 10 at y 244 and 272.
constexpr int32_t kQuestionX = (940 - 5 * battlegpu::kBlockGlyph) / 2 + 10;
constexpr int32_t kAnswerX = (940 - 3 * battlegpu::kBlockGlyph) / 2 + 10;

class RetryMenuGpu : public battlegpu::BattleHudGpuTest {
protected:
    RetryMenuGpu() : BattleHudGpuTest(40) {}
    void prepareBattle() override {
        gInstallGameHooks();
        gSetTextFont(&font);
        stcUiSources sources = gGetUiSources();
        sources.mGetText = RetryText;
        gSetUiSources(sources);
        gSetGameFlag(3431);
    }
    void releaseBattle() override {
        gSetUiSources(stcUiSources{});
        gRemoveGameHooks();
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    }
    // The middle of the first glyph of a row.
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }
    static int distance(const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    // Whether the menu's rows show over the field: the first glyph of each
    // question line and of each answer differs from the field's frame.
    static int rowsShown(const std::vector<gra_test::Texel>& drawn, const std::vector<gra_test::Texel>& field) {
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            shown += distance(glyph(drawn, kQuestionX, 92 + 28 * i), glyph(field, kQuestionX, 92 + 28 * i)) > 40;
        for (int y : {244, 272}) shown += distance(glyph(drawn, kAnswerX, y), glyph(field, kAnswerX, y)) > 40;
        return shown;
    }
};

TEST_F(RetryMenuGpu, TheRetryMenuStaysUntilAnsweredAndNoClosesIt) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    // Every battle frame is a drawn frame: what it draws shows on it alone.
    auto step = [&] { return frame([&] { driver.Frame(); }); };
    const std::vector<gra_test::Texel> field = step();

    gRequestRetryMenu();
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    const std::vector<gra_test::Texel> opened = step();
    EXPECT_EQ(rowsShown(opened, field), 6) << "the question and both answers";
    for (int i = 0; i < 5; ++i) step();
    const std::vector<gra_test::Texel> waiting = step();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_RETRY_CHOICE) << "the menu waits for an answer";
    EXPECT_EQ(rowsShown(waiting, field), 6) << "and is still drawn";

    // The cursor opens on "no": decide closes the menu.
    cursortest::SetButtons({}, {{kDecide, 2}});
    step();
    cursortest::ReleaseButtons();
    const std::vector<gra_test::Texel> closed = step();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(rowsShown(closed, field), 0) << "nothing of the menu after it closed";
}

}  // namespace retry_menu_gpu_test
