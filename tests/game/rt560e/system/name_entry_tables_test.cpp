// The name-entry pages of each text language: how many characters each page
// and its label hold, the blanks of each script, the pages a language leaves
// empty.

#include "game/rt560e/system/name_entry_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/rt560e/system/language_info.h"
#include "tests/game/rt560e/system/name_entry_kanji_readings.h"

namespace name_entry_tables_test {

// The characters of a UTF-8 text (lead bytes).
int32_t CharCount(const char* text) {
    int32_t n = 0;
    // A byte of the form 10xxxxxx continues a character, so only the other bytes are counted: "カナ"
    // is six bytes and gives 2.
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

// The language info is one global record that the table build reads, so each test changes it in
// place and the fixture puts the whole record back.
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
        // The Japanese case lists only nine of its pages, so its unlisted pages are not expected
        // to be empty; KanjiPagesHoldTheirReadingsKanjiInReadingOrder goes through its kanji pages
        // 4 to 56 in full.
        if (listed[page] || c.language == 1) continue;
        EXPECT_EQ(g_NameEntryPages[page][0], 0) << page;
        EXPECT_EQ(g_NameEntryPageLabels[page][0], 0) << page;
    }
}

// The label of a Japanese kanji page listed here names the reading of the page after it, not its
// own: page 13 holds く and is labelled with the け of page 14, and page 58 wraps round to the あ of
// page 4. Language 9 has no tables, so every page and label must come out empty.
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
                      {4, 90, "漢字い"},
                      {13, 90, "漢字け"},
                      {56, 90, "漢字絵"},
                      {57, 90, "漢字記"},
                      {58, 90, "漢字あ"}}},
        LanguageCase{"Korean", 3, {{0, 51, "A/1"}, {1, 90, "기호"}, {2, 90, "한글"}}},
        LanguageCase{"TraditionalChinese", 4, {{0, 90, "符號"}, {1, 89, "英數"}}},
        LanguageCase{"SimplifiedChinese", 5, {{0, 90, "符号"}, {1, 89, "英数"}}},
        LanguageCase{"OutOfRange", 9, {}}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// Reuses the parameterised fixture only for its save and restore of the language. Tests on it are
// written with TEST_F, so they have no parameter and must not call GetParam.
class NameEntryCells : public NameEntryPages {};

// The bytes of cell k of a page (empty past the text).
std::string Cell(int32_t page, int32_t k) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(g_NameEntryPages[page]);
    // Moves from lead byte to lead byte, counting characters and not bytes. The closing zero is
    // not a continuation byte, so the inner loop stops there and the last cell ends correctly.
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
    // The initials take cells 0 to 18 and the vowels cells 19 to 39, so the compound finals run
    // from 40 to 50, the last of the page's 51 characters.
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

