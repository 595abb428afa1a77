#pragma once
// The frame allocator: two bump arenas, each split into three frame regions
// used in turn, so that memory handed out in one frame stays valid until the
// arena comes back to the same region three resets later. The general arena
// (buffers, effects, utilities) lives in the frame heap's dynamic region, the
// record arena (the renderer's command records) in the engine heaps.

#include <cstddef>
#include <cstdint>

#include "core/sync.h"

namespace Zant::Gra {

class CGraFrameAllocator {
public:
    static constexpr int32_t kFrameCount = 3;

    // Arena sizes in MiB per frame region. An arena whose memory cannot be
    // had hands out nothing.
    CGraFrameAllocator(uint32_t generalMiB, uint32_t recordMiB);
    ~CGraFrameAllocator();  // the general arena back to the dynamic heap, the record arena to MemFree
    CGraFrameAllocator(const CGraFrameAllocator&) = delete;
    CGraFrameAllocator& operator=(const CGraFrameAllocator&) = delete;

    // General-arena memory of the current frame at a multiple of alignment,
    // or null when the frame region is full. A failed request leaves the used
    // count past the capacity, so the rest of the frame's requests from that
    // arena fail as well.
    void* alloc(uint32_t alignment, size_t size);
    // The same from the record arena.
    void* allocRecord(uint32_t alignment, size_t size);
    // Between frames: with advance the next frame region becomes current;
    // both used counts return to 0.
    void reset(bool advance);

    uint8_t* generalArena[kFrameCount];
    uint8_t* recordArena[kFrameCount];
    int32_t frameIndex;
    uint32_t generalUsed;
    uint32_t recordUsed;
    uint32_t generalCapacity;
    uint32_t recordCapacity;
    Core::CSpinLock generalLock;
    Core::CSpinLock recordLock;

private:
    static void* bump(uint8_t* region, uint32_t& used, uint32_t capacity, Core::CSpinLock& lock, uint32_t alignment,
                      size_t size);
    static void layOut(uint8_t* block, uint32_t capacity, uint8_t* (&regions)[kFrameCount]);
};

}  // namespace Zant::Gra

extern Zant::Gra::CGraFrameAllocator* g_GraFrameAllocator;
