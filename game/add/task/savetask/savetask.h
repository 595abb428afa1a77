#pragma once
// The save screens and the autosave as the game's start-up, task table and
// shut-down reach them.
//
// Stand-in until the save data is built: the screens do nothing and nothing
// is saved.

#include <cstdint>

// Create and delete the screen object the save screens share.
void gCreateSaveTaskObject();
void gDeleteSaveTaskObject();

// Task entries of TASK_SAVE_GAME, TASK_LOAD_GAME and TASK_DELETE_SAVE.
void gSaveTaskSaveEntry(int32_t firstCall);
void gSaveTaskLoadEntry(int32_t firstCall);
void gSaveTaskDeleteEntry(int32_t firstCall);

// The autosave controller.
struct stcAutoSave {
    // Releases what it holds before it is deleted.
    void mRelease() {}
};
extern stcAutoSave* g_AutoSave;
