#include "gra/gra_frame_heap.h"

#include "core/memory/heap.h"

Zant::Gra::CGraFrameHeap* g_GraFrameHeap = nullptr;

namespace Zant::Gra {

namespace {

// Reserves and commits a region of `mib` MiB for `heap`; on failure the
// region stays empty. Freshly committed pages read as zero.
void* MakeRegion(uint32_t mib, uint32_t& size, Core::Memory::CLinkBlockHeap& heap) {
    constexpr uint32_t kLargestMiB = 4095;  // block heap lengths are 32-bit
    size = mib <= kLargestMiB ? mib << 20 : 0;
    void* base = size ? MemReserveRegion(size) : nullptr;
    if (!base)
        size = 0;
    else
        heap.init(base, size, true);
    return base;
}

}  // namespace

CGraFrameHeap::CGraFrameHeap(uint32_t staticMiB, uint32_t dynamicMiB) {
    staticBase = MakeRegion(staticMiB, staticSize, staticHeap);
    dynamicBase = MakeRegion(dynamicMiB, dynamicSize, dynamicHeap);
}

CGraFrameHeap::~CGraFrameHeap() {
    // Releasing a reservation drops its committed pages with it.
    MemReleaseRegion(staticBase);
    MemReleaseRegion(dynamicBase);
}

void CGraFrameHeap::free(void* pointer) {
    CGraFrameHeap* heap = g_GraFrameHeap;
    if (heap && heap->inStaticRegion(pointer))
        heap->staticHeap.free(pointer);
    else if (heap && heap->inDynamicRegion(pointer))
        heap->dynamicHeap.free(pointer);
    else
        MemFree(pointer);
}

}  // namespace Zant::Gra
