#pragma once
// Integer arithmetic on values read from saves and data files, which may hold
// anything: where the exact result does not fit, it is held at the end of the
// range it passed (plain signed overflow would be undefined).

#include <cstdint>
#include <limits>

namespace Zant::Core {

// a - b, or the nearest end of the 64-bit range.
inline int64_t SubtractClamped(int64_t a, int64_t b) {
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

}  // namespace Zant::Core
