/*
 * Checks the conversion of text between Shift-JIS, EUC-JP, UTF-8 and UTF-16, and the two lookup
 * tables between JIS codes and Unicode that it rests on. Decoders move the caller's cursor past
 * what they read and return a code, encoders write a code and move their cursor on, and the string
 * converters and counters work on zero-terminated text and return a number of characters, not
 * bytes. The tables and the three replacement values are state these functions share, so the
 * fixture sets them before and after each test. The first tests pin chosen edge cases; the later
 * ones walk the whole tables and check which codes survive a round trip.
 */
#include "game/wrap/tisk/common/tov_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The tables installed and every replacement at 0, as the game starts.
class CodeTest : public testing::Test {
protected:
    // Sets all five pieces of shared state, so a test may change any of them without undoing it.
    void SetUp() override {
        tovSetCodeTables(g_TovJisToUnicodeTable, g_TovUnicodeToJisTable);
        tovSetJisReplacement(0);
        tovSetUtf8Replacement(0);
        tovSetUtf16Replacement(0);
    }
    // Running the set-up again keeps a test's changes from reaching later tests in the process:
    // SingleLookupsAndSettings, for one, ends with both tables null.
    void TearDown() override { SetUp(); }
};

// Takes the size explicitly so that zeros inside the text are kept; a string built from the
// pointer alone would end at the first one.
std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

// Encodes one code point and returns just the bytes between the buffer's start and the moved
// cursor, so no terminator is needed. Eight bytes are ample, as an encoded character takes at most
// four.
std::string Utf8(char32_t c) {
    char buffer[8] = {};
    char* end = buffer;
    tovUtf8EncodeChar(&end, c);
    return std::string(buffer, end);
}

// ---- the edge table ----------------------------------------------------------------

TEST_F(CodeTest, Utf8ToSjisOfAsciiAndHiragana) {
    char out[16] = {};
    EXPECT_EQ(tovUtf8ToSjis(out, sizeof(out), "ABC"), 3u);
    EXPECT_EQ(std::string(out), "ABC");
    // One character in and one counted, though it is three bytes of UTF-8 and two of Shift-JIS.
    EXPECT_EQ(tovUtf8ToSjis(out, sizeof(out), "\xE3\x81\x82"), 1u);
    EXPECT_EQ(std::string(out), "\x82\xA0");
}

TEST_F(CodeTest, AnUnmappedCharacterEndsTheConversionWhenTheReplacementIsZero) {
    char out[16];
    // The 0x55 fill makes bytes the converter left alone distinguishable from zeros it wrote.
    std::memset(out, 0x55, sizeof(out));
    // U+AC00 has no JIS code.
    EXPECT_EQ(tovUtf8ToSjis(out, sizeof(out), "A\xE3\x81\x82\xEA\xB0\x80" "B"), 2u);
    // One byte for A, two for the hiragana and the terminator make four, so out[4] is the first
    // byte that must still hold the fill.
    EXPECT_EQ(Bytes(out, 4), Bytes("A\x82\xA0\0", 4));
    EXPECT_EQ(out[4], 0x55) << "nothing written after the terminator";
    // With a replacement it goes on.
    tovSetJisReplacement(0x2122);
    // The four characters are A, the hiragana, the replacement and B. The literal is split before
    // B because a hex escape takes in every hex digit that follows it, and B is one.
    EXPECT_EQ(tovUtf8ToSjis(out, sizeof(out), "A\xE3\x81\x82\xEA\xB0\x80" "B"), 4u);
    EXPECT_EQ(std::string(out), "A\x82\xA0\x81\x41" "B");
}

// Capacity includes the terminator: a character is written when it fits together with the
// terminator, otherwise the conversion ends before it.
TEST_F(CodeTest, CapacityKeepsRoomForTheTerminatorAndNeverSplitsACharacter) {
    char out[8];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(tovUtf8ToSjis(out, 0, "ABC"), 0u);
    EXPECT_EQ(out[0], 0x55) << "capacity 0 writes nothing";
    // With room for one byte, the terminator takes it and no character fits.
    EXPECT_EQ(tovUtf8ToSjis(out, 1, "ABC"), 0u);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], 0x55);
    // Two bytes left after "A" cannot take the three bytes of U+3042.
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(tovSjisToUtf8(out, 4, "A\x82\xA0"), 1u);
    EXPECT_EQ(Bytes(out, 3), Bytes("A\0\x55", 3));
    // One byte more is exactly enough: 1 for A, 3 for U+3042 and 1 for the terminator.
    EXPECT_EQ(tovSjisToUtf8(out, 5, "A\x82\xA0"), 2u);
    EXPECT_EQ(std::string(out), "A\xE3\x81\x82");
    // A double-byte character needs both bytes.
    EXPECT_EQ(tovUtf8ToSjis(out, 2, "\xE3\x81\x82"), 0u);
    // Two bytes for the character and one for the terminator; with capacity 2 above, the
    // terminator's byte was the one lacking.
    EXPECT_EQ(tovUtf8ToSjis(out, 3, "\xE3\x81\x82"), 1u);
    // UTF-16 capacities are bytes, the terminator one unit.
    char16_t wide[4];
    std::fill(std::begin(wide), std::end(wide), u'\x5555');
    // One byte is less than a UTF-16 unit, so not even the terminator is written and the fill
    // stays.
    EXPECT_EQ(tovUtf8ToUtf16(wide, 1, "AB"), 0u);
    EXPECT_EQ(wide[0], u'\x5555');
    EXPECT_EQ(tovUtf8ToUtf16(wide, 2, "AB"), 0u);
    EXPECT_EQ(wide[0], u'\0');
    // Five bytes hold two whole units, A and the terminator; the odd byte is of no use and B is
    // dropped.
    EXPECT_EQ(tovUtf8ToUtf16(wide, 5, "AB"), 1u);
    EXPECT_EQ(tovUtf8ToUtf16(wide, 6, "\xF0\x9F\x98\x80"), 1u) << "a surrogate pair and the terminator";
    EXPECT_EQ(tovUtf8ToUtf16(wide, 5, "\xF0\x9F\x98\x80"), 0u) << "the pair is not split";
}

