#pragma once
// Per-thread caches of small blocks in front of the engine heaps' mspaces.
//
// A block of up to 2 KiB (chunk size) that a thread frees goes into that
// thread's cache for the block's heap, in a bin of its chunk size, and the
// thread's next request of that chunk size takes it back without the heap's
// lock. A bin holds a bounded number of blocks and a thread's cache of one
// heap a bounded number of bytes; past either, blocks go back to the mspace
// in batches under one lock hold. An empty bin is refilled a few blocks at a
// time. A request that the mspace cannot satisfy takes back the cached
// blocks of that heap from every thread, its own first, and tries once
// more. A thread's caches go back when the thread ends.
//
// Larger blocks, up to 256 KiB (chunk size), have a few slots of their own
// in each thread's cache, each holding one block of any such size: a request
// takes a slotted block of exactly its chunk size, and a freed block takes an
// empty slot, or the slot of the block freed longest ago, which goes back to
// the mspace. They count in the same byte bound.
//
// Blocks in caches count as not in use in the heap statistics, so a heap's
// bytes in use are what the program holds, as without the caches.
//
// The caches of all threads live in one table, row by thread, column by
// heap: a thread takes a row the first time it frees a small block, and a
// heap takes a column when it is made (a serial number tells the column's
// heaps apart over time). Threads or heaps past the table's size run
// without caches.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/memory/mspace.h"

namespace Zant::Core::Memory {

// Built in every build, the checking one too, so that its runs go through
// the heap code the players run: there a block in a cache is poisoned
// whole (its links read by the cache's own code, which the checker leaves
// alone), so that a use after free is still caught.
inline constexpr bool kHeapCachesBuilt = true;

#if defined(ZANT_SANITIZE_ADDRESS)
#define ZANT_HEAP_CACHE_INTERNAL __attribute__((no_sanitize("address")))
// A block goes into a cache hidden whole, and comes out to its next owner
// with the bytes of its request shown, the rest kept poisoned as the mspace
// keeps them.
void HeapCacheHide(void* block, size_t chunkSize);
void HeapCacheShow(void* block, size_t request);
#else
#define ZANT_HEAP_CACHE_INTERNAL
inline void HeapCacheHide(void*, size_t) {}
inline void HeapCacheShow(void*, size_t) {}
#endif

inline constexpr size_t kHeapCacheChunkLimit = 2048;
inline constexpr size_t kHeapCacheRequestLimit = MspaceUsableOfChunk(kHeapCacheChunkLimit);
inline constexpr uint32_t kHeapCacheBinCount = kHeapCacheChunkLimit / kMspaceAlignment;
inline constexpr uint32_t kHeapCacheRows = 256;
inline constexpr uint32_t kHeapCacheColumns = 8;
inline constexpr uint32_t kNoHeapCacheColumn = kHeapCacheColumns;
inline constexpr size_t kHeapCacheLargeChunkLimit = 256 << 10;
inline constexpr size_t kHeapCacheLargeRequestLimit = MspaceUsableOfChunk(kHeapCacheLargeChunkLimit);
inline constexpr uint32_t kHeapCacheLargeSlots = 8;
// At most this many bytes of one heap sit in one thread's cache.
inline constexpr uint64_t kHeapCacheMostBytes = 1 << 20;

// The bin of a chunk size, and of a request's chunk size.
constexpr uint32_t HeapCacheBinOfChunk(size_t chunkSize) {
    return static_cast<uint32_t>(chunkSize / kMspaceAlignment) - 1;
}
constexpr uint32_t HeapCacheBinOfRequest(size_t size) { return HeapCacheBinOfChunk(MspaceChunkSizeFor(size)); }
// Blocks a bin holds at most: 128 KiB worth, between 64 and 4096 blocks, so
// that a thousand small blocks made and dropped together stay in the cache.
struct CHeapCacheBinLimits {
    uint16_t blocks[kHeapCacheBinCount];
    constexpr CHeapCacheBinLimits() : blocks() {
        for (uint32_t bin = 0; bin < kHeapCacheBinCount; ++bin) {
            const uint32_t fit = (128 << 10) / ((bin + 1) * static_cast<uint32_t>(kMspaceAlignment));
            blocks[bin] = static_cast<uint16_t>(fit < 64 ? 64 : fit > 4096 ? 4096 : fit);
        }
    }
};
inline constexpr CHeapCacheBinLimits kHeapCacheBinLimits{};

struct CHeapCacheBin {
    void* head = nullptr;  // blocks linked through their first 8 bytes
    uint32_t count = 0;
};

struct CHeapCacheLarge {
    void* block = nullptr;  // null: the slot is empty
    size_t chunkSize = 0;
};

// Per-thread state of the engine heaps, constant-initialised.
struct CHeapThreadState {
    bool useMainHeap;  // send every request to the main heap
    bool fenced;       // the thread holds its caches with plain stores (see CHeapThreadCache)
    uint32_t row;      // 0 none taken yet, kHeapCacheRowOff never, else row + 1
};
inline constexpr uint32_t kHeapCacheRowOff = ~0u;

extern constinit thread_local CHeapThreadState t_HeapThread;

// One thread's cache of one heap. Its thread works on the bins while it
// holds `busy`; a thread whose request failed takes the cache over to give
// the blocks back. The statistics read the serial and the byte count from
// other threads.
//
// Where the process-wide fence is to be had, the owner holds the cache with
// a plain store and a look at `claimed`, and another thread first raises
// `claimed`, then fences every thread and waits for `busy` to fall (see
// HeapCacheReclaimAll): either the fence shows it the owner's hold or the owner
// sees the claim and backs off. Otherwise both sides swap `busy`.
struct alignas(64) CHeapThreadCache {
    std::atomic<uint32_t> busy{0};
    std::atomic<uint32_t> claimed{0};
    std::atomic<uint64_t> serial{0};       // the heap the blocks belong to; 0 or another: empty
    std::atomic<uint64_t> cachedBytes{0};  // chunk bytes of the blocks held

