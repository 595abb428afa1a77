/*
 * Runs one table of inputs through the clamping float-to-integer conversion for three target
 * types, then adds single checks for double inputs and an 8-bit target. Each row carries its own
 * expected value per type, because the same input can fit one type and clamp in another.
 */
#include "core/float_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using Zant::Core::TruncateClamped;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Inside the range the conversion truncates toward zero; past either end it
// gives that end, and NaN gives 0 (a plain conversion would be undefined).
TEST(TruncateClamped, TruncatesInsideTheRangeAndClampsOutside) {
    struct Case {
        float value;
        int64_t asInt64;
        int32_t asInt32;
        uint32_t asUint32;
    };
    // The large values sit on either side of each limit. 2147483520 is 2^31 - 128, the largest
    // float below 2^31, so int32_t still holds it, while 2147483648 is 2^31 and clamps.
    const Case cases[] = {
        {0.0f, 0, 0, 0},
        {254.9f, 254, 254, 254},
        {-1.5f, -1, -1, 0},
        {-0.9f, 0, 0, 0},
        {3.0e9f, 3000000000, INT32_MAX, 3000000000u},
        {-3.0e9f, -3000000000, INT32_MIN, 0},
        {2147483520.0f, 2147483520, 2147483520, 2147483520u},
        {2147483648.0f, 2147483648, INT32_MAX, 2147483648u},
        {4294967040.0f, 4294967040, INT32_MAX, 4294967040u},
        {4294967296.0f, 4294967296, INT32_MAX, UINT32_MAX},
        {4.04e31f, INT64_MAX, INT32_MAX, UINT32_MAX},
        {-4.04e31f, INT64_MIN, INT32_MIN, 0},
        {9.2233720e18f, INT64_MAX, INT32_MAX, UINT32_MAX},
        {-9.2233720e18f, INT64_MIN, INT32_MIN, 0},
        {kInf, INT64_MAX, INT32_MAX, UINT32_MAX},
        {-kInf, INT64_MIN, INT32_MIN, 0},
        {kNaN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncateClamped<int64_t>(c.value), c.asInt64);
        EXPECT_EQ(TruncateClamped<int32_t>(c.value), c.asInt32);
        EXPECT_EQ(TruncateClamped<uint32_t>(c.value), c.asUint32);
    }
    // These are doubles because a float cannot hold 2147483647.9: it would round to 2^31 and test
    // clamping instead of truncation.
    EXPECT_EQ(TruncateClamped<int32_t>(-2147483648.0), INT32_MIN);
    EXPECT_EQ(TruncateClamped<int32_t>(2147483647.9), INT32_MAX);
    EXPECT_EQ(TruncateClamped<uint8_t>(300.0f), 255);
}

}  // namespace