// A valid pair loses the top bit of both bytes, so A4 A2 gives 0x2422, while 8E marks a half-width
// katakana whose code is the second byte alone.
TEST_F(CodeTest, EucDecoding) {
    tovSetJisReplacement(0x2122);
    struct Case {
        const char* bytes;
        uint16_t code;
        // Bytes the cursor must move. Bad input differs here: a lead with a wrong trail (A4 41) is
        // consumed whole, but a byte that cannot start a character (8F, 80) is consumed alone.
        int read;
    } cases[] = {
        {"\x8E\xB1", 0x00B1, 2}, {"\xA4\xA2", 0x2422, 2}, {"\xA4\x41", 0x2122, 2}, {"\x41", 0x41, 1},
        {"\x8F\xA1", 0x2122, 1}, {"\x80", 0x2122, 1},     {"\xFD", 0xFD, 1},       {"\xFC\xFE", 0x7C7E, 2},
    };
    for (const Case& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(tovEucDecodeChar(&cursor), c.code) << c.bytes;
        EXPECT_EQ(cursor - c.bytes, c.read) << c.bytes;
    }
}

// One lead byte covers two rows, and the trail picks the row and the cell. For 82 A0, lead 82
// stands for rows 3 and 4, a trail from 9F up means the even row, and A0 is its cell 2, which
// gives 0x2422. Plane 2 codes carry 0x8000 as well: F1 40 is row 3 cell 1, so 0xA321.
TEST_F(CodeTest, SjisDecodingAndEncodingOfBothPlanes) {
    tovSetJisReplacement(0x2122);
    struct Case {
        const char* bytes;
        uint16_t code;
    } cases[] = {
        {"\x82\xA0", 0x2422}, {"\x81\x40", 0x2121}, {"\x88\x9F", 0x3021}, {"\xEA\xA4", 0x7426},
        {"\xF1\x40", 0xA321}, {"\xF0\x40", 0xA121}, {"\xF0\x9F", 0xA821}, {"\xF4\x9F", 0xEE21},
        {"\xFC\xFC", 0xFE7E}, {"\x87\x40", 0x2D21}, {"\x81\x80", 0x2160}, {"\x81\x7F", 0x2122},
    };
    for (const Case& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(tovSjisDecodeChar(&cursor), c.code) << std::hex << c.code;
        EXPECT_EQ(cursor - c.bytes, 2);
        // 0x2122 here is the replacement for the refused trail 7F. It encodes as 81 41, not as the
        // bytes it came from, so the way back cannot be compared.
        if (c.code == 0x2122) continue;
        char out[2];
        char* end = out;
        tovSjisEncodeChar(&end, c.code);
        EXPECT_EQ(Bytes(out, 2), Bytes(c.bytes, 2)) << std::hex << c.code;
    }
    // The replacement is set to 0x2122, so getting the byte itself back shows that it was accepted
    // as a single-byte code and not replaced.
    for (uint8_t single : {uint8_t(0x41), uint8_t(0xA0), uint8_t(0xDF), uint8_t(0xFD), uint8_t(0xFF)}) {
        const char bytes[2] = {static_cast<char>(single), 0};
        const char* cursor = bytes;
        EXPECT_EQ(tovSjisDecodeChar(&cursor), single);
        EXPECT_EQ(cursor, bytes + 1);
    }
}

