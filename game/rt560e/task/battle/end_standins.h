#pragma once
// What the battle end flow calls of work that is not built yet, each in the
// least form the flow needs. Main thread only.

#include <cstdint>

#include "game/rt560e/game/game/battle_reserve.h"

class clsCharacter;

// The random floor's route byte (1 or 2, chosen every fifth floor): a
// game-work byte (game/battle_reserve.h), saved with the floor it belongs
// to, bound by a constant address. (The current floor row's last-floor kind
// is the floor info's mLastFloorKind.)
inline uint8_t& g_FloorRouteByte = g_GameWork.reserveA[kFloorRouteByteAt];

// The game work's end-script skip byte, cleared at every battle start.
// A game-work byte of the battle block (game/battle_reserve.h).
inline uint8_t& g_EndScriptSkip = g_GameWork.reserveA[kEndScriptSkipAt];

// Stand-in until the AI type icons of the 2D layer are laid out (the types
// are listed, their parts are not): nothing is drawn.
void gDrawAiTypeIcon(int32_t x, int32_t y, int32_t aiType);
// The two colours (top, bottom; R, G, B, A each) of the HP bar's gradient
// of a gauge colour index. Stand-in until the 2D layer's six-colour gauge
// table is laid out (named, no colours given): one green for every index.
const int32_t* gHpBarGradient(int32_t index);
