#include "game/rt560e/task/menu/menu_screens.h"

#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/rt560e/game/loading/startup_loader.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/titlereload/title_reload.h"

void TitleTask(int32_t) {}

void TitleReloadTask(int32_t firstCall) {
    // The black screen with the pulsing loading icon while the reload runs.
    gDrawLoadingIndicator();
    if (firstCall == 0) {
        ReloadStartupData();
        return;
    }
    // The title comes back once everything the reload queued has finished,
    // with the reloaded script data parsed.
    if (g_LoadQueueMgr == nullptr || !g_LoadQueueMgr->mIsAnyQueued()) {
        script.mLoadData();
        ChangeTask(TASK_TITLE);
    }
}

void gRosterSkillScreenTask(int32_t) {}
void gEmptyTask(int32_t) {}
void gRosterSelectTask(int32_t) {}
void gFieldOverlayTask(int32_t) {}
void gFieldOverlayFrameHook() {}

void gInitFacility200State() {}
void gResetTitleActors() {}
