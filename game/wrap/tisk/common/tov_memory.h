#pragma once
// The presentation layer's allocation entry: blocks of the engine heap,
// labelled with a source tag and line.
//
// Stand-in until the presentation layer is built: the label of the latest
// allocation is kept for inspection, as the engine heap keeps none.

#include <cstddef>

// A block of `size` bytes aligned to `alignment` (at least the heap's own
// alignment); null when the heap is exhausted.
void* tovMemAlloc(size_t size, size_t alignment, const char* tag, int line);
// Frees a block of tovMemAlloc; null is ignored.
void tovMemFree(void* block);

struct stcTovAllocLabel {
    const char* tag;
    int line;
};
// The label of the latest tovMemAlloc ({null, 0} before the first).
stcTovAllocLabel tovGetLastAllocLabel();
