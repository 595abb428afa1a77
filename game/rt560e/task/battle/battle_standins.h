#pragma once
// What the battle task calls of battle work that is not built yet, each in
// the least form the task needs; the work's own code replaces them. Main
// thread only.

#include <cstdint>

#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/task/battle/pirate_battle.h"

// ---- battle field and state
// Stand-in until the battle field and state is built: the cursor's cell
// information and the pirate battle HUD do nothing (whether the HUD is on is
// the pirate battle's, battle/pirate_battle.h).
void gUpdateCursorCellInfo(int32_t mode);
void gDrawPirateBattleHud(int32_t mode);

// ---- retry and party snapshot
// Stand-in until the party snapshot's choice window is built: the choice
// step and its drawing do nothing, and the retry menu answers done (1) at
// once.
void gPartySnapshotChoiceStep();
void gDrawPartySnapshotChoice();
int32_t gRetryMenu();

// ---- pirate battle (the crews, their music and the record: pirate_battle.h)
// A side of the player's crew: side 0 in a pirate battle (game flag 3439).
bool gIsPlayerCrew(int32_t side);
// The pirate kind byte of the game work: g_PirateKindByte (randommap/pirate_ship.h).

// ---- survival attack mode
// Stand-in until the survival attack mode is built: no HUD, no goal unit, no
// bonus frames, and its end does nothing.
void gSurvivalSetHudFlag(int32_t flag);
void gSurvivalDrawHud(int32_t x, int32_t y, int32_t scale, int32_t alpha);
bool gSurvivalIsGoalUnit(int32_t unit);
int32_t gSurvivalFloorBonus(int32_t floors, int32_t delay);
int32_t gSurvivalAnnounceCrew(int32_t delay);
void gSurvivalEnd();

// ---- field phase
// Stand-in until the raid's weapon-kind list is built: nothing is listed.
void gOpenWeaponKindList();
// Stand-in until the random floor's map panel is built: never enlarged.
bool gFloorMapIsEnlarged();
void gFloorMapToggleZoom();

// ---- field HUD
// Stand-in until the field's button hint window is built: nothing drawn.
void gDrawFieldHintWindow(int32_t unit, int32_t linkLiftOptions);