// Valid codes are some single bytes and the pairs with both bytes in 0x21 to 0x7E; with 0x8000
// set, just certain rows exist. So 0xA321 passes and 0xA221 does not, though the bytes of both are
// in range.
TEST_F(CodeTest, ValidityOfJisCodes) {
    struct Case {
        uint32_t code;
        bool valid;
    } cases[] = {
        {0x80, false},   {0xE0, false},   {0xA921, false}, {0xA0, true},    {0xA321, true},  {0x00, true},
        {0x7F, true},    {0xDF, true},    {0x2121, true},  {0x7E7E, true},  {0x2120, false}, {0x217F, false},
        {0x7F21, false}, {0xA121, true},  {0xAE21, true},  {0xED21, false},  {0xEE21, true},  {0xFE7E, true},
        {0xA221, false}, {0xB021, false}, {0xEC21, false},
    };
    // One list serves both encodings because the two checks must agree on these codes, even where
    // the encoders differ.
    for (const Case& c : cases) {
        EXPECT_EQ(tovIsValidSjisChar(c.code), c.valid) << std::hex << c.code;
        EXPECT_EQ(tovIsValidEucChar(c.code), c.valid) << std::hex << c.code;
    }
    EXPECT_TRUE(tovIsValidUcs2(0xFFFF));
    EXPECT_FALSE(tovIsValidUcs2(0x10000));
    EXPECT_TRUE(tovIsValidUcs4(0));
    EXPECT_FALSE(tovIsValidUcs4(-1));
    EXPECT_TRUE(tovIsInUnicodeRange(0x10FFFF));
    EXPECT_FALSE(tovIsInUnicodeRange(0x110000));
    // Both ends of the surrogate range and the first value past Unicode.
    for (uint32_t p : {0xD800u, 0xDFFFu, 0x110000u}) {
        EXPECT_FALSE(tovIsValidUtf8Char(p));
        EXPECT_FALSE(tovIsValidUtf16Char(p));
    }
    // 0xD7FF and 0xE000 are the neighbours on either side of the surrogates, so a range check that
    // is off by one fails here.
    for (uint32_t p : {0u, 0xD7FFu, 0xE000u, 0x10FFFFu}) EXPECT_TRUE(tovIsValidUtf16Char(p));
}

TEST_F(CodeTest, Utf16Decoding) {
    tovSetUtf16Replacement(0xFFFD);
    const char16_t lonePair[] = {0xD800, u'A', 0};
    const char16_t* cursor = lonePair;
    EXPECT_EQ(tovUtf16DecodeChar(&cursor), 0xFFFDu);
    // The unit after an unpaired high surrogate is consumed with it, so the A is lost and decoding
    // goes on after it.
    EXPECT_EQ(cursor, lonePair + 2) << "both units read";
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    cursor = pair;
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, from the low ten bits of the two units.
    EXPECT_EQ(tovUtf16DecodeChar(&cursor), 0x1F600u);
    const char16_t low[] = {0xDC00, 0};
    cursor = low;
    EXPECT_EQ(tovUtf16DecodeChar(&cursor), 0xFFFDu);
    // A low surrogate in first place is replaced by itself; the next unit is left for the
    // following call.
    EXPECT_EQ(cursor, low + 1);
}

TEST_F(CodeTest, Utf8DecodingAndEncoding) {
    tovSetUtf8Replacement(0xFFFD);
    // The lead byte decides the length and the trail bytes give their low six bits unchecked: C2
    // 41 becomes (2 << 6) | 1 = 0x81. Refused leads (80, C1, F5) consume one byte, so decoding
    // resumes at the very next one.
    struct Case {
        const char* bytes;
        uint32_t codePoint;
        int read;
    } cases[] = {
        {"\x41", 0x41, 1},         {"\xC2\xB1", 0xB1, 2},  {"\xE3\x81\x82", 0x3042, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4}, {"\xC1\xBF", 0xFFFD, 1}, {"\x80", 0xFFFD, 1},
        {"\xF5\x80", 0xFFFD, 1},   {"\xE0\x80\x80", 0x0, 3},  // overlong forms are not refused
        {"\xED\xA0\x80", 0xD800, 3}, {"\xC2\x41", 0x81, 2},    // nor surrogates, nor a wrong trail
    };
    for (const Case& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(tovUtf8DecodeChar(&cursor), c.codePoint) << c.bytes;
        EXPECT_EQ(cursor - c.bytes, c.read) << c.bytes;
    }
    // Values on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
    // 0x10000. The last two entries cannot be encoded, so the replacement U+FFFD is written.
    struct Encoded {
        uint32_t codePoint;
        const char* bytes;
    } encoded[] = {
        {0x7F, "\x7F"},         {0x80, "\xC2\x80"},         {0x7FF, "\xDF\xBF"},         {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"}, {0xDC00, "\xEF\xBF\xBD"},
    };
    for (const Encoded& e : encoded) EXPECT_EQ(Utf8(e.codePoint), e.bytes) << std::hex << e.codePoint;
    // A replacement is not checked again, yet it never takes more than four bytes.
    tovSetUtf8Replacement(0x7FFFFFFF);
    EXPECT_EQ(Utf8(0x110000).size(), 4u);
}

TEST_F(CodeTest, Utf16Encoding) {
    tovSetUtf16Replacement(0xFFFD);
    char16_t out[2];
    char16_t* end = out;
    // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, go to the first unit and its lower
    // ten, 0x200, to the second.
    tovUtf16EncodeChar(&end, 0x1F600);
    EXPECT_EQ(end - out, 2);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    end = out;
    // A surrogate value is no character of its own, so the replacement takes its place in a single
    // unit.
    tovUtf16EncodeChar(&end, 0xDFFF);
    EXPECT_EQ(end - out, 1);
    EXPECT_EQ(out[0], 0xFFFD);
}

TEST_F(CodeTest, TowardsUtf16AnUnmappedCodeBecomesAZeroUnitAndTheConversionGoesOn) {
    // 0xADF0 in EUC-JP is row 13 cell 80, which stays unmapped; 0xA4A2 is
    // hiragana a.
    char16_t out[8];
    EXPECT_EQ(tovEucToUtf16(out, sizeof(out), "A\xAD\xF0\xA4\xA2"), 3u);
    EXPECT_EQ(out[0], u'A');
    // The zero unit stands in the middle of the text, so a caller has to rely on the returned
    // count of 3; reading up to the first zero would find just A.
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0x3042);
    EXPECT_EQ(out[3], 0);
    char16_t sjis[8];
    EXPECT_EQ(tovSjisToUtf16(sjis, sizeof(sjis), "\x87\x90" "B"), 2u);  // row 13 cell 80
    EXPECT_EQ(sjis[1], u'B');
    // Towards UTF-8 it ends the conversion.
    char bytes[8];
    // The replacement is 0 here, and on this path a zero code counts as the end, so just the A is
    // converted.
    EXPECT_EQ(tovEucToUtf8(bytes, sizeof(bytes), "A\xAD\xF0\xA4\xA2"), 1u);
}

