/*
 * Runs gCopyText against three bounds at once: the buffer's size, a byte limit and the length of
 * the source field. The rows further down fill TextCopyCase, and one parameterised test makes the
 * copy into an oversized buffer while stderr is captured, then compares the text, the returned
 * length, the log and the bytes up to and just past the target's end. A further test covers a null
 * source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/rt560e/records/game/text_copy.h"

namespace {

struct TextCopyCase {
    const char* label;
    std::string text;
    size_t targetSize;
    size_t max;
    size_t textSize;
    std::string expected;
    // True when the text is longer than max, as 63 bytes against 62; a cut made by the buffer's
    // end or by textSize is expected to stay out of the log.
    bool reported;
};

class TextCopy : public ::testing::TestWithParam<TextCopyCase> {};

TEST_P(TextCopy, KeepsTheFieldsLimitAndTheBuffersEnd) {
    const TextCopyCase& c = GetParam();
    // Must stay larger than the biggest targetSize, 128 here, because the byte at targetSize
    // itself is read back.
    char buffer[200];
    std::memset(buffer, 'x', sizeof buffer);
    testing::internal::CaptureStderr();
    const size_t copied = gCopyText(buffer, c.targetSize, c.text.c_str(), c.max, c.textSize);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(buffer), c.expected);
    // The result is the number of bytes stored, not the source's length: 130 bytes under a limit
    // of 126 give 126.
    EXPECT_EQ(copied, c.expected.size());
    EXPECT_EQ(log.find("max > len") != std::string::npos, c.reported) << log;
    if (c.reported) {
        EXPECT_NE(log.find("rt560gamedefine"), std::string::npos) << log;
    }
    // The rest of the buffer is zero, the byte after it untouched.
    for (size_t i = copied; i < c.targetSize; ++i) EXPECT_EQ(buffer[i], '\0') << i;
    EXPECT_EQ(buffer[c.targetSize], 'x');
}

const std::string k62(62, 'a');
const std::string k63(63, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCopy,
    ::testing::Values(TextCopyCase{"short", "Name", 64, 62, kTextUnbounded, "Name", false},
                      TextCopyCase{"at the limit", k62, 64, 62, kTextUnbounded, k62, false},
                      TextCopyCase{"past the limit", k63, 64, 62, kTextUnbounded, k63.substr(0, 62), true},
                      TextCopyCase{"message line", std::string(130, 'm'), 128, 126, kTextUnbounded,
                                   std::string(126, 'm'), true},
                      // A limit larger than the buffer: cut at the buffer's end.
                      TextCopyCase{"small buffer", "abcdefghij", 5, 62, kTextUnbounded, "abcd", false},
                      // A row field without a terminator ends with the field.
                      TextCopyCase{"bounded field", "abcdefghij", 64, 62, 6, "abcdef", false},
                      TextCopyCase{"empty", "", 16, 62, kTextUnbounded, "", false},
                      // A cut never splits a character: a two-byte one that would
                      // straddle the limit or the buffer's end is left out whole.
                      TextCopyCase{"character over the limit", std::string(61, 'a') + "\xC3\xA9", 64, 62,
                                   kTextUnbounded, std::string(61, 'a'), true},
                      TextCopyCase{"character at the limit", std::string(60, 'a') + "\xC3\xA9", 64, 62,
                                   kTextUnbounded, std::string(60, 'a') + "\xC3\xA9", false},
                      TextCopyCase{"character over the buffer", "abc\xE2\x82\xAC", 5, 62, kTextUnbounded, "abc",
                                   false}),
    [](const ::testing::TestParamInfo<TextCopyCase>& info) {
        // Test names may hold only letters, digits and underscores, so "at the limit" becomes
        // at_the_limit.
        std::string name = info.param.label;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(TextCopyNull, CopiesAnEmptyText) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // With max and textSize left at their defaults, null yields length 0 and the whole target is
    // zeroed.
    EXPECT_EQ(gCopyText(buffer, sizeof buffer, nullptr), 0u);
    for (char ch : buffer) EXPECT_EQ(ch, '\0');
}

}  // namespace
