#pragma once
// The battle record's watch: every battle starts watched, with its flag
// clear (gStartBattleWatch, at the battle's start). The flag is set by the
// first hostile action of an outsider on the player's army: an action whose
// skill is the plain attack or no support skill (types 4 and 5), with a
// target of the army (the watched units) and an acting unit from outside it
// (the army's own units are exempt). While the watch is on and its flag clear,
// a leader of level 500 locks the route (unit/new_game.h gLockRouteFlags).
// The watch lives in the battle record (battle/battle_counters.h), so each
// battle's reset clears it. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

void gStartBattleWatch();
bool gIsBattleWatchOn();
bool gIsBattleWatchFlagSet();
// The unit is watched: its record is of the player's army.
bool gIsWatchedUnit(const clsCharacter* unit);
void gWatchActionForRecord(const stcBattleAction* action);
