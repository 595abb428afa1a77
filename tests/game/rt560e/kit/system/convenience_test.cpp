/*
 * Holds the helper functions to fixed results: random draws, a call counter, rounding and angles,
 * byte reads and scans, text widths and sorts. The random generators keep their state and clock in
 * globals, so their tests share a fixture that sets both, and the expected numbers depend on the
 * exact order of the draws within a test. The call counter and the language are global as well:
 * the counter is reset by hand, and the language is saved and restored by the text width fixture.
 * The other tests mostly run tables of cases, chosen around limits, empty input and text cut
 * short.
 */
#include "game/rt560e/kit/system/convenience/convenience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "game/rt560e/kit/system/language_info.h"

namespace {

// A clock that starts at 5,000,000 microseconds and moves 7 on every read.
int64_t g_ClockValue = 0;
// Returns the value before the step, so the distance from 5,000,000 divided by 7 is the number of
// reads so far. The tests use this to prove how often the clock was read.
int64_t SteppingClock() {
    const int64_t value = g_ClockValue;
    g_ClockValue += 7;
    return value;
}

class RandTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ClockValue = 5000000;
        gSetRandClock(SteppingClock);
        // Starts from an all-zero state, so no draw of an earlier test carries over.
        gSetRandState({});
    }
    void TearDown() override { gSetRandClock(nullptr); }
};

// 64 bits wide because the tables hold both INT_MIN and 4294967295.
struct Draw {
    int64_t n;
    int64_t expected;
};

TEST_F(RandTest, RandFromAKnownStateAndClockGivesTheTable) {
    stcRandState state{};
    state.clockState = 987654321;
    gSetRandState(state);
    gSeedRand(42);
    // The seed's closed form: 42 x 877 + 57377, and so on.
    EXPECT_EQ(gGetRandState().clockPart[0], 94211u);
    EXPECT_EQ(gGetRandState().clockPart[1], 82680424u);
    EXPECT_EQ(gGetRandState().clockPart[2], 3791312505u);
    EXPECT_EQ(gGetRandState().fixedState, 72510789225u);
    // The rows form one chain: each draw moves the state, which is why the range 10 gives 8 and
    // then 6. Adding or moving a row changes the results after it.
    const Draw table[] = {{100, 92}, {6, 0},           {-6, 5},           {0, 0},  {1000, 30},
                          {7, 4},    {INT_MAX, 861772612}, {INT_MIN, 1857761399}, {10, 8}, {10, 6}};
    for (const Draw& draw : table) {
        EXPECT_EQ(gRand(static_cast<int32_t>(draw.n)), draw.expected) << "gRand(" << draw.n << ")";
    }
    // Two clock reads per draw, the draw of 0 included.
    EXPECT_EQ(g_ClockValue, 5000140);
    EXPECT_EQ(gGetRandState().clockState, 7022009408052438003u);
}

TEST_F(RandTest, RandFixedFromASeedGivesTheTableWhateverTheClock) {
    gSeedRandFixed(0x1234);
    // The range is unsigned here, so 4294967295 is a real upper limit and not -1.
    const Draw table[] = {{100, 78}, {6, 3}, {0, 0}, {1000, 171}, {7, 5}, {4294967295, 2507166911}, {10, 2}, {10, 9},
                          {3, 0}};
    for (const Draw& draw : table) {
        EXPECT_EQ(gRandFixed(static_cast<uint32_t>(draw.n)), static_cast<uint32_t>(draw.expected))
            << "gRandFixed(" << draw.n << ")";
    }
    // The clock still stands at its start value: not one read was made.
    EXPECT_EQ(g_ClockValue, 5000000);
}

TEST_F(RandTest, SingleStepsAndTheirZeroCases) {
    stcRandState state{};
    state.clockState = 1;
    state.fixedState = 2;
    gSetRandState(state);
    EXPECT_EQ(gRandClock(100), 77u);
    // 0 advances nothing.
    EXPECT_EQ(gRandClock(0), 0u);
    EXPECT_EQ(gRandClock(1000), 136u);
    // The last draw is the remainder of this state: 4390769136 modulo 1000 is 136. The fixed state
    // below ends in 905 in the same way.
    EXPECT_EQ(gGetRandState().clockState, 4390769136u);
    EXPECT_EQ(gRandFixedStep(100), 31u);
    // 0 still advances the fixed state.
    EXPECT_EQ(gRandFixedStep(0), 0u);
    EXPECT_EQ(gRandFixedStep(1000), 905u);
    EXPECT_EQ(gGetRandState().fixedState, 45529743905u);
}

