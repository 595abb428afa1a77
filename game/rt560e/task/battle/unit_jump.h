#pragma once
// Two services of the field phase. The unit jump glides the map cursor to
// the next or previous unit of a side; for the player's side (team -1) the
// base panel and the map's marked points take part, for the enemies (team
// 1) the sub markers. The undo takes back what the player did with a unit
// this turn before the turn's orders run: a queued order, a throw, a lift,
// a move, or its coming out of the base panel. Main thread only.

#include <cstdint>

#include "game/rt560e/task/entry/battle_entry.h"

// Marked-point codes of the jump: the start marker (base panel), the
// kind-11 and kind-12 gimmicks and their companions (team -1), the four sub
// markers (team 1).
inline constexpr int32_t kJumpStartMarker = -1;
inline constexpr int32_t kJumpKind11 = -2;
inline constexpr int32_t kJumpKind12 = -3;
inline constexpr int32_t kJumpKind11Companion = -4;
inline constexpr int32_t kJumpKind12Companion = -5;
inline constexpr int32_t kJumpSub0 = -6;  // to -9 for sub marker 3

// The field phase's undo for a unit index: a throw first (answer 0), then a
// lift or a move; onBase (the unit stands on the base panel) tries the move
// once more. Whether a lift or a move was undone.
int32_t gUndoUnitAction(int32_t unit, bool onBase);
// Takes back the unit's queued orders, or the throw of the unit on top of
// it; 1 when something was undone.
int32_t gUndoThrow(int32_t unit);
// Puts the unit it carries back where it was lifted from; 1 when something
// was undone, out the number of steps undone.
int32_t gUndoLift(int32_t unit, int16_t* out);
// Puts the unit back where its move began (or back into the base); 1 when
// it moved back.
int32_t gUndoMove(int32_t unit);

// The game work's undo counter (held to 99,999) and its count of units out
// of the base panel, kept by the battle.
int32_t gGetUndoCount();
int32_t gGetUnitsOutCount();
void gSetUnitsOutCount(int32_t count);
