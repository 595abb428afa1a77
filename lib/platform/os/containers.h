#pragma once
// The standard containers of the platform layer. The program's operator new
// gives null when a heap is exhausted, which its new-expressions test for; a
// standard container would write through it. These aliases give the
// containers an allocator that never hands them null: when the heap cannot
// meet a request, the request is written to standard error and the program
// ends (as the engine's own containers do, one layer up). The profile
// service, whose callers expect a failure they can see, keeps
// CheckedAllocator (platform/os/checked_allocator.h).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Writes "Out of memory: ..." with the request to standard error and ends
// the program (platform/os/memory.cpp).
[[noreturn]] void EndOnExhaustedHeap(size_t count, size_t size) noexcept;

template <class T>
class Allocator {
public:
    using value_type = T;

    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned types are not kept here");
        if (count > SIZE_MAX / sizeof(T)) EndOnExhaustedHeap(count, sizeof(T));
        void* block = ::operator new(count * sizeof(T), std::nothrow);
        if (block == nullptr) EndOnExhaustedHeap(count, sizeof(T));
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, size_t) noexcept { ::operator delete(pointer); }

    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using Vector = std::vector<T, Allocator<T>>;
using String = std::basic_string<char, std::char_traits<char>, Allocator<char>>;
template <class T>
using Deque = std::deque<T, Allocator<T>>;
template <class Key, class T, class Compare = std::less<Key>>
using Map = std::map<Key, T, Compare, Allocator<std::pair<const Key, T>>>;
template <class Key, class Compare = std::less<Key>>
using Set = std::set<Key, Compare, Allocator<Key>>;
template <class Key, class T, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using UnorderedMap = std::unordered_map<Key, T, Hash, Equal, Allocator<std::pair<const Key, T>>>;

// A shared object whose block (object and counts together) comes from the
// same allocator.
template <class T, class... Args>
std::shared_ptr<T> MakeShared(Args&&... args) {
    return std::allocate_shared<T>(Allocator<T>(), std::forward<Args>(args)...);
}

// The decimal text of a number.
String ToString(long long value);
String ToString(unsigned long long value);
inline String ToString(int value) { return ToString(static_cast<long long>(value)); }
inline String ToString(long value) { return ToString(static_cast<long long>(value)); }
inline String ToString(unsigned value) { return ToString(static_cast<unsigned long long>(value)); }
inline String ToString(unsigned long value) { return ToString(static_cast<unsigned long long>(value)); }

// A copy of a text held by another kind of string.
inline String ToString(std::string_view text) { return String(text); }

}  // namespace platform
