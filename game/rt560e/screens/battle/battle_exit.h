#pragma once
// Leaving a finished battle. Phase 1001 decides what follows by the kind of
// the current map: the after-battle talk or the dungeon list on story maps,
// the next random floor, the floor reward or the character growth on random
// floors, the assembly vote after an assembly battle, the return to the map
// editor after a test battle. Phase 1012 tears a test battle down over three
// frames and returns to the map editor. Main thread only.

#include <cstdint>

// One frame of phase 1001.
void gBattleExitPhase();
// One frame of phase 1012.
void gEditorExitPhase();

// Phase 1012's step (0, 1, 2) and its wait before the next step.
extern uint8_t g_EditorExitStep;
extern uint8_t g_EditorExitWait;
