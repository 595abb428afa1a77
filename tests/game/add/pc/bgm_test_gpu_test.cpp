// The music test screen drawn under an X server of its own and read back at
// chosen pixels, from a harness (nothing in the game opens the screen): the
// rows of a music table of three named tracks with the cursor's arrow; a
// decide puts the playing track's name and time into the header, a cancel
// takes them out again, and a page shows no row past the count the screen
// stored as it opened.
// Every glyph is a light block; the window pictures (and the cursor's
// arrow) are absent, so the texts stand on the cleared screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/add/pc/bgm_test.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/settings/configmanager.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"
#include "tests/fixtures/input_backend.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/game/add/pc/bgm_test_world.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace bgm_test_gpu_test {

using tisk_test::Rgb;

constexpr int32_t kDecide = 8, kCancel = 7;

class BgmTestGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        backend.setForeground(g_WinTargetSystem->hWnd);
        config.mSetDefaultKeys();
        savedConfig = g_ConfigManager;
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(1);
        gPollInput();
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetTextFont(&font);
        gInstallGameHooks();
        std::vector<uint32_t> offsets;
        const std::vector<uint8_t> names = fixtures::MakeBgmStringArea({"OPENING", "HARBOUR", "STORM"}, &offsets);
        ASSERT_TRUE(world.start({{5, 100.0f, offsets[0], 48000 * 60},
                                 {7, 100.0f, offsets[1], 48000 * 30},
                                 {9, 100.0f, offsets[2], 48000 * 3}},
                                names));
    }
    void TearDown() override {
        if (started) {
            world.stop();
            gRemoveGameHooks();
            gSetTextFont(nullptr);
            gSetScriptedInputMode(0);
            g_ConfigManager = savedConfig;
        }
        if (fixtures::InOwnDisplay() && !IsSkipped()) {
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }
    // One frame of the screen with the buttons newly pressed.
    std::vector<gra_test::Texel> step(std::initializer_list<int32_t> buttons, int32_t reopen = 1) {
        for (int32_t b : buttons) gSetScriptedButton(b, 1, 0);
        gPollInput();
        return frame([reopen] { gBgmTestScreen(reopen); });
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // The middle of the first glyph cell of a text drawn at (x, y).
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }

    bool started = false;
    fixtures::FakeInputBackend backend;
    clsConfigManager config;
    clsConfigManager* savedConfig = nullptr;
    battlegpu::BlockFont font;
    bgm_test_world::BgmTestWorld world;
};

// Rows at (120, 166 + 28 i), the header's name at (120, 33) and time at
// (120, 61).
TEST_F(BgmTestGpu, TheRowsShowAndADecidedTrackFillsTheHeaderUntilItIsStopped) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<gra_test::Texel> pixels = step({}, 0);
    const Rgb background = at(pixels, 600, 480);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(near(glyph(pixels, 120, 166 + 28 * i), background)) << "row " << i;
    EXPECT_TRUE(near(glyph(pixels, 120, 166 + 28 * 3), background)) << "no row past the table's three";
    EXPECT_TRUE(near(glyph(pixels, 120, 33), background)) << "no name before a track plays";
    EXPECT_TRUE(near(glyph(pixels, 120, 61), background)) << "no time before a track plays";

    // Down to the second row and decide: it plays, and the header shows its
    // name and time.
    step({1});
    ASSERT_EQ(g_BgmTestCursor, 1);
    step({kDecide});
    ASSERT_EQ(g_BgmTestPlaying, 1);
    pixels = step({});
    EXPECT_FALSE(near(glyph(pixels, 120, 33), background)) << "the playing track's name";
    EXPECT_FALSE(near(glyph(pixels, 120, 61), background)) << "its play time";
    EXPECT_TRUE(near(glyph(pixels, 120 + 7 * battlegpu::kBlockGlyph, 33), background)) << "HARBOUR is seven long";

    step({kCancel});
    EXPECT_EQ(g_BgmTestPlaying, -1);
    pixels = step({});
    EXPECT_TRUE(near(glyph(pixels, 120, 33), background)) << "the name is gone with the music";
    EXPECT_TRUE(near(glyph(pixels, 120, 61), background)) << "and the time";
    EXPECT_FALSE(near(glyph(pixels, 120, 166 + 28), background)) << "the rows stay";

    // A table of four named rows put in place while the screen is open: the
    // page keeps to the count the screen stored as it opened.
    std::vector<uint32_t> offsets;
    const std::vector<uint8_t> names = fixtures::MakeBgmStringArea({"A", "B", "C", "D"}, &offsets);
    std::vector<uint8_t> longer = fixtures::MakeBgmTable(
        {{1, 100.0f, offsets[0], 1}, {2, 100.0f, offsets[1], 1}, {3, 100.0f, offsets[2], 1}, {4, 100.0f, offsets[3], 1}},
        names);
    stcPcTableSet four;
    ASSERT_EQ(four.mBgm.mBind(longer.data(), longer.size(), "bgm4"), PcTableBind::kBound);
    g_PcTables = &four;
    pixels = step({});
    g_PcTables = &world.tables;
    EXPECT_FALSE(near(glyph(pixels, 120, 166 + 28 * 2), background)) << "row 2 of the four";
    EXPECT_TRUE(near(glyph(pixels, 120, 166 + 28 * 3), background)) << "row 3 lies past the stored count";
}

}  // namespace bgm_test_gpu_test
