#pragma once
// The game-work bytes the battle end flow reads and writes beyond the
// battle work. Main thread only.

#include <cstdint>

#include "game/rt560e/records/game/battle_reserve.h"

// The random floor's route byte (1 or 2, chosen every fifth floor): a
// game-work byte (game/battle_reserve.h), saved with the floor it belongs
// to, bound by a constant address. (The current floor row's last-floor kind
// is the floor info's mLastFloorKind.)
inline uint8_t& g_FloorRouteByte = g_GameWork.reserveA[kFloorRouteByteAt];

// The game work's end-script skip byte, cleared at every battle start.
// A game-work byte of the battle block (game/battle_reserve.h).
inline uint8_t& g_EndScriptSkip = g_GameWork.reserveA[kEndScriptSkipAt];

