#pragma once
// The compound class unlock test: whether a row of the compound unlock table
// {class id, condition type, required level L, families 1-4} holds for the
// roster and the game flags. M(f) below is the highest level among the
// player's roster characters of class family f (gMaxLevelInFamily).
//
//   type 0   M(1) >= L and M(2) >= L
//   type 1   (M(1) >= L or M(2) >= L) and (M(3) >= L or M(4) >= L)
//   type 2   any of M(1..4) >= L
//   type 3   type 2, or game flag 799 or 2111 set
//   type 4   type 0, and game flag 899 or 2111 set
//   type 10  game flags 2111 and 2000 both set
//   type 99  never
//   other    always
//
// The type is the low byte of its word taken as a signed number; the
// families are looked at in order and only until the answer is known.
// Main thread.

#include <cstdint>

bool gTestCompoundUnlockRow(const uint16_t* row);
