// The assembly hall's set-up (task 9's first frame) against the
// 16,666-microsecond frame budget: 36 attending senators, 16 party voters
// (roster characters with passive 721), the proposer, the filter, sort,
// seat draws, statuses and each senator's ten rolled goods; the reported
// figure is the wall time of one set-up (setup_us) and its share of the
// budget (budget_pct). Beside it the peer: the same 53 units made plainly
// (gSpawnEnemy and gSpawnUnitFromRecord on fixed cells) with nothing else,
// and the set-up's ratio to it (ratio_to_peer). The bank and background
// loads find no archive here and take no time. Each set-up starts with the
// temporary character records free, as the hall map's load leaves them, so
// that every set-up creates its units: the hall's seats take the 16 party
// voters and as many senators as seats are left (the voters counter), and
// the proposer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/senator_entry.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/assembly_hall.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;
double g_PeerMicros = 0.0;

std::vector<uint8_t> g_Classes;
std::vector<uint8_t> g_Wish;

void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    g_Classes = fixtures::MakePlainMember({fixtures::ClassRow(1010, 1010)});
    gBindDataBase(&g_CharacterDat, g_Classes.data(), g_Classes.size(), "char.dat");
    g_Wish = fixtures::MakePlainMember({fixtures::WishRow({.type = 20})});
    gBindDataBase(&g_WishDat, g_Wish.data(), g_Wish.size(), "WISH.dat");
    for (int32_t i = 0; i < 40; ++i) {
        const std::vector<uint8_t> b =
            fixtures::SenatorEntryBytes({.kind = static_cast<uint8_t>(1 + i % 90), .weight = 5, .stockSlot = static_cast<int8_t>(i)});
        std::memcpy(&gSenatorEntries()[i], b.data(), b.size());
    }
    g_GameWork.word1505482 = 40;
    for (int32_t i = 0; i < 17; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.classId = 1010;
        r.hp = r.stat[0] = 100;
        r.level = static_cast<int16_t>(10 * i);
        r.byte4448 = static_cast<uint8_t>(i);
        if (i > 0) {
            r.equippedPassive[0] = 721;
            r.equippedPassiveSlots = 1;
            r.equippedPassiveCount = 1;
        }
    }
    g_GameWork.rosterCount = 17;
    gSetGameFlag(1511);
    gSeedRand(11);
    terraintest::ResetFlatMap(40, 40);
}

void BM_PeerPlainUnits(benchmark::State& state) {
    Prepare();
    Clock::duration elapsed{};
    for (auto _ : state) {
        gReleaseBattleUnits(0);
        gClearTempCharaRecords();  // as the map's load does
        const auto start = Clock::now();
        for (int32_t i = 0; i < 36; ++i) gSpawnEnemy(1010, 2, 1, 12.0f * (i % 20) + 6, 0.0f, 12.0f * (i / 20) + 6, 0, 1, false);
        for (int32_t i = 0; i < 17; ++i) {
            gSpawnUnitFromRecord(&g_GameWork.roster[i], 12.0f * i + 6, 0.0f, 60.0f + 6, 0, false);
        }
        elapsed += Clock::now() - start;
    }
    gReleaseBattleUnits(0);
    g_PeerMicros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["units_us"] = g_PeerMicros;
}
BENCHMARK(BM_PeerPlainUnits)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_HallSetup(benchmark::State& state) {
    Prepare();
    Clock::duration elapsed{};
    int32_t voters = 0;
    for (auto _ : state) {
        gClearTempCharaRecords();  // as the hall map's load does
        gAssemblyOpen();
        if (!gAssemblyChooseProposer(0)) state.SkipWithError("no proposer");
        const auto start = Clock::now();
        gSetupAssemblyHall(&g_AssemblySession);
        elapsed += Clock::now() - start;
        voters = g_AssemblySession.mVoterCount;
        gReleaseAssemblyHall(&g_AssemblySession);
        gReleaseBattleUnits(0);
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["setup_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
    state.counters["voters"] = voters;
    state.counters["attendees"] = g_AssemblyAttendees.mCount;
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}
BENCHMARK(BM_HallSetup)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
