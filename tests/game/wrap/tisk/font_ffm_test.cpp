/*
 * Checks how a font table read from an archive turns a character code into a glyph index and then
 * into a cell on a page. A test writes an archive, loads it into one of four slots of the shared
 * font object, sets g_Language and asks for codes. A lookup searches the slot's table and then the
 * current language's extra codes, numbered after the table. Placing a glyph goes on through the
 * other slots and ends at a fallback glyph. It needs a loaded table with a cell width above zero
 * and a page layout.
 */
#include "game/wrap/tisk/utility/font/font_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixtures/sample_fonts.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace {

using fixtures::GlyphCode;
using fixtures::MakeFfmTable;
using fixtures::MakeFontArchive;
using fixtures::MakeGlyphPage;

// The font reads this through the installed query, so a test can change the language between two
// lookups without loading anything again.
uint32_t g_Language = kTextEnglish;
uint32_t CurrentLanguage() { return g_Language; }

// Fonts loaded from archives written by the fixture writers, with the text
// language under the test's control.
class FontTest : public tisktest::ArchiveTest {
protected:
    // The base comes first because it starts the file system and makes the registry that
    // fontArchive opens through. The language is reset since the variable outlives a single test.
    void SetUp() override {
        ArchiveTest::SetUp();
        g_Language = kTextEnglish;
        tovSetTextLanguageQuery(CurrentLanguage);
    }
    void TearDown() override {
        tovSetTextLanguageQuery(nullptr);
        // The archives go before the file system that holds their handles.
        font.release();
        ArchiveTest::TearDown();
    }

    // Writes a font archive and opens it through the registry.
    clsFileArchivePtr fontArchive(const std::string& name, const std::vector<uint8_t>& ffm, int pages = 0) {
        // Zero pages give an archive with the table alone, which is enough for lookups and for
        // placing cells.
        std::vector<std::vector<uint8_t>> images;
        for (int p = 0; p < pages; ++p) images.push_back(MakeGlyphPage(p));
        writeFile(name, MakeFontArchive(ffm, images));
        // The registry keeps its own reference besides the one returned, which the reference count
        // in the reload test relies on.
        return g_FileRegistry->mGetTovArchive(name.c_str());
    }

    // The font manager's load of one slot, short of the pages.
    void loadSlot(int32_t slot, const std::vector<uint8_t>& ffm) {
        // A name for each slot keeps the archives apart when a test loads several slots.
        const std::string name = "font" + std::to_string(slot) + ".dat";
        clsFileArchivePtr archive = fontArchive(name, ffm);
        // A failed assertion leaves this helper but not the test that called it, so the test goes
        // on with an empty slot.
        ASSERT_TRUE(archive) << name;
        font.mLoad(slot, archive);
        // The layout is one setting for the whole font, 51 x 25 = 1275 glyphs a page, and not one
        // for each slot.
        font.mSetPageLayout(51, 25);
        font.mReleaseArchive(slot);
    }

    clsFont_ffm font;
};

// The order of the text is kept, so the position of a character in the string is the glyph index
// the tests expect.
std::vector<uint32_t> Codes(std::u32string text) {
    std::vector<uint32_t> codes;
    for (char32_t c : text) codes.push_back(GlyphCode(c));
    return codes;
}

// Shorter codes are filled with zero bytes on the right, so U+00B1 with its bytes C2 B1 becomes
// 0xC2B10000. Comparing codes as numbers therefore gives the same order as comparing the
// characters.
TEST(FontGlyphCodes, AreTheUtf8BytesFirstByteHighest) {
    EXPECT_EQ(GlyphCode(U'A'), 0x41000000u);
    EXPECT_EQ(GlyphCode(U'\u00B1'), 0xC2B10000u);
    EXPECT_EQ(GlyphCode(U'\u3042'), 0xE3818200u);
    EXPECT_EQ(tovFontExtraCodes(kTextSimplifiedChinese).codes[0], GlyphCode(U'\u7ECE'));
    EXPECT_EQ(tovFontExtraCodes(kTextKorean).codes[14], GlyphCode(U'\uC3EB'));
}

