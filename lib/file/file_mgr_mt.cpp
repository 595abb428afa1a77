#include "file/file_mgr_mt.h"

#include <cstdio>
#include <cstring>

#include "core/background_work.h"
#include "core/time.h"
#include "file/device.h"
#include "file/resident_cache.h"
#include "platform/os/clock.h"
#include "platform/os/file.h"
#include "platform/os/sync.h"

namespace Zant::File {

namespace os = platform::os;

namespace {

constexpr size_t kWorkerStackSize = 4096;

// How long an idle worker watches the queue before it sleeps, and a blocked
// caller its command before it sleeps: about one short read. A wake-up
// costs more than that on a busy machine.
constexpr int64_t kWatchMicroseconds = 60;

int64_t NegatedError(uint32_t error, uint32_t fallback) {
    return -static_cast<int64_t>(error != 0 ? error : fallback);
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins while `waiting` holds, for at most the watch time; true when it
// stopped holding.
template <typename Waiting>
bool Watch(Waiting waiting) {
    const int64_t end = os::QueryPerformanceCounter() + os::QueryPerformanceFrequency() * kWatchMicroseconds / 1000000;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (!waiting()) return true;
            CpuRelax();
        }
        if (os::QueryPerformanceCounter() >= end) return !waiting();
    }
}

// Set on the manager's worker threads, whose polls never wait (a worker
// waiting for another could hold up the work it waits for).
thread_local bool t_OnFileWorker = false;

constexpr uint32_t kSettlePollMicroseconds = 50;

// The handle's file is being changed: the resident copy must not answer.
void DropResident(const CFileHandle* handle) {
    if (CResidentCache* cache = g_ResidentCache) cache->dropFile(handle->name());
}

}  // namespace

// A caller blocked on a command. The worker that finishes the command marks
// it released; the event is set only when the caller went to sleep on it.
struct CFileMgrMt::CWaiter {
    enum : uint32_t { kWaiting, kAsleep, kReleased };
    std::atomic<uint32_t> state{kWaiting};
    os::Handle event = nullptr;  // the caller's own file-wait event (auto-reset)

    void wait() {
        if (Watch([this] { return state.load(std::memory_order_acquire) == kWaiting; })) return;
        uint32_t expected = kWaiting;
        if (event && state.compare_exchange_strong(expected, kAsleep, std::memory_order_acq_rel)) {
            os::WaitForSingleObject(event, os::kInfinite);
        }
        // Without an event of its own the caller can only poll.
        while (state.load(std::memory_order_acquire) != kReleased) SleepMicroseconds(100);
    }
};

void CFileMgrMt::release(CWaiter* waiter) {
    if (!waiter) return;
    // The caller's frame may go as soon as it sees the release: read first.
    const os::Handle event = waiter->event;
    if (waiter->state.exchange(CWaiter::kReleased, std::memory_order_acq_rel) == CWaiter::kAsleep) {
        os::SetEvent(event);
    }
}

// --- Construction and shut-down ------------------------------------------------

CFileMgrMt::CFileMgrMt(uint32_t handleCount, uint32_t workerCount)
    : CFileMgr(handleCount), mHead(nullptr), mTail(nullptr), mPendingCount(0), mQueueChanges(0), mWorkers(nullptr),
      mIdleStack(nullptr), mIdleCount(0), mWatching(0), mWorkerCount(0), mStop(false) {
    mCmdMutex.create("FileMgrCmdMutex");
    mServiceMutex.create();
    mHead = static_cast<CFileCmd*>(mCommandPool.alloc());
    mTail = static_cast<CFileCmd*>(mCommandPool.alloc());
    std::memset(mHead, 0, sizeof *mHead);
    std::memset(mTail, 0, sizeof *mTail);
    mHead->next = mTail;
    mTail->prev = mHead;

    mWorkers = static_cast<Worker*>(MemCalloc(workerCount ? workerCount : 1, sizeof(Worker)));
    mIdleStack = static_cast<uint32_t*>(MemCalloc(workerCount ? workerCount : 1, sizeof(uint32_t)));
    if (!mWorkers || !mIdleStack) return;
    mWorkerCount = workerCount;
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file_thrad%02u", i);
        Worker& worker = mWorkers[i];
        // A worker without its event could never be woken: it is not started.
        worker.event = Zant::Core::CreateNamedEvent(name);
        if (!worker.event) continue;
        worker.event->reset();
        worker.thread = new Zant::Core::CThread([this, i] { workerMain(i); }, kWorkerStackSize, true, name);
    }
}

