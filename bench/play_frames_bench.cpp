// The heaviest frames of a battle played through, against the 16,666-
// microsecond frame budget: from the player's end of turn, frame by frame
// as the game frame runs the battle (the script frame, the battle task, the
// running scripts' step, the units' motions), the computer team's whole turn with every one of
// its units planning, walking and attacking through the sample's plain
// action script, then the turn change over every unit on the map, until the
// turn is the player's again. A field of 32 computer units facing 32 of the
// player's on a flat 40 x 40 map (as many as the computer's candidate table
// holds the plans of), set up afresh for each turn, the program's hooks
// installed.
//   - EnemyTurnEveryUnitPlanning: the frames of the computer team's turn
//     (planning, carrying the plans out, the walks and the action queue).
//   - TurnChange: the frames of the turn change and its countdowns.
// Each reports its heaviest frame (worst_us, the median over the turns),
// the median frame (frame_us), the frames a turn spends there (frames),
// budget_pct (the heaviest frame over the budget) and the turn flow's state
// in the last turn's heaviest frame (worst_state: 2 planning, 3 carrying a
// plan out, 8 the walks, 9 the action queue, 102 the turn change). The save's frames are
// bench_save_frames' (the same budget).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/pc/game_main.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/cursor/actor_pool.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_menu.h"
#include "game/rt560e/screens/battle/enemy_planning.h"
#include "game/rt560e/screens/battle/turn_change.h"
#include "game/rt560e/screens/battle/turn_flow.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/sample_story.h"
#include "tests/fixtures/script_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMap = 40;
constexpr int kSide = 32;
// A turn that has not come back by then is a fault of the set-up.
constexpr int kMaxFrames = 20000;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// A flat field: every walk a walk, no jump or climb waiting on an animation.
float Level(int, int) { return -10.0f; }

void SetUpMap() {
    gSetTeamRelations(0);
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kMap;
    for (int z = 0; z < kBattleGridCells; ++z)
        for (int x = 0; x < kBattleGridCells; ++x) gSetCellStandHeight(x, z, 0.0f);
    for (int z = 0; z < kMap; ++z)
        for (int x = 0; x < kMap; ++x) {
            g_HexMap.mSetCellHeight(x, z, Level(x, z));
            gSetCellStandHeight(x, z, Level(x, z));
        }
}

// Unit i of the team on the cell: a fighter with move 5, range 1 and the
// hit points to outlast a turn.
void PutUnit(std::vector<stcCharaRecord>& records, int i, int team, int cx, int cz) {
    stcCharaRecord& r = records[size_t(i)];
    r.mClear();
    r.inUse = 1;
    r.classId = 1010;
    r.classGroup = 10;
    r.classFamily = 101;
    r.hp = r.stat[0] = 5000;
    for (int k = 2; k <= 7; ++k) r.stat[k] = 100;
    r.sp = 100;
    r.stat[1] = 999;
    r.param662 = 12;
    r.move = 5;
    r.attackRange = 1;
    r.level = 50;
    r.origin = static_cast<uint8_t>(team);
    r.seatIndex = -1;
    clsCharacter& u = g_BattleUnits[i];
    u.mRecord = &r;
    u.mActive = 1;
    u.mUnitIndex = static_cast<int16_t>(i);
    u.mSide = r.origin;
    u.mFootprintCount = 1;
    u.mFootprint[0] = {0, 0};
    u.mSetPosition(12.0f * float(cx) + 6.0f, Level(cx, cz), 12.0f * float(cz) + 6.0f);
    u.mGroundY = Level(cx, cz);
    u.mCellX = static_cast<int16_t>(cx);
    u.mCellZ = static_cast<int16_t>(cz);
    u.mCarriedBy = u.mCarrying = -1;
    u.mAiType = 2;
    u.mSavedAiType = -1;
    u.mStartRoute();
}

// The computer team (1) on the left half, the player's (0) on the right,
// the player's turn just ended.
void SetUpField(std::vector<stcCharaRecord>& records) {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    SetUpMap();
    for (int i = 0; i < 2 * kSide; ++i) {
        const int k = i % kSide;
        PutUnit(records, i, i < kSide ? 1 : 0, (i < kSide ? 10 : 20) + (k % 5) * 2, 2 + (k / 5) * 4 + (k % 2));
    }
    gRecountTeams(g_BattleTeams);
    gResetAiWork(&g_AiWork);
    gClearUnitPlans();
    gClearReservedCells();
    g_TurnChangeWork.mState = 0;
    stcBattleWork& w = g_BattleWork;
    w.effectBusy = w.busyCountdown = 0;
    w.actionCount = w.actionPos = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gEndPlayerTurn();
}

