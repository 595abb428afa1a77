// One frame of the base field task in walk mode with 64 seated characters
// on the base map, against the frame budget (16.6 ms at 60 frames a
// second), beside a plain peer that does the frame's own rule work the way
// one would write it first: the units in reach of the avatar gathered into
// a std::vector each frame and sorted by index to take the last, and the
// seats under the avatar looked up through a std::map from cell to seat.
// `frame_share` is the project's median time per frame over the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/basefield/base_field.h"

namespace {

constexpr int kUnits = 64;

void SetUpUnits(std::vector<stcCharaRecord>& records) {
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classGroup = 10;
        r.classFamily = 101;
        r.hp = 50;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = int16_t(i);
        u.mClassWidth = 8.0f;
        u.mSetPosition(24.0f * float(i % 8) + 12.0f, 0.0f, 24.0f * float(i / 8) + 12.0f);
    }
    g_Cursor.mPos[0] = 50.0f;
    g_Cursor.mPos[2] = 50.0f;
    g_BaseField.active = 1;
    gSetBaseFieldMode(kBaseModeWalk);
}

void TearDownUnits() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_BaseField.active = 0;
}

// The peer: the target and the seat under the avatar with standard
// containers.
int PeerFrame(std::vector<int>& inReach, std::map<int, int>& seatAt) {
    inReach.clear();
    for (int i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || u.mRecord == nullptr) continue;
        const float dx = u.mPos[0] - g_Cursor.mPos[0];
        const float dz = u.mPos[2] - g_Cursor.mPos[2];
        const float reach = float(int(u.mClassWidth + 5.0f));
        if (reach * reach > dx * dx + dz * dz) inReach.push_back(i);
    }
    std::sort(inReach.begin(), inReach.end());
    seatAt.clear();
    for (int s = 0; s < g_GameWork.floorSeatCount && s < 256; ++s) {
        const stcPlacedSeat& seat = g_GameWork.seats[s];
        seatAt[(seat.z / 2) << 16 | (seat.x / 2)] = s;
    }
    const int key = (int(g_Cursor.mPos[2]) / 24) << 16 | (int(g_Cursor.mPos[0]) / 24);
    const auto found = seatAt.find(key);
    return (inReach.empty() ? -1 : inReach.back()) + (found == seatAt.end() ? -1 : found->second);
}

void BaseFieldFrame(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kUnits);
    SetUpUnits(records);
    std::vector<int> inReach;
    std::map<int, int> seatAt;
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] { gBaseFieldTask(1); },
        [&] { benchmark::DoNotOptimize(PeerFrame(inReach, seatAt)); });
    TearDownUnits();
}
BENCHMARK(BaseFieldFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
