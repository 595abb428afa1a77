#pragma once
// The resident-file cache: small files opened again and again stay in memory
// after their first open, so later reads are served at once. At most 4 MiB
// of files of at most 256 KiB each, in a 6 MiB block heap of its own; the
// entry that went longest without a use goes first.
//
// One mutex guards the list, the total and the ages. An entry whose file is
// still being read is never evicted (a worker writes into it); a file whose
// read fails leaves the cache again. A file written through the file manager
// leaves it too, so its old bytes are never served again.

#include <cstdint>

#include "core/memory/link_block_heap.h"
#include "core/sync.h"
#include "file/file_handle.h"

namespace Zant::File {

class CResidentCache {
public:
    static constexpr uint32_t kRegionSize = 0x600000;
    static constexpr uint32_t kBudget = 0x400000;
    static constexpr uint32_t kLargestFile = 0x40000;
    static constexpr uint32_t kNameCapacity = 64;
    static constexpr uint16_t kPinned = 0x8000;
    static constexpr uint16_t kOldest = 0x7FFF;

    CResidentCache();
    // Waits for the loads still running, then releases the region.
    ~CResidentCache();
    CResidentCache(const CResidentCache&) = delete;
    CResidentCache& operator=(const CResidentCache&) = delete;

    // An entry exists for the name and device, loaded or not.
    bool contains(const char* name, int32_t device);
    // The entry exists and its data are in.
    bool isLoaded(const char* name, int32_t device);
    // Called when a file is opened for reading with cache policy 0: makes it
    // resident when it is small enough.
    void addOnOpen(const char* name, int32_t device);
    // Serves a range of the (unpacked) file from a loaded entry; false on a
    // miss, a range outside the file, or data that do not decode.
    bool read(const char* name, int32_t device, uint32_t offset, uint32_t size, void* destination);
    // Copies the bytes the entry holds as they are (the stored data of a
    // compressed entry); false on a miss or when they are not `size` bytes.
    bool readStored(const char* name, int32_t device, uint32_t size, void* destination);
    // Removes every entry, or every unpinned one, except those still
    // loading. True when any was removed.
    bool evictAll(bool keepPinned);
    // Drops every entry that may hold the named file, under any device: the
    // file is being written or deleted. An entry still loading is marked
    // stale instead (a worker writes into it); it is never served and goes
    // when its load ends.
    void dropFile(const char* name);
    // Blocks until no entry is loading (needs the file workers).
    void waitForLoads();

    void setAddOnOpen(bool on);
    void setPinNew(bool on);
    uint32_t total();
    uint32_t entryCount();

private:
    struct Entry;

    Entry* find(const char* name, int32_t device) const;
    Entry* makeEntry(const char* name, int32_t device);
    bool startLoad(Entry* entry, const char* name);
    void insert(Entry* entry);
    void touch(Entry* entry);
    void ageAllBut(const Entry* entry);
    void evictOverBudget();
    void remove(Entry* entry);
    void destroy(Entry* entry);
    bool copyRange(const Entry* entry, uint32_t offset, uint32_t size, void* destination) const;
    static void loadCompletion(void* context);
    void finishLoad(Entry* entry);

    Zant::Core::CNamedMutex mMutex;
    Entry* mHead = nullptr;  // the most recently added first
    uint32_t mTotal = 0;
    uint32_t mCount = 0;
    bool mAddOnOpen = true;
    bool mPinNew = false;
    void* mRegion = nullptr;
    Zant::Core::Memory::CLinkBlockHeap mHeap;
};

}  // namespace Zant::File

extern Zant::File::CResidentCache* g_ResidentCache;
