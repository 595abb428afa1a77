#pragma once
// The graphics frame heap: two large regions, committed once at start-up and
// each managed by a best-fit block heap, for the CPU copies of GPU buffers.
// The static region holds long-lived copies, the dynamic region per-frame and
// streamed ones (and the frame allocator's general arena).

#include <cstdint>

#include "core/memory/link_block_heap.h"

namespace Zant::Gra {

class CGraFrameHeap {
public:
    // Region sizes in MiB. A region that cannot be reserved stays null with
    // a size of 0, and its heap hands out nothing.
    CGraFrameHeap(uint32_t staticMiB, uint32_t dynamicMiB);
    ~CGraFrameHeap();  // releases both regions
    CGraFrameHeap(const CGraFrameHeap&) = delete;
    CGraFrameHeap& operator=(const CGraFrameHeap&) = delete;

    bool inStaticRegion(const void* pointer) const { return contains(staticBase, staticSize, pointer); }
    bool inDynamicRegion(const void* pointer) const { return contains(dynamicBase, dynamicSize, pointer); }

    // Gives a block back to the heap whose region holds it; any other pointer
    // goes to MemFree. Also the asynchronous memory thread's free routine.
    static void free(void* pointer);

    uint32_t staticSize;
    void* staticBase;
    uint32_t dynamicSize;
    void* dynamicBase;
    Core::Memory::CLinkBlockHeap staticHeap;
    Core::Memory::CLinkBlockHeap dynamicHeap;

private:
    static bool contains(const void* base, uint32_t size, const void* pointer) {
        const auto address = reinterpret_cast<uintptr_t>(pointer);
        const auto start = reinterpret_cast<uintptr_t>(base);
        return base && address >= start && address - start < size;
    }
};

}  // namespace Zant::Gra

extern Zant::Gra::CGraFrameHeap* g_GraFrameHeap;
