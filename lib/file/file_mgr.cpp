/*
 * Keeps a fixed pool of file handles, fills them from pack entries, files or memory blocks, and
 * holds the start-up, frame step and shut-down of the file system. Opening takes a handle from the
 * free list and tries the mounted packs before the device path; a released handle is flagged and
 * returns to the list through recycleHandles. Buffers that must outlive the current frame go onto
 * one of two deferred lists, which UpdateFile swaps. InitFile sets up the globals and TermFile
 * removes them in an order dictated by the workers.
 */
#include "file/file_mgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/background_work.h"
#include "file/device.h"
#include "file/file_mgr_mt.h"
#include "file/resident_cache.h"
#include "platform/os/file.h"

// Null before a manager is created and after TermFile. InitFile may also leave it null when
// createManager is 0, so the functions below test it.
Zant::File::CFileMgr* g_FileMgr = nullptr;
Zant::File::CDeferredFreeList* g_FileDeferredFree = nullptr;

namespace Zant::File {

namespace {

constexpr FileInitParams kDefaultFileInitParams = {256, 1, 4, 1, nullptr};

bool IsRead(uint32_t openMode) { return openMode == kFileOpenRead; }

}  // namespace

// --- Handle pool --------------------------------------------------------------

CFileMgr::CFileMgr(uint32_t handleCount) : mHandles(nullptr), mHandleCount(0), mFreeHead(nullptr), mPackDevice(-1) {
    mHandles = new CFileHandle[handleCount];
    if (mHandles) mHandleCount = handleCount;
    // Has to exist before the loop, since giveToPool locks it.
    mPoolMutex.create();
    for (uint32_t i = 0; i < mHandleCount; ++i) {
        mHandles[i].mMgr = this;
        mHandles[i].mPoolIndex = i;
        // The list is last in, first out: with 256 handles, index 255 ends up at the head and is
        // the first one taken.
        giveToPool(&mHandles[i]);
    }
}

CFileMgr::~CFileMgr() {
    delete[] mHandles;  // each handle frees what it owns and closes a file left open
    mPoolMutex.close();
}

CFileHandle* CFileMgr::takeFromPool() {
    CFileHandle* handle;
    {
        // The lock covers just the unlinking. Once off the list the handle belongs to this caller
        // alone, so its fields are set without it. An exhausted pool gives null.
        Zant::Core::CScopedLock lock(mPoolMutex);
        handle = mFreeHead;
        if (handle) mFreeHead = handle->mFreeLink;
    }
    if (handle) {
        handle->mFreeLink = nullptr;
        handle->mPosition.store(0, std::memory_order_relaxed);
        handle->mStoredSize = 0;
    }
    return handle;
}

// The handle must be reset already and must not be on the list: pushing it twice would bend the
// chain into a loop.
void CFileMgr::giveToPool(CFileHandle* handle) {
    Zant::Core::CScopedLock lock(mPoolMutex);
    handle->mFreeLink = mFreeHead;
    mFreeHead = handle;
}

// Walks the list under the lock, as no running count is kept. Handles flagged for recycling but
// not yet collected are not included.
uint32_t CFileMgr::freeHandleCount() {
    Zant::Core::CScopedLock lock(mPoolMutex);
    uint32_t count = 0;
    for (const CFileHandle* handle = mFreeHead; handle; handle = handle->mFreeLink) ++count;
    return count;
}

void CFileMgr::recycleHandles() {
    for (uint32_t i = 0; i < mHandleCount; ++i) {
        CFileHandle& handle = mHandles[i];
        // Tests and clears the flag in one step, so one release returns the handle once. The
        // acquire side pairs with the release store in closeNow.
        if (!handle.mRecycle.exchange(false, std::memory_order_acq_rel)) continue;
        // Reset comes before the push, because another thread may take the handle as soon as it is
        // on the list.
        handle.reset();
        giveToPool(&handle);
    }
}

// --- Opening ------------------------------------------------------------------

CFileHandlePtr CFileMgr::prepare(const char* name, int32_t device, uint32_t openMode, uint32_t cachePolicy) {
    CFileHandle* handle = takeFromPool();
    if (!handle) return {};
    // Takes the first reference. A refused name returns this handle still in state kFileStateNone,
    // where reads and writes fail, while an exhausted pool or a missing file returns an empty
    // pointer. A non-null result alone therefore does not prove that the name was accepted.
    CFileHandlePtr reference(handle);
    // A name that does not fit the handle would be opened cut short, as
    // another file: such a name is refused, like a device out of range.
    if (device < 0 || device > kFileMaxDevice || !name || std::strlen(name) >= kFileNameCapacity) return reference;

    if (cachePolicy == kFileCacheAddOnOpen && (openMode == kFileOpenRead || openMode == kFileOpenReadWrite) &&
        g_ResidentCache) {
        g_ResidentCache->addOnOpen(name, device);
    }
    // Packs come first, so a mounted entry hides a loose file of the same name. An entry rejected
    // as damaged falls through to the file.
    if (fillFromPack(handle, name, device, openMode, cachePolicy)) return reference;
    if (fillFromFile(handle, name, device, openMode, cachePolicy)) return reference;

    // Nothing to read: straight back to the pool, never seen by anyone.
    handle->reset();
    // reset has already put the count at 0, so a normal release would leave -1 in a pooled handle.
    // The pointer lets go without counting, and does so before the push, after which another
    // thread may own the handle.
    reference.detach();
    giveToPool(handle);
    return {};
}

bool CFileMgr::fillFromPack(CFileHandle* handle, const char* name, int32_t device, uint32_t openMode,
                            uint32_t cachePolicy) {
    if (!IsRead(openMode)) return false;
    const int32_t ref = mPacks.lookup(name, device, mPackDevice);
    stcPackEntry entry{};
    if (ref == kPackNotFound || !mPacks.entry(ref, &entry)) return false;
    // Checked before the size is narrowed to 32 bits and before any handle field is written, so
    // the handle is still blank when prepare goes on to try a file.
    if (entry.unpackedSize > kPackLargestUnpacked) {
        std::fprintf(stderr, "file: pack entry \"%s\" claims %llu bytes unpacked, more than an entry may hold (%llu); "
                     "it is taken as damaged\n",
                     name, static_cast<unsigned long long>(entry.unpackedSize),
                     static_cast<unsigned long long>(kPackLargestUnpacked));
        return false;
    }
    handle->mPackRef = ref;
    handle->mPlatformHandle = nullptr;
    handle->mDevice = static_cast<uint32_t>(device);
    handle->mOpenMode = openMode;
    handle->mCachePolicy = cachePolicy;
    // An unpacked size of 0 marks an entry stored plain. Stored 3000 and unpacked 8000 give mSize
    // 8000 and mStoredSize 3000; stored 3000 and unpacked 0 give mSize 3000 and mStoredSize 0.
    handle->mCompressed = entry.unpackedSize != 0;
    handle->mSize = handle->mCompressed ? static_cast<uint32_t>(entry.unpackedSize) : entry.storedSize;
    handle->mStoredSize = handle->mCompressed ? entry.storedSize : 0;
    // Fits together with its terminator because prepare refuses names of kFileNameCapacity bytes
    // or more, which makes 767 the longest.
    std::strcpy(handle->mName, name);
    // An entry is open at once, as it borrows its image's system handles and needs no open
    // command. The state is stored last with release order, so a thread that sees it also sees the
    // fields above.
    handle->mState.store(kFileStateOpen, std::memory_order_release);
    return true;
}

bool CFileMgr::fillFromFile(CFileHandle* handle, const char* name, int32_t device, uint32_t openMode,
                            uint32_t cachePolicy) {
    platform::os::FileInfo info{};
    // An empty path counts as not found. A file that is missing fails the open only in read mode;
    // in the other modes the size stays 0 and the open goes ahead, since writing may create the
    // file.
    const char* path = buildPath(device, name);
    uint32_t actualDevice = static_cast<uint32_t>(device);
    uint64_t size = 0;
    if (path[0] != '\0' && platform::os::GetFileInfo(path, &info) && !info.isDirectory) {
        size = info.size;
    } else if (IsRead(openMode)) {
        // Found only as written: it is opened by its plain path from now on.
        if (!platform::os::GetFileInfo(name, &info) || info.isDirectory) return false;
        size = info.size;
        actualDevice = kDeviceFullPath;
    }
    handle->mSize = static_cast<uint32_t>(size);
    handle->mPackRef = kFileNoPack;
    handle->mPlatformHandle = nullptr;
    std::strcpy(handle->mName, name);
    handle->mDevice = actualDevice;
    handle->mOpenMode = openMode;
    handle->mCachePolicy = cachePolicy;
    handle->mCompressed = false;
    // Only the record is filled in here: mPlatformHandle stays null until the file has really been
    // opened, hence opening and not open.
    handle->mState.store(kFileStateOpening, std::memory_order_release);
    return true;
}

// A count of 0 means borrow: the handle keeps the caller's pointer, never frees it, and the memory
// has to outlive the handle. Any other count copies that many bytes into a block the handle owns.
CFileHandlePtr CFileMgr::openMemory(const void* memory, uint32_t count) {
    CFileHandle* handle = takeFromPool();
    if (!handle) return {};
    CFileHandlePtr reference(handle);
    if (count != 0) {
        void* copy = MemAlloc(count);
        if (!copy) {
            handle->failWith(-static_cast<int64_t>(platform::os::kErrorNotEnoughMemory));
            return reference;  // state 0: every transfer refuses
        }
        std::memcpy(copy, memory, count);
        handle->mData = copy;
        handle->mOwnsData = true;
    } else {
        handle->mData = const_cast<void*>(memory);
    }
    handle->mState.store(kFileStateMemory, std::memory_order_release);
    return reference;
}

platform::os::File* CFileMgr::osHandle(CFileHandlePtr handle, int32_t index) {
    if (!handle) return nullptr;
    if (handle->mPackRef != kFileNoPack) return mPacks.pooledHandle(handle->mPackRef, index);
    return handle->mPlatformHandle;
}

// A slot of -1 tells that nothing was borrowed, as with a plain file, whose own system handle is
// returned. For a pack entry the slot has to go back through returnPlatformHandle.
platform::os::File* CFileMgr::borrowPlatformHandle(CFileHandle* handle, int32_t* slot) {
    *slot = -1;
    if (handle->mPackRef == kFileNoPack) return handle->mPlatformHandle;
    return mPacks.borrowHandle(handle->mPackRef, slot);
}

void CFileMgr::returnPlatformHandle(CFileHandle* handle, int32_t slot) {
    // Ignores a slot of -1, so a caller may pass back whatever borrowPlatformHandle gave without
    // telling the two kinds of handle apart.
    if (handle->mPackRef != kFileNoPack && slot >= 0) mPacks.returnHandle(handle->mPackRef, slot);
}

// Gives the place in the real file and also records it as the handle's position, which
// CFileHandle::write reads back. Offset 100 in an entry whose data start at 4096 of the image
// becomes 4196; in a plain file it stays 100. The sum is made in 64 bits, so a large image does
// not wrap it.
uint64_t CFileMgr::resolveOffset(CFileHandlePtr handle, uint32_t offset) {
    uint64_t position = offset;
    if (handle->mPackRef != kFileNoPack) position += mPacks.dataOffset(handle->mPackRef);
    handle->mPosition.store(position, std::memory_order_relaxed);
    return position;
}

// --- Names, pack images and archives ------------------------------------------

// A file made again after its deletion must not be served the old bytes.
bool CFileMgr::deleteFile(const char* name, int32_t device) {
    const bool deleted = DeleteDeviceFile(name, device);
    // Dropped after the deletion, because the other way round an open in between could make the
    // old bytes resident again. It happens even when the deletion failed.
    if (g_ResidentCache) g_ResidentCache->dropFile(name);
    return deleted;
}

uint32_t CFileMgr::getFileSize(const char* name, int32_t device) {
    return NamedFileSize(mPacks, mPackDevice, name, device);
}

bool CFileMgr::isPresent(const char* name, int32_t device, bool checkFiles) {
    return IsNamePresent(mPacks, mPackDevice, name, device, checkFiles);
}

bool CFileMgr::mountPackImage(const char* name, int32_t, int32_t handleCount) {
    // Mounts on the pack device that InitFile sets. The constructor leaves that at -1, so mounting
    // belongs after InitFile.
    return mPacks.mount(name, mPackDevice, handleCount, isThreaded());
}

uint32_t CFileMgr::packEntryCount(const char* imageName) const { return mPacks.entryCount(imageName); }

uint32_t CFileMgr::packEntryCount() const { return mPacks.totalEntryCount(); }

const char* CFileMgr::packEntryName(uint32_t globalIndex) const { return mPacks.entryName(globalIndex); }

const char* CFileMgr::packEntryName(const char* imageName, uint32_t index) const {
    return mPacks.entryName(imageName, index);
}

uint64_t CFileMgr::packDataOffset(const CFileHandle* handle) const {
    return handle ? mPacks.dataOffset(handle->mPackRef) : 0;
}

void CFileMgr::setPack(CDsarcArchive* archive, int32_t slot) { mArchives.set(archive, slot); }

void CFileMgr::clearPack(int32_t slot) { mArchives.clear(slot); }

void CFileMgr::loadArchive(Zant::Core::intrusive_ptr<CDsarcArchive>* out, const char* name, int32_t,
                           int32_t device, uint32_t openMode, int32_t, int32_t mode) {
    // This reference ends with the function, but fromHandle takes one of its own, so the file
    // stays open as long as the archive lives. In mode 0 the archive comes back before its data;
    // poll isReady or call waitLoaded.
    CFileHandlePtr handle;
    open(&handle, name, device, openMode, 0, kFileCacheBypass);
    *out = handle ? CDsarcArchive::fromHandle(handle.get(), mode) : nullptr;
}

// Without copy, a count of 0 makes openMemory borrow the entry's bytes inside the archive. The
// local archive reference ends on return, so something else, such as the slot, must keep the
// archive alive while the handle is used.
void CFileMgr::openFromSlots(CFileHandlePtr* out, const char* name, bool copy, int32_t slot) {
    Zant::Core::intrusive_ptr<CDsarcArchive> archive;
    int32_t index = -1;
    if (!mArchives.find(name, slot, &archive, &index)) {
        out->reset();
        return;
    }
    *out = openMemory(archive->entryData(index), copy ? archive->sizeAt(index) : 0);
}

// --- Deferred release -----------------------------------------------------------

CDeferredFreeList::~CDeferredFreeList() {
    // Frees both lists whatever their age, so nobody may still be using or pushing a buffer by
    // then.
    freeChain(mHeads[0]);
    freeChain(mHeads[1]);
}

void CDeferredFreeList::freeChain(void* head) {
    while (head) {
        // The link lives in the first bytes of the buffer, so it has to be read before the buffer
        // is freed.
        void* next = *static_cast<void**>(head);
        MemFree(head);
        head = next;
    }
}

// Links the buffer in by overwriting its first bytes: it must hold at least a pointer, come from
// the heap MemFree serves, and have contents nobody needs any more.
void CDeferredFreeList::push(void* buffer) {
    if (!buffer) return;
    Zant::Core::CSpinLockGuard guard(mLock);
    *static_cast<void**>(buffer) = mHeads[mIndex];
    mHeads[mIndex] = buffer;
    ++mCounts[mIndex];
}

// Frees the list filled before the previous flip and makes it the current one. A buffer pushed
// while the index is 0 survives the first flip, which empties list 1, and is freed by the second,
// so it lasts at least one full interval between flips.
void CDeferredFreeList::flip() {
    void* chain;
    {
        Zant::Core::CSpinLockGuard guard(mLock);
        const int32_t other = 1 - mIndex;
        chain = mHeads[other];
        mHeads[other] = nullptr;
        mCounts[other] = 0;
        mIndex = other;
    }
    // Done outside the spin lock, so threads that push do not spin while a long chain is freed.
    freeChain(chain);
}

uint32_t CDeferredFreeList::count(int32_t list) {
    Zant::Core::CSpinLockGuard guard(mLock);
    // The mask keeps the index at 0 or 1; asking for list 2 reads list 0.
    return mCounts[list & 1];
}

int32_t CDeferredFreeList::index() {
    Zant::Core::CSpinLockGuard guard(mLock);
    return mIndex;
}

void ReleaseAfterFrame(void* buffer) {
    if (g_FileDeferredFree) {
        g_FileDeferredFree->push(buffer);
    } else {
        // Without a list, before InitFile or after TermFile, there is no frame step to wait for,
        // so the buffer goes at once.
        MemFree(buffer);
    }
}

}  // namespace Zant::File

