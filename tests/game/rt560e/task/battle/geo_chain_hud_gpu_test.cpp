// The geo panel chain's HUD under an X server of its own: the battle task in
// the panel chain phase draws the panels changed so far and the chain level
// in a window at the top centre, every glyph a solid block, read back
// against a frame of the field phase and against each other.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/game/game_flags.h"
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

constexpr float kGround = -10.0f;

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

// A chain the battle plays for real, with the program's hooks: twelve panels
// of colour 0 in a row (cells 5-16 of row 5), a symbol of paint colour 2 on
// the first and one of paint colour 3 on the last, and a panel of colour 5
// far off, so the chain never clears the map. The first symbol broken as a
// hit breaks it queues the chain, which the idle field starts: its first
// event repaints the twelve panels one by one, a panel each, and breaks the
// second symbol, whose event at level 2 repaints them again, two panels
// each. Each frame of the chain its HUD shows, read back glyph by glyph, the
// panels changed so far and "x" and the level, as they stood when the frame
// began: up to 12 at x1, then on to 36 at x2; once the chain is over it is
// gone. Its glyphs are BarFont's bars, read back as the characters they are.
class GeoChainRunGpu : public GeoChainHudGpu {
protected:
    void prepareBattle() override {
        GeoChainHudGpu::prepareBattle();
        gInstallGameHooks();
        battlegpu::UseHudText(&bars);
        // Ground everywhere (a stand height above 0 is none).
        cursortest::ResetHeights(kGround);
        gClearCellMarkers();
        gClearAreaEffects();
        g_BattleWork.busyCountdown = g_BattleWork.effectBusy = 0;
    }
    void releaseBattle() override {
        for (clsCharacter& unit : g_BattleUnits) unit.mResetUnitState();
        gRemoveGameHooks();
        gClearCellMarkers();
        cursortest::ResetHeights();
        GeoChainHudGpu::releaseBattle();
    }
    // A geo symbol of class 4811 on the cell: its colour on the panel scale
    // and the colour it paints.
    clsCharacter* symbol(int32_t i, int32_t cx, int32_t cz, int16_t colour, int16_t paint) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 4811;
        r.classFamily = 481;
        r.classGroup = 48;
        r.level = 1;
        r.hp = r.stat[0] = 10;
        r.seatIndex = -1;
        clsCharacter& u = g_BattleUnits[i];
        u.mResetUnitState();
        u.mRecord = &r;
        u.mActive = u.mPresent = 1;
        u.mUnitIndex = int16_t(i);
        u.mSide = 1;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mCarriedBy = u.mCarrying = -1;
        u.mGeoColour = colour;
        u.mObjectPose = paint;
        u.mObjectVariant = 21;
        u.mClassHeight = 12.0f;
        u.mSetPosition(float(cx * 12 + 6), kGround, float(cz * 12 + 6));
        u.mGroundY = kGround;
        u.mVel[1] = u.mGravity = 0.0f;
        gSetUnitCellFromPosition(&u);
        return &u;
    }
    // The HUD's two lines as drawn.
    static std::pair<std::string, std::string> hud(const std::vector<gra_test::Texel>& pixels) {
        const auto lit = [&](int32_t x, int32_t y) {
            const Rgb c = at(pixels, x, y);
            return c.r > 160 && c.g > 160 && c.b > 160;
        };
        return {battlegpu::ReadBars(lit, kGeoChainHudX + 10, kGeoChainHudY + 6),
                battlegpu::ReadBars(lit, kGeoChainHudX + 10, kGeoChainHudY + 34)};
    }

    battlegpu::BarFont bars;
    std::vector<stcCharaRecord> records = std::vector<stcCharaRecord>(4);
};

TEST_F(GeoChainRunGpu, ARealChainShowsItsPanelsAndLevelAsItRuns) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    for (int32_t x = 5; x <= 16; ++x) gSetCellMarker(x, 5, 1);
    gSetCellMarker(30, 30, 6);
    gRebuildCellMarkers();
    clsCharacter* first = symbol(0, 5, 5, 4, 2);
    symbol(1, 16, 5, 6, 3);
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    const auto step = [&] { return frame([&] { driver.Frame(); }); };
    const std::vector<gra_test::Texel> field = step();
    EXPECT_EQ(hud(field).first, "") << "no HUD before the chain";

    gApplyFixedDamage(nullptr, first, first->mRecord->hp, 1, nullptr, -1);
    ASSERT_EQ(g_GeoEventCount, 1) << "the broken symbol queued the chain";

    std::vector<std::pair<std::string, std::string>> shown;
    int32_t chainFrames = 0;
    for (int32_t f = 0; f < 2000; ++f) {
        const bool inChain = fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_PANEL_CHAIN;
        const std::string panels = std::to_string(g_GeoPanelsChanged), level = "x" + std::to_string(g_GeoEventPos + 1);
        const std::vector<gra_test::Texel> pixels = step();
        if (!inChain) {
            if (chainFrames > 0) break;
            continue;
        }
        ++chainFrames;
        const auto read = hud(pixels);
        EXPECT_EQ(read.first, panels) << "frame " << chainFrames;
        EXPECT_EQ(read.second, level) << "frame " << chainFrames;
        if (shown.empty() || shown.back() != read) shown.push_back(read);
    }
    ASSERT_GT(chainFrames, 0) << "the chain ran";
    EXPECT_NE(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_PANEL_CHAIN) << "and ended";
    EXPECT_EQ(gGetCellMarkerKind(10, 5), 4) << "the row ends in the second symbol's colour";
    std::vector<std::pair<std::string, std::string>> expected;
    for (int32_t n = 0; n <= 12; ++n) expected.push_back({std::to_string(n), "x1"});
    for (int32_t n = 12; n <= 36; n += 2) expected.push_back({std::to_string(n), "x2"});
    // The frame that ends the chain draws the HUD once more, its level past
    // the last event's.
    expected.push_back({"36", "x3"});
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(hud(step()).first, "") << "the HUD goes with the chain";
}

}  // namespace geo_chain_hud_gpu_test
