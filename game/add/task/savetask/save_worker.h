#pragma once
// The frame the save-data screens run their file work in. One file
// operation at a time runs on an engine thread "cthread" with a 256 KiB
// stack while the main thread keeps stepping and drawing. The worker stores
// its result, then publishes the done flag with release order; the main
// thread polls the flag once a frame with acquire order and, once it is
// set, joins the thread and reads the result, which is then the worker's
// final one. A thread whose flag is clear is never joined, so no frame
// waits on a file. There is no lock that could fail, and none is held
// during file work.
//
// What the operation works on is the task's own: copies taken on the main
// thread before the launch (gTakeSaveSnapshot), or targets the main thread
// reads only after the poll has seen the flag.
//
// clsSaveWorkerTask is the base of every save-data screen task (the save,
// load and delete screens; the autosave and the system save tasks derive
// from it the same way): a phase machine holding one worker, joined by the
// task's release before anything of the task goes away.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/background_work.h"
#include "core/thread.h"
#include "game/add/task/taskbase.h"

struct stcGameWork;
struct stcSaveHeader;
struct stcSystemSaveData;

inline constexpr size_t kSaveWorkerStackSize = 0x40000;
inline constexpr const char* kSaveWorkerName = "cthread";
// The result of an operation whose thread could not be made: a failure.
inline constexpr int32_t kSaveWorkerNotStarted = 1;

class clsSaveWorker {
public:
    clsSaveWorker() = default;
    // Waits for an operation still running: what it works on belongs to
    // the owner, which must not go away under it.
    ~clsSaveWorker();
    clsSaveWorker(const clsSaveWorker&) = delete;
    clsSaveWorker& operator=(const clsSaveWorker&) = delete;

    // Starts `operation` (callable answering an int32_t result code) on a
    // new worker; false, starting nothing, while one still runs or when the
    // thread could not be made. An operation whose thread could not be made
    // ends at once with kSaveWorkerNotStarted, seen by the next poll.
    template <class Operation>
    bool mLaunch(Operation operation) {
        if (mThread) return false;
        mDone.store(0, std::memory_order_relaxed);
        // Counted until its result is out, so that a replay's frame waits for it.
        Zant::Core::BeginBackgroundWork();
        mThread = new Zant::Core::CThread(
            [this, op = std::move(operation)]() mutable -> uint32_t {
                mResult = static_cast<int32_t>(op());
                mDone.store(1, std::memory_order_release);
                Zant::Core::EndBackgroundWork();
                return 0;
            },
            kSaveWorkerStackSize, true, kSaveWorkerName);
        return mAfterStart();
    }
    // Main thread, once a frame: false while no operation runs or the
    // running one has not finished; true once when it has, the thread
    // joined and released and mGetResult holding its code.
    bool mPoll();
    bool mIsRunning() const { return mThread != nullptr; }
    // The code of the last finished operation (valid after mPoll answered true).
    int32_t mGetResult() const { return mResult; }
    // Waits for a running operation and releases its thread.
    void mJoin();

private:
    bool mAfterStart();

    Zant::Core::CThread* mThread = nullptr;
    std::atomic<uint8_t> mDone{0};
    bool mNotStarted = false;
    int32_t mResult = 0;
};

class clsSaveWorkerTask : public clsTaskBase {
public:
    // Joins a worker still running (the task's release does it first).
    void mRelease() override;

    // Joined by mRelease, which the task's owner calls before it destroys
    // the task, so a derived task's copies outlive every operation on them.
    clsSaveWorker mWorker;
};

// One step of a task its owner holds in `slot`: 2 without a task, else the
// step's answer; once that is non-zero the task is released (its worker
// joined), deleted and the slot emptied.
template <class Task>
int32_t gStepHeldTask(Task*& slot) {
    if (!slot) return 2;
    const int32_t result = slot->mStep();
    if (result != 0) {
        slot->mRelease();
        delete slot;
        slot = nullptr;
    }
    return result;
}

// Main thread, when a save is confirmed: copies the game work into the
// task's own copy, brings the header for `slot` up to date from the live
// game (gSnapshotSaveHeader, whose clearing of flag 8658 the copy does not
// see) and copies the system save; the copies are all the worker writes,
// the live records may change meanwhile.
void gTakeSaveSnapshot(stcSaveHeader* header, stcGameWork* work, stcSystemSaveData* system, int32_t slot);
