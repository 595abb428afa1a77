/*
 * Hands out frame memory by advancing a used count; single blocks are not freed. Both arenas share
 * the frame index and the reset but have their own count and lock. The frame heap must exist
 * before the allocator is constructed, or the general arena stays empty.
 */
#include "gra/gra_frame_allocator.h"

#include <algorithm>

#include "core/memory/heap.h"
#include "gra/gra_frame_heap.h"

Zant::Gra::CGraFrameAllocator* g_GraFrameAllocator = nullptr;

namespace Zant::Gra {

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Dividing lets the multiple be any non-zero value: 130 with multiple 128 gives 256.
uint64_t RoundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// Three frame regions of the general arena, rounded up to whole MiB (at
// least one), from the frame heap's dynamic region.
void* AllocGeneralBlock(uint32_t capacity) {
    if (!g_GraFrameHeap) return nullptr;
    const uint64_t size = std::max(RoundUp(uint64_t{capacity} * CGraFrameAllocator::kFrameCount, kMiB), kMiB);
    return g_GraFrameHeap->dynamicHeap.alloc(size, static_cast<uint32_t>(kMiB));
}

}  // namespace

CGraFrameAllocator::CGraFrameAllocator(uint32_t generalMiB, uint32_t recordMiB)
    : generalArena{},
      recordArena{},
      frameIndex(0),
      generalUsed(0),
      recordUsed(0),
      generalCapacity(generalMiB << 20),
      recordCapacity(recordMiB << 20) {
    layOut(static_cast<uint8_t*>(AllocGeneralBlock(generalCapacity)), generalCapacity, generalArena);
    layOut(static_cast<uint8_t*>(MemAllocAligned(kMiB, uint64_t{recordCapacity} * kFrameCount)), recordCapacity,
           recordArena);
}

CGraFrameAllocator::~CGraFrameAllocator() {
    // Region 0 starts at the block's own address, so freeing it returns all three regions.
    if (generalArena[0] && g_GraFrameHeap) g_GraFrameHeap->dynamicHeap.free(generalArena[0]);
    MemFree(recordArena[0]);
}

void CGraFrameAllocator::layOut(uint8_t* block, uint32_t capacity, uint8_t* (&regions)[kFrameCount]) {
    for (int32_t i = 0; i < kFrameCount; ++i) regions[i] = block ? block + uint64_t{capacity} * i : nullptr;
}

void* CGraFrameAllocator::alloc(uint32_t alignment, size_t size) {
    return bump(generalArena[frameIndex], generalUsed, generalCapacity, generalLock, alignment, size);
}

void* CGraFrameAllocator::allocRecord(uint32_t alignment, size_t size) {
    return bump(recordArena[frameIndex], recordUsed, recordCapacity, recordLock, alignment, size);
}

void* CGraFrameAllocator::bump(uint8_t* region, uint32_t& used, uint32_t capacity, Core::CSpinLock& lock,
                               uint32_t alignment, size_t size) {
    const uint64_t multiple = std::max<uint32_t>(alignment, 1);
    Core::CSpinLockGuard guard(lock);
    // Offsets count from the region's start, so an address is aligned only as far as the region
    // is. With used 100, alignment 16 and size 20, offset is 112 and end 144.
    const uint64_t offset = RoundUp(used, multiple);
    // An oversized request skips the rounding, which could overflow for a huge size.
    const uint64_t end = size > capacity ? UINT64_MAX : offset + RoundUp(size, multiple);
    // Counted in 64 bits and held at the 32-bit limit, so that a run of
    // failed requests can never wrap the count back into the region.
    used = static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
    if (end > capacity || !region) return nullptr;
    return region + offset;
}

// Takes neither lock, so no allocation may run meanwhile. Without advance the same region is
// refilled from its start, over blocks already handed out.
void CGraFrameAllocator::reset(bool advance) {
    if (advance) frameIndex = (frameIndex + 1) % kFrameCount;
    generalUsed = 0;
    recordUsed = 0;
}

}  // namespace Zant::Gra
