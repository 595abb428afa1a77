/*
 * Checks the message formatter, which fills printf-like formats from typed values and leaves what
 * it cannot fill standing as text. The table cases go through gFormatMessage, which takes an array
 * of values and a count, with a buffer large enough for each result. The remaining tests mostly
 * use gFormatMessageV, which takes the values inline, and look at small buffers, cuts inside UTF-8
 * text and the accepted argument types.
 */
#include "game/rt560e/records/game/message_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct FormatCase {
    const char* name;
    const char* format;
    std::vector<stcFormatArg> args;
    std::string out;
};

class MessageFormat : public ::testing::TestWithParam<FormatCase> {};

// The returned count is the number of bytes written without the terminator, so it must equal the
// length of the expected text.
TEST_P(MessageFormat, FillsOnlyWhatIsSupplied) {
    const FormatCase& c = GetParam();
    char out[128];
    const int32_t n =
        gFormatMessage(out, sizeof out, c.format, c.args.data(), static_cast<int32_t>(c.args.size()));
    EXPECT_EQ(std::string(out), c.out);
    EXPECT_EQ(n, static_cast<int32_t>(c.out.size()));
}

using A = stcFormatArg;
// A conversion that is unknown or of the wrong kind is copied as it stands and uses up no value:
// in "%d then %s" with only "Bo", the %d stays and %s still gets "Bo". %d keeps the low 32 bits,
// so 4294967297 (2^32 + 1) prints as 1.
const FormatCase kCases[] = {
    {"Plain", "no conversions", {}, "no conversions"},
    {"TextAndNumber", "%s got %d", {A::Text("Ada"), A::Number(12)}, "Ada got 12"},
    {"MissingValuesStay", "%s got %d", {A::Text("Ada")}, "Ada got %d"},
    {"NoValuesAtAll", "%s %d %x %n %p", {}, "%s %d %x %n %p"},
    {"UnknownConversionsStay", "%x%n%p%f%d", {A::Number(7)}, "%x%n%p%f7"},
    {"KindMismatchStaysAndKeepsTheValue", "%d then %s", {A::Text("Bo")}, "%d then Bo"},
    {"PercentPercent", "100%% sure %d", {A::Number(3)}, "100% sure 3"},
    {"TrailingPercent", "50%", {}, "50%"},
    {"TrailingWidth", "at %12", {A::Number(1)}, "at %12"},
    {"NullTextIsEmpty", "[%s]", {A::Text(nullptr)}, "[]"},
    {"Negative", "%d", {A::Number(-42)}, "-42"},
    {"IntTruncatesTo32Bits", "%d", {A::Number(4294967297LL)}, "1"},
    {"LongLong", "%lld", {A::Number(-9223372036854775807LL - 1)}, "-9223372036854775808"},
    {"Unsigned", "%u %llu", {A::Number(-1), A::Number(-1)}, "4294967295 18446744073709551615"},
    {"Widths", "[%5d][%-5d][%05d][%4s][%-4s]",
     {A::Number(42), A::Number(42), A::Number(-42), A::Text("ab"), A::Text("ab")}, "[   42][42   ][-0042][  ab][ab  ]"},
    {"FlaggedConversionWithoutValueStays", "[%5d|%-3d|%03d]", {A::Number(2), A::Number(3)}, "[    2|3  |%03d]"},
    {"HugeWidthIsText", "%99999d", {A::Number(1)}, "%99999d"},
    {"TripleL", "%llld", {A::Number(1)}, "%llld"},
    {"ExtraValuesUnused", "%d", {A::Number(1), A::Number(2)}, "1"},
};
// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MessageFormat, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageFormatBounds, StaysInItsBuffer) {
    char out[16];
    std::memset(out, '#', sizeof out);
    // Size 6 leaves five bytes for text and one for the terminator, so "alpha" just fits and the
    // rest is dropped. The count is what was written, not what the full text would need.
    EXPECT_EQ(gFormatMessageV(out, 6, "%s and %s", "alpha", "beta"), 5);
    EXPECT_STREQ(out, "alpha");
    EXPECT_EQ(out[6], '#');

    std::memset(out, '#', sizeof out);
    // A size of 1 has room for the terminator alone.
    EXPECT_EQ(gFormatMessageV(out, 1, "%d", 12345), 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], '#');

    EXPECT_EQ(gFormatMessageV(nullptr, 10, "%d", 1), 0);
    std::memset(out, '#', sizeof out);
    // With size 0 not even a terminator may be written, so the first byte keeps its filler.
    EXPECT_EQ(gFormatMessageV(out, 0, "%d", 1), 0);
    EXPECT_EQ(out[0], '#');

    EXPECT_EQ(gFormatMessage(out, sizeof out, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(out, "");

    // A wide padding is cut at the buffer too.
    std::memset(out, '#', sizeof out);
    // 200 is still taken as a width, unlike 99999 in the table. The number would follow 199
    // spaces, so the seven bytes that fit are all padding.
    gFormatMessageV(out, 8, "%200d", 1);
    EXPECT_EQ(std::string(out), std::string(7, ' '));
    EXPECT_EQ(out[8], '#');
}

TEST(MessageFormatBounds, NeverCutsAUtf8CharacterInTwo) {
    // "é" is two bytes, "あ" three.
    const struct {
        // The size includes the terminator. Size 3 has room for "a" and one byte more, half of
        // "é", so only "a" is kept; the whole six-byte text needs size 7.
        size_t size;
        const char* out;
    } cases[] = {{2, "a"}, {3, "a"}, {4, "a\xC3\xA9"}, {5, "a\xC3\xA9"}, {6, "a\xC3\xA9"}, {7, "a\xC3\xA9\xE3\x81\x82"}};
    for (const auto& c : cases) {
        char out[16];
        gFormatMessageV(out, c.size, "a%s", "\xC3\xA9\xE3\x81\x82");
        EXPECT_STREQ(out, c.out) << c.size;
    }
}

TEST(MessageFormatInline, TakesTextsAndIntegers) {
    char out[64];
    const char* name = "Cyd";
    char mutableName[] = "Dee";
    const uint16_t small = 7;
    const int64_t big = 12345678901LL;
    // Literals, a writable char array, a 16-bit and a 64-bit integer are all accepted directly.
    // The last is beyond 32 bits and so needs %lld.
    gFormatMessageV(out, sizeof out, "%s %s %d %lld", name, mutableName, small, big);
    EXPECT_STREQ(out, "Cyd Dee 7 12345678901");
}

}  // namespace
