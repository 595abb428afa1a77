#include "file/resident_cache.h"

#include <cstring>

#include "core/memory/heap.h"
#include "file/device.h"
#include "file/file_mgr.h"

Zant::File::CResidentCache* g_ResidentCache = nullptr;

namespace Zant::File {

namespace {

constexpr uint32_t kDataAlignment = 16;

// The cache's key: the name as the device opens it. Devices 0 to 3 open the
// lower-cased name, so their key is lower case; a full path (device 4) is
// opened as written and two paths that differ in case may name two files,
// so its key keeps the case. False for a name too long to be kept whole: two
// such names could share their first characters.
bool MakeKey(const char* name, int32_t device, char (&key)[CResidentCache::kNameCapacity]) {
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        if (length + 1 == CResidentCache::kNameCapacity) return false;
        const char c = name[length];
        key[length] = (device != kDeviceFullPath && c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    key[length] = '\0';
    return true;
}

// The last part of a path; both separators count, as the platform accepts both.
const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* at = path; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\') base = at + 1;
    }
    return base;
}

bool SameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

}  // namespace

struct CResidentCache::Entry {
    Entry* prev;
    Entry* next;
    CResidentCache* cache;
    uint8_t* data;          // in the block heap
    uint32_t size;          // bytes held: the stored size of a compressed entry
    uint32_t unpackedSize;  // the file's size
    CFileHandle* loading;   // a counted reference while the data are read
    // The name and device the file was added under, and those its handles
    // read under: a name found only as a plain path is read under device 4.
    char name[kNameCapacity];
    int32_t device;
    char readName[kNameCapacity];
    int32_t readDevice;
    uint16_t age;
    bool compressed;
    bool stale;  // its file was written while it loaded: dropped when the load ends
};

CResidentCache::CResidentCache() {
    mMutex.create();
    mRegion = MemAllocAligned(kDataAlignment, kRegionSize);
    if (mRegion) mHeap.init(mRegion, kRegionSize);
}

CResidentCache::~CResidentCache() {
    waitForLoads();
    {
        Zant::Core::CScopedLock lock(mMutex);
        while (mHead) {
            Entry* entry = mHead;
            remove(entry);
            destroy(entry);
        }
    }
    MemFree(mRegion);
    mRegion = nullptr;
    mMutex.close();
}

// --- Lookups ---------------------------------------------------------------------

CResidentCache::Entry* CResidentCache::find(const char* name, int32_t device) const {
    char key[kNameCapacity];
    if (!name || !MakeKey(name, device, key)) return nullptr;
    for (Entry* entry = mHead; entry; entry = entry->next) {
        if (entry->stale) continue;
        if (entry->device == device && std::strcmp(entry->name, key) == 0) return entry;
        if (entry->readDevice == device && std::strcmp(entry->readName, key) == 0) return entry;
    }
    return nullptr;
}

bool CResidentCache::contains(const char* name, int32_t device) {
    Zant::Core::CScopedLock lock(mMutex);
    return find(name, device) != nullptr;
}

bool CResidentCache::isLoaded(const char* name, int32_t device) {
    Zant::Core::CScopedLock lock(mMutex);
    const Entry* entry = find(name, device);
    return entry && !entry->loading;
}

uint32_t CResidentCache::total() {
    Zant::Core::CScopedLock lock(mMutex);
    return mTotal;
}

uint32_t CResidentCache::entryCount() {
    Zant::Core::CScopedLock lock(mMutex);
    return mCount;
}

void CResidentCache::setAddOnOpen(bool on) {
    Zant::Core::CScopedLock lock(mMutex);
    mAddOnOpen = on;
}

void CResidentCache::setPinNew(bool on) {
    Zant::Core::CScopedLock lock(mMutex);
    mPinNew = on;
}

// --- Adding ------------------------------------------------------------------------