CFileMgrMt::~CFileMgrMt() {
    {
        Zant::Core::CScopedLock lock(mCmdMutex);
        mStop.store(true, std::memory_order_release);
    }
    wakeAllWorkers();
    // All are joined before any event goes: a worker still running may wake the others.
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        if (mWorkers[i].thread) mWorkers[i].thread->join();
    }
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        delete mWorkers[i].thread;
        Zant::Core::CNamedEvent::destroy(mWorkers[i].event);
    }
    MemFree(mWorkers);
    MemFree(mIdleStack);
    // Archives hold handles; their releases still need this manager's close.
    for (int32_t slot = 0; slot < kDsarcArchiveSlots; ++slot) clearPack(slot);
    dropPendingCommands();
    mCommandPool.free(mHead);
    mCommandPool.free(mTail);
    mServiceMutex.close();
    mCmdMutex.close();
}

// Commands still pending are dropped without running; a caller blocked on
// one of them is released.
void CFileMgrMt::dropPendingCommands() {
    for (;;) {
        CFileCmd* command;
        {
            Zant::Core::CScopedLock lock(mCmdMutex);
            command = mHead->next;
            if (command == mTail) return;
            unlink(command);
            mPendingCount.fetch_sub(1);
        }
        drop(command);
    }
}

void CFileMgrMt::drop(CFileCmd* command) {
    command->handle->mQueuedCount.fetch_sub(1);
    release(command->waiter);
    freeCommand(command);
}

// --- Command records and the pending list --------------------------------------------

CFileMgrMt::CFileCmd* CFileMgrMt::newCommand(CFileHandlePtr handle, int32_t kind, uint64_t tag) {
    auto* command = static_cast<CFileCmd*>(mCommandPool.alloc());
    if (!command) {
        handle->failWith(-static_cast<int64_t>(os::kErrorNotEnoughMemory));
        return nullptr;
    }
    std::memset(command, 0, sizeof *command);
    command->kind = kind;
    command->tag = tag;
    command->handle = handle.detach();
    return command;
}

void CFileMgrMt::freeCommand(CFileCmd* command) {
    CFileHandlePtr handle(command->handle, false);  // the command's reference goes with it
    mCommandPool.free(command);
}

void CFileMgrMt::insertBefore(CFileCmd* position, CFileCmd* command) {
    command->prev = position->prev;
    command->next = position;
    position->prev->next = command;
    position->prev = command;
}

void CFileMgrMt::unlink(CFileCmd* command) {
    command->prev->next = command->next;
    command->next->prev = command->prev;
    command->prev = nullptr;
    command->next = nullptr;
}

CFileMgrMt::CFileCmd* CFileMgrMt::placeFor(const CFileCmd* command, int32_t mode) const {
    if (mode == kFileModeUrgent) return mHead->next;
    if (mode == kFileModeBehindRequest) {
        for (CFileCmd* at = mTail->prev; at != mHead; at = at->prev) {
            if (at->handle == command->handle && at->tag == command->tag) return at->next;
        }
        return mHead->next;
    }
    return mTail;
}

