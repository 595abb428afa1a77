#include "core/memory/heap_pair.h"

#include <algorithm>
#include <cstring>

#include "core/memory/mspace.h"

namespace Zant::Core::Memory {

void CHeapPair::init(void* mainBase, size_t mainSize, void* smallBase, size_t smallSize, size_t threshold) {
    mMain.init(mainBase, mainSize);
    mSmall.init(smallBase, smallSize);
    mThreshold = threshold;
    mStarted.store(true, std::memory_order_release);
}

void CHeapPair::Heap::init(void* base, size_t size) {
    space = size ? CMspace::create(base, size) : nullptr;
    start = space ? reinterpret_cast<uintptr_t>(base) : 0;
    end = space ? start + size : 0;
    column = space ? ClaimHeapCacheColumn(space, &serial) : kNoHeapCacheColumn;
    peakNotInUse.store(0, std::memory_order_relaxed);
}

void CHeapPair::Heap::term() {
    if (column != kNoHeapCacheColumn) ReleaseHeapCacheColumn(column);
    column = kNoHeapCacheColumn;
    serial = 0;
    if (space) space->destroy();
    space = nullptr;
}

void CHeapPair::term() {
    mMain.term();
    mSmall.term();
}

// The calling thread's cache of the heap, made the heap's; null when the
// thread or the heap has none.
CHeapThreadCache* CHeapPair::cacheFor(Heap& heap) {
    if (!kHeapCachesBuilt || heap.column == kNoHeapCacheColumn) return nullptr;
    CHeapThreadCache* cache = HeapThreadCache(heap.column);
    if (!cache && t_HeapThread.row == 0 && TakeHeapCacheRow()) cache = HeapThreadCache(heap.column);
    if (cache && cache->serial.load(std::memory_order_relaxed) != heap.serial) {
        CHeapCacheHold hold(cache);
        HeapCacheAdopt(*cache, heap.serial);
    }
    return cache;
}

// An empty bin, a large request (its slotted blocks are looked at here), a
// thread without a cache yet, or a request past the cached sizes. A request the mspace cannot satisfy takes back the blocks every
// thread caches for the heap and tries again: together they may make room.
// A request fails only when the heap cannot meet it.
void* CHeapPair::allocSlow(Heap& heap, size_t size) {
    if (!heap.space) return nullptr;
    CHeapThreadCache* cache = cacheFor(heap);
    void* block = nullptr;
    if (cache && size <= kHeapCacheRequestLimit) {
        CHeapCacheHold hold(cache);
        block = HeapCacheRefill(*cache, heap.space, size);
    } else if (cache && size <= kHeapCacheLargeRequestLimit) {
        {
            CHeapCacheHold hold(cache);
            block = HeapCacheTakeLarge(*cache, size);
        }
        if (!block) block = heap.space->malloc(size);
    } else {
        block = heap.space->malloc(size);
    }
    if (!block && HeapCacheReclaimAll(heap.column, heap.serial, heap.space)) block = heap.space->malloc(size);
    return block;
}

// A full bin or cache, a large block (slotted here), a thread without a
// cache yet, a block past the cached sizes, or one that may have been freed
// before.
void CHeapPair::freeSlow(Heap& heap, void* pointer) {
    const size_t chunkSize = MspaceChunkSizeOf(pointer);
    CHeapThreadCache* cache = chunkSize <= kHeapCacheLargeChunkLimit ? cacheFor(heap) : nullptr;
    if (cache) {
        CHeapCacheHold hold(cache);
        if (chunkSize <= kHeapCacheChunkLimit) {
            HeapCacheOverflow(*cache, heap.space, pointer, chunkSize);
        } else {
            HeapCachePutLarge(*cache, heap.space, pointer, chunkSize);
        }
    } else {
        heap.space->free(pointer);
    }
}

void* CHeapPair::allocAligned(size_t alignment, size_t size) {
    if (alignment <= kMspaceAlignment) return alloc(size);
    Heap& heap = choose(size);
    if (!heap.space) return nullptr;
    void* block = heap.space->memalign(alignment, size);
    if (!block && HeapCacheReclaimAll(heap.column, heap.serial, heap.space)) {
        block = heap.space->memalign(alignment, size);
    }
    return block;
}

void* CHeapPair::calloc(size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total)) return nullptr;
    void* block = alloc(total);
    if (block) std::memset(block, 0, total);
    return block;
}

// A block from the other heap moves to the chosen one; a pointer that lies in
// neither heap is not ours to resize and gives null.
void* CHeapPair::realloc(void* pointer, size_t size) {
    Heap& chosen = choose(size);
    if (!pointer) return alloc(size);
    Heap* from = owner(pointer);
    if (!from || !chosen.space) return nullptr;
    if (from != &chosen) return move(*from, pointer, size);
    void* resized = chosen.space->realloc(pointer, size);
    if (!resized && HeapCacheReclaimAll(chosen.column, chosen.serial, chosen.space)) {
        resized = chosen.space->realloc(pointer, size);
    }
    return resized;
}

// Into the heap a request of the new size goes to.
void* CHeapPair::move(Heap& from, void* pointer, size_t size) {
    void* moved = alloc(size);
    if (!moved) return nullptr;
    size_t usable = from.space->usableSize(pointer);
    ExposeBlock(pointer, usable);
    std::memcpy(moved, pointer, std::min(usable, size));
    from.space->free(pointer);
    return moved;
}

uint32_t CHeapPair::blockSize(const void* pointer) {
    Heap* heap = owner(pointer);
    if (!heap) return 0;
    return static_cast<uint32_t>(heap->space->usableSize(pointer) & 0x7FFFFFFF);
}

// Word 2 is the largest "not in use" figure this call has reported for the
// heap.
bool CHeapPair::Heap::stats(MemStats* stats) {
    if (!space) return false;
    uint64_t size = end - start;
    const uint64_t held = space->bytesInUse();
    const uint64_t cached = column == kNoHeapCacheColumn ? 0 : HeapCachedBytes(column, serial);
    // The sum of the caches is read while their threads work on: it may run
    // ahead of the mspace's count for a moment.
    uint64_t notInUse = size - (held > cached ? held - cached : 0);
    uint64_t peak = peakNotInUse.load(std::memory_order_relaxed);
    while (notInUse > peak && !peakNotInUse.compare_exchange_weak(peak, notInUse, std::memory_order_relaxed)) {
    }
    *stats = MemStats{};
    stats->word[0] = size;
    stats->word[2] = std::max(peak, notInUse);
    stats->word[5] = notInUse;
    return true;
}

}  // namespace Zant::Core::Memory
