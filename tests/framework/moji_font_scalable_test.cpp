// The scalable font's glyph cache without a device: a font whose rendering
// is recorded instead of drawn shows code 0 as glyph 0, each code rendered
// once into the next cell, cells running onto new pages, failed renders kept
// out of the cache, and UTF-8 decoding of single characters.

#include "framework/moji_font_scalable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zant::Framework::GraUtil;

// Stands in for a font that draws: each renderGlyph call appends to rendered and cells in step, so
// a lookup answered from the cache shows up as no new entry.
class RecordingFont final : public CMojiFontScalableBase {
public:
    bool renderGlyph(stcGlyph& record, const uint8_t* bytes, int32_t cell) override {
        // The bytes are read as a C string, so the render input must end in a zero byte.
        rendered.push_back(reinterpret_cast<const char*>(bytes));
        cells.push_back(cell);
        // One-shot: the flag is cleared before returning, so the next attempt succeeds. The failed
        // attempt has already been recorded by this point, but no page is added for it.
        if (failNext) {
            failNext = false;
            return false;
        }
        record.widthMinusOne = 7;
        int32_t page, column, row;
        // Pages are added only when a cell needs them. With 4096 cells a page, cell 4096 lies on
        // page 1, so the loop runs until pagesAdded is 2.
        cellPlace(cell, &page, &column, &row);
        while (static_cast<int32_t>(pagesAdded) <= page) addPage();
        return true;
    }
    bool addPage() override {
        ++pagesAdded;
        // An empty pointer keeps pages.size() equal to pagesAdded without any texture being made.
        pages.push_back(Zant::Gra::CGraTexPtr());
        return true;
    }
    std::vector<std::string> rendered;
    std::vector<int32_t> cells;
    uint32_t pagesAdded = 0;
    bool failNext = false;
};

TEST(MojiFontScalable, CodeZeroIsGlyphZeroFromTheStart) {
    RecordingFont font;
    ASSERT_TRUE(font.create(nullptr, "any", 64, 64, 64, 64));
    EXPECT_EQ(font.loaded, 1);
    // A 4096 texel page divided by 64 texel cells gives 64 columns and 64 rows.
    EXPECT_EQ(font.textureWidth, 4096);
    EXPECT_EQ(font.columns, 64u);
    EXPECT_EQ(font.rows, 64u);
    EXPECT_EQ(font.shiftJis, 0);
    EXPECT_EQ(font.colourImage(), 0u);
    EXPECT_EQ(font.findGlyph(0), 0);
    EXPECT_TRUE(font.rendered.empty());
    EXPECT_EQ(font.glyphs.size(), 2u) << "the header and glyph 0";
    // A vector may move its storage as it grows, so glyphTable must match data() after create has
    // filled in the first records.
    EXPECT_EQ(font.glyphTable, font.glyphs.data());
}

TEST(MojiFontScalable, EachCodeIsRenderedOnceIntoTheNextCell) {
    RecordingFont font;
    ASSERT_TRUE(font.create(nullptr, "any", 64, 64, 64, 64));
    // The code is the character's UTF-8 bytes read as one number, first byte highest. Glyph 0 is
    // already taken, so the first new character becomes glyph 1.
    EXPECT_EQ(font.findGlyph(0xE38182), 1);
    EXPECT_EQ(font.findGlyph('A'), 2);
    EXPECT_EQ(font.findGlyph(0xE38182), 1);
    EXPECT_EQ(font.rendered, (std::vector<std::string>{"\xE3\x81\x82", "A"}));
    EXPECT_EQ(font.cells, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(font.getGlyph(1)->code, 0xE38182u);
    EXPECT_EQ(font.getGlyph(2)->cell, 2u);
    EXPECT_EQ(font.getGlyphByCode('A')->widthMinusOne, 7);
    int32_t x, y, page;
    // Cell 2 is column 2 of row 0, so x is 2 * 64 = 128.
    font.getGlyphCell(2, &x, &y, &page);
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(page, 0);
}

TEST(MojiFontScalable, AFailedRenderIsGlyphZeroAndKeepsNothing) {
    RecordingFont font;
    ASSERT_TRUE(font.create(nullptr, "any", 32, 32, 32, 32));
    font.failNext = true;
    EXPECT_EQ(font.findGlyph('x'), 0);
    // Still the header and glyph 0: the failed render left no record behind.
    EXPECT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.findGlyph('x'), 1) << "tried again, into the same cell";
    EXPECT_EQ(font.cells, (std::vector<int32_t>{1, 1}));
}

TEST(MojiFontScalable, CellsFillAPageThenTheNext) {
    RecordingFont font;
    ASSERT_TRUE(font.create(nullptr, "any", 64, 64, 64, 64));
    // With 64 by 64 cells a page, cell 8193 is 2 * 4096 + 1, hence page 2, column 1, row 0.
    struct Case {
        int32_t cell, page, column, row;
    } cases[] = {{0, 0, 0, 0}, {63, 0, 63, 0}, {64, 0, 0, 1}, {4095, 0, 63, 63}, {4096, 1, 0, 0}, {8193, 2, 1, 0}};
    for (const Case& c : cases) {
        int32_t page, column, row;
        font.cellPlace(c.cell, &page, &column, &row);
        EXPECT_EQ(page, c.page) << c.cell;
        EXPECT_EQ(column, c.column) << c.cell;
        EXPECT_EQ(row, c.row) << c.cell;
    }
    for (uint64_t code = 1; code <= 4096; ++code) ASSERT_EQ(font.findGlyph(code), static_cast<int32_t>(code));
    EXPECT_EQ(font.pagesAdded, 2u) << "the 4096th glyph sits in cell 4096, the second page";
    EXPECT_EQ(font.pages.size(), 2u);
}

TEST(MojiFontScalable, UnusableCellSizesAreRefused) {
    // 4097 is one texel wider than the 4096 texture, so not even one column fits. A refused font
    // must still answer lookups with glyph 0.
    for (auto [w, h] : {std::pair{0, 16}, {16, 0}, {4097, 16}, {16, -1}}) {
        RecordingFont font;
        EXPECT_FALSE(font.create(nullptr, "any", 16, 16, w, h)) << w << " x " << h;
        EXPECT_EQ(font.loaded, 0);
        EXPECT_EQ(font.findGlyph('a'), 0);
    }
}

TEST(DecodeUtf8Char, CodePointsAndLengths) {
    // Expected codes are code points here, not packed bytes: E3 81 82 gives 0x3000 + 0x40 + 2 =
    // 0x3042. Stray continuation bytes, leads of five bytes or more, and cut or broken sequences
    // all decode to 0.
    struct Case {
        std::string bytes;
        uint32_t code, length;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC2\xB1", 0xB1, 2},
        {"\xE3\x81\x82", 0x3042, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x81", 0, 1},
        {"\xBF\x80", 0, 1},
        {"\xF8\x80\x80\x80\x80", 0, 1},
        {"\xFE", 0, 1},
        {"\xE3\x81", 0, 1},
        {"\xE3\x41\x82", 0, 1},
    };
    for (const Case& c : cases) {
        // 99 matches no expected length, so a decoder that left the length unwritten would fail
        // the rows that compare it.
        uint32_t length = 99;
        EXPECT_EQ(DecodeUtf8Char(reinterpret_cast<const uint8_t*>(c.bytes.c_str()), &length), c.code) << c.bytes;
        if (c.code != 0) {
            EXPECT_EQ(length, c.length) << c.bytes;
        }
    }
    uint32_t length = 0;
    EXPECT_EQ(DecodeUtf8Char(nullptr, &length), 0u);
}

}  // namespace
