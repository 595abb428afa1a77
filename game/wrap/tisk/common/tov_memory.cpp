/*
 * Passes requests on to the engine heap; the label is stored before allocating, so a failed
 * request replaces it too.
 */
#include "game/wrap/tisk/common/tov_memory.h"

#include "core/memory/heap.h"

namespace {
stcTovAllocLabel g_LastLabel{nullptr, 0};
}

void* tovMemAlloc(size_t size, size_t alignment, const char* tag, int line) {
    g_LastLabel = {tag, line};
    return MemAllocAligned(alignment, size);
}

void tovMemFree(void* block) { MemFree(block); }

stcTovAllocLabel tovGetLastAllocLabel() { return g_LastLabel; }
