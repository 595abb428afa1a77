#include "game/wrap/tisk/common/tov_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test starts from the program's initial state and leaves it so.
class RandomTest : public testing::Test {
protected:
    void SetUp() override { tovSetRandState(1); }
    void TearDown() override { tovSetRandState(1); }
};

// The generator written out with 128-bit arithmetic, to check the 64-bit wrap.
uint64_t Step(uint64_t state) {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(state) * 214013u + 2531011u) % (static_cast<unsigned __int128>(1) << 64));
}

TEST_F(RandomTest, TheFirstStepFromOneGivesZeroForEveryRange) {
    EXPECT_EQ(tovGetRandState(), 1u);
    EXPECT_EQ(tovRand(7), 0u);
    EXPECT_EQ(tovGetRandState(), 2745024u);
    for (uint32_t n : {1u, 2u, 1000u, 0xFFFFFFFFu}) {
        tovSetRandState(1);
        EXPECT_EQ(tovRand(n), 0u) << n;
    }
}

TEST_F(RandomTest, RangeZeroNeitherAdvancesNorDraws) {
    tovSetRandState(0x123456789ABCDEFull);
    EXPECT_EQ(tovRand(0), 0u);
    EXPECT_EQ(tovGetRandState(), 0x123456789ABCDEFull);
}

TEST_F(RandomTest, StepsUseFull64BitArithmetic) {
    uint64_t expected = 0xFEDCBA9876543210ull;
    tovSetRandState(expected);
    for (int i = 0; i < 1000; ++i) {
        expected = Step(expected);
        ASSERT_EQ(tovRandNext(), static_cast<uint32_t>(expected >> 32)) << i;
        ASSERT_EQ(tovGetRandState(), expected) << i;
    }
    expected = Step(expected);
    EXPECT_EQ(tovRand(1000), static_cast<uint32_t>(expected >> 32) % 1000u);
}

TEST_F(RandomTest, SettingTheStateReplaysTheSequence) {
    tovSetRandState(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 20; ++i) first.push_back(i % 2 ? tovRand(100) : tovRandNext());
    const float range = tovRandRange(-1.0f, 1.0f);
    tovSetRandState(42);
    std::vector<uint32_t> again;
    for (int i = 0; i < 20; ++i) again.push_back(i % 2 ? tovRand(100) : tovRandNext());
    EXPECT_EQ(first, again);
    EXPECT_EQ(tovRandRange(-1.0f, 1.0f), range);
}

TEST_F(RandomTest, RangeScalesTheOutputInSinglePrecision) {
    // The state whose next output is r: any state s with (s * a + c) >> 32 == r.
    struct Case {
        uint64_t state;
        float lo;
        float hi;
    } cases[] = {{1, 2.0f, 5.0f}, {0xFEDCBA9876543210ull, -3.0f, 3.0f}, {77, 10.0f, 10.0f}};
    for (const Case& c : cases) {
        tovSetRandState(c.state);
        const uint32_t r = static_cast<uint32_t>(Step(c.state) >> 32);
        const float product = (c.hi - c.lo) * static_cast<float>(r);
        EXPECT_EQ(tovRandRange(c.lo, c.hi), c.lo + product * 0x1p-32f);
    }
    // An output close to 2^32 rounds up to 2^32 as a float, so the result
    // reaches hi. The state before it: (target - c) / a modulo 2^64.
    uint64_t inverse = 214013;
    for (int i = 0; i < 6; ++i) inverse *= 2 - 214013 * inverse;
    const uint64_t state = (0xFFFFFFF000000000ull - 2531011u) * inverse;
    ASSERT_EQ(Step(state) >> 32, 0xFFFFFFF0u);
    tovSetRandState(state);
    EXPECT_EQ(tovRandRange(0.0f, 1.0f), 1.0f);
}

}  // namespace
