#pragma once
// Jobs and job worker pools. A pool is a fixed set of threads that take jobs
// from a shared first-in, first-out run list; what a job's execute returns
// tells the pool whether to run it again, signal its finish event or delete
// it. Producers of many small jobs can collect them in a batch list and move
// the whole batch to the run list with one wake-up (a kick).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "core/list.h"
#include "core/memory/free_list.h"
#include "core/memory/heap.h"
#include "core/sync.h"
#include "platform/os/inplace_function.h"

namespace Zant::Core {

class CThread;

// Results of CJob::execute; any other value makes the pool do nothing.
inline constexpr int32_t kJobNotFinished = 0;       // submitted again, to the back of the queue
inline constexpr int32_t kJobFinished = 1;          // finish event signalled; the submitter owns it again
inline constexpr int32_t kJobFinishedDelete = 2;    // deleted by the pool; no event is signalled

class CJob : public CList<CJob> {
public:
    explicit CJob(bool withFinishEvent);
    virtual ~CJob();
    CJob(const CJob&) = delete;
    CJob& operator=(const CJob&) = delete;

    virtual int32_t execute() = 0;

    // Blocks until the job has finished with kJobFinished; returns at once
    // for a job without a finish event. The pool never resets the event, so a
    // job is waited on once.
    void wait();

    int32_t mResult;            // the last code execute returned on a worker thread
    CNamedEvent* mFinishEvent;  // null when the job has none

private:
    // The finish event's cell: jobs are made by the thousand, and a cell of
    // their own spares each one a heap block.
    CNamedEvent mFinishEventCell;
};

// The function object of a function job, kept inside the job itself: making
// it never allocates, so a job that could be made holds its whole function.
// A function object larger than the storage does not compile: capture a
// pointer to the larger state instead.
using CJobFunction = platform::os::InplaceFunction<void(), 48>;

// A job that calls a function object once and finishes; the submitter waits
// on it and deletes it. Lives in its own thread-cached free list. Each job
// crosses to a worker and back: on whole cache lines it moves two lines, not
// the three an unaligned slot mostly spans.
class alignas(64) CFunctionJob final : public CJob {
public:
    // Null from new when no slot is left: the job is then refused.
    explicit CFunctionJob(CJobFunction function);
    int32_t execute() override;  // an empty function raises std::bad_function_call

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* slot) noexcept;

private:
    CJobFunction mFunction;
};

// A job that calls a function object once and is deleted by the pool; it has
// no finish event. Lives in its own thread-cached free list.
class CFunctionJobWithDelete final : public CJob {
public:
    // Null from new when no slot is left: the job is then refused.
    explicit CFunctionJobWithDelete(CJobFunction function);
    int32_t execute() override;  // an empty function raises std::bad_function_call

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* slot) noexcept;

private:
    CJobFunction mFunction;
};

using CFunctionJobFreeList = Memory::CFreeListThreadSafeWithTLS<CFunctionJob, 256, 32>;
using CFunctionJobWithDeleteFreeList = Memory::CFreeListThreadSafeWithTLS<CFunctionJobWithDelete, 256, 32>;
CFunctionJobFreeList& GetFunctionJobFreeList();
CFunctionJobWithDeleteFreeList& GetFunctionJobWithDeleteFreeList();

class CJobWorker : public CZeroFillNew {
public:
    // Starts threadCount workers named "<namePrefix>00", "<namePrefix>01", ...
    // A pool without threads runs every job inside submit.
    CJobWorker(int32_t threadCount, const char* namePrefix);
    // Drains the queued jobs, then stops and joins the workers.
    ~CJobWorker();
    CJobWorker(const CJobWorker&) = delete;
    CJobWorker& operator=(const CJobWorker&) = delete;

    // Queues a job at the back: of the batch list when the batch threshold is
    // above 1 (kicking once the batch reaches it), else of the run list.
    void submit(CJob* job);
    // Queues a job at the front of the run list, never batched.
    void submitFront(CJob* job);
    // Moves the batch list to the back of the run list and wakes the workers.
    void kick();
    // 0 or 1 turn batching off.
    void setBatchThreshold(uint32_t threshold);
    // Kicks, then returns once the run list is empty and no worker is busy.
    void waitIdle();

    int32_t threadCount() const { return mThreadCount; }
    const CThread* thread(int32_t index) const { return mThreads[index]; }

private:
    // The list sentinels: never executed, they only mark the list ends.
    class CJobManageDummy final : public CJob {
    public:
        CJobManageDummy() : CJob(true) {}
        int32_t execute() override { return kJobFinished; }
    };

    void startThreads(int32_t threadCount, const char* namePrefix);
    void stopThreads();
    uint32_t workerMain() noexcept;
    CJob* takeRun(CJob** last);
    void runOnWorker(CJob* job);
    void addToBatch(CJob* job, uint32_t threshold);
    void enqueue(CJob* first, CJob* last, uint32_t count, bool atFront);
    bool isIdle();

    // Three groups, each on cache lines of its own: what the threads only
    // read, the run list (submitters and workers), and the batch list
    // (submitters). A worker waiting for work then does not slow down a
    // submitter filling the batch.
    CThread** mThreads;
    int32_t mThreadCount;
    std::atomic<uint32_t> mBatchThreshold;
    CNamedEvent* mIdleEvent;
    CNamedEvent* mStartEvent;
    // Jobs queued at the front that no worker has taken yet. It changes
    // only while there are such jobs, so a worker that looks at it before
    // each job of its run keeps the line in its cache.
    std::atomic<int32_t> mFrontQueued;
    char mReadOnlyEnd[64];

    // The run list and the workers' states change together under the run
    // lock, so that a job is never between the list and a running worker
    // while the pool looks idle, and a worker never falls asleep on a job
    // queued after it looked. The counts a spinning thread watches without
    // the lock are atomic.
    CSpinLock mRunLock;
    std::atomic<int32_t> mActive;    // workers that took a job and have not found the list empty since
    std::atomic<int32_t> mQueued;    // jobs in the run list (not those a worker took as its run)
    std::atomic<int32_t> mStopping;  // workers still to leave while shutting down
    int32_t mSpinning;               // workers looking for jobs before they sleep
    int32_t mSleeping;               // workers asleep on the start event, or about to be
    CJobManageDummy mRunHead;
    CJobManageDummy mRunTail;
    char mRunEnd[64];

    CSpinLock mBatchLock;
    uint32_t mBatched;  // guarded by mBatchLock
    CJobManageDummy mBatchHead;
    CJobManageDummy mBatchTail;
    char mBatchEnd[64];
};

}  // namespace Zant::Core

// Threads of each engine job pool: one per processor the process may use, at
// most 32 (WorkerThreadCountFor of the usable processors at start-up).
extern int32_t g_WorkerThreadCount;
int32_t WorkerThreadCountFor(uint32_t usableProcessors);
extern Zant::Core::CJobWorker* g_SystemJobWorker;
