#pragma once
// Game-work values of the battles and the random floors that no layout of
// the game work places. They take bytes 16384-20479 of the first reserve,
// which nothing else reads, so that they are saved and loaded with the game
// work. Each value's offset is fixed here; the values themselves are
// declared beside the code that reads them. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "game/rt560e/records/game/game_work.h"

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
// The random floors' values (randommap/random_floor.h): floors since the
// last kind-12 gimmick (int16), floors since the last class-5222 unit, the
// guard-suppression byte, the ship floors' habit-unit and object counts, the
// mode byte (uint8 each), the mode-points run's stage counter (int32).
inline constexpr size_t kFloorsSinceKind12At = 16440;
inline constexpr size_t kFloorsSinceClass5222At = 16442;
inline constexpr size_t kFloorGuardSuppressAt = 16443;
inline constexpr size_t kFloorHabitUnitCountAt = 16444;
inline constexpr size_t kFloorObjectCountAt = 16445;
inline constexpr size_t kRandomFloorModeByteAt = 16446;
// The battle end's end-script skip byte (battle/end_standins.h).
inline constexpr size_t kEndScriptSkipAt = 16447;
inline constexpr size_t kModeStageCounterAt = 16448;
// The counters of leaving a battle (battle/exit_standins.h, stcExitCounters):
// 8 bytes.
inline constexpr size_t kExitCountersAt = 16452;
static_assert(kBattleFlowCountersAt + 36 == kFloorsSinceKind12At);
static_assert(kEndScriptSkipAt < kModeStageCounterAt && kModeStageCounterAt + 4 == kExitCountersAt);
// The random floor run's price modifier, a percentage that lowers the
// spell and skill facility's group offers and the enhancement room's prices
// (randommap/random_floor.h): int32.
inline constexpr size_t kRandomFloorPriceModifierAt = 16460;
static_assert(kExitCountersAt + 8 == kRandomFloorPriceModifierAt);
// The pirate kind byte (randommap/pirate_ship.h): uint8.
inline constexpr size_t kPirateKindByteAt = 16464;
static_assert(kRandomFloorPriceModifierAt + 4 == kPirateKindByteAt);
static_assert(kPirateKindByteAt + 1 <= kBattleReserveEnd);
// The character floor record's growth (randommap/chara_floor_record.h,
// stcCharaFloorGrowth: eight extra-step counts, 32 passive ids and their
// count): 100 bytes.
inline constexpr size_t kCharaFloorGrowthAt = 17408;
static_assert(kCharaFloorGrowthAt > kPirateKindByteAt && kCharaFloorGrowthAt + 100 <= kBattleReserveEnd);
static_assert(kBattleReserveEnd <= sizeof(g_GameWork.reserveA));

// The value of type T kept at `offset` of the first reserve.
template <class T, size_t offset>
inline T& gBattleReserveValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(offset >= kBattleReserveBegin && offset + sizeof(T) <= kBattleReserveEnd);
    static_assert(offset % alignof(T) == 0);
    return *reinterpret_cast<T*>(g_GameWork.reserveA + offset);
}
