#pragma once
// Game-work values of the battles and the random floors that no layout of
// the game work places. They take bytes 16384-20479 of the first reserve,
// which nothing else reads, so that they are saved and loaded with the game
// work. Each value's offset is fixed here; the values themselves are
// declared beside the code that reads them. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "game/rt560e/game/game/game_work.h"

inline constexpr size_t kBattleReserveBegin = 16384;
inline constexpr size_t kBattleReserveEnd = 20480;

// The character floors (randommap/chara_floor_record.h).
inline constexpr size_t kExploredCharacterAt = 16384;  // uint8
inline constexpr size_t kCharaFloorValueAt = 16388;    // int32
static_assert(kExploredCharacterAt == 16384 && kCharaFloorValueAt == 16388);
// The random floors' route byte (battle/end_standins.h).
inline constexpr size_t kFloorRouteByteAt = 16392;  // uint8
// The base visit counters by kind (battle/exit_standins.h): two int32.
inline constexpr size_t kBaseVisitCountsAt = 16396;
static_assert(kFloorRouteByteAt == 16392 && kBaseVisitCountsAt == 16396);
// The battle flow's counters (battle/exec_standins.h, stcBattleFlowCounters):
// 36 bytes.
inline constexpr size_t kBattleFlowCountersAt = 16404;
static_assert(kBaseVisitCountsAt + 2 * sizeof(int32_t) <= kBattleFlowCountersAt);
static_assert(kBattleFlowCountersAt + 36 <= kBattleReserveEnd);
static_assert(kBattleReserveEnd <= sizeof(g_GameWork.reserveA));

// The value of type T kept at `offset` of the first reserve.
template <class T, size_t offset>
inline T& gBattleReserveValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(offset >= kBattleReserveBegin && offset + sizeof(T) <= kBattleReserveEnd);
    static_assert(offset % alignof(T) == 0);
    return *reinterpret_cast<T*>(g_GameWork.reserveA + offset);
}