// --- Start-up, frame step and shut-down ---------------------------------------------

namespace {

// The manager's commands, queued or running, work beside the frames.
bool FileWorkInFlight() { return g_FileMgr && !g_FileMgr->isIdle(); }

}  // namespace

using Zant::File::CDeferredFreeList;
using Zant::File::CFileMgrMt;
using Zant::File::CResidentCache;

int InitFile(const FileInitParams* params) {
    const FileInitParams& settings = params ? *params : Zant::File::kDefaultFileInitParams;
    // Made before the manager, because its workers may hand over buffers as soon as they run
    // commands.
    g_FileDeferredFree = new CDeferredFreeList;
    if (settings.createManager != 0) CreateFileMgr(settings.handleCount, settings.workerThreadCount);
    g_ResidentCache = new CResidentCache;
    if (g_FileMgr) g_FileMgr->setPackDevice(settings.packDevice);
    Zant::Core::RegisterBackgroundWork(&FileWorkInFlight);
    return 0;
}

void CreateFileMgr(uint32_t handleCount, uint32_t workerCount) {
    // To be called only while g_FileMgr is null, since the pointer is simply overwritten.
    g_FileMgr = new CFileMgrMt(handleCount, workerCount);
}

void UpdateFile() {
    // Runs before the flip, so a buffer pushed during this step lands on the list that the flip
    // sets aside and is freed at the next UpdateFile, not in this one.
    if (g_FileMgr) g_FileMgr->processCompletions(0, 0);
    if (g_FileDeferredFree) g_FileDeferredFree->flip();
}

int TermFile() {
    // The cache's loads finish while the workers still run; the workers read
    // the cache and the release list until they are joined, so both go after
    // the manager.
    Zant::Core::UnregisterBackgroundWork(&FileWorkInFlight);
    if (g_ResidentCache) g_ResidentCache->waitForLoads();
    delete g_FileMgr;
    g_FileMgr = nullptr;
    delete g_ResidentCache;
    g_ResidentCache = nullptr;
    delete g_FileDeferredFree;
    // Cleared so that a later ReleaseAfterFrame frees its buffer directly instead of pushing onto
    // a deleted list.
    g_FileDeferredFree = nullptr;
    return 0;
}
