/*
 * Loads the per-language glyph sets into one shared font, passes glyph lookup and drawing on to
 * it, and works out character codes and advances for text layout. The public loaders differ only
 * in slot and page count and meet in mLoad. Lookup and drawing need the font: after mRelease they
 * answer -1 or do nothing. The character functions are static and work from their arguments and
 * fixed tables, except that mGetAdvance also reads the current text language on each call, so a
 * language change shows in the next measurement.
 */
#include "game/add/system/load/loadqueue/font_manager.h"

#include "core/memory/engine_allocator.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"

clsFontManager* g_FontManager = nullptr;

namespace {

constexpr int32_t kCellAdvance = 24;
// Page layout of every glyph set.
constexpr int32_t kGlyphsPerRow = 51;
// 25 rows of 51 glyphs put 1275 cells on a page; mLoad gives the font this one layout whichever
// language it loads.
constexpr int32_t kRowsPerPage = 25;

// Widths of 0x20-0x7F, already halved.
constexpr uint8_t kDefaultAdvance[96] = {
    4,  7,  9,  15, 14, 18, 18, 6,  10, 10, 10, 14, 6,  10, 8,  11, 15, 11, 13, 13, 15, 13, 14, 13,
    14, 14, 9,  9,  12, 14, 12, 12, 17, 17, 15, 17, 17, 14, 13, 17, 17, 5,  12, 15, 14, 19, 16, 19,
    16, 19, 16, 14, 17, 16, 17, 23, 17, 17, 15, 8,  9,  8,  12, 11, 7,  13, 13, 13, 14, 12, 10, 13,
    13, 5,  9,  12, 5,  20, 13, 14, 13, 13, 11, 12, 9,  13, 13, 20, 13, 13, 12, 6,  3,  6,  14, 0};
constexpr uint8_t kKoreanAdvance[96] = {
    4,  12, 9,  15, 14, 18, 18, 6,  10, 10, 10, 14, 12, 13, 12, 11, 15, 11, 13, 13, 15, 13, 14, 13,
    14, 14, 9,  9,  13, 14, 13, 12, 17, 17, 15, 17, 17, 14, 13, 17, 16, 5,  11, 15, 14, 18, 15, 19,
    16, 19, 16, 14, 16, 16, 17, 23, 17, 17, 15, 8,  9,  8,  12, 11, 7,  13, 14, 13, 14, 14, 10, 14,
    13, 5,  9,  12, 5,  19, 12, 14, 13, 13, 9,  12, 9,  13, 13, 20, 13, 13, 12, 6,  3,  6,  14, 0};
constexpr uint8_t kChineseAdvance[96] = {
    4,  6,  9,  15, 14, 18, 22, 6,  10, 10, 10, 14, 7,  9,  7,  11, 14, 8,  13, 13, 14, 13, 14, 14,
    14, 14, 9,  9,  13, 14, 13, 12, 17, 17, 14, 13, 16, 13, 13, 17, 15, 6,  10, 15, 12, 20, 17, 17,
    13, 13, 15, 14, 15, 15, 17, 20, 17, 16, 16, 8,  9,  8,  12, 16, 7,  14, 14, 14, 15, 14, 9,  15,
    12, 5,  9,  13, 5,  17, 12, 16, 13, 14, 8,  11, 10, 13, 13, 18, 13, 14, 12, 6,  3,  6,  13, 0};
constexpr uint8_t kAltAdvance[96] = {
    4,  12, 9,  15, 14, 18, 22, 6,  10, 10, 10, 14, 12, 13, 12, 11, 15, 11, 13, 13, 15, 13, 14, 14,
    14, 14, 9,  9,  13, 14, 13, 12, 17, 17, 15, 17, 17, 14, 13, 17, 17, 6,  12, 15, 14, 20, 17, 19,
    16, 19, 16, 14, 17, 16, 17, 23, 17, 17, 16, 8,  9,  8,  12, 16, 7,  14, 14, 14, 15, 14, 10, 15,
    13, 5,  9,  13, 5,  20, 13, 16, 13, 14, 11, 12, 10, 13, 13, 20, 13, 14, 12, 6,  3,  6,  14, 0};
// U+00C0-U+00FF.
constexpr uint8_t kLatin1Advance[64] = {
    16, 16, 16, 16, 16, 16, 20, 15, 13, 13, 13, 13, 9,  9,  9,  9,  17, 14, 17, 17, 17, 16,
    17, 12, 17, 15, 15, 15, 15, 15, 16, 13, 13, 13, 13, 13, 13, 13, 18, 12, 13, 13, 13, 13,
    9,  10, 10, 10, 14, 12, 14, 14, 14, 14, 14, 16, 14, 12, 12, 12, 12, 13, 14, 14};

uint32_t TextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// Languages other than 3, 4 and 5, out-of-range values included, fall back to the default widths.
// The choice shows in punctuation: a comma (index 12) is 6 wide by default, 12 in Korean and 7 in
// Chinese.
const uint8_t* TableOfLanguage(uint32_t language) {
    if (language == 3) return kKoreanAdvance;
    if (language == 4 || language == 5) return kChineseAdvance;
    return kDefaultAdvance;
}

// The non-ASCII part of both lookups: Latin-1 and the two ligatures, else a full cell.
int32_t OtherAdvance(uint32_t code) {
    // The second UTF-8 byte runs from 0x80 to 0xBF, so less 0x80 it is the table index 0-63:
    // U+00E9, 0xC3A90000, gives 0xA9 - 0x80 = 41 and a width of 13.
    if (code >= 0xC3800000u && code <= 0xC3BF0000u) return kLatin1Advance[((code >> 16) & 0xFFu) - 0x80u];
    if (code == 0xC5920000u) return 20;
    if (code == 0xC5930000u) return 19;
    return kCellAdvance;
}

// The ASCII byte a code holds, or -1.
int32_t AsciiOf(uint32_t code) {
    // Two packings are accepted, the byte in bits 24-31 or in bits 8-15: 0x41000000 and 0x4100
    // both give 0x41. A bare 0x41 fits neither range, gives -1 and is then measured as a full
    // cell.
    if (code >= 0x20000000u && code <= 0x7F000000u) return static_cast<int32_t>(code >> 24);
    if (code >= 0x2000u && code <= 0x7F00u) return static_cast<int32_t>(code >> 8);
    return -1;
}

int32_t Lookup(const uint8_t* table, int32_t c) {
    // Index 95 belongs to 0x7F, whose width is 0 in each ASCII table, so a character outside
    // 0x20-0x7F would take no room instead of reading beyond the table.
    const int32_t index = c - 0x20;
    return table[index >= 0 && index < 96 ? index : 95];
}

}  // namespace

