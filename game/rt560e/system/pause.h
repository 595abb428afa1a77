#pragma once
// Pause and freeze of the game frame, and the per-frame draw callbacks.
// Paused stops the simulation steps of the frame; a frozen frame polls no
// input, runs no draw callbacks or task frame hooks and shows black in place
// of the screen task. A freeze request takes effect from the next frame.
//
// The draw callbacks are a stand-in until they are built: none is ever
// registered.

#include <cstdint>

// paused := flag; running := 1 - flag; 3D animation stops while paused.
void gSetGamePaused(int32_t flag);
// True when paused or the frame is frozen.
bool gIsGamePaused();
// 1, or 0 while paused: the step of frame counters.
int32_t gIsGameRunning();
// freeze request := value.
void gRequestFrameFreeze(int32_t value);
// frozen := the freeze request; once per frame, by the frame step.
void gLatchFrameFreeze();
bool gIsFrameFrozen();

// Runs the registered draw callbacks (once per frame, not while frozen).
void gRunDrawCallbacks();
// Removes every draw callback.
void gClearDrawCallbacks();
