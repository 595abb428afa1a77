// The scene under the X server: a frame begun, cleared and presented through
// the presentation layer and read back from the window; the scene image put
// on the back buffer of 1280 x 720, 1920 x 1080 and 1280 x 1024 windows (a
// GPU copy, a quad filling the client, the centred letter-box); a skipped
// frame presenting nothing; the copy pass with the offset check off.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/gra_util.h"
#include "framework/moji_font_scalable.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "gra/gra_post_effect.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_tex.h"
#include "platform/gpu/gpu.h"
#include "tests/gra/gpu_read.h"
#include "tests/gra/gra_fixture.h"

namespace {

using Zant::Core::intrusive_ptr;
using Zant::Gra::CGraTex;
using Zant::Gra::Renderer::CGraRenderer;
using Zant::Gra::Renderer::CGraRenderTargetTexture;
namespace R = Zant::Gra::Renderer;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class TovScene : public gra_test::GraphicsTest {
protected:
    void TearDown() override {
        pattern.reset();
        if (started) tovFrameworkTerm();
        tovSetGameHooks(nullptr);
        TermGraUtil();
        gra_test::GraphicsTest::TearDown();
    }

    // The window (and back buffer) at width x height, the presentation
    // layer up, its targets at the 1280 x 720 render size.
    void start(uint32_t width, uint32_t height) {
        GraInitParams params = gra_test::EngineGraParams();
        params.renderWidth = width;
        params.renderHeight = height;
        ASSERT_TRUE(startGraphics(params));
        settle();
        g_GraMgr->swapChain->debugCapturePresents(true);
        // The engine start-up makes the graphics utilities, which draw the
        // stretched copies.
        ASSERT_EQ(InitGraUtil(), 0);
        tovFrameworkInit();
        started = true;
        ASSERT_NE(tovGetRenderer(), nullptr);
        tovResizeRenderTargets(1280, 720);
        ASSERT_EQ(g_RenderContext->mainColorTarget->width, 1280u);
        // Two rows: red over blue, so that the orientation shows too.
        const uint8_t bgra[16] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        pattern = g_GraTexMgr->createTexture(bgra, 2, 2, sizeof bgra, 0x2000001, 0, "TovPattern", 0, false, false);
        ASSERT_TRUE(pattern);
    }

    // The commands recorded from `from` on, by type.
    int countRecorded(uint64_t from, int32_t type) const {
        const R::CGraCommandList& list = *tovGetRenderer()->currentList;
        int count = 0;
        for (uint64_t i = from; i < list.count; ++i) count += list.commands[i].type == type;
        return count;
    }

    // A drawn frame whose scene is the pattern; returns the presented image.
    Presented drawPatternFrame() {
        tovFrameBegin();
        tovSceneBegin();
        tovCopyTextureToTarget(g_RenderContext, g_RenderContext->mainColorTarget, pattern, 1, 0);
        tovSceneFlush();
        tovFrameEnd();
        return readPresented();
    }

