#pragma once
// The save screens and the autosave as the game's start-up, task table and
// shut-down reach them.
//
// Stand-in until the save screens are built: nothing is saved, and no task
// is registered under TASK_SAVE_GAME, TASK_LOAD_GAME or TASK_DELETE_SAVE,
// so the base menu's save and delete-save entries and the script commands
// that lead there find no task and refuse. The save screens switch them on
// by registering their tasks in the game's task table (game_main.cpp).

#include <cstdint>

// Create and delete the screen object the save screens share.
void gCreateSaveTaskObject();
void gDeleteSaveTaskObject();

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
