// A damage number bouncing over a unit, drawn under the X server through the
// popup's draw callback and read back at chosen frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/gra_util.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/field/cells/damage_number_draw.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// Digit d of the popup sheet (0xAARRGGBB), and the unit's body.
uint32_t DigitColour(int d) { return 0xFF000000u | uint32_t(30 + 20 * d) << 16 | uint32_t(220 - 15 * d) << 8 | 0x30; }
Rgb ToRgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }

class DamageNumberGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetGamePaused(0);
        gClearDrawCallbacks();
        buildSheet();
        // The camera looks at the world origin from 750 units: it stands at
        // the screen's centre (480, 272) and popups keep their parts' size.
        stcTovMatrix view{};
        stcTovMatrix projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        projection.m[0][0] = projection.m[1][1] = projection.m[3][3] = 750.0f;
        projection.m[2][2] = 1.0f;
        tovSetCameraMatrices(&view, &projection);
        gInstallDamageNumberDrawing();
    }
    void TearDown() override {
        gRemoveDamageNumberDrawing();
        gClearDrawCallbacks();
        gSetUiSources(stcUiSources{});
        gBindTextureInfoTable(nullptr, 0);
        sheet.reset();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    // Texture 15: ten 16 x 16 digits side by side, parts 10593-10602.
    void buildSheet() {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 160; ++x) {
                const uint32_t c = DigitColour(x / 16);
                bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            }
        }
        Zant::Gra::CGraTexPtr engine =
            g_GraTexMgr->createTexture(bytes.data(), 160, 16, uint32_t(bytes.size()), Zant::Gra::kTexFormatB8G8R8A8, 0,
                                       "PopupSheet", 0, false, false);
        ASSERT_TRUE(engine);
        sheet = std::make_unique<clsTovTexture>();
        sheet->mAppendFrame(engine.get());
        sheet->mWidth = 160;
        sheet->mHeight = 16;
        g_Sheet = sheet.get();
        for (int32_t d = 0; d < 10; ++d) parts.push_back({10593 + d, 16 * d, 0, 16, 16, 16, 16});
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == 15 ? g_Sheet : nullptr; };
        gSetUiSources(sources);
    }

    // One frame: the unit's body below its position, then the callbacks.
    std::vector<gra_test::Texel> step() {
        return frame([] {
            tovDrawRect(464, 272, 0.5f, 32, 48, gPackColor(100, 50, 25, 128), 0x7000, 0, 0);
            gRunDrawCallbacks();
        });
    }

    static inline clsTovTexture* g_Sheet = nullptr;
    std::unique_ptr<clsTovTexture> sheet;
    std::vector<stcTextureInfo> parts;
};

TEST_F(DamageNumberGpu, ADigitRisesFallsAndBouncesOverTheUnit) {
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gPopDamageNumber(0, 7, origin, 0, nullptr);
    ASSERT_EQ(g_DamagePopupCount, 1);

    // The digit starts 60 units up and flies at -40 units a frame, 7 slower
    // each frame: at its peak after six frames (-195), back at its rest line
    // on the fourteenth, where it bounces. A unit is 0.55 pixels; the row
    // rests 50 units above the position, the single digit's left edge at 476.
    const Rgb background = {64, 64, 64};
    const Rgb digit = ToRgb(DigitColour(7));
    const Rgb unit = {200, 100, 50};  // 128 is full: the packed colour counts double
    struct Shot {
        int frame;
        int top;  // the digit's top row this frame
    };
    const Shot shots[] = {{1, 189}, {6, 137}, {14, 244}};
    int frame = 0;
    int previousTop = -1;
    for (const Shot& shot : shots) {
        std::vector<gra_test::Texel> pixels;
        while (frame < shot.frame) {
            pixels = step();
            ++frame;
        }
        SCOPED_TRACE(testing::Message() << "frame " << shot.frame);
        const Rgb at8 = at(pixels, 484, shot.top + 8);
        EXPECT_NEAR(at8.r, digit.r, 8);
        EXPECT_NEAR(at8.g, digit.g, 8);
        EXPECT_NEAR(at8.b, digit.b, 8);
        const Rgb above = at(pixels, 484, shot.top - 3);
        EXPECT_NEAR(above.r, background.r, 8) << "nothing above the digit";
        if (previousTop >= 0 && (previousTop + 8 < shot.top || previousTop + 8 > shot.top + 16)) {
            const Rgb left = at(pixels, 484, previousTop + 8);
            EXPECT_NEAR(left.r, background.r, 8) << "the digit left its earlier place";
        }
        const Rgb body = at(pixels, 480, 300);
        EXPECT_NEAR(body.r, unit.r, 8);
        EXPECT_NEAR(body.g, unit.g, 8);
        previousTop = shot.top;
    }
    // It stays for its lifetime of 150 frames, then frees itself.
    while (frame < 149) {
        step();
        ++frame;
    }
    EXPECT_EQ(g_DamagePopupCount, 1);
    const std::vector<gra_test::Texel> last = step();
    EXPECT_EQ(g_DamagePopupCount, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0) << "its callback ended";
    (void)last;
}

}  // namespace
