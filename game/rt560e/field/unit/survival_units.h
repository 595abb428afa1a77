#pragma once
// What the survival attack mode (randommap/survival_mode.h) does with the
// battle units, the message windows and the screen: the per-frame step that
// tallies the units' points and runs the clock, the goal-unit test, the floor
// bonus and crew announcements and the clock on the HUD. Main thread only.

#include <cstdint>

// Recomputes the run's unit points A and B from the active units' point
// pairs (only while the score counts).
void gSurvivalTallyUnitPoints();
// Once per game frame (the frame step's dungeon clock): while game flag
// 3433 is set, the tally and one frame of the clock unless it is held or
// the game paused.
void gSurvivalTick();
// In the mode: the unit is active, is of class 5222 or carries one along its
// carry chain, and stands on a cell of the map whose attribute is 0.
bool gSurvivalIsGoalUnit(int32_t unit);
// The floor bonus of `floor` (floors cleared): granted, announced after
// `delay` frames with its sound; the frames shown (120), or 0 when none.
int32_t gSurvivalFloorBonus(int32_t floor, int32_t delay);
// After the tally: the first member of the selected crew whose roster
// character still has HP is named after `delay` frames; 150, or 0 when the
// run is over or no member is left.
int32_t gSurvivalAnnounceCrew(int32_t delay);
// While the clock runs: the time in the clock digits, its right edge near
// (x, y) at `size` percent, grey at `alpha`, depth 45 on layer 6.
void gSurvivalDrawHud(int32_t x, int32_t y, int32_t size, int32_t alpha);
