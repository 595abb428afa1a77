#pragma once
// What the battle task calls of battle work that is not built yet, each in
// the least form the task needs; the work's own code replaces them. Main
// thread only.

#include <cstdint>

#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/screens/battle/pirate_battle.h"

// ---- battle field and state
// The cursor cell's information is the field HUD's (field_hud.h); the
// pirate battle HUD is the contested battle's side panel, gDrawSidePanel in
// battle/battle_notices.h.

// ---- survival run's opening (phase 10120)
// Places the run's own crew on its ship and lists it as the targets of the
// event action record: the ship slot 0 takes the own ship (100); the
// record's point is the crew's start cell of the ship (its centre, the
// stored start height); each stored member whose character is in the roster
// with HP above 0 (matched by its character number, as the ship editor
// stores them) comes out at its stored place on the deck (the ship's origin
// plus the stored offsets) with its stored facing, recomputed, with its
// weapons, flag 730 and idle motion, as the next target. The crew is the
// selected crew record (gGetSelectedCrew), which the ship editor writes.
struct stcBattleAction;
void gSetupEventActionUnits(stcBattleAction* action);

// ---- pirate battle (the crews, their music and the record: pirate_battle.h)
// A side of the player's crew: side 0 in a pirate battle (game flag 3439).
bool gIsPlayerCrew(int32_t side);
// The pirate kind byte of the game work: g_PirateKindByte (randommap/pirate_ship.h).

