#include "game/add/task/savetask/save_worker.h"

#include <cstring>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/savedata/save_files.h"
#include "game/rt560e/game/savedata/system_save.h"

clsSaveWorker::~clsSaveWorker() { mJoin(); }

bool clsSaveWorker::mAfterStart() {
    if (mThread->handle) return true;
    delete mThread;
    mThread = nullptr;
    mResult = kSaveWorkerNotStarted;
    mNotStarted = true;
    return false;
}

bool clsSaveWorker::mPoll() {
    if (mNotStarted) {
        mNotStarted = false;
        return true;
    }
    if (!mThread || mDone.load(std::memory_order_acquire) == 0) return false;
    mJoin();
    return true;
}

void clsSaveWorker::mJoin() {
    if (!mThread) return;
    mThread->join();
    delete mThread;
    mThread = nullptr;
}

void clsSaveWorkerTask::mRelease() {
    mWorker.mJoin();
    clsTaskBase::mRelease();
}

void gTakeSaveSnapshot(stcSaveHeader* header, stcGameWork* work, stcSystemSaveData* system, int32_t slot) {
    // The work is copied before the header: the header's chapter name clears
    // game flag 8658 in the live game only, the saved game keeps it.
    *work = g_GameWork;
    gSnapshotSaveHeader(header, slot);
    std::memcpy(static_cast<void*>(system), &g_SystemSaveData, sizeof *system);
}
