/*
 * Runs memory work on one worker thread fed by a linked list of requests. Producers append a heap
 * node under mLock and set mEvent; the worker takes nodes from the head, runs each one outside the
 * lock and then lowers mPending if it was counted. Waiting threads poll that count instead of
 * blocking on an event. Stopping is a handshake over mStop, which shutdown raises and the worker
 * lowers after its last pass.
 */
#include "core/memory/async_memory.h"

#include <cstring>
#include <new>

#include "core/memory/heap.h"
#include "core/thread.h"
#include "core/time.h"

Zant::Core::Memory::CAsyncMemoryThread* g_AsyncMemory = nullptr;

namespace Zant::Core::Memory {

namespace {

constexpr size_t kWorkerStackSize = 1024;
constexpr uint32_t kIdlePollMicroseconds = 1;
constexpr uint32_t kStopPollMicroseconds = 1000;

}  // namespace

CAsyncMemoryThread::CAsyncMemoryThread()
    : mFreeRoutine(MemFree), mHead(nullptr), mTail(nullptr), mWorker(nullptr), mPending(0), mSynchronous(false),
      mStop(false) {
    CreateNamedEvent(&mEvent, kDefaultEventTag);
    mLock.init();
    mEvent.reset();
    // Made last, because workerLoop uses the event and the lock, which must be set up before it
    // runs.
    mWorker = new CThread([this] { workerLoop(); }, kWorkerStackSize, true, "AsyncMemoryThread");
}

CAsyncMemoryThread::~CAsyncMemoryThread() {
    shutdown();
    mEvent.close();
}

void CAsyncMemoryThread::queueFree(void* pointer, bool counted) {
    enqueue({nullptr, kFree, 0, pointer, 0, false, counted});
}

void CAsyncMemoryThread::queueFill(void* destination, uint32_t value, uint32_t length, bool counted) {
    enqueue({nullptr, kFill, length, destination, value, false, counted});
}

void CAsyncMemoryThread::queueCopy(void* destination, const void* source, uint32_t length, bool freeSource,
                                   bool counted) {
    // The source address travels in the field that holds the value of a fill; execute tells them
    // apart by kind.
    enqueue({nullptr, kCopy, length, destination, reinterpret_cast<uintptr_t>(source), freeSource, counted});
}

void CAsyncMemoryThread::setSynchronous(bool flag) { mSynchronous.store(flag); }

void CAsyncMemoryThread::setFreeRoutine(FreeRoutine routine) { mFreeRoutine.store(routine); }

void CAsyncMemoryThread::shutdown() {
    if (!mWorker) return;
    // Without a handle there is no worker to lower mStop, and the wait below would never end.
    if (mWorker->handle) {
        mStop.store(true);
        mEvent.set();
        while (mStop.load()) SleepMicroseconds(kStopPollMicroseconds);
        // The worker has acknowledged; let it end before its object goes.
        mWorker->join();
    }
    delete mWorker;
    mWorker = nullptr;
    while (Request* request = takeFirst()) delete request;
}

void CAsyncMemoryThread::enqueue(const Request& request) {
    Request* node = new (std::nothrow) Request(request);
    if (!node) {
        // No memory for a node: run it here once everything queued before it
        // has run, so that queue order still holds.
        waitIdle();
        execute(request);
        return;
    }
    {
        CSpinLockGuard guard(mLock);
        // Raised before the worker can take the node, which needs the same lock, so finish never
        // lowers the count ahead of this.
        if (node->counted) mPending.fetch_add(1, std::memory_order_relaxed);
        if (mTail) {
            mTail->next = node;
        } else {
            mHead = node;
        }
        mTail = node;
        // Set once the node is linked: if the worker's reset wipes this out, its check afterwards
        // finds the node and sets the event again.
        mEvent.set();
    }
    if (mSynchronous.load()) waitIdle();
}

CAsyncMemoryThread::Request* CAsyncMemoryThread::takeFirst() {
    CSpinLockGuard guard(mLock);
    Request* first = mHead;
    if (first) {
        mHead = first->next;
        // Taking the last node must clear the tail too, or the next enqueue would link its node to
        // a deleted one.
        if (!mHead) mTail = nullptr;
    }
    return first;
}

bool CAsyncMemoryThread::hasWorkOrStop() {
    CSpinLockGuard guard(mLock);
    return mHead || mStop.load();
}

void CAsyncMemoryThread::execute(const Request& request) {
    void* source = reinterpret_cast<void*>(static_cast<uintptr_t>(request.valueOrSource));
    switch (request.kind) {
    case kFill:
        // Only the low byte counts: a value of 0x1234 fills with 0x34.
        std::memset(request.destination, static_cast<uint8_t>(request.valueOrSource), request.length);
        break;
    case kCopy:
        std::memcpy(request.destination, source, request.length);
        if (request.freeSource) mFreeRoutine.load()(source);
        break;
    case kFree:
        mFreeRoutine.load()(request.destination);
        break;
    }
}

void CAsyncMemoryThread::finish(const Request& request) {
    if (!request.counted) return;
    CSpinLockGuard guard(mLock);
    // The release pairs with the acquire in waitIdle, so a thread that sees 0 also sees the bytes
    // written by the finished requests.
    mPending.fetch_sub(1, std::memory_order_release);
}

void CAsyncMemoryThread::runQueued() {
    while (Request* node = takeFirst()) {
        const Request request = *node;
        delete node;
        execute(request);
        finish(request);
    }
}

void CAsyncMemoryThread::workerLoop() {
    while (!mStop.load()) {
        mEvent.wait();
        runQueued();
        // A request queued during the pass, or a stop, re-arms the event so
        // it is never missed.
        mEvent.reset();
        if (hasWorkOrStop()) mEvent.set();
    }
    // Requests queued just before the stop (or before the worker first
    // looked) have not been run by any pass yet.
    runQueued();
    // Comes after the last pass, since shutdown takes it as the sign that the queue has been run.
    mStop.store(false);
}

void CAsyncMemoryThread::waitIdle() {
    while (mPending.load(std::memory_order_acquire) != 0) SleepMicroseconds(kIdlePollMicroseconds);
}

}  // namespace Zant::Core::Memory