TEST(FontSlots, ComeFromTheTextLanguage) {
    // The index is the language number. Languages 3, 4 and 5 have slots of their own, and the rest
    // of the range shares slot 0.
    const int32_t slots[] = {0, 0, 0, 1, 2, 3, 0, 0};
    for (uint32_t language = 0; language < 8; ++language) {
        EXPECT_EQ(tovFontSlotOfLanguage(language), slots[language]) << language;
    }
    EXPECT_EQ(tovFontExtraCodes(kTextKorean).count, 15);
    EXPECT_EQ(tovFontExtraCodes(kTextTraditionalChinese).count, 221);
    EXPECT_EQ(tovFontExtraCodes(kTextSimplifiedChinese).count, 3);
    for (uint32_t language : {0u, 1u, 2u, 6u}) EXPECT_EQ(tovFontExtraCodes(language).count, 0);
    EXPECT_EQ(tovFontExtraCodes(kTextTraditionalChinese).codes[121], GlyphCode(U'\u6E5B'));
    // The traditional Chinese list holds this code twice, at 121 and at 124. The extra codes test
    // relies on that to show that the first place wins.
    EXPECT_EQ(tovFontExtraCodes(kTextTraditionalChinese).codes[124], GlyphCode(U'\u6E5B'));
    tovSetTextLanguageQuery(nullptr);
    EXPECT_EQ(tovGetTextLanguage(), kTextEnglish) << "English until the game installs its query";
}

TEST_F(FontTest, TheTableLoadsFromTheFontArchiveAndFindsCodesByHalving) {
    // The codes rise from 0x20000000 for the space to 0xEFBC8100 for the last character, as a
    // search by halving needs.
    const std::vector<uint32_t> codes = Codes(U" !0AZaz\u00B1\u3042\u4E00\uFF01");
    loadSlot(0, MakeFfmTable(24, 30, codes));
    ASSERT_TRUE(font.mHasTable(0));
    EXPECT_EQ(font.mGetGlyphCount(0), int32_t(codes.size()));
    EXPECT_EQ(font.mGetCellWidth(0), 24);
    EXPECT_EQ(font.mGetCellHeight(0), 30);
    EXPECT_FALSE(font.mGetArchive(0)) << "the archive is held only while the set loads";
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(font.mFindGlyph(codes[i], kTextFrench), int32_t(i));
    // These three misses fall between two entries, below the first one and above the last one,
    // where a search by halving is most easily off by one.
    EXPECT_EQ(font.mFindGlyph(GlyphCode(U'B'), kTextEnglish), -1);
    EXPECT_EQ(font.mFindGlyph(0, kTextEnglish), -1);
    EXPECT_EQ(font.mFindGlyph(0xFFFFFFFF, kTextEnglish), -1);
    EXPECT_EQ(font.mFindGlyph(codes[3], kTextKorean), -1) << "slot 1 holds nothing";
}

// Halving relies on rising order and can miss codes in a table like this one. A lookup must still
// return the position each code has in the table as stored.
TEST_F(FontTest, ATableOutOfOrderStillFindsItsCodes) {
    const std::vector<uint32_t> codes = Codes(U"zyxCBA\u3042!");
    loadSlot(0, MakeFfmTable(16, 16, codes));
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(font.mFindGlyph(codes[i], kTextEnglish), int32_t(i));
}

