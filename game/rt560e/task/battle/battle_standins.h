#pragma once
// What the battle task calls of battle work that is not built yet, each in
// the least form the task needs; the work's own code replaces them. Main
// thread only.

#include <cstdint>

#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/task/battle/pirate_battle.h"

// ---- battle field and state
// The cursor cell's information is the field HUD's (field_hud.h); the
// pirate battle HUD is the contested battle's side panel, gDrawSidePanel in
// battle/battle_notices.h.

// ---- survival run's opening (phase 10120)
// Lists the run's own crew, placed on its ship, as the targets of the event
// action record (the random floors' gPlacePirateCrew). Stand-in until the
// crew table it copies from is laid out (the ship's five unit-slot values
// and count, the crew's four coordinate rows): nobody is listed.
struct stcBattleAction;
void gSetupEventActionUnits(stcBattleAction* action);

// ---- pirate battle (the crews, their music and the record: pirate_battle.h)
// A side of the player's crew: side 0 in a pirate battle (game flag 3439).
bool gIsPlayerCrew(int32_t side);
// The pirate kind byte of the game work: g_PirateKindByte (randommap/pirate_ship.h).