TEST_F(CodeTest, OutOfRangeValuesBetweenUtf8AndUtf16AreWrittenAsTheReplacement) {
    // The UTF-8 decoder lets surrogates and values above 0x10FFFF through;
    // the converter puts the UTF-16 replacement in their place.
    tovSetUtf16Replacement(0xFFFD);
    char16_t wide[8];
    // ED A0 80 decodes to 0xD800 and F4 90 80 80 to 0x110000. Both are replaced, which with A and
    // B makes four characters.
    EXPECT_EQ(tovUtf8ToUtf16(wide, sizeof(wide), "A\xED\xA0\x80\xF4\x90\x80\x80" "B"), 4u);
    EXPECT_EQ(std::u16string(wide), u"A\xFFFD\xFFFD" u"B");
    // Even a replacement of 0 is written, and the conversion goes on.
    tovSetUtf16Replacement(0);
    EXPECT_EQ(tovUtf8ToUtf16(wide, sizeof(wide), "A\xED\xA0\x80" "B"), 3u);
    // The length is given on both sides because the text holds a zero unit; the fourth unit is the
    // terminator.
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"A\0B\0", 4));
    // UTF-16 to UTF-8: a UTF-16 replacement that is itself out of range
    // becomes the UTF-8 replacement.
    tovSetUtf16Replacement(0xDFFF);
    tovSetUtf8Replacement(0x3F);
    const char16_t text[] = {u'A', 0xDC00, u'B', 0};
    char out[8];
    // Two replacements in turn: the lone 0xDC00 decodes to the UTF-16 replacement 0xDFFF, which
    // UTF-8 cannot write, so the encoder puts its own 0x3F, a question mark, there.
    EXPECT_EQ(tovUtf16ToUtf8(out, sizeof(out), text), 3u);
    EXPECT_EQ(std::string(out), "A?B");
}

TEST_F(CodeTest, EucAndSjisConvertIntoEachOther) {
    char sjis[16];
    char euc[16];
    const char* text = "A\xA4\xA2\x8E\xB1\xA1\xA1";  // A, hiragana a, half-width katakana, ideographic space
    // Four characters, but 7 bytes of EUC-JP become 6 of Shift-JIS, because the half-width
    // katakana drops its 8E prefix.
    EXPECT_EQ(tovEucToSjis(sjis, sizeof(sjis), text), 4u);
    EXPECT_EQ(std::string(sjis), "A\x82\xA0\xB1\x81\x40");
    EXPECT_EQ(tovSjisToEuc(euc, sizeof(euc), sjis), 4u);
    EXPECT_EQ(std::string(euc), text);
    // The JIS code passes unchanged: unmapped codes convert too.
    EXPECT_EQ(tovEucToSjis(sjis, sizeof(sjis), "\xB0\xA1"), 1u);
    EXPECT_EQ(std::string(sjis), "\x88\x9F");
}

TEST_F(CodeTest, SingleLookupsAndSettings) {
    // A single lookup returns the default its caller passes and leaves the replacement setting, 0
    // here, out of it.
    EXPECT_EQ(tovUnicodeToJis(0x1F600, 0x2122), 0x2122);
    EXPECT_EQ(tovUnicodeToJis(0x3042, 0), 0x2422);
    EXPECT_EQ(tovUnicodeToJis(0xAC00, 0x12345), 0x2345) << "the default is cut to 16 bits";
    // The JIS code is cut to 16 bits before the lookup, so 0x10021 is read as 0x21 and the default
    // 7 is not used.
    EXPECT_EQ(tovJisToUnicode(0x10021, 7), 0x21u);
    EXPECT_EQ(tovJisToUnicode(0x7521, 7), 7u);  // row 85: unmapped
    // The setters return the value they replace, so a caller can save it and put it back; the
    // first 0 is the fixture's.
    EXPECT_EQ(tovSetJisReplacement(5), 0);
    EXPECT_EQ(tovSetJisReplacement(6), 5);
    EXPECT_EQ(tovSetUtf8Replacement(0xFFFD), 0u);
    EXPECT_EQ(tovSetUtf8Replacement(1), 0xFFFDu);
    EXPECT_EQ(tovSetUtf16Replacement(2), 0u);
    EXPECT_EQ(tovSetUtf16Replacement(3), 2u);
    EXPECT_EQ(tovSwapBytes16(0x1234), 0x3412);
    // Before the tables are installed every code is unmapped.
    tovSetJisReplacement(0);
    // Null is accepted and makes lookups return their default. TearDown installs the real tables
    // again.
    tovSetCodeTables(nullptr, nullptr);
    EXPECT_EQ(tovJisToUnicode(0x2422, 9), 9u);
    EXPECT_EQ(tovUnicodeToJis(0x3042, 9), 9);
    char out[8];
    // With no table and a replacement of 0, the first character already ends the conversion.
    EXPECT_EQ(tovUtf8ToSjis(out, sizeof(out), "\xE3\x81\x82"), 0u);
}

