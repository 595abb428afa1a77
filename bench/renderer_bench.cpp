// The renderer at 960 x 544: a frame of 2,000 textured quads (one pass, each
// quad its own user-memory draw), with the CPU time of recording and of
// submission measured apart, on 1 and on 2 render jobs. The 2-job runs carry
// "ratio_to_1_job", their time over the 1-job time of the same measurement.
// RendererFrame takes the whole frame (recording, submission, the present)
// in processor time over every thread of the process, by turns with the
// bare SDL2 + OpenGL 3.3 program drawing the same quads with one clear and
// one blit (bare_frame_peer.cpp): `ratio` is the renderer's over the peer's.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "bench/bare_frame_peer.h"
#include "bench/by_turns.h"
#include "core/job.h"
#include "core/memory/delay_delete.h"
#include "core/string.h"
#include "core/system/win_target_system.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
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

constexpr int kQuads = 2000;
constexpr uint32_t kWidth = 960, kHeight = 544;

struct TexVertex {
    float x, y, u, v;
};

// The graphics up at 960 x 544 with a renderer on `jobs` render jobs, a
// textured shader and the frame's quads.
class Scene {
public:
    Scene() {
        savedWorkers = g_WorkerThreadCount;
        g_WorkerThreadCount = 2;  // the deferred contexts of both job counts
        namespace win = platform::window;
        system = new Zant::Core::System::CWinTargetSystem(win::GetModuleHandle());
        g_WinTargetSystem = system;
        // The window class stays registered for the process: one per scene.
        static int windowClasses = 0;
        system->title = Zant::Core::CString::format("RendererBench%d", ++windowClasses);
        g_DelayDeleteMgr = new Zant::Core::Memory::CDelayDeleteMgr();
        GraInitParams params;
        InitGraParams(&params);
        params.renderWidth = kWidth;
        params.renderHeight = kHeight;
        InitGra(&params);
        if (!g_GraMgr || g_GraMgr->state != 1) return;
        const CGraVertexElement elements[] = {{kGraVertexFloat, 2}, {kGraVertexFloat, 2}};
        format = g_GraVertexFormats->registerFormat(elements, 2, "BenchTexture");
        shader = g_GraShaderMgr->createShader(&programs::kTextureVS, &programs::kTexturePS,
                                              sizeof programs::kTextureVS, sizeof programs::kTexturePS);
        if (shader) shader->setupBlendPreset(1);
        const std::vector<uint8_t> pixels(4 * 4 * 4, 0xff);
        texture = g_GraTexMgr->createTexture(pixels.data(), 4, 4, 0, kTexFormatB8G8R8A8, 0, "bench", 0, false, false);
        for (int i = 0; i < kQuads; ++i) {
            const float x = -1.0f + static_cast<float>(i % 50) * 0.04f, y = 1.0f - static_cast<float>(i / 50) * 0.05f;
            quads.push_back({{x, y, 0, 0}, {x + 0.04f, y, 1, 0}, {x, y - 0.05f, 0, 1}, {x + 0.04f, y - 0.05f, 1, 1}});
        }
        ready = shader && texture;
    }
    // A renderer whose pool and submission use that many render jobs.
    void useJobs(int32_t jobs) {
        delete renderer;  // the last renderer takes the pool with it
        g_WorkerThreadCount = jobs;
        renderer = new CGraRenderer;
        renderer->beginFrame();
    }
    ~Scene() {
        delete renderer;
        texture.reset();
        shader.reset();
        TermGra();
        namespace win = platform::window;
        if (system->hWnd) win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
        delete system;
        g_WinTargetSystem = nullptr;
        delete g_DelayDeleteMgr;
        g_DelayDeleteMgr = nullptr;
        g_WorkerThreadCount = savedWorkers;
    }

    void record() {
        g_GraMgr->setBackBufferTarget(renderer);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearColor(0xff000000u);
        renderer->setClearFlags(true, true);
        renderer->beginPass();
        renderer->setShader(static_cast<CGraShader*>(shader.get()), format);
        renderer->setTexture(0, texture.get());
        for (const auto& quad : quads) {
            renderer->draw(0, 0, quad.data(), nullptr, sizeof(TexVertex), 4, 4, TopologyTriangleStrip);
        }
        renderer->endPass();
    }
    void submit() {
        renderer->submit();
        renderer->beginFrame();
    }
    // Between frames: the frame memory and the scratch buffers come round.
    void nextFrame() {
        UpdateGra();
        g_DelayDeleteMgr->update();
        g_GraMgr->present();
    }

