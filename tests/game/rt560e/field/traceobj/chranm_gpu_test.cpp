// A figure under the X server: a character display object with a 2D
// animation of three facings (red, green and blue squares) walks across the
// screen, turns and jumps over the backdrop's gradient, stepped by its own
// frame update; the window is read back at each stop. The figure is placed
// on the screen directly.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/gra/gra_fixture.h"

namespace {

using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// The backdrop: dark blue at the top, blue-green at the bottom.
bool IsBackdrop(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r < 8 && b >= 120 && b <= 135 && g <= 135;
}
constexpr uint16_t kFigure = 1010;

// Idle motion 100 in the four facings of direction mode 4 that need no
// mirroring: variant 1 red, 7 green, 3 blue; each a 64 x 64 square centred
// on the figure.
AnmRecordDesc Figure() {
    AnmRecordDesc r;
    r.id = kFigure;
    r.anims = {{1001, 0}, {1007, 2}, {1003, 4}};
    r.headers = {{0, 0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0, 3}, {0, 0, 1, 1}, {0, 0, 0, 0, 5}, {0, 0, 2, 1}};
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    for (int16_t i = 0; i < 3; ++i) {
        AnmKeyDesc key;
        key.sprite = i;
        r.keys.push_back(key);
        r.images.push_back({0, 8, 8, std::vector<uint32_t>(64, colours[i])});
        r.sprites.push_back({i, 0, 0, 0, 0, 0, 0, 0, 8, 8, 1});
    }
    r.transforms = {{0, 0, 0, 800, 800, 0}};
    r.points = {{4, 4}};
    return r;
}

class FigureGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!startAnimated({Figure()})) return;
        gClearModelSlots();
        g_Bg = {};
        gBgInit();
        const int32_t top[4] = {0, 0, 64, 128}, bottom[4] = {0, 64, 64, 128};
        gBgSetGradientColours(top, top, bottom, bottom);
        gBgSetTileGrid(1, 1);
    }
    void TearDown() override {
        if (started) {
            figure.mReset();
            gBgInit();
            g_Bg = {};
        }
        stopAnimated();
    }

    // Game frames of the figure alone; the last is drawn over the backdrop
    // and read back.
    std::vector<gra_test::Texel> frames(int count) {
        for (int i = 0; i < count; ++i) {
            figure.mUpdateDisplay(nullptr, 0);
            anmStepAll();
        }
        return frame([] {
            gBgDrawTilePattern();
            anmDrawAll(5120.0f);
        });
    }

    static uint32_t at(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = PresentationGpuTest::at(pixels, x, y);
        return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
    }

    ChrAnmObj figure;
};

TEST_F(FigureGpuTest, AFigureWalksTurnsAndJumps) {
    if (IsSkipped() || HasFailure()) return;
    figure.mCreateAnimation(kFigure, 0, 1001);
    ASSERT_NE(figure.mAnim, nullptr);
    figure.mAnim->screenMode = 1;
    figure.mDirMode = 4;
    figure.mMotionCode = 100;
    figure.mSetFacing(180);
    figure.mGroundY = 300;
    figure.mSetPosition(200, 300, 0);

    const auto start = frames(1);
    EXPECT_EQ(at(start, 200, 300), kRed) << "facing 180: sector 0, motion 1001";
    EXPECT_TRUE(IsBackdrop(at(start, 600, 300))) << std::hex << at(start, 600, 300);

    figure.mMoveTo(600, 300, 0, 20);
    const auto halfway = frames(10);
    EXPECT_EQ(at(halfway, 400, 300), kRed);
    EXPECT_TRUE(IsBackdrop(at(halfway, 200, 300))) << std::hex << at(halfway, 200, 300);
    const auto walked = frames(12);
    EXPECT_FLOAT_EQ(figure.mPos[0], 600);
    EXPECT_EQ(at(walked, 600, 300), kRed);
    EXPECT_TRUE(IsBackdrop(at(walked, 400, 300))) << std::hex << at(walked, 400, 300);

    figure.mTurnTo(-90);
    EXPECT_EQ(figure.mTurnTotal, 6) << "90 degrees at 15 a frame";
    const auto turned = frames(7);
    EXPECT_EQ(figure.mFacing, -90);
    EXPECT_EQ(figure.mMotionId, 1007);
    EXPECT_EQ(at(turned, 600, 300), kGreen);

    figure.mJumpTo(600, 300, 0, 100, 20);
    const auto apex = frames(10);
    EXPECT_LT(figure.mPos[1], 215.0f);
    EXPECT_EQ(at(apex, 600, 215), kGreen) << "up in the air";
    EXPECT_TRUE(IsBackdrop(at(apex, 600, 295))) << std::hex << at(apex, 600, 295);
    const auto landed = frames(20);
    EXPECT_FLOAT_EQ(figure.mPos[1], 300) << "on its ground again";
    EXPECT_EQ(at(landed, 600, 300), kGreen);

    figure.mTurnTo(90);
    const auto back = frames(13);
    EXPECT_EQ(figure.mMotionId, 1003);
    EXPECT_EQ(at(back, 600, 300), kBlue);
}

}  // namespace
