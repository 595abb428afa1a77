// The result tally under an X server of its own: a won battle's tally over
// the game's own hooks (the battle gauge panel of the PC layer), stepped
// frame by frame through the battle task to t = 300 and confirmed by a key
// through the program's own input poll. The gauge's bar is a solid cell of
// texture 24 and every glyph of the money line a solid block, so the
// draining gauge and the counted money read back at chosen pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_roll_table.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/frame_gate.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

constexpr int32_t kMoneyRight = 338;
constexpr int32_t kMoneyY = 483;
constexpr int32_t kGaugeX = 48, kGaugeY = 90;
constexpr uint32_t kBarArgb = 0xFF30D040;

uint32_t TallyTextLanguage() { return 0; }

class TallyGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        tovSetTextLanguageQuery(TallyTextLanguage);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetTextFont(&font);
        gaugeTexture();
        cursortest::InstallFakeServices();
        gInstallGameHooks();
        gResetFrameGate();
        for (stcRolledItem& row : g_RolledItems) {
            row.item.mClear();
            row.kind = 1;
            row.value = 0;
        }
        g_GameWork.money = 0;
        g_GameWork.g_MapType = 0;
        driver = std::make_unique<fixtures::BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    }
    void TearDown() override {
        if (started) {
            driver.reset();
            gRemoveGameHooks();
            cursortest::ReleaseButtons();
            cursortest::RemoveFakeServices();
            gSetTextFont(nullptr);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            tovSetTextLanguageQuery(nullptr);
            g_DefeatCounts.battleMoney = 0;
            g_Bg.mImage = nullptr;
            picture.reset();
            if (animations) {
                anmReleaseAllPlayManagers();
                anmTerm();
            }
            g_Texture = nullptr;
            texture.reset();
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }
    // Texture 24 of one colour; the gauge's parts 10721-10735 each a cell of
    // it, the see-through frame (10732) and the other parts left out so that
    // only the bar and its cap show.
    void gaugeTexture() {
        std::vector<uint8_t> bytes;
        for (int32_t i = 0; i < 16 * 16; ++i) {
            bytes.insert(bytes.end(), {uint8_t(kBarArgb), uint8_t(kBarArgb >> 8), uint8_t(kBarArgb >> 16),
                                       uint8_t(kBarArgb >> 24)});
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 16, 16, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "TallyGauge", 0,
                                                                  false, false);
        ASSERT_TRUE(engine);
        texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engine.get());
        texture->mWidth = 16;
        texture->mHeight = 16;
        g_Texture = texture.get();
        rows = {{10733, 0, 0, 8, 8, 8, 8}, {10734, 0, 0, 8, 8, 8, 8}};
        gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == 24 ? g_Texture : nullptr; };
        sources.mGetText = [](int32_t) -> const char* { return ""; };
        gSetUiSources(sources);
    }
    // One game frame: the battle task, then the draw callbacks (the
    // banner's and the popups' own steps) as the game frame runs them.
    std::vector<gra_test::Texel> step() {
        return frame([this] {
            driver->Frame();
            gRunDrawCallbacks();
        });
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // The glyph block of the money line's n-th character from the right.
    static Rgb moneyCell(const std::vector<gra_test::Texel>& pixels, int n) {
        return at(pixels, kMoneyRight - battlegpu::kBlockGlyph * n + battlegpu::kBlockGlyph / 2, kMoneyY + 8);
    }
    // A point inside the gauge bar, `offset` pixels from its start.
    static Rgb barAt(const std::vector<gra_test::Texel>& pixels, int offset) {
        return at(pixels, kGaugeX + 77 + offset, kGaugeY + 48);
    }

    // A loose background picture of one colour, as the victory script loads.
    void backgroundPicture(uint32_t argb) {
        std::vector<uint8_t> bytes;
        for (int32_t i = 0; i < 8 * 8; ++i)
            bytes.insert(bytes.end(), {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)});
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 8, 8, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "TallyPicture",
                                                                  0, false, false);
        ASSERT_TRUE(engine);
        picture = std::make_unique<clsTovTexture>();
        picture->mAppendFrame(engine.get());
        picture->mWidth = 8;
        picture->mHeight = 8;
        g_Bg.mImage = picture.get();
    }
    // The animation players showing kind `kind` of file `file`.
    static std::vector<const clsAnimPlayManager*> players(int32_t file, int32_t kind) {
        std::vector<const clsAnimPlayManager*> found;
        for (const clsAnimPlayManager* m = g_AnmTableControl.mFirstManager(); m != nullptr;
             m = reinterpret_cast<const clsAnimPlayManager*>(m->links.next)) {
            if (m->entryId == file && m->animId == kind) found.push_back(m);
        }
        return found;
    }

    bool started = false;
    bool animations = false;
    std::unique_ptr<clsTovTexture> picture;
    battlegpu::BlockFont font;
    std::unique_ptr<fixtures::BattlePhaseDriver> driver;
    static inline clsTovTexture* g_Texture = nullptr;
    std::unique_ptr<clsTovTexture> texture;
    std::vector<stcTextureInfo> rows;
};

