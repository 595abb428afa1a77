#pragma once
// Phase 170, the list of the units on the battle map by side: the map
// cursor follows the unit under the list cursor, whose status window shows;
// cancel returns the map cursor to where the list opened, decide leaves it on
// the chosen unit and returns to the field. Main thread only.

#include <cstdint>

inline constexpr int32_t kUnitListRows = 8;

// Before phase 170 is pushed: the return point and a fresh cursor.
void gOpenUnitList();
// One frame of phase 170.
void gUnitList();
// The listed units in list order: team 0, team 3, team 1, team 2 of class
// 5222, the rest of team 2, each in index order, without class families 370
// and 523. Their number.
int32_t gBuildUnitList(int16_t* out, int32_t capacity);
// The first shown entry a press or drag at `pointerY` on a list's scroll
// bar (starting at `barY`, `length` high) picks: (count - visible) times the
// pointer's share of the bar (0 to 1), to the nearest entry, so the bar's
// bottom reaches the last page. 0 while every entry is shown. The base list
// (phase 50) takes the same mapping.
int32_t gListBarTop(int32_t pointerY, int32_t barY, int32_t length, int32_t count, int32_t visible);