TEST_F(FontTest, ExtraCodesFollowTheCurrentTextLanguage) {
    loadSlot(2, MakeFfmTable(20, 20, Codes(U"\u4E00\u4E8C\u4E09")));
    loadSlot(0, MakeFfmTable(20, 20, Codes(U"AB")));
    const uint32_t first = GlyphCode(U'\u3349');  // the first traditional Chinese extra code
    g_Language = kTextTraditionalChinese;
    // An extra code's index is the glyph count of the searched table plus its place in the list: 3
    // + 0 here, and 3 + 220 for the last one.
    EXPECT_EQ(font.mFindGlyph(first, kTextTraditionalChinese), 3);
    EXPECT_EQ(font.mFindGlyph(GlyphCode(U'\u6E5B'), kTextTraditionalChinese), 3 + 121) << "the first of two wins";
    EXPECT_EQ(font.mFindGlyph(tovFontExtraCodes(kTextTraditionalChinese).codes[220], kTextTraditionalChinese),
              3 + 220);
    // Whichever slot's table is searched, the list is the current language's.
    EXPECT_EQ(font.mFindGlyph(first, kTextEnglish), 2);
    g_Language = kTextEnglish;
    // English has no extra codes, so the index found a moment ago is gone although the table
    // searched is the same.
    EXPECT_EQ(font.mFindGlyph(first, kTextTraditionalChinese), -1);
    g_Language = kTextKorean;
    EXPECT_EQ(font.mFindGlyph(GlyphCode(U'\u21D4'), kTextTraditionalChinese), 3);
}

// Without this rule the first extra code would come back as 0 + 0 = 0, a glyph that the table
// doesn't have.
TEST_F(FontTest, ATableOfNoGlyphsFindsNothingNotEvenExtraCodes) {
    loadSlot(2, MakeFfmTable(20, 20, {}));
    ASSERT_TRUE(font.mHasTable(2));
    g_Language = kTextTraditionalChinese;
    EXPECT_EQ(font.mFindGlyph(GlyphCode(U'\u3349'), kTextTraditionalChinese), -1);
}

// Compares the lookup in one language's slot, which fails if that slot lacks the code, with the
// one that goes on to other slots. The second returns an index without its slot, so a caller can't
// tell from it which table answered.
TEST_F(FontTest, LookupsFallBackToTheOtherSlotsButNeverLanguagesOneAndTwo) {
    loadSlot(0, MakeFfmTable(24, 24, Codes(U"AB\u3042")));
    loadSlot(1, MakeFfmTable(28, 32, Codes(U"\uAC00\uAC01\uAC02\uD55C")));
    loadSlot(2, MakeFfmTable(22, 22, Codes(U"\u4E00\u7E41")));
    loadSlot(3, MakeFfmTable(26, 26, Codes(U"\u4E00\u7B80")));
    const uint32_t hangul = GlyphCode(U'\uD55C');
    g_Language = kTextEnglish;
    EXPECT_EQ(font.mFindGlyph(hangul, kTextEnglish), -1);
    EXPECT_EQ(font.mFindGlyphAnyLanguage(hangul), 3);
    // Slots 0, 1 and 2 lack this character, and slot 3 has it as its second glyph.
    EXPECT_EQ(font.mFindGlyphAnyLanguage(GlyphCode(U'\u7B80')), 1);
    // A code found in no slot gives -1 here. The fallback glyph belongs to mLocateGlyph and not to
    // this lookup.
    EXPECT_EQ(font.mFindGlyphAnyLanguage(GlyphCode(U'Z')), -1);
    g_Language = kTextKorean;
    EXPECT_EQ(font.mFindGlyphAnyLanguage(GlyphCode(U'B')), 1) << "slot 0 after the Korean slot";
    g_Language = kTextSimplifiedChinese;
    EXPECT_EQ(font.mFindGlyphAnyLanguage(GlyphCode(U'\u4E00')), 0) << "its own slot first";
    EXPECT_EQ(font.mFindGlyphAnyLanguage(GlyphCode(U'\u7E41')), 1);
}