    // The owner's fast paths: false when another thread holds the cache.
    bool tryHold() {
        if (!t_HeapThread.fenced) return busy.exchange(1, std::memory_order_acquire) == 0;
        busy.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (claimed.load(std::memory_order_acquire) == 0) return true;
        busy.store(0, std::memory_order_release);
        return false;
    }
    void hold();  // the owner's, waiting for another thread to let go
    void letGo() { busy.store(0, std::memory_order_release); }
    CHeapCacheBin bins[kHeapCacheBinCount] = {};
    CHeapCacheLarge large[kHeapCacheLargeSlots] = {};
    uint32_t nextLargeSlot = 0;  // the slot a full set gives up next

    // Marks a block as cached in its second 8 bytes, so that freeing it
    // again is noticed.
    uintptr_t key() const { return reinterpret_cast<uintptr_t>(this) ^ 0x5A4E545F43414348u; }
};

extern CHeapThreadCache g_HeapThreadCaches[kHeapCacheRows][kHeapCacheColumns];

// The calling thread's cache of a heap's column, or null when the thread has
// no row (yet). The cache may still hold another heap's serial.
inline CHeapThreadCache* HeapThreadCache(uint32_t column) {
    const uint32_t row = t_HeapThread.row - 1;
    if (!kHeapCachesBuilt || row >= kHeapCacheRows || column >= kHeapCacheColumns) return nullptr;
    return &g_HeapThreadCaches[row][column];
}

// A column for a heap over the mspace, with a fresh serial; kNoHeapCacheColumn
// when all are taken. Releasing it drops what threads still cache for it.
uint32_t ClaimHeapCacheColumn(CMspace* space, uint64_t* serial);
void ReleaseHeapCacheColumn(uint32_t column);

// Takes a row for the calling thread (and has its caches given back when
// it ends); false when no row is free or the thread has ended its caches.
bool TakeHeapCacheRow();

// The chunk bytes that all threads cache for the heap of the column.
uint64_t HeapCachedBytes(uint32_t column, uint64_t serial);

// Slow paths of a heap's cache. `cache` belongs to the calling thread.
void* HeapCacheRefill(CHeapThreadCache& cache, CMspace* space, size_t size);
void HeapCacheOverflow(CHeapThreadCache& cache, CMspace* space, void* block, size_t chunkSize);
// A slotted block of the request's chunk size, or null. The caller holds the
// cache.
ZANT_HEAP_CACHE_INTERNAL inline void* HeapCacheTakeLarge(CHeapThreadCache& cache, size_t size) {
    const size_t chunkSize = MspaceChunkSizeFor(size);
    for (CHeapCacheLarge& slot : cache.large) {
        if (slot.chunkSize != chunkSize || slot.block == nullptr) continue;
        void* block = slot.block;
        slot = {};
        static_cast<uintptr_t*>(block)[1] = 0;
        HeapCacheShow(block, size);
        const uint64_t bytes = cache.cachedBytes.load(std::memory_order_relaxed);
        cache.cachedBytes.store(bytes - chunkSize, std::memory_order_relaxed);
        return block;
    }
    return nullptr;
}
// Puts a large block into an empty slot when it fits the byte bound and is
// not marked as cached already; false otherwise. The caller holds the cache.
ZANT_HEAP_CACHE_INTERNAL inline bool HeapCacheTryPutLarge(CHeapThreadCache& cache, void* block, size_t chunkSize) {
    auto* words = static_cast<uintptr_t*>(block);
    const uint64_t bytes = cache.cachedBytes.load(std::memory_order_relaxed) + chunkSize;
    if (words[1] == cache.key() || bytes > kHeapCacheMostBytes) return false;
    for (CHeapCacheLarge& slot : cache.large) {
        if (slot.block != nullptr) continue;
        slot = {block, chunkSize};
        words[1] = cache.key();
        HeapCacheHide(block, chunkSize);
        cache.cachedBytes.store(bytes, std::memory_order_relaxed);
        return true;
    }
    return false;
}
// Keeps a block of more than kHeapCacheChunkLimit and at most
// kHeapCacheLargeChunkLimit bytes; a block that does not fit the byte bound,
// or the slot's earlier block, goes back to the mspace. The caller holds the
// cache.
void HeapCachePutLarge(CHeapThreadCache& cache, CMspace* space, void* block, size_t chunkSize);
// Gives all the blocks of the cache back to the mspace.
void HeapCacheFlush(CHeapThreadCache& cache, CMspace* space);
// Gives the blocks every thread caches for the heap of the column back to
// its mspace; true when any came back. The caller holds no cache.
bool HeapCacheReclaimAll(uint32_t column, uint64_t serial, CMspace* space);

// Holds a cache for a scope (null: none).
class CHeapCacheHold {
public:
    explicit CHeapCacheHold(CHeapThreadCache* cache) : mCache(cache) {
        if (mCache) mCache->hold();
    }
    ~CHeapCacheHold() {
        if (mCache) mCache->letGo();
    }
    CHeapCacheHold(const CHeapCacheHold&) = delete;
    CHeapCacheHold& operator=(const CHeapCacheHold&) = delete;

private:
    CHeapThreadCache* mCache;
};
// Makes the cache the heap's, dropping what another heap left in it.
void HeapCacheAdopt(CHeapThreadCache& cache, uint64_t serial);

}  // namespace Zant::Core::Memory
