// One frame of the event-scene field (task 53) with all 96 event actors
// active, 16 of them animation-only, against the frame budget (16.6 ms at 60
// frames a second), beside a plain peer that does the frame's own actor work
// the way one would write it first: the active actors gathered into a
// std::vector each frame and each given its ground height and cell.
// `frame_share` is the project's median time per frame over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/menu/field_overlay.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60.0;

void SetUpActors() {
    for (int i = 0; i < kEventActorCount; ++i) {
        ChrAnmObj& a = g_EventActors[i];
        a.mActive = 1;
        a.mUnitIndex = int16_t(-1);
        a.mRemoveTimer = int16_t(i % 6 == 0 ? 30000 : 0);
        a.mSetPosition(24.0f * float(i % 12) + 12.0f, 0.0f, 24.0f * float(i / 12) + 12.0f);
    }
}

void TearDownActors() {
    for (ChrAnmObj& a : g_EventActors) a.mActive = 0;
}

int PeerActorFrame(std::vector<ChrAnmObj*>& active) {
    active.clear();
    for (ChrAnmObj& a : g_EventActors) {
        if (a.mActive != 0) active.push_back(&a);
    }
    for (ChrAnmObj* a : active) {
        a->mGroundY = gGetStandHeightExcept(a->mPos[0], a->mPos[2], -1);
        a->mCellX = int16_t(int(a->mPos[0]) / 12);
        a->mCellZ = int16_t(int(a->mPos[2]) / 12);
    }
    return int(active.size());
}

void EventSceneFrame(benchmark::State& state) {
    SetUpActors();
    RegisterTask(TASK_FIELD_OVERLAY, gFieldOverlayTask);
    StartTask(TASK_FIELD_OVERLAY);
    std::vector<ChrAnmObj*> active;
    constexpr int kFramesPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerTurn; ++i) {
            gFieldOverlayTask(1);
            gFieldOverlayDraw();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerTurn; ++i) {
            benchmark::DoNotOptimize(PeerActorFrame(active));
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kFramesPerTurn);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    TearDownActors();
}
BENCHMARK(EventSceneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
