#pragma once
// What the battle task calls of battle work that is not built yet, each in
// the least form the task needs; the work's own code replaces them. Main
// thread only.

#include <cstdint>

class clsPirate;

// ---- battle field and state
// Stand-in until the battle field and state is built: the cursor's cell
// information and the pirate battle HUD (off) do nothing.
void gUpdateCursorCellInfo(int32_t mode);
bool gIsPirateHudOn();
void gDrawPirateBattleHud(int32_t mode);

// ---- retry and party snapshot
// Stand-in until the party snapshot's choice window is built: the choice
// step and its drawing do nothing, and the retry menu answers done (1) at
// once.
void gPartySnapshotChoiceStep();
void gDrawPartySnapshotChoice();
int32_t gRetryMenu();

// ---- pirate battle
// Stand-in until the pirate battle is built: no side has a crew, the crew
// music is the reset value 13, and the clean-up does nothing.
clsPirate* gGetPirateCrew(int32_t side);
int32_t gGetCrewBgm(const clsPirate* crew);
void gResetPirateBattle();
// A side of the player's crew: side 0 in a pirate battle (game flag 3439).
bool gIsPlayerCrew(int32_t side);
// The pirate kind byte of the game work (0; 1 or 2 in the encounters that
// use it). Stand-in until the random floors' game-work bytes are laid out:
// a byte of its own.
extern uint8_t g_PirateKindByte;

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

// ---- field HUD
// Stand-in until the field's button hint window is built: nothing drawn.
void gDrawFieldHintWindow(int32_t unit, int32_t linkLiftOptions);
