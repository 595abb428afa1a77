#pragma once
// The battle entry: what every battle resets before its units are placed,
// and the work of it that lies above the battle state, through the entry
// hooks. Main thread only.

#include <cstdint>

#include "game/rt560e/game/battle/battle_entry_hooks.h"

// At every battle entry, before the units are placed: the battle's game-work
// counters, the battle record and team records, the bonus gauge, the
// roster's per-battle bytes, the battle's own counters, the rolled bonus
// rewards, the backdrop, the deploy limit and count, the weather, the
// random-floor entry and the supported list; a pirate battle is set up as a
// raid.
void gResetBattleOnEntry();
