// The animation library drawing through the presentation layer under the X
// server: an animation of three frames drawn at two times, and two quads of
// different priority drawn over each other, read back from the window.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/anm_texture.h"
#include "anm/tovanm.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/gra/gra_fixture.h"

namespace anm_gpu_test {

namespace {

using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint16_t kEntry = 9100;

AnmKeyDesc Key(int16_t frame, int16_t sprite, int16_t transform) {
    AnmKeyDesc key;
    key.frame = frame;
    key.sprite = sprite;
    key.transform = transform;
    return key;
}

// Animation 1: frames 0, 1 and 2 show a red, a green and a blue 64 x 64
// square centred on the manager, then it loops. Animation 2: a red square
// of priority 9 over its centre and a blue one of priority 1 (queued after
// it) shifted right by 32.
AnmRecordDesc Squares() {
    AnmRecordDesc r;
    r.id = kEntry;
    r.anims = {{1, 0}, {2, 2}};
    r.keys = {};
    for (const auto& k : std::vector<std::array<int32_t, 2>>{{0, 1}, {2, 5}}) {
        AnmKeyDesc key;
        key.frame = int16_t(k[0]);
        key.control = uint8_t(k[1]);
        r.keys.push_back(key);
    }
    r.keys.push_back(Key(0, 0, 0));
    r.keys.push_back(Key(1, 1, 0));
    r.keys.push_back(Key(2, 2, 0));
    r.keys.push_back(Key(0, 0, 0));  // animation 2: red, file order first
    r.keys.push_back(Key(0, 3, 1));  // blue, evaluated first
    r.headers = {{0, 0, 0, 2}, {0, 0, 2, 3}, {0, 0, 0, 2}, {0, 0, 0, 0, 4}, {0, 0, 5, 1, -1, 5}, {0, 0, 6, 1}};
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    for (int16_t i = 0; i < 3; ++i) {
        r.images.push_back({0, 8, 8, std::vector<uint32_t>(64, colours[i])});
        r.sprites.push_back({i, 0, 0, 0, 0, 0, 0, 0, 8, 8, 9});
    }
    r.sprites.push_back({2, 0, 0, 0, 0, 0, 0, 0, 8, 8, 1});
    r.transforms = {{0, 0, 0, 800, 800, 0}, {32, 0, 0, 800, 800, 0}};
    r.points = {{4, 4}};
    return r;
}

class AnmGpuTest : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        g_GraMgr->swapChain->debugCapturePresents(true);
        g_GfxContext = new stcGfxContext();
        ASSERT_NE(g_GfxContext, nullptr);
        tovFrameworkInit();
        started = true;
        // Made by the graphics start-up once it makes the pool itself.
        ownsPool = g_TexturePool == nullptr;
        if (ownsPool) tovCreateTexturePool();
        // Likewise the packet manager, once the frame makes and runs it.
        ownsPackets = g_DrawPacketManager == nullptr;
        if (ownsPackets) tovCreateDrawPacketManager(tovGetRenderer());
        tovResizeRenderTargets(int32_t(clientWidth()), int32_t(clientHeight()));
        anmInit();
        const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile({Squares()}));
        ASSERT_TRUE(g_AnimeFileTables[2].mLoadLzsImage(packed.data(), packed.size()));
        ASSERT_NE(anmFindEntry(kEntry)->mImageTexture(2), nullptr) << "the image became a texture";
    }
    void TearDown() override {
        if (started) {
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

    clsAnimPlayManager* play(int32_t anim) {
        clsAnimPlayManager* m = anmCreatePlayManager();
        m->screenMode = 1;
        m->mSetPositionXYZ(480, 272, 0, 0);
        m->mSetAnimation(kEntry, anim, 255, 255);
        m->mPlay(0);
        m->mSetVisible(1);
        return m;
    }

    // One game frame: step unless told not to, draw, present, read back.
    Presented frame(bool step) {
        tovFrameBegin();
        tovSceneBegin();
        if (step) anmStepAll();
        anmDrawAll(5120.0f);
        tovFlushPackets();
        tovSceneFlush();
        tovFrameEnd();
        return readPresented();
    }

    // The window pixel of a point of the 960 x 544 screen.
    static uint32_t at(const Presented& p, float x, float y) {
        return p.at(uint32_t(x * p.width / 960.0f), uint32_t(y * p.height / 544.0f));
    }

    bool started = false;
    bool ownsPool = false;
    bool ownsPackets = false;
};

TEST_F(AnmGpuTest, AnAnimationShowsTheFrameOfItsTime) {
    play(1);
    const Presented first = frame(false);
    EXPECT_EQ(at(first, 480, 272), kRed);
    EXPECT_EQ(at(first, 450, 250), kRed);
    EXPECT_EQ(at(first, 540, 272), kBlack) << "outside the 64 x 64 square";
    EXPECT_EQ(at(first, 100, 100), kBlack);
    frame(true);
    const Presented third = frame(true);
    EXPECT_EQ(at(third, 480, 272), kBlue);
    EXPECT_EQ(at(third, 510, 300), kBlue);
    EXPECT_EQ(at(third, 420, 272), kBlack);
}

TEST_F(AnmGpuTest, TheHigherPriorityIsDrawnOverTheLower) {
    play(2);
    const Presented p = frame(false);
    EXPECT_EQ(at(p, 470, 272), kRed) << "the red square alone";
    EXPECT_EQ(at(p, 500, 272), kRed) << "red, priority 9, over blue, priority 1";
    EXPECT_EQ(at(p, 535, 272), kBlue) << "the blue square alone";
}

}  // namespace

}  // namespace anm_gpu_test
