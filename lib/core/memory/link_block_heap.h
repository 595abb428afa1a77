#pragma once
// Best-fit allocator of variable-size, aligned blocks inside a region that
// its owner supplies (and keeps: the heap never releases it). Block headers
// live outside the region, in a free list shared by all block heaps, so the
// region holds only the blocks and an 8-byte back pointer before each one.
// Lengths are 32-bit: a region must be smaller than 4 GiB and should start
// and end on 8-byte boundaries.

#include <cstddef>
#include <cstdint>

#include "core/sync.h"

namespace Zant::Core::Memory {

class CLinkBlockHeap {
public:
    // One per block, free or in use.
    struct CLinkBlockHeapHeader {
        uintptr_t start;
        uint32_t length;
        uint32_t tag;  // kTagInUse or kTagFree
        CLinkBlockHeapHeader* next;  // next free block, by address
    };
    static constexpr uint32_t kTagInUse = 0xCC;
    static constexpr uint32_t kTagFree = 0xEE;

    CLinkBlockHeap();
    CLinkBlockHeap(const CLinkBlockHeap&) = delete;
    CLinkBlockHeap& operator=(const CLinkBlockHeap&) = delete;

    // The whole region becomes one free block. A region that reads as zero
    // throughout (pages the system has just mapped) is said to be zeroed:
    // allocZeroed then clears only what earlier blocks may have written.
    void init(void* start, uint32_t length, bool zeroed = false);

    // A block of at least size bytes at a multiple of alignment (at least 8),
    // or null when no free block is large enough.
    void* alloc(size_t size, uint32_t alignment);
    // The same, its size bytes zero. Of a zeroed region, only the part that
    // some block ever covered is cleared: the rest was never written, and its
    // pages stay untouched until their first use.
    void* allocZeroed(size_t size, uint32_t alignment);
    // Null is ignored. The address must come from alloc of this heap.
    void free(void* address);

    // Sum of the free blocks' lengths, number of free blocks, number of blocks
    // in use and bytes in use (region length minus the free sum).
    void getUsage(uint32_t* freeBytes, uint32_t* freeBlocks, uint32_t* usedBlocks, uint32_t* usedBytes);
    void getUsage(uint64_t* freeBytes, uint64_t* freeBlocks, uint64_t* usedBlocks, uint64_t* usedBytes);

private:
    using Header = CLinkBlockHeapHeader;

    struct Fit {
        Header* block;
        Header* before;
    };
    void* allocLocked(size_t size, uint32_t alignment, uintptr_t* untouchedEnd);
    Fit findBestFit(uint32_t need);
    void unlinkIfEmpty(const Fit& fit);
    void absorbFollowing(Header* block);

    // Always the first free block, standing for the free space at the
    // region's start; its length is 0 while that space is used up.
    Header mFirst;
    uintptr_t mRegionStart;
    uintptr_t mRegionEnd;
    // Below this address nothing of the region was ever handed out (nor a
    // back pointer written) since a zeroed init: those bytes are still zero.
    // The region's start when it was not zeroed.
    uintptr_t mUntouchedEnd;
    uint32_t mBlocksInUse;
    CSpinLock mLock;
};

}  // namespace Zant::Core::Memory
