#pragma once
// The allocator of the platform layer's own standard containers. The
// program's operator new gives null when a heap is exhausted, which its
// new-expressions test for; a standard container would write through it.
// This allocator turns the null into std::bad_alloc, which a service catches
// where it is called and reports as its failure (as out of memory), so that
// no container ever sees null.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace platform::os {

template <class T>
class CheckedAllocator {
public:
    using value_type = T;

    CheckedAllocator() noexcept = default;
    template <class U>
    CheckedAllocator(const CheckedAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned types are not kept here");
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* block = ::operator new(count * sizeof(T), std::nothrow);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, size_t) noexcept { ::operator delete(pointer); }

    template <class U>
    bool operator==(const CheckedAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using CheckedVector = std::vector<T, CheckedAllocator<T>>;
using CheckedString = std::basic_string<char, std::char_traits<char>, CheckedAllocator<char>>;

}  // namespace platform::os
