// The presentation layer's whole 2D path at 960 x 544 against the engine
// renderer alone: a frame of 2,000 sprites built as draw packets (the common
// sprite, and the animation library's quad, which is also culled), culled,
// sorted, executed into the renderer, copied to the back buffer, submitted
// and presented; beside it the renderer recording and submitting 2,000
// textured quads itself and presenting them. Each reports the CPU time per
// frame (process CPU time, so the culling and render threads count too);
// the presentation runs carry "ratio_to_engine", their time over the
// renderer's. Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "core/memory/delay_delete.h"
#include "core/string.h"
#include "core/system/win_target_system.h"
#include "framework/gra_util.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_tex.h"
#include "gra/gra_vertex_format.h"
#include "platform/window/window.h"
#include "tests/platform/gpu/test_programs.h"

namespace {

using namespace Zant::Gra;
using namespace Zant::Gra::Renderer;
namespace programs = gpu_test::programs;

constexpr int kSprites = 2000;
constexpr uint32_t kWidth = 960, kHeight = 544;

struct TexVertex {
    float x, y, u, v;
};

// The graphics and the presentation layer up once for the process (the
// device does not come up a second time in one process here).
class Scene {
public:
    Scene() {
        namespace win = platform::window;
        system = new Zant::Core::System::CWinTargetSystem(win::GetModuleHandle());
        g_WinTargetSystem = system;
        system->title = Zant::Core::CString("PresentationBench");
        g_DelayDeleteMgr = new Zant::Core::Memory::CDelayDeleteMgr();
        GraInitParams params;
        InitGraParams(&params);
        params.renderWidth = kWidth;
        params.renderHeight = kHeight;
        InitGra(&params);
        if (!g_GraMgr || g_GraMgr->state != 1) return;
        InitGraUtil();
        g_GfxContext = new stcGfxContext();
        tovFrameworkInit();
        tovResizeRenderTargets(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        if (!g_DrawPacketManager) {
            tovCreateDrawPacketManager(tovGetRenderer());
            ownsManager = true;
        }
        const std::vector<uint8_t> pixels(16 * 16 * 4, 0xff);
        engineTexture =
            g_GraTexMgr->createTexture(pixels.data(), 16, 16, 0, kTexFormatB8G8R8A8, 0, "bench", 0, false, false);
        texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engineTexture.get());
        texture->mWidth = texture->mHeight = 16;

        // The renderer's own run: a textured program of the device tests.
        const CGraVertexElement elements[] = {{kGraVertexFloat, 2}, {kGraVertexFloat, 2}};
        format = g_GraVertexFormats->registerFormat(elements, 2, "BenchPresentationTexture");
        shader = g_GraShaderMgr->createShader(&programs::kTextureVS, &programs::kTexturePS,
                                              sizeof programs::kTextureVS, sizeof programs::kTexturePS);
        if (shader) shader->setupBlendPreset(1);
        for (int i = 0; i < kSprites; ++i) {
            const float x = -1.0f + static_cast<float>(i % 50) * 0.04f, y = 1.0f - static_cast<float>(i / 50) * 0.05f;
            quads.push_back({{x, y, 0, 0}, {x + 0.04f, y, 1, 0}, {x, y - 0.05f, 0, 1}, {x + 0.04f, y - 0.05f, 1, 1}});
        }
        ready = shader && engineTexture && g_DrawPacketManager && tovGetRenderer();
    }
    ~Scene() {
        texture.reset();
        engineTexture.reset();
        shader.reset();
        if (ownsManager) tovDestroyDrawPacketManager();
        tovFrameworkTerm();
        delete g_GfxContext;
        g_GfxContext = nullptr;
        TermGraUtil();
        TermGra();
        namespace win = platform::window;
        if (system->hWnd) win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
        delete system;
        g_WinTargetSystem = nullptr;
        delete g_DelayDeleteMgr;
        g_DelayDeleteMgr = nullptr;
    }