    // The quads in pixels of the 960 x 544 screen, for the peer.
    std::vector<bare_frame_peer::Quad> screenQuads() const {
        std::vector<bare_frame_peer::Quad> out;
        for (const auto& quad : quads) {
            const float left = (quad[0].x + 1) * 0.5f * kWidth, top = (1 - quad[0].y) * 0.5f * kHeight;
            const float right = (quad[3].x + 1) * 0.5f * kWidth, bottom = (1 - quad[3].y) * 0.5f * kHeight;
            out.push_back({left, top, right - left, bottom - top});
        }
        return out;
    }

    bool ready = false;
    CGraRenderer* renderer = nullptr;

private:
    int32_t savedWorkers = 1;
    Zant::Core::System::CWinTargetSystem* system = nullptr;
    Zant::Core::intrusive_ptr<CGraShaderBase> shader;
    CGraTexPtr texture;
    int32_t format = -1;
    std::vector<std::vector<TexVertex>> quads;
};

// The graphics come up once for the process: the device does not come up a
// second time in one process here.
Scene* TheScene() {
    static Scene scene;
    return &scene;
}

// Mean CPU seconds per frame of each measurement with 1 job, for the ratio.
std::map<int, double> g_OneJob;

void Report(benchmark::State& state, int measurement, double seconds, int32_t jobs) {
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = perFrame * 1000.0;
    if (jobs == 1) g_OneJob[measurement] = perFrame;
    if (jobs == 2 && g_OneJob.count(measurement)) state.counters["ratio_to_1_job"] = perFrame / g_OneJob[measurement];
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The shared scene set to `jobs` render jobs; null, the benchmark skipped,
// when there is no display or the graphics did not come up.
Scene* ReadyScene(benchmark::State& state, int32_t jobs) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return nullptr;
    }
    Scene& scene = *TheScene();
    if (!scene.ready) {
        state.SkipWithError("the graphics did not come up");
        return nullptr;
    }
    scene.useJobs(jobs);
    return &scene;
}

void BM_RendererRecord(benchmark::State& state) {
    const auto jobs = static_cast<int32_t>(state.range(0));
    Scene* ready = ReadyScene(state, jobs);
    if (!ready) return;
    Scene& scene = *ready;
    double spent = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        scene.record();
        spent += CpuSeconds() - start;
        state.PauseTiming();
        scene.submit();
        scene.nextFrame();
        state.ResumeTiming();
    }
    Report(state, 0, spent, jobs);
}
BENCHMARK(BM_RendererRecord)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_RendererSubmit(benchmark::State& state) {
    const auto jobs = static_cast<int32_t>(state.range(0));
    Scene* ready = ReadyScene(state, jobs);
    if (!ready) return;
    Scene& scene = *ready;
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.record();
        state.ResumeTiming();
        const double start = CpuSeconds();
        scene.submit();
        spent += CpuSeconds() - start;
        state.PauseTiming();
        scene.nextFrame();
        state.ResumeTiming();
    }
    // Process CPU time: the render jobs' threads count as well as the caller.
    Report(state, 1, spent, jobs);
    state.counters["jobs_used"] = scene.renderer->lastSubmitJobs;
}
BENCHMARK(BM_RendererSubmit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_RendererFrame(benchmark::State& state) {
    const auto jobs = static_cast<int32_t>(state.range(0));
    Scene* ready = ReadyScene(state, jobs);
    if (!ready) return;
    Scene& scene = *ready;
    constexpr int kFrames = 30;
    const std::vector<bare_frame_peer::Quad> quads = scene.screenQuads();
    bool peerFailed = false;
    bench::CompareTurns(
        state,
        [&] {
            const double start = bare_frame_peer::ProcessSeconds();
            for (int i = 0; i < kFrames; ++i) {
                scene.record();
                scene.submit();
                scene.nextFrame();
            }
            return (bare_frame_peer::ProcessSeconds() - start) / kFrames;
        },
        [&] {
            const double seconds = bare_frame_peer::PeerSecondsPerFrame(ZANT_BARE_FRAME_PEER, quads, kFrames, false);
            if (seconds < 0) peerFailed = true;
            return std::max(seconds, 0.0);
        },
        1);
    if (peerFailed) state.SkipWithError("the peer did not draw");
    state.counters["project_ms"] = state.counters["project_ns"] / 1e6;
    state.counters["peer_ms"] = state.counters["peer_ns"] / 1e6;
    state.counters.erase("project_ns");
    state.counters.erase("peer_ns");
    state.counters["quads"] = static_cast<double>(quads.size());
    state.counters["draws_joined"] = static_cast<double>(scene.renderer->batchedDraws.load());
}
BENCHMARK(BM_RendererFrame)->Arg(1)->Arg(2)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
