/*
 * Hands out per-frame scratch memory by moving a thread-local cursor forward, so carving needs no
 * lock. A refresh points the cursors at new blocks, and alloc and take calls advance them. Nothing
 * is given back piece by piece: a cursor is just replaced or dropped.
 */
#include "lumet/frame_block.h"

#include "gra/gra_frame_allocator.h"

namespace {

struct FrameCursor {
    uint8_t* current;
    uint8_t* end;
};

// Constant-initialised per-thread cursors; a thread starts with none.
thread_local FrameCursor t_BlockA = {nullptr, nullptr};
thread_local FrameCursor t_BlockB = {nullptr, nullptr};

void Take(FrameCursor* cursor, bool recordArena) {
    // Emptied first, so a failed allocation leaves no block instead of an old one.
    cursor->current = cursor->end = nullptr;
    if (g_GraFrameAllocator == nullptr) return;
    void* block = recordArena ? g_GraFrameAllocator->allocRecord(128, kLumetFrameBlockSize)
                              : g_GraFrameAllocator->alloc(128, kLumetFrameBlockSize);
    if (block == nullptr) return;
    cursor->current = static_cast<uint8_t*>(block);
    cursor->end = cursor->current + kLumetFrameBlockSize;
}

void* Carve(FrameCursor* cursor, size_t size, size_t alignment) {
    if (cursor->current == nullptr || alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    // Rounds up to the alignment: 0x1004 at 16 becomes 0x1013 & ~15 = 0x1010.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(cursor->current) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(cursor->end);
    // Compares against the remaining room, because at + size could wrap around for a huge size.
    if (at > end || size > end - at) return nullptr;
    cursor->current = reinterpret_cast<uint8_t*>(at + size);
    return reinterpret_cast<void*>(at);
}

}  // namespace

void LumetTakeFrameBlockA() { Take(&t_BlockA, false); }
void LumetTakeFrameBlockB() { Take(&t_BlockB, true); }

void LumetRefreshFrameBlocks() {
    LumetTakeFrameBlockB();
    LumetTakeFrameBlockA();
}

void* LumetFrameAllocA(size_t size, size_t alignment) { return Carve(&t_BlockA, size, alignment); }
void* LumetFrameAllocB(size_t size, size_t alignment) { return Carve(&t_BlockB, size, alignment); }

namespace {

// Carves from the block, or from a fresh one when the request would fit in
// a whole block but not in what is left.
void* CarveOrRenew(FrameCursor* block, bool record, size_t size, size_t alignment) {
    void* at = Carve(block, size, alignment);
    // Subtracting the alignment keeps room for padding in the new block: at alignment 16, sizes up
    // to 65520 may renew.
    if (at != nullptr || alignment > kLumetFrameBlockSize || size > kLumetFrameBlockSize - alignment) return at;
    Take(block, record);
    return Carve(block, size, alignment);
}

}  // namespace

void* LumetFrameTakeA(size_t size, size_t alignment) { return CarveOrRenew(&t_BlockA, false, size, alignment); }
void* LumetFrameTakeB(size_t size, size_t alignment) { return CarveOrRenew(&t_BlockB, true, size, alignment); }

void LumetDropFrameBlocks() {
    t_BlockA = {nullptr, nullptr};
    t_BlockB = {nullptr, nullptr};
}
