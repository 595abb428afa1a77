#pragma once
// The two engine heaps as one object: a main mspace and a small-block mspace,
// each over its own region, and the threshold between them. The MemXxx
// functions work on the process's pair; tests build pairs over small regions
// of their own.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/memory/heap.h"

namespace Zant::Core::Memory {

class CMspace;

class CHeapPair {
public:
    // Constant-initialised and trivially destructible, so the process's pair
    // is usable before any initialiser runs and after every destructor.
    constexpr CHeapPair() = default;

    // Makes a locked mspace over each region; a null base, a zero size or a
    // region too small for the allocator leaves that heap out (its requests
    // give null).
    void init(void* mainBase, size_t mainSize, void* smallBase, size_t smallSize, size_t threshold);
    // Destroys both mspaces. The bounds stay; from then on allocations give
    // null and frees and resizes do nothing, so they never touch a region
    // that its owner has released since.
    void term();
    bool started() const { return mStarted.load(std::memory_order_acquire); }

    void* alloc(size_t size);
    void* allocAligned(size_t alignment, size_t size);
    void* calloc(size_t count, size_t size);
    void* realloc(void* pointer, size_t size);
    void free(void* pointer);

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
    static void useMainHeap(bool flag);
    // Whether a request of this size from the calling thread goes to the
    // main heap.
    bool choosesMainHeap(size_t size) const;

private:
    struct Heap {
        CMspace* space = nullptr;
        uintptr_t start = 0;
        uintptr_t end = 0;
        std::atomic<uint64_t> peakNotInUse{0};

        void init(void* base, size_t size);
        bool contains(const void* pointer) const {
            auto address = reinterpret_cast<uintptr_t>(pointer);
            return address >= start && address < end;
        }
        bool stats(MemStats* stats);
    };

    Heap& choose(size_t size);
    Heap* owner(const void* pointer);
    void* move(Heap& from, Heap& to, void* pointer, size_t size);

    Heap mMain;
    Heap mSmall;
    size_t mThreshold = 0;
    std::atomic<bool> mStarted{false};
};

}  // namespace Zant::Core::Memory
