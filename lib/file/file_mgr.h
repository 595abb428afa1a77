#pragma once
// The file manager: every open, read, write and close of the program goes
// through g_FileMgr, which hands out reference-counted handles from a fixed
// pool and queues their work for its worker threads (file_mgr_mt.h). This
// base part owns the handle pool, the mounted pack images and the archive
// slots; the start-up, per-frame and shut-down calls of the file system are
// here too.

#include <cstdint>

#include "core/memory/heap.h"
#include "core/sync.h"
#include "file/dsarc.h"
#include "file/file_handle.h"
#include "file/pack_image.h"

namespace Zant::File {

inline constexpr int32_t kFileMaxDevice = 4;

class CFileMgr : public Zant::Core::CZeroFillNew {
public:
    explicit CFileMgr(uint32_t handleCount);
    virtual ~CFileMgr();
    CFileMgr(const CFileMgr&) = delete;
    CFileMgr& operator=(const CFileMgr&) = delete;

    // Every operation that takes a handle reference takes it over and drops
    // it before returning.
    virtual void preRead(CFileHandlePtr handle, uint64_t offset, uint32_t size, void* destination, int32_t mode,
                         int32_t flag) = 0;
    virtual void queueRead(CFileHandlePtr handle, uint32_t offset, uint32_t size, void* destination, int32_t mode,
                           FileCallback callback, void* user, int32_t runNow) = 0;
    // Writes at the handle's position and advances it by size.
    virtual void queueWrite(CFileHandlePtr handle, uint32_t ignoredOffset, uint32_t size, const void* source,
                            int32_t mode, FileCallback callback, void* user, int32_t runNow) = 0;
    virtual void queueCallback(CFileHandlePtr handle, int32_t mode, FileCallback callback, void* user,
                               int32_t runNow) = 0;
    // The offset plus the entry's data offset for a handle inside a pack
    // image, else the offset; stored as the handle's position.
    virtual uint64_t resolveOffset(CFileHandlePtr handle, uint32_t offset);
    virtual bool isBusy(const CFileHandle* handle) const = 0;
    virtual bool isThreaded() const = 0;
    virtual void processCompletions(int32_t flag, int32_t ignored) = 0;
    // Prepares a handle and queues its open; never waits. `out` receives the
    // handle, or null when the pool is empty or a file to read is missing.
    virtual void open(CFileHandlePtr* out, const char* name, int32_t device, uint32_t openMode, int32_t ignored,
                      uint32_t cachePolicy) = 0;
    virtual void queueClose(CFileHandlePtr handle, int32_t mode, FileCallback callback, void* user,
                            int32_t runNow) = 0;
    // Cancels the handle's queued commands and queues its close.
    virtual void releaseHandle(CFileHandlePtr handle) = 0;
    virtual bool deleteFile(const char* name, int32_t device);
    virtual void setPack(CDsarcArchive* archive, int32_t slot);
    virtual void clearPack(int32_t slot);
    virtual uint32_t getFileSize(const char* name, int32_t device);
    // Marks every pending command of the handle cancelled (a running one is
    // not affected); cancelPending only its callback commands.
    virtual void cancelAll(CFileHandlePtr handle) = 0;
    virtual void cancelPending(CFileHandlePtr handle, int32_t ignored) = 0;
    virtual bool hasCommands() const = 0;
    // No command is queued or running on a worker (its callback included):
    // every handle is idle.
    virtual bool isIdle() { return !hasCommands(); }

    // Blocks the calling thread until every command of the handle queued so
    // far, and every callback those defer, has run (WaitFileIdle's threaded
    // part). Commands queued later are not waited for.
    virtual void waitIdle(CFileHandle* handle) = 0;

    // Takes a handle from the pool and fills it for the name; see file_mgr.cpp.
    CFileHandlePtr prepare(const char* name, int32_t device, uint32_t openMode, uint32_t cachePolicy);
    // A handle over memory: with count non-zero a copy the handle owns,
    // with 0 the memory itself (which the caller keeps alive).
    CFileHandlePtr openMemory(const void* memory, uint32_t count);
    // The handle's own platform handle, or pooled handle i of its pack image.
    platform::os::File* osHandle(CFileHandlePtr handle, int32_t index);

