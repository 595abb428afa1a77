// One frame of the battle scene update with all 162 battle units on the map
// and the 128 flying-object slots in use (none reaching a unit, so that
// every object is tested against every unit each frame), against the frame
// budget (16.7 ms at 60 frames a second), beside a plain peer that does the
// same frame's work as one would write it first: each unit's cell taken
// from its position and its ground height looked up, then each object moved
// and tested against every unit by its squared distance.
// `frame_share` is the project's median time per frame over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/thrown_objects.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_scene.h"

namespace {

constexpr int kUnits = kBattleUnitCount;

void SetUpScene(std::vector<stcCharaRecord>& records) {
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classGroup = 10;
        r.classFamily = 101;
        r.hp = 50;
        r.stat[0] = 50;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = int16_t(i);
        u.mSide = uint8_t(i % 4);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        const int cx = (i * 7) % 80;
        const int cz = (i * 13) % 80;
        u.mSetPosition(12.0f * float(cx) + 6.0f, -10.0f, 12.0f * float(cz) + 6.0f);
        u.mCarriedBy = u.mCarrying = -1;
    }
    for (int k = 0; k < kThrownObjectCount; ++k) {
        stcThrownObject& o = g_ThrownObjects[k];
        gResetThrownObject(&o);
        o.mActive = 1;
        o.mKind = 99;
        o.mReach = 1.0f;
        // High above the units, drifting without leaving the map.
        o.mPos[0] = 12.0f * float(k % 80) + 3.0f;
        o.mPos[1] = -200.0f;
        o.mPos[2] = 12.0f * float((k * 5) % 80) + 3.0f;
    }
    // The battle is the requested task, as when it runs in the game.
    gResetTasks();
    RegisterTask(TASK_BATTLE, BattleTask);
    ChangeTask(TASK_BATTLE);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

void TearDownScene() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
}

struct PeerObject {
    float pos[3];
    float vel[3];
    float reach;
    bool active;
};

void PeerFrame(std::vector<PeerObject>& objects, std::vector<float>& heights) {
    for (int i = 0; i < kUnits; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive()) continue;
        u.mCellX = int16_t(int(u.mPos[0]) / 12);
        u.mCellZ = int16_t(int(u.mPos[2]) / 12);
        heights[size_t(i)] = gGetCellStandHeight(u.mCellX, u.mCellZ);
    }
    for (PeerObject& o : objects) {
        if (!o.active) continue;
        bool struck = false;
        for (int i = 0; i < kUnits; ++i) {
            const clsCharacter& u = g_BattleUnits[i];
            const float dx = u.mPos[0] - o.pos[0], dy = u.mPos[1] - o.pos[1], dz = u.mPos[2] - o.pos[2];
            struck = struck || dx * dx + dy * dy + dz * dz < o.reach;
        }
        if (struck) o.active = false;
        for (int k = 0; k < 3; ++k) o.pos[k] += o.vel[k];
    }
}

void BattleSceneFrame(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kUnits);
    SetUpScene(records);
    std::vector<PeerObject> objects(kThrownObjectCount);
    for (int k = 0; k < kThrownObjectCount; ++k) {
        objects[size_t(k)] = {{g_ThrownObjects[k].mPos[0], -200.0f, g_ThrownObjects[k].mPos[2]}, {0, 0, 0}, 1.0f, true};
    }
    std::vector<float> heights(kUnits);
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] { gUpdateBattleScene(); },
        [&] {
            PeerFrame(objects, heights);
            benchmark::DoNotOptimize(heights.data());
        });
    TearDownScene();
}
BENCHMARK(BattleSceneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
