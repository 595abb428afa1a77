// One frame of the field phase with 162 units on a 79 x 79 map, against the
// frame budget (16.7 ms at 60 frames a second), beside a plain peer. The
// cursor moves between two units every frame, so the HUD rebuilds the move
// range of the unit under it each frame (its heaviest case); twenty orders
// wait in the action queue for the strip. The peer is what one would write
// first for the same frame: the unit under the cursor found by a scan, a
// breadth-first fill over plain arrays with the same rules, and a loop over
// the queued orders. `frame_share` is the project's median time per frame
// over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/field_phase.h"

namespace {

constexpr int kCells = 80;
constexpr int kMapCells = kHexMapMaxCells;
constexpr int kUnits = kBattleUnitCount;
constexpr int kJump = 12;
constexpr int kQueued = 20;

float Level(int x, int z) { return -24.0f - 12.0f * static_cast<float>(((x / 7) + (z / 5)) % 3); }

struct PlainField {
    int16_t height[kCells * kCells];
    uint8_t code[kCells * kCells];
    uint8_t steps[kCells * kCells];
    int16_t queueX[kCells * kCells], queueZ[kCells * kCells];
    std::vector<int> unitX, unitZ, unitSide;
    std::vector<int> queuedActor;
};

int UnitCellX(int i) { return i == 0 ? 39 : (i == 1 ? 41 : (i * 7 + 3) % kMapCells); }
int UnitCellZ(int i) { return i <= 1 ? 39 : (i * 13 + 1) % kMapCells; }

void SetUpField(std::vector<stcCharaRecord>& records, PlainField& plain) {
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kMapCells;
    for (int z = 0; z < kMapCells; ++z)
        for (int x = 0; x < kMapCells; ++x) g_HexMap.mSetCellHeight(x, z, Level(x, z));
    gBuildCellHeightGrid(false);
    std::memcpy(plain.height, g_CellStandHeight, sizeof plain.height);
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classGroup = 10;
        r.classFamily = 101;
        r.hp = r.stat[0] = 1;
        r.param662 = kJump;
        r.move = 6;
        r.origin = static_cast<uint8_t>(i % 2 == 0 || i == 1 ? 0 : 1);
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = r.origin;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        const int cx = UnitCellX(i), cz = UnitCellZ(i);
        u.mSetPosition(12.0f * float(cx) + 6.0f, Level(cx, cz), 12.0f * float(cz) + 6.0f);
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
        u.mCarriedBy = u.mCarrying = -1;
        u.mMoveState = 0;
        plain.unitX.push_back(cx);
        plain.unitZ.push_back(cz);
        plain.unitSide.push_back(r.origin);
    }
    g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
    for (int k = 0; k < kQueued; ++k) {
        stcBattleAction* a = gNextActionSlot();
        a->mClear();
        a->mAddActor(2 * k);
        gAppendActionSlot();
        plain.queuedActor.push_back(2 * k);
    }
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gResetFieldHud();
}

void TearDownField() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_BattleWork.actionCount = 0;
    g_HexMap.mReset();
}

void PutCursor(int i) {
    g_Cursor.mPos[0] = 12.0f * float(UnitCellX(i)) + 6.0f;
    g_Cursor.mPos[2] = 12.0f * float(UnitCellZ(i)) + 6.0f;
    g_BattleWork.cursorUnit = i;
}

// The peer's frame: the unit under the cursor, its fill, the queued orders.
int PlainFrame(PlainField& f) {
    const int cx = int(g_Cursor.mPos[0]) / 12, cz = int(g_Cursor.mPos[2]) / 12;
    int mover = -1;
    for (size_t i = 0; i < f.unitX.size() && mover < 0; ++i)
        if (f.unitX[i] == cx && f.unitZ[i] == cz) mover = int(i);
    if (mover < 0) return 0;
    std::memset(f.steps, 255, sizeof f.steps);
    std::memset(f.code, 255, sizeof f.code);
    for (size_t i = 0; i < f.unitX.size(); ++i)
        if (int(i) != mover) f.code[f.unitZ[i] * kCells + f.unitX[i]] = f.unitSide[i] == f.unitSide[size_t(mover)] ? 253 : 254;
    const int origin = cz * kCells + cx;
    f.steps[origin] = 0;
    f.code[origin] = 0;
    int head = 0, tail = 0;
    f.queueX[tail] = static_cast<int16_t>(cx);
    f.queueZ[tail++] = static_cast<int16_t>(cz);
    static constexpr int dx[4] = {0, 1, 0, -1}, dz[4] = {-1, 0, 1, 0};
    while (head < tail) {
        const int ax = f.queueX[head], az = f.queueZ[head++];
        const int a = az * kCells + ax;
        const int level = f.steps[a] + 1;
        if (level > 64) continue;
        for (int d = 0; d < 4; ++d) {
            const int bx = ax + dx[d], bz = az + dz[d];
            if (bx < 0 || bz < 0 || bx >= kCells || bz >= kCells) continue;
            const int b = bz * kCells + bx;
            if (f.height[b] == 0 || f.steps[b] <= level || f.code[b] == 254) continue;
            if (f.height[a] - f.height[b] > kJump) continue;
            f.steps[b] = static_cast<uint8_t>(level);
            if (f.code[b] != 253) f.code[b] = static_cast<uint8_t>(level);
            f.queueX[tail] = static_cast<int16_t>(bx);
            f.queueZ[tail++] = static_cast<int16_t>(bz);
        }
    }
    int living = 0;
    for (int actor : f.queuedActor)
        if (f.unitSide[size_t(actor)] == 0) ++living;
    return living;
}

void FieldPhaseFrame(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kUnits);
    auto plain = std::make_unique<PlainField>();
    SetUpField(records, *plain);
    constexpr int kFramesPerTurn = 10;
    int frame = 0;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] {
            PutCursor(frame++ % 2);
            gBattleField();
        },
        [&] {
            PutCursor(frame++ % 2);
            benchmark::DoNotOptimize(PlainFrame(*plain));
        });
    state.counters["range_builds"] = gFieldHudState().mMoveRangeBuilds;
    TearDownField();
}
BENCHMARK(FieldPhaseFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
