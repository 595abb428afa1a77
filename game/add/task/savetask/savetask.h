#pragma once
// The save screens and the autosave as the game's start-up, task table and
// shut-down reach them.

#include <cstdint>

// The entries of the save, load and delete screens (tasks 23, 24 and 25):
// the screen is made on the first call after the switch, with its release
// as the task-end hook, then stepped and drawn every frame.
void gSaveTaskSaveEntry(int32_t firstCall);
void gSaveTaskLoadEntry(int32_t firstCall);
void gSaveTaskDeleteEntry(int32_t firstCall);

// The save menu task on the save utility (save_util_task.h): made by the
// game's start-up, destroyed by its shut-down.
void gCreateSaveUtilTask();
void gDestroySaveUtilTask();

// The autosave controller. The field asks for a save while the enable flag
// is set and the autosave option is on, and steps it until the request has
// ended.
struct stcAutoSave {
    // The enable flag, set at the end of every battle; a request takes it.
    uint8_t pending = 0;
    // An autosave asked for and not yet ended.
    uint8_t request = 0;
    // Releases what it holds before it is deleted.
    void mRelease() {}
    void mRequest() {
        request = 1;
        pending = 0;
    }
    void mCancel() { request = 0; }
    // The frame's step of a requested save. Stand-in until the save data is
    // built: no save task is started, so the request ends at once with
    // nothing saved.
    void mUpdate() { request = 0; }
    // The auto-saving notice (text 500018) while a save task runs. Stand-in
    // until the save data is built: no save task runs, so nothing shows.
    void mDrawNotice() {}
};
extern stcAutoSave* g_AutoSave;
