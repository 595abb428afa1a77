/*
 * Builds the character grids a name is picked from, with a label per page, for the current text
 * language. gMakeNameEntryTables clears both global tables, then one language's builder appends
 * characters, blanks and labels. Since everything is appended, the order of the calls is the
 * layout. The text is UTF-8, so cells differ in byte length and blanks are sized by counting
 * characters, not bytes. After a change of text language the tables must be made again.
 */
#include "game/rt560e/system/name_entry_tables.h"

#include <cstring>
#include <initializer_list>

#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/name_entry_kanji.h"

char g_NameEntryPages[kNameEntryPageCount][kNameEntryPageBytes];
char g_NameEntryPageLabels[kNameEntryPageCount][kNameEntryLabelBytes];

namespace {

// Blanks: ASCII spaces on the Latin and Korean pages, ideographic spaces on
// the Japanese and Chinese ones.
constexpr const char* kSpace = " ";
constexpr const char* kWideSpace = "\u3000";

constexpr const char* kLatinUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kLatinLower = "abcdefghijklmnopqrstuvwxyz";
constexpr const char* kAccentedUpper = "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖÙÚÛÜÝÞßŒØ";
constexpr const char* kAccentedLower = "àáâãäåæçèéêëìíîïðñòóôõöùúûüýþÿœø";
constexpr const char* kSigns = "÷*+-<>∞％/♂♀☆￥♪#♭$&.・!?~(),';:";
constexpr const char* kRomanNumerals = "ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ";
constexpr const char* kIcons = "αβγδЖЗИЙКЛωξ〃Дж";
constexpr const char* kHiragana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもらりるれろや　ゆ　よがぎぐげござじずぜぞわ　を　んだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉゃゅょっ　ー…─、。";
constexpr const char* kKatakana = "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモラリルレロヤ　ユ　ヨガギグゲゴザジズゼゾワ　ヲ　ンダヂヅデドバビブベボパピプペポァィゥェォャュョッヶヴー";
constexpr const char* kWideUpper = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
constexpr const char* kWideLower = "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ";
constexpr const char* kWideTail = "０１２３４５６７８９＋－！？％＆￥．・／～（）＜＞∞♂♀☆♪";
// Cell i is the reading of kanji page i + 4.
constexpr const char* kReadings = "あいうえおかかききくけけここさししししすせせそたちつてととなにぬねのはひふへほまみむめもやゆよらりるれろわ絵記";
constexpr const char* kPage58Symbols = "＠：…〒々〆＋－±÷＝！？％＆￥⊂＾．・／～（）＜＞∞♂♀☆♪♭℃∀ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ";

constexpr int32_t kFirstKanjiPage = 4;
constexpr int32_t kIconPage = 57;
constexpr int32_t kSymbolPage = 58;

// Appends text to a page or label, never past its last byte (which stays NUL).
void Append(char* out, size_t capacity, const char* text) {
    // The end is found by strlen and no terminator is copied, so this relies on the tables having
    // been zeroed first. Text that does not fit is cut at a byte, which may fall inside a
    // character.
    const size_t used = std::strlen(out);
    const size_t room = capacity - 1 - used;
    const size_t n = std::strlen(text);
    std::memcpy(out + used, text, n < room ? n : room);
}

void Page(int32_t page, const char* text) { Append(g_NameEntryPages[page], kNameEntryPageBytes, text); }
void Blanks(int32_t page, const char* blank, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Page(page, blank);
}
void Label(int32_t page, const char* text) { Append(g_NameEntryPageLabels[page], kNameEntryLabelBytes, text); }

// The bytes of the UTF-8 character at `index` of the text into out (NUL-ended).
void CharAt(const char* text, int32_t index, char out[5]) {
    // Walks character by character, taking each length from the lead byte. An index past the end
    // leaves out empty; out needs 5 bytes for the longest character and its terminator.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (int32_t k = 0; *p != 0; ++k) {
        int32_t n = 1;
        if ((*p & 0xE0) == 0xC0) n = 2;
        else if ((*p & 0xF0) == 0xE0) n = 3;
        else if ((*p & 0xF8) == 0xF0) n = 4;
        if (k == index) {
            std::memcpy(out, p, static_cast<size_t>(n));
            out[n] = 0;
            return;
        }
        p += n;
    }
    out[0] = 0;
}

int32_t KanjiCharCount(const char* text) {
    int32_t n = 0;
    // Counts the bytes that are not continuation bytes, which is one per character.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) n += (*p & 0xC0) != 0x80;
    return n;
}

// A code point as UTF-8 (the jamo are all three-byte characters).
void Code(int32_t page, uint32_t cp) {
    // Holds only for code points 0x0800 to 0xFFFF. 0x1100 becomes E1 84 80.
    const char bytes[4] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F)), 0};
    Page(page, bytes);
}

