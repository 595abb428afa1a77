// The action queue against the frame budget (16.7 ms at 60 frames a
// second), each beside a plain peer:
//
// - ExecutionSpread96: one skill execution's damage transfer and spread
//   over 96 targets of class 10, each beside units that share with passive
//   skill 813 and the first holding passive 699; the peer keeps the shares the
//   way one would write it first, a std::vector of (unit, amount) appended
//   per share and summed into a std::map when applied.
// - Queue96: a queue of 96 records of 96 targets each, one record started
//   a frame (the chain test against the previous action's 96 targets); the
//   peer tests the chain with a std::set of the previous targets. An
//   iteration runs the whole queue on each side (`project_ns`, `peer_ns`);
//   `frame_ns` is the project's time per frame of it.
//
// `frame_share` is the project's median time per call (ExecutionSpread96)
// or per frame (Queue96) over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/screens/battle/action_execute.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace {

constexpr int kUnits = kBattleUnitCount;
constexpr int kTargets = 96;
constexpr double kFrameBudget = 1.0 / 60.0;

std::vector<uint8_t> g_SkillBytes;

void BindPassives() {
    g_SkillBytes = fixtures::MakePlainMember({fixtures::SkillRow(813, 10), fixtures::SkillRow(699, 20)});
    gBindDataBase(&g_SkillDat, g_SkillBytes.data(), g_SkillBytes.size(), "bench passives");
}

// Targets 0..95 in rows on side 1; units 96..161 beside them share.
void SetUpUnits(std::vector<stcCharaRecord>& records) {
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = i < kTargets ? 10 : 1010;
        r.classGroup = 10;
        r.hp = r.stat[0] = 100;
        r.origin = 1;
        if (i >= kTargets) {
            r.equippedPassive[0] = 813;
            r.equippedPassiveCount = r.equippedPassiveSlots = 1;
        } else if (i == 0) {
            r.equippedPassive[0] = 699;
            r.equippedPassiveCount = r.equippedPassiveSlots = 1;
        }
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = int16_t(i);
        u.mSide = 1;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        const int cx = i < kTargets ? 10 + (i % 24) : 10 + ((i - kTargets) % 24);
        const int cz = i < kTargets ? 10 + 2 * (i / 24) : 11 + 2 * ((i - kTargets) / 24);
        u.mSetPosition(12.0f * float(cx) + 6.0f, 0.0f, 12.0f * float(cz) + 6.0f);
        u.mCellX = int16_t(cx);
        u.mCellZ = int16_t(cz);
        u.mCarriedBy = u.mCarrying = -1;
    }
}

void TearDownUnits() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_SkillDat.mClear();
}

void FillTargets(stcBattleAction& a) {
    a.mClear();
    a.mAddActor(kUnits - 1);
    for (int i = 0; i < kTargets; ++i) {
        a.mAddTarget(i, i);
        a.mResult[i] = 1000 + i;
    }
}

// The peer's spread: every share appended, the list summed per unit.
void PeerSpread(stcBattleAction& a, std::vector<std::pair<int, int64_t>>& shares, std::map<int, int64_t>& sums) {
    shares.clear();
    sums.clear();
    for (int i = 0; i < a.mTargetCount; ++i) {
        const clsCharacter& t = g_BattleUnits[a.mTargets[i]];
        for (int k = 0; k < kUnits; ++k) {
            const clsCharacter& u = g_BattleUnits[k];
            if (k == t.mUnitIndex || !u.mIsActive() || u.mSide != t.mSide || u.mCarrying >= 0) continue;
            if (!gUnitsWithinDistance(u, t, 1)) continue;
            const int32_t v = u.mRecord->mGetPassiveSkillValue(813);
            if (v <= 0 || a.mResult[i] <= 0) continue;
            const int64_t share = a.mResult[i] * v / 100;
            a.mResult[i] -= share;
            shares.emplace_back(k, share);
        }
    }
    for (const auto& [unit, amount] : shares) sums[unit] += amount;
}

void ExecutionSpread96(benchmark::State& state) {
    BindPassives();
    std::vector<stcCharaRecord> records(kUnits);
    SetUpUnits(records);
    auto action = std::make_unique<stcBattleAction>();
    std::vector<std::pair<int, int64_t>> shares;
    std::map<int, int64_t> sums;
    auto project = [&] {
        FillTargets(*action);
        const auto start = std::chrono::steady_clock::now();
        gTransferSkillDamage(action.get());
        gClearSpreadList();
        for (int i = 0; i < action->mTargetCount; ++i) gTakeSpreadShares(g_BattleUnits[i], action->mResult[i]);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        FillTargets(*action);
        const auto start = std::chrono::steady_clock::now();
        gTransferSkillDamage(action.get());
        PeerSpread(*action, shares, sums);
        benchmark::DoNotOptimize(sums.size());
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["spread_units"] = g_ActionQueue.mSpread.mCount;
    TearDownUnits();
}
BENCHMARK(ExecutionSpread96)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 96 skipped records of 96 targets: each frame starts one record (chain
// test, skip) until the queue finishes.
void FillQueue() {
    g_BattleWork.actionCount = 0;
    g_BattleWork.actionPos = 0;
    g_BattleWork.mChainCounter = 0;
    g_BattleWork.mPrevTargetCount = 0;
    for (int r = 0; r < kBattleActionQueueCapacity; ++r) {
        stcBattleAction* a = gNextActionSlot();
        FillTargets(*a);
        a->mSkipAction = 1;
        gAppendActionSlot();
    }
}

int PeerChain(std::set<int>& previous, const stcBattleAction& a) {
    int common = 0;
    for (int i = 0; i < a.mTargetCount; ++i) common += previous.count(a.mTargets[i]) != 0 ? 1 : 0;
    previous.clear();
    for (int i = 0; i < a.mTargetCount; ++i) previous.insert(a.mTargets[i]);
    return common;
}

void Queue96(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kUnits);
    SetUpUnits(records);
    std::set<int> previous;
    // The frames the queue ran, its last (the one that finds it empty) too.
    int frames = 0;
    auto project = [&] {
        FillQueue();
        const auto start = std::chrono::steady_clock::now();
        frames = 1;
        while (gRunActionQueue(0) == 0 && frames <= 1000) ++frames;
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        FillQueue();
        const auto start = std::chrono::steady_clock::now();
        int common = 0;
        for (int r = 0; r < kBattleActionQueueCapacity; ++r) common += PeerChain(previous, g_BattleActions[r]);
        benchmark::DoNotOptimize(common);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // An iteration is the whole queue on each side; the per-frame figure
    // is the project's median over its frames.
    bench::CompareTurns(state, project, peer, 1);
    state.counters["frames"] = frames;
    state.counters["frame_ns"] = state.counters["project_ns"].value / frames;
    state.counters["frame_share"] = state.counters["frame_ns"].value * 1e-9 / kFrameBudget;
    TearDownUnits();
}
BENCHMARK(Queue96)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
