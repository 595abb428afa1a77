#pragma once
// The allocator of the standard containers inside engine objects. The
// global operator new gives null when a heap is exhausted, which the engine's
// own new-expressions test for; a standard container would write through it.
// This allocator never gives null: it ends the program, saying which request
// the heap could not meet.

#include <cstddef>
#include <vector>

#include "core/memory/heap.h"

namespace Zant::Core {

template <class T>
class CEngineAllocator {
public:
    using value_type = T;

    CEngineAllocator() noexcept = default;
    template <class U>
    CEngineAllocator(const CEngineAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(MemAllocOrEnd(alignof(T), count, sizeof(T))); }
    void deallocate(T* pointer, size_t) noexcept { MemFree(pointer); }

    template <class U>
    bool operator==(const CEngineAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using CEngineVector = std::vector<T, CEngineAllocator<T>>;

}  // namespace Zant::Core
