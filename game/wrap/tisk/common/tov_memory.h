#pragma once
// The presentation layer's plain allocation for the game code, and blocks of
// the graphics engine's block heap.

#include <cstddef>
#include <cstdint>

// A block of `size` bytes at `alignment` from the engine heaps; null when
// they cannot serve it. The file and line name the calling site.
void* tovMemAlloc(uint64_t size, uint64_t alignment, const char* file, uint32_t line);
// Null is ignored.
void tovMemFree(void* block);

// The calling site of the latest tovMemAlloc ({null, 0} before the first),
// for diagnostics.
struct stcTovAllocLabel {
    const char* tag;
    int32_t line;
};
stcTovAllocLabel tovGetLastAllocLabel();

// A block of the graphics frame heap's first region: the larger of size and
// alignment rounded up to a multiple of the alignment, at that alignment.
// Null when the heap is not there or has no room, or the alignment is not a
// power of two.
void* tovGraphicsHeapAlloc(uint64_t size, uint64_t alignment);
// Gives a block of tovGraphicsHeapAlloc back; null is ignored.
void tovGraphicsHeapFree(void* block);
// The size tovGraphicsHeapAlloc asks the heap for; 0 when it cannot be asked.
uint64_t tovGraphicsHeapBlockSize(uint64_t size, uint64_t alignment);
