#pragma once
// What the battle entry reset (gResetBattleOnEntry) calls in the battle
// flow, the computer units' planning and the effect layer, in the least form
// their callers need until each is built. Main thread only.

#include <cstdint>

#include "game/rt560e/game/battle/planned_area_cells.h"

// Values of the effect layer that the battle entry sets: one it clears, one it
// sets to -1, and a counter it clears. Stand-in until the effect layer's fields
// behind them are laid out (the battle entry names no field and no reader):
// kept here, read by nothing.
struct stcBattleEffectValues {
    uint8_t entryFlag;
    int16_t entryValue;
    int16_t entryCounter;
};
extern stcBattleEffectValues g_BattleEffectValues;
