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
// ended: the save runs on a worker (clsTask_SaveLoad_AutoSave, autosave.h)
// while a notice shows for at least 60 frames once no fade covers the screen.
struct stcAutoSave {
    // The enable flag, set at the end of every battle; a request takes it.
    uint8_t pending = 0;
    // An autosave asked for and not yet ended.
    uint8_t request = 0;
    // A save of a cancelled request still runs; the next request waits for
    // its end and then starts a save of its own.
    uint8_t abandoned = 0;
    // 0 idle, 2 waiting for the fade, 1 starting the notice, 3 running,
    // 4 finished.
    int32_t state = 0;
    int32_t framesLeft = 0;
    // The frames the current request's notice has shown. Its start and its
    // end are noted for the input script's waits ("autosave: notice",
    // "autosave: done"), and the end is written to standard error under
    // ZANT_TRACE_SAVES ("autosave: done, the notice shown 61 frames").
    int32_t noticeFrames = 0;
    // Waits for a save still running and frees it.
    void mRelease();
    void mRequest() {
        request = 1;
        pending = 0;
    }
    void mCancel();
    bool mIsRequested() const { return request != 0; }
    // The frame's step of a requested save.
    void mUpdate();
    // The auto-saving notice (text 500018) while the notice counts.
    void mDrawNotice() const;
    // The autosave as a list save of the engine save utility (entry 0, with
    // the controller's own packed work and description); nothing calls it.
    bool mStartUtilSave();
    void* utilPackedWork = nullptr;
    struct stcSaveDescription* utilDescription = nullptr;
};
extern stcAutoSave* g_AutoSave;
