#pragma once
// The animation banks of the screens. Every screen task has one mode bank
// (slot 1 of g_AnimeFileTables) besides the resident banks (slots 0 and
// 1240-1242); gLoadModeAnmDat keeps exactly one mode bank loaded and swaps
// it when a task of another kind starts, gSwitchResidentAnimeBanks
// exchanges the resident set when game-work option 31 changes. Main thread
// only; both block until the loads are done.

#include <cstdint>

// Makes slot 1 hold the mode bank of the task id (4 title, 6 battle, 7 base
// field, 9 assembly session, 14 field walk; other ids leave it empty). The
// second argument is ignored.
void gLoadModeAnmDat(int32_t taskId, int32_t ignored);
// Sets option 31 to value and reloads every resident bank and the mode
// bank; nothing when skip is non-zero and option 31 already equals value.
void gSwitchResidentAnimeBanks(int32_t value, int32_t skip);

// The mode-bank state: the task id whose bank slot 1 holds (-1 none) and,
// for task 7, the state of game flag 2246 at its load (-1 otherwise).
int32_t gGetModeBankMode();
int32_t gGetModeBankVariant();
// Back to the program-start state (both -1), slot 1 untouched.
void gForgetModeBank();

// What the bank switch asks of the screens above the system layer.
struct stcModeBankHooks {
    // Re-binds the animations of the objects on screen (the cursors, the
    // 162 battle units and the event actors) to the tables just loaded.
    // Installed by the game's start-up (gRebuildAllDisplays); the default
    // does nothing.
    void (*mRebindScreenAnimations)();
    // Restarts the base field objects' animations. Installed by the game's
    // start-up (gRestartFieldObjectAnimations); the default does nothing.
    void (*mRestartFieldObjectAnimations)();
    // Refreshes the assembly hall's display (map area 210): its bank loaded
    // again and its panels rebuilt. Installed by the game's start-up
    // (gRefreshAssemblyHall); the default does nothing.
    void (*mRefreshAssemblyHall)();
};
const stcModeBankHooks& gModeBankHooks();
// Null puts the defaults back.
void gSetModeBankHooks(const stcModeBankHooks* hooks);