// Each case gives the language and character asked for, then the language, slot, glyph and cell
// size that must come out. The size has to be that of the slot that supplied the glyph, so the
// four tables have different widths. The fallback indices 7415, 232 and 173 lie far beyond these
// tiny tables: they are fixed numbers, not results of a search.
TEST_F(FontTest, DrawingFallsBackThroughTheSlotsToTheLanguagesFallbackGlyph) {
    loadSlot(0, MakeFfmTable(24, 24, Codes(U"AB\u3042")));
    loadSlot(1, MakeFfmTable(28, 32, Codes(U"\uAC00\uD55C")));
    loadSlot(2, MakeFfmTable(22, 20, Codes(U"\u7E41")));
    loadSlot(3, MakeFfmTable(26, 18, Codes(U"\u7B80")));
    struct Case {
        uint32_t language;
        char32_t character;
        uint32_t drawnAs;
        int32_t slot;
        int32_t glyph;
        int32_t width;
        int32_t height;
    } cases[] = {
        {kTextEnglish, U'B', kTextEnglish, 0, 1, 24, 24},
        {kTextEnglish, U'\uD55C', kTextKorean, 1, 1, 28, 32},   // only the Korean table has it
        {kTextJapanese, U'\u7E41', kTextTraditionalChinese, 2, 0, 22, 20},
        {kTextFrench, U'\u7B80', kTextSimplifiedChinese, 3, 0, 26, 18},
        {kTextKorean, U'B', kTextEnglish, 0, 1, 24, 24},
        {kTextEnglish, U'Z', kTextJapanese, 0, 7415, 24, 24},    // found nowhere
        {kTextJapanese, U'Z', kTextJapanese, 0, 7415, 24, 24},
        {kTextFrench, U'Z', kTextJapanese, 0, 7415, 24, 24},
        {kTextKorean, U'Z', kTextKorean, 1, 232, 28, 32},
        {kTextTraditionalChinese, U'Z', kTextTraditionalChinese, 2, 173, 22, 20},
        {kTextSimplifiedChinese, U'Z', kTextSimplifiedChinese, 3, 173, 26, 18},
    };
    for (const Case& c : cases) {
        // mLocateGlyph takes no language argument, so the case's language has to be in place
        // before the call.
        g_Language = c.language;
        // A fresh cell for each case keeps values left by the one before from passing as results.
        stcGlyphCell cell = {};
        ASSERT_TRUE(font.mLocateGlyph(GlyphCode(c.character), &cell)) << c.language << " " << uint32_t(c.character);
        EXPECT_EQ(cell.language, c.drawnAs) << c.language << " " << uint32_t(c.character);
        EXPECT_EQ(cell.slot, c.slot) << c.language << " " << uint32_t(c.character);
        EXPECT_EQ(cell.glyph, c.glyph) << c.language << " " << uint32_t(c.character);
        EXPECT_EQ(cell.width, c.width);
        EXPECT_EQ(cell.height, c.height);
        // Placing a glyph doesn't depend on its page texture, so a caller has to expect a located
        // cell with a null texture.
        EXPECT_EQ(cell.texture, nullptr) << "no page is loaded";
    }
}

TEST_F(FontTest, GlyphCellsLieOnTheirPageBelowItsTopMargin) {
    // W = 20 gives K = 51 columns; 51 x 25 glyphs a page.
    std::vector<uint32_t> codes;
    // The codes rise by one, so glyph i has code 0x10000000 + i. With 1275 glyphs a page, 1400 of
    // them spill onto a second page.
    for (uint32_t i = 0; i < 1400; ++i) codes.push_back(0x10000000u + i);
    loadSlot(0, MakeFfmTable(20, 40, codes));
    // Within a page, u is the column times 20 and v is the row times 40 plus a margin of 4. Glyph
    // 1274 is row 24, column 50, so u = 1000 and v = 964. Glyph 1399 is number 124 on page 1,
    // which is row 2, column 22, so u = 440 and v = 84.
    struct Case {
        int32_t glyph;
        int32_t page;
        int32_t u;
        int32_t v;
    } cases[] = {{0, 0, 0, 4}, {1, 0, 20, 4}, {50, 0, 1000, 4}, {51, 0, 0, 44}, {1274, 0, 1000, 964},
                 {1275, 1, 0, 4}, {1326, 1, 0, 44}, {1399, 1, 20 * 22, 44 + 40}};
    for (const Case& c : cases) {
        stcGlyphCell cell = {};
        ASSERT_TRUE(font.mLocateGlyph(0x10000000u + uint32_t(c.glyph), &cell));
        EXPECT_EQ(cell.glyph, c.glyph);
        EXPECT_EQ(cell.page, c.page) << c.glyph;
        EXPECT_EQ(cell.u, c.u) << c.glyph;
        EXPECT_EQ(cell.v, c.v) << c.glyph;
    }
    // K = 1024 / W rounds down: W = 24 gives 42 columns.
    font.mLoad(0, fontArchive("wide.dat", MakeFfmTable(24, 24, codes)));
    stcGlyphCell cell = {};
    ASSERT_TRUE(font.mLocateGlyph(0x10000000u + 42, &cell));
    EXPECT_EQ(cell.u, 0);
    EXPECT_EQ(cell.v, 24 + 4);
}

