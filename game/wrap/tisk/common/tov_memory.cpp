#include "game/wrap/tisk/common/tov_memory.h"

#include "core/memory/heap.h"

void* tovMemAlloc(size_t size, size_t alignment, const char*, int) { return MemAllocAligned(alignment, size); }

void tovMemFree(void* block) { MemFree(block); }