clsFontManager::clsFontManager() : mFont(std::allocate_shared<clsFont_ffm>(Zant::Core::CEngineAllocator<clsFont_ffm>())) {}

clsFontManager::~clsFontManager() = default;

// The glyph table goes in before the pages, and the archive is released last because the pages are
// read out of it. Does nothing once mRelease has dropped the font.
void clsFontManager::mLoad(int32_t slot, int32_t pages, const clsFileArchivePtr& pack) {
    if (!mFont) return;
    mFont->mLoad(slot, pack);
    for (int32_t page = 0; page < pages; ++page) mFont->mLoadGlyphPage(slot, page);
    mFont->mSetPageLayout(kGlyphsPerRow, kRowsPerPage);
    mFont->mReleaseArchive(slot);
}

void clsFontManager::mLoadDefault(const clsFileArchivePtr& pack) { mLoad(tovFontSlotOfLanguage(0), 6, pack); }
void clsFontManager::mLoadKorean(const clsFileArchivePtr& pack) { mLoad(tovFontSlotOfLanguage(3), 3, pack); }
void clsFontManager::mLoadTraditionalChinese(const clsFileArchivePtr& pack) {
    mLoad(tovFontSlotOfLanguage(4), 4, pack);
}
void clsFontManager::mLoadSimplifiedChinese(const clsFileArchivePtr& pack) {
    mLoad(tovFontSlotOfLanguage(5), 3, pack);
}

