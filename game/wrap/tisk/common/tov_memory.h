#pragma once
// The presentation layer's allocation entry: aligned blocks of the engine
// heaps, labelled with the calling site.

#include <cstddef>

// A block of `size` bytes aligned to `alignment`; null when the heaps cannot
// serve it. The tag and line name the calling site; they are not kept.
void* tovMemAlloc(size_t size, size_t alignment, const char* tag, int line);
// Frees a block of tovMemAlloc; null is ignored.
void tovMemFree(void* block);
