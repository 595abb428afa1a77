// A figure under the X server: a character display object with a 2D
// animation of three facings (red, green and blue squares) walks across the
// screen, turns and jumps, stepped by its own frame update; the window is
// read back at each stop. The figure is placed on the screen directly.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/gra/gra_fixture.h"

namespace {

using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

// Written as alpha, red, green, blue from the top byte down, all opaque. The same constants fill
// the images and are compared with the pixels read back, so drawing must not blend or filter them
// at the sampled points.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint16_t kFigure = 1010;

// Idle motion 100 in the four facings of direction mode 4 that need no
// mirroring: variant 1 red, 7 green, 3 blue; each a 64 x 64 square centred
// on the figure.
AnmRecordDesc Figure() {
    // The three animations start at headers 0, 2 and 4, two headers apiece, so a header inserted
    // in the middle means renumbering the animations after it.
    AnmRecordDesc r;
    r.id = kFigure;
    r.anims = {{1001, 0}, {1007, 2}, {1003, 4}};
    r.headers = {{0, 0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0, 3}, {0, 0, 1, 1}, {0, 0, 0, 0, 5}, {0, 0, 2, 1}};
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    // Key, sprite and image share the index i. Animation 1007 is the second one, so it ends at
    // image 1, which is green.
    for (int16_t i = 0; i < 3; ++i) {
        AnmKeyDesc key;
        key.sprite = i;
        r.keys.push_back(key);
        r.images.push_back({0, 8, 8, std::vector<uint32_t>(64, colours[i])});
        r.sprites.push_back({i, 0, 0, 0, 0, 0, 0, 0, 8, 8, 1});
    }
    // The scale of 800 turns the 8 x 8 image into the 64 x 64 square, and the point (4, 4) is the
    // middle of that image, which centres it.
    r.transforms = {{0, 0, 0, 800, 800, 0}};
    r.points = {{4, 4}};
    return r;
}

class FigureGpuTest : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip in the base SetUp only leaves the base function, so this one has to return by
        // itself.
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        g_GraMgr->swapChain->debugCapturePresents(true);
        g_GfxContext = new stcGfxContext();
        ASSERT_NE(g_GfxContext, nullptr);
        tovFrameworkInit();
        // Set once the context and the framework exist. TearDown still runs after a skip or an
        // early failure and uses this flag to leave alone what was not made.
        started = true;
        // A pool that already exists is used but not destroyed; only one made here is taken down
        // again. The packet manager follows the same rule.
        ownsPool = g_TexturePool == nullptr;
        if (ownsPool) tovCreateTexturePool();
        ownsPackets = g_DrawPacketManager == nullptr;
        if (ownsPackets) tovCreateDrawPacketManager(tovGetRenderer());
        tovResizeRenderTargets(int32_t(clientWidth()), int32_t(clientHeight()));
        anmInit();
        const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile({Figure()}));
        ASSERT_TRUE(g_AnimeFileTables[2].mLoadLzsImage(packed.data(), packed.size()));
        gClearModelSlots();
    }
    void TearDown() override {
        if (started) {
            // The figure lets go of its animation while the library is still up; the play
            // managers, the library and the graphics objects follow, roughly in reverse order of
            // SetUp.
            figure.mReset();
            anmReleaseAllPlayManagers();
            anmTerm();
            for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
            if (ownsPackets) tovDestroyDrawPacketManager();
            tovFrameworkTerm();
            if (ownsPool) tovDestroyTexturePool();
            delete g_GfxContext;
            g_GfxContext = nullptr;
        }
        GraphicsTest::TearDown();
    }

    // Game frames of the figure alone; the last is drawn and read back.
    Presented frames(int count) {
        // Each round moves the figure first and then steps the animations, so a motion chosen by
        // the update is stepped in the same frame.
        for (int i = 0; i < count; ++i) {
            figure.mUpdateDisplay(nullptr, 0);
            anmStepAll();
        }
        tovFrameBegin();
        tovSceneBegin();
        anmDrawAll(5120.0f);
        tovFlushPackets();
        tovSceneFlush();
        tovFrameEnd();
        return readPresented();
    }

    // Maps 960 x 544 screen coordinates to window pixels. In a 1920 x 1088 window, (200, 300)
    // reads pixel (400, 600).
    static uint32_t at(const Presented& p, float x, float y) {
        return p.at(uint32_t(x * p.width / 960.0f), uint32_t(y * p.height / 544.0f));
    }

    ChrAnmObj figure;
    bool started = false;
    bool ownsPool = false;
    bool ownsPackets = false;
};

TEST_F(FigureGpuTest, AFigureWalksTurnsAndJumps) {
    figure.mCreateAnimation(kFigure, 0, 1001);
    ASSERT_NE(figure.mAnim, nullptr);
    figure.mAnim->screenMode = 1;
    figure.mDirMode = 4;
    figure.mMotionCode = 100;
    figure.mSetFacing(180);
    figure.mGroundY = 300;
    figure.mSetPosition(200, 300, 0);

    const Presented start = frames(1);
    EXPECT_EQ(at(start, 200, 300), kRed) << "facing 180: sector 0, motion 1001";
    EXPECT_EQ(at(start, 600, 300), kBlack);

    // 400 pixels in 20 frames is 20 a frame, so after 10 frames the figure stands at 400 and its
    // square covers about 368 to 432, leaving 200 black.
    figure.mMoveTo(600, 300, 0, 20);
    const Presented halfway = frames(10);
    EXPECT_EQ(at(halfway, 400, 300), kRed);
    EXPECT_EQ(at(halfway, 200, 300), kBlack);
    // 10 + 12 is two frames more than the walk takes, which also shows that the figure stops at
    // 600.
    const Presented walked = frames(12);
    EXPECT_FLOAT_EQ(figure.mPos[0], 600);
    EXPECT_EQ(at(walked, 600, 300), kRed);
    EXPECT_EQ(at(walked, 400, 300), kBlack);

    // 180 and -180 are the same facing, so the short way to -90 is 90 degrees, not 270.
    figure.mTurnTo(-90);
    EXPECT_EQ(figure.mTurnTotal, 6) << "90 degrees at 15 a frame";
    const Presented turned = frames(7);
    EXPECT_EQ(figure.mFacing, -90);
    EXPECT_EQ(figure.mMotionId, 1007);
    EXPECT_EQ(at(turned, 600, 300), kGreen);

    // A jump on the spot, 100 high over 20 frames. Halfway, y is near 200 because y grows
    // downward; the square then covers about 168 to 232, so 215 is green and 295 black.
    figure.mJumpTo(600, 300, 0, 100, 20);
    const Presented apex = frames(10);
    EXPECT_LT(figure.mPos[1], 215.0f);
    EXPECT_EQ(at(apex, 600, 215), kGreen) << "up in the air";
    EXPECT_EQ(at(apex, 600, 295), kBlack);
    const Presented landed = frames(20);
    EXPECT_FLOAT_EQ(figure.mPos[1], 300) << "on its ground again";
    EXPECT_EQ(at(landed, 600, 300), kGreen);

    // From -90 to 90 is 180 degrees, 12 frames at 15 each; the 13th leaves one to spare.
    figure.mTurnTo(90);
    const Presented back = frames(13);
    EXPECT_EQ(figure.mMotionId, 1003);
    EXPECT_EQ(at(back, 600, 300), kBlue);
}

}  // namespace