void CResidentCache::addOnOpen(const char* name, int32_t device) {
    Zant::Core::CScopedLock lock(mMutex);
    if (Entry* existing = find(name, device)) {
        if (mPinNew) existing->age = kPinned;
        return;
    }
    if (!mAddOnOpen || !mRegion || !g_FileMgr) return;
    Entry* entry = makeEntry(name, device);
    if (!entry) return;
    if (!startLoad(entry, name)) {
        destroy(entry);
        return;
    }
    insert(entry);
    if (mPinNew) entry->age = kPinned;
    ageAllBut(entry);
    evictOverBudget();
}

CResidentCache::Entry* CResidentCache::makeEntry(const char* name, int32_t device) {
    auto* entry = static_cast<Entry*>(MemCalloc(1, sizeof(Entry)));
    if (!entry) return nullptr;
    if (!MakeKey(name, device, entry->name)) {
        MemFree(entry);
        return nullptr;
    }
    entry->cache = this;
    entry->device = device;
    std::memcpy(entry->readName, entry->name, sizeof entry->readName);
    entry->readDevice = device;
    return entry;
}

// Opens the file by the name it was given (the key is only for finding it)
// past the cache and starts reading it into a block of the heap; its
// completion finishes the entry. False when the file cannot be opened, is
// too large or does not fit. A compressed entry is held stored: it is small
// enough when either its unpacked or its stored size is.
bool CResidentCache::startLoad(Entry* entry, const char* name) {
    CFileHandlePtr handle;
    g_FileMgr->open(&handle, name, entry->device, kFileOpenRead, 0, kFileCacheBypass);
    if (!handle) return false;
    const bool compressed = handle->isCompressed();
    if (handle->size() > kLargestFile && !(compressed && handle->storedSize() <= kLargestFile)) return false;
    const uint32_t held = compressed ? handle->storedSize() : handle->size();
    entry->readDevice = static_cast<int32_t>(handle->device());
    if (!MakeKey(name, entry->readDevice, entry->readName)) return false;
    entry->data = static_cast<uint8_t*>(mHeap.alloc(held ? held : 1, kDataAlignment));
    if (!entry->data) return false;
    entry->size = held;
    entry->unpackedSize = handle->size();
    entry->compressed = compressed;
    entry->age = 0;
    entry->loading = handle.get();
    intrusive_ptr_add_ref(entry->loading);
    // Whatever these report, the completion is queued behind the read and
    // tells success from failure by the handle's error.
    if (compressed) {
        handle->readToInternal(kFileModeAsync, loadCompletion, entry);
    } else {
        handle->readAll(kFileModeAsync, false, loadCompletion, entry, entry->data);
    }
    return true;
}

void CResidentCache::insert(Entry* entry) {
    entry->prev = nullptr;
    entry->next = mHead;
    if (mHead) mHead->prev = entry;
    mHead = entry;
    mTotal += entry->size;
    ++mCount;
}

void CResidentCache::remove(Entry* entry) {
    if (entry->prev) entry->prev->next = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    if (mHead == entry) mHead = entry->next;
    entry->prev = nullptr;
    entry->next = nullptr;
    mTotal -= entry->size;
    --mCount;
}

void CResidentCache::destroy(Entry* entry) {
    mHeap.free(entry->data);
    if (entry->loading) intrusive_ptr_release(entry->loading);
    MemFree(entry);
}

// --- Ages and eviction --------------------------------------------------------------

void CResidentCache::ageAllBut(const Entry* entry) {
    for (Entry* other = mHead; other; other = other->next) {
        if (other != entry && other->age < kOldest) ++other->age;
    }
}

void CResidentCache::touch(Entry* entry) {
    if (entry->age != kPinned) entry->age = 0;
    ageAllBut(entry);
}

// Entries still loading are passed over: a worker is writing into them.
void CResidentCache::evictOverBudget() {
    while (mTotal > kBudget) {
        Entry* oldest = nullptr;
        for (Entry* entry = mHead; entry; entry = entry->next) {
            if (entry->age == kPinned || entry->loading) continue;
            if (!oldest || entry->age > oldest->age) oldest = entry;
        }
        if (!oldest) return;
        remove(oldest);
        destroy(oldest);
    }
}

