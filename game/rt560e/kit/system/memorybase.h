#pragma once
// Base of game objects whose new and delete go through the engine heap with
// a source tag: no fields, no virtual operations.

#include <cstddef>

#include "game/wrap/tisk/common/tov_memory.h"

class clsMemoryBase {
public:
    // The allocations of every derived object carry this header's tag.
    static constexpr const char* kAllocTag = "game/rt560e/system/memorybase.h";
    static constexpr int kAllocLine = 11;

    static void* operator new(size_t size) noexcept { return tovMemAlloc(size, 16, kAllocTag, kAllocLine); }
    // Also the one a throwing constructor of a derived object returns its
    // block through.
    static void operator delete(void* block) noexcept { tovMemFree(block); }
};