// A command that cannot run yet wakes nobody: what holds it back is running
// on a worker, which looks again when it is done.
void CFileMgrMt::place(CFileCmd* command, int32_t mode) {
    command->handle->mQueuedCount.fetch_add(1);
    Worker* wake = nullptr;
    {
        Zant::Core::CScopedLock lock(mCmdMutex);
        if (!mStop.load(std::memory_order_acquire)) {
            // A callback passed on keeps the number of the command it follows.
            if (command->sequence == 0) command->sequence = ++command->handle->mCommandSequence;
            insertBefore(placeFor(command, mode), command);
            mPendingCount.fetch_add(1);
            mQueueChanges.fetch_add(1, std::memory_order_release);
            if (mWatching == 0 && mayRun(command)) wake = takeIdleWorker();
            command = nullptr;
        }
    }
    if (command) {
        drop(command);  // no worker will ever take it
        return;
    }
    if (wake) wake->event->set();
}

void CFileMgrMt::enqueue(CFileCmd* command, int32_t mode) {
    if (mode != kFileModeSync) {
        place(command, mode);
        return;
    }
    if (runInline(command)) return;
    CWaiter waiter;
    waiter.event = Zant::Core::GetThreadFileWaitEvent();
    command->waiter = &waiter;
    place(command, mode);
    waiter.wait();
}

void CFileMgrMt::wakeAllWorkers() {
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        if (mWorkers[i].event) mWorkers[i].event->set();
    }
}

CFileMgrMt::Worker* CFileMgrMt::takeIdleWorker() {
    if (mIdleCount == 0) return nullptr;
    Worker* worker = &mWorkers[mIdleStack[--mIdleCount]];
    worker->idle = false;
    return worker;
}

void CFileMgrMt::wakeForRunnable() {
    if (mPendingCount.load() == 0) return;
    Worker* wake = nullptr;
    {
        Zant::Core::CScopedLock lock(mCmdMutex);
        if (mWatching == 0 && firstRunnable(mHead->next)) wake = takeIdleWorker();
    }
    if (wake) wake->event->set();
}

bool CFileMgrMt::hasCommands() const { return mPendingCount.load() != 0; }

bool CFileMgrMt::isIdle() {
    Zant::Core::CScopedLock lock(mCmdMutex);
    if (mPendingCount.load() != 0) return false;
    // A worker's command stays in flight until its counts are taken back.
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        if (mWorkers[i].inFlight) return false;
    }
    return true;
}

bool CFileMgrMt::isBusy(const CFileHandle* handle) const {
    const auto busy = [handle] { return handle->mQueuedCount.load() != 0 || handle->mExecutingCount.load() != 0; };
    if (!busy() || !Zant::Core::BackgroundPollsSettled() || t_OnFileWorker) return busy();
    const int64_t end =
        os::QueryPerformanceCounter() + os::QueryPerformanceFrequency() * Zant::Core::kSettledPollLimitMs / 1000;
    while (busy()) {
        if (os::QueryPerformanceCounter() >= end) {
            std::fprintf(stderr, "file: \"%s\" is still busy after %u ms; the poll goes on without it\n", handle->name(),
                         Zant::Core::kSettledPollLimitMs);
            return true;
        }
        SleepMicroseconds(kSettlePollMicroseconds);
    }
    return false;
}

void CFileMgrMt::markCancelled(CFileHandle* handle, bool callbacksOnly) {
    Zant::Core::CScopedLock lock(mCmdMutex);
    for (CFileCmd* at = mHead->next; at != mTail; at = at->next) {
        // An idle signal carries no work; cancelling it could only release
        // its waiter before the work it waits for is done.
        if (at->handle != handle || at->untilIdle) continue;
        if (!callbacksOnly || at->kind == kCmdCallback) at->kind = kCmdCancelled;
    }
}

void CFileMgrMt::cancelAll(CFileHandlePtr handle) { markCancelled(handle.get(), false); }

void CFileMgrMt::cancelPending(CFileHandlePtr handle, int32_t) { markCancelled(handle.get(), true); }

// --- Queueing operations ----------------------------------------------------------------

void CFileMgrMt::preRead(CFileHandlePtr, uint64_t, uint32_t, void*, int32_t, int32_t) {}

void CFileMgrMt::queueRead(CFileHandlePtr handle, uint32_t offset, uint32_t size, void* destination, int32_t mode,
                           FileCallback callback, void* user, int32_t runNow) {
    const uint64_t position = resolveOffset(handle, offset);
    const uint64_t tag = handle->mRequestCounter;
    CFileCmd* command = newCommand(std::move(handle), kCmdRead, tag);
    if (!command) return;
    command->buffer = destination;
    command->offset = position;
    command->fileOffset = offset;
    command->size = size;
    command->callback = callback;
    command->user = user;
    command->runNow = runNow;
    enqueue(command, mode);
}

void CFileMgrMt::queueWrite(CFileHandlePtr handle, uint32_t, uint32_t size, const void* source, int32_t mode,
                            FileCallback callback, void* user, int32_t runNow) {
    CFileHandle* target = handle.get();
    CFileCmd* command = newCommand(std::move(handle), kCmdWrite, target->mRequestCounter);
    if (!command) return;
    // Advanced before queueing: a blocked caller must not touch the handle
    // once it is released (the manager may be shutting down).
    const uint64_t position = target->mPosition.fetch_add(size, std::memory_order_relaxed);
    command->buffer = const_cast<void*>(source);
    command->offset = position;
    command->fileOffset = position;
    command->size = size;
    command->callback = callback;
    command->user = user;
    command->runNow = runNow;
    enqueue(command, mode);
}

void CFileMgrMt::queueCallback(CFileHandlePtr handle, int32_t mode, FileCallback callback, void* user,
                               int32_t runNow) {
    const uint64_t tag = handle->mRequestCounter;
    CFileCmd* command = newCommand(std::move(handle), kCmdCallback, tag);
    if (!command) return;
    command->callback = callback;
    command->user = user;
    command->runNow = runNow;
    enqueue(command, mode);
}

void CFileMgrMt::queueClose(CFileHandlePtr handle, int32_t mode, FileCallback callback, void* user,
                            int32_t runNow) {
    handle->mState.store(kFileStateClosing, std::memory_order_release);
    const uint64_t tag = handle->mRequestCounter;
    CFileCmd* command = newCommand(std::move(handle), kCmdClose, tag);
    if (!command) return;
    command->callback = callback;
    command->user = user;
    command->runNow = runNow;
    enqueue(command, mode);
}

void CFileMgrMt::releaseHandle(CFileHandlePtr handle) {
    // Once only this reference is left no command of the handle exists (each
    // holds one), and nobody can queue one. Without a file of its own (a pack
    // entry, or a failed open) its close has nothing to do on a worker: the
    // handle is closed here, and dropping the reference marks it for reuse.
    if (handle->refCount() == 1 && !isBusy(handle.get()) && !handle->mPlatformHandle &&
        handle->state() == kFileStateOpen) {
        handle->mState.store(kFileStateNone, std::memory_order_release);
        return;
    }
    cancelAll(handle);
    queueClose(std::move(handle), kFileModeAsync, nullptr, nullptr, 1);
}

void CFileMgrMt::open(CFileHandlePtr* out, const char* name, int32_t device, uint32_t openMode, int32_t,
                      uint32_t cachePolicy) {
    *out = prepare(name, device, openMode, cachePolicy);
    if (!*out || (*out)->state() != kFileStateOpening) return;
    CFileCmd* command = newCommand(*out, kCmdOpen, (*out)->mRequestCounter);
    if (!command) {
        // No open will run: the handle stands as a failed open.
        (*out)->mState.store(kFileStateOpen, std::memory_order_release);
        return;
    }
    enqueue(command, kFileModeAsync);
}

void CFileMgrMt::waitIdle(CFileHandle* handle) {
    // While the count is raised no two commands of the handle run at once,
    // so the signal cannot overtake one that is running.
    handle->mWaiterCount.fetch_add(1);
    if (CFileCmd* command = newCommand(CFileHandlePtr(handle), kCmdCallback, handle->mRequestCounter)) {
        command->untilIdle = true;
        enqueue(command, kFileModeSync);
    }
    handle->mWaiterCount.fetch_sub(1);
    // Commands of the handle held back while it was waited for may run side by side again.
    wakeForRunnable();
}

// A blocking read without a callback, on a handle with nothing queued or
// running, is done on the caller's thread: the caller waits either way, and
// a worker would only add two wake-ups and pull the destination's cache
// lines over to its own core. It counts as queued and executing meanwhile,
// so idle waits and the handle's other requests see it as a worker's.
bool CFileMgrMt::runInline(CFileCmd* command) {
    CFileHandle* handle = command->handle;
    if (command->kind != kCmdRead || command->callback) return false;
    {
        Zant::Core::CScopedLock lock(mCmdMutex);
        if (mStop.load(std::memory_order_acquire) || handle->state() != kFileStateOpen ||
            handle->mWaiterCount.load() > 0 || isBusy(handle)) {
            return false;
        }
        command->sequence = ++handle->mCommandSequence;
        handle->mQueuedCount.fetch_add(1);
        handle->mExecutingCount.fetch_add(1);
    }
    executeRead(command);
    {
        Zant::Core::CScopedLock lock(mCmdMutex);
        handle->mExecutingCount.fetch_sub(1);
        handle->mQueuedCount.fetch_sub(1);
        // Commands of the handle held back meanwhile may run now.
        if (mPendingCount.load() != 0) mQueueChanges.fetch_add(1, std::memory_order_release);
    }
    freeCommand(command);
    wakeForRunnable();
    return true;
}

// --- Per-frame step -------------------------------------------------------------------

void CFileMgrMt::processCompletions(int32_t, int32_t) {
    Zant::Core::CScopedLock lock(mServiceMutex);
    wakeForRunnable();
    recycleHandles();
}

// --- Workers ----------------------------------------------------------------------

void CFileMgrMt::workerMain(uint32_t index) {
    t_OnFileWorker = true;
    Worker& self = mWorkers[index];
    CFileCmd* finished = nullptr;
    bool mayWatch = true;
    bool watched = false;
    for (;;) {
        CFileCmd* command = nullptr;
        Worker* wake = nullptr;
        bool watch = false;
        uint64_t seen = 0;
        bool stop;
        {
            Zant::Core::CScopedLock lock(mCmdMutex);
            if (watched) {
                --mWatching;
                watched = false;
            }
            if (finished) {
                self.inFlight = nullptr;
                finished->handle->mExecutingCount.fetch_sub(1);
                finished->handle->mQueuedCount.fetch_sub(1);
            }
            stop = mStop.load(std::memory_order_acquire);
            if (!stop) {
                bool more = false;
                command = takeCommand(index, &more);
                if (command && more) {
                    // Someone watching the queue takes the other; else a sleeper is woken.
                    if (mWatching != 0) {
                        mQueueChanges.fetch_add(1, std::memory_order_release);
                    } else {
                        wake = takeIdleWorker();
                    }
                } else if (!command && mayWatch) {
                    ++mWatching;
                    watch = true;
                    seen = mQueueChanges.load(std::memory_order_acquire);
                } else if (!command) {
                    self.idle = true;
                    mIdleStack[mIdleCount++] = index;
                    self.event->reset();
                }
            }
        }
        if (finished) {
            // Released once the command no longer counts, so a waiter sees
            // the handle as it left it.
            release(finished->waiter);
            freeCommand(finished);
            finished = nullptr;
        }
        if (wake) wake->event->set();
        if (stop) break;
        if (command) {
            execute(command);
            finished = command;
            mayWatch = true;
        } else if (watch) {
            // Looked at again under the lock whatever this says, so a command
            // placed as the watch ends is not missed.
            mayWatch = watchQueue(seen);
            watched = true;
        } else {
            self.event->wait();
            mayWatch = true;
        }
    }
    self.event->set();
}

bool CFileMgrMt::watchQueue(uint64_t seen) {
    return Watch([this, seen] {
        return mQueueChanges.load(std::memory_order_acquire) == seen && !mStop.load(std::memory_order_relaxed);
    });
}

CFileMgrMt::CFileCmd* CFileMgrMt::takeCommand(uint32_t index, bool* more) {
    CFileCmd* command = firstRunnable(mHead->next);
    if (!command) return nullptr;
    CFileCmd* after = command->next;
    unlink(command);
    mPendingCount.fetch_sub(1);
    mWorkers[index].inFlight = command;
    // Counted before the lock goes, so no other worker can take a command of
    // the same request in between.
    command->handle->mExecutingCount.fetch_add(1);
    *more = firstRunnable(after) != nullptr;
    return command;
}

CFileMgrMt::CFileCmd* CFileMgrMt::firstRunnable(CFileCmd* from) const {
    for (CFileCmd* command = from; command != mTail; command = command->next) {
        if (mayRun(command)) return command;
    }
    return nullptr;
}

bool CFileMgrMt::mayRun(const CFileCmd* command) const {
    const CFileHandle* handle = command->handle;
    const bool handleFree = handle->mExecutingCount.load() == 0 ||
                            (handle->state() == kFileStateOpen && handle->mWaiterCount.load() <= 0);
    if (!handleFree) return false;
    for (const CFileCmd* before = command->prev; before != mHead; before = before->prev) {
        if (before->handle == handle && before->tag == command->tag) return false;
    }
    return !inFlight(command);
}

bool CFileMgrMt::inFlight(const CFileCmd* command) const {
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        const CFileCmd* running = mWorkers[i].inFlight;
        if (running && running->handle == command->handle && running->tag == command->tag) return true;
    }
    return false;
}

// --- Execution --------------------------------------------------------------------------

void CFileMgrMt::execute(CFileCmd* command) {
    switch (command->kind) {
    case kCmdOpen:
        executeOpen(command->handle);
        break;
    case kCmdClose:
        executeClose(command->handle);
        break;
    case kCmdRead:
        executeRead(command);
        break;
    case kCmdWrite:
        executeWrite(command);
        break;
    case kCmdCancelled:
        return;  // neither the work nor the callback; a waiter still goes on
    default:
        break;
    }
    complete(command);
}

void CFileMgrMt::executeOpen(CFileHandle* handle) {
    os::FileAccess access = os::FileAccess::kRead;
    os::FileDisposition disposition = os::FileDisposition::kOpenExisting;
    if (handle->mOpenMode == kFileOpenWrite) {
        access = os::FileAccess::kWrite;
        disposition = os::FileDisposition::kCreateAlways;
    } else if (handle->mOpenMode == kFileOpenReadWrite) {
        access = os::FileAccess::kReadWrite;
    }
    os::File* file = os::OpenFile(buildPath(static_cast<int32_t>(handle->mDevice), handle->mName), access,
                                  disposition);
    if (!file) handle->failWith(NegatedError(os::GetLastError(), os::kErrorFileNotFound));
    // Opening to write may already have emptied the file.
    if (handle->mOpenMode == kFileOpenWrite || handle->mOpenMode == kFileOpenReadWrite) DropResident(handle);
    handle->mPlatformHandle = file;
    // A close queued meanwhile has made it "closing"; that stays.
    uint32_t opening = kFileStateOpening;
    handle->mState.compare_exchange_strong(opening, kFileStateOpen, std::memory_order_acq_rel);
}

void CFileMgrMt::executeClose(CFileHandle* handle) {
    if (handle->mPlatformHandle) os::CloseFile(handle->mPlatformHandle);
    handle->mPlatformHandle = nullptr;
    handle->mState.store(kFileStateNone, std::memory_order_release);
}

void CFileMgrMt::executeRead(CFileCmd* command) {
    if (readFromCache(command)) return;
    CFileHandle* handle = command->handle;
    // An entry of a pack image ends where its stored data end; what follows
    // belongs to other entries.
    if (command->fileOffset + command->size > handle->rawExtent()) {
        handle->failWith(kFileErrorShortTransfer);
        return;
    }
    transfer(command, false);
}

// Dropped after the transfer, failed or not: a load that starts later reads
// the new bytes, and one under way is marked stale.
void CFileMgrMt::executeWrite(CFileCmd* command) {
    transfer(command, true);
    DropResident(command->handle);
}

// Moves the command's bytes between its buffer and the file on a borrowed
// platform handle; a failure or a short transfer fails the handle.
void CFileMgrMt::transfer(CFileCmd* command, bool write) {
    CFileHandle* handle = command->handle;
    int32_t slot = -1;
    os::File* file = borrowPlatformHandle(handle, &slot);
    size_t moved = 0;
    const bool ok = write ? os::WriteFileAt(file, command->offset, command->buffer, command->size, &moved)
                          : os::ReadFileAt(file, command->offset, command->buffer, command->size, &moved);
    const uint32_t error = os::GetLastError();
    returnPlatformHandle(handle, slot);
    if (!ok) {
        handle->failWith(NegatedError(error, os::kErrorInvalidHandle));
    } else if (moved != command->size) {
        handle->failWith(kFileErrorShortTransfer);
    }
}

// The file may have become resident since the read was queued; every read
// asks, whatever its handle's cache policy.
bool CFileMgrMt::readFromCache(CFileCmd* command) {
    CResidentCache* cache = g_ResidentCache;
    const CFileHandle* handle = command->handle;
    if (!cache) return false;
    if (command->callback == FinishChunkDecode) {
        // The cache decodes the caller's range from its own copy; the staging
        // buffer is not needed any more.
        auto* decode = static_cast<CChunkDecodeContext*>(command->user);
        if (!cache->read(handle->mName, static_cast<int32_t>(handle->mDevice), decode->offset, decode->size,
                         decode->destination)) {
            return false;
        }
        command->callback = nullptr;
        ReleaseAfterFrame(decode->stagingToFree);
        ReleaseAfterFrame(decode);
        return true;
    }
    if (handle->mCompressed) {
        // A read of the stored bytes themselves (readToInternal).
        return command->fileOffset == 0 && cache->readStored(handle->mName, static_cast<int32_t>(handle->mDevice),
                                                             command->size, command->buffer);
    }
    return cache->read(handle->mName, static_cast<int32_t>(handle->mDevice), static_cast<uint32_t>(command->fileOffset),
                       command->size, command->buffer);
}

// The callback. A callback that is not to run now, and an idle signal whose
// handle still has other commands, go to the end of the queue as a new
// callback command and take the waiter with them.
void CFileMgrMt::complete(CFileCmd* command) {
    if (command->untilIdle) {
        if (hasEarlierWork(command)) passOn(command, nullptr, nullptr);
    } else if (command->callback && command->runNow == 0) {
        passOn(command, command->callback, command->user);
    } else if (command->callback) {
        command->callback(command->user);
    }
}

// Commands of the handle queued before this one that have not finished: a
// callback deferred behind it, or (were the handle not held to one command
// at a time) one running on another worker. Later commands, other waiters'
// signals among them, do not count.
bool CFileMgrMt::hasEarlierWork(const CFileCmd* command) {
    Zant::Core::CScopedLock lock(mCmdMutex);
    for (const CFileCmd* at = mHead->next; at != mTail; at = at->next) {
        if (at->handle == command->handle && at->sequence < command->sequence) return true;
    }
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        const CFileCmd* running = mWorkers[i].inFlight;
        if (running && running != command && running->handle == command->handle &&
            running->sequence < command->sequence) {
            return true;
        }
    }
    return false;
}

void CFileMgrMt::passOn(CFileCmd* command, FileCallback callback, void* user) {
    CFileCmd* next = newCommand(CFileHandlePtr(command->handle), kCmdCallback, command->tag);
    if (!next) {
        // Nothing to queue it in: run it here rather than lose it.
        if (callback) callback(user);
        return;
    }
    next->callback = callback;
    next->user = user;
    next->runNow = 1;
    next->untilIdle = command->untilIdle;
    next->sequence = command->sequence;
    next->waiter = command->waiter;
    command->waiter = nullptr;
    place(next, kFileModeAsync);
}

}  // namespace Zant::File
