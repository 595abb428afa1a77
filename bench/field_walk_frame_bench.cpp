// One frame of the field walk task (task 14) in walk mode with all 162
// battle units on the field, against the frame budget (16.6 ms at 60 frames
// a second), beside a plain peer that does the frame's own rule work the way
// one would write it first: every unit's talk margin gathered into a
// std::vector of pairs each frame and sorted to take the smallest.
// `frame_share` is the project's median time per frame over the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/screens/field/field_setup.h"
#include "game/rt560e/screens/field/field_walk.h"
#include "game/rt560e/kit/system/task.h"

namespace {

constexpr double kFieldFrameBudget = 1.0 / 60.0;

void SetUpFieldUnits(std::vector<stcCharaRecord>& records) {
    for (int i = 0; i < kBattleUnitCount; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classGroup = 10;
        r.classFamily = 101;
        r.hp = 50;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = int16_t(i);
        u.mClassWidth = 8.0f;
        u.mSetPosition(24.0f * float(i % 13) + 12.0f, 0.0f, 24.0f * float(i / 13) + 12.0f);
    }
    g_Cursor.mPos[0] = 50.0f;
    g_Cursor.mPos[2] = 50.0f;
    g_FieldKeepSetup = 1;
    gSetFieldMode(kFieldModeWalk);
}

void TearDownFieldUnits() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_FieldKeepSetup = 0;
}

int PeerFieldFrame(std::vector<std::pair<float, int>>& margins) {
    margins.clear();
    for (int i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || u.mRecord == nullptr) continue;
        const float dx = u.mPos[0] - g_Cursor.mPos[0];
        const float dz = u.mPos[2] - g_Cursor.mPos[2];
        const float r = float(int(u.mClassWidth + 3.0f));
        const float d2 = dx * dx + dz * dz;
        if (d2 < r * r) margins.emplace_back(r * r - d2, i);
    }
    std::stable_sort(margins.begin(), margins.end());
    return margins.empty() ? -1 : margins.front().second;
}

void FieldWalkFrame(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kBattleUnitCount);
    SetUpFieldUnits(records);
    RegisterTask(14, gFieldWalkTask);
    StartTask(14);
    std::vector<std::pair<float, int>> margins;
    constexpr int kFramesPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerTurn; ++i) {
            gFieldWalkTask(1);
            gFieldSceneHook();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerTurn; ++i) {
            benchmark::DoNotOptimize(PeerFieldFrame(margins));
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kFramesPerTurn);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFieldFrameBudget;
    TearDownFieldUnits();
}
BENCHMARK(FieldWalkFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
