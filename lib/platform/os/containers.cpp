/*
 * Ends the program with a message when a container gets no memory, and turns integers into decimal
 * strings.
 */
#include "platform/os/containers.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void EndOnExhaustedHeap(size_t count, size_t size) noexcept {
    size_t total = 0;
    // A product that overflows has no total to print, so count and size are reported separately.
    if (__builtin_mul_overflow(count, size, &total)) {
        std::fprintf(stderr, "Out of memory: %zu blocks of %zu bytes for a platform container exceed the address space.\n",
                     count, size);
    } else {
        std::fprintf(stderr, "Out of memory: the heap cannot give %zu bytes for a platform container.\n", total);
    }
    std::fflush(stderr);
    std::abort();
}

String ToString(long long value) {
    // The longest value, -9223372036854775808, needs 21 bytes with its terminator.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%lld", value);
    return String(text, static_cast<size_t>(length));
}

String ToString(unsigned long long value) {
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%llu", value);
    return String(text, static_cast<size_t>(length));
}

}  // namespace platform
