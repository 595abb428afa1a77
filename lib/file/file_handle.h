#pragma once
// The file handle: a reference-counted record from the file manager's pool
// that names one open file, one entry of a mounted pack image, or a block of
// memory. Reads and writes become commands that the manager's workers run;
// the caller either blocks (mode 1) or goes on and polls isBusy / is called
// back on a worker thread.
//
// A compressed pack entry is read into a staging buffer and expanded chunk by
// chunk (IMY images or compression containers) straight into the caller's
// buffer.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"

namespace platform::os {
struct File;
}

namespace Zant::File {

class CFileMgr;
class CFileMgrMt;
class CFileHandle;

// A completion: called with the user pointer on a file worker thread, or on
// the calling thread when the data were served from memory at once.
using FileCallback = void (*)(void* user);

// Enqueue modes of every transfer and queueing operation.
enum FileMode : int32_t {
    kFileModeAsync = 0,           // appended; the caller goes on
    kFileModeSync = 1,            // appended; the caller blocks until it (and its callback) ran
    kFileModeBehindRequest = 2,   // directly behind the pending commands of the same request
    kFileModeUrgent = 3,          // at the head of the queue
};

enum FileHandleState : uint32_t {
    kFileStateNone = 0,
    kFileStateOpening = 1,  // open command queued
    kFileStateOpen = 2,
    kFileStateClosing = 3,
    kFileStateMemory = 10,
};

enum FileOpenMode : uint32_t {
    kFileOpenRead = 1,
    kFileOpenWrite = 2,  // creates or truncates
    kFileOpenReadWrite = 4,
    kFileOpenReadAlso = 8,  // read, like 1
};

enum FileCachePolicy : uint32_t {
    kFileCacheAddOnOpen = 0,  // looked up; opening for reading may make the file resident
    kFileCacheLookup = 1,     // looked up only
    kFileCacheBypass = 2,
    kFileCacheBypassAlso = 3,
};

inline constexpr size_t kFileNameCapacity = 768;
inline constexpr int32_t kFileNoPack = -1;

// The error field holds 0 or a negative number: the system error of the
// failed open or transfer, negated. A transfer that moved fewer bytes than
// asked for stores this one.
inline constexpr int64_t kFileErrorShortTransfer = -38;  // end of file
inline constexpr int64_t kFileErrorDamagedData = -13;    // a chunk that does not decode

// Counted references. A null handle is ignored.
void intrusive_ptr_add_ref(CFileHandle* handle);
void intrusive_ptr_release(CFileHandle* handle);
using CFileHandlePtr = Zant::Core::intrusive_ptr<CFileHandle>;

class CFileHandle {
public:
    // Handles are made once by the manager (empty) and never freed while it
    // lives.
    CFileHandle() = default;
    ~CFileHandle();
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    void addRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // Dropping the last reference closes an open file on a worker (its
    // queued commands are cancelled first) and then gives the handle back to
    // the pool at the manager's next per-frame step.
    void release();
    // Applies what dropping the last reference does, at once, whatever the count.
    void closeNow();

    // Reads size bytes at offset (of the unpacked file, for a compressed
    // entry) into destination; the callback runs once they are there. True
    // when the error field is not negative: in mode 0 that is before the
    // transfer ran, so poll isBusy and then error().
    bool read(void* destination, int32_t offset, uint32_t size, int32_t mode, FileCallback callback = nullptr,
              void* user = nullptr);
    // Reads the whole file into `buffer`, or into a new buffer of size()
    // bytes; either becomes data(), freed with the handle when ownsData.
    // A memory handle returns true at once: no copy, no callback.
    bool readAll(int32_t mode, bool ownsData, FileCallback callback = nullptr, void* user = nullptr,
                 void* buffer = nullptr);
    // Reads the stored (still compressed) bytes into internalBuffer(). A
    // memory handle returns true at once: no buffer, no callback.
    bool readToInternal(int32_t mode, FileCallback callback = nullptr, void* user = nullptr);
    // Writes at offset, or at the position after the last write for an
    // offset below 0. Writes carry the tag of the latest read request.
    bool write(const void* source, int32_t offset, uint32_t size, int32_t mode, FileCallback callback = nullptr,
               void* user = nullptr);
    // Queues a callback behind the handle's commands; a memory handle calls it at once.
    void queueCallback(int32_t mode, FileCallback callback, void* user, int32_t runNow);
    // Commands of the handle queued or running.
    bool isBusy() const;
    // WaitFileIdle when mode is 1 and the handle has a file or entry.
    void waitIfSynchronous(int32_t mode);

