#pragma once
// The asynchronous memory thread "AsyncMemoryThread": queued fills, copies
// and frees, run one at a time in queue order on the worker, so that the
// thread that hands over a buffer never stalls on the work.
//
// Counted requests are tracked in a pending count; waitIdle returns once it
// is 0. In synchronous mode every queue operation waits like that before it
// returns.

#include <atomic>
#include <cstdint>

#include "core/sync.h"

namespace Zant::Core {
class CThread;
}

namespace Zant::Core::Memory {

class CAsyncMemoryThread {
public:
    using FreeRoutine = void (*)(void* pointer);

    CAsyncMemoryThread();
    // Shuts the worker down first if shutdown has not run.
    ~CAsyncMemoryThread();
    CAsyncMemoryThread(const CAsyncMemoryThread&) = delete;
    CAsyncMemoryThread& operator=(const CAsyncMemoryThread&) = delete;

    void queueFree(void* pointer, bool counted = true);
    // Fills length bytes with the low byte of value.
    void queueFill(void* destination, uint32_t value, uint32_t length, bool counted = true);
    // With freeSource set, the source is freed once copied.
    void queueCopy(void* destination, const void* source, uint32_t length, bool freeSource, bool counted = true);

    // Returns once no counted request is queued or running.
    void waitIdle();
    void setSynchronous(bool flag);
    // The routine that frees the pointers of free requests and copy sources;
    // MemFree at first.
    void setFreeRoutine(FreeRoutine routine);

    // Runs every request queued so far, then ends the worker.
    void shutdown();

    // Counted requests queued or running.
    int32_t pending() const { return mPending.load(std::memory_order_acquire); }

private:
    enum Kind : uint32_t { kFill = 0, kCopy = 1, kFree = 2 };
    struct Request {
        Request* next;
        Kind kind;
        uint32_t length;
        void* destination;
        uint64_t valueOrSource;
        bool freeSource;
        bool counted;
    };

    void enqueue(const Request& request);
    Request* takeFirst();
    bool hasWorkOrStop();
    void execute(const Request& request);
    void finish(const Request& request);
    void runQueued();
    void workerLoop();

    std::atomic<FreeRoutine> mFreeRoutine;
    CNamedEvent mEvent;
    CSpinLock mLock;
    Request* mHead;  // first in first out
    Request* mTail;
    Zant::Core::CThread* mWorker;
    std::atomic<int32_t> mPending;
    std::atomic<bool> mSynchronous;
    std::atomic<bool> mStop;
};

}  // namespace Zant::Core::Memory

extern Zant::Core::Memory::CAsyncMemoryThread* g_AsyncMemory;
