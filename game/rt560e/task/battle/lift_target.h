#pragma once
// Lifting and towers (battle phases 130 and 131). Phase 130 lists the units
// the acting unit can lift (the command menu's lift candidates) and, on
// decide, lifts the chosen one onto the acting unit's head. Phase 131 runs
// when the acting unit carries a tower of three or more with the tower
// throw on: the player chooses the member at which the tower splits, then
// the throw target (phase 132) throws everything above it. Main thread
// only.

#include <cstdint>

#include "game/rt560e/task/battle/battle_task_state.h"

class clsCharacter;

// The list's visible rows at most.
inline constexpr int32_t kLiftListRows = 8;

// Handler of phase 130.
void gLiftTargetList();
// Handler of phase 131.
void gTowerThrowChoice();

// The next and previous choice, wrapping over 0..count - 2 (count: the tower
// list's count); a tower of fewer than two answers 0.
int32_t gNextTowerChoice(int32_t choice, int32_t count);
int32_t gPreviousTowerChoice(int32_t choice, int32_t count);

// The tower window at row y: its caption, the chosen member's portrait, the
// next button and the fraction choice + 1 / count - 1.
void gDrawTowerChoiceWindow(int32_t y, int32_t choice, int32_t count);

// Lifts the candidate onto the acting unit: the acting unit has acted and
// carries it, the candidate stands on its head, the board is rebuilt. The
// phase becomes 0 with phase 180 pushed, or 1006 when the survival goal
// unit was lifted.
void gLiftUnitOnto(clsCharacter& lifter, clsCharacter& candidate);
