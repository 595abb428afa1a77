// One battle turn's result formulas against one frame (16,667 microseconds):
// N units (the argument, 20 to 160) each act on 9 targets, by turns a weapon
// skill, a magic skill, a healing skill (each evaluated for real and as the
// enemies' estimate, with its skill score) and a plain attack (real,
// estimate and the trial form). The turn's results are evaluated on a field
// that stands still, inside one clsPassiveFieldScope. The counter `ratio` is
// the turn's median time over the frame; `scan_ns` is the same turn without
// the scope, each passive lookup scanning the unit slots.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_formulas.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/records/database/database_tables.h"

namespace {

constexpr int kTargets = 9;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr uint16_t kSkills[3] = {500, 501, 502};  // weapon, magic, healing

std::vector<uint8_t> MagicMember() {
    constexpr size_t kRow = stcMagicDatRow::kRowSize;
    std::vector<uint8_t> bytes(4 + 3 * kRow, 0);
    bytes[0] = 3;
    const uint8_t types[3] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        uint8_t* row = bytes.data() + 4 + i * kRow;
        row[40] = static_cast<uint8_t>(kSkills[i] & 0xFF);
        row[41] = static_cast<uint8_t>(kSkills[i] >> 8);
        row[326] = static_cast<uint8_t>(i == 1 ? 1 : 0);
        row[327] = types[i];
    }
    return bytes;
}

void BM_BattleTurn(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    static std::vector<uint8_t> member = MagicMember();
    if (!gBindDataBase(&g_MagicDat, member.data(), member.size(), "bench magic")) {
        state.SkipWithError("magic table not bound");
        return;
    }
    std::unique_ptr<stcCharaRecord[]> records(new stcCharaRecord[units]);
    for (int i = 0; i < units; ++i) {
        stcCharaRecord& r = records[i];
        r.mClear();
        r.inUse = 1;
        r.level = static_cast<int16_t>(10 + i % 50);
        r.hp = r.stat[0] = 1000 + 10 * i;
        r.sp = r.stat[1] = 200;
        for (int k = 2; k <= 7; ++k) r.stat[k] = 100 + 7 * i + 11 * k;
        r.origin = static_cast<uint8_t>(i % 2);
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = 1;
        u.mSide = static_cast<uint8_t>(i % 2);
        // Side by side on a 16-cell-wide block, each on one cell, so that
        // the aura and neighbour lookups find units within distance 1.
        u.mCellX = static_cast<int16_t>(i % 16);
        u.mCellZ = static_cast<int16_t>(i / 16);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mAttackType = static_cast<uint8_t>(i % 8);
    }
    std::unique_ptr<stcBattleAction> action(new stcBattleAction);
    int64_t sink = 0;
    auto evaluate = [&] {
        for (int i = 0; i < units; ++i) {
            clsCharacter* actor = &g_BattleUnits[i];
            for (int t = 1; t <= kTargets; ++t) {
                clsCharacter* target = &g_BattleUnits[(i + t) % units];
                action->mClear();
                action->mAddActor(i);
                action->mAddTarget(0, (i + t) % units);
                action->mFacingClass[0] = t % 3;
                if ((i + t) % 4 != 3) {
                    const uint16_t skill = kSkills[(i + t) % 4];
                    action->mSkillId = static_cast<int16_t>(skill);
                    action->mCalcSkillResult(0, actor, target, false);
                    sink += action->mResult[0];
                    action->mCalcSkillResult(0, actor, target, true);
                    sink += action->mResult[0];
                    sink += gEstimateSkillScore(g_MagicDat.mFindRow(skill), 0, actor, target);
                } else {
                    action->mCalcAttackResult(actor, target, false);
                    sink += action->mResult[0];
                    action->mCalcAttackResult(actor, target, true);
                    sink += action->mResult[0];
                    action->mCalcThirdFormResult(actor, target);
                    sink += action->mResult[0];
                }
            }
        }
        benchmark::DoNotOptimize(sink);
    };
    auto turn = [&] {
        clsPassiveFieldScope scope;
        evaluate();
    };
    std::vector<double> times;
    std::vector<double> scans;
    for (auto _ : state) {
        const double seconds = bench::TimeTurn(turn);
        times.push_back(seconds);
        state.SetIterationTime(seconds);
        scans.push_back(bench::TimeTurn(evaluate));
    }
    const double median = bench::Median(times);
    state.counters["project_ns"] = median * 1e9;
    state.counters["scan_ns"] = bench::Median(scans) * 1e9;
    state.counters["peer_ns"] = kFrameSeconds * 1e9;
    state.counters["ratio"] = median / kFrameSeconds;
    for (int i = 0; i < units; ++i) {
        g_BattleUnits[i].mRecord = nullptr;
        g_BattleUnits[i].mActive = 0;
        g_BattleUnits[i].mFootprintCount = 0;
    }
    g_MagicDat.mClear();
}
BENCHMARK(BM_BattleTurn)->Arg(20)->Arg(40)->Arg(80)->Arg(160)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
