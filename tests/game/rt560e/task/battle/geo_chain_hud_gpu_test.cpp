// The geo panel chain's HUD under an X server of its own: the battle task in
// the panel chain phase draws the panels changed so far and the chain level
// in a window at the top centre, every glyph a solid block, read back
// against a frame of the field phase and against each other.

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/rt560e/task/battle/battle_hud_gpu.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace geo_chain_hud_gpu_test {

using tisk_test::Rgb;

class GeoChainHudGpu : public battlegpu::BattleHudGpuTest {
protected:
    GeoChainHudGpu() : BattleHudGpuTest(40) {}
    void prepareBattle() override { g_GeoBlockMode = 0; }
    void releaseBattle() override {
        g_GeoPanelsChanged = g_GeoEventPos = g_GeoEventCount = g_GeoStepState = 0;
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    }
    // One battle frame in the phase with the chain's counters, read back.
    std::vector<gra_test::Texel> battleFrame(int32_t phase, int32_t panels, int32_t eventPos) {
        fixtures::BattlePhaseDriver driver(phase);
        g_GeoPanelsChanged = panels;
        g_GeoEventPos = eventPos;
        g_GeoEventCount = eventPos + 1;  // the chain is still running
        g_GeoStepState = 0;
        return frame([&] { driver.Frame(); });
    }
    // The middle of glyph n of the HUD's line (0 the panels, 1 the level).
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int line, int n) {
        return at(pixels, kGeoChainHudX + 10 + battlegpu::kBlockGlyph * n + battlegpu::kBlockGlyph / 2,
                  kGeoChainHudY + 6 + 28 * line + 10);
    }
    static int distance(const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
};

TEST_F(GeoChainHudGpu, ThePanelChainShowsItsPanelsAndLevelAtTheTopCentre) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const std::vector<gra_test::Texel> field = battleFrame(BATTLE_PHASE_FIELD, 12, 2);
    const std::vector<gra_test::Texel> two = battleFrame(BATTLE_PHASE_PANEL_CHAIN, 12, 2);
    const std::vector<gra_test::Texel> four = battleFrame(BATTLE_PHASE_PANEL_CHAIN, 1234, 2);
    const std::vector<gra_test::Texel> capped = battleFrame(BATTLE_PHASE_PANEL_CHAIN, 45678, 2);

    // "12" and "x3": two glyphs on each line, none after them.
    for (int line : {0, 1}) {
        for (int n : {0, 1}) EXPECT_GT(distance(glyph(two, line, n), glyph(field, line, n)), 40) << line << " " << n;
    }
    // "1234" fills four places; a count past 9999 shows as 9999, four too.
    EXPECT_GT(distance(glyph(four, 0, 3), glyph(two, 0, 3)), 40);
    EXPECT_GT(distance(glyph(capped, 0, 3), glyph(two, 0, 3)), 40);
    EXPECT_LE(distance(glyph(capped, 0, 4), glyph(two, 0, 4)), 6) << "no fifth digit";
    // Outside the window the field shows as before.
    for (const auto& [x, y] : {std::pair{kGeoChainHudX - 20, kGeoChainHudY + 30},
                               std::pair{kGeoChainHudX + kGeoChainHudWidth + 20, kGeoChainHudY + 30}}) {
        const Rgb a = at(two, x, y), b = at(field, x, y);
        EXPECT_LE(distance(a, b), 6) << x << "," << y;
    }
}

}  // namespace geo_chain_hud_gpu_test