void LatinPages() {
    // Blanks are real cells: 26 capitals and 4 spaces put the small a at cell 30, and the whole
    // page comes to 87 cells.
    Page(0, kLatinUpper), Blanks(0, kSpace, 4), Page(0, kLatinLower), Blanks(0, kSpace, 4);
    Page(0, "0123456789"), Blanks(0, kSpace, 17);
    Label(0, "English");
    Page(1, kAccentedUpper), Blanks(1, kSpace, 13), Page(1, kAccentedLower), Blanks(1, kSpace, 10);
    Label(1, "French");
    Page(2, kSigns), Blanks(2, kSpace, 1), Page(2, kRomanNumerals), Blanks(2, kSpace, 26);
    Label(2, "Sign");
    Page(3, kIcons), Blanks(3, kSpace, 57);
    Label(3, "Icon");
}

// The full-width Latin page, with the given blank.
void WideLatinPage(int32_t page, const char* blank) {
    Page(page, kWideUpper), Blanks(page, blank, 4), Page(page, kWideLower), Blanks(page, blank, 4);
    Page(page, kWideTail);
}

void JapanesePages() {
    Page(0, kHiragana);
    // Outside the Latin pages a label names the page that comes next, not its own: the hiragana
    // page announces the katakana one, and page 3 leads back to page 0.
    Label(0, "カナ");
    Page(1, kKatakana), Blanks(1, kWideSpace, 4);
    Label(1, "英数");
    WideLatinPage(2, kWideSpace);
    Label(2, "漢字");
    Page(3, kReadings);
    Label(3, "かな");
    // Kanji pages: cell 0 the page's reading, then its kanji, the rest of
    // the grid blank.
    char reading[5];
    for (int32_t page = kFirstKanjiPage; page < kNameEntryPageCount; ++page) {
        CharAt(kReadings, page - kFirstKanjiPage, reading);
        Page(page, reading);
        const int32_t kanjiPage = page - kFirstKanjiPage;
        // Pages beyond the kanji list get just their reading here; the icon and symbol pages are
        // completed after the loop.
        if (kanjiPage < kNameEntryKanjiPageCount) {
            Page(page, kNameEntryKanji[kanjiPage]);
            // The 1 is the cell taken by the reading. A count of zero or less adds no blanks.
            Blanks(page, kWideSpace, kNameEntryCells - 1 - KanjiCharCount(kNameEntryKanji[kanjiPage]));
        }
        // Label appends, so the two calls join up: page 4 reads 漢字い, since page 5 has the reading
        // い. The last page goes round to あ, the reading of page 4.
        Label(page, "漢字");
        if (page + 1 < kNameEntryPageCount) {
            CharAt(kReadings, page + 1 - kFirstKanjiPage, reading);
            Label(page, reading);
        } else {
            Label(page, "あ");
        }
    }
    // These pages already hold their reading, hence the 1; 15 and 44 are the character counts of
    // the two strings and must change with them.
    Page(kIconPage, kIcons), Blanks(kIconPage, kWideSpace, kNameEntryCells - 1 - 15);
    Page(kSymbolPage, kPage58Symbols), Blanks(kSymbolPage, kWideSpace, kNameEntryCells - 1 - 44);
}

void KoreanPages() {
    // The page holds 19 initials, 21 vowels and 11 compound finals, 51 cells with no blanks after
    // them.
    for (uint32_t cp = 0x1100; cp <= 0x1112; ++cp) Code(0, cp);  // initial consonants
    for (uint32_t cp = 0x1161; cp <= 0x1175; ++cp) Code(0, cp);  // medial vowels
    // The compound finals; the simple ones are entered as initials.
    for (uint32_t cp : {0x11AAu, 0x11ACu, 0x11ADu}) Code(0, cp);
    for (uint32_t cp = 0x11B0; cp <= 0x11B6; ++cp) Code(0, cp);
    Code(0, 0x11B9);
    Label(0, "A/1");
    WideLatinPage(1, kSpace);
    Label(1, "기호");
    Page(2, kIcons), Blanks(2, kSpace, 75);
    Label(2, "한글");
}

void ChinesePages(bool traditional) {
    WideLatinPage(0, kWideSpace);
    Label(0, traditional ? "符號" : "符号");
    Page(1, kIcons), Blanks(1, kWideSpace, 74);
    Label(1, traditional ? "英數" : "英数");
}

}  // namespace

void gMakeNameEntryTables() {
    // Without this clearing a second call would append behind the old text.
    std::memset(g_NameEntryPages, 0, sizeof g_NameEntryPages);
    std::memset(g_NameEntryPageLabels, 0, sizeof g_NameEntryPageLabels);
    // Languages 0 and 2 share the Latin pages; a value outside 0 to 5 leaves both tables empty.
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0:
        case 2: LatinPages(); break;
        case 1: JapanesePages(); break;
        case 3: KoreanPages(); break;
        case 4: ChinesePages(true); break;
        case 5: ChinesePages(false); break;
        default: break;
    }
}
