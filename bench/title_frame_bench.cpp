// The game's drawn frames over the sample Data/ in a 960 x 544 window, as
// the program draws them (one whole loop pass: the engine's step, the game
// frame with its scene and the present, unpaced), with the anti-aliasing
// option on (a new user's setting) and off: the title with its intro
// skipped, the base after New game and the opening talk, and the first turn
// of the sample's battle, reached by an input script as a player would.
// Beside each, the peer: a bare SDL2 and OpenGL 3.3 program drawing the
// same frame's quads at 960 x 544 with one clear and one blit, with one
// full-screen pass more beside the anti-aliased frames
// (bare_frame_peer.cpp). Both sides are taken by turns, in processor time a
// frame over every thread of their process (`project_ns`, `peer_ns`,
// `ratio`); `quads` counts the peer's quads, `packets` the frame's draw
// packets. Run under xvfb-run; the game keeps its settings in a user folder
// of the benchmark's own.
#include <benchmark/benchmark.h>

#include "bench/game_engine_bench.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bare_frame_peer.h"
#include "bench/by_turns.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "gra/gra_mgr.h"
#include "gra/gra_vertex_format.h"
#include "platform/input/input_script.h"

namespace {

using Engine = game_engine_bench::GameEngine;
using bare_frame_peer::Quad;

constexpr int32_t kOptionAntiAlias = 6;
constexpr int kFrames = 60;
bool g_Failed = false;
int64_t g_TitlePackets = 0;

// The draw packets of one loop pass (the pass is run to count them).
int64_t QueuedPackets();

// From the start to the title, its intro skipped.
constexpr char kToTitle[] = R"(seed 7
wait task: 27
20 press K
50 press K
80 press K
wait task: 4
10 press K
)";
// New game, the opening talk, the base.
constexpr char kTitleToBase[] = R"(30 press W
50 press K
wait talk: 100
90 press K
120 press K
wait task: 7
)";
// The base menu's sortie, the dungeon list's one area and map, the battle.
constexpr char kBaseToBattle[] = R"(30 press I
60 press W
80 press K
wait task: 10
90 press K
150 press K
wait battle: phase 0
)";

// Runs the game's loop until `done` answers true (at most `limit` passes).
template <class Done>
bool RunUntil(Done done, int32_t limit) {
    for (int32_t pass = 0; pass < limit && !done(); ++pass) gGameLoopPass();
    return done();
}

void RunPasses(int32_t passes) {
    for (int32_t pass = 0; pass < passes; ++pass) gGameLoopPass();
}

bool Fail(benchmark::State& state, const char* why) {
    g_Failed = true;
    state.SkipWithError(why);
    return false;
}

bool Play(benchmark::State& state, const char* script) {
    std::string error;
    if (!platform::input::LoadInputScript(script, &error)) return Fail(state, error.c_str());
    return true;
}

// The engine up in the sample data's folder with a 960 x 544 window, and the
// script played to the title.
bool Boot(benchmark::State& state) {
    if (g_Failed) {
        state.SkipWithError("an earlier case did not reach its screen");
        return false;
    }
    Engine*& engine = game_engine_bench::RunEngine();
    if (engine != nullptr) return true;
    if (!std::getenv("DISPLAY")) return Fail(state, "needs a display (run under xvfb-run)");
    std::error_code error;
    std::filesystem::current_path(ZANT_SAMPLE_DATA_ROOT, error);
    if (error || !std::filesystem::exists("Data/DATA/ANM_HI.dat")) return Fail(state, "no sample data beside the game");
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "title_frame_bench";
    std::filesystem::remove_all(folder, error);
    const std::filesystem::path user = folder / "data" / "Brenhaldt, Inc" / "Morvane 4 Veldrane+";
    std::filesystem::create_directories(user, error);
    std::filesystem::create_directories(folder / "lock", error);
    std::ofstream(user / "config.ini") << "[ConfigSettings]\r\nWindowSizeWidth=960\r\nWindowSizeHeight=544\r\n"
                                          "ResolutionWidth=960\r\nResolutionHeight=544\r\nWindowMode=0\r\nAA=1\r\n";
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("ZANT_INSTANCE_LOCK_DIR", (folder / "lock").c_str(), 1);
    if (!Play(state, kToTitle)) return false;
    engine = new Engine();
    if (!engine->up) return Fail(state, "the engine did not come up");
    if (!RunUntil([] { return gGetCurrentTaskId() == TASK_TITLE; }, 20000))
        return Fail(state, "the start-up did not reach the title");
    RunPasses(60);
    g_TitlePackets = QueuedPackets();
    return true;
}

bool ReachBase(benchmark::State& state) {
    if (!Boot(state)) return false;
    if (gGetCurrentTaskId() == TASK_BASE_FIELD) return true;
    if (!Play(state, kTitleToBase)) return false;
    if (!RunUntil([] { return gGetCurrentTaskId() == TASK_BASE_FIELD; }, 20000))
        return Fail(state, "New game did not reach the base");
    RunPasses(120);
    return true;
}

bool ReachBattle(benchmark::State& state) {
    if (game_engine_bench::RunEngine() != nullptr && !g_Failed && gGetCurrentTaskId() == TASK_BATTLE) return true;
    if (!ReachBase(state)) return false;
    if (!Play(state, kBaseToBattle)) return false;
    if (!RunUntil([] { return gGetCurrentTaskId() == TASK_BATTLE && gGetBattlePhase() == 0; }, 30000))
        return Fail(state, "the sortie did not reach the battle's first turn");
    // For its first hundred-odd frames the first turn queues no more draw
    // packets than the title does; its frame is measured once the map and
    // the units are drawn.
    if (!RunUntil([] { return QueuedPackets() > 2 * g_TitlePackets; }, 1200))
        return Fail(state, "the battle's first turn never drew its map");
    RunPasses(60);
    return true;
}