// The sample's action scripts, the ones every plain attack plays, and the
// same code as the plain team attacks' of up to four joining allies (the
// leader's and each member's).
class SampleScripts {
public:
    SampleScripts() {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> scripts = fixtures::SampleStoryScripts();
        for (uint32_t joined = 1; joined <= 4; ++joined) {
            for (uint32_t i = 0; i <= joined; ++i) {
                scripts.push_back({13010101u + 10000u * joined + i,
                                   fixtures::SampleActionScript(fixtures::kSampleActionFrames)});
            }
        }
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat(scripts);
        script.mFreeData();
        loaded = script.mAllocData(static_cast<int32_t>(dat.size()), 16);
        if (!loaded) return;
        std::memset(script.mTalkData, 0, 16);
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        script.mLoadData();
    }
    ~SampleScripts() {
        gResetScripts();
        script.mFreeData();
    }
    bool loaded = false;
};

// The hooks the game's start-up installs, for as long as it stands.
struct GameWiring {
    GameWiring() { gInstallGameHooks(); }
    ~GameWiring() { gRemoveGameHooks(); }
    GameWiring(const GameWiring&) = delete;
    GameWiring& operator=(const GameWiring&) = delete;
};

enum class Part { kEnemyTurn, kTurnChange, kOther };

Part PartOf(int32_t phase, int32_t flow) {
    if (phase != BATTLE_PHASE_TURN_FLOW) return Part::kOther;
    switch (flow) {
    case TURN_FLOW_NEXT_TEAM:
    case TURN_FLOW_PLAN:
    case TURN_FLOW_CARRY_OUT:
    case TURN_FLOW_MOVE:
    case TURN_FLOW_QUEUE: return Part::kEnemyTurn;
    case TURN_FLOW_NO_TEAM:
    case TURN_FLOW_TURN_CHANGE:
    case TURN_FLOW_COUNTDOWNS: return Part::kTurnChange;
    default: return Part::kOther;
    }
}

struct TurnFrames {
    std::vector<double> frames[3];
    std::vector<int32_t> states[3];  // the turn flow's state at each frame's start
    bool back = false;
};

// One turn, from the end of the player's until phase 0 comes back.
TurnFrames PlayTurn(fixtures::BattlePhaseDriver& driver) {
    TurnFrames turn;
    for (int n = 0; n < kMaxFrames; ++n) {
        const int32_t phase = gGetBattlePhase();
        if (n > 0 && phase == BATTLE_PHASE_FIELD) {
            turn.back = true;
            break;
        }
        const int32_t flow = g_TurnFlowState;
        const Part part = PartOf(phase, flow);
        const Clock::time_point start = Clock::now();
        gBeginScriptFrame();
        driver.Frame();
        gRunDrawCallbacks();
        gUpdateActorPool();
        benchmark::ClobberMemory();
        turn.frames[static_cast<int>(part)].push_back(Micros(Clock::now() - start));
        turn.states[static_cast<int>(part)].push_back(flow);
    }
    return turn;
}

void Report(benchmark::State& state, const std::vector<double>& worst, const std::vector<double>& all,
            double frames) {
    const double heaviest = bench::Median(worst);
    state.counters["worst_us"] = heaviest;
    state.counters["frame_us"] = bench::Median(all);
    state.counters["frames"] = frames / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["budget_pct"] = 100.0 * heaviest / static_cast<double>(kGameFrameBudgetMicroseconds);
}

void PlayedTurn(benchmark::State& state, Part part) {
    SampleScripts scripts;
    if (!scripts.loaded) {
        state.SkipWithError("the sample's action scripts were not loaded");
        return;
    }
    // The program's own wiring, and the battle the current task.
    const GameWiring wiring;
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    std::vector<stcCharaRecord> records(2 * kSide);
    std::vector<double> worst, all;
    double frames = 0;
    int32_t heaviestState = -1;
    for (auto _ : state) {
        SetUpField(records);
        const TurnFrames turn = PlayTurn(driver);
        if (!turn.back) {
            state.SkipWithError("the turn did not come back to the player");
            return;
        }
        const std::vector<double>& mine = turn.frames[static_cast<int>(part)];
        if (mine.empty()) {
            state.SkipWithError("the turn had no frame of this part");
            return;
        }
        const auto at = std::max_element(mine.begin(), mine.end());
        const double heaviest = *at;
        heaviestState = turn.states[static_cast<int>(part)][static_cast<size_t>(at - mine.begin())];
        worst.push_back(heaviest);
        all.insert(all.end(), mine.begin(), mine.end());
        frames += static_cast<double>(mine.size());
        state.SetIterationTime(heaviest / 1e6);
    }
    Report(state, worst, all, frames);
    state.counters["worst_state"] = heaviestState;
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_HexMap.mReset();
}

void EnemyTurnEveryUnitPlanning(benchmark::State& state) { PlayedTurn(state, Part::kEnemyTurn); }
void TurnChange(benchmark::State& state) { PlayedTurn(state, Part::kTurnChange); }

BENCHMARK(EnemyTurnEveryUnitPlanning)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(TurnChange)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
