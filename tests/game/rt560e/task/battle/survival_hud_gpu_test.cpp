// The survival run's clock on the battle screen, under an X server of its
// own: the battle task in the field phase draws the HUD at (480, 272) with
// the clock digits of texture 28, each digit and the separator a quad of its
// own colour in a fixture sheet. The window is read back after a frame with
// the run and after the same frame without it: each digit's place shows the
// colour of the digit the clock holds, laid over what was there before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// Digits 0-9 and the separator: one colour each (RGB), all far apart.
constexpr uint32_t kClockColours[11] = {
    0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFF8000, 0x8000FF, 0x00FF80, 0xFFFFFF, 0x804000,
};
constexpr int32_t kClockTexture = 28;
constexpr int32_t kFirstDigitPart = 10804;
constexpr int32_t kSeparatorPart = 10814;

class SurvivalHudGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        gSetWindowSkin(0);
        buildClockSheet();
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(80, 80);
        g_BattleWork = stcBattleWork{};
        cursortest::KeepBattleGoing();
        gClearGameFlags();
    }
    void TearDown() override {
        if (started) {
            gSurvivalEnd();
            gClearGameFlags();
            for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            textures.clear();
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }

    // Texture 28: an 88 x 8 sheet, part 10804 + d at (8 d, 0), the
    // separator at (80, 0), each 8 x 8 of its colour.
    void buildClockSheet() {
        const int w = 88, h = 8;
        std::vector<uint8_t> bytes;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t c = kClockColours[x / 8];
                bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0xFF});
            }
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), uint32_t(w), uint32_t(h),
                                                                  uint32_t(bytes.size()), Zant::Gra::kTexFormatB8G8R8A8,
                                                                  0, "SurvivalHudGpu", 0, false, false);
        ASSERT_TRUE(engine);
        textures.push_back(std::make_unique<clsTovTexture>());
        clsTovTexture* texture = textures.back().get();
        texture->mAppendFrame(engine.get());
        texture->mWidth = w;
        texture->mHeight = h;
        g_ClockTexture = texture;
        for (int32_t i = 0; i < 11; ++i) parts.push_back({kFirstDigitPart + i, 8 * i, 0, 8, 8, 8, 8});
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == kClockTexture ? g_ClockTexture : nullptr; };
        gSetUiSources(sources);
    }

    // One battle frame in the field phase, read back.
    std::vector<gra_test::Texel> battleFrame() {
        fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
        return frame([&] { driver.Frame(); });
    }

    bool started = false;
    static inline clsTovTexture* g_ClockTexture = nullptr;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
};

Rgb ColourOf(uint32_t c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

// `over` laid on `under` at opacity a.
Rgb Blend(const Rgb& under, const Rgb& over, double a) {
    auto mix = [a](int u, int o) { return int(std::lround(u + (o - u) * a)); };
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b)};
}

int Distance(const Rgb& x, const Rgb& y) { return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b); }

// The quad (0-9 a digit, 10 the separator) whose colour, laid over the
// frame without the clock at the HUD's alpha, comes nearest to the pixel.
int NearestQuad(const Rgb& pixel, const Rgb& under, double a) {
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < 11; ++i) {
        const int d = Distance(pixel, Blend(under, ColourOf(kClockColours[i]), a));
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

TEST_F(SurvivalHudGpu, TheFieldPhaseShowsTheRunsClockAtTheScreenCentre) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const std::vector<gra_test::Texel> without = battleFrame();

    // A time run at 3:07: size 100 puts the minute (right edge of its digits)
    // at 480 - 256 = 224 and the top at 272 - 85 = 187; each digit is 128 x
    // 170, the seconds begin at 224 + 384 and go right to left, the separator
    // stands at 224 + 40 + 128.
    gSurvivalStartMode1(nullptr);
    gSetGameFlag(kSurvivalModeFlag);
    g_SurvivalWork.mMinutes = 3;
    g_SurvivalWork.mSeconds = 7;
    const std::vector<gra_test::Texel> with = battleFrame();
    EXPECT_EQ(g_SurvivalWork.mClockHeld, 0) << "the field phase releases the clock";

    // The field phase draws the clock faint: alpha 25 of 128.
    const double alpha = 25.0 / 128.0;
    const struct {
        const char* name;
        int x;
        int quad;
    } places[] = {
        {"minutes", 224 + 64, 3},
        {"separator", 392 + 32, 10},
        {"tens of seconds", 482 + 60, 0},
        {"seconds", 608 + 70, 7},
    };
    for (const auto& p : places) {
        for (int y : {200, 272, 340}) {
            const Rgb under = at(without, p.x, y);
            const Rgb pixel = at(with, p.x, y);
            EXPECT_GT(Distance(pixel, under), 20) << p.name << " at y " << y << " is drawn";
            EXPECT_EQ(NearestQuad(pixel, under, alpha), p.quad)
                << p.name << " at y " << y << ": " << pixel.r << " " << pixel.g << " " << pixel.b;
        }
    }
    // Outside the clock nothing changed: left of the minute, right of the
    // seconds, above and below.
    for (const auto& [x, y] : {std::pair{200, 272}, std::pair{760, 272}, std::pair{300, 180}, std::pair{300, 362}}) {
        EXPECT_LE(Distance(at(with, x, y), at(without, x, y)), 6) << x << "," << y;
    }

    // A time run whose clock is off (the score run) draws nothing.
    gSurvivalStartMode0(nullptr);
    const std::vector<gra_test::Texel> scoreRun = battleFrame();
    EXPECT_LE(Distance(at(scoreRun, 288, 272), at(without, 288, 272)), 6);
}

}  // namespace
