// One frame of the assembly vote (task 9, state 301 of the quick vote, one
// voter cast a frame with its tallies, bars, marks, gauge, icons and
// voices) with 36 senators and 16 party voters in the hall, against the
// 16,666-microsecond frame budget; the reported figure is the wall time of
// one vote frame (frame_us) and its share of the budget (budget_pct).
// Beside it the peer: the same hall's frame in its idle state (camera,
// unit under the cursor, hall update, no vote), and the vote frame's ratio
// to it (ratio_to_peer). The 52 units are made plainly on their cells (the
// bare world has one class row); every 52 frames the tallies start again.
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
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/assembly_hall.h"
#include "game/rt560e/screens/assembly/assembly_vote.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;
constexpr int32_t kSenators = 36;
constexpr int32_t kParty = 16;
double g_IdleMicros = 0.0;

std::vector<uint8_t> g_Classes;
std::vector<uint8_t> g_Wish;

void VoteBenchPrepare() {
    static bool done = false;
    if (done) return;
    done = true;
    g_Classes = fixtures::MakePlainMember({fixtures::ClassRow(1010, 1010)});
    gBindDataBase(&g_CharacterDat, g_Classes.data(), g_Classes.size(), "char.dat");
    g_Wish = fixtures::MakePlainMember({fixtures::WishRow({.type = 20})});
    gBindDataBase(&g_WishDat, g_Wish.data(), g_Wish.size(), "WISH.dat");
    for (int32_t i = 0; i < kSenators; ++i) {
        const std::vector<uint8_t> b = fixtures::SenatorEntryBytes(
            {.kind = static_cast<uint8_t>(1 + i % 90), .weight = 5, .stockSlot = static_cast<int8_t>(i)});
        std::memcpy(&gSenatorEntries()[i], b.data(), b.size());
    }
    g_GameWork.word1505482 = kSenators;
    for (int32_t i = 0; i < kParty; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.classId = 1010;
        r.hp = r.stat[0] = 100;
        r.level = static_cast<int16_t>(10 * i);
        r.byte4448 = static_cast<uint8_t>(i);
    }
    g_GameWork.rosterCount = kParty;
    gSetGameFlag(1511);
    gSeedRand(11);
    terraintest::ResetFlatMap(40, 40);
    gResetTasks();
    RegisterTask(TASK_ASSEMBLY_SESSION, gAssemblySessionTask);
    StartTask(TASK_ASSEMBLY_SESSION);
    ChangeTask(TASK_ASSEMBLY_SESSION);  // the hall update runs while task 9 is requested

    // The hall: senators then party voters in the order list.
    gReleaseBattleUnits(0);
    stcAssemblySession& s = g_AssemblySession;
    std::memset(s.mVoterOrder, kVoterEmpty, sizeof s.mVoterOrder);
    s.mVoterCount = 0;
    s.mTotalWeight = 0;
    s.mPartyVoterCount = 0;
    g_AssemblyAttendees = {};
    for (int32_t i = 0; i < kSenators + kParty; ++i) {
        const float x = 12.0f * (i % 20) + 6, z = 12.0f * (i / 20) + 6;
        const int32_t unit = i < kSenators ? gSpawnEnemy(1010, 2, 1, x, 0.0f, z, 180, 1, false)
                                           : gSpawnUnitFromRecord(&g_GameWork.roster[i - kSenators], x, 0.0f, z, 180, false);
        if (unit < 0) continue;
        clsCharacter& u = g_BattleUnits[unit];
        if (i < kSenators) {
            u.mSenator = &gSenatorEntries()[i];
            g_AssemblyAttendees.mIds[g_AssemblyAttendees.mCount++] = static_cast<int16_t>(i);
        } else {
            s.mPartyVoters[s.mPartyVoterCount++] = unit;
        }
        s.mVoterOrder[s.mVoterCount++] = static_cast<uint8_t>(unit);
        s.mTotalWeight += gVoterWeight10(&s, &u);
    }
    g_SpecialSenatorCount = 0;
}

void VoteBenchRestart() {
    g_VoteYesWeight = g_VoteNoWeight = g_VoteYesCount = g_VoteNoCount = 0;
    g_VotePosition = 0;
    g_VoteTimer = 0;
    g_VoteQuick = 1;
    g_AssemblySession.mState = 301;
}

void BM_PeerIdleHallFrame(benchmark::State& state) {
    VoteBenchPrepare();
    Clock::duration elapsed{};
    for (auto _ : state) {
        g_AssemblySession.mState = 10000;
        const auto start = Clock::now();
        gAssemblySessionStep(&g_AssemblySession, 1);
        elapsed += Clock::now() - start;
    }
    g_IdleMicros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["idle_us"] = g_IdleMicros;
}
BENCHMARK(BM_PeerIdleHallFrame)->Iterations(520)->Unit(benchmark::kMicrosecond);

void BM_VoteFrame(benchmark::State& state) {
    VoteBenchPrepare();
    Clock::duration elapsed{};
    int64_t cast = 0;
    VoteBenchRestart();
    for (auto _ : state) {
        if (g_AssemblySession.mState != 301) VoteBenchRestart();
        const int32_t before = g_VoteYesCount + g_VoteNoCount;
        const auto start = Clock::now();
        gAssemblySessionStep(&g_AssemblySession, 1);
        elapsed += Clock::now() - start;
        cast += g_VoteYesCount + g_VoteNoCount - before > 0 ? 1 : 0;
    }
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["frame_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
    state.counters["voters"] = g_AssemblySession.mVoterCount;
    state.counters["votes_cast"] = static_cast<double>(cast);
    if (g_IdleMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_IdleMicros;
}
BENCHMARK(BM_VoteFrame)->Iterations(520)->Unit(benchmark::kMicrosecond);

}  // namespace
