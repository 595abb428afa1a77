// UTF-8 to 16-bit units, the final form of an initial consonant and the
// composition of a syllable from its jamo.

#include "game/rt560e/rules/gamefuncs/hangul.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace hangul_test {

// Bad input gives 0 for the whole text, even after good characters, as in the case cut short
// behind an a. EA B0 80 decodes to 0xA000 + 0xC00 = 0xAC00. Some literals are split because a
// following a would be read as part of the hex escape.
TEST(Hangul, Utf8DecodesToUnits) {
    const struct {
        const char* name;
        std::string text;
        int32_t max;
        int32_t count;
        uint16_t first;
    } cases[] = {
        {"ASCII", "Ab", 8, 2, 'A'},
        {"two bytes", "\xC3\xA9x", 8, 2, 0xE9},
        {"three bytes", "\xEA\xB0\x80", 8, 1, 0xAC00},
        {"four bytes become U+FF1F", "\xF0\x9F\x98\x80" "a", 8, 2, 0xFF1F},
        {"the mark is skipped", "\xEF\xBB\xBF" "Z", 8, 1, 'Z'},
        {"max stops it", "abcdef", 2, 2, 'a'},
        {"a continuation byte cannot start", "\x80" "a", 8, 0, 0},
        {"0xFE cannot start", "\xFE", 8, 0, 0},
        {"cut short", "a\xEA\xB0", 8, 0, 0},
        {"overlong", "\xC0\x80", 8, 0, 0},
        {"a surrogate", "\xED\xA0\x80", 8, 0, 0},
        {"empty", "", 8, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t out[8] = {};
        EXPECT_EQ(gUtf8ToUtf16(out, c.max, c.text.data(), static_cast<int32_t>(c.text.size())), c.count);
        // The first unit is compared only when something was decoded.
        if (c.count > 0) {
            EXPECT_EQ(out[0], c.first);
        }
    }
    EXPECT_EQ(gUtf8ToUtf16(nullptr, 0, "abc", 3), 3) << "without out every character counts";
    EXPECT_EQ(gUtf8ToUtf16(nullptr, 0, nullptr, 3), 0);
}

// Initials without a final form give 0, and so do vowels and letters; a code that is already a
// final comes back unchanged.
TEST(Hangul, InitialsTakeTheirFinalForm) {
    const struct {
        int32_t code, final;
    } cases[] = {{0x1100, 0x11A8}, {0x1102, 0x11AB}, {0x1104, 0}, {0x1108, 0}, {0x110D, 0}, {0x1112, 0x11C2},
                 {0x11AA, 0x11AA}, {0x11C2, 0x11C2}, {0x1161, 0}, {'A', 0}};
    for (const auto& c : cases) EXPECT_EQ(gHangulInitialToFinal(c.code), c.final) << std::hex << c.code;
}

// With vowel 0 and final 4 after the first initial, the syllable is 0xAC00 + 4 = 0xAC04, written
// EA B0 84.
TEST(Hangul, JamoComposeIntoAZeroedBuffer) {
    const struct {
        uint16_t initial, medial, final;
        const char* utf8;
    } cases[] = {
        {0x1100, 0x1161, 0, "\xEA\xB0\x80"},        // ga
        {0x1100, 0x1161, 0x11AB, "\xEA\xB0\x84"},   // gan
        {0x1112, 0x1175, 0x11C2, "\xED\x9E\xA3"},   // the last syllable
        {0x1100, 0, 0, "\xE1\x84\x80"},             // a lone initial
        {0, 0x1161, 0, ""},                         // no initial
        {0x1100, 0x1160, 0, ""},                    // the vowel filler composes nothing
    };
    for (const auto& c : cases) {
        // Three bytes for the syllable and a zero to end it. Starting from zeros also makes a case
        // that composes nothing read as an empty string.
        char out[4] = {0, 0, 0, 0};
        gComposeHangul(c.initial, c.medial, c.final, out);
        EXPECT_STREQ(out, c.utf8);
    }
    char out[4] = {0, 0, 0, 0};
    // The same syllable from jamo given as UTF-8, where an empty final means none.
    gComposeHangulUtf8("\xE1\x84\x80", "\xE1\x85\xA1", "", out);
    EXPECT_STREQ(out, "\xEA\xB0\x80");
}

}  // namespace hangul_test
