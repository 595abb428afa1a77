// The manager's own draw pass with 0, 1 and 2 workers: which players and
// emitters it draws and submits, its unit and particle counts and their
// peaks, and the emitters it gives back to their pool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/system_frame.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "lumet/efct_player.h"
#include "lumet/frame_block.h"
#include "lumet/hit_shape.h"
#include "lumet/lumet_mgr.h"
#include "lumet/player.h"
#include "tests/fixtures/lumet_writer.h"

namespace {

using namespace Zant::Lumet;
using fixtures::LumetKeyDesc;
using fixtures::LumetNodeDesc;

// Frame memory, the hit-shape pool and a manager with the test's worker
// count over a package of an animation "fx" (one always-drawn quad, and one
// distortion quad that copies first, so it goes to the second list, at entry
// 2) and an emitter "em" of two records (two units).
class LumetDrawAll : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        savedHeap = g_GraFrameHeap;
        savedAllocator = g_GraFrameAllocator;
        g_GraFrameHeap = new Zant::Gra::CGraFrameHeap(1, 4);
        g_GraFrameAllocator = new Zant::Gra::CGraFrameAllocator(1, 1);
        InitLumetHitShapePool();
        mgr.reset(new CLumetMgr(0x40000, 8, 16, GetParam()));
        ASSERT_EQ(mgr->workerCount(), GetParam());

        LumetKeyDesc quad;
        quad.resource = -2;  // drawn without a texture
        quad.params[2] = quad.params[3] = 8;
        LumetKeyDesc distorted = quad;
        distorted.draw[5] = 1;
        distorted.draw[6] = 2;
        fixtures::LumetAnimationDesc a, b;
        a.entries = b.entries = {{1, 0, 0, {{0, 0, 0, 0}, {1000, 8, 0, 0}}}};
        a.nodes = {LumetNodeDesc{1, -1, -1, {quad}}};
        b.nodes = {LumetNodeDesc{1, -1, -1, {distorted}}};
        fixtures::LumetEmitterDesc fast, slow;
        fast.rate = 8;
        slow.rate = 4;
        for (fixtures::LumetEmitterDesc* e : {&fast, &slow}) {
            e->duration = 1;
            e->base[0][0] = 10;  // lifetime: nothing dies during the test
        }
        fixtures::LumetPackageDesc desc;
        desc.typed = {{"fx", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationTablesBody(a)},
                      {"fx2", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationTablesBody(b)},
                      {"em", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterRecordsBody({fast, slow}, 2.0f)}};
        bytes = fixtures::WriteLumetPackage(desc);
        ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
    }
    void TearDown() override {
        g_QuitRequested.store(false);
        mgr.reset();
        LumetDropFrameBlocks();
        TermLumetHitShapePool();
        delete g_GraFrameAllocator;
        delete g_GraFrameHeap;
        g_GraFrameAllocator = savedAllocator;
        g_GraFrameHeap = savedHeap;
    }
    CLumetEfctPlayer* emitter() {
        CLumetEfctPlayer* e = mgr->createEmitter(1, MakeLumetResourceId("em"));
        EXPECT_NE(e, nullptr);
        if (e != nullptr) e->play(1);
        return e;
    }
    CLumetPlayer* player(const char* animation) {
        CLumetPlayer* p = mgr->createPlayer(1, MakeLumetResourceId(animation));
        EXPECT_NE(p, nullptr);
        if (p != nullptr) {
            EXPECT_TRUE(p->play(1, false, true));
        }
        return p;
    }
    void frame(float seconds) {
        g_GraFrameAllocator->reset(true);
        LumetRefreshFrameBlocks();
        mgr->updatePlayers(seconds);
        mgr->postUpdatePlayers();
    }

    Zant::Gra::CGraFrameHeap* savedHeap = nullptr;
    Zant::Gra::CGraFrameAllocator* savedAllocator = nullptr;
    std::unique_ptr<CLumetMgr> mgr;
    std::vector<uint8_t> bytes;
};