    uint32_t state() const { return mState.load(std::memory_order_acquire); }
    int64_t error() const { return mError.load(std::memory_order_acquire); }
    uint32_t size() const { return mSize; }
    uint32_t storedSize() const { return mStoredSize; }
    bool isCompressed() const { return mCompressed; }
    void* data() const { return mData; }
    void* internalBuffer() const { return mInternalBuffer; }
    const char* name() const { return mName; }
    uint32_t device() const { return mDevice; }
    uint32_t openMode() const { return mOpenMode; }
    uint32_t cachePolicy() const { return mCachePolicy; }
    int32_t packRef() const { return mPackRef; }
    uint32_t poolIndex() const { return mPoolIndex; }
    uint64_t position() const { return mPosition.load(std::memory_order_relaxed); }
    int32_t refCount() const { return mRefCount.load(std::memory_order_relaxed); }
    platform::os::File* platformHandle() const { return mPlatformHandle; }

private:
    friend class CFileMgr;
    friend class CFileMgrMt;
    friend void WaitFileIdle(CFileHandle* handle);
    friend void FinishChunkDecode(void* context);

    // Back to the empty state: owned buffers freed, counters cleared.
    void reset();
    // Frees what the handle owns and closes a file left open (manager shut-down).
    void dispose();
    void failWith(int64_t error);
    bool consultsCache() const { return mCachePolicy == kFileCacheAddOnOpen || mCachePolicy == kFileCacheLookup; }
    bool servedFromCache(void* destination, uint32_t offset, uint32_t size, FileCallback callback, void* user);
    bool readRange(void* destination, uint32_t offset, uint32_t size, int32_t mode, FileCallback callback,
                   void* user);
    bool finish(int32_t mode);
    // Bytes a transfer may reach: an entry's stored data, or no limit for a file.
    uint64_t rawExtent() const;

    CFileMgr* mMgr = nullptr;
    std::atomic<int32_t> mWaiterCount{0};
    platform::os::File* mPlatformHandle = nullptr;
    std::atomic<bool> mRecycle{false};
    bool mOwnsData = false;
    bool mCompressed = false;
    std::atomic<int32_t> mExecutingCount{0};
    // Atomic only so that two threads driving one handle stay defined; the
    // tags they get may then mix.
    std::atomic<uint64_t> mRequestCounter{0};
    std::atomic<int32_t> mQueuedCount{0};
    std::atomic<int64_t> mError{0};
    int32_t mPackRef = kFileNoPack;
    std::atomic<int32_t> mRefCount{0};
    uint32_t mSize = 0;
    void* mData = nullptr;
    std::atomic<uint32_t> mState{kFileStateNone};
    uint32_t mDevice = 0;
    uint32_t mOpenMode = 0;
    uint32_t mCachePolicy = 0;
    uint32_t mPoolIndex = 0;
    char mName[kFileNameCapacity] = {};
    std::atomic<uint64_t> mPosition{0};
    void* mInternalBuffer = nullptr;
    uint32_t mStoredSize = 0;
    CFileHandle* mFreeLink = nullptr;
    // Numbers the handle's commands in queueing order (under the manager's
    // command mutex), so an idle signal knows which commands came before it.
    uint64_t mCommandSequence = 0;
};

// Blocks until the handle has no queued or executing commands. Must not be
// called from a worker on a handle whose commands that worker would run.
void WaitFileIdle(CFileHandle* handle);

// What the chunk decoding of a compressed entry works on.
struct CChunkDecodeContext {
    void* destination;
    const uint8_t* staging;  // the stored data
    uint32_t offset;         // in the unpacked file
    uint32_t size;
    uint32_t stagingSize;
    uint32_t unpackedSize;
    CFileHandle* handle;  // receives a decoding failure; null when nobody is told
    void* stagingToFree;  // the staging buffer when the context owns it
};

// Expands the requested range of a compressed entry's stored data into the
// destination. False when the data are damaged: a chunk size or table offset
// outside the stored data, a block that is neither an IMY image nor a
// container, or one that decodes to too few bytes. One-block files are
// decoded whole into scratch memory and only the range is copied.
bool decodeChunks(const CChunkDecodeContext& context);

// The completion run on a worker right after the staging read: decodes, and
// hands the staging buffer and the context to the deferred-release list.
void FinishChunkDecode(void* context);

}  // namespace Zant::File
