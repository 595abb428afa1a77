#pragma once
// The game flow as the game framework calls it: the game flags
// (game_flags.h), the idle task and the boot's reset of the game flow. (The
// pool of 3D model effects, which the character figures draw from too, is
// the game system's: game/rt560e/system/model_effect_pool.h; the
// environment particle layers are game/rt560e/game/environmental.)

#include <cstdint>

#include "game/rt560e/game/game/game_flags.h"

// Squad mode (game flag 8611) as 0 or 1: the one reading of it. While it is
// on, side 3 is the home side of the battle formulas.
int32_t gIsSquadModeOn();

// Undoes what holding a ship part set: its story flag is cleared. (The map
// records stay alone: which entry of the ship-part flag table names a map,
// and which field of it is reset, is not laid out.)
void gOnShipPartRemoved(uint16_t partId);

// The game frame's shared display values: four factors, a switch and eight
// values, which the screens' set-ups put back to their rest state. They are
// also the screen's colour and lighting records: the four colour factors
// and the eight values as the lighting offsets.
struct stcFrameDisplayValues {
    float mFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t mSwitch = 1;
    int32_t mValues[8] = {};
};
extern stcFrameDisplayValues g_FrameDisplayValues;
// Factors 1.0, the switch 1, the eight values 0.
void gResetFrameDisplayValues();

// The screen-state word (10001 at rest), beside the colour and lighting
// records; a module value, not saved.
inline constexpr int32_t kScreenStateRest = 10001;
extern int32_t g_ScreenStateWord;
// The screen's colour and lighting records back to their defaults (factors
// 1.0, offsets 0: the frame display values at rest) and the screen-state
// word to 10001.
void gResetScreenColourState();

// The field lock mask, which the battle and field screens test bit by bit
// (the scripts set it). None of the screens built so far tests it.
extern int32_t g_FieldLockMask;
// The game flow's run-time switch, a global integer, 0 from the program's
// start; the committee availability rule reads a non-zero value as bill 11
// being open.
extern int32_t g_RuntimeSwitch;
int32_t gGetRuntimeSwitch();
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