TEST_F(TallyGpu, TheGaugeDrainsAndTheMoneyCountsUpToTheConfirmation) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    stcBattleWork& w = g_BattleWork;
    w.endTimer = -1;
    w.tallyRowsShown = 0;
    w.tallyGaugeLevel = 3;
    w.tallyGaugeValue = 380;
    g_GameWork.bonusGaugeLevel = 3;
    g_GameWork.bonusGaugeFraction = 80;
    g_DefeatCounts.battleMoney = 3000;
    gSetBattlePhaseClear(BATTLE_PHASE_RESULT_TALLY);

    std::vector<gra_test::Texel> pixels;
    for (int32_t i = 0; i < 40 && w.endTimer == -1; ++i) pixels = step();
    ASSERT_EQ(w.endTimer, 0);
    for (int32_t i = 0; i < 400 && w.endTimer < 30; ++i) pixels = step();
    ASSERT_EQ(w.endTimer, 30) << "the clock runs once the banner is gone";
    // t = 30: the gauge at 3.42 (a bar of 42 x 1.197 = 50 pixels), the
    // money at 300: three digits.
    ASSERT_EQ(g_GameWork.bonusGaugeFraction, 42);
    const Rgb lit = barAt(pixels, 20);
    EXPECT_FALSE(near(lit, at(pixels, 900, 20))) << "the bar shows";
    EXPECT_FALSE(near(barAt(pixels, 70), lit)) << "the bar ends before 70 pixels";
    const Rgb glyph = moneyCell(pixels, 1);
    EXPECT_FALSE(near(glyph, at(pixels, 900, 20))) << "a digit of the money";
    EXPECT_TRUE(near(moneyCell(pixels, 3), glyph));
    EXPECT_FALSE(near(moneyCell(pixels, 4), glyph)) << "300: three digits";

    for (int32_t i = 0; i < 400 && w.endTimer < 300; ++i) pixels = step();
    ASSERT_EQ(w.endTimer, 300);
    EXPECT_EQ(g_GameWork.bonusGaugeLevel, 0);
    EXPECT_EQ(g_GameWork.bonusGaugeFraction, 0);
    EXPECT_FALSE(near(barAt(pixels, 20), lit)) << "the gauge is empty";
    EXPECT_TRUE(near(moneyCell(pixels, 4), glyph)) << "3000: four digits";
    EXPECT_EQ(w.tallyRowsShown, 4) << "rows 0..3 lit";

    pixels = step();
    EXPECT_EQ(w.endTimer, 300) << "waiting for the confirmation";
    cursortest::SetButtons({}, {{8, 2}});
    pixels = step();
    cursortest::ReleaseButtons();
    EXPECT_EQ(w.endTimer, 301);
    for (int32_t i = 0; i < 40 && fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++i) pixels = step();
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_RETURN_SELECT);
    EXPECT_EQ(g_GameWork.money, 3000);
}

// The tally opens with its animation (kind 7 of file 9001, held until
// something stops it) in the middle of the screen and shows the background
// picture the victory script loaded as a 516 x 516 square at (416, 16).
TEST_F(TallyGpu, TheTallyShowsItsAnimationAndTheBackgroundPicture) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // The animation library's pools, so that the animation has a player.
    anmInit();
    animations = true;
    stcBattleWork& w = g_BattleWork;
    w.endTimer = -1;
    w.tallyRowsShown = 0;
    w.tallyGaugeLevel = 0;
    w.tallyGaugeValue = 0;
    g_GameWork.bonusGaugeLevel = 0;
    g_GameWork.bonusGaugeFraction = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_RESULT_TALLY);

    std::vector<gra_test::Texel> pixels;
    for (int32_t i = 0; i < 40 && w.endTimer == -1; ++i) pixels = step();
    ASSERT_EQ(w.endTimer, 300) << "an empty gauge waits at once";
    const std::vector<const clsAnimPlayManager*> shown = players(9001, 7);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0]->position[0], 480.0f);
    EXPECT_FLOAT_EQ(shown[0]->position[1], 247.0f);
    EXPECT_FLOAT_EQ(shown[0]->position[2], 19.0f);
    // The picture the victory script has loaded by now.
    backgroundPicture(0xFF2040E0);
    if (HasFailure()) return;
    // The tally draws once banner 6 is gone.
    for (int32_t i = 0; i < 150; ++i) pixels = step();
    EXPECT_EQ(players(9001, 7).size(), 1u) << "no time limit";

    // Inside the square the picture shows (under the screen's dark veil),
    // beside it and above it it does not.
    const Rgb inside = at(pixels, 800, 300);
    EXPECT_GT(inside.b, inside.r + 60) << "the picture's blue";
    for (const auto& [x, y] : {std::pair{940, 300}, std::pair{800, 8}, std::pair{800, 538}}) {
        const Rgb outside = at(pixels, x, y);
        EXPECT_FALSE(near(outside, inside)) << x << ", " << y;
    }
    EXPECT_TRUE(near(at(pixels, 420, 20), inside)) << "its top left corner";
    EXPECT_TRUE(near(at(pixels, 928, 528), inside)) << "its bottom right corner";

    cursortest::SetButtons({}, {{8, 2}});
    pixels = step();
    cursortest::ReleaseButtons();
    for (int32_t i = 0; i < 40 && fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++i) pixels = step();
}

}  // namespace
