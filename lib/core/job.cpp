#include "core/job.h"

#include <utility>

#include "core/string.h"
#include "core/thread.h"
#include "core/time.h"
#include "platform/os/thread.h"

// One worker per processor the process may run on, in each pool: a game
// pinned to two cores of a large machine gets two, not one per processor of
// the machine taking turns on those two. The renderer never splits a frame
// into more than 32 jobs, so more workers would only wait.
int32_t WorkerThreadCountFor(uint32_t usableProcessors) {
    constexpr uint32_t kMostWorkers = 32;
    return static_cast<int32_t>(usableProcessors < 1             ? 1
                                : usableProcessors > kMostWorkers ? kMostWorkers
                                                                  : usableProcessors);
}

int32_t g_WorkerThreadCount = WorkerThreadCountFor(platform::os::GetUsableProcessorCount());
Zant::Core::CJobWorker* g_SystemJobWorker = nullptr;

namespace Zant::Core {

namespace {

constexpr size_t kWorkerStackSize = 0x40000;
// A worker that ran out of jobs looks at the run list this many times (some
// microseconds) before it sleeps: a producer's next job is usually that
// close, and waking a sleeper costs the producer a system call and the job
// the sleeper's way back onto a core.
constexpr int kStartSpins = 400;
// waitIdle looks as long for the workers to finish before it sleeps: the
// last jobs of a round usually end within that.
constexpr int kIdleSpins = 400;

// --- Sentinel-bounded lists -----------------------------------------------

bool IsEmpty(const CJob& head, const CJob& tail) { return head.mNext == &tail; }

void LinkPair(CJob& head, CJob& tail) {
    head.mNext = &tail;
    tail.mPrev = &head;
}

// Links the chain first..last (already linked among itself) in front of next.
void LinkChainBefore(CJob* first, CJob* last, CJob* next) {
    CJob* prev = next->mPrev;
    prev->mNext = first;
    first->mPrev = prev;
    last->mNext = next;
    next->mPrev = last;
}

CJob* UnlinkFirst(CJob& head) {
    CJob* job = head.mNext;
    head.mNext = job->mNext;
    job->mNext->mPrev = &head;
    job->mPrev = nullptr;
    job->mNext = nullptr;
    return job;
}

// What the pool does with a job once execute has returned something other
// than kJobNotFinished. After the event is signalled the job belongs to its
// submitter again and must not be touched.
void CompleteJob(CJob* job, int32_t code) {
    if (code == kJobFinished) {
        if (job->mFinishEvent) job->mFinishEvent->set();
    } else if (code == kJobFinishedDelete) {
        delete job;
    }
}

}  // namespace

// --- Jobs ------------------------------------------------------------------

CJob::CJob(bool withFinishEvent)
    : mResult(0), mFinishEvent(withFinishEvent ? CreateNamedEvent(&mFinishEventCell, "CJobFinishFlag", true) : nullptr) {}

CJob::~CJob() {
    if (mFinishEvent) mFinishEvent->close();
}

void CJob::wait() {
    if (mFinishEvent) mFinishEvent->wait();
}

CFunctionJob::CFunctionJob(CJobFunction function) : CJob(true), mFunction(std::move(function)) {}

int32_t CFunctionJob::execute() {
    mFunction();
    return kJobFinished;
}

void* CFunctionJob::operator new(size_t) noexcept { return GetFunctionJobFreeList().alloc(); }
void CFunctionJob::operator delete(void* slot) noexcept { GetFunctionJobFreeList().free(slot); }

CFunctionJobWithDelete::CFunctionJobWithDelete(CJobFunction function)
    : CJob(false), mFunction(std::move(function)) {}

int32_t CFunctionJobWithDelete::execute() {
    mFunction();
    return kJobFinishedDelete;
}

void* CFunctionJobWithDelete::operator new(size_t) noexcept { return GetFunctionJobWithDeleteFreeList().alloc(); }
void CFunctionJobWithDelete::operator delete(void* slot) noexcept { GetFunctionJobWithDeleteFreeList().free(slot); }

CFunctionJobFreeList& GetFunctionJobFreeList() {
    static CFunctionJobFreeList list;
    return list;
}

CFunctionJobWithDeleteFreeList& GetFunctionJobWithDeleteFreeList() {
    static CFunctionJobWithDeleteFreeList list;
    return list;
}

// --- Pool life -------------------------------------------------------------

CJobWorker::CJobWorker(int32_t threadCount, const char* namePrefix)
    : mThreads(nullptr),
      mThreadCount(0),
      mBatchThreshold(0),
      mIdleEvent(nullptr),
      mStartEvent(nullptr),
      mFrontQueued(0),
      mActive(0),
      mQueued(0),
      mStopping(0),
      mSpinning(0),
      mSleeping(0),
      mBatched(0) {
    LinkPair(mRunHead, mRunTail);
    LinkPair(mBatchHead, mBatchTail);
    // After the four sentinels' events, in this order: the numbers tell.
    mIdleEvent = CreateNamedEvent("JobWorkerIdleSignal");
    mStartEvent = CreateNamedEvent("JobWorkerStartSignal");
    // Without its events the pool could neither wake nor wait for workers;
    // it then starts none and runs every job inside submit.
    if (!mIdleEvent || !mStartEvent) return;
    mIdleEvent->set();  // a new pool counts as idle
    startThreads(threadCount, namePrefix);
}

CJobWorker::~CJobWorker() {
    waitIdle();
    stopThreads();
    CNamedEvent::destroy(mStartEvent);
    CNamedEvent::destroy(mIdleEvent);
}

void CJobWorker::startThreads(int32_t threadCount, const char* namePrefix) {
    if (threadCount <= 0) return;
    mThreads = static_cast<CThread**>(MemAlloc(sizeof(CThread*) * threadCount));
    if (!mThreads) return;
    for (int32_t i = 0; i < threadCount; ++i) {
        const CString name = CString::format("%s%02d", namePrefix, static_cast<int>(i));
        CThread* thread = new CThread([this] { return workerMain(); }, kWorkerStackSize, true, name.c_str());
        // Only threads that really run count, so a pool whose threads all
        // failed still runs its jobs (inside submit).
        if (thread && !thread->handle) {
            delete thread;
            thread = nullptr;
        }
        if (thread) mThreads[mThreadCount++] = thread;
    }
}

// Every worker that finds the run list empty while stopping is set leaves its
// loop and signals the start event, which wakes the next sleeping worker. The
// workers are joined before anything they use is released. Stopping is set
// under the run lock: a worker that has just looked at it is then either
// asleep already or sees it.
void CJobWorker::stopThreads() {
    if (mThreadCount == 0) return;
    {
        CSpinLockGuard guard(mRunLock);
        mStopping.store(mThreadCount, std::memory_order_relaxed);
    }
    mStartEvent->set();
    for (int32_t i = 0; i < mThreadCount; ++i) {
        mThreads[i]->join();
        delete mThreads[i];
    }
    MemFree(mThreads);
    mThreads = nullptr;
    mThreadCount = 0;
}

// --- Submission ------------------------------------------------------------

void CJobWorker::submit(CJob* job) {
    if (mThreadCount == 0) {
        int32_t code;
        do {
            code = job->execute();
        } while (code == kJobNotFinished);
        CompleteJob(job, code);
        return;
    }
    const uint32_t threshold = mBatchThreshold.load(std::memory_order_relaxed);
    if (threshold > 1) {
        addToBatch(job, threshold);
    } else {
        enqueue(job, job, 1, false);
    }
}

void CJobWorker::submitFront(CJob* job) {
    if (mThreadCount == 0) {
        submit(job);
        return;
    }
    enqueue(job, job, 1, true);
}

void CJobWorker::kick() {
    CJob* first;
    CJob* last;
    uint32_t count;
    {
        CSpinLockGuard guard(mBatchLock);
        if (IsEmpty(mBatchHead, mBatchTail)) return;
        first = mBatchHead.mNext;
        last = mBatchTail.mPrev;
        LinkPair(mBatchHead, mBatchTail);
        count = mBatched;
        mBatched = 0;
    }
    enqueue(first, last, count, false);
}

void CJobWorker::setBatchThreshold(uint32_t threshold) {
    mBatchThreshold.store(threshold, std::memory_order_relaxed);
}

void CJobWorker::addToBatch(CJob* job, uint32_t threshold) {
    uint32_t batched;
    {
        CSpinLockGuard guard(mBatchLock);
        LinkChainBefore(job, job, &mBatchTail);
        batched = ++mBatched;
    }
    if (batched >= threshold) kick();
}

// The start event is signalled only when a worker sleeps and none is about
// to look at the list anyway: a spinning worker takes a single job itself,
// and a chain of several wakes the sleepers to share it. A signal that
// finds the event set, or nobody waiting on it, costs no system call.
void CJobWorker::enqueue(CJob* first, CJob* last, uint32_t count, bool atFront) {
    bool wake;
    {
        CSpinLockGuard guard(mRunLock);
        LinkChainBefore(first, last, atFront ? mRunHead.mNext : &mRunTail);
        mQueued.store(mQueued.load(std::memory_order_relaxed) + static_cast<int32_t>(count),
                      std::memory_order_relaxed);
        if (atFront) {
            mFrontQueued.store(mFrontQueued.load(std::memory_order_relaxed) + static_cast<int32_t>(count),
                               std::memory_order_relaxed);
        }
        wake = mSleeping > 0 && (mSpinning == 0 || count > 1);
    }
    if (wake) mStartEvent->set();
}

// --- Workers ---------------------------------------------------------------

// With the run lock held and the run list not empty: unlinks the jobs at its
// head that this worker runs before it looks again, and returns the first
// (the chain runs through mNext up to *last). A lone worker takes the whole
// list, so that it and the submitters meet on the lock once per run instead
// of once per job. Among several workers each takes one job: a job held back
// behind a long one in a worker's run would wait while others go idle.
CJob* CJobWorker::takeRun(CJob** last) {
    const int32_t queued = mQueued.load(std::memory_order_relaxed);
    const int32_t count = mThreadCount > 1 ? 1 : queued;
    CJob* first = mRunHead.mNext;
    CJob* end = count == 1 ? first : mRunTail.mPrev;
    mRunHead.mNext = end->mNext;
    end->mNext->mPrev = &mRunHead;
    end->mNext = nullptr;
    first->mPrev = nullptr;
    mQueued.store(queued - count, std::memory_order_relaxed);
    // Jobs queued at the front are always the first of the list.
    if (const int32_t front = mFrontQueued.load(std::memory_order_relaxed); front != 0) {
        mFrontQueued.store(front > count ? front - count : 0, std::memory_order_relaxed);
    }
    *last = end;
    return first;
}

// The worker holds the run lock whenever it looks at the list or changes
// its state. It runs the jobs it took in their order without the lock,
// unless a job was queued at the front meanwhile: that one goes first, as
// it would have from the list. A worker that found the list empty stops
// counting as active at once, so waitIdle does not wait for its spinning;
// it then watches the queued count for a while, and sleeps on the start
// event only after resetting it under the lock: a job queued after that
// look sees the sleeper and signals the event again.
uint32_t CJobWorker::workerMain() noexcept {
    bool active = false;
    mRunLock.acquire();
    for (;;) {
        if (!IsEmpty(mRunHead, mRunTail)) {
            CJob* last;
            CJob* job = takeRun(&last);
            if (!active) {
                active = true;
                mActive.fetch_add(1, std::memory_order_relaxed);
            }
            mRunLock.release();
            while (job) {
                if (mFrontQueued.load(std::memory_order_relaxed) != 0) {
                    mRunLock.acquire();
                    if (mFrontQueued.load(std::memory_order_relaxed) != 0) {
                        CJob* front = UnlinkFirst(mRunHead);
                        mQueued.store(mQueued.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
                        mFrontQueued.store(mFrontQueued.load(std::memory_order_relaxed) - 1,
                                           std::memory_order_relaxed);
                        mRunLock.release();
                        runOnWorker(front);
                        continue;
                    }
                    mRunLock.release();
                }
                CJob* next = job->mNext;
                job->mPrev = nullptr;
                job->mNext = nullptr;
                // The job after the next one is on its way to this core
                // while these two run: a job made on another thread is not
                // in this core's cache.
                if (next && next->mNext) {
                    __builtin_prefetch(next->mNext, 1);
                    __builtin_prefetch(reinterpret_cast<const char*>(next->mNext) + 64, 1);
                }
                runOnWorker(job);
                job = next;
            }
            mRunLock.acquire();
            continue;
        }
        bool nowIdle = false;
        if (active) {
            active = false;
            nowIdle = mActive.fetch_sub(1, std::memory_order_relaxed) == 1;
        }
        if (mStopping.load(std::memory_order_relaxed) != 0) {
            mRunLock.release();
            if (nowIdle) mIdleEvent->set();
            break;
        }
        ++mSpinning;
        mRunLock.release();
        if (nowIdle) mIdleEvent->set();
        for (int spin = 0; spin < kStartSpins; ++spin) {
            if (mQueued.load(std::memory_order_relaxed) != 0 || mStopping.load(std::memory_order_relaxed) != 0) {
                break;
            }
            CpuRelax();
        }
        mRunLock.acquire();
        --mSpinning;
        if (!IsEmpty(mRunHead, mRunTail) || mStopping.load(std::memory_order_relaxed) != 0) continue;
        mStartEvent->reset();
        ++mSleeping;
        mRunLock.release();
        mStartEvent->wait();
        mRunLock.acquire();
        --mSleeping;
    }
    mStopping.fetch_sub(1);
    mStartEvent->set();
    return 0;
}

void CJobWorker::runOnWorker(CJob* job) {
    const int32_t code = job->execute();
    job->mResult = code;
    if (code == kJobNotFinished) {
        submit(job);
    } else {
        CompleteJob(job, code);
    }
}

// --- Waiting ---------------------------------------------------------------

bool CJobWorker::isIdle() {
    return mQueued.load(std::memory_order_relaxed) == 0 && mActive.load(std::memory_order_relaxed) == 0;
}

// The idle event is reset under the run lock while the pool is seen busy:
// the worker that makes it idle does so under the same lock, later, and
// signals the event after.
void CJobWorker::waitIdle() {
    kick();
    if (mThreadCount == 0) return;
    for (int spin = 0; spin < kIdleSpins && !isIdle(); ++spin) CpuRelax();
    for (;;) {
        bool wake;
        {
            CSpinLockGuard guard(mRunLock);
            if (isIdle()) return;
            // Queued jobs that no awake worker will reach (they cannot be
            // lost, but a second signal is cheap insurance).
            wake = mQueued.load(std::memory_order_relaxed) != 0 && mSleeping > 0 && mSpinning == 0 &&
                   mActive.load(std::memory_order_relaxed) == 0;
            mIdleEvent->reset();
        }
        if (wake) mStartEvent->set();
        mIdleEvent->wait();
    }
}

}  // namespace Zant::Core
