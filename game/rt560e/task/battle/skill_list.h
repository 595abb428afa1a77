#pragma once
// The skill list of the acting unit (battle phase 60) and the area size
// choice (phase 61). Deciding a skill fills the selection values of the
// battle state and goes to the target area (phase 62), through the area
// size choice for a skill without an attack area of its own; skill 10901
// takes effect at once. Main thread only.

#include <cstdint>

void gSkillList();
void gSkillAreaChoice();

// The area size choice's cursor step for a held or pressed direction (0
// left, 1 down, 2 right, 3 up) over n choices in columns of three; the new
// choice and whether the button states are to be reset.
int32_t gStepAreaChoice(int32_t choice, int32_t n, int32_t direction, bool* resetButtons);
// The wheel's new first visible row of the list (6 rows).
int32_t gSkillListWheel(int32_t first, int32_t entries, bool down);
// The first visible row the scroll bar gives for the pointer's y: in
// proportion to its place along the bar (from y 54, 28 a row), never past
// the list's last full page.
int32_t gSkillListBarFirst(int32_t pointerY, int32_t entries);
