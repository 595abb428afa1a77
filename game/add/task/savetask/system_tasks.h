#pragma once
// The system save's own tasks: the read of SystemSave.sav at start-up, on a
// save worker behind the loading screen (a damaged file is reported with a
// two-line message, the values in memory stay, and the saved sound levels
// are applied), and a write of the live record on a worker. Their owners
// make them, step them through their polls and free them when the poll
// answers non-zero. Main thread only, but for the workers' file work on
// the tasks' own copies.

#include <cstdint>

#include "game/add/task/savetask/save_worker.h"
#include "game/rt560e/records/savedata/system_save.h"

class clsTask_SaveLoad_SystemLoad : public clsSaveWorkerTask {
public:
    explicit clsTask_SaveLoad_SystemLoad(uint8_t waitForMessage) : mWaitForMessage(waitForMessage) {}
    void mReset() override;
    void mPhase(int32_t event) override;

    // Phase 0 init: the body from the live record, then the read.
    void mStartRead();
    // Phase 0 update: the read's end.
    void mPollRead();
    // Phase 1 update: result 2 once no popup shows.
    void mWaitPopups();

    // The read's target: the live values until a file replaces them.
    stcSystemSaveData mBody;
    int32_t mFileResult = 0;
    // After a damaged file, finish only once the message has gone.
    uint8_t mWaitForMessage = 0;
};

class clsTask_SaveLoad_SystemSave : public clsSaveWorkerTask {
public:
    clsTask_SaveLoad_SystemSave() = default;
    // Takes the live record and starts its write.
    void mReset() override;
    void mPhase(int32_t event) override;

    // Phase 0 update: the write's end; a failed one waits for the popups.
    void mPollWrite();
    void mWaitPopups();
    bool mIsFailed() const { return mFileResult != 0; }

    stcSystemSaveData mBody;
    int32_t mFileResult = 0;
};

// The running tasks, none otherwise.
extern clsTask_SaveLoad_SystemLoad* g_SystemLoadTask;
extern clsTask_SaveLoad_SystemSave* g_SystemSaveTask;

// Makes and starts the read (none while one runs).
void gRunSystemLoad(uint8_t waitForMessage);
// 2 without a task; otherwise one step: 0 while it runs, 2 once it has
// finished, the task then released and freed.
int32_t gPollSystemLoad();
void gRunSystemSave();
int32_t gPollSystemSave();

// The damaged-file message: the two lines at y 164 in the colour for the
// frames. Installed by the game's start-up (gInstallGameHooks); until then
// nothing shows.
using SystemLoadMessageHook = void (*)(int32_t frames, const int32_t colour[4], const char* line1,
                                       const char* line2);
void gSetSystemLoadMessageHook(SystemLoadMessageHook hook);

// The two lines of the damaged-file message.
const char* gSystemSaveDamagedLine1();
const char* gSystemSaveDamagedLine2();
