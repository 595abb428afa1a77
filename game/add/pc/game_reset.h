#pragma once
// The game reset: returns the whole game state to that of a fresh new game
// while keeping the player's options 0-63 (all but option 21). Event
// scripts, the save-data screens and the game framework call it before a new
// game starts or a saved game is loaded over the running one. It runs 28
// steps in a fixed order, one subsystem's reset after another. Main thread
// only.

#include <cstdint>

inline constexpr int32_t kGameResetStepCount = 28;

void gGameReset();

// Called with the step number (1-28) before each step runs; null for none.
// For observing the order only.
void gSetGameResetObserver(void (*observer)(int32_t step));

// ---- What the reset calls of work that is not built yet.
// The assembly's reset: the hall released (panels, bank, extra figure, flag
// 3285) and the vote's shared state back to its start.
void gResetAssemblyState();
// A pending autosave dropped: the enable flag cleared and the request
// cancelled.
void gCancelPendingAutoSave();
// The assembly's state shared with the battle and title screens: the vote's
// entry mode, the battle outcome and the menu's keep-state flag cleared.
void gClearSharedScreenPending();
