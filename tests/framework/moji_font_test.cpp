// The glyph font file reader and the text layout that needs no device: the
// header and its refusals, character decoding in both encodings, glyph
// lookup and cells, and measuring.

#include "framework/moji_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/fixtures/moji_font_writer.h"

namespace {

using namespace Zant::Framework::GraUtil;
using fixtures::MakeMojiFontFile;
using fixtures::MojiFontFile;
using fixtures::MojiGlyph;
using fixtures::Utf8GlyphCode;

// The codes rise from 'a' to 0xE38182, as the binary search in findGlyph needs. The last number of
// each glyph is its ink width minus one.
MojiFontFile SmallFont() {
    MojiFontFile file;
    file.glyphs = {{'a', 1, 2, 5}, {'b', 2, 0, 15}, {'c', 3, 1, 7}, {0xE38182, 4, 0, 15}};
    file.image = {1, 2, 3, 4};
    return file;
}

// A font with its table and sizes but no atlas: enough to lay text out.
struct TableFont {
    // The parsed file points into the buffer it was read from, so bytes is a member and lives as
    // long as the font. loaded is set by hand because only the table is loaded here, and a text
    // context built on an unloaded font measures nothing.
    explicit TableFont(const MojiFontFile& file) {
        bytes = MakeMojiFontFile(file);
        stcMojiFontFile read{};
        // loadTable runs only when the reader has accepted the file, so it never sees a
        // half-filled struct.
        ok = ReadMojiFontFile(bytes.data(), bytes.size(), &read) && font.loadTable(read);
        font.loaded = ok ? 1 : 0;
    }
    std::vector<uint8_t> bytes;
    CMojiFont font;
    bool ok = false;
};

// ---------------------------------------------------------------- the file

TEST(MojiFontFile, HeaderFieldsAndPartsAreRead) {
    MojiFontFile spec = SmallFont();
    spec.textureWidth = 128;
    spec.cellHeight = 20;
    spec.pageCount = 3;
    spec.shiftJis = 1;
    spec.colourImage = 7;
    const std::vector<uint8_t> bytes = MakeMojiFontFile(spec);
    stcMojiFontFile file{};
    ASSERT_TRUE(ReadMojiFontFile(bytes.data(), bytes.size(), &file));
    EXPECT_EQ(file.textureWidth, 128);
    EXPECT_EQ(file.textureHeight, 64);
    EXPECT_EQ(file.cellWidth, 16);
    EXPECT_EQ(file.cellHeight, 20);
    EXPECT_EQ(file.pageCount, 3);
    EXPECT_EQ(file.shiftJis, 1);
    // A 24 byte table header plus 24 bytes for each of the four glyphs makes 120, which puts the
    // image header at 16 + 120 = 136.
    EXPECT_EQ(file.tableSize, 24u + 4 * 24);
    EXPECT_EQ(file.glyphCount, 4u);
    // The reader hands out pointers into the caller's buffer rather than copies, so the buffer
    // must outlive the struct.
    EXPECT_EQ(file.table, bytes.data() + 16);
    EXPECT_EQ(file.imageHeader, bytes.data() + 16 + file.tableSize);
    EXPECT_EQ(file.imageHeader[8], 7);
    EXPECT_EQ(file.imageSize, 4u);
    EXPECT_EQ(file.image[0], 1);
}

TEST(MojiFontFile, DamagedFilesAreRefused) {
    // Two rows aim at 32-bit overflow: 16 + 0xFFFFFFF0 would wrap to 0, and 0x0AAAAAAB records of
    // 24 bytes would wrap to 8, so both would seem to fit. A count of 5 needs 24 + 5 * 24 = 144
    // bytes where the table has 120.
    struct Case {
        const char* what;
        MojiFontFile file;
        size_t cut;  // bytes taken off the end
    };
    // Starts from a fresh SmallFont each time, so each row carries just its own damage.
    auto with = [](auto change) {
        MojiFontFile file = SmallFont();
        change(file);
        return file;
    };
    // The first row cuts all but 10 bytes, fewer than the 16 that precede the table. The second
    // empties the image so that the image header ends the file, and losing one byte then cuts into
    // it.
    const std::vector<Case> cases = {
        {"header cut short", SmallFont(), MakeMojiFontFile(SmallFont()).size() - 10},
        {"no image header", with([](MojiFontFile& f) { f.image.clear(); }), 1},
        {"table beyond the file", with([](MojiFontFile& f) { f.tableSize = 4000; }), 0},
        {"table size near 4 GiB", with([](MojiFontFile& f) { f.tableSize = 0xFFFFFFF0u; }), 0},
        {"table smaller than its header", with([](MojiFontFile& f) { f.tableSize = 8; }), 0},
        {"count beyond the table", with([](MojiFontFile& f) { f.glyphCount = 5; }), 0},
        {"count near 4 Gi", with([](MojiFontFile& f) { f.glyphCount = 0x0AAAAAABu; }), 0},
        {"cell width 0", with([](MojiFontFile& f) { f.cellWidth = 0; }), 0},
        {"cell height 0", with([](MojiFontFile& f) { f.cellHeight = 0; }), 0},
        {"cell wider than the texture", with([](MojiFontFile& f) { f.cellWidth = 65; }), 0},
        {"cell taller than the texture", with([](MojiFontFile& f) { f.textureHeight = 8; }), 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = MakeMojiFontFile(c.file);
        // The clamp keeps the erase from starting before the beginning of the buffer, should a cut
        // exceed the file's size.
        bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(std::min(c.cut, bytes.size())), bytes.end());
        stcMojiFontFile file{};
        EXPECT_FALSE(ReadMojiFontFile(bytes.data(), bytes.size(), &file)) << c.what;
        // The same bytes go through the full loader as well, which must refuse them and leave the
        // font marked as not loaded.
        CMojiFont font;
        EXPECT_FALSE(font.loadFromMemory(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(font.loaded, 0) << c.what;
    }
    stcMojiFontFile file{};
    EXPECT_FALSE(ReadMojiFontFile(nullptr, 100, &file));
}

TEST(MojiFontFile, ACountOfNoGlyphsStillLooksUpGlyphZero) {
    MojiFontFile spec = SmallFont();
    spec.glyphs.clear();
    TableFont table(spec);
    ASSERT_TRUE(table.ok);
    // A miss returns index 0 even with no glyphs, so callers go on to fetch glyph 0 and a readable
    // record has to exist there.
    EXPECT_EQ(table.font.findGlyph('a'), 0);
    const CMojiFont::stcGlyph* glyph = table.font.getGlyph(0);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->widthMinusOne, 0);
}

// ---------------------------------------------------------------- characters

TEST(MojiText, CharactersDecodeToTheirBytesAsOneNumber) {
    // A code is the character's bytes packed first byte highest, so six bytes need 48 bits and the
    // code is 64 bits wide. half is true for ASCII and for Shift-JIS half-width katakana, and
    // false for a byte such as FE or a lone lead, though each is one byte long.
    struct Case {
        const char* what;
        std::string text;
        bool shiftJis;
        size_t length;
        uint64_t code;
        bool half;
    } cases[] = {
        {"ascii", "A", false, 1, 0x41, true},
        {"two bytes", "\xC2\xB1", false, 2, 0xC2B1, false},
        {"three bytes", "\xE3\x81\x82", false, 3, 0xE38182, false},
        {"four bytes", "\xF0\x9F\x98\x80", false, 4, 0xF09F9880, false},
        {"five bytes", "\xF8\x81\x82\x83\x84", false, 5, 0xF881828384, false},
        {"six bytes", "\xFC\x81\x82\x83\x84\x85", false, 6, 0xFC8182838485, false},
        {"a continuation byte leads one more", "\x80\x41", false, 2, 0x8041, false},
        {"FE stands alone", "\xFE\x41", false, 1, 0xFE, false},
        {"cut short by the end", "\xE3\x81", false, 0, 0, false},
        {"end of text", "", false, 0, 0, false},
        {"sjis double", "\x82\xA0", true, 2, 0x82A0, false},
        {"sjis high lead", "\xE0\x40", true, 2, 0xE040, false},
        {"sjis half-width katakana", "\xB1\x41", true, 1, 0xB1, true},
        {"sjis ascii", "a", true, 1, 0x61, true},
        {"sjis lead before the end stands alone", "\x82", true, 1, 0x82, false},
    };
    for (const Case& c : cases) {
        uint64_t code = 0;
        bool half = false;
        EXPECT_EQ(MojiNextChar(c.text.c_str(), c.shiftJis, &code, &half), c.length) << c.what;
        // Length 0 means the text has ended, whether at the terminator or inside a cut sequence,
        // so there is no code or width to compare.
        if (c.length == 0) continue;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(half, c.half) << c.what;
    }
}

// ---------------------------------------------------------------- glyphs

TEST(MojiFontGlyphs, BinarySearchFindsEveryCodeAndMissesGiveGlyphZero) {
    MojiFontFile spec = SmallFont();
    spec.glyphs.clear();
    // Codes go up in steps of 3, leaving gaps to probe, and each cell equals its index, so a cell
    // number tells which record was returned.
    for (uint32_t i = 0; i < 37; ++i) spec.glyphs.push_back({0x100u + i * 3, i, 0, 0});
    TableFont table(spec);
    ASSERT_TRUE(table.ok);
    for (uint32_t i = 0; i < 37; ++i) {
        // For i = 0 the right answer is 0, the same as a miss; the later indexes are what tell a
        // hit from a miss.
        EXPECT_EQ(table.font.findGlyph(0x100u + i * 3), static_cast<int32_t>(i));
        EXPECT_EQ(table.font.findGlyph(0x101u + i * 3), 0) << "between records";
    }
    // 0 lies below the first code and all ones above the last, so the search runs off both ends of
    // the table.
    EXPECT_EQ(table.font.findGlyph(0), 0);
    EXPECT_EQ(table.font.findGlyph(~uint64_t{0}), 0);
    EXPECT_EQ(table.font.getGlyphByCode(0x100u + 5 * 3)->cell, 5u);
    EXPECT_EQ(table.font.getGlyph(37)->cell, 0u) << "outside the table: glyph 0";
    EXPECT_EQ(table.font.getGlyph(-1)->cell, 0u);
}

TEST(MojiFontGlyphs, CellsRunAcrossColumnsThenRowsThenPages) {
    MojiFontFile spec = SmallFont();
    spec.textureWidth = 64;  // 4 columns
    spec.textureHeight = 40;  // 2 rows of 20 (and 0 texels left)
    spec.cellHeight = 20;
    // Four columns by two rows make 8 cells a page. Cell 13 is page 1 with 5 left over, which is
    // column 1 of row 1, so x is 16 and y is 20.
    spec.glyphs = {{1, 0, 0, 0}, {2, 3, 0, 0}, {3, 6, 0, 0}, {4, 8, 0, 0}, {5, 13, 0, 0}};
    TableFont table(spec);
    ASSERT_TRUE(table.ok);
    EXPECT_EQ(table.font.columns, 4u);
    EXPECT_EQ(table.font.rows, 2u);
    struct Expect {
        int32_t x, y, page;
    } expected[] = {{0, 0, 0}, {48, 0, 0}, {32, 20, 0}, {0, 0, 1}, {16, 20, 1}};
    for (int32_t i = 0; i < 5; ++i) {
        int32_t x, y, page;
        table.font.getGlyphCell(i, &x, &y, &page);
        EXPECT_EQ(x, expected[i].x) << i;
        EXPECT_EQ(y, expected[i].y) << i;
        EXPECT_EQ(page, expected[i].page) << i;
    }
}

// ---------------------------------------------------------------- measuring

class MojiMeasure : public testing::Test {
protected:
    // table is declared before context, so the font is loaded by the time the context is built
    // from it; swapping the two members would break that.
    MojiMeasure() : table(Font()), context(&table.font) {}
    // Narrows the full-width glyph to 12 ink columns, so that the proportional tests can tell it
    // from 'b', which has 16.
    static MojiFontFile Font() {
        MojiFontFile spec = SmallFont();
        spec.glyphs = {{'a', 1, 2, 5}, {'b', 2, 0, 15}, {'c', 3, 1, 7}, {0xE38182, 4, 0, 11}};
        return spec;
    }
    TableFont table;
    CMojiTextContext context;
};

TEST_F(MojiMeasure, TheWidestLineInTheFixedLayout) {
    ASSERT_TRUE(table.ok);
    ASSERT_EQ(context.loaded, 1);
    EXPECT_EQ(context.charWidth, 16);
    // One more than the character height of 16.
    EXPECT_EQ(context.lineHeight, 17);
    // Half-width characters advance by half of charWidth, so "cde" is 3 * 8 = 24 against 16 for
    // "ab". 'd' and 'e' have no glyph yet still take up room, because this layout does not look at
    // ink widths.
    EXPECT_FLOAT_EQ(context.measureString("ab\ncde"), 24) << "three half-width characters";
    EXPECT_FLOAT_EQ(context.measureString("\xE3\x81\x82" "a"), 24);
    EXPECT_FLOAT_EQ(context.measureString(""), 0);
    EXPECT_FLOAT_EQ(context.measureString(nullptr), 0);
    context.spacing = 2;
    // Spacing is added after every character, the last one included: 3 * (8 + 2) = 30.
    EXPECT_FLOAT_EQ(context.measureString("abc"), 30);
    context.spacing = 0;
    context.charWidth = 32;
    // At charWidth 32 a half-width character takes 16, so the three on the first line give 48 and
    // beat the single full-width one at 32.
    EXPECT_FLOAT_EQ(context.measureString("abc\n\xE3\x81\x82"), 48);
    EXPECT_FLOAT_EQ(context.measureString("a\xE3\x81"), 16) << "a cut sequence ends the text";
}

TEST_F(MojiMeasure, TheProportionalLayoutTakesInkWidthsPlusOne) {
    context.proportional = 1;
    // a: 6 ink columns, b: 16, a missing code: glyph 0 ('a', 6), the
    // full-width one 12; charWidth equals the cell width, so scale 1.
    EXPECT_FLOAT_EQ(context.measureString("a"), 7);
    // Each character brings its own extra one: (6 + 1) + (16 + 1).
    EXPECT_FLOAT_EQ(context.measureString("ab"), 7 + 17);
    EXPECT_FLOAT_EQ(context.measureString("z"), 7);
    EXPECT_FLOAT_EQ(context.measureString("\xE3\x81\x82"), 13);
    context.charWidth = 32;
    // The scale is 32 / 16 = 2 and applies to the ink only: 16 * 2 + 1 = 33, not 34.
    EXPECT_FLOAT_EQ(context.measureString("b"), 33);
}

// The callback is a plain function pointer with no state of its own, so its calls are counted in a
// global, which a test must zero before relying on it.
int32_t g_CallbackCalls = 0;
// A non-zero return replaces the character's advance, while 0 leaves it to the normal layout. The
// cursor already points past the current character, so moving it on makes the layout skip the
// bytes that follow.
int32_t WideLetterX(uint64_t code, float*, float*, float*, float*, float*, bool drawing, const char** cursor) {
    ++g_CallbackCalls;
    EXPECT_FALSE(drawing) << "measuring never draws";
    if (code == 'x') return 40;
    if (code == 0x0B) ++*cursor;  // takes the byte after it
    return 0;
}

TEST_F(MojiMeasure, TheCallbackAdvanceAndConsumedBytesCount) {
    context.glyphCallback = &WideLetterX;
    context.spacing = 1;
    g_CallbackCalls = 0;
    // 'a' keeps its 8 and 'x' takes the callback's 40, each with 1 of spacing. The callback is
    // asked about all three characters, not just the one it changes.
    EXPECT_FLOAT_EQ(context.measureString("axa"), 9 + 41 + 9);
    EXPECT_EQ(g_CallbackCalls, 3);
    // 0x0B is one character here; its callback swallows 'b'.
    EXPECT_FLOAT_EQ(context.measureString("\x0B" "ba"), 9 + 9);
}

TEST(MojiTextContext, AnUnloadedFontIgnoresEveryCall) {
    CMojiFont font;
    CMojiTextContext context(&font);
    EXPECT_EQ(context.loaded, 0);
    EXPECT_EQ(context.baseWidth, 0);
    EXPECT_FLOAT_EQ(context.measureString("abc"), 0);
    context.drawString("abc");
    // x stays 0 although 1 is passed, so the call must return before it stores the position or
    // colour.
    context.printfAt(1, 2, 0xffffffffu, "%d", 5);
    EXPECT_EQ(context.x, 0);
    EXPECT_EQ(context.batchCount, 0);
}

TEST_F(MojiMeasure, ResetsRestoreTheirFields) {
    // Every field is moved off its default first, otherwise a reset that skipped one would go
    // unnoticed; joinDashes gets 0 because it defaults to 1.
    context.colour = 1;
    context.x = context.y = context.lineStartX = 9;
    context.wrapMode = 2;
    context.noDraw = 1;
    context.edge = 1;
    context.joinDashes = 0;
    context.charWidth = 40;
    context.setClip(10, 20, 100, 50);
    // setClip takes left, top, width and height, but the stored right and bottom are the last
    // texels inside: 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
    EXPECT_EQ(context.clipLeft, 10);
    EXPECT_EQ(context.clipRight, 109);
    EXPECT_EQ(context.clipTop, 20);
    EXPECT_EQ(context.clipBottom, 69);
    // Goes beyond the clip: colour, position, wrap mode and noDraw return to their defaults too,
    // while the character size is kept.
    context.resetClip();
    EXPECT_EQ(context.colour, 0xffffffffu);
    EXPECT_EQ(context.x, 0);
    EXPECT_EQ(context.wrapMode, 0);
    EXPECT_EQ(context.noDraw, 0);
    EXPECT_EQ(context.edge, 1) << "resetClip leaves the edge";
    EXPECT_EQ(context.charWidth, 40);
    context.resetCharSize();
    EXPECT_EQ(context.charWidth, 16);
    // The width was already restored above, so the height is changed here to show that reset
    // covers the character size as well as the edge and dash settings that resetClip did not.
    context.charHeight = 30;
    context.reset();
    EXPECT_EQ(context.edge, 0);
    EXPECT_EQ(context.joinDashes, 1);
    EXPECT_EQ(context.charHeight, 16);
    EXPECT_EQ(context.lineHeight, 17);
}

}  // namespace