    intrusive_ptr<CGraTex> pattern;
    bool started = false;
};

TEST_F(TovScene, AFrameBegunClearedAndPresentedShowsOpaqueBlack) {
    start(1280, 720);
    // Leave colour and depth in every target the frame is to clear.
    const float green[4] = {0, 1, 0, 1};
    auto* context = g_GraMgr->immediateContext;
    context->clearRenderTargetView(g_GraMgr->mainColorTarget->renderTargetView, green);
    context->clearRenderTargetView(g_RenderContext->mainColorTarget->renderTargetView, green);
    context->clearDepthStencilView(g_RenderContext->mainDepthTarget->depthStencilView, platform::gpu::kClearDepth,
                                   0.25f, 0);
    g_GraMgr->present();
    ASSERT_EQ(readPresented().at(10, 10), 0xFF00FF00u);

    tovFrameBegin();
    tovSceneBegin();
    // The graphics utilities draw into the frame's main pass.
    EXPECT_EQ(g_GraUtilRenderer, tovGetRenderer());
    tovSceneFlush();
    tovFrameEnd();
    const Presented frame = readPresented();
    ASSERT_EQ(frame.width, 1280u);
    ASSERT_EQ(frame.height, 720u);
    for (uint32_t y : {0u, 360u, 719u})
        for (uint32_t x : {0u, 640u, 1279u}) EXPECT_EQ(frame.at(x, y), kBlack) << x << "," << y;
    const std::vector<gra_test::Texel> depth =
        gra_test::SampleView(g_RenderContext->mainDepthTarget->depthShaderResourceView);
    ASSERT_FALSE(depth.empty());
    EXPECT_FLOAT_EQ(depth[640 + 360 * 1280][0], 1.0f);
}

struct WindowCase {
    const char* name;
    uint32_t width, height;
    bool gpuCopy;
    uint32_t top, bottom;  // rows of the game viewport
};

class TovSceneWindows : public TovScene, public testing::WithParamInterface<WindowCase> {};

TEST_P(TovSceneWindows, SceneImageReachesTheGameViewportOfTheBackBuffer) {
    const WindowCase& c = GetParam();
    start(c.width, c.height);
    int32_t viewport[4];
    tovGetGameViewport(viewport);
    EXPECT_EQ(viewport[1], static_cast<int32_t>(c.top));
    EXPECT_EQ(viewport[3], static_cast<int32_t>(c.bottom));

    // One clear a target that needs it: the main colour and depth targets,
    // and the back buffer's colour only where the viewport leaves bars (the
    // copy or the stretched draw covers the rest); its depth never.
    const uint64_t beginning = tovGetRenderer()->currentList->count;
    tovSceneBegin();
    int colourClears = 0, depthClears = 0;
    const R::CGraCommandList& recorded = *tovGetRenderer()->currentList;
    for (uint64_t i = beginning; i < recorded.count; ++i) {
        if (recorded.commands[i].type != R::CmdBeginPass) continue;
        colourClears += recorded.commands[i].pass.clearColourFlag != 0;
        depthClears += recorded.commands[i].pass.clearDepthFlag != 0;
    }
    EXPECT_EQ(colourClears, c.top > 0 ? 2 : 1);
    EXPECT_EQ(depthClears, 1);

    // How the copy is made: a callback with the device's copy, or a draw.
    const uint64_t before = tovGetRenderer()->currentList->count;
    tovCopyTextureToTarget(g_RenderContext, g_GraMgr->mainColorTarget, intrusive_ptr<CGraTex>(), 1, 1);
    EXPECT_EQ(countRecorded(before, R::CmdCallback), c.gpuCopy ? 1 : 0);
    EXPECT_EQ(countRecorded(before, R::CmdDraw), c.gpuCopy ? 0 : 1);
    EXPECT_TRUE(tovGetRenderer()->currentList->inPass) << "the main pass is open again";
    tovSceneFlush();
    tovFrameEnd();

    const Presented frame = drawPatternFrame();
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    const uint32_t area = c.bottom - c.top;
    for (uint32_t x : {0u, c.width / 2, c.width - 1}) {
        EXPECT_EQ(frame.at(x, c.top), kRed) << x;
        EXPECT_EQ(frame.at(x, c.top + area / 10), kRed) << x;
        EXPECT_EQ(frame.at(x, c.bottom - 1 - area / 10), kBlue) << x;
        EXPECT_EQ(frame.at(x, c.bottom - 1), kBlue) << x;
        if (c.top > 0) {
            EXPECT_EQ(frame.at(x, 0), kBlack) << x;
            EXPECT_EQ(frame.at(x, c.top - 1), kBlack) << x;
            EXPECT_EQ(frame.at(x, c.bottom), kBlack) << x;
            EXPECT_EQ(frame.at(x, c.height - 1), kBlack) << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TovSceneWindows,
                         testing::Values(WindowCase{"GpuCopyAt1280x720", 1280, 720, true, 0, 720},
                                         WindowCase{"QuadFilling1920x1080", 1920, 1080, false, 0, 1080},
                                         WindowCase{"LetterBoxIn1280x1024", 1280, 1024, false, 152, 872}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(TovScene, SkippedFrameIsNotPresentedAndTheHeapStillRotates) {
    start(1280, 720);
    drawPatternFrame();
    const int32_t presentedFrame = g_GraMgr->frameIndex;
    const int32_t heap = g_FrameHeapIndex;
    tovFrameBegin();
    tovSetDrawSkip();
    tovDropFrame();
    tovFrameEnd();
    EXPECT_EQ(g_GraMgr->frameIndex, presentedFrame) << "nothing was presented";
    EXPECT_NE(g_FrameHeapIndex, heap);
    EXPECT_EQ(readPresented().at(640, 10), kRed) << "the previous image stays";
    tovFrameBegin();
    EXPECT_EQ(tovIsDrawSkipped(), 0);
}

TEST_F(TovScene, CopyWithTheOffsetCheckOffFillsTheWholeDestination) {
    start(1280, 720);
    // A target of another size than the source, so the copy is drawn; a game
    // viewport that would leave a border if it were used.
    stcTovGameHooks hooks{};
    hooks.getGameViewport = [](int32_t rect[4]) {
        rect[0] = 100;
        rect[1] = 50;
        rect[2] = 540;
        rect[3] = 310;
    };
    tovSetGameHooks(&hooks);
    CGraRenderTargetTexture target;
    target.create(0, 64, 32, 1u);
    const float green[4] = {0, 1, 0, 1};
    g_GraMgr->immediateContext->clearRenderTargetView(target.renderTargetView, green);

    tovSceneBegin();
    tovCopySceneToTexture(&target, pattern, 1);
    tovSceneFlush();
    const std::vector<uint8_t> bytes = gra_test::ReadTextureBytes(target.texture);
    ASSERT_EQ(bytes.size(), 64u * 32u * 4u);
    const auto at = [&](uint32_t x, uint32_t y) {
        const size_t i = (size_t{y} * 64 + x) * 4;
        return std::vector<uint8_t>{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    };
    const std::vector<uint8_t> red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(63, 0), red);
    EXPECT_EQ(at(0, 31), blue);
    EXPECT_EQ(at(63, 31), blue);

    // Not allowed to draw and not copyable: the destination stays.
    g_GraMgr->immediateContext->clearRenderTargetView(target.renderTargetView, green);
    tovSceneBegin();
    tovCopySceneToTexture(&target, pattern, 0);
    tovSceneFlush();
    const std::vector<uint8_t> kept = gra_test::ReadTextureBytes(target.texture);
    ASSERT_EQ(kept.size(), bytes.size());
    EXPECT_EQ(kept[1], 255);
    EXPECT_EQ(kept[2], 0);
}

TEST_F(TovScene, PostEffectRestartsThePassAndKeepsTheImage) {
    start(1280, 720);
    for (int32_t antiAlias : {0, 6}) {
        SCOPED_TRACE(antiAlias);
        static int32_t s_Option;
        s_Option = antiAlias;
        stcTovGameHooks hooks{};
        hooks.getOption = [](int32_t number) { return number == 6 ? s_Option : 0; };
        tovSetGameHooks(&hooks);
        tovFrameBegin();
        tovSceneBegin();
        tovCopyTextureToTarget(g_RenderContext, g_RenderContext->mainColorTarget, pattern, 1, 0);
        const uint64_t before = tovGetRenderer()->currentList->count;
        tovScenePostEffect();
        EXPECT_GE(countRecorded(before, R::CmdEndPass), 1);
        EXPECT_GE(countRecorded(before, R::CmdBeginPass), 1);
        EXPECT_TRUE(tovGetRenderer()->currentList->inPass);
        EXPECT_EQ((tovGetRenderer()->renderState.word[1] >> 5) & 7u, 1u);
        // The effect's sequence leaves depth tests passing always.
        EXPECT_EQ(tovGetRenderer()->renderState.depthFunc(), antiAlias ? 7u : 3u);
        // The anti-aliased picture stays where the pass wrote it, and the
        // rest of the frame draws on it: nothing is copied or drawn back
        // into the main colour target.
        Zant::Gra::CGraPostEffectWork* work = g_RenderContext->postEffectWork;
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(g_RenderContext->sceneTarget,
                  antiAlias ? static_cast<R::CGraRenderTarget*>(&work->slots[work->index].target)
                            : static_cast<R::CGraRenderTarget*>(g_RenderContext->mainColorTarget));
        EXPECT_EQ(countRecorded(before, R::CmdCallback), 0);
        EXPECT_EQ(countRecorded(before, R::CmdDraw), 0);
        EXPECT_EQ(countRecorded(before, R::CmdDrawMeshInstance), antiAlias ? 1 : 0) << "the one pass";
        EXPECT_EQ(tovGetRenderer()->colourTargets[0], g_RenderContext->sceneTarget) << "the pass reopened on it";
        tovSceneFlush();
        tovFrameEnd();
        const Presented frame = readPresented();
        EXPECT_EQ(frame.at(640, 10), kRed);
        EXPECT_EQ(frame.at(640, 710), kBlue);
    }
}

}  // namespace

TEST_F(TovScene, StartUpMakesTheSystemFontAndThe3DManagerAndShutDownClearsThem) {
    start(1280, 720);
    // The named face is not installed here: the stand-in face serves it.
    ASSERT_NE(g_SystemFont, nullptr);
    EXPECT_NE(g_SystemFont->loaded, 0);
    EXPECT_EQ(g_SystemFont->cellWidth, 64);
    ASSERT_NE(g_Tov3DManager, nullptr);
    EXPECT_NE(g_Tov3DBuffer, nullptr);
    tovFrameworkTerm();
    started = false;
    EXPECT_EQ(g_SystemFont, nullptr);
    EXPECT_EQ(g_Tov3DManager, nullptr);
    EXPECT_EQ(g_Tov3DBuffer, nullptr);
}
