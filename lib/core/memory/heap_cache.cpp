#include "core/memory/heap_cache.h"

#include <cstdio>
#include <cstdlib>

#include "core/sync.h"
#include "platform/os/sync.h"
#include "platform/os/thread.h"

#if defined(ZANT_SANITIZE_ADDRESS)
#include <sanitizer/asan_interface.h>
#endif

namespace Zant::Core::Memory {

#if defined(ZANT_SANITIZE_ADDRESS)
void HeapCacheHide(void* block, size_t chunkSize) { ASAN_POISON_MEMORY_REGION(block, MspaceUsableOfChunk(chunkSize)); }
void HeapCacheShow(void* block, size_t request) { ASAN_UNPOISON_MEMORY_REGION(block, request); }
#endif

constinit thread_local CHeapThreadState t_HeapThread = {false, false, 0};
constinit CHeapThreadCache g_HeapThreadCaches[kHeapCacheRows][kHeapCacheColumns] = {};

namespace {

// The heaps that own the columns now, and the rows threads hold. Taken only
// when a heap is made or ends and when a thread takes or gives up its row.
struct Column {
    CMspace* space;
    uint64_t serial;
};
constinit CSpinLock g_TableLock;
constinit Column g_Columns[kHeapCacheColumns] = {};
constinit bool g_RowTaken[kHeapCacheRows] = {};
constinit uint64_t g_NextSerial = 1;

// A bin refills a quarter of what it may hold, at most this many blocks.
constexpr uint32_t kMostRefill = 32;

// The bin holds blocks of one chunk size.
ZANT_HEAP_CACHE_INTERNAL void Push(CHeapThreadCache& cache, CHeapCacheBin& bin, void* block, size_t chunkSize) {
    auto* words = static_cast<uintptr_t*>(block);
    words[0] = reinterpret_cast<uintptr_t>(bin.head);
    words[1] = cache.key();
    HeapCacheHide(block, chunkSize);
    bin.head = block;
    ++bin.count;
}

void AddBytes(CHeapThreadCache& cache, int64_t bytes) {
    const uint64_t held = cache.cachedBytes.load(std::memory_order_relaxed);
    cache.cachedBytes.store(held + static_cast<uint64_t>(bytes), std::memory_order_relaxed);
}

// Detaches all but the first `keep` blocks of the bin and links them in
// front of `chain`; returns the new chain. Their cache marks are cleared.
ZANT_HEAP_CACHE_INTERNAL void* TrimBin(CHeapThreadCache& cache, uint32_t index, uint32_t keep, void* chain) {
    CHeapCacheBin& bin = cache.bins[index];
    if (bin.count <= keep) return chain;
    void** link = &bin.head;
    for (uint32_t i = 0; i < keep; ++i) link = static_cast<void**>(*link);
    void* first = *link;
    *link = nullptr;
    void* last = first;
    uint32_t released = 1;
    static_cast<uintptr_t*>(last)[1] = 0;
    while (void* next = *static_cast<void**>(last)) {
        last = next;
        static_cast<uintptr_t*>(last)[1] = 0;
        ++released;
    }
    *static_cast<void**>(last) = chain;
    bin.count -= released;
    AddBytes(cache, -static_cast<int64_t>(released * (index + 1) * kMspaceAlignment));
    return first;
}

[[noreturn]] void ReportFreedTwice(const void* block) {
    std::fprintf(stderr, "Assertion failed: block %p freed twice, file lib\\core\\memory\\dlmalloc\n", block);
    std::abort();
}

// Run when a thread that holds a row ends: its blocks go back to their
// heaps and the row is free for the next thread. Whatever it frees later
// goes straight to the heaps.
void GiveBackThreadCaches(void*) {
    const uint32_t row = t_HeapThread.row - 1;
    if (row >= kHeapCacheRows) return;
    {
        CSpinLockGuard guard(g_TableLock);
        for (uint32_t column = 0; column < kHeapCacheColumns; ++column) {
            CHeapThreadCache& cache = g_HeapThreadCaches[row][column];
            CHeapCacheHold hold(&cache);
            const Column& owner = g_Columns[column];
            if (owner.space && cache.serial.load(std::memory_order_relaxed) == owner.serial) {
                HeapCacheFlush(cache, owner.space);
            }
            HeapCacheAdopt(cache, 0);
        }
        g_RowTaken[row] = false;
    }
    t_HeapThread.row = kHeapCacheRowOff;
}

}  // namespace

uint32_t ClaimHeapCacheColumn(CMspace* space, uint64_t* serial) {
    if (!kHeapCachesBuilt) return kNoHeapCacheColumn;
    CSpinLockGuard guard(g_TableLock);
    for (uint32_t column = 0; column < kHeapCacheColumns; ++column) {
        if (g_Columns[column].space) continue;
        *serial = g_NextSerial++;
        g_Columns[column] = {space, *serial};
        return column;
    }
    return kNoHeapCacheColumn;
}

// The threads' caches keep the old serial: each drops its blocks the next
// time it looks at the column, without touching them.
void ReleaseHeapCacheColumn(uint32_t column) {
    if (column >= kHeapCacheColumns) return;
    CSpinLockGuard guard(g_TableLock);
    g_Columns[column] = {};
}

bool TakeHeapCacheRow() {
    if (t_HeapThread.row != 0) return t_HeapThread.row != kHeapCacheRowOff;
    uint32_t row = kHeapCacheRows;
    if (kHeapCachesBuilt) {
        CSpinLockGuard guard(g_TableLock);
        for (uint32_t candidate = 0; candidate < kHeapCacheRows; ++candidate) {
            if (g_RowTaken[candidate]) continue;
            g_RowTaken[candidate] = true;
            row = candidate;
            break;
        }
    }
    if (row == kHeapCacheRows) {
        t_HeapThread.row = kHeapCacheRowOff;
        return false;
    }
    t_HeapThread.fenced = platform::os::ProcessWideFenceAvailable();
    t_HeapThread.row = row + 1;
    platform::os::AtThreadExit(GiveBackThreadCaches, nullptr);
    return true;
}

uint64_t HeapCachedBytes(uint32_t column, uint64_t serial) {
    if (column >= kHeapCacheColumns) return 0;
    uint64_t bytes = 0;
    for (uint32_t row = 0; row < kHeapCacheRows; ++row) {
        const CHeapThreadCache& cache = g_HeapThreadCaches[row][column];
        if (cache.serial.load(std::memory_order_relaxed) == serial) {
            bytes += cache.cachedBytes.load(std::memory_order_relaxed);
        }
    }
    return bytes;
}

void HeapCacheAdopt(CHeapThreadCache& cache, uint64_t serial) {
    for (CHeapCacheBin& bin : cache.bins) bin = {};
    for (CHeapCacheLarge& slot : cache.large) slot = {};
    cache.nextLargeSlot = 0;
    cache.cachedBytes.store(0, std::memory_order_relaxed);
    cache.serial.store(serial, std::memory_order_relaxed);
}

ZANT_HEAP_CACHE_INTERNAL void* HeapCacheRefill(CHeapThreadCache& cache, CMspace* space, size_t size) {
    const uint32_t index = HeapCacheBinOfRequest(size);
    uint32_t want = kHeapCacheBinLimits.blocks[index] / 4;
    if (want > kMostRefill) want = kMostRefill;
    void* blocks[kMostRefill];
    size_t made = space->mallocMany(size, want, blocks);
    if (made == 0 && cache.cachedBytes.load(std::memory_order_relaxed) != 0) {
        HeapCacheFlush(cache, space);
        made = space->mallocMany(size, 1, blocks);
    }
    if (made == 0) return nullptr;
    CHeapCacheBin& bin = cache.bins[index];
    for (size_t i = 1; i < made; ++i) Push(cache, bin, blocks[i], MspaceChunkSizeFor(size));
    AddBytes(cache, static_cast<int64_t>((made - 1) * MspaceChunkSizeFor(size)));
    return blocks[0];
}

ZANT_HEAP_CACHE_INTERNAL void HeapCacheOverflow(CHeapThreadCache& cache, CMspace* space, void* block,
                                                size_t chunkSize) {
    const uint32_t index = HeapCacheBinOfChunk(chunkSize);
    CHeapCacheBin& bin = cache.bins[index];
    if (static_cast<const uintptr_t*>(block)[1] == cache.key()) {
        for (const void* cached = bin.head; cached; cached = *static_cast<void* const*>(cached)) {
            if (cached == block) ReportFreedTwice(block);
        }
    }
    void* chain = nullptr;
    if (bin.count >= kHeapCacheBinLimits.blocks[index]) chain = TrimBin(cache, index, bin.count / 2, chain);
    if (cache.cachedBytes.load(std::memory_order_relaxed) + chunkSize > kHeapCacheMostBytes) {
        for (uint32_t other = 0; other < kHeapCacheBinCount; ++other) {
            chain = TrimBin(cache, other, cache.bins[other].count / 2, chain);
        }
    }
    space->freeChain(chain);
    Push(cache, bin, block, chunkSize);
    AddBytes(cache, static_cast<int64_t>(chunkSize));
}

ZANT_HEAP_CACHE_INTERNAL void HeapCachePutLarge(CHeapThreadCache& cache, CMspace* space, void* block,
                                                size_t chunkSize) {
    auto* words = static_cast<uintptr_t*>(block);
    if (words[1] == cache.key()) {
        for (const CHeapCacheLarge& slot : cache.large) {
            if (slot.block == block) ReportFreedTwice(block);
        }
    }
    CHeapCacheLarge* chosen = nullptr;
    for (CHeapCacheLarge& slot : cache.large) {
        if (slot.block == nullptr) {
            chosen = &slot;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = &cache.large[cache.nextLargeSlot];
        cache.nextLargeSlot = (cache.nextLargeSlot + 1) % kHeapCacheLargeSlots;
    }
    void* chain = chosen->block;
    uint64_t bytes = cache.cachedBytes.load(std::memory_order_relaxed);
    if (chain != nullptr) {
        static_cast<uintptr_t*>(chain)[0] = 0;
        static_cast<uintptr_t*>(chain)[1] = 0;
        bytes -= chosen->chunkSize;
        *chosen = {};
    }
    if (bytes + chunkSize <= kHeapCacheMostBytes) {
        words[1] = cache.key();
        HeapCacheHide(block, chunkSize);
        *chosen = {block, chunkSize};
        bytes += chunkSize;
    } else {
        // More than the cache may hold: it goes back with the slot's earlier
        // block.
        words[0] = reinterpret_cast<uintptr_t>(chain);
        chain = block;
    }
    cache.cachedBytes.store(bytes, std::memory_order_relaxed);
    space->freeChain(chain);
}

void CHeapThreadCache::hold() {
    while (!tryHold()) {
        while (busy.load(std::memory_order_relaxed) != 0 || claimed.load(std::memory_order_relaxed) != 0) {
            platform::os::SwitchToThread();
        }
    }
}

namespace {

// Whether the cache holds blocks of the heap; looked at before and again
// while the cache is held, as its thread may have adopted it for another
// heap or emptied it meanwhile.
bool CachesBlocksOf(const CHeapThreadCache& cache, uint64_t serial) {
    return cache.serial.load(std::memory_order_relaxed) == serial &&
           cache.cachedBytes.load(std::memory_order_relaxed) != 0;
}

}  // namespace

// Every cache is claimed first, so that one fence serves them all; the
// claims are taken in row order, so two reclaiming threads never wait on
// each other in a circle. Without the fence the owners swap `busy`, and so
// does this.
bool HeapCacheReclaimAll(uint32_t column, uint64_t serial, CMspace* space) {
    if (column >= kHeapCacheColumns || space == nullptr) return false;
    bool reclaimed = false;
    if (!platform::os::ProcessWideFenceAvailable()) {
        for (uint32_t row = 0; row < kHeapCacheRows; ++row) {
            CHeapThreadCache& cache = g_HeapThreadCaches[row][column];
            if (!CachesBlocksOf(cache, serial)) continue;
            while (cache.busy.exchange(1, std::memory_order_acquire) != 0) platform::os::SwitchToThread();
            if (CachesBlocksOf(cache, serial)) {
                HeapCacheFlush(cache, space);
                reclaimed = true;
            }
            cache.letGo();
        }
        return reclaimed;
    }
    bool claimedRows[kHeapCacheRows] = {};
    bool anyClaimed = false;
    for (uint32_t row = 0; row < kHeapCacheRows; ++row) {
        CHeapThreadCache& cache = g_HeapThreadCaches[row][column];
        if (!CachesBlocksOf(cache, serial)) continue;
        while (cache.claimed.exchange(1, std::memory_order_acquire) != 0) platform::os::SwitchToThread();
        claimedRows[row] = true;
        anyClaimed = true;
    }
    if (!anyClaimed) return false;
    platform::os::FlushProcessWriteBuffers();
    for (uint32_t row = 0; row < kHeapCacheRows; ++row) {
        if (!claimedRows[row]) continue;
        CHeapThreadCache& cache = g_HeapThreadCaches[row][column];
        while (cache.busy.load(std::memory_order_acquire) != 0) platform::os::SwitchToThread();
        if (CachesBlocksOf(cache, serial)) {
            HeapCacheFlush(cache, space);
            reclaimed = true;
        }
        cache.claimed.store(0, std::memory_order_release);
    }
    return reclaimed;
}

ZANT_HEAP_CACHE_INTERNAL void HeapCacheFlush(CHeapThreadCache& cache, CMspace* space) {
    void* chain = nullptr;
    for (uint32_t index = 0; index < kHeapCacheBinCount; ++index) chain = TrimBin(cache, index, 0, chain);
    for (CHeapCacheLarge& slot : cache.large) {
        if (slot.block == nullptr) continue;
        auto* words = static_cast<uintptr_t*>(slot.block);
        words[0] = reinterpret_cast<uintptr_t>(chain);
        words[1] = 0;
        chain = slot.block;
        AddBytes(cache, -static_cast<int64_t>(slot.chunkSize));
        slot = {};
    }
    space->freeChain(chain);
}

}  // namespace Zant::Core::Memory
