#pragma once
// The autosave's file work: one task at a time writes a snapshot of the
// running game into slot 0 (AutoSave.sav) and then the system save, on a
// save worker, while the autosave controller (stcAutoSave, savetask.h)
// steps it from the field. A failed autosave is silent.

#include <cstdint>

#include "game/add/task/savetask/save_worker.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "game/rt560e/records/savedata/system_save.h"

class clsTask_SaveLoad_AutoSave : public clsSaveWorkerTask {
public:
    clsTask_SaveLoad_AutoSave() = default;
    // The start: the snapshot, then the write on the worker.
    void mReset() override;
    void mPhase(int32_t event) override;

    // Phase 0 update: the write's end. Slot 0 enters the live history once
    // the slot is written; the online hooks run after a whole success.
    void mPollWrite();
    // Phase 0 draw: the task's own notice.
    void mDrawNotice();
    // Phase 1 update: result 2 once no popup shows.
    void mWaitPopups();
    bool mIsFailed() const { return mFileResult != 0; }

    // The copies the worker writes, taken at the start.
    stcGameWork mGameWork;
    stcSystemSaveData mSystemSave;
    stcSaveHeader mHeader = {};
    int32_t mFileResult = 0;
    // Set by the worker once AutoSave.sav is written.
    uint8_t mSlotWritten = 0;
};

// The running autosave task, none otherwise.
extern clsTask_SaveLoad_AutoSave* g_AutoSaveTask;

// Makes and starts the task (none while one exists).
void gStartAutoSaveTask();
// 2 without a task; otherwise one step of it: 0 while it runs, else its
// result, the task released and freed.
int32_t gPollAutoSaveTask();
// Waits for a running task and frees it.
void gEndAutoSaveTask();

// The notice of a save in progress: text `text` centred in a window frame.
void gDrawSaveNotice(uint32_t text, int32_t frameY, int32_t height, int32_t textY);
