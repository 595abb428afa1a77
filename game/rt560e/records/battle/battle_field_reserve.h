#pragma once
// Game-work values of the battle field and state that no layout of the game
// work places. They take bytes 48128-49151 of the first reserve, which
// nothing else reads, so that they are saved and loaded with the game work.
// Each value's offset is fixed here; the values are declared beside the code
// that reads them. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "game/rt560e/records/game/game_work.h"

inline constexpr size_t kBattleFieldReserveBegin = 48128;
inline constexpr size_t kBattleFieldReserveEnd = 49152;

// The base list's squad filter (battle/field/base_list.h): uint8, 0-2 a
// member-id list, 3 everyone.
inline constexpr size_t kBaseSquadFilterAt = 48128;
// The ship floor's state (battle/field/end_tests.h): stcShipFloorState.
inline constexpr size_t kShipFloorStateAt = 48160;
static_assert(kBaseSquadFilterAt == kBattleFieldReserveBegin);
static_assert(kBattleFieldReserveEnd <= sizeof(g_GameWork.reserveA));

// The value of type T kept at `offset` of the first reserve, inside the
// battle field's bytes.
template <class T, size_t offset>
inline T& gBattleFieldReserveValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(offset >= kBattleFieldReserveBegin && offset + sizeof(T) <= kBattleFieldReserveEnd);
    static_assert(offset % alignof(T) == 0);
    return *reinterpret_cast<T*>(g_GameWork.reserveA + offset);
}
