// Turning a town part that carries 96 units (64 persons and 32 objects, one
// to a cell on an 8 x 12 part), as the town editor tries each turn before
// it changes the terrain: every unit turned about the part's centre, the
// persons-apart and stacking tests over the new rectangle, every unit turned
// back and the carried marks cleared; against the frame budget (16.6 ms at
// 60 frames a second). The peer turns the same 96 positions there and back
// in a plain loop. `frame_share` is the project's median time per trial
// over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "bench/by_turns.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/townedit/town_edit.h"

namespace {

constexpr double kFrameBudget = 0.0166;
constexpr int32_t kX0 = 4, kZ0 = 2, kW = 8, kD = 12;

void TownTurnTrial(benchmark::State& state) {
    g_HexMap.mInit();
    g_HexMap.m_width = g_HexMap.m_height = 20;
    auto editor = std::make_unique<clsTownEdit>();
    for (int32_t i = 0; i < kTownUnitSlots; ++i) {
        clsCharacter& unit = g_BattleUnits[i];
        unit.mActive = 1;
        unit.mPos[0] = static_cast<float>(12 * (kX0 + i % kW) + 6);
        unit.mPos[1] = -12.0f;
        unit.mPos[2] = static_cast<float>(12 * (kZ0 + i / kW) + 6);
        editor->mUnits[i] = &unit;
    }
    editor->mPersonCount = kTownPersons;
    editor->mObjectCount = kTownObjectUnits;
    // Turned by 90 degrees the part covers 12 x 8 cells about its centre.
    const int32_t nx0 = kX0 + (kW - kD) / 2, nz0 = kZ0 + (kD - kW) / 2;
    float positions[kTownUnitSlots][2];
    for (int32_t i = 0; i < kTownUnitSlots; ++i) positions[i][0] = editor->mUnits[i]->mPos[0], positions[i][1] = editor->mUnits[i]->mPos[2];
    int32_t passed = 0;
    constexpr int kTrialsPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTrialsPerTurn; ++i) {
            editor->mTurnUnitsInArea({0, kX0, kZ0, kX0 + kW, kZ0 + kD, nx0, nz0, kD, kW, 90});
            passed += editor->mAreaPersonsApart(nx0, nz0, nx0 + kD, nz0 + kW) +
                      editor->mAreaStackingOk(nx0, nz0, nx0 + kD, nz0 + kW);
            editor->mTurnUnitsInArea({2, nx0, nz0, nx0 + kD, nz0 + kW, kX0, kZ0, kW, kD, -90});
            editor->mClearCarried();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        const float sx = 6.0f * (2 * kX0 + kW), sz = 6.0f * (2 * kZ0 + kD);
        for (int i = 0; i < kTrialsPerTurn; ++i) {
            for (auto& p : positions) {
                const float x = p[0], z = p[1];
                p[0] = sx + (z - sz);
                p[1] = sz - (x - sx);
            }
            for (auto& p : positions) {
                const float x = p[0], z = p[1];
                p[0] = sx - (z - sz);
                p[1] = sz + (x - sx);
            }
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kTrialsPerTurn);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["units_back"] = editor->mUnits[kTownUnitSlots - 1]->mPos[0] == positions[kTownUnitSlots - 1][0] ? 1 : 0;
    state.counters["checks_passed"] = passed > 0 ? 1 : 0;
    editor.reset();
    for (int32_t i = 0; i < kTownUnitSlots; ++i) g_BattleUnits[i].mActive = 0;
}
BENCHMARK(TownTurnTrial)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
