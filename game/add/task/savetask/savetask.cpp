/*
 * Runs the three save-data screens as task entries. A firstCall of 0 marks the first call, which
 * goes on to step and draw as well, so creation has to come first.
 */
#include "game/add/task/savetask/savetask.h"

#include "game/add/task/savetask/save_screens.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/task.h"

stcAutoSave* g_AutoSave = nullptr;

void gSaveTaskSaveEntry(int32_t firstCall) {
    if (firstCall == 0) {
        gCreateSaveTask();
        SetTaskEndHook(gEndSaveTask);
    }
    gStepSaveTask();
    gDrawSaveTask();
}

void gSaveTaskLoadEntry(int32_t firstCall) {
    if (firstCall == 0) {
        gCreateLoadTask();
        // Sampled once on entry and stored as 0 or 1; later changes to the flag are not picked up
        // here.
        gSetLoadFlag2670WasSet(gCheckGameFlag(2670) != 0 ? 1 : 0);
        SetTaskEndHook(gEndLoadTask);
    }
    gStepLoadTask();
    gDrawLoadTask();
}

void gSaveTaskDeleteEntry(int32_t firstCall) {
    if (firstCall == 0) {
        gCreateDeleteTask();
        SetTaskEndHook(gEndDeleteTask);
    }
    gStepDeleteTask();
    gDrawDeleteTask();
}
