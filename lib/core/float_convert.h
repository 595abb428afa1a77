#pragma once
// Floats that come from data files, converted to integers. A value beyond the
// integer's range (or NaN) makes the plain conversion undefined; these clamp
// it first, and truncate toward zero as the conversion does inside the range.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Zant::Core {

// NaN gives 0; values at or past either end of Int's range give that end.
template <typename Int, typename Float>
Int TruncateClamped(Float value) {
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    if (!(value == value)) return 0;
    // 2^digits is one past the largest value and exact in every float type.
    const Float past = std::ldexp(Float(1), std::numeric_limits<Int>::digits);
    if (value >= past) return std::numeric_limits<Int>::max();
    if constexpr (std::is_signed_v<Int>) {
        if (value <= -past) return std::numeric_limits<Int>::min();
    } else {
        if (value <= Float(-1)) return 0;
    }
    return static_cast<Int>(value);
}

}  // namespace Zant::Core