TEST_F(CodeTest, EncodersReplaceCodesTheyCannotWrite) {
    // The replacement must be a code both encoders can write: 0x2122 is 81 41 in Shift-JIS and A1
    // A2 in EUC-JP.
    tovSetJisReplacement(0x2122);
    struct Case {
        uint32_t code;
        const char* sjis;
        const char* euc;
    } cases[] = {
        {0x41, "\x41", "\x41"},
        {0xB1, "\xB1", "\x8E\xB1"},
        {0x2422, "\x82\xA0", "\xA4\xA2"},
        {0x80, "\x81\x41", "\xA1\xA2"},    // a byte no encoding has
        {0xE5, "\x81\x41", "\xA1\xA2"},
        {0xA921, "\x81\x41", "\xA1\xA2"},  // plane 2 has no row 9
        {0xA321, "\xF1\x40", "\xA3\xA1"},  // plane 2 in EUC-JP loses its mark
    };
    for (const Case& c : cases) {
        char out[4] = {};
        char* end = out;
        tovSjisEncodeChar(&end, c.code);
        EXPECT_EQ(std::string(out, end), c.sjis) << std::hex << c.code;
        // The buffer is used again without clearing, which is harmless as the string below is cut
        // at the cursor.
        end = out;
        // For 0xA321 this writes A3 A1, the same bytes as for 0x2321, so the plane cannot be
        // recovered from EUC-JP.
        tovEucEncodeChar(&end, c.code);
        EXPECT_EQ(std::string(out, end), c.euc) << std::hex << c.code;
    }
}

// The counters count decoded characters, not bytes, until a decoder yields 0, whether that comes
// from the terminator or from a replacement of 0.
TEST_F(CodeTest, CountersStopAtTheFirstZeroValue) {
    EXPECT_EQ(tovSjisLength("A\x82\xA0" "B"), 3u);
    EXPECT_EQ(tovSjisLength("A\x80" "B"), 1u) << "an invalid byte ends the count while the replacement is 0";
    tovSetJisReplacement(0x2122);
    // With a replacement other than 0 the same invalid byte counts as one character and the B is
    // reached.
    EXPECT_EQ(tovSjisLength("A\x80" "B"), 3u);
    EXPECT_EQ(tovUtf8Length("A\xE3\x81\x82\xF0\x9F\x98\x80"), 3u);
    // The UTF-8 replacement is a separate setting and still 0, so the refused FF ends the count
    // after A.
    EXPECT_EQ(tovUtf8Length("A\xFF" "B"), 1u);
    const char16_t wide[] = {u'A', 0xD83D, 0xDE00, u'B', 0};
    // The surrogate pair counts once, so four units make three characters.
    EXPECT_EQ(tovUtf16Length(wide), 3u);
    EXPECT_EQ(tovUtf8Length(""), 0u);
}

// ---- input cut by its terminator ---------------------------------------------------

TEST_F(CodeTest, ASequenceCutByTheTerminatorStopsThere) {
    struct Case {
        const char* what;
        std::string bytes;  // the text, its terminator, then bytes that must never be read
        // The common signature for the table; the EUC and Shift-JIS decoders are fitted to it by
        // lambdas.
        uint32_t (*decode)(const char**);
    } cases[] = {
        {"EUC lead", Bytes("\xA4\0ZZZ", 5), [](const char** c) -> uint32_t { return tovEucDecodeChar(c); }},
        {"EUC katakana", Bytes("\x8E\0ZZZ", 5), [](const char** c) -> uint32_t { return tovEucDecodeChar(c); }},
        {"Shift-JIS lead", Bytes("\x82\0ZZZ", 5), [](const char** c) -> uint32_t { return tovSjisDecodeChar(c); }},
        {"Shift-JIS plane 2", Bytes("\xF0\0ZZZ", 5),
         [](const char** c) -> uint32_t { return tovSjisDecodeChar(c); }},
        {"UTF-8 two", Bytes("\xC3\0ZZZ", 5), tovUtf8DecodeChar},
        {"UTF-8 three", Bytes("\xE3\x81\0ZZ", 5), tovUtf8DecodeChar},
        {"UTF-8 four", Bytes("\xF0\x9F\x98\0Z", 5), tovUtf8DecodeChar},
    };
    // Both kinds of replacement are tried because with 0 the returned value looks just like the
    // end of the text, and the cursor alone shows where decoding stopped.
    for (uint32_t replacement : {0u, 0x2122u}) {
        tovSetJisReplacement(static_cast<uint16_t>(replacement));
        tovSetUtf8Replacement(replacement);
        for (const Case& c : cases) {
            const char* text = c.bytes.data();
            // strlen finds the zero that cuts the sequence, for example at index 3 of the
            // four-byte UTF-8 case.
            const char* terminator = text + std::strlen(text);
            const char* cursor = text;
            EXPECT_EQ(c.decode(&cursor), replacement) << c.what;
            // The cursor must rest on the terminator, not past it; one step further and the next
            // call would read the Z bytes.
            EXPECT_EQ(cursor, terminator) << c.what;
            EXPECT_EQ(c.decode(&cursor), 0u) << c.what;
        }
    }
    const char16_t wide[] = {0xD800, 0, u'Z', 0};
    const char16_t* cursor = wide;
    tovSetUtf16Replacement(0xFFFD);
    EXPECT_EQ(tovUtf16DecodeChar(&cursor), 0xFFFDu);
    // A zero after the high surrogate is not consumed, unlike the A in Utf16Decoding, so the
    // following call still finds the end.
    EXPECT_EQ(cursor, wide + 1);
}

