#pragma once
// The character floors' saved values: the explored character (the roster
// index of the character whose floors are explored, map type 5) and the
// character floor record's floor value, which the stage exits raise and the
// growth screen shows divided by 5. Both are game-work values
// (game/battle_reserve.h), saved and loaded with the game. Main thread only.

#include <cstdint>

#include "game/rt560e/game/game/battle_reserve.h"

// Bound by a constant address, so that it holds before any dynamic
// initialisation runs (a reference bound by a call is bound in an
// unspecified order across the program's files).
inline uint8_t& g_ExploredCharacter = g_GameWork.reserveA[kExploredCharacterAt];

inline int32_t gCharaFloorValue() { return gBattleReserveValue<int32_t, kCharaFloorValueAt>(); }
// Adds n to the record's floor value (the record is the game work's).
inline void gCharaFloorAddValue(void*, int32_t n) {
    int32_t& v = gBattleReserveValue<int32_t, kCharaFloorValueAt>();
    v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(n));
}