    // 2,000 sprites of 19 x 17 pixels over the screen, a few layers and
    // depths, as a game screen queues them.
    void drawSprites() {
        for (int i = 0; i < kSprites; ++i) {
            const int32_t x = (i % 50) * 19, y = (i / 50) * 13;
            tovDrawSprite(x, y, static_cast<float>(i % 7) / 8.0f, 19, 17, texture.get(), 0, 0, 16, 16, 0x80808080,
                          static_cast<uint16_t>(0x2000 + (i % 4) * 0x100), 1, 0);
        }
    }
    // The same through the animation library's quad; a tenth lie off the
    // screen and are culled.
    void drawAnimQuads() {
        static const int16_t offsets[10] = {};
        static const uint32_t colors[5] = {0x80808080, 0x80808080, 0x80808080, 0x80808080, 0x80808080};
        for (int i = 0; i < kSprites; ++i) {
            const float x = static_cast<float>((i % 50) * 19 - 480 + (i % 10 == 0 ? 2000 : 0));
            const float y = static_cast<float>((i / 50) * 13 - 272);
            const float points[10] = {x, y, x + 19, y, x, y + 17, x + 19, y + 17, 0, 0};
            tovDrawAnimQuad(points, static_cast<float>(i % 7) / 8.0f, 4, texture.get(), nullptr, 0, 0, 0, 1, 1, offsets,
                            colors, static_cast<uint16_t>(0x2000 + (i % 4) * 0x100), 1, 0);
        }
    }
    // One frame of the game loop's drawing.
    template <class Draw>
    void presentationFrame(Draw draw) {
        tovFrameBegin();
        tovSceneBegin();
        draw();
        tovFlushPackets();
        tovSceneFlush();
        tovFrameEnd();
        tovReleaseFrameDrawResources();
        UpdateGra();
        g_DelayDeleteMgr->update();
    }
    // The renderer alone: the quads recorded, submitted, presented.
    void engineFrame() {
        CGraRenderer* renderer = tovGetRenderer();
        g_GraMgr->setBackBufferTarget(renderer);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearColor(0xff000000u);
        renderer->setClearFlags(true, true);
        renderer->beginPass();
        renderer->setShader(static_cast<CGraShader*>(shader.get()), format);
        renderer->setTexture(0, engineTexture.get());
        for (const auto& quad : quads) {
            renderer->draw(0, 0, quad.data(), nullptr, sizeof(TexVertex), 4, 4, TopologyTriangleStrip);
        }
        renderer->endPass();
        renderer->setShader(nullptr, 0);
        renderer->setTexture(0, nullptr);
        renderer->submit();
        renderer->beginFrame();
        g_GraMgr->present();
        UpdateGra();
        g_DelayDeleteMgr->update();
    }

    bool ready = false;

private:
    bool ownsManager = false;
    Zant::Core::System::CWinTargetSystem* system = nullptr;
    Zant::Core::intrusive_ptr<CGraShaderBase> shader;
    CGraTexPtr engineTexture;
    std::unique_ptr<clsTovTexture> texture;
    int32_t format = -1;
    std::vector<std::vector<TexVertex>> quads;
};

Scene* TheScene() {
    static Scene scene;
    return &scene;
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double g_EnginePerFrame = 0;

bool Ready(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return false;
    }
    if (!TheScene()->ready) {
        state.SkipWithError("the graphics did not come up");
        return false;
    }
    return true;
}

template <class Frame>
void Measure(benchmark::State& state, Frame frame, bool engine) {
    frame();  // the pools grow once
    double spent = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        frame();
        spent += CpuSeconds() - start;
    }
    const double perFrame = spent / static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = perFrame * 1000.0;
    if (engine) {
        g_EnginePerFrame = perFrame;
    } else if (g_EnginePerFrame > 0) {
        state.counters["ratio_to_engine"] = perFrame / g_EnginePerFrame;
    }
}

void BM_EngineRenderer2000Quads(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& scene = *TheScene();
    Measure(state, [&] { scene.engineFrame(); }, true);
}
BENCHMARK(BM_EngineRenderer2000Quads)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_Presentation2000Sprites(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& scene = *TheScene();
    Measure(state, [&] { scene.presentationFrame([&] { scene.drawSprites(); }); }, false);
}
BENCHMARK(BM_Presentation2000Sprites)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_Presentation2000AnimQuads(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& scene = *TheScene();
    Measure(state, [&] { scene.presentationFrame([&] { scene.drawAnimQuads(); }); }, false);
}
BENCHMARK(BM_Presentation2000AnimQuads)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
