/*
 * Checks the clamped 64-bit subtraction against a table of operand pairs, mostly at the ends of
 * the range.
 */
#include "core/int_clamp.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace int_clamp_test {

using Zant::Core::SubtractClamped;

// Inside the range the difference is exact; past either end it is that end.
TEST(SubtractClamped, ExactInsideTheRangeAndHeldAtTheEndItPassed) {
    struct Case {
        int64_t a;
        int64_t b;
        int64_t expected;
    };
    // Several rows sit one step apart: -1 - INT64_MIN is exactly INT64_MAX, while 0 - INT64_MIN is
    // 2^63, one too many, and clamps to it.
    const Case cases[] = {
        {60, 25, 35},
        {25, 60, -35},
        {INT64_MAX, 0, INT64_MAX},
        {INT64_MIN, 0, INT64_MIN},
        {INT64_MIN, 1, INT64_MIN},
        {0, INT64_MIN, INT64_MAX},
        {-1, INT64_MIN, INT64_MAX},
        {INT64_MAX, -1, INT64_MAX},
        {INT64_MIN, INT64_MAX, INT64_MIN},
        {INT64_MAX, INT64_MIN, INT64_MAX},
        {INT64_MIN, INT64_MIN, 0},
        {-2, INT64_MAX, INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(SubtractClamped(c.a, c.b), c.expected) << c.a << " - " << c.b;
}

}  // namespace int_clamp_test
