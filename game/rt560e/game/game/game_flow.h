#pragma once
// The game flow as the game framework calls it: the base's derived values,
// the idle task, the boot's reset of the game flow and the mode animation
// bank request. (The game flags and their queries are game_flags.h, the
// frame's display values frame_display.h; the pool of 3D model effects, which
// the character figures draw from too, is the game system's:
// game/rt560e/system/model_effect_pool.h; the environment particle layers
// are game/rt560e/game/environmental.)

#include <cstdint>

// Recomputes the base's derived values: from the story flags, the classes
// and maps the unlock rows open (gUpdateClassUnlocks); from the placed base
// objects, every layout group re-marked from its seats with its members
// recalculated, then the leaders' group bonuses.
void gRecalcBaseValues();

// The entry of TASK_IDLE, also the start-up task's end hook: does nothing.
void gIdleTask(int32_t firstCall);

// Clears the game-flow state at boot: the battle work and the map's area
// effect table with its summary, among others.
void gResetGameFlowState();

// Asks for the mode animation bank of a task (gLoadModeAnmDat of
// loadanimetable/mode_anime_banks.h, which lies above the game rules). The
// game's start-up installs the loader (gInstallGameHooks); null puts back
// the default, which loads nothing.
void gRequestModeAnmDat(int32_t taskId, int32_t ignored);
void gSetModeAnmDatLoader(void (*loader)(int32_t taskId, int32_t ignored));