TEST_F(FontTest, MissingOrZeroWidthSlotsAreSkippedAndNeverDivideByZero) {
    // Slot 1 holds the code but its cells have no width; slot 3 has no table.
    loadSlot(0, MakeFfmTable(24, 24, Codes(U"A")));
    // The column count is 1024 divided by the cell width, so a width of 0 must be caught before
    // that division.
    loadSlot(1, MakeFfmTable(0, 24, Codes(U"\uD55C\u7B80")));
    loadSlot(2, MakeFfmTable(22, 22, Codes(U"\uD55C")));
    stcGlyphCell cell = {};
    g_Language = kTextEnglish;
    ASSERT_TRUE(font.mLocateGlyph(GlyphCode(U'\uD55C'), &cell));
    EXPECT_EQ(cell.slot, 2) << "the zero-width slot is passed over";
    EXPECT_EQ(font.mFindGlyph(GlyphCode(U'\u7B80'), kTextSimplifiedChinese), -1) << "a missing table is empty";
    // The one table with this code is the zero-width one, so the search ends at the default set's
    // fallback glyph in slot 0.
    ASSERT_TRUE(font.mLocateGlyph(GlyphCode(U'\u7B80'), &cell));
    EXPECT_EQ(cell.glyph, 7415);
    // In Korean its own slot is passed over too; the Korean and simplified
    // Chinese fallback glyphs have nothing to draw from.
    g_Language = kTextKorean;
    ASSERT_TRUE(font.mLocateGlyph(GlyphCode(U'\uD55C'), &cell));
    EXPECT_EQ(cell.slot, 2);
    // The fallback glyph is taken from the language's own slot or not at all. Slot 1 has no usable
    // width, so the call fails although slots 0 and 2 could draw.
    EXPECT_FALSE(font.mLocateGlyph(GlyphCode(U'Z'), &cell));
    g_Language = kTextSimplifiedChinese;
    EXPECT_FALSE(font.mLocateGlyph(GlyphCode(U'Z'), &cell));
    // Without a page layout no cell can be placed.
    g_Language = kTextEnglish;
    // The table still holds the letter A. Zero columns here and a negative row count below must
    // each make the call fail by themselves.
    font.mSetPageLayout(0, 25);
    EXPECT_FALSE(font.mLocateGlyph(GlyphCode(U'A'), &cell));
    font.mSetPageLayout(51, -1);
    EXPECT_FALSE(font.mLocateGlyph(GlyphCode(U'A'), &cell));
}

TEST_F(FontTest, DamagedOrMissingTablesCountAsEmpty) {
    std::vector<uint8_t> tooManyCodes = MakeFfmTable(24, 24, Codes(U"ABC"));
    // The count is stored low byte first at the start of the table, so this turns 3 into 4 while
    // the data still ends after three codes.
    tooManyCodes[0] = 4;  // a fourth code past the entry
    std::vector<uint8_t> cutHeader = MakeFfmTable(24, 24, {});
    // A table without codes is cut to 15 bytes, too short for its header.
    cutHeader.resize(15);
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
    } cases[] = {
        {"count past the entry", MakeFontArchive(tooManyCodes, {})},
        {"header cut", MakeFontArchive(cutHeader, {})},
        {"no font.ffm", fixtures::MakeArchive({{"other.bin", MakeFfmTable(24, 24, Codes(U"A"))}})},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.what) + ".dat";
        writeFile(name, c.archive);
        clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive(name.c_str());
        ASSERT_TRUE(archive) << c.what;
        // The archive itself opens in each case. The load has to notice the bad or absent entry
        // and leave the slot empty, so that later lookups give -1.
        font.mLoad(0, archive);
        EXPECT_FALSE(font.mHasTable(0)) << c.what;
        EXPECT_EQ(font.mGetGlyphCount(0), 0) << c.what;
        EXPECT_EQ(font.mFindGlyph(GlyphCode(U'A'), kTextEnglish), -1) << c.what;
    }
    // A null archive is accepted too and leaves the slot without a table.
    font.mLoad(0, clsFileArchivePtr());
    EXPECT_FALSE(font.mHasTable(0));
}

