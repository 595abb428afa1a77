#pragma once
// Game-work values of the battle's notices and rules that no layout of the
// game work places. They take bytes 47104-48127 of the first reserve, which
// nothing else reads, so that they are saved and loaded with the game
// work. Each value's offset is fixed here; the values are declared beside
// the code that reads them. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "game/rt560e/records/game/game_work.h"

inline constexpr size_t kBattleRulesReserveBegin = 47104;
inline constexpr size_t kBattleRulesReserveEnd = 48128;

// How far the unlock notices went through the unlock lists
// (battle/battle_notices.h, stcUnlockNoticeState): uint16 then uint8.
inline constexpr size_t kUnlockNoticesShownAt = 47104;
static_assert(kUnlockNoticesShownAt == kBattleRulesReserveBegin);
static_assert(kBattleRulesReserveEnd <= sizeof(g_GameWork.reserveA));

// The value of type T kept at `offset` of the first reserve, inside these
// bytes.
template <class T, size_t offset>
inline T& gBattleRulesReserveValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(offset >= kBattleRulesReserveBegin && offset + sizeof(T) <= kBattleRulesReserveEnd);
    static_assert(offset % alignof(T) == 0);
    return *reinterpret_cast<T*>(g_GameWork.reserveA + offset);
}