TEST_F(CodeTest, ConvertersEndAtTheTerminatorOfACutSequence) {
    tovSetJisReplacement(0x2122);
    tovSetUtf8Replacement(0x3F);
    tovSetUtf16Replacement(0xFFFD);
    char out[16];
    // The temporary string lives until the end of the full expression, so its pointer holds for
    // the whole call. The count is A plus one replacement for the cut character.
    EXPECT_EQ(tovSjisToUtf8(out, sizeof(out), Bytes("A\x82\0ZZ", 5).c_str()), 2u);
    EXPECT_EQ(std::string(out), "A\xE3\x80\x81");  // U+3001 for 0x2122
    EXPECT_EQ(tovUtf8ToSjis(out, sizeof(out), Bytes("A\xE3\x81\0ZZ", 6).c_str()), 2u);
    EXPECT_EQ(std::string(out), "A?") << "the UTF-8 side's replacement, mapped";
    EXPECT_EQ(tovEucToSjis(out, sizeof(out), Bytes("A\x8E\0ZZ", 5).c_str()), 2u);
    EXPECT_EQ(std::string(out), "A\x81\x41");
    const char16_t wide[] = {u'A', 0xDBFF, 0, u'Z', 0};
    // The high surrogate before the zero becomes U+FFFD, which UTF-8 can write, so the UTF-8
    // replacement 0x3F does not come into play.
    EXPECT_EQ(tovUtf16ToUtf8(out, sizeof(out), wide), 2u);
    EXPECT_EQ(std::string(out), "A\xEF\xBF\xBD");
    EXPECT_EQ(tovUtf8Length(Bytes("\xE3\0Z", 3).c_str()), 1u);
    EXPECT_EQ(tovSjisLength(Bytes("\x82\0Z", 3).c_str()), 1u);
}

// ---- the tables --------------------------------------------------------------------

TEST_F(CodeTest, TheTablesHoldTheNamedMappings) {
    struct Case {
        uint16_t jis;
        uint16_t unicode;
    } cases[] = {
        {0x0041, 0x0041}, {0x00A1, 0xFF61}, {0x00DF, 0xFF9F}, {0x2121, 0x3000}, {0x2131, 0xFFE3},
        {0x213D, 0x2015}, {0x2140, 0xFF3C}, {0x2141, 0xFF5E}, {0x2142, 0x2225}, {0x215D, 0xFF0D},
        {0x2171, 0xFFE0}, {0x2172, 0xFFE1}, {0x224C, 0xFFE2}, {0x2232, 0xFF5E}, {0x2422, 0x3042},
        {0x2D21, 0x2460}, {0x3021, 0x4E9C}, {0x7426, 0x7199},
    };
    for (const Case& c : cases) EXPECT_EQ(g_TovJisToUnicodeTable[c.jis], c.unicode) << std::hex << c.jis;
    for (uint16_t unmapped : {0x0000, 0x007F, 0x0080, 0x00A0, 0x00E0, 0x00FF, 0x2D70, 0x2D71, 0x2D72, 0x2D74,
                              0x2D75, 0x2D76, 0x2D77, 0x2D7A, 0x2D7B, 0x2D7C, 0x2236, 0x2237, 0x2238, 0x2239,
                              0x2475, 0x2476, 0x7521, 0x7E7E, 0xA121}) {
        EXPECT_EQ(g_TovJisToUnicodeTable[unmapped], 0) << std::hex << unmapped;
    }
    // 0x2141 and 0x2232 both map to U+FF5E; the way back gives the lower of the two.
    EXPECT_EQ(g_TovUnicodeToJisTable[0xFF5E], 0x2141);
    EXPECT_EQ(g_TovUnicodeToJisTable[0x2225], 0x2142);
    EXPECT_EQ(g_TovUnicodeToJisTable[0xFF0D], 0x215D);
    EXPECT_EQ(g_TovUnicodeToJisTable[0], 0);
}

