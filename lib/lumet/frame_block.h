#pragma once
// Per-thread frame blocks of the effect code: every thread that runs effect
// work takes two 64 KiB blocks of the current frame from the graphics frame
// allocator (A from its general arena, B from its record arena) and carves
// its per-frame lists from them without locking.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kLumetFrameBlockSize = 0x10000;

// Fresh blocks for the calling thread: B, then A. A block that cannot be had
// leaves the thread without one until the next refresh.
void LumetRefreshFrameBlocks();
void LumetTakeFrameBlockA();
void LumetTakeFrameBlockB();
// Memory of the calling thread's block at a multiple of alignment (a power of
// two); null when the thread has no block or the request does not fit in
// what is left of it, and the caller draws nothing that frame.
void* LumetFrameAllocA(size_t size, size_t alignment = 16);
void* LumetFrameAllocB(size_t size, size_t alignment = 16);
// The same, but a request that does not fit in what is left takes a fresh
// block for the thread and is tried once more there; null when no block can
// be had or the request is larger than a block.
void* LumetFrameTakeA(size_t size, size_t alignment = 16);
void* LumetFrameTakeB(size_t size, size_t alignment = 16);
// Forgets the calling thread's blocks (their frame is over).
void LumetDropFrameBlocks();
