/*
 * Checks the UTF-8 and UTF-16 conversions for round trips, malformed input and small buffers.
 * Capacities include the terminator, while the returned counts leave it out.
 */
#include "core/text/utf.h"

#include <gtest/gtest.h>

#include <string>

using Zant::Core::Utf16ToUtf8;
using Zant::Core::Utf8ToUtf16;

TEST(Utf, RoundTripsBmpAndSupplementaryCharacters) {
    const char* texts[] = {"Game is already running.", "ゲームは既に起動しています。", "A\xF0\x9F\x98\x80Z", ""};
    for (const char* text : texts) {
        char16_t wide[128];
        char back[256];
        Utf8ToUtf16(text, wide, 128);
        Utf16ToUtf8(wide, back, sizeof back);
        EXPECT_STREQ(back, text);
    }
    char16_t wide[8];
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80", wide, 8), 2u);  // a surrogate pair
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, go onto 0xD800 and its lower ten,
    // 0x200, onto 0xDC00.
    EXPECT_EQ(wide[0], 0xD83D);
    EXPECT_EQ(wide[1], 0xDE00);
}

TEST(Utf, ReplacesInvalidSequences) {
    struct Case {
        const char* input;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\xC3", u"\uFFFD"},               // truncated at the end of the text
        {"\xC0\xAF", u"\uFFFD"},           // overlong form
        {"\xED\xA0\x80", u"\uFFFD"},       // encoded surrogate
        {"\xFFx", u"\uFFFDx"},             // invalid lead byte
    };
    for (const Case& c : cases) {
        char16_t wide[16];
        Utf8ToUtf16(c.input, wide, 16);
        EXPECT_EQ(std::u16string(wide), c.expected) << c.input;
    }
}

TEST(Utf, CutsToCapacityWithoutSplittingAPair) {
    char16_t wide[3];
    EXPECT_EQ(Utf8ToUtf16("a\xF0\x9F\x98\x80", wide, 3), 1u);  // the pair does not fit beside 'a'
    EXPECT_EQ(wide[1], u'\0');
    char narrow[4];
    const char16_t source[] = u"aé€";
    // 'a' takes one byte, 'é' two and the terminator one, which fills all 4.
    EXPECT_EQ(Utf16ToUtf8(source, narrow, sizeof narrow), 3u);  // "aé", not half of '€'
    EXPECT_STREQ(narrow, "a\xC3\xA9");
}