// The code points of a UTF-8 text.
std::u32string CodePoints(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0 for one byte, 110 for two, 1110 for
        // three, and anything else is taken as four.
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        // The mask drops the length bits and keeps the payload. For あ (E3 81 82) n is 3 and the
        // mask 0x0F, so cp starts at 3, becomes 0xC1 after the second byte and 0x3042 after the
        // third.
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        // The bound on i + k keeps a text cut off in the middle of a character from being read
        // past its end.
        for (size_t k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Dictionary order of hiragana readings: the kana with voicing and small
// kana folded, then plain before voiced before semi-voiced, then large
// before small.
struct ReadingKey {
    std::u32string folded;
    std::vector<int> voicing;
    std::vector<int> size;
    // The tuple compares field by field, so voicing matters only between equal folded readings,
    // and size only when voicing is equal too. Equal keys pass, which lets kanji with the same
    // reading follow each other in any order.
    bool operator<=(const ReadingKey& o) const {
        return std::tie(folded, voicing, size) <= std::tie(o.folded, o.voicing, o.size);
    }
};
ReadingKey KeyOf(const std::string& reading) {
    // Each pair of strings is matched by position: the character at index i of voiced folds to
    // index i of voicedPlain, and likewise for the other two pairs. A kana added to one string
    // needs its partner at the same index in the other.
    static const std::u32string voiced = U"がぎぐげござじずぜぞだぢづでどばびぶべぼゔ";
    static const std::u32string voicedPlain = U"かきくけこさしすせそたちつてとはひふへほう";
    static const std::u32string semi = U"ぱぴぷぺぽ";
    static const std::u32string semiPlain = U"はひふへほ";
    static const std::u32string small = U"ぁぃぅぇぉっゃゅょゎ";
    static const std::u32string large = U"あいうえおつやゆよわ";
    ReadingKey key;
    for (char32_t c : CodePoints(reading)) {
        int voicing = 0, size = 0;
        // A kana found in none of the three lists stays as it is with 0 for both marks. For
        // example じゃ gives folded しや, voicing 1, 0 and size 0, 1.
        if (const size_t i = voiced.find(c); i != std::u32string::npos) c = voicedPlain[i], voicing = 1;
        else if (const size_t j = semi.find(c); j != std::u32string::npos) c = semiPlain[j], voicing = 2;
        else if (const size_t k = small.find(c); k != std::u32string::npos) c = large[k], size = 1;
        key.folded.push_back(c);
        key.voicing.push_back(voicing);
        key.size.push_back(size);
    }
    return key;
}

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == ' ') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(*p);
        }
    }
    // The last word has no space after it, so it is added here. An empty text therefore gives one
    // empty word, and a double space gives an empty word in the middle, which would upset the
    // count check against the page.
    words.push_back(word);
    return words;
}

struct KanjiPageCase {
    int32_t page;
    const char* reading;
    int32_t count;
    const char* first;
    const char* last;
};

