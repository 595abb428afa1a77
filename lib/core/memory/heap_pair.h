#pragma once
// The two engine heaps as one object: a main mspace and a small-block mspace,
// each over its own region, and the threshold between them, with per-thread
// caches of small blocks in front of each mspace (core/memory/heap_cache.h).
// The MemXxx functions work on the process's pair; tests build pairs over
// small regions of their own.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/memory/heap.h"
#include "core/memory/heap_cache.h"

namespace Zant::Core::Memory {

class CHeapPair {
public:
    // Constant-initialised and trivially destructible, so the process's pair
    // is usable before any initialiser runs and after every destructor.
    constexpr CHeapPair() = default;

    // Makes a locked mspace over each region; a null base, a zero size or a
    // region too small for the allocator leaves that heap out (its requests
    // give null). Each heap takes a column of the thread caches while there
    // is one.
    void init(void* mainBase, size_t mainSize, void* smallBase, size_t smallSize, size_t threshold);
    // Destroys both mspaces and drops what threads cache for them. The bounds
    // stay; from then on allocations give null and frees and resizes do
    // nothing, so they never touch a region that its owner has released
    // since. No other thread may use the pair meanwhile.
    void term();
    bool started() const { return mStarted.load(std::memory_order_acquire); }

    // The fast paths read and write the links of cached blocks, which the
    // checking build keeps poisoned.
    ZANT_HEAP_CACHE_INTERNAL void* alloc(size_t size) {
        Heap& heap = choose(size);
        if (kHeapCachesBuilt && size <= kHeapCacheRequestLimit) {
            CHeapThreadCache* cache = HeapThreadCache(heap.column);
            if (cache && cache->serial.load(std::memory_order_relaxed) == heap.serial && cache->tryHold()) {
                CHeapCacheBin& bin = cache->bins[HeapCacheBinOfRequest(size)];
                if (void* block = bin.head) {
                    auto* words = static_cast<uintptr_t*>(block);
                    bin.head = reinterpret_cast<void*>(words[0]);
                    words[1] = 0;
                    HeapCacheShow(block, size);
                    --bin.count;
                    const uint64_t bytes = cache->cachedBytes.load(std::memory_order_relaxed);
                    cache->cachedBytes.store(bytes - MspaceChunkSizeFor(size), std::memory_order_relaxed);
                    cache->letGo();
                    return block;
                }
                cache->letGo();
            }
        } else if (kHeapCachesBuilt && size <= kHeapCacheLargeRequestLimit) {
            CHeapThreadCache* cache = HeapThreadCache(heap.column);
            if (cache && cache->serial.load(std::memory_order_relaxed) == heap.serial && cache->tryHold()) {
                void* block = HeapCacheTakeLarge(*cache, size);
                cache->letGo();
                if (block) return block;
            }
        }
        return allocSlow(heap, size);
    }
    void* allocAligned(size_t alignment, size_t size);
    void* calloc(size_t count, size_t size);
    void* realloc(void* pointer, size_t size);
    ZANT_HEAP_CACHE_INTERNAL void free(void* pointer) {
        Heap* heap = owner(pointer);
        if (!heap) return;
        if constexpr (kHeapCachesBuilt) {
            const size_t chunkSize = MspaceChunkSizeOf(pointer);
            CHeapThreadCache* cache = HeapThreadCache(heap->column);
            if (chunkSize <= kHeapCacheChunkLimit && cache &&
                cache->serial.load(std::memory_order_relaxed) == heap->serial && cache->tryHold()) {
                const uint32_t index = HeapCacheBinOfChunk(chunkSize);
                CHeapCacheBin& bin = cache->bins[index];
                const uint64_t bytes = cache->cachedBytes.load(std::memory_order_relaxed) + chunkSize;
                auto* words = static_cast<uintptr_t*>(pointer);
                if (bin.count < kHeapCacheBinLimits.blocks[index] && bytes <= kHeapCacheMostBytes &&
                    words[1] != cache->key()) {
                    words[0] = reinterpret_cast<uintptr_t>(bin.head);
                    words[1] = cache->key();
                    HeapCacheHide(pointer, chunkSize);
                    bin.head = pointer;
                    ++bin.count;
                    cache->cachedBytes.store(bytes, std::memory_order_relaxed);
                    cache->letGo();
                    return;
                }
                cache->letGo();
            } else if (chunkSize > kHeapCacheChunkLimit && chunkSize <= kHeapCacheLargeChunkLimit && cache &&
                       cache->serial.load(std::memory_order_relaxed) == heap->serial && cache->tryHold()) {
                const bool kept = HeapCacheTryPutLarge(*cache, pointer, chunkSize);
                cache->letGo();
                if (kept) return;
            }
        }
        freeSlow(*heap, pointer);
    }

    bool isMainPointer(const void* pointer) const { return mMain.contains(pointer); }
    bool isSmallPointer(const void* pointer) const { return mSmall.contains(pointer); }
    void* mainBase() const { return reinterpret_cast<void*>(mMain.start); }
    void* smallBase() const { return reinterpret_cast<void*>(mSmall.start); }
    size_t mainSize() const { return mMain.end - mMain.start; }
    size_t smallSize() const { return mSmall.end - mSmall.start; }
    uint32_t blockSize(const void* pointer);  // usable size, bit 31 clear; 0 when not ours

    // False when the heap does not exist (never made, or terminated).
    bool mainStats(MemStats* stats) { return mMain.stats(stats); }
    bool smallStats(MemStats* stats) { return mSmall.stats(stats); }

    // Per thread, for every pair: send all of this thread's requests to the
    // main heap.
    static void useMainHeap(bool flag) { t_HeapThread.useMainHeap = flag; }
    // Whether a request of this size from the calling thread goes to the
    // main heap.
    bool choosesMainHeap(size_t size) const { return t_HeapThread.useMainHeap || size > mThreshold; }

private:
    struct Heap {
        CMspace* space = nullptr;
        uintptr_t start = 0;
        uintptr_t end = 0;
        uint32_t column = kNoHeapCacheColumn;  // of the thread caches
        uint64_t serial = 0;                   // of the column's heaps
        std::atomic<uint64_t> peakNotInUse{0};

        void init(void* base, size_t size);
        void term();
        bool contains(const void* pointer) const {
            auto address = reinterpret_cast<uintptr_t>(pointer);
            return address >= start && address < end;
        }
        bool stats(MemStats* stats);
    };

    Heap& choose(size_t size) { return choosesMainHeap(size) ? mMain : mSmall; }
    // The live heap whose region holds the pointer, or null.
    Heap* owner(const void* pointer) {
        if (mSmall.contains(pointer)) return mSmall.space ? &mSmall : nullptr;
        if (mMain.contains(pointer)) return mMain.space ? &mMain : nullptr;
        return nullptr;
    }
    void* allocSlow(Heap& heap, size_t size);
    void freeSlow(Heap& heap, void* pointer);
    static CHeapThreadCache* cacheFor(Heap& heap);
    void* move(Heap& from, void* pointer, size_t size);

    Heap mMain;
    Heap mSmall;
    size_t mThreshold = 0;
    std::atomic<bool> mStarted{false};
};

}  // namespace Zant::Core::Memory