TEST_F(FontTest, TablesLoadFromWholeFileImagesToo) {
    writeFile("font_en.dat", MakeFontArchive(MakeFfmTable(24, 24, Codes(U"AB")), {MakeGlyphPage(0)}));
    clsFileArchivePtr archive = g_FileRegistry->mGetArchive("font_en.dat");
    ASSERT_TRUE(archive);
    // The whole file is read in the background, so the image must be complete before it is
    // validated and the table is taken from it.
    tovWaitFileIdle(archive.get());
    archive->mValidateImage();
    font.mLoad(0, archive);
    EXPECT_EQ(font.mGetGlyphCount(0), 2);
    EXPECT_EQ(font.mFindGlyph(GlyphCode(U'B'), kTextEnglish), 1);
}

// Follows one archive through the ways of letting go. Unloading drops the table and keeps the
// archive, so a reload works. Resetting drops the archive and the layout as well, so a reload
// finds nothing. Releasing must leave no reference behind.
TEST_F(FontTest, ReloadReleaseUnloadAndReset) {
    clsFileArchivePtr archive = fontArchive("font_en.dat", MakeFfmTable(24, 24, Codes(U"AB")));
    ASSERT_TRUE(archive);
    font.mLoad(0, archive);
    font.mSetPageLayout(51, 25);
    EXPECT_EQ(font.mGetArchive(0), archive);
    font.mReloadTable(0);
    EXPECT_EQ(font.mGetGlyphCount(0), 2);
    font.mUnload();
    EXPECT_FALSE(font.mHasTable(0));
    EXPECT_EQ(font.mGetArchive(0), archive) << "unloading keeps the archive";
    font.mReloadTable(0);
    EXPECT_EQ(font.mGetGlyphCount(0), 2);
    font.mReset();
    EXPECT_FALSE(font.mHasTable(0));
    EXPECT_FALSE(font.mGetArchive(0));
    EXPECT_EQ(font.mGetGlyphsPerRow(), 0);
    EXPECT_EQ(font.mGetRowsPerPage(), 0);
    font.mReloadTable(0);
    EXPECT_FALSE(font.mHasTable(0)) << "nothing to read from";
    // A slot is filled again so that the release below has both a table and an archive to drop.
    font.mLoad(1, archive);
    font.release();
    EXPECT_FALSE(font.mHasTable(1));
    EXPECT_FALSE(font.mGetArchive(1));
    EXPECT_EQ(archive->refCount(), 2) << "the registry's and the test's";
    EXPECT_EQ(font.mGetPageTexture(0, 0), nullptr);
    // Slot 9 is outside the four slots and must give null, just as a valid slot without pages
    // does.
    EXPECT_EQ(font.mGetPageTexture(9, 0), nullptr);
}

TEST_F(FontTest, TheFontArchiveCarriesItsPagesUnderTheirNames) {
    clsFileArchivePtr archive = fontArchive("font_ko.dat", MakeFfmTable(24, 24, Codes(U"A")), 3);
    ASSERT_TRUE(archive);
    for (int p = 0; p < 3; ++p) {
        char name[32];
        // Page names count from 1 while the page index counts from 0, so three pages are numbered
        // 1 to 3. The checks after the loop confirm that 0 and 4 are absent.
        std::snprintf(name, sizeof(name), kGlyphPageNameFormat, p + 1);
        const std::vector<uint8_t> page = MakeGlyphPage(p);
        ASSERT_EQ(archive->mGetSize(name), int32_t(page.size())) << name;
        EXPECT_EQ(ReadEntry(archive.get(), name, uint32_t(page.size())), page) << name;
    }
    EXPECT_EQ(archive->mGetSize("new_font_4.tga"), -1);
    EXPECT_EQ(archive->mGetSize("new_font_0.tga"), -1);
}