// The kanji pages by reading: each page's reading in cell 0, its count of
// kanji between its first and last, the rest of the 90 cells ideographic
// spaces; the 2,238 kanji all different and in reading order, each filed
// under a reading that begins with its page's kana (voiced and small kana
// counting as their plain kana).
TEST_F(NameEntryCells, KanjiPagesHoldTheirReadingsKanjiInReadingOrder) {
    static const KanjiPageCase kPages[] = {
        {4, "あ", 19, "亜", "闇"},  {5, "い", 48, "以", "隕"},  {6, "う", 15, "右", "吽"},  {7, "え", 43, "餌", "閻"},
        {8, "お", 26, "汚", "音"},  {9, "か", 89, "下", "穫"},  {10, "か", 83, "覚", "願"}, {11, "き", 80, "企", "牛"},
        {12, "き", 61, "去", "矜"}, {13, "く", 29, "九", "軍"}, {14, "け", 89, "袈", "限"}, {15, "け", 2, "呟", "眩"},
        {16, "こ", 89, "個", "項"}, {17, "こ", 48, "香", "渾"}, {18, "さ", 81, "些", "竄"}, {19, "し", 89, "仕", "赦"},
        {20, "し", 89, "斜", "蠢"}, {21, "し", 89, "楯", "畳"}, {22, "し", 55, "穣", "靭"}, {23, "す", 24, "須", "寸"},
        {24, "せ", 89, "世", "然"}, {25, "せ", 2, "全", "膳"},  {26, "そ", 83, "噌", "遜"}, {27, "た", 78, "他", "談"},
        {28, "ち", 69, "値", "鎮"}, {29, "つ", 16, "津", "鶴"}, {30, "て", 53, "亭", "電"}, {31, "と", 89, "兎", "豚"},
        {32, "と", 6, "頓", "貪"},  {33, "な", 14, "奈", "汝"}, {34, "に", 13, "二", "認"}, {35, "ぬ", 1, "濡", "濡"},
        {36, "ね", 9, "寧", "唸"},  {37, "の", 10, "乃", "覗"}, {38, "は", 76, "巴", "蛮"}, {39, "ひ", 57, "卑", "瓶"},
        {40, "ふ", 55, "不", "聞"}, {41, "へ", 26, "併", "弁"}, {42, "ほ", 73, "保", "凡"}, {43, "ま", 23, "摩", "萬"},
        {44, "み", 10, "味", "罠"}, {45, "む", 7, "務", "娘"},  {46, "め", 12, "冥", "面"}, {47, "も", 19, "模", "門"},
        {48, "や", 13, "也", "柳"}, {49, "ゆ", 22, "愉", "夕"}, {50, "よ", 33, "予", "淀"}, {51, "ら", 20, "羅", "爛"},
        {52, "り", 49, "利", "躙"}, {53, "る", 4, "瑠", "類"},  {54, "れ", 26, "令", "錬"}, {55, "ろ", 22, "呂", "論"},
        {56, "わ", 11, "倭", "腕"},
    };
    // Both arrays are indexed by the same p, entry 0 being page 4, so a page added to one needs
    // its row in the other.
    static_assert(std::size(kPages) == std::size(kNameEntryKanjiReadings));
    gGetLanguageInfo()->mTextLanguage = 1;
    gMakeNameEntryTables();
    // Kept across all pages, so a kanji that stands on two different pages is caught as well as
    // one repeated within a page.
    std::set<std::string> seen;
    int32_t total = 0;
    // Starts with empty vectors, which compare below any reading, so the first kanji passes. It is
    // not reset between pages, so the order must also hold from one page to the next, for instance
    // across the two pages of け.
    ReadingKey previous;
    for (size_t p = 0; p < std::size(kPages); ++p) {
        const KanjiPageCase& c = kPages[p];
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Cell(c.page, 0), c.reading);
        EXPECT_EQ(Cell(c.page, 1), c.first);
        // Cell 0 is taken by the reading, so kanji number k is in cell k and the last one is in
        // cell count.
        EXPECT_EQ(Cell(c.page, c.count), c.last);
        // The padding must be real characters, since Cell answers an empty string past the text.
        // Page 4 has 19 kanji, so its cells 20 to 89 are spaces.
        for (int32_t k = c.count + 1; k < kNameEntryCells; ++k) EXPECT_EQ(Cell(c.page, k), "\u3000") << k;
        EXPECT_EQ(CharCount(g_NameEntryPages[c.page]), kNameEntryCells);
        const std::vector<std::string> readings = Words(kNameEntryKanjiReadings[p]);
        // Fatal on purpose: the loop below reads readings[k - 1] for each kanji, which would run
        // out of range if the list were shorter.
        ASSERT_EQ(readings.size(), static_cast<size_t>(c.count));
        // Folded on both sides, so a reading that begins with じ still belongs to a page of し.
        const std::u32string pageKana = KeyOf(c.reading).folded;
        for (int32_t k = 1; k <= c.count; ++k) {
            const std::string kanji = Cell(c.page, k);
            const std::u32string cp = CodePoints(kanji);
            // Must hold before cp[0] is read, as an empty cell would give no code point at all.
            ASSERT_EQ(cp.size(), 1u) << k;
            EXPECT_TRUE(cp[0] >= 0x4E00 && cp[0] <= 0x9FFF) << "a kanji in cell " << k;
            EXPECT_TRUE(seen.insert(kanji).second) << kanji << " stands twice";
            const ReadingKey key = KeyOf(readings[static_cast<size_t>(k - 1)]);
            EXPECT_EQ(key.folded.substr(0, 1), pageKana) << kanji << " filed under " << readings[static_cast<size_t>(k - 1)];
            EXPECT_TRUE(previous <= key) << kanji << " out of reading order";
            previous = key;
            ++total;
        }
    }
    EXPECT_EQ(total, 2238);
}

}  // namespace name_entry_tables_test
