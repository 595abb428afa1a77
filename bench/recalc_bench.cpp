// The character recalculation against one frame (16,667 microseconds): one
// fully equipped record (four items with eight habits each, committees,
// statuses, a full magic list) recomputed with the battle flag while 40
// units stand on the field, and all 64 roster records recomputed without
// it, as a screen that changes the party does. The counter `ratio` is the
// median time over the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_recalc.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"

namespace {

// Both benchmarks build the experience table, install gRecalcCharacterSteps as the recalculation
// hook, fill records through Equip and pass a lambda to Report, which times it and publishes the
// median. The frame length is the fixed yardstick here; no peer code runs. Units, roster count and
// hook are globals, so each benchmark puts them back after Report returns.
constexpr double kFrameSeconds = 1.0 / 60.0;
// Also indexes g_BattleUnits, so it must not exceed that array's length.
constexpr int kFieldUnits = 40;

// Overwrites a record with a heavy load, the seed varying level and stats. Seed 45 gives level 50
// + 5 = 55.
void Equip(stcCharaRecord& r, int seed) {
    r.mClear();
    r.inUse = 1;
    r.level = static_cast<int16_t>(50 + seed % 40);
    r.hp = r.sp = 500;
    r.linkPartner[0] = r.linkPartner[1] = -1;
    for (int i = 0; i < 8; ++i) {
        r.stat[8 + i] = 300 + 13 * i + seed;
        r.growthRate[i] = 7;
        r.classValues[8 + i] = 100;
        r.masteryExp[i] = 5000;
    }
    for (int s = 0; s < 4; ++s) {
        stcItemWork& item = r.equip[s];
        item.itemId = static_cast<uint16_t>(101 + s);
        item.kind = static_cast<uint8_t>(s == 0 ? 1 : 9);
        item.rarity = static_cast<uint8_t>(s % 2);
        item.habitSlots = 8;
        for (int h = 0; h < 8; ++h) {
            // s * 8 + h runs from 0 to 31, so the four items carry 32 different ids, 21 to 52.
            // Item 2, slot 3 gets 40.
            item.habit[h].habitId = static_cast<uint16_t>(21 + (s * 8 + h) % 46);
            item.habit[h].habitLevel = 5;
        }
        for (int j = 0; j < 8; ++j) item.stat[j] = 40 + j;
    }
    r.pairCount = 6;
    for (int p = 0; p < 6; ++p) {
        r.pairKey[p] = static_cast<uint8_t>(10 + p);
        r.pairPartner[p] = 255;
    }
    r.magicCount = 40;
    for (int m = 0; m < 40; ++m) {
        r.magicId[m] = static_cast<uint16_t>(10001 + m);
        r.magicLevel[m] = static_cast<int8_t>(m % 20);
        // Experience follows the level just set: level 3 gives 25 * 3 * 4 = 300, level 19 gives
        // 9,500.
        r.magicExp[m] = static_cast<uint32_t>(25 * (m % 20) * (m % 20 + 1));
    }
    // Entries start at 1; entry 0 stays as mClear left it.
    for (int k = 1; k <= 16; ++k) {
        r.statusValue[k] = 5;
        r.statusTurns[k] = 2;
    }
}

template <class Turn>
void Report(benchmark::State& state, Turn turn) {
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = bench::TimeTurn(turn);
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const double median = bench::Median(times);
    state.counters["project_ns"] = median * 1e9;
    // A constant, about 16,666,667 ns, not a measurement. A median of 500 microseconds gives a
    // ratio of 0.03.
    state.counters["peer_ns"] = kFrameSeconds * 1e9;
    state.counters["ratio"] = median / kFrameSeconds;
}

void BM_RecalcOneEquipped(benchmark::State& state) {
    gBuildExpTable();
    g_RecalcCharacterHook = gRecalcCharacterSteps;
    // Static and never resized, so the record pointers stored in the units stay valid. The library
    // may call this function several times, and Equip refills the records each time.
    static std::vector<stcCharaRecord> field(kFieldUnits);
    for (int i = 0; i < kFieldUnits; ++i) {
        Equip(field[i], i);
        // Set after Equip, whose mClear could undo it. Origin and side alternate together, 20
        // units each.
        field[i].origin = static_cast<uint8_t>(i % 2);
        g_BattleUnits[i].mRecord = &field[i];
        g_BattleUnits[i].mActive = 1;
        g_BattleUnits[i].mSide = static_cast<uint8_t>(i % 2);
        g_BattleUnits[i].mCarriedBy = -1;
    }
    stcCharaRecord& record = field[0];
    Report(state, [&] {
        // Only record 0 is recomputed, and it is not refilled between turns, so each turn starts
        // from the previous result.
        gRecalcCharacter(&record, 20, 1);
        benchmark::DoNotOptimize(record.stat[2]);
    });
    // Detaches the units so that the roster benchmark does not find them active.
    for (int i = 0; i < kFieldUnits; ++i) {
        g_BattleUnits[i].mRecord = nullptr;
        g_BattleUnits[i].mActive = 0;
    }
    g_RecalcCharacterHook = nullptr;
}
BENCHMARK(BM_RecalcOneEquipped)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RecalcRoster(benchmark::State& state) {
    gBuildExpTable();
    g_RecalcCharacterHook = gRecalcCharacterSteps;
    g_GameWork.rosterCount = 64;
    for (int i = 0; i < 64; ++i) Equip(g_GameWork.roster[i], i);
    // One turn covers the whole roster, so a median of 640 microseconds means 10 per record.
    Report(state, [&] {
        for (int i = 0; i < 64; ++i) gRecalcCharacter(&g_GameWork.roster[i], 0, 0);
        benchmark::DoNotOptimize(g_GameWork.roster[63].stat[2]);
    });
    g_GameWork.rosterCount = 0;
    g_RecalcCharacterHook = nullptr;
}
BENCHMARK(BM_RecalcRoster)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
