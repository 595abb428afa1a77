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
    // Set at every battle end: the save the battle end asks for.
    uint8_t pending = 0;
    // Releases what it holds before it is deleted.
    void mRelease() {}
};
extern stcAutoSave* g_AutoSave;

// The one-shot skip byte of the record check: set, its next run only clears
// it. Stand-in until the save data's record check is built: a byte of its
// own.
void gSetRecordCheckSkip(int32_t value);
int32_t gGetRecordCheckSkip();
