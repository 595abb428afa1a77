#include "game/wrap/tisk/common/tov_memory.h"

#include <algorithm>

#include "core/memory/heap.h"
#include "gra/gra_frame_heap.h"

namespace {
stcTovAllocLabel g_LastLabel{nullptr, 0};
}

void* tovMemAlloc(uint64_t size, uint64_t alignment, const char* file, uint32_t line) {
    g_LastLabel = {file, static_cast<int32_t>(line)};
    return MemAllocAligned(static_cast<size_t>(alignment), static_cast<size_t>(size));
}

void tovMemFree(void* block) { MemFree(block); }

stcTovAllocLabel tovGetLastAllocLabel() { return g_LastLabel; }

uint64_t tovGraphicsHeapBlockSize(uint64_t size, uint64_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > UINT32_MAX) return 0;
    const uint64_t larger = std::max(size, alignment);
    // The block heap measures in 32 bits.
    if (larger > UINT32_MAX - alignment) return 0;
    return (larger + alignment - 1) & ~(alignment - 1);
}

void* tovGraphicsHeapAlloc(uint64_t size, uint64_t alignment) {
    const uint64_t blockSize = tovGraphicsHeapBlockSize(size, alignment);
    if (blockSize == 0 || !g_GraFrameHeap) return nullptr;
    return g_GraFrameHeap->staticHeap.alloc(static_cast<size_t>(blockSize), static_cast<uint32_t>(alignment));
}

void tovGraphicsHeapFree(void* block) {
    if (block && g_GraFrameHeap) g_GraFrameHeap->staticHeap.free(block);
}
