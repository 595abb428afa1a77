#pragma once
// Game-work values of the battle flow that no layout of the game work
// places, beyond the battle block of battle_reserve.h. They take bytes
// 44032-45055 of the first reserve, which nothing else reads, so that they
// are saved and loaded with the game work. Each value's offset is fixed
// here; the values are declared beside the code that reads them. Main
// thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "game/rt560e/records/game/game_work.h"

inline constexpr size_t kBattleFlowReserveBegin = 44032;
inline constexpr size_t kBattleFlowReserveEnd = 45056;

// The field menu's return flag (battle/item_commands.h): uint8.
inline constexpr size_t kFieldMenuReturnFlagAt = 44032;
// The special floor's second turn limit (battle/intro_standins.h): int8.
inline constexpr size_t kSecondTurnLimitAt = 44033;
static_assert(kFieldMenuReturnFlagAt == kBattleFlowReserveBegin && kSecondTurnLimitAt == kFieldMenuReturnFlagAt + 1);
static_assert(kBattleFlowReserveEnd <= sizeof(g_GameWork.reserveA));

// The value of type T kept at `offset` of the first reserve, inside the
// battle flow's bytes.
template <class T, size_t offset>
inline T& gBattleFlowReserveValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(offset >= kBattleFlowReserveBegin && offset + sizeof(T) <= kBattleFlowReserveEnd);
    static_assert(offset % alignof(T) == 0);
    return *reinterpret_cast<T*>(g_GameWork.reserveA + offset);
}
