#pragma once
// What the battle entry reset (gResetBattleOnEntry) calls in the battle
// flow, the computer units' planning and the effect layer, in the least form
// their callers need until each is built. Main thread only.

#include <cstdint>

#include "game/rt560e/rules/battle/planned_area_cells.h"

// Values of the effect layer that the battle entry sets: a flag it clears, a
// value it sets to -1, and a counter it clears (the special mode's clean-up
// clears it too). They belong to the running battle and no rule reads them,
// so they are plain values of this module, not saved with the game.
struct stcBattleEffectValues {
    uint8_t entryFlag;
    int16_t entryValue;
    int16_t entryCounter;
};
extern stcBattleEffectValues g_BattleEffectValues;