TEST_F(RandTest, SeedRandMovesTheStateTheFixedGeneratorChainsFrom) {
    gSeedRandFixed(7);
    EXPECT_EQ(gRandFixed(1000), 537u);
    EXPECT_EQ(gRandFixed(1000), 451u);
    gSeedRandFixed(7);
    EXPECT_EQ(gRandFixed(1000), 537u);
    // The second draw would have been 451, as above. Seeding the other generator in between turns
    // it into 450, so code that needs a repeatable fixed sequence must not call gSeedRand in the
    // middle of it.
    gSeedRand(99);
    EXPECT_EQ(gRandFixed(1000), 450u);
}

TEST_F(RandTest, RandStaysInRangeForEveryRange) {
    gSeedRand(1);
    // A negative range works by its size, so -100 gives 0 to 99. 0 is left out because no value
    // can be below it.
    for (int32_t n : {1, 2, 3, 6, 100, -1, -100, INT_MAX, INT_MIN}) {
        for (int i = 0; i < 50; ++i) {
            const int32_t value = gRand(n);
            EXPECT_GE(value, 0);
            // Widened before the absolute value is taken, since the size of INT_MIN does not fit
            // in 32 bits.
            EXPECT_LT(static_cast<int64_t>(value), std::llabs(static_cast<long long>(n)));
        }
    }
}

TEST(EveryNthCall, AnswersTrueOnEveryNPlusFirstCall) {
    // The counter is global and outlives a test, so it has to start from a known point.
    gResetEveryNthCall();
    std::vector<int> trueCalls;
    for (int call = 1; call <= 93; ++call) {
        if (gEveryNthCall(30)) trueCalls.push_back(call);
    }
    // With n = 30 the answer is true once in 31 calls: 31, 62, 93.
    EXPECT_EQ(trueCalls, (std::vector<int>{31, 62, 93}));
    gResetEveryNthCall();
    EXPECT_TRUE(gEveryNthCall(0));
    // n + 1 does not fit in an int32_t here, and the answer must still be false.
    EXPECT_FALSE(gEveryNthCall(INT_MAX));
}

TEST(NumbersAndAngles, RoundingAndWrapping) {
    struct Round {
        float x;
        int32_t expected;
    };
    // Halves round away from zero on both sides. Values beyond the int range stop at its ends, and
    // NaN gives 0.
    for (const Round& c : {Round{2.5f, 3}, Round{-2.5f, -3}, Round{-2.4f, -2}, Round{2.49f, 2}, Round{0.0f, 0},
                           Round{1e20f, INT_MAX}, Round{-1e20f, INT_MIN}, Round{NAN, 0}}) {
        EXPECT_EQ(gRoundToInt(c.x), c.expected) << c.x;
    }
    struct Wrap {
        int32_t degrees;
        int32_t expected;
    };
    // Both 180 and -180 are kept as they are: 540 - 360 = 180 and -540 + 360 = -180. Past them the
    // angle wraps, so 190 becomes -170.
    for (const Wrap& c : {Wrap{540, 180}, Wrap{-540, -180}, Wrap{190, -170}, Wrap{-190, 170}, Wrap{360, 0},
                          Wrap{45, 45}}) {
        EXPECT_EQ(gWrapAngle180(c.degrees), c.expected) << c.degrees;
    }
    EXPECT_NEAR(gAtan2Deg(1.0f, 1.0f), 45.0f, 1e-4f);
    // Shows the argument order: y comes first, so y = -1 with x = 0 points straight down.
    EXPECT_NEAR(gAtan2Deg(-1.0f, 0.0f), -90.0f, 1e-4f);
}