// --- The frame's quads, for the peer ---------------------------------------------

std::vector<Quad> g_Quads;
int64_t g_Packets = 0;
stcTovGameHooks g_GameHooks{};

// The box of each packet drawn in screen space, taken as the packets are
// flushed (right after the animation manager's step, which queues the last
// of them). A packet drawn under a camera or from a vertex buffer covers
// the screen's box of its vertices only once transformed: it is counted, and
// stands in the peer as a quad over the whole screen.
void TakeQuads() {
    if (g_GameHooks.animeUpdate) g_GameHooks.animeUpdate();
    clsDrawPacketManager* manager = g_DrawPacketManager;
    if (!manager) return;
    g_Packets = static_cast<int64_t>(manager->mGetQueuedCount());
    for (uint64_t i = 0; i < manager->mGetQueuedCount(); ++i) {
        stcDrawPacket* packet = manager->mGetQueued(i);
        if (packet->mCulled) continue;
        const Zant::Gra::CGraVertexFormat* format = manager->mGetVertexFormat(packet);
        if (packet->mMatrix || !packet->mVertices || !format || packet->mVertexCount == 0) {
            g_Quads.push_back({0, 0, bare_frame_peer::kWidth, bare_frame_peer::kHeight});
            continue;
        }
        float left = 1, right = -1, top = -1, bottom = 1;
        for (uint32_t v = 0; v < packet->mVertexCount; ++v) {
            float xy[2];
            std::memcpy(xy, static_cast<const uint8_t*>(packet->mVertices) + uint64_t{v} * format->stride, sizeof xy);
            left = std::min(left, xy[0]);
            right = std::max(right, xy[0]);
            top = std::max(top, xy[1]);
            bottom = std::min(bottom, xy[1]);
        }
        left = std::max(left, -1.0f);
        right = std::min(right, 1.0f);
        top = std::min(top, 1.0f);
        bottom = std::max(bottom, -1.0f);
        if (right <= left || top <= bottom) continue;
        g_Quads.push_back({(left + 1) * 0.5f * bare_frame_peer::kWidth, (1 - top) * 0.5f * bare_frame_peer::kHeight,
                           (right - left) * 0.5f * bare_frame_peer::kWidth,
                           (top - bottom) * 0.5f * bare_frame_peer::kHeight});
    }
}

void CollectQuads() {
    g_Quads.clear();
    g_Packets = 0;
    g_GameHooks = tovGetGameHooks();
    stcTovGameHooks watching = g_GameHooks;
    watching.animeUpdate = TakeQuads;
    tovSetGameHooks(&watching);
    gGameLoopPass();
    tovSetGameHooks(&g_GameHooks);
}

int64_t QueuedPackets() {
    CollectQuads();
    return g_Packets;
}

// --- Measuring ---------------------------------------------------------------------

double GameSecondsPerFrame() {
    const double start = bare_frame_peer::ProcessSeconds();
    RunPasses(kFrames);
    return (bare_frame_peer::ProcessSeconds() - start) / kFrames;
}

void Measure(benchmark::State& state, bool antiAlias) {
    gSetOption(kOptionAntiAlias, antiAlias ? 1 : 0);
    const uint8_t paced = g_GraMgr ? g_GraMgr->pacingEnabled : 0;
    if (g_GraMgr) g_GraMgr->pacingEnabled = 0;
    RunPasses(10);
    CollectQuads();
    bool peerFailed = false;
    bench::CompareTurns(
        state, [] { return GameSecondsPerFrame(); },
        [&] {
            const double seconds = bare_frame_peer::PeerSecondsPerFrame(ZANT_BARE_FRAME_PEER, g_Quads, kFrames, antiAlias);
            if (seconds < 0) peerFailed = true;
            return std::max(seconds, 0.0);
        },
        1);
    if (g_GraMgr) g_GraMgr->pacingEnabled = paced;
    gSetOption(kOptionAntiAlias, 1);
    if (peerFailed) state.SkipWithError("the peer did not draw");
    state.counters["anti_alias"] = antiAlias ? 1 : 0;
    state.counters["quads"] = static_cast<double>(g_Quads.size());
    state.counters["packets"] = static_cast<double>(g_Packets);
    state.counters["project_ms"] = state.counters["project_ns"] / 1e6;
    state.counters["peer_ms"] = state.counters["peer_ns"] / 1e6;
    state.counters.erase("project_ns");
    state.counters.erase("peer_ns");
    if (g_GraMgr) state.counters["window_width"] = g_GraMgr->windowWidth;
}

void BM_TitleFrame(benchmark::State& state) {
    if (Boot(state)) Measure(state, true);
}
void BM_TitleFrameWithoutAntiAlias(benchmark::State& state) {
    if (Boot(state)) Measure(state, false);
}
void BM_BaseFrame(benchmark::State& state) {
    if (ReachBase(state)) Measure(state, true);
}
void BM_BaseFrameWithoutAntiAlias(benchmark::State& state) {
    if (ReachBase(state)) Measure(state, false);
}
void BM_BattleFrame(benchmark::State& state) {
    if (ReachBattle(state)) Measure(state, true);
}
void BM_BattleFrameWithoutAntiAlias(benchmark::State& state) {
    if (ReachBattle(state)) Measure(state, false);
}

// In this order: each screen is reached from the one before.
BENCHMARK(BM_TitleFrame)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleFrameWithoutAntiAlias)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseFrame)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseFrameWithoutAntiAlias)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrame)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrameWithoutAntiAlias)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
