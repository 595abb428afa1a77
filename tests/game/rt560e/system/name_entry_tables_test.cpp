// The name-entry pages of each text language: how many characters each page
// and its label hold, the blanks of each script, the pages a language leaves
// empty.

#include "game/rt560e/system/name_entry_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/system/language_info.h"

namespace {

// The characters of a UTF-8 text (lead bytes).
int32_t CharCount(const char* text) {
    int32_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) n += (*p & 0xC0) != 0x80;
    return n;
}

struct PageCase {
    int32_t page;
    int32_t chars;
    const char* label;
};

struct LanguageCase {
    const char* name;
    uint32_t language;
    std::vector<PageCase> pages;  // every page not listed is empty
};

class NameEntryPages : public testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override { mSaved = *gGetLanguageInfo(); }
    void TearDown() override { *gGetLanguageInfo() = mSaved; }
    stcLanguageInfo mSaved;
};

TEST_P(NameEntryPages, HoldTheLanguagesPagesAndLabelsAndNothingElse) {
    const LanguageCase& c = GetParam();
    // Pages of another language first: the build starts from zero.
    gGetLanguageInfo()->mTextLanguage = 1;
    gMakeNameEntryTables();
    gGetLanguageInfo()->mTextLanguage = c.language;
    gMakeNameEntryTables();
    std::vector<bool> listed(kNameEntryPageCount, false);
    for (const PageCase& p : c.pages) {
        SCOPED_TRACE(p.page);
        listed[p.page] = true;
        EXPECT_EQ(CharCount(g_NameEntryPages[p.page]), p.chars);
        EXPECT_STREQ(g_NameEntryPageLabels[p.page], p.label);
    }
    for (int32_t page = 0; page < kNameEntryPageCount; ++page) {
        if (listed[page] || c.language == 1) continue;
        EXPECT_EQ(g_NameEntryPages[page][0], 0) << page;
        EXPECT_EQ(g_NameEntryPageLabels[page][0], 0) << page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByLanguage, NameEntryPages,
    testing::Values(
        LanguageCase{"English", 0, {{0, 87, "English"}, {1, 87, "French"}, {2, 66, "Sign"}, {3, 72, "Icon"}}},
        LanguageCase{"French", 2, {{0, 87, "English"}, {1, 87, "French"}, {2, 66, "Sign"}, {3, 72, "Icon"}}},
        LanguageCase{"Japanese",
                     1,
                     {{0, 90, "カナ"},
                      {1, 91, "英数"},
                      {2, 90, "漢字"},
                      {3, 55, "かな"},
                      {4, 1, "漢字い"},
                      {13, 1, "漢字け"},
                      {56, 1, "漢字絵"},
                      {57, 90, "漢字記"},
                      {58, 90, "漢字あ"}}},
        LanguageCase{"Korean", 3, {{0, 51, "A/1"}, {1, 90, "기호"}, {2, 90, "한글"}}},
        LanguageCase{"TraditionalChinese", 4, {{0, 90, "符號"}, {1, 89, "英數"}}},
        LanguageCase{"SimplifiedChinese", 5, {{0, 90, "符号"}, {1, 89, "英数"}}},
        LanguageCase{"OutOfRange", 9, {}}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

class NameEntryCells : public NameEntryPages {};

// The bytes of cell k of a page (empty past the text).
std::string Cell(int32_t page, int32_t k) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(g_NameEntryPages[page]);
    for (int32_t i = 0; *p != 0; ++i) {
        const unsigned char* next = p + 1;
        while ((*next & 0xC0) == 0x80) ++next;
        if (i == k) return std::string(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(next));
        p = next;
    }
    return {};
}

TEST_F(NameEntryCells, BlanksAreAsciiOnLatinAndKoreanPagesAndIdeographicOnTheOthers) {
    gGetLanguageInfo()->mTextLanguage = 0;
    gMakeNameEntryTables();
    EXPECT_EQ(Cell(0, 0), "A");
    EXPECT_EQ(Cell(0, 26), " ");
    EXPECT_EQ(Cell(0, 30), "a");
    EXPECT_EQ(Cell(0, 60), "0");
    EXPECT_EQ(Cell(0, 87), "") << "the last three cells of row 5 are empty";
    EXPECT_EQ(Cell(2, 29), " ");
    EXPECT_EQ(Cell(2, 30), "Ⅰ");

    gGetLanguageInfo()->mTextLanguage = 3;
    gMakeNameEntryTables();
    EXPECT_EQ(Cell(0, 0), "\u1100") << "the first initial consonant";
    EXPECT_EQ(Cell(0, 19), "\u1161") << "the first medial vowel";
    EXPECT_EQ(Cell(0, 40), "\u11AA");
    EXPECT_EQ(Cell(0, 43), "\u11B0");
    EXPECT_EQ(Cell(0, 50), "\u11B9") << "the last compound final";
    EXPECT_EQ(Cell(1, 26), " ");
    EXPECT_EQ(Cell(1, 0), "Ａ");

    gGetLanguageInfo()->mTextLanguage = 1;
    gMakeNameEntryTables();
    EXPECT_EQ(Cell(2, 26), "\u3000");
    EXPECT_EQ(Cell(1, 87), "\u3000");
    EXPECT_EQ(Cell(4, 0), "あ") << "a kanji page's cell 0 is its reading";
    EXPECT_EQ(Cell(57, 0), "絵");
    EXPECT_EQ(Cell(57, 1), "α");
    EXPECT_EQ(Cell(58, 0), "記");
    EXPECT_EQ(Cell(58, 1), "＠");
    EXPECT_EQ(Cell(58, 44), "Ⅹ");
    EXPECT_EQ(Cell(58, 45), "\u3000");

    gGetLanguageInfo()->mTextLanguage = 4;
    gMakeNameEntryTables();
    EXPECT_EQ(Cell(0, 26), "\u3000");
    EXPECT_EQ(Cell(1, 15), "\u3000");
}

}  // namespace
