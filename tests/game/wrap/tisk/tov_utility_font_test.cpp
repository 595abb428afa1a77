/*
 * Checks the text layout, measuring and conversion functions, and the debug text queue, against
 * glyph tables built by hand. The fixture loads shared font state before a test and takes tables,
 * icons and the full-width setting down after it, so the order of calls in SetUp and TearDown
 * matters. A test lays out a string, a callback collects the quads, and their positions and texel
 * coordinates are compared with numbers worked out from cell sizes. The same kind of text goes
 * through two paths, one over the Shift-JIS table and one over the Unicode table, whose advances
 * differ.
 */
#include "game/wrap/tisk/utility/tov_utility_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/wrap/tisk/common/tov_code.h"
#include "game/wrap/tisk/utility/tov_utility_debugfont.h"

namespace {

// Shift-JIS glyph table: glyph number = character index + 1000, so a quad's
// texel position names the character it shows.
std::vector<uint8_t> SjisGlyphTable(uint16_t count, uint8_t gridWidth, uint8_t gridHeight, bool bigEndian) {
    // A 16-byte header is followed by one 16-bit glyph number per character index.
    std::vector<uint8_t> table(16 + 2 * size_t(count), 0);
    // Writes a 16-bit value in the chosen byte order; the single-byte header fields need no such
    // care.
    auto put = [&](size_t at, uint16_t value) {
        table[at + (bigEndian ? 1 : 0)] = uint8_t(value);
        table[at + (bigEndian ? 0 : 1)] = uint8_t(value >> 8);
    };
    put(0, count);
    table[3] = gridWidth;
    table[4] = gridHeight;
    table[5] = bigEndian ? 1 : 0;
    for (uint16_t i = 0; i < count; ++i) put(16 + 2 * size_t(i), uint16_t(1000 + i));
    return table;
}

// Unicode glyph table of cell UW x UH: entries (u, v) = (code, code >> 16).
std::vector<uint8_t> UnicodeGlyphTable(uint8_t width, uint8_t height, const std::vector<uint32_t>& codes) {
    // An 8-byte header, then 8 bytes per entry: u and v as 16-bit values, then the full 32-bit
    // code. Because u is the low half of the code, a quad's u tells which character was drawn.
    std::vector<uint8_t> table(8 + 8 * codes.size(), 0);
    table[1] = width;
    table[2] = height;
    table[6] = uint8_t(codes.size());
    table[7] = uint8_t(codes.size() >> 8);
    for (size_t i = 0; i < codes.size(); ++i) {
        uint8_t* entry = table.data() + 8 + 8 * i;
        entry[0] = uint8_t(codes[i]);
        entry[1] = uint8_t(codes[i] >> 8);
        entry[2] = uint8_t(codes[i] >> 16);
        std::memcpy(entry + 4, &codes[i], 4);
    }
    return table;
}

// Collects the quads in the order the layout emits them. Add is static so that it fits a plain
// callback, with the collector itself travelling as the user pointer.
struct Quads {
    std::vector<stcTextQuad> list;
    static void Add(void* user, const stcTextQuad& quad) { static_cast<Quads*>(user)->list.push_back(quad); }
};

// The font as the game sets it up: a 1024-texel font texture of 32 x 32
// cells, the glyph tables, three icon texture slots, no icons yet.
class TextFontTest : public testing::Test {
protected:
    void SetUp() override {
        tovSetCodeTables(g_TovJisToUnicodeTable, g_TovUnicodeToJisTable);
        tovSetJisReplacement(0);
        sjisTable = SjisGlyphTable(6000, 32, 32, false);
        std::vector<uint32_t> codes;
        // The 95 codes 0x20 to 0x7E come first, so the seven wide ones start at entry 95. The list
        // must stay ascending, since the lookup works by halving.
        for (uint32_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
        for (uint32_t c : {0x3042u, 0x4E9Cu, 0xFF0Du, 0xFF0Eu, 0xFF10u, 0xFF17u, 0xFF3Fu}) codes.push_back(c);
        unicodeTable = UnicodeGlyphTable(20, 22, codes);
        // The int only lends its address as a texture; no texture object stands behind it. The
        // layout gets the texture width of 1024 as an argument instead.
        tovTextFontSetup(reinterpret_cast<clsTovTexture*>(&fontTexture), sjisTable.data(), 3);
        tovSetTextGlyphTable(unicodeTable.data());
        tovFontInit(45);
    }
    // The font state outlives the fixture while the tables are its members, so the glyph table
    // pointer is taken back before the vectors are destroyed.
    void TearDown() override {
        tovClearTextIcons();
        tovSetTextFullWidth(0);
        tovTextTerm();
        tovSetTextGlyphTable(nullptr);
    }

    // Starts at x 100 with y 50 and a y offset of 2, which puts ordinary glyphs at y 52. The pen
    // position after the last character is handed out through endX when it is asked for.
    Quads layout(const char* text, float scale = 1.0f, bool fullAdvance = false, int32_t* endX = nullptr) {
        Quads quads;
        const int32_t x = tovLayoutText(100, 50, text, scale, scale, fullAdvance, 2, 1024, Quads::Add, &quads);
        if (endX) *endX = x;
        return quads;
    }
    // Same start position as layout, but the cells are 20 x 22 from the Unicode table, so the
    // expected advances are 20 and 10 rather than 24 and 12.
    Quads layoutUtf8(const char* text, float scale = 1.0f, int32_t* endX = nullptr) {
        Quads quads;
        const int32_t x = tovLayoutTextUtf8(100, 50, text, scale, scale, 1, Quads::Add, &quads);
        if (endX) *endX = x;
        return quads;
    }

    int fontTexture = 0;
    std::vector<uint8_t> sjisTable;
    std::vector<uint8_t> unicodeTable;
};

// The glyph of a character index as tovLayoutText places it: glyph number
// 1000 + index on a grid of 32 columns.
int32_t GlyphU(int32_t index) { return 32 * ((1000 + index) % 32); }
// For 'A' the index is 33 and the glyph number 1033, which is column 9 of row 32: u is 288 and v
// is 1024.
int32_t GlyphV(int32_t index) { return 32 * ((1000 + index) / 32); }

TEST_F(TextFontTest, InitKeepsACapacityOfAHundredOrMoreAsItWas) {
    EXPECT_EQ(tovTextIconCapacity(), 45);
    // 150 is not taken, so the 45 from SetUp remains, while the 2 further down replaces it.
    tovFontInit(150);
    EXPECT_EQ(tovTextIconCapacity(), 45);
    tovFontInit(2);
    EXPECT_EQ(tovTextIconCapacity(), 2);
    EXPECT_EQ(tovAddTextIcon(10, 10, 0, 0, 8, 8, 'a', 0, 0, 0), 0);
    EXPECT_EQ(tovAddTextIcon(10, 10, 0, 0, 8, 8, 'b', 0, 0, 0), 1);
    EXPECT_EQ(tovAddTextIcon(10, 10, 0, 0, 8, 8, 'c', 0, 0, 0), -1) << "full";
    // Initialising again with the same capacity still drops the icons, and indices start over at
    // 0.
    tovFontInit(2);
    EXPECT_EQ(tovTextIconCount(), 0);
    EXPECT_EQ(tovAddTextIcon(10, 10, 0, 0, 8, 8, 'a', 0, 0, 0), 0);
}

// A key holds the significant bytes of the code, highest first, filled up with zeros: 0x8140 gives
// 81 40 00. With the convert flag the bytes are read as UTF-8 and turned into Shift-JIS first.
TEST_F(TextFontTest, IconKeysComeFromTheCodesBytes) {
    struct Case {
        uint32_t code;
        uint8_t convert;
        uint8_t key[3];
    } cases[] = {
        {0x41, 0, {0x41, 0, 0}},
        {0x8140, 0, {0x81, 0x40, 0}},
        {0xE38182, 0, {0xE3, 0x81, 0x82}},
        {0xE38182, 1, {0x82, 0xA0, 0}},    // UTF-8 of hiragana a, as Shift-JIS
        {0xEAB080, 1, {0xEA, 0xB0, 0}},    // nothing converts: the first two bytes stay
    };
    for (const Case& c : cases) {
        // 0xE38182 occurs twice in the cases, and each case expects index 0, so the icons of the
        // case before must go.
        tovClearTextIcons();
        tovFontInit(45);
        const int32_t index = tovAddTextIcon(24, 24, 0, 0, 16, 16, c.code, 1, 2, c.convert);
        ASSERT_EQ(index, 0) << std::hex << c.code;
        const stcTextIcon* icon = tovTextIcon(index);
        EXPECT_EQ(icon->key[0], c.key[0]) << std::hex << c.code;
        EXPECT_EQ(icon->key[1], c.key[1]) << std::hex << c.code;
        EXPECT_EQ(icon->key[2], c.key[2]) << std::hex << c.code;
        // The code is kept as it was passed, even where the key was converted.
        EXPECT_EQ(icon->code, c.code);
    }
    EXPECT_EQ(tovAddTextIcon(24, 24, 0, 0, 16, 16, 0x1000000, 1, 2, 0), -1) << "wider than 24 bits";
    // The last case of the loop is still registered with the key EA B0 00. 0xEAB0 yields the same
    // key without conversion and is refused as a duplicate.
    EXPECT_EQ(tovAddTextIcon(24, 24, 0, 0, 16, 16, 0xEAB0, 1, 2, 0), -1) << "the same key bytes";
}

// The two setters report in opposite senses: tovSetTextCellSize returns true when it takes the
// values, tovSetTextIconTexture returns true when it refuses them.
TEST_F(TextFontTest, SettingsRefuseWhatTheyCannotTake) {
    EXPECT_TRUE(tovSetTextCellSize(30, 20));
    EXPECT_FALSE(tovSetTextCellSize(0, 20));
    EXPECT_FALSE(tovSetTextCellSize(30, -1));
    int texture = 0;
    auto* icons = reinterpret_cast<clsTovTexture*>(&texture);
    // Slot 2 is the last of the three given to tovTextFontSetup, so valid slots run from 0 to 2.
    EXPECT_FALSE(tovSetTextIconTexture(icons, 2));
    EXPECT_EQ(tovTextIconTexture(2), icons);
    EXPECT_TRUE(tovSetTextIconTexture(icons, 3)) << "a slot equal to the slot count";
    EXPECT_TRUE(tovSetTextIconTexture(icons, -1));
    // A null texture is refused as well, so this call cannot be used to empty a slot; tovTextTerm
    // does that.
    EXPECT_TRUE(tovSetTextIconTexture(nullptr, 0));
    EXPECT_EQ(tovTextIconTexture(0), nullptr);
    tovTextTerm();
    EXPECT_EQ(tovTextIconTexture(2), nullptr);
}

TEST_F(TextFontTest, BigEndianTablesAreTurnedInPlace) {
    std::vector<uint8_t> table = SjisGlyphTable(40, 32, 32, true);
    tovTextFontSetup(reinterpret_cast<clsTovTexture*>(&fontTexture), table.data(), 3);
    std::vector<uint8_t> little = SjisGlyphTable(40, 32, 32, false);
    // Setup swaps the 16-bit values in the caller's own buffer, so the table handed in must be
    // writable.
    little[5] = 1;  // the flag stays as it was
    EXPECT_EQ(table, little);
    // 'A' has index 33, inside the 40 entries, and its u comes out right only if the glyph numbers
    // were swapped.
    Quads quads = layout("A");
    ASSERT_EQ(quads.list.size(), 1u);
    EXPECT_EQ(quads.list[0].u, GlyphU('A' - 0x20));
}

TEST_F(TextFontTest, AdjustmentTablesAreFoundByHalving) {
    // Entries are sorted by code, as a search by halving requires. The find functions return the
    // entry's index, not its adjustment, and -1 when the code is absent.
    const stcTextAdjust widths[] = {{'A', -4}, {'i', -6}, {0x3042, 2}, {0xFF17, 1}};
    tovSetTextWidthTable(4, widths);
    const stcTextAdjust offsets[] = {{'g', 3}, {'y', 3}};
    tovSetTextOffsetTable(2, offsets);
    EXPECT_EQ(tovFindTextWidth('A'), 0);
    EXPECT_EQ(tovFindTextWidth(0xFF17), 3);
    EXPECT_EQ(tovFindTextWidth('B'), -1);
    EXPECT_EQ(tovFindTextOffset('y'), 1);
    EXPECT_EQ(tovFindTextOffset(0xFFFFFFFF), -1);
    EXPECT_EQ(tovFindTextGlyph(0x20), 0);
    // 95 single-byte codes precede the wide ones, and 0xFF3F is the seventh of those, hence entry
    // 101.
    EXPECT_EQ(tovFindTextGlyph(0xFF3F), 95 + 6);
    // 0x3043 falls between the neighbouring entries 0x3042 and 0x4E9C, so the search has to end on
    // a gap.
    EXPECT_EQ(tovFindTextGlyph(0x3043), -1);
    tovSetTextWidthTable(0, widths);
    EXPECT_EQ(tovFindTextWidth('A'), -1) << "a count of 0 means none";
    tovSetTextWidthTable(-1, widths);
    EXPECT_EQ(tovFindTextWidth('A'), -1);
}

// ---- through the Shift-JIS glyph table ---------------------------------------------

TEST_F(TextFontTest, LettersAndDigitsAdvanceHalfACellStopAndMinusAreFullWidth) {
    int32_t endX = 0;
    Quads quads = layout("A1.-", 1.0f, false, &endX);
    ASSERT_EQ(quads.list.size(), 4u);
    // The half cell is 12: 'A' moves the pen from 100 to 112 and '1' to 124. The stop then takes a
    // full 24 to 148, and the minus another 24 to 172.
    const int32_t expectedX[] = {100, 112, 124, 148};
    // Single-byte characters count from 0x20. Double-byte ones follow after those 95, by their
    // second byte from 0x40 on: 0x8144 is 95 + 4 = 99 and 0x817C is 95 + 60 = 155.
    const int32_t expectedIndex[] = {'A' - 0x20, '1' - 0x20, 95 + (0x44 - 0x40), 95 + (0x7C - 0x40)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quads.list[i].x, expectedX[i]) << i;
        EXPECT_EQ(quads.list[i].y, 52) << "the y offset";
        EXPECT_EQ(quads.list[i].width, 24);
        EXPECT_EQ(quads.list[i].u, GlyphU(expectedIndex[i])) << i;
        EXPECT_EQ(quads.list[i].v, GlyphV(expectedIndex[i])) << i;
        EXPECT_EQ(quads.list[i].texelWidth, 24);
        EXPECT_EQ(quads.list[i].iconSlot, -1);
    }
    EXPECT_EQ(endX, 172);
    // With the full-advance flag letters and digits take a whole cell; at
    // scale 2 the half cell is (24 / 2) x 2.
    layout("A1", 1.0f, true, &endX);
    EXPECT_EQ(endX, 148);
    // Two half cells of 24 end at 148 too, the same as two full cells at scale 1.
    layout("A1", 2.0f, false, &endX);
    EXPECT_EQ(endX, 148);
}

TEST_F(TextFontTest, DoubleByteCharactersAndTheFullWidthDigits) {
    Quads quads = layout("\xE3\x81\x82 7");  // hiragana a, space, 7
    ASSERT_EQ(quads.list.size(), 2u);
    // Each first byte from 0x81 on spans 192 indices, so 0x82A0 is 95 + 96 + 192 = 383. Its glyph
    // number 1383 lies in column 7 of row 43.
    const int32_t hiragana = 95 + (0xA0 - 0x40) + 192 * (0x82 - 0x81);
    EXPECT_EQ(quads.list[0].u, GlyphU(hiragana));
    EXPECT_EQ(quads.list[0].v, GlyphV(hiragana));
    // The hiragana takes 100 to 124 and the space 124 to 148, though the space emits no quad.
    EXPECT_EQ(quads.list[1].x, 148) << "the space advances a full cell";
    tovSetTextFullWidth(1);
    int32_t endX = 0;
    quads = layout("7", 1.0f, false, &endX);
    ASSERT_EQ(quads.list.size(), 1u);
    // The full-width 7 is 0x8256 in Shift-JIS, so its index is 95 + 22 + 192 = 309.
    const int32_t fullSeven = 95 + (0x56 - 0x40) + 192;
    EXPECT_EQ(quads.list[0].u, GlyphU(fullSeven));
    EXPECT_EQ(endX, 124);
}

TEST_F(TextFontTest, AnAtSignDrawsItsIconAndSkipsTheNextByteButEndsTheTextWhenLast) {
    int32_t endX = 0;
    Quads quads = layout("@XA", 1.0f, false, &endX);
    ASSERT_EQ(quads.list.size(), 2u);
    const stcTextQuad& at = quads.list[0];
    EXPECT_EQ(at.u, 84);
    EXPECT_EQ(at.v, 56);
    EXPECT_EQ(at.texelWidth, 18);
    EXPECT_EQ(at.texelHeight, 13);
    // The 18 texels are stretched to 20 on screen, yet the pen moves by a whole cell of 24, as the
    // next quad's x shows.
    EXPECT_EQ(at.width, 20);
    EXPECT_EQ(at.height, 13);
    EXPECT_EQ(at.iconSlot, 2);
    EXPECT_TRUE(at.iconColour);
    EXPECT_EQ(quads.list[1].x, 124) << "X is not drawn";
    EXPECT_EQ(quads.list[1].u, GlyphU('A' - 0x20));
    // Last in the text: nothing past the terminator is read, nothing drawn.
    quads = layout("A@", 1.0f, false, &endX);
    EXPECT_EQ(quads.list.size(), 1u);
    // Only the 'A' has advanced, by 12; the '@' adds nothing.
    EXPECT_EQ(endX, 112);
}

TEST_F(TextFontTest, AnIconUnderASingleByteCodeIsFoundOnlyAsTheLastByte) {
    // The first two arguments are the drawn size. The 4 is an extra advance added to the drawn
    // width, so this icon moves the pen by 34.
    ASSERT_EQ(tovAddTextIcon(30, 26, 8, 9, 16, 17, '#', 1, 4, 0), 0);
    int32_t endX = 0;
    Quads quads = layout("#A#", 1.0f, false, &endX);
    ASSERT_EQ(quads.list.size(), 3u);
    EXPECT_FALSE(quads.list[0].iconColour) << "followed by A: an ordinary '#'";
    const stcTextQuad& icon = quads.list[2];
    EXPECT_TRUE(icon.iconColour);
    // The first '#' is an ordinary character with a full cell of 24, and the 'A' adds 12.
    EXPECT_EQ(icon.x, 100 + 24 + 12);
    EXPECT_EQ(icon.y, 50 + 2 + 2) << "the icon's own y offset comes on top";
    EXPECT_EQ(icon.width, 30);
    EXPECT_EQ(icon.u, 8);
    EXPECT_EQ(icon.iconSlot, 1);
    EXPECT_EQ(endX, 136 + 30 + 4);
    // An icon under a double-byte key takes both bytes.
    ASSERT_EQ(tovAddTextIcon(20, 20, 0, 0, 16, 16, 0xE38182, 0, 0, 1), 1);
    // The literal is split because a hex escape would otherwise swallow the 'A' as another digit.
    quads = layout("\xE3\x81\x82" "A", 1.0f, false, &endX);
    ASSERT_EQ(quads.list.size(), 2u);
    EXPECT_TRUE(quads.list[0].iconColour);
    EXPECT_EQ(quads.list[1].x, 120);
}

TEST_F(TextFontTest, BytesWithoutCellsDrawNothing) {
    // Half-width katakana: half a cell each, no quad.
    int32_t endX = 0;
    // The bytes are U+FF71. The 'A' starts at 112, so the katakana moved the pen by 12 without a
    // quad.
    Quads quads = layout("\xEF\xBD\xB1" "A", 1.0f, false, &endX);
    ASSERT_EQ(quads.list.size(), 1u);
    EXPECT_EQ(quads.list[0].x, 112);
    // A character index past the table's entries draws nothing.
    std::vector<uint8_t> small = SjisGlyphTable(60, 32, 32, false);
    tovTextFontSetup(reinterpret_cast<clsTovTexture*>(&fontTexture), small.data(), 3);
    quads = layout("A\xE3\x81\x82", 1.0f, false, &endX);
    EXPECT_EQ(quads.list.size(), 1u);
    // The hiragana's index 383 lies past the 60 entries, but it still advances a full cell: 100 +
    // 12 + 24.
    EXPECT_EQ(endX, 136);
    // A grid of width 0 or a texture narrower than a cell places nothing.
    std::vector<uint8_t> flat = SjisGlyphTable(60, 0, 32, false);
    tovTextFontSetup(reinterpret_cast<clsTovTexture*>(&fontTexture), flat.data(), 3);
    // 'A' and 'B' have the indices 33 and 34, inside the table, so it is the grid width of 0 alone
    // that keeps them from being drawn.
    EXPECT_TRUE(layout("AB").list.empty());
    EXPECT_TRUE(layout("").list.empty());
}

// ---- through the Unicode glyph table -----------------------------------------------

TEST_F(TextFontTest, Utf8LayoutWithTheFullWidthSetting) {
    // The setting swaps a character for its full-width form where the glyph table has one. The
    // fixture has U+FF17 and U+FF0D but no full-width b, which covers both outcomes.
    tovSetTextFullWidth(1);
    int32_t endX = 0;
    Quads quads = layoutUtf8("7b-", 1.0f, &endX);
    ASSERT_EQ(quads.list.size(), 3u);
    EXPECT_EQ(quads.list[0].u, 0xFF17 & 0xFFFF) << "7 is drawn as U+FF17";
    EXPECT_EQ(quads.list[1].u, 'b') << "b keeps its code";
    EXPECT_EQ(quads.list[1].x, 120) << "with a full advance";
    EXPECT_EQ(quads.list[2].u, 0xFF0D);
    EXPECT_EQ(endX, 160);
    tovSetTextFullWidth(0);
    quads = layoutUtf8("7b-", 1.0f, &endX);
    EXPECT_EQ(quads.list[0].u, '7');
    // Without the setting the digit still takes 20, while the letter and the minus take 10 each.
    // The minus is thus narrower here than on the Shift-JIS path.
    EXPECT_EQ(endX, 100 + 20 + 10 + 10);
    EXPECT_EQ(quads.list[0].width, 20) << "half-advance characters are still drawn a full cell wide";
    EXPECT_EQ(quads.list[0].height, 22);
}

// The '@' and the character after it become one icon with one cell of advance, while the measure
// gives 40 for the same pair. A measured width is therefore larger than the drawn one for text
// with such icons.
TEST_F(TextFontTest, Utf8AtSignIconsAndTheirMeasure) {
    int32_t endX = 0;
    Quads quads = layoutUtf8("@3A", 1.0f, &endX);
    ASSERT_EQ(quads.list.size(), 2u);
    EXPECT_EQ(quads.list[0].u, 63);
    EXPECT_EQ(quads.list[0].v, 0);
    EXPECT_EQ(quads.list[0].iconSlot, 1);
    EXPECT_EQ(quads.list[1].x, 120) << "one full cell";
    quads = layoutUtf8("@9");
    EXPECT_EQ(quads.list[0].u, 21 * 3);
    // 3 and 9 share the column at u 63 and lie one row, 14 texels, apart.
    EXPECT_EQ(quads.list[0].v, 14);
    // The measure counts both characters as ordinary ones.
    EXPECT_EQ(tovMeasureText("@3", 1.0f), 40u);
    // Last in the text it ends the text.
    quads = layoutUtf8("A@", 1.0f, &endX);
    EXPECT_EQ(quads.list.size(), 1u);
    EXPECT_EQ(endX, 110);
}

TEST_F(TextFontTest, Utf8AdjustmentsOffsetsAndIcons) {
    const stcTextAdjust widths[] = {{'i', -6}, {0x3042, 2}};
    tovSetTextWidthTable(2, widths);
    const stcTextAdjust offsets[] = {{'g', 3}};
    tovSetTextOffsetTable(1, offsets);
    // The icon is registered under the Unicode code itself, not its UTF-8 bytes, and this path
    // finds it that way.
    ASSERT_EQ(tovAddTextIcon(16, 16, 4, 5, 8, 8, 0x2605, 0, 3, 0), 0);
    int32_t endX = 0;
    Quads quads = layoutUtf8("ig\xE3\x81\x82\xE2\x98\x85\xEA\xB0\x80" "A", 2.0f, &endX);
    // Six characters give five quads: i, g, the hiragana, the icon and A. U+AC00 leaves none.
    ASSERT_EQ(quads.list.size(), 5u);
    EXPECT_EQ(quads.list[1].x, 100 + 8) << "(-6 + 10) x 2";
    EXPECT_EQ(quads.list[1].y, 55) << "g drawn 3 lower";
    EXPECT_EQ(quads.list[2].x, 128) << "g advances half: 10 x 2";
    EXPECT_EQ(quads.list[3].x, 128 + 44) << "(2 + 20) x 2";
    EXPECT_TRUE(quads.list[3].iconColour);
    EXPECT_EQ(quads.list[3].width, 16) << "icons keep their size";
    // The icon advances by its width and extra, 16 + 3 = 19, unscaled even at scale 2. The missing
    // glyph then adds 20 x 2, which gives 231.
    EXPECT_EQ(quads.list[4].x, 172 + 19 + 40) << "U+AC00 has no glyph: nothing drawn, a full advance";
    EXPECT_EQ(endX, 231 + 20);
    // Without '@' icons the measure and the layout agree, here on 151.
    EXPECT_EQ(tovMeasureText("ig\xE3\x81\x82\xE2\x98\x85\xEA\xB0\x80" "A", 2.0f), uint32_t(endX - 100));
}

TEST_F(TextFontTest, MeasureWithTheFullWidthSettingAndScale) {
    // Letters count half a cell of 10, the digit and the stop a full one of 20.
    EXPECT_EQ(tovMeasureText("Ab1.", 1.0f), 10u + 10 + 20 + 20);
    tovSetTextFullWidth(1);
    EXPECT_EQ(tovMeasureText("Ab1.", 1.0f), 80u);
    // A full cell of 20 scaled by 0.55 gives 11.
    EXPECT_EQ(tovMeasureText("A", 0.55f), 11u);
    EXPECT_EQ(tovMeasureText("", 1.0f), 0u);
    tovSetTextGlyphTable(nullptr);
    EXPECT_EQ(tovMeasureText("AB", 1.0f), 0u) << "no table, no width";
}

// ---- helpers -----------------------------------------------------------------------

TEST_F(TextFontTest, CellCountsOfShiftJisAndOfPlainUtf8) {
    // Two Shift-JIS bytes make one cell and an odd byte is dropped: 2 bytes give 1, 3 bytes give
    // 1, and two ideographs with 4 bytes give 2.
    EXPECT_EQ(tovTextCellCount("AB"), 1);
    EXPECT_EQ(tovTextCellCount("\xE4\xBA\x9C\xE7\x86\x99"), 2) << "two ideographs";
    EXPECT_EQ(tovTextCellCount("ABC"), 1);
    // Nothing converts (the first character has no JIS code): UTF-8 characters are counted.
    EXPECT_EQ(tovTextCellCount("\xEA\xB0\x80\xEB\x82\x98" "A"), 3);
    EXPECT_EQ(tovTextCellCount("\xEF\xBB\xBF\xEA\xB0\x80"), 1) << "the byte-order mark is skipped";
    // The four bytes form one character, and the stray continuation byte after them counts as
    // another.
    EXPECT_EQ(tovTextCellCount("\xF0\x9F\x98\x80\x80"), 2);
    EXPECT_EQ(tovTextCellCount("\xF0\x9F"), 1) << "a cut character ends the count";
    EXPECT_EQ(tovTextCellCount(""), 0);
}

// The in-place conversion returns 0 when the text was converted and 1 when it was left as it was.
TEST_F(TextFontTest, InPlaceConversionReverseCopyAndCharacterClasses) {
    char text[16] = "A\xE3\x81\x82";
    // Three UTF-8 bytes shrink to two, so the result fits in the buffer it came from.
    EXPECT_EQ(tovUtf8ToSjisInPlace(text), 0);
    EXPECT_STREQ(text, "A\x82\xA0");
    char korean[16] = "\xEA\xB0\x80";
    EXPECT_EQ(tovUtf8ToSjisInPlace(korean), 1);
    EXPECT_STREQ(korean, "\xEA\xB0\x80");
    // A replacement longer than what it replaces would not fit in place.
    tovSetUtf8Replacement(0x3000);
    // The replacement needs more than the single byte 0xFF it would stand in for, so the call
    // gives up and changes nothing.
    char invalid[4] = "\xFF";
    EXPECT_EQ(tovUtf8ToSjisInPlace(invalid), 1);
    EXPECT_STREQ(invalid, "\xFF");
    // TearDown does not reset this setting, so it has to be undone here or later tests would
    // convert with it.
    tovSetUtf8Replacement(0);

    // The fourth byte starts as zero and ends the string, since the copy is asked for three
    // characters only.
    char reversed[4] = {};
    tovReverseCopy(reversed, "abc", 3);
    EXPECT_STREQ(reversed, "cba");
    // Letters are class 1, digits 2, the rest 0. '@' and '[' sit directly before 'A' and after
    // 'Z', and the last two values lie outside ASCII.
    const int32_t classes[][2] = {{'A', 1}, {'z', 1}, {'0', 2}, {'9', 2}, {'@', 0}, {'[', 0}, {0xE3, 0}, {-1, 0}};
    for (const auto& c : classes) EXPECT_EQ(tovCharClass(c[0]), c[1]) << c[0];
}

// ---- debug text --------------------------------------------------------------------

TEST(DebugText, PositionsAndColoursOfQueuedTexts) {
    stcTovDebugText record;
    tovMakeDebugText(&record, "hello", 3, 2, 0x80808080);
    EXPECT_STREQ(record.text, "hello");
    // Positions are given in character cells of 8 x 16 pixels: column 3 is x 24 and row 2 is y 32.
    EXPECT_EQ(record.x, 24);
    EXPECT_EQ(record.y, 32);
    EXPECT_EQ(record.depth, 10);
    EXPECT_EQ(record.colour, 0xFFFFFFFFu);
    tovMakeDebugText(&record, "", 0, 0, 0x40000080);
    // The low byte moves to the top and the components double, with 0x80 reaching 0xFF: the low
    // 0x80 becomes the leading 0xFF, and the high 0x40 becomes the 0x80 below it.
    EXPECT_EQ(record.colour, 0xFF800000u);
    const std::string longText(2000, 'x');
    tovMakeDebugText(&record, longText.c_str(), 0, 0, 0);
    // Longer text is cut to 1023 characters plus the terminator.
    EXPECT_EQ(std::strlen(record.text), 1023u);
    EXPECT_EQ(tovDebugPrintf(1, 2, 3, 4, "%d-%s", 42, "ok"), 5);
    // Returns the length after cutting, unlike snprintf, which would report 2000 here.
    EXPECT_EQ(tovDebugPrintf(0, 0, 0, 0, "%s", longText.c_str()), 1023);
}

TEST(DebugText, TheFontQueuesUntilResetAndDestroysOnce) {
    tovDebugFontDestroy();  // none yet: nothing happens
    EXPECT_EQ(g_TovDebugFont, nullptr);
    // Drawing and clearing are allowed while no font exists.
    tovDebugFontDraw();
    tovDebugFontClear();
    // Without a file system the font stays unloaded, but it queues texts.
    tovDebugFontCreate(nullptr);
    ASSERT_NE(g_TovDebugFont, nullptr);
    EXPECT_EQ(g_TovDebugFont->loaded, 0);
    const Zant::Core::CMatrix44& m = g_TovDebugFont->mGetProjection();
    // Copies the float's bits so that the depth terms can be compared exactly.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    // Maps pixels of a 960 x 544 screen to clip space with the translation in the last row: x 0
    // goes to -1 and 960 to 1, while y 0 goes to 1 and 544 to -1.
    EXPECT_EQ(m.row[0].x, 2.0f / 960.0f);
    EXPECT_EQ(m.row[1].y, -2.0f / 544.0f);
    EXPECT_EQ(bits(m.row[2].z), 0x37800500u);
    EXPECT_EQ(bits(m.row[3].z), 0xb9200640u);
    EXPECT_EQ(m.row[3].x, -1.0f);
    EXPECT_EQ(m.row[3].y, 1.0f);
    EXPECT_EQ(m.row[3].w, 1.0f);
    g_TovDebugFont->mPrint("one", 1, 1, 0x80808080);
    g_TovDebugFont->mPrint("two", 2, 3, 0x40000080);
    ASSERT_EQ(g_TovDebugFont->mGetQueue().size(), 2u);
    EXPECT_STREQ(g_TovDebugFont->mGetQueue()[1].text, "two");
    EXPECT_EQ(g_TovDebugFont->mGetQueue()[1].x, 16);
    EXPECT_EQ(g_TovDebugFont->mGetQueue()[1].y, 48);
    EXPECT_EQ(g_TovDebugFont->mGetQueue()[1].colour, 0xFF800000u);
    tovDebugFontDraw();  // no renderer: nothing drawn, the queue stays
    EXPECT_EQ(g_TovDebugFont->mGetQueue().size(), 2u);
    // Drawing does not empty the queue, so texts pile up until this call is made.
    tovDebugFontClear();
    EXPECT_TRUE(g_TovDebugFont->mGetQueue().empty());
    tovDebugFontDestroy();
    EXPECT_EQ(g_TovDebugFont, nullptr);
}

}  // namespace