    // Device paths, pack images and archives.
    bool isPresent(const char* name, int32_t device, bool checkFiles);
    bool mountPackImage(const char* name, int32_t ignored, int32_t handleCount);
    // Opens the file (bypassing the resident cache) and loads a DSARC archive
    // from it; null when the open gave no handle.
    void loadArchive(Zant::Core::intrusive_ptr<CDsarcArchive>* out, const char* name, int32_t ignored,
                     int32_t device, uint32_t openMode, int32_t ignored2, int32_t mode);
    // A memory handle over an entry of the archive slots (slot -1: the first
    // slot that has the name). Without the copy flag it refers to the
    // archive's memory, which must then outlive the handle.
    void openFromSlots(CFileHandlePtr* out, const char* name, bool copy, int32_t slot);

    // Queries on the mounted pack images: the entry count of the image
    // mounted under a name (0 when there is none) or of all images; the
    // name of an entry by its global index (images in mount order) or by
    // its index in a named image (null when out of range); the data offset
    // of the entry a handle refers to (0 when the handle is not in a pack).
    uint32_t packEntryCount(const char* imageName) const;
    uint32_t packEntryCount() const;
    const char* packEntryName(uint32_t globalIndex) const;
    const char* packEntryName(const char* imageName, uint32_t index) const;
    uint64_t packDataOffset(const CFileHandle* handle) const;

    int32_t packDevice() const { return mPackDevice; }
    void setPackDevice(int32_t device) { mPackDevice = device; }
    uint32_t handleCount() const { return mHandleCount; }
    // Handles in the pool, not handed out.
    uint32_t freeHandleCount();

protected:
    // A platform handle for a transfer of the handle: its own, or one lent
    // from its pack image's pool (waiting while all are lent).
    platform::os::File* borrowPlatformHandle(CFileHandle* handle, int32_t* slot);
    void returnPlatformHandle(CFileHandle* handle, int32_t slot);
    // Resets every handle whose last reference went while no file was open
    // and returns it to the pool.
    void recycleHandles();

private:
    CFileHandle* takeFromPool();
    void giveToPool(CFileHandle* handle);
    bool fillFromPack(CFileHandle* handle, const char* name, int32_t device, uint32_t openMode,
                      uint32_t cachePolicy);
    bool fillFromFile(CFileHandle* handle, const char* name, int32_t device, uint32_t openMode,
                      uint32_t cachePolicy);

    CFileHandle* mHandles;
    uint32_t mHandleCount;
    CFileHandle* mFreeHead;  // last freed first
    Zant::Core::CNamedMutex mPoolMutex;
    int32_t mPackDevice;
    CDsarcArchiveSlots mArchives;
    CPackImageList mPacks;
};

// The file system's deferred-release list: buffers that completions give up
// while the current frame's code may still read them are freed one frame
// later. Pushes come from any thread. The buffers are engine-heap blocks of
// at least a pointer's size, chained through their own first bytes, so a push
// never allocates.
class CDeferredFreeList {
public:
    CDeferredFreeList() = default;
    ~CDeferredFreeList();  // frees every buffer still held
    CDeferredFreeList(const CDeferredFreeList&) = delete;
    CDeferredFreeList& operator=(const CDeferredFreeList&) = delete;

    // Appends to the current list; null is ignored.
    void push(void* buffer);
    // Frees the buffers of the other list and makes it the current one, so a
    // buffer pushed during one frame goes at the second flip after it.
    void flip();
    // Buffers held in list 0 or 1.
    uint32_t count(int32_t list);
    int32_t index();

private:
    static void freeChain(void* head);

    Zant::Core::CSpinLock mLock;
    void* mHeads[2] = {};
    uint32_t mCounts[2] = {};
    int32_t mIndex = 0;
};

// Hands an engine-heap buffer to g_FileDeferredFree; frees it at once when
// there is no list. Null is ignored.
void ReleaseAfterFrame(void* buffer);

}  // namespace Zant::File

// The start-up record. The engine passes {2048, 1, 4, 1}.
struct FileInitParams {
    uint32_t handleCount;        // default 256
    uint16_t createManager;      // default 1
    uint16_t workerThreadCount;  // default 4
    int32_t packDevice;          // default 1
    void* unused;
};

extern Zant::File::CFileMgr* g_FileMgr;
extern Zant::File::CDeferredFreeList* g_FileDeferredFree;

// Null takes the defaults. Makes the deferred-release list, the manager (when
// asked for) and the resident-file cache. Returns 0.
int InitFile(const FileInitParams* params);
void CreateFileMgr(uint32_t handleCount, uint32_t workerCount);
// Once per frame on the main thread: the manager's service step, then the
// deferred-release list's flip.
void UpdateFile();
// Destroys the cache, the manager (work still queued is dropped; a transfer
// already running completes) and the deferred-release list. Returns 0.
int TermFile();