// The tables measured against the rules that derive them: the single bytes,
// the kanji of rows 16-84 (all of JIS X 0208's 6,355, rows 47 and 84 ending
// early), the JIS X 0213 fill of rows 1-15 kept out of the excluded code
// points, nothing in rows 85-94 or plane 2, and the inverse giving every
// shared code point to its lowest code.
TEST_F(CodeTest, TheTablesFollowTheRulesThatDeriveThem) {
    // Tells whether a code point lies in one of the ranges below, both ends included. It is
    // applied to rows 1-15 alone.
    const auto excluded = [](uint32_t p) {
        const uint32_t ranges[][2] = {
            {0x2047, 0x2047}, {0x2051, 0x2051}, {0x23BE, 0x23CC}, {0x23CE, 0x23CE}, {0x24EB, 0x24FE},
            {0x2616, 0x2617}, {0x2934, 0x2935}, {0x2985, 0x2986}, {0x29BF, 0x29BF}, {0x29FA, 0x29FB},
            {0x303B, 0x303D}, {0x3095, 0x3096}, {0x309F, 0x30A0}, {0x30FF, 0x30FF}, {0x31F0, 0x31FF},
            {0x3251, 0x325F}, {0x32B1, 0x32BF}, {0x4FF1, 0x4FF1}, {0x525D, 0x525D}, {0xFA30, 0xFA3A},
            {0xFE45, 0xFE46}};
        for (const auto& r : ranges) {
            if (p >= r[0] && p <= r[1]) return true;
        }
        return false;
    };
    size_t singles = 0, symbols = 0, kanji = 0;
    for (uint32_t jis = 0; jis < kTovCodeTableSize; ++jis) {
        const uint32_t p = g_TovJisToUnicodeTable[jis];
        if (jis < 0x100) {
            // ASCII maps to itself up to 0x7E, and 0xA1 to 0xDF map in order from U+FF61, so 0xB1
            // gives U+FF71. Other single bytes must hold 0.
            const uint32_t want = jis >= 0x01 && jis <= 0x7E ? jis : jis >= 0xA1 && jis <= 0xDF ? 0xFF61 + jis - 0xA1 : 0;
            ASSERT_EQ(p, want) << std::hex << jis;
            singles += p != 0;
            continue;
        }
        const uint32_t rowByte = jis >> 8, cellByte = jis & 0xFF;
        // Row and cell are the two bytes less 0x20, so 0x3021 is row 16 cell 1. They are signed
        // because bytes below 0x20 give negative numbers, which the range checks then leave out.
        const int row = int(rowByte) - 0x20, cell = int(cellByte) - 0x20;
        if (p == 0) {
            // Kanji rows are full but for the ends of rows 47 and 84.
            if (row >= 16 && row <= 84 && cell >= 1 && cell <= 94) {
                EXPECT_TRUE((row == 47 && cell > 51) || (row == 84 && cell > 6)) << "unmapped kanji " << std::hex << jis;
            }
            continue;
        }
        ASSERT_TRUE(rowByte >= 0x21 && rowByte <= 0x74 && cellByte >= 0x21 && cellByte <= 0x7E)
            << "only rows 1-84 of plane 1 are mapped: " << std::hex << jis;
        EXPECT_GE(p, 0x80u) << std::hex << jis;
        EXPECT_FALSE(p >= 0xD800 && p <= 0xDFFF) << std::hex << jis;
        EXPECT_FALSE(p >= 0xFF61 && p <= 0xFF9F) << "half-width katakana are single bytes: " << std::hex << jis;
        if (row <= 15) {
            EXPECT_FALSE(excluded(p)) << std::hex << jis << " U+" << p;
            ++symbols;
        } else {
            EXPECT_TRUE(p >= 0x4E00 && p <= 0x9FFF) << "kanji " << std::hex << jis << " U+" << p;
            ++kanji;
        }
    }
    for (int cell : {80, 81, 82, 84, 85, 86, 87, 90, 91, 92}) {
        EXPECT_EQ(g_TovJisToUnicodeTable[(13 + 0x20) << 8 | (cell + 0x20)], 0) << "row 13 cell " << cell;
    }
    // 126 codes from 0x01 to 0x7E and 63 from 0xA1 to 0xDF.
    EXPECT_EQ(singles, 189u);
    // 69 rows of 94 cells are 6486; less the 43 cells missing from row 47 and the 88 missing from
    // row 84, that leaves 6355.
    EXPECT_EQ(kanji, 6355u);
    // Leaves 1225 for the symbols of rows 1-15.
    EXPECT_EQ(singles + symbols + kanji, 7769u);

    // The inverse: each code point's lowest code, and nothing else.
    std::vector<uint16_t> lowest(kTovCodeTableSize, 0);
    // Runs from the highest code down to 1, so that where codes share a code point the lowest is
    // written last and stays. Code 0 is left out because 0 means unmapped.
    for (uint32_t jis = kTovCodeTableSize; jis-- > 1;) {
        if (g_TovJisToUnicodeTable[jis] != 0) lowest[g_TovJisToUnicodeTable[jis]] = uint16_t(jis);
    }
    size_t points = 0;
    for (uint32_t p = 0; p < kTovCodeTableSize; ++p) {
        ASSERT_EQ(g_TovUnicodeToJisTable[p], lowest[p]) << std::hex << p;
        points += lowest[p] != 0;
    }
    // Three fewer than the 7769 mapped codes, because three codes share their code point with a
    // lower one.
    EXPECT_EQ(points, 7766u);
    // Kanji of both levels, as the Part names them.
    EXPECT_EQ(tovJisToUnicode(0x3021, 0), 0x4E9Cu);
    EXPECT_EQ(tovJisToUnicode(0x7426, 0), 0x7199u);
    EXPECT_EQ(tovUnicodeToJis(0x6F22, 0), 0x3441) << "U+6F22 is level-1 row 20 cell 33";
}