// Judges single bytes, so the lead and continuation bytes of a multi-byte character fall into
// class 0.
int32_t clsFontManager::mClassifyChar(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
    if (c == ' ' || c == '\'' || c == '-' || (c >= '0' && c <= '9') || c == '_') return 2;
    return 0;
}

// Tests rising upper bounds only, so a continuation byte 0x80-0xBF also answers 2: callers must
// pass the first byte of a sequence.
int32_t clsFontManager::mUtf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead <= 0xF7) return 4;
    if (lead <= 0xFB) return 5;
    if (lead < 0xFE) return 6;
    return -1;
}

namespace {
// The packed code of U+FF00 + offset (EF BC 80 .. EF BD BF).
uint32_t FullWidth(uint32_t offset) {
    // The lead byte is fixed at EF, which holds for U+F000-U+FFFF. Offset 0x21 is U+FF21: bits
    // 6-11 are 0x3C and give BC, bits 0-5 are 0x21 and give A1, so the code is 0xEFBCA100.
    const uint32_t cp = 0xFF00u + offset;
    return 0xEF000000u | ((0x80u | ((cp >> 6) & 0x3Fu)) << 16) | ((0x80u | (cp & 0x3Fu)) << 8);
}
}  // namespace

uint32_t clsFontManager::mAlnumToFullWidth(uint32_t code, uint8_t c) {
    // One formula serves digits and capitals because the full-width block keeps the ASCII spacing:
    // 'A' is 0x11 past '0', which gives offset 0x21. The inner test keeps out the seven characters
    // from ':' to '@'.
    if (c >= '0' && c <= 'Z' && (c <= '9' || c >= 'A')) return FullWidth(0x10u + (c - '0'));
    if (c >= 'a' && c <= 'z') return FullWidth(0x41u + (c - 'a'));
    return code;
}

uint32_t clsFontManager::mToFullWidth(uint32_t code, uint8_t c) {
    switch (c) {
        case ',': return FullWidth(0x0C);
        case '-': return FullWidth(0x0D);
        case '.': return FullWidth(0x0E);
        case ':': return FullWidth(0x1A);
        default: return mAlnumToFullWidth(code, c);
    }
}

// Undoes mToFullWidth for the full stop and the comma only; a full-width hyphen or colon comes
// back unchanged. The result is in a form AsciiOf reads, so it is measured by the ASCII tables and
// not as a 24-pixel cell.
uint32_t clsFontManager::mNarrowPunct(uint32_t code) {
    if (code == FullWidth(0x0E)) return 0x2E000000u;
    if (code == FullWidth(0x0C)) return 0x2C000000u;
    return code;
}

int32_t clsFontManager::mFindGlyph(uint32_t code) const { return mFont ? mFont->mFindGlyphAnyLanguage(code) : -1; }

void clsFontManager::mDrawGlyph(uint32_t code, int32_t x, int32_t y, int32_t depth, const stcTovColour& colour,
                                int32_t width, int32_t height, int32_t layer) const {
    if (mFont) mFont->mDrawGlyph(code, x, y, depth, colour, width, height, layer);
}

int32_t clsFontManager::mGetAdvance(uint32_t code) {
    const int32_t c = AsciiOf(code);
    if (c < 0) return OtherAdvance(code);
    return Lookup(TableOfLanguage(TextLanguage()), c);
}

// Uses one table whatever the text language. It can differ from mGetAdvance for ASCII only, since
// both take other codes from OtherAdvance.
int32_t clsFontManager::mGetAltAdvance(uint32_t code) {
    const int32_t c = AsciiOf(code);
    if (c < 0) return OtherAdvance(code);
    return Lookup(kAltAdvance, c);
}

void gInstallFontLanguageQuery() {
    // The language record is read each time the query runs, so a language change needs no new
    // installation.
    tovSetTextLanguageQuery([]() -> uint32_t { return gGetLanguageInfo()->mTextLanguage; });
}

void clsFontManager::mRelease() {
    // The font's own release runs before the pointer is dropped, so it happens even while another
    // shared_ptr still holds the object.
    if (mFont) mFont->release();
    mFont.reset();
}