TEST_P(LumetDrawAll, CountsUnitsAndParticlesOfEveryActiveEmitterAndKeepsThePeaks) {
    CLumetEfctPlayer* drawn = emitter();
    CLumetEfctPlayer* skipped = emitter();
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(skipped, nullptr);
    skipped->mSkipDraw = 1;
    frame(0.5f);
    const uint32_t particles = static_cast<uint32_t>(drawn->particleCount() + skipped->particleCount());
    ASSERT_GT(particles, 0u);
    ASSERT_EQ(drawn->unitCount(), 2);
    // Prepared, then submitted (which clears its ready flag); the skipped one
    // is neither, and still counted.
    skipped->mReady.store(1);
    mgr->drawAll(0xFFFFFFFFu);
    EXPECT_EQ(drawn->mReady.load(), 0);
    EXPECT_EQ(skipped->mReady.load(), 1);
    const uint32_t first[4] = {4, 4, particles, particles};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mgr->mDrawStats[i], first[i]) << "statistic " << i;

    // A released emitter is counted in the pass that gives it back; then
    // the counts fall and the peaks stay.
    CLumetEfctPlayer::release(drawn);
    drawn->clearParticles();
    const uint32_t skippedParticles = static_cast<uint32_t>(skipped->particleCount());
    mgr->drawAll(0xFFFFFFFFu);
    EXPECT_EQ(mgr->emitterPool().activeCount, 1);
    const uint32_t second[4] = {4, 4, skippedParticles, particles};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mgr->mDrawStats[i], second[i]) << "statistic " << i;
    CLumetEfctPlayer::release(skipped);
    skipped->clearParticles();
    mgr->drawAll(0xFFFFFFFFu);
    EXPECT_EQ(mgr->emitterPool().activeCount, 0);
    const uint32_t last[4] = {2, 4, 0, particles};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mgr->mDrawStats[i], last[i]) << "statistic " << i;
    mgr->drawAll(0xFFFFFFFFu);
    const uint32_t none[4] = {0, 4, 0, particles};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mgr->mDrawStats[i], none[i]) << "statistic " << i;
}

TEST_P(LumetDrawAll, ReturnsOnlyUnreferencedEmittersWithNothingLeftToShow) {
    CLumetEfctPlayer* kept = emitter();
    CLumetEfctPlayer* showing = emitter();
    CLumetEfctPlayer* hidden = emitter();
    CLumetEfctPlayer* empty = emitter();
    frame(0.5f);
    ASSERT_GT(showing->mLiveParticles, 0);
    ASSERT_GT(hidden->mLiveParticles, 0);
    hidden->mVisible = 0;
    empty->clearParticles();
    for (CLumetEfctPlayer* e : {showing, hidden, empty}) CLumetEfctPlayer::release(e);
    // Shutting down: nothing is given back.
    g_QuitRequested.store(true);
    mgr->drawAll(0xFFFFFFFFu);
    EXPECT_EQ(mgr->emitterPool().activeCount, 4);
    g_QuitRequested.store(false);
    mgr->drawAll(0xFFFFFFFFu);
    EXPECT_EQ(mgr->emitterPool().activeCount, 2);
    std::vector<CLumetEfctPlayer*> active;
    for (CLumetEfctPlayer* e = mgr->emitterPool().firstActive(); e != nullptr; e = e->mNext) active.push_back(e);
    EXPECT_EQ(active, (std::vector<CLumetEfctPlayer*>{showing, kept}));
    // Still counted in the pass that gives them back.
    EXPECT_EQ(mgr->mDrawStats[0], 8u);
    CLumetEfctPlayer::release(kept);
    kept->clearParticles();
    showing->clearParticles();
    mgr->drawAll(0xFFFFFFFFu);
    EXPECT_EQ(mgr->emitterPool().activeCount, 0);
}

TEST_P(LumetDrawAll, DrawsPlayersUnlessStandAloneAndKeepsTheSecondListForTheSecondPass) {
    CLumetPlayer* plain = player("fx");
    CLumetPlayer* standAlone = player("fx");
    CLumetPlayer* distorting = player("fx2");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(standAlone, nullptr);
    ASSERT_NE(distorting, nullptr);
    standAlone->mStandAlone = 1;
    frame(1.0f / 60.0f);
    ASSERT_EQ(plain->drawNodeCount(), 1);
    ASSERT_EQ(distorting->drawNodeCount(), 1);
    for (CLumetPlayer* p : {plain, standAlone, distorting}) p->mDisplayedThisFrame = 0;
    mgr->drawAll(0xFFFFFFFFu);
    EXPECT_EQ(plain->mDisplayedThisFrame, 1);
    EXPECT_EQ(distorting->mDisplayedThisFrame, 1);
    EXPECT_EQ(standAlone->mDisplayedThisFrame, 0);
    // The main lists were submitted and let go; the second waits.
    EXPECT_TRUE(plain->mMainItems.empty());
    EXPECT_TRUE(distorting->mMainItems.empty());
    EXPECT_EQ(distorting->mSecondItems.size(), 1u);
    mgr->drawSecondPass();
    for (CLumetPlayer* p : {plain, standAlone, distorting}) CLumetPlayer::release(p);
    EXPECT_EQ(mgr->playerPool().activeCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Workers, LumetDrawAll, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Workers" + std::to_string(info.param);
                         });

}  // namespace