TEST_F(CodeTest, EveryMappedCodePointComesBackThroughJis) {
    size_t mapped = 0;
    for (uint32_t p = 1; p < kTovCodeTableSize; ++p) {
        // 0 can serve as the default because it is not the code of any mapped character.
        const uint16_t jis = tovUnicodeToJis(p, 0);
        if (jis == 0) continue;
        ++mapped;
        ASSERT_EQ(tovJisToUnicode(jis, 0), p) << std::hex << p;
        // And through the encoders and the string converters.
        const std::string utf8 = Utf8(p);
        char sjis[8];
        char euc[8];
        char back[8];
        // The replacement is 0, so a character without a mapping would return 0 and fail here
        // instead of being replaced unnoticed.
        ASSERT_EQ(tovUtf8ToSjis(sjis, sizeof(sjis), utf8.c_str()), 1u) << std::hex << p;
        ASSERT_EQ(tovSjisToUtf8(back, sizeof(back), sjis), 1u) << std::hex << p;
        ASSERT_EQ(std::string(back), utf8) << std::hex << p;
        ASSERT_EQ(tovUtf8ToEuc(euc, sizeof(euc), utf8.c_str()), 1u) << std::hex << p;
        ASSERT_EQ(tovEucToUtf8(back, sizeof(back), euc), 1u) << std::hex << p;
        ASSERT_EQ(std::string(back), utf8) << std::hex << p;
    }
    // Guards against the loop passing merely because it skipped too much.
    EXPECT_EQ(mapped, 7766u) << "the code points the rules give";
}

TEST_F(CodeTest, EveryMappedJisCodeComesBackButTheThreeThatShareACodePoint) {
    std::set<uint32_t> moved;
    for (uint32_t jis = 1; jis < kTovCodeTableSize; ++jis) {
        const uint32_t p = tovJisToUnicode(jis, 0);
        if (p == 0) continue;
        // The lowest code for this code point, which need not be the one the loop started from.
        const uint16_t back = tovUnicodeToJis(p, 0);
        if (back != jis) {
            moved.insert(jis);
            EXPECT_LT(back, jis) << "the lowest code wins";
        }
        // Through the string converters from Shift-JIS and EUC-JP.
        char sjis[4] = {};
        char* end = sjis;
        // The array starts as zeros, so a terminator follows the one or two bytes written here.
        tovSjisEncodeChar(&end, jis);
        char utf8[8];
        char again[8];
        ASSERT_EQ(tovSjisToUtf8(utf8, sizeof(utf8), sjis), 1u) << std::hex << jis;
        ASSERT_EQ(tovUtf8ToSjis(again, sizeof(again), utf8), 1u) << std::hex << jis;
        const char* cursor = again;
        // Compared with back, not jis: 0x2231 goes out as U+FF0D and returns as 0x215D.
        EXPECT_EQ(tovSjisDecodeChar(&cursor), back) << std::hex << jis;
    }
    EXPECT_EQ(moved, (std::set<uint32_t>{0x2231, 0x2232, 0x2254}));
    EXPECT_EQ(tovUnicodeToJis(tovJisToUnicode(0x2231, 0), 0), 0x215D);
    EXPECT_EQ(tovUnicodeToJis(tovJisToUnicode(0x2232, 0), 0), 0x2141);
    EXPECT_EQ(tovUnicodeToJis(tovJisToUnicode(0x2254, 0), 0), 0x2142);
}

TEST_F(CodeTest, SjisAndEucEncodersAndDecodersAreInversesForEveryValidCode) {
    // The second value is the bit that marks plane 2 in a code.
    for (uint32_t plane : {0u, 0x8000u}) {
        for (uint32_t row = 0x21; row <= 0x7E; ++row) {
            for (uint32_t cell = 0x21; cell <= 0x7E; ++cell) {
                const uint32_t code = plane | row << 8 | cell;
                // Passes over the plane 2 rows that do not exist, such as 0xA221.
                if (!tovIsValidJisDoubleByte(code)) continue;
                char bytes[4] = {};
                char* end = bytes;
                tovSjisEncodeChar(&end, code);
                ASSERT_EQ(end - bytes, 2);
                const char* cursor = bytes;
                ASSERT_EQ(tovSjisDecodeChar(&cursor), code) << std::hex << code;
                // EUC-JP reads the lead bytes 0xFD and 0xFE (rows 93 and 94) as
                // single bytes, so only rows 1-92 come back.
                if (plane != 0 || row > 0x7C) continue;
                // Plane 2 has been left out by now because EUC-JP drops its mark: 0xA321 would
                // come back as 0x2321.
                std::memset(bytes, 0, sizeof(bytes));
                end = bytes;
                tovEucEncodeChar(&end, code);
                cursor = bytes;
                ASSERT_EQ(tovEucDecodeChar(&cursor), code) << std::hex << code;
            }
        }
    }
}

}  // namespace