bool CResidentCache::evictAll(bool keepPinned) {
    Zant::Core::CScopedLock lock(mMutex);
    bool removed = false;
    for (Entry* entry = mHead; entry;) {
        Entry* next = entry->next;
        if (!entry->loading && !(keepPinned && entry->age == kPinned)) {
            remove(entry);
            destroy(entry);
            removed = true;
        }
        entry = next;
    }
    return removed;
}

// --- Loading ------------------------------------------------------------------------

void CResidentCache::loadCompletion(void* context) {
    auto* entry = static_cast<Entry*>(context);
    entry->cache->finishLoad(entry);
}

void CResidentCache::finishLoad(Entry* entry) {
    CFileHandlePtr handle;  // the entry's reference, dropped after the lock
    Zant::Core::CScopedLock lock(mMutex);
    handle = CFileHandlePtr(entry->loading, false);
    entry->loading = nullptr;
    const bool loaded = handle->error() >= 0 && (!entry->compressed || handle->internalBuffer());
    if (!loaded || entry->stale) {
        // A failed read, or one that may have read the file before a write,
        // leaves nothing behind for later reads to trust.
        remove(entry);
        destroy(entry);
        return;
    }
    if (entry->compressed) std::memcpy(entry->data, handle->internalBuffer(), entry->size);
    if (entry->age != kPinned) entry->age = 0;
}

void CResidentCache::waitForLoads() {
    for (;;) {
        CFileHandlePtr handle;
        {
            Zant::Core::CScopedLock lock(mMutex);
            for (Entry* entry = mHead; entry && !handle; entry = entry->next) handle = entry->loading;
        }
        if (!handle) return;
        WaitFileIdle(handle.get());
        // A load whose completion could not be queued never finishes: with the
        // handle idle nothing will write into the entry any more.
        Zant::Core::CScopedLock lock(mMutex);
        for (Entry* entry = mHead; entry; entry = entry->next) {
            if (entry->loading != handle.get()) continue;
            remove(entry);
            destroy(entry);
            break;
        }
    }
}

// --- Writes ---------------------------------------------------------------------------

// One file has many names: any device and case, a relative or a full path,
// a folder the platform redirects. Every entry whose name ends in the same
// file name goes; dropping a namesake from another folder only costs a
// reload, serving a rewritten file's old bytes would be wrong.
void CResidentCache::dropFile(const char* name) {
    if (!name) return;
    const char* base = BaseName(name);
    Zant::Core::CScopedLock lock(mMutex);
    for (Entry* entry = mHead; entry;) {
        Entry* next = entry->next;
        if (SameIgnoringCase(BaseName(entry->name), base) || SameIgnoringCase(BaseName(entry->readName), base)) {
            if (entry->loading) {
                entry->stale = true;
            } else {
                remove(entry);
                destroy(entry);
            }
        }
        entry = next;
    }
}

// --- Reads ----------------------------------------------------------------------------

bool CResidentCache::copyRange(const Entry* entry, uint32_t offset, uint32_t size, void* destination) const {
    if (entry->compressed) {
        const CChunkDecodeContext decode = {destination, entry->data, offset,  size, entry->size,
                                            entry->unpackedSize, nullptr, nullptr};
        return decodeChunks(decode);
    }
    if (static_cast<uint64_t>(offset) + size > entry->size) return false;
    std::memcpy(destination, entry->data + offset, size);
    return true;
}

bool CResidentCache::read(const char* name, int32_t device, uint32_t offset, uint32_t size, void* destination) {
    Zant::Core::CScopedLock lock(mMutex);
    Entry* entry = find(name, device);
    if (!entry || entry->loading || !copyRange(entry, offset, size, destination)) return false;
    touch(entry);
    return true;
}

bool CResidentCache::readStored(const char* name, int32_t device, uint32_t size, void* destination) {
    Zant::Core::CScopedLock lock(mMutex);
    Entry* entry = find(name, device);
    if (!entry || entry->loading || entry->size != size) return false;
    std::memcpy(destination, entry->data, size);
    touch(entry);
    return true;
}

}  // namespace Zant::File
