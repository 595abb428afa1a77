// One frame of the class choice's drum (assembly menu state 10) with 294
// unlocked classes in 49 families of six, turning one family every four
// frames, against the 16,666-microsecond frame budget; the reported figure
// is the wall time of one drum frame (frame_us) and its share of the budget
// (budget_pct). Beside it the peer: the families built again from the 294
// classes (the set-up's grouping), and the frame's ratio to it
// (ratio_to_peer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/class_choice.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;
double g_BuildMicros = 0.0;
std::vector<uint8_t> g_DrumClasses;

void DrumPrepare() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<fixtures::RowBytes> rows;
    int32_t n = 0;
    for (int32_t f = 0; n < kClassChoiceListSize; ++f) {
        for (int32_t t = 0; t < 6 && n < kClassChoiceListSize; ++t, ++n) {
            const uint16_t id = static_cast<uint16_t>(1010 + 10 * f + t);
            fixtures::RowBytes row = fixtures::ClassRow(id);
            fixtures::WithClassCreation(row, 100);
            rows.push_back(row);
            g_GameWork.unlockedClasses[n].classId = id;
        }
    }
    g_GameWork.g_UnlockedClassCount = static_cast<uint16_t>(n);
    g_DrumClasses = fixtures::MakePlainMember(rows);
    gBindDataBase(&g_CharacterDat, g_DrumClasses.data(), g_DrumClasses.size(), "char.dat");
    stcCharaRecord& r = g_GameWork.roster[0];
    r.mClear();
    r.mMarkInUse();
    r.classId = 1010;
    r.points = 1000;
    g_GameWork.rosterCount = 1;
    gClassChoiceSetup(&g_ClassChoiceScreen, 51, nullptr);
}

void BM_PeerBuildFamilies(benchmark::State& state) {
    DrumPrepare();
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        gClassChoiceBuildFamilies(&g_ClassChoiceScreen);
        elapsed += Clock::now() - start;
    }
    g_BuildMicros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["build_us"] = g_BuildMicros;
    state.counters["families"] = g_ClassChoiceScreen.mFamilyCount;
}
BENCHMARK(BM_PeerBuildFamilies)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_DrumFrame(benchmark::State& state) {
    DrumPrepare();
    Clock::duration elapsed{};
    for (auto _ : state) {
        // The drum starts a turn whenever it stands still, as with button 3
        // held.
        if (g_ClassChoiceScreen.mScroll == 0) g_ClassChoiceScreen.mScroll = 4;
        const auto start = Clock::now();
        gClassChoiceStep(&g_ClassChoiceScreen);
        elapsed += Clock::now() - start;
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["frame_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
    state.counters["classes"] = g_ClassChoiceScreen.mClassCount;
    state.counters["family"] = g_ClassChoiceScreen.mFamily;
    if (g_BuildMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_BuildMicros;
}
BENCHMARK(BM_DrumFrame)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace
