#include "file/file_mgr_mt.h"

#include <cstdio>
#include <cstring>

#include "file/device.h"
#include "file/resident_cache.h"
#include "platform/os/file.h"
#include "platform/os/sync.h"

namespace Zant::File {

namespace os = platform::os;

namespace {

constexpr size_t kWorkerStackSize = 4096;

int64_t NegatedError(uint32_t error, uint32_t fallback) {
    return -static_cast<int64_t>(error != 0 ? error : fallback);
}

void Signal(os::Handle event) {
    if (event) os::SetEvent(event);
}

}  // namespace

// --- Construction and shut-down ------------------------------------------------

CFileMgrMt::CFileMgrMt(uint32_t handleCount, uint32_t workerCount)
    : CFileMgr(handleCount), mHead(nullptr), mTail(nullptr), mPendingCount(0), mWorkers(nullptr), mWorkerCount(0),
      mStop(false) {
    mCmdMutex.create("FileMgrCmdMutex");
    mServiceMutex.create();
    mHead = static_cast<CFileCmd*>(mCommandPool.alloc());
    mTail = static_cast<CFileCmd*>(mCommandPool.alloc());
    std::memset(mHead, 0, sizeof *mHead);
    std::memset(mTail, 0, sizeof *mTail);
    mHead->next = mTail;
    mTail->prev = mHead;

    mWorkers = static_cast<Worker*>(MemCalloc(workerCount ? workerCount : 1, sizeof(Worker)));
    if (!mWorkers) return;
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
    wakeWorkers();
    // All are joined before any event goes: a worker still running wakes the others.
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        if (mWorkers[i].thread) mWorkers[i].thread->join();
    }
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        delete mWorkers[i].thread;
        Zant::Core::CNamedEvent::destroy(mWorkers[i].event);
    }
    MemFree(mWorkers);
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
    Signal(command->waitEvent);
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

void CFileMgrMt::place(CFileCmd* command, int32_t mode) {
    command->handle->mQueuedCount.fetch_add(1);
    {
        Zant::Core::CScopedLock lock(mCmdMutex);
        if (!mStop.load(std::memory_order_acquire)) {
            // A callback passed on keeps the number of the command it follows.
            if (command->sequence == 0) command->sequence = ++command->handle->mCommandSequence;
            insertBefore(placeFor(command, mode), command);
            mPendingCount.fetch_add(1);
            command = nullptr;
        }
    }
    if (command) {
        drop(command);  // no worker will ever take it
        return;
    }
    wakeWorkers();
}

void CFileMgrMt::enqueue(CFileCmd* command, int32_t mode) {
    os::Handle waitEvent = nullptr;
    if (mode == kFileModeSync) waitEvent = command->waitEvent = Zant::Core::GetThreadFileWaitEvent();
    place(command, mode);
    if (waitEvent) os::WaitForSingleObject(waitEvent, os::kInfinite);
}

void CFileMgrMt::wakeWorkers() {
    for (uint32_t i = 0; i < mWorkerCount; ++i) {
        if (mWorkers[i].event) mWorkers[i].event->set();
    }
}

void CFileMgrMt::wakeWorkersIfPending() {
    if (mPendingCount.load() != 0) wakeWorkers();
}

bool CFileMgrMt::hasCommands() const { return mPendingCount.load() != 0; }

bool CFileMgrMt::isBusy(const CFileHandle* handle) const {
    return handle->mQueuedCount.load() != 0 || handle->mExecutingCount.load() != 0;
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
    CFileCmd* command = newCommand(CFileHandlePtr(handle), kCmdCallback, handle->mRequestCounter);
    if (!command) return;
    command->untilIdle = true;
    enqueue(command, kFileModeSync);
}

// --- Per-frame step -------------------------------------------------------------------

void CFileMgrMt::processCompletions(int32_t, int32_t) {
    Zant::Core::CScopedLock lock(mServiceMutex);
    wakeWorkersIfPending();
    recycleHandles();
}

// --- Workers ----------------------------------------------------------------------

void CFileMgrMt::workerMain(uint32_t index) {
    Worker& self = mWorkers[index];
    self.event->wait();
    while (!mStop.load(std::memory_order_acquire)) {
        if (CFileCmd* command = takeCommand(index)) {
            CFileHandle* handle = command->handle;
            execute(command);
            {
                Zant::Core::CScopedLock lock(mCmdMutex);
                self.inFlight = nullptr;
            }
            handle->mExecutingCount.fetch_sub(1);
            handle->mQueuedCount.fetch_sub(1);
            // Released once the command no longer counts, so a waiter sees
            // the handle as it left it.
            Signal(command->waitEvent);
            freeCommand(command);
            wakeWorkersIfPending();
        }
        self.event->wait();
    }
    self.event->set();
}

CFileMgrMt::CFileCmd* CFileMgrMt::takeCommand(uint32_t index) {
    Zant::Core::CScopedLock lock(mCmdMutex);
    // The stop flag is set under this lock and the wake-up follows it, so a
    // worker that sees it clear here will still be woken for it.
    if (mStop.load(std::memory_order_acquire)) return nullptr;
    mWorkers[index].event->reset();
    for (CFileCmd* command = mHead->next; command != mTail; command = command->next) {
        if (!mayRun(command)) continue;
        unlink(command);
        mPendingCount.fetch_sub(1);
        mWorkers[index].inFlight = command;
        // Counted before the lock goes, so no other worker can take a
        // command of the same request in between.
        command->handle->mExecutingCount.fetch_add(1);
        return command;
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

void CFileMgrMt::executeWrite(CFileCmd* command) { transfer(command, true); }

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
    next->waitEvent = command->waitEvent;
    command->waitEvent = nullptr;
    place(next, kFileModeAsync);
}

}  // namespace Zant::File