// The sample's font packs, drawn from the typefaces when the sample is
// written: each set's table finds printable ASCII, Latin-1 and the letters of
// the texts given to it (in its own language: a Hangul word in the Korean
// set, Chinese ones in the two Chinese sets, kana and kanji in the default
// one), each with its cell on the first page; the fallback glyph of the
// default set, found nowhere else, has its box on the last page; and the
// same texts give the same bytes on every write.
TEST_F(FontTest, TheSampleFontSetsHoldTheirLettersOnTheirFirstPage) {
    const struct {
        fixtures::SampleFontSet set;
        int32_t slot;
        uint32_t language;
        std::string text;
    } cases[] = {
        {fixtures::SampleFontSet::kDefault, 0, kTextJapanese, "New game \u3072\u3089\u304C\u306A \u65E5\u672C\u8A9E \u00E9\u00C0"},
        {fixtures::SampleFontSet::kKorean, 1, kTextKorean, "\uD55C\uAD6D\uC5B4 Load"},
        {fixtures::SampleFontSet::kTraditionalChinese, 2, kTextTraditionalChinese, "\u7E41\u9AD4"},
        {fixtures::SampleFontSet::kSimplifiedChinese, 3, kTextSimplifiedChinese, "\u7B80\u4F53"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        std::vector<uint8_t> pack, again;
        std::string reason;
        // If the pack can't be made, for whatever reason the writer reports, the whole test is
        // skipped at that set and the sets after it aren't tried.
        if (!fixtures::MakeSampleFontPack(c.set, {c.text}, &pack, &reason)) GTEST_SKIP() << reason;
        ASSERT_TRUE(fixtures::MakeSampleFontPack(c.set, {c.text}, &again, &reason));
        EXPECT_EQ(pack, again) << "the same bytes on every write";
        const std::string name = "sample_font" + std::to_string(c.slot) + ".dat";
        writeFile(name, pack);
        clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive(name.c_str());
        ASSERT_TRUE(archive);
        font.mLoad(c.slot, archive);
        font.mSetPageLayout(51, 25);
        // This drops the font's reference only. The local pointer keeps the archive usable for the
        // page size check below.
        font.mReleaseArchive(c.slot);
        EXPECT_EQ(font.mGetCellWidth(c.slot), fixtures::kSampleGlyphCell);
        g_Language = c.language;
        std::vector<char32_t> wanted = fixtures::SampleFontCharacters({c.text});
        for (char32_t ch = 0x21; ch < 0x7F; ++ch) EXPECT_NE(std::find(wanted.begin(), wanted.end(), ch), wanted.end());
        for (char32_t ch = 0xA1; ch <= 0xFF; ++ch) EXPECT_NE(std::find(wanted.begin(), wanted.end(), ch), wanted.end());
        for (char32_t ch : wanted) {
            const int32_t glyph = font.mFindGlyph(GlyphCode(ch), c.language);
            EXPECT_GE(glyph, 0) << uint32_t(ch);
            // A page holds 51 x 25 = 1275 glyphs, so an index below that lies on the first page.
            EXPECT_LT(glyph, 51 * 25) << "on the first page";
        }
        EXPECT_GT(archive->mGetSize("new_font_1.tga"), 1024 * 4 * 32) << "a page of whole rows of cells";
    }
    // The default set's fallback (glyph 7415) lies on its sixth page, which
    // holds that cell and no more.
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("sample_font0.dat");
    ASSERT_TRUE(archive);
    // 7415 is 5 x 1275 + 1040, which puts it on the sixth page at place 1040. Cells 32 wide give
    // 32 columns, so that is row 32, column 16: u = 512 and v = 32 x 32 + 4 = 1028. At four bytes
    // a texel, the page must be large enough to reach the far corner of that cell.
    EXPECT_GT(archive->mGetSize("new_font_6.tga"), (512 + 32) * (1028 + 32) * 4);
    EXPECT_LT(archive->mGetSize("new_font_2.tga"), 256) << "a page with no glyph is small";
}

}  // namespace