TEST(NumbersAndAngles, RotateByEulerFollowsTheOrderAndSkipsZeroAngles) {
    // A quarter turn in radians.
    const float half = 1.5707964f;
    const float v[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    struct Case {
        float angles[3];
        int32_t order;
        float expected[4];
    };
    // Row vectors: X by +90 maps y to z, Y by +90 maps x to -z, Z by +90 maps
    // x to y.
    const Case cases[] = {
        {{0.0f, 0.0f, half}, 2, {0.0f, 1.0f, 0.0f, 1.0f}},
        {{0.0f, half, 0.0f}, 2, {0.0f, 0.0f, -1.0f, 1.0f}},
        // Z then X: x -> y -> z.
        {{half, 0.0f, half}, 0, {0.0f, 0.0f, 1.0f, 1.0f}},
        // X then Z: x stays, then -> y.
        {{half, 0.0f, half}, 2, {0.0f, 1.0f, 0.0f, 1.0f}},
        // Any other order turns about X three times: x stays.
        {{half, half, half}, 9, {1.0f, 0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, 0.0f}, 1, {1.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        float out[4];
        gRotateByEuler(v, c.angles, c.order, out);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << "order " << c.order << " " << i;
    }
    // The same array is input and output, so all components must be read before the first is
    // written. Y turns into z.
    float inPlace[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float aboutX[3] = {half, 0.0f, 0.0f};
    gRotateByEuler(inPlace, aboutX, 2, inPlace);
    EXPECT_NEAR(inPlace[2], 1.0f, 1e-5f);
    // A null output is reported and nothing is written.
    gRotateByEuler(v, aboutX, 2, nullptr);
}

TEST(NumbersAndAngles, FormatInt64) {
    // Just enough for the longest result: 20 characters and the terminator. The returned length
    // leaves the terminator out.
    char buffer[21];
    EXPECT_EQ(gFormatInt64(buffer, INT64_MIN), 20);
    EXPECT_STREQ(buffer, "-9223372036854775808");
    EXPECT_EQ(gFormatInt64(buffer, 0), 1);
    EXPECT_STREQ(buffer, "0");
}

TEST(Bytes, LittleEndianReadsAndTheWriter) {
    const uint8_t bytes[10] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    // Starts at an odd offset: the reads must not depend on alignment.
    EXPECT_EQ(gReadU32LE(bytes + 1), 0x05040302u);
    EXPECT_EQ(gReadU16LE(bytes + 3), 0x0504u);
    EXPECT_EQ(gReadUIntLE(bytes, 3), 0x030201u);
    EXPECT_EQ(gReadUIntLE(bytes, 0), 0u);
    EXPECT_EQ(gReadUIntLE(bytes, -2), 0u);
    EXPECT_EQ(gReadUIntLE(bytes, 8), 0x0807060504030201u);
    // Counts above 8 read 8 bytes, the most the result can hold; 0 and negative counts read
    // nothing and give 0.
    EXPECT_EQ(gReadUIntLE(bytes, 10), 0x0807060504030201u);
    uint8_t out[2];
    gWriteU16LE(out, 0x1234);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    // The high byte is the value / 256 truncated toward zero.
    gWriteU16LE(out, -1);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x00);
    // -512 / 256 is exactly -2, so the high byte is 0xFE.
    gWriteU16LE(out, -512);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0xFE);
}

TEST(Bytes, ScannersStopAtTheirEnd) {
    // The byte after the end is the one sought: it must not be found.
    const uint8_t text[] = {'a', 'b', 0x0D, 'c', 0x0D, 0x0A, 'x', 0x0A};
    // Leaves the last 0x0A outside the range.
    const uint8_t* end = text + 7;
    EXPECT_EQ(gSkipPastByte(text, end, 0x0D), text + 3);
    // The match is the last byte of the range, so the result equals the end and must not be read
    // through without a check.
    EXPECT_EQ(gSkipPastByte(text, end, 'x'), text + 7);
    EXPECT_EQ(gSkipPastByte(text, end, 0x0A), text + 6);
    EXPECT_EQ(gSkipPastByte(text + 6, end, 0x0A), nullptr);
    EXPECT_EQ(gSkipPastByte(text, text, 'a'), nullptr);
    // The first 0x0D is followed by 'c' and is passed over; the pair at offsets 4 and 5 gives
    // offset 6.
    EXPECT_EQ(gSkipPastBytePair(text, end, 0x0D, 0x0A), text + 6);
    // A pair whose second byte lies past the end is not found.
    EXPECT_EQ(gSkipPastBytePair(text, text + 5, 0x0D, 0x0A), nullptr);
    EXPECT_EQ(gSkipPastBytePair(text, end, 'x', 0x0A), nullptr);
}

TEST(Text, PrefixEquals) {
    // Only the length of the shorter text is compared, so either one may be the prefix, and an
    // empty text matches anything.
    EXPECT_EQ(gStrPrefixEquals("abc", "ab"), 0);
    EXPECT_EQ(gStrPrefixEquals("ab", "abc"), 0);
    EXPECT_EQ(gStrPrefixEquals("", "abc"), 0);
    // The answer is -1 although 'd' sorts after 'c': the sign does not follow strcmp.
    EXPECT_EQ(gStrPrefixEquals("abd", "abc"), -1);
}

TEST(Text, Utf8CharLengthStopsAtTheTerminator) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // The lead byte sets the length, and the bytes after it are then checked. -2 marks a text that
    // starts with a continuation byte; -3 marks a broken character or a lead byte of 0xFE or 0xFF.
    // The old six-byte form is accepted, and an empty text counts as 1.
    const Case cases[] = {
        {"A", 1},
        {"", 1},
        {"\xC3\xA9", 2},
        {"\xE3\x81\x82", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\x80", -2},
        {"\xBF", -2},
        // Cut short by the terminator or another byte.
        {"\xE3\x81", -3},
        {"\xE3", -3},
        {"\xE3\x41\x82", -3},
        {"\xFC\x80\x80\x80\x80\x80", 6},
        {"\xFE\x80", -3},
        {"\xFF", -3},
    };
    for (const Case& c : cases) EXPECT_EQ(gUtf8CharLength(c.text), c.expected) << c.text;
}

class TextWidthTest : public ::testing::Test {
protected:
    void SetUp() override { saved = *gGetLanguageInfo(); }
    void TearDown() override { *gGetLanguageInfo() = saved; }
    stcLanguageInfo saved;
};

TEST_F(TextWidthTest, WidthByLanguage) {
    struct Case {
        uint32_t language;
        const char* text;
        int32_t expected;
    };
    // Languages 3, 4 and 5 count ASCII letters and digits as 2 but the hyphen as 1, so "a-z" is 2
    // + 1 + 2 = 5. The byte order mark counts nothing. Some literals are split because a hex
    // escape would otherwise take the following A and B as further digits.
    const Case cases[] = {
        {0, "AB1", 3},
        {3, "AB1", 6},
        {4, "a-z", 5},
        {5, "9", 2},
        {1, "AB1", 3},
        {0, "\xEF\xBB\xBF", 0},
        {0, "\xEF\xBB\xBF" "AB", 2},
        // Every multi-byte character counts 2, whatever its length.
        {0, "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", 6},
        // A stray byte of 0x80 or above counts nothing.
        {0, "\x80" "A", 1},
        // A character cut short by the terminator ends the text: nothing
        // after the terminator is read.
        {0, "A\xE3\x81", 3},
        {0, "\xF0\x9F", 2},
    };
    for (const Case& c : cases) {
        gSetLanguageInfo(gGetLanguageInfo(), c.language);
        EXPECT_EQ(gTextDisplayWidth(c.text), c.expected) << c.language << " " << c.text;
    }
    EXPECT_EQ(gTextDisplayWidth(nullptr), 0);
}

TEST_F(TextWidthTest, TruncatedCharacterBeforeTheTerminatorReadsNoFurther) {
    // The bytes after the terminator would add to the width if the lead byte
    // carried the scan past it.
    const char text[] = {'\xF8', '\0', 'A', 'B', 'C', 'D', '\0'};
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    EXPECT_EQ(gTextDisplayWidth(text), 2);
}

TEST(Text, CodedTextWidth) {
    // The code C1 takes no width, which leaves 1 each for 'a' and 'b'.
    EXPECT_EQ(gCodedTextWidth("C1ab"), 2);
    EXPECT_EQ(gCodedTextWidth("12-x"), 7);
    EXPECT_EQ(gCodedTextWidth(""), 0);
    // A code cut short by the terminator: nothing after it is read.
    const char text[] = {'a', 'C', '\0', '9', '9', '\0'};
    EXPECT_EQ(gCodedTextWidth(text), 1);
}

template <class T, class Sort>
void CheckSort(Sort sort) {
    // A fixed seed, so a failing case comes back on the next run.
    std::mt19937 random(7);
    for (int size : {0, 1, 2, 3, 5, 16, 100, 1000}) {
        // A spread of 2 allows only five different values and so forces many duplicates; 30000
        // still fits in an int16_t.
        for (int spread : {2, 50, 30000}) {
            std::vector<T> values(static_cast<size_t>(size) + 2);
            std::uniform_int_distribution<int> pick(-spread, spread);
            for (T& value : values) value = static_cast<T>(pick(random));
            // Guards on both sides: the sort touches only v[lo..hi].
            values.front() = 111;
            values.back() = 222;
            std::vector<T> expected = values;
            // The reference sort leaves out the first and last element, so a guard that moved or
            // changed shows in the comparison.
            std::sort(expected.begin() + 1, expected.end() - 1);
            sort(values.data(), 1, size);
            EXPECT_EQ(values, expected) << "size " << size << " spread " << spread;
        }
    }
    // Sorted and reversed input are the classic bad cases for a quicksort's choice of pivot. No
    // guards here: index 5 is the last element.
    std::vector<T> sorted = {1, 2, 3, 4, 5, 6};
    sort(sorted.data(), 0, 5);
    EXPECT_EQ(sorted, (std::vector<T>{1, 2, 3, 4, 5, 6}));
    std::vector<T> reversed = {6, 5, 4, 3, 2, 1};
    sort(reversed.data(), 0, 5);
    EXPECT_EQ(reversed, (std::vector<T>{1, 2, 3, 4, 5, 6}));
}

TEST(Sorting, QuicksortsSortTheirRangeOnly) {
    CheckSort<int16_t>(gSortShorts);
    CheckSort<int32_t>(gSortInts);
    int16_t a = 1, b = 2;
    gSwapShort(&a, &b);
    EXPECT_EQ(a, 2);
    int32_t c = 3, d = 4;
    gSwapInt(&c, &d);
    EXPECT_EQ(d, 3);
}

}  // namespace
