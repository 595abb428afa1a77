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

// ---- retry menu
// Stand-in until the retry menu is built: it answers done (1) at once.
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

// ---- field phase

// ---- field HUD
// Stand-in until the field's button hint window is built: nothing drawn.
void gDrawFieldHintWindow(int32_t unit, int32_t linkLiftOptions);
