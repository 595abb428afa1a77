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
// The end-script skip byte of the battle end (task/battle/end_standins.h).
inline constexpr size_t kEndScriptSkipAt = 16392;  // uint8
// The random floors' counters (randommap/random_floor.h).
inline constexpr size_t kFloorsSinceKind12At = 16400;     // int16
inline constexpr size_t kFloorsSinceClass5222At = 16402;  // uint8
inline constexpr size_t kFloorGuardSuppressAt = 16403;    // uint8
inline constexpr size_t kFloorHabitUnitCountAt = 16404;   // uint8
inline constexpr size_t kFloorObjectCountAt = 16405;      // uint8
inline constexpr size_t kModeStageCounterAt = 16408;      // int32
// The counters of leaving a battle (task/battle/exit_standins.h), 8 bytes.
inline constexpr size_t kExitCountersAt = 16416;
// The ship floor's state (battle/field/end_tests.h), at most 64 bytes.
inline constexpr size_t kShipFloorStateAt = 16448;
inline constexpr size_t kShipFloorStateCapacity = 64;

static_assert(kExploredCharacterAt == 16384 && kCharaFloorValueAt == 16388 && kEndScriptSkipAt == 16392);
static_assert(kFloorsSinceKind12At == 16400 && kModeStageCounterAt == 16408);
static_assert(kExitCountersAt == 16416 && kShipFloorStateAt == 16448);
static_assert(kShipFloorStateAt + kShipFloorStateCapacity <= kBattleReserveEnd);
static_assert(kBattleReserveEnd <= sizeof(g_GameWork.reserveA));

// The value of type T kept at `offset` of the first reserve.
template <class T, size_t offset>
inline T& gBattleReserveValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(offset >= kBattleReserveBegin && offset + sizeof(T) <= kBattleReserveEnd);
    static_assert(offset % alignof(T) == 0);
    return *reinterpret_cast<T*>(g_GameWork.reserveA + offset);
}
