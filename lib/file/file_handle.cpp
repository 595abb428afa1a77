/*
 * Turns reads, writes and callbacks on a handle into manager commands, unless a memory block or
 * the resident cache can serve the read on the spot. A read passes through readRange, which queues
 * the transfer, adds a decoding completion for a compressed entry, then queues the caller's
 * callback; finish blocks in mode 1. Failures travel through the error field, so in the other
 * modes a true result says only that nothing has failed yet. Dropping the last reference closes
 * the handle or marks it for recycling but never deletes it, because the record belongs to the
 * manager's pool.
 */
#include "file/file_handle.h"

#include <cstring>

#include "core/memory/heap.h"
#include "core/system/win_target_system.h"
#include "core/time.h"
#include "file/file_mgr.h"
#include "file/resident_cache.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"

namespace Zant::File {

namespace {

// Negated to suit the error field, where finish and CDsarcArchive::parseCallback look at the sign
// alone.
constexpr int64_t kErrorNoMemory = -static_cast<int64_t>(platform::os::kErrorNotEnoughMemory);

// How long the idle wait of a manager without workers sleeps between steps.
constexpr uint32_t kIdlePollMicroseconds = 200;

}  // namespace

void intrusive_ptr_add_ref(CFileHandle* handle) {
    if (handle) handle->addRef();
}

void intrusive_ptr_release(CFileHandle* handle) {
    if (handle) handle->release();
}

CFileHandle::~CFileHandle() { dispose(); }

void CFileHandle::release() {
    // fetch_sub returns the count before the decrement, so 1 marks the last reference and a single
    // thread gets to close. The acquire-release order lets that thread see what the other holders
    // wrote before they let go.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) closeNow();
}

void CFileHandle::closeNow() {
    switch (state()) {
    case kFileStateClosing:
        return;  // the close in flight finishes the handle
    case kFileStateNone:
    case kFileStateMemory:
        // There is no file to close, so the handle is only flagged. CFileMgr::recycleHandles later
        // resets it and puts it back in the pool; until then an owned data block stays allocated.
        mRecycle.store(true, std::memory_order_release);
        return;
    default:
        // The pointer built here counts the handle up again, from 0 after a last release, so
        // dropping it leads back into closeNow. The state must have moved on to closing by then,
        // or the close would be requested a second time.
        mMgr->releaseHandle(CFileHandlePtr(this));
        return;
    }
}

// Keeps mMgr, mPoolIndex and mFreeLink, which tie the record to its pool. No command may still
// refer to the handle, since its counters, buffers and name all go.
void CFileHandle::reset() {
    if (mOwnsData) MemFree(mData);
    MemFree(mInternalBuffer);
    mWaiterCount.store(0);
    // Forgotten, not closed: whoever calls reset on an open file has to close it first, as dispose
    // does.
    mPlatformHandle = nullptr;
    mRecycle.store(false);
    mOwnsData = false;
    mCompressed = false;
    mExecutingCount.store(0);
    mRequestCounter.store(0);
    mQueuedCount.store(0);
    mError.store(0);
    mPackRef = kFileNoPack;
    mRefCount.store(0);
    mSize = 0;
    mData = nullptr;
    mState.store(kFileStateNone);
    mDevice = 0;
    mOpenMode = 0;
    mCachePolicy = 0;
    std::memset(mName, 0, sizeof mName);
    mPosition.store(0);
    mCommandSequence = 0;
    mInternalBuffer = nullptr;
    mStoredSize = 0;
}

void CFileHandle::dispose() {
    if (mPlatformHandle) platform::os::CloseFile(mPlatformHandle);
    reset();
}

void CFileHandle::failWith(int64_t error) { mError.store(error, std::memory_order_release); }

uint64_t CFileHandle::rawExtent() const {
    if (mPackRef == kFileNoPack) return UINT64_MAX;
    // For a compressed entry mSize is the unpacked size, so the bytes present in the image are
    // mStoredSize. A plain entry has them in mSize and keeps mStoredSize at 0.
    return mCompressed ? mStoredSize : mSize;
}

bool CFileHandle::servedFromCache(void* destination, uint32_t offset, uint32_t size, FileCallback callback,
                                  void* user) {
    // The policy is tested first, so a bypassing handle never touches the cache. On a hit the
    // callback runs on the calling thread, before the read returns.
    if (!consultsCache() || !g_ResidentCache || !g_ResidentCache->read(mName, mDevice, offset, size, destination)) {
        return false;
    }
    if (callback) callback(user);
    return true;
}

bool CFileHandle::finish(int32_t mode) {
    if (mode == kFileModeSync) WaitFileIdle(this);
    return error() >= 0;
}

bool CFileHandle::read(void* destination, int32_t offset, uint32_t size, int32_t mode, FileCallback callback,
                       void* user) {
    // Counted here and not in readRange, because readAll counts for itself and then calls
    // readRange: one call by the user makes one request.
    mRequestCounter.fetch_add(1, std::memory_order_relaxed);
    return readRange(destination, static_cast<uint32_t>(offset), size, mode, callback, user);
}

bool CFileHandle::readRange(void* destination, uint32_t offset, uint32_t size, int32_t mode, FileCallback callback,
                            void* user) {
    const uint32_t current = state();
    if (current == kFileStateNone) return false;
    if (current == kFileStateMemory) {
        std::memcpy(destination, static_cast<const uint8_t*>(mData) + offset, size);
        if (callback) callback(user);
        return true;
    }
    if (servedFromCache(destination, offset, size, callback, user)) return true;
    if (consultsCache()) mMgr->preRead(CFileHandlePtr(this), offset, size, destination, mode, 1);

    if (!mCompressed) {
        mMgr->queueRead(CFileHandlePtr(this), offset, size, destination, mode, nullptr, nullptr, 0);
    } else {
        // The stored data go to a staging buffer and are expanded into the
        // destination on the worker, right after the read.
        auto* context = static_cast<CChunkDecodeContext*>(MemAlloc(sizeof(CChunkDecodeContext)));
        // At least a pointer's size: the deferred-release list links through it.
        auto* staging = static_cast<uint8_t*>(MemAlloc(mStoredSize > sizeof(void*) ? mStoredSize : sizeof(void*)));
        // If either allocation fails, the other is given back, the error is recorded and nothing
        // is queued, so the caller's callback does not run.
        if (!context || !staging) {
            MemFree(context);
            MemFree(staging);
            failWith(kErrorNoMemory);
            return false;
        }
        *context = {destination, staging, offset, size, mStoredSize, mSize, this, staging};
        // The whole stored entry is read whatever range was asked for. For 100 bytes at offset
        // 5000 of an entry stored in 40000 bytes, all 40000 go to staging, and the context carries
        // 5000 and 100 for the decoder. From here on FinishChunkDecode hands on both blocks.
        mMgr->queueRead(CFileHandlePtr(this), 0, mStoredSize, staging, mode, FinishChunkDecode, context, 1);
    }
    // The caller's callback follows the read (and its decoding) as a
    // callback command of its own; without one there is nothing to queue.
    if (callback) mMgr->queueCallback(CFileHandlePtr(this), mode, callback, user, 0);
    // Comes after the callback is queued, so a mode 1 wait covers the callback as well as the
    // transfer.
    return finish(mode);
}

bool CFileHandle::readAll(int32_t mode, bool ownsData, FileCallback callback, void* user, void* buffer) {
    mRequestCounter.fetch_add(1, std::memory_order_relaxed);
    const uint32_t current = state();
    if (current == kFileStateNone) return false;
    // A memory handle already holds its bytes: nothing to read, nothing to report.
    if (current == kFileStateMemory) return true;
    // Pointers taken earlier from data() end here when the handle owned the block, so a previous
    // readAll into it must have finished.
    if (mOwnsData) MemFree(mData);
    // An empty file still gets a block of one byte, which leaves a null pointer to mean out of
    // memory.
    mData = buffer ? buffer : MemAlloc(mSize ? mSize : 1);
    // With ownsData false, a block allocated here is left to the caller, who reaches it through
    // data() and has to free it.
    mOwnsData = ownsData && mData;
    if (!mData) {
        failWith(kErrorNoMemory);
        return false;
    }
    return readRange(mData, 0, mSize, mode, callback, user);
}

bool CFileHandle::readToInternal(int32_t mode, FileCallback callback, void* user) {
    mRequestCounter.fetch_add(1, std::memory_order_relaxed);
    const uint32_t current = state();
    if (current == kFileStateNone) return false;
    if (current == kFileStateMemory) return true;
    MemFree(mInternalBuffer);
    mInternalBuffer = MemAlloc(mStoredSize ? mStoredSize : 1);
    if (!mInternalBuffer) {
        failWith(kErrorNoMemory);
        return false;
    }
    if (consultsCache() && g_ResidentCache &&
        g_ResidentCache->readStored(mName, mDevice, mStoredSize, mInternalBuffer)) {
        if (callback) callback(user);
        return true;
    }
    // No decoding follows, so the caller's callback is itself the completion of the read.
    mMgr->queueRead(CFileHandlePtr(this), 0, mStoredSize, mInternalBuffer, mode, callback, user, 0);
    return finish(mode);
}

bool CFileHandle::write(const void* source, int32_t offset, uint32_t size, int32_t mode, FileCallback callback,
                        void* user) {
    const uint32_t current = state();
    if (current == kFileStateNone || current == kFileStateMemory) return false;
    if (offset >= 0) mMgr->resolveOffset(CFileHandlePtr(this), static_cast<uint32_t>(offset));
    // resolveOffset has just stored the position for an offset of 0 or more; a negative one leaves
    // the old position in force. The size grows but never shrinks: 50 bytes at offset 80 of a
    // 100-byte file make it 130, and 10 bytes at 0 then leave it at 130. It changes before the
    // transfer has run.
    const uint64_t end = position() + size;
    if (end > mSize) mSize = static_cast<uint32_t>(end);
    mMgr->queueWrite(CFileHandlePtr(this), 0, size, source, mode, callback, user, 0);
    return finish(mode);
}

void CFileHandle::queueCallback(int32_t mode, FileCallback callback, void* user, int32_t runNow) {
    // With a memory handle the callback is over before this returns, so CDsarcArchive::fromHandle
    // then gives back an archive whose parse has already run.
    if (state() == kFileStateMemory) {
        if (callback) callback(user);
        return;
    }
    mMgr->queueCallback(CFileHandlePtr(this), mode, callback, user, runNow);
}

bool CFileHandle::isBusy() const {
    if (state() == kFileStateNone) return false;
    return mMgr->isBusy(this);
}

void CFileHandle::waitIfSynchronous(int32_t mode) {
    const uint32_t current = state();
    if (mode == kFileModeSync && current != kFileStateNone && current != kFileStateMemory) WaitFileIdle(this);
}

void WaitFileIdle(CFileHandle* handle) {
    if (!handle || handle->state() == kFileStateNone) return;
    CFileMgr* mgr = handle->mMgr;
    if (!mgr->isThreaded()) {
        // Without workers the waiting thread has to drive the commands itself through
        // processCompletions. A quit request ends the loop even if commands are left.
        while (mgr->isBusy(handle) && !g_QuitRequested.load()) {
            SleepMicroseconds(kIdlePollMicroseconds);
            mgr->processCompletions(1, 0);
        }
        return;
    }
    // Nothing queued or running: nothing queued before the wait to wait for.
    if (!mgr->isBusy(handle)) return;
    mgr->waitIdle(handle);
}

}  // namespace Zant::File
