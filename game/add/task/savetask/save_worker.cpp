#include "game/add/task/savetask/save_worker.h"

#include <cstring>

#include "core/time.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/savedata/save_files.h"
#include "game/rt560e/game/savedata/system_save.h"

namespace {

constexpr uint32_t kSettledPollMicroseconds = 100;
constexpr uint32_t kSettledPollSleeps = Zant::Core::kSettledPollLimitMs * 1000 / kSettledPollMicroseconds;

}  // namespace

clsSaveWorker::~clsSaveWorker() { mJoin(); }

bool clsSaveWorker::mAfterStart() {
    if (mThread->handle) return true;
    Zant::Core::EndBackgroundWork();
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
    if (!mThread) return false;
    // A replay's poll waits for the operation: it is always over when first asked about.
    if (Zant::Core::BackgroundPollsSettled()) {
        for (uint32_t waited = 0; mDone.load(std::memory_order_acquire) == 0 && waited < kSettledPollSleeps; ++waited) {
            SleepMicroseconds(kSettledPollMicroseconds);
        }
    }
    if (mDone.load(std::memory_order_acquire) == 0) return false;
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
