/*
 * Turns character codes into textured quads cut from glyph pages. A slot is filled from an archive
 * by mLoad, which reads the glyph table, and mLoadGlyphPage, which adds textures to the slot's
 * page map. Drawing goes from mDrawGlyph to mLocateGlyph, which finds the glyph index, turns it
 * into a page and a cell, and hands the result to mDrawGlyphRect. The index counts within one
 * slot's table, so the language it was found for has to travel with it. mSetPageLayout must be
 * called before drawing, because mLocateGlyph refuses to work with an empty layout.
 */
#include "game/wrap/tisk/utility/font/font_ffm.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "core/memory/async_memory.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

TovTextLanguageQuery g_TextLanguageQuery = nullptr;

// The UTF-8 bytes of a code point, first byte in the most significant byte.
constexpr uint32_t GlyphCodeOf(char32_t c) {
    // Shorter sequences leave the low bytes zero: U+0041 gives 0x41000000, U+00E9 gives 0xC3A90000
    // and U+21D4 gives 0xE2879400. Codes built this way sort in code point order, which suits the
    // halving search in mFindGlyph.
    if (c < 0x80) return uint32_t(c) << 24;
    if (c < 0x800) return (0xC0u | uint32_t(c >> 6)) << 24 | (0x80u | uint32_t(c & 0x3F)) << 16;
    if (c < 0x10000) {
        return (0xE0u | uint32_t(c >> 12)) << 24 | (0x80u | uint32_t((c >> 6) & 0x3F)) << 16 |
               (0x80u | uint32_t(c & 0x3F)) << 8;
    }
    return (0xF0u | uint32_t(c >> 18)) << 24 | (0x80u | uint32_t((c >> 12) & 0x3F)) << 16 |
           (0x80u | uint32_t((c >> 6) & 0x3F)) << 8 | (0x80u | uint32_t(c & 0x3F));
}

// N counts the literal's terminating zero, which is not a character, hence the N - 1 codes.
template <size_t N>
struct GlyphCodes {
    uint32_t codes[N - 1];
    static constexpr int32_t kCount = int32_t(N - 1);
};

// From a string literal of the characters, in order.
template <size_t N>
constexpr GlyphCodes<N> MakeGlyphCodes(const char32_t (&text)[N]) {
    GlyphCodes<N> result{};
    for (size_t i = 0; i + 1 < N; ++i) result.codes[i] = GlyphCodeOf(text[i]);
    return result;
}

// The position of a character here decides its glyph index, so the list must not be sorted or
// thinned out. With a table of 1000 codes the first character is glyph 1000, the second 1001.
constexpr auto kKoreanExtra = MakeGlyphCodes(U"\u21D4\uAC02\uAE97\uBB60\uCAD2\uD5A3\uC55F\uD471\uB9C2\uD065\uD07F"
                                             U"\uC638\uD6D5\uB38D\uC3EB");
constexpr auto kSimplifiedChineseExtra = MakeGlyphCodes(U"\u7ECE\u6F5B\u767C");
// The same character stands at positions 121 and 124; the first wins.
constexpr auto kTraditionalChineseExtra = MakeGlyphCodes(
    U"㍉鼬州一鰯瀨饗毁吠媒驃錶釵蠍汞螃衫帷褂臘氧彥殯曠鉅靛穀眸咋瀰剋瓣衙槳±鈦摯壹貳囪"
    U"喇叭屌礁蒔榻癟啤芡兢红牡腎桎梏霾峭巖羔鸚鵡穫秏鎬疤剽槤冽抒騁蛀峽氟瀉逄甸啞褐・諺"
    U"李曹跩鵑啼蛆胜肽紕撇慚鯡鯯鱭屢伎楷鋃歃噥齷齪罔暱鑿匡卹捺窿漾隋耕耘杰雯嚓哂螞僭掂"
    U"賁湛圭臬湛茹鄭掰碾廟魩砧驥灶搓跤搥渠齣阪攸呻誆堯胥桐莒噹谺岱鳩俾軒轅縈苔淫蘚搧搆"
    U"唦眶呯饀廬滌冀嶺遑緻嘀凹晾唏鮪蛞蝓禧蛔駡奚匱嗒銹痙攣囿郊駱騖寺羹筏咔卍徥扈抛昌晋"
    U"橇洄疱祢篤膿蘯蚣蜈躂輒酶鬃氾髪剃諱迢晰誒衞");
// The counts are pinned at compile time because one character lost or added would shift the glyph
// index of those after it.
static_assert(kKoreanExtra.kCount == 15);
static_assert(kSimplifiedChineseExtra.kCount == 3);
static_assert(kTraditionalChineseExtra.kCount == 221);

// The order the other slots are searched in when the current language's
// slot lacks a code; 1 and 2 share slot 0 with 0.
constexpr uint32_t kFallbackLanguages[] = {kTextEnglish, kTextKorean, kTextTraditionalChinese,
                                           kTextSimplifiedChinese};

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kFontSlotCount; }

// Negating INT32_MIN would overflow, so it becomes INT32_MAX; -24 simply gives 24.
int32_t Magnitude(int32_t value) { return value >= 0 ? value : value == INT32_MIN ? INT32_MAX : -value; }

// The game's colour as the draw interface takes it: blue, green, red, alpha
// from the top byte down.
uint32_t PackColour(const stcTovColour& c) {
    // Red 60, green 50, blue 40 and alpha 128 pack to 0x28323C80. The masks keep the low eight
    // bits, so a component of 256 turns into 0 instead of spilling into its neighbour.
    return uint32_t(c.blue & 0xFF) << 24 | uint32_t(c.green & 0xFF) << 16 | uint32_t(c.red & 0xFF) << 8 |
           uint32_t(c.alpha & 0xFF);
}

}  // namespace

// Passing null goes back to English.
void tovSetTextLanguageQuery(TovTextLanguageQuery query) { g_TextLanguageQuery = query; }

// The query is asked again on each call, so a change of language takes effect at the next lookup
// without reloading anything.
uint32_t tovGetTextLanguage() { return g_TextLanguageQuery ? g_TextLanguageQuery() : kTextEnglish; }

int32_t tovFontSlotOfLanguage(uint32_t language) {
    switch (language) {
        case kTextKorean:
            return 1;
        case kTextTraditionalChinese:
            return 2;
        case kTextSimplifiedChinese:
            return 3;
        default:
            return 0;
    }
}

// The pointers lead to constant arrays with static lifetime, so the caller neither frees them nor
// needs to copy them.
stcFontExtraCodes tovFontExtraCodes(uint32_t language) {
    switch (language) {
        case kTextKorean:
            return {kKoreanExtra.codes, kKoreanExtra.kCount};
        case kTextTraditionalChinese:
            return {kTraditionalChineseExtra.codes, kTraditionalChineseExtra.kCount};
        case kTextSimplifiedChinese:
            return {kSimplifiedChineseExtra.codes, kSimplifiedChineseExtra.kCount};
        default:
            return {nullptr, 0};
    }
}

// ---- clsFont_ffm -------------------------------------------------------------------

clsFont_ffm::clsFont_ffm() = default;

clsFont_ffm::~clsFont_ffm() { release(); }

void clsFont_ffm::release() {
    mUnload();
    for (clsFileArchivePtr& archive : mArchives) archive.reset();
}

// Both pointers are cleared with the free, so a repeated call cannot free a buffer twice. It also
// runs for slots that hold nothing, and MemFree then gets null.
void clsFont_ffm::mFreeTable(int32_t slot) {
    mTables[slot] = nullptr;
    MemFree(mBuffers[slot]);
    mBuffers[slot] = nullptr;
}

// The whole entry into a new buffer, which becomes the table once it has
// arrived and holds every code its count names. The entry's size must lie
// inside its archive file (clsFile_Archive checks it): no more is taken than
// the file holds.
void clsFont_ffm::mReadTable(int32_t slot) {
    // The old table goes first, so whichever return below is taken on failure, the slot ends up
    // empty and not with stale codes.
    mFreeTable(slot);
    clsFile_Archive* archive = mArchives[slot].get();
    if (archive == nullptr) return;
    const int32_t size = archive->mGetSize(kFfmEntryName);
    // Anything shorter than the 16-byte header is refused here, which lets the count and the cell
    // sizes be read later without further checks.
    if (size < int32_t(kFfmHeaderSize)) return;
    auto* buffer = static_cast<uint8_t*>(tovMemAlloc(uint32_t(size), 16, __FILE__, __LINE__));
    if (buffer == nullptr) return;
    // The count is read from this buffer further down even when no read was issued; zeroing makes
    // that count 0 instead of leftover memory.
    std::memset(buffer, 0, uint32_t(size));
    const bool issued = archive->mRead(kFfmEntryName, buffer, uint32_t(size), 0);
    // The read fills the buffer in the background, so it must be over before the buffer is
    // examined or freed.
    tovWaitFileIdle(archive);
    const Zant::File::CFileHandle* handle = archive->mGetHandle();
    const bool arrived = issued && (archive->mIsImageValid() || (handle != nullptr && handle->error() >= 0));
    // A count of 7416 needs 16 + 4 x 7416 = 29680 bytes. This check is what allows mCode to index
    // without looking at the entry's size.
    const uint64_t needed = kFfmHeaderSize + 4ull * ReadU16(buffer);
    if (!arrived || needed > uint32_t(size)) {
        MemFree(buffer);
        return;
    }
    // mBuffers is the owning pointer that gets freed; mTables is the read-only view the lookups
    // use. Both are set after the checks, so a half-read table is not visible.
    mBuffers[slot] = buffer;
    mTables[slot] = buffer;
}

// A null archive drops the one held but leaves the table already read in place.
void clsFont_ffm::mLoad(int32_t slot, const clsFileArchivePtr& archive) {
    if (!ValidSlot(slot)) return;
    mArchives[slot] = archive;
    if (archive) mReadTable(slot);
}

// With no archive held, this empties the slot, because mReadTable frees the old table before it
// looks for the archive.
void clsFont_ffm::mReloadTable(int32_t slot) {
    if (ValidSlot(slot)) mReadTable(slot);
}

// The table and the page map do not depend on the archive and stay usable, but further pages
// cannot be loaded into the slot.
void clsFont_ffm::mReleaseArchive(int32_t slot) {
    if (ValidSlot(slot)) mArchives[slot].reset();
}

void clsFont_ffm::mLoadGlyphPage(int32_t slot, int32_t page) {
    char name[128] = {};
    std::snprintf(name, sizeof(name), kGlyphPageNameFormat, page + 1);
    mLoadPageFile(slot, page, name);
}

void clsFont_ffm::mLoadPageFile(int32_t slot, int32_t page, const char* name) {
    if (!ValidSlot(slot) || name == nullptr) return;
    clsFile_Archive* archive = mArchives[slot].get();
    if (archive == nullptr) return;
    const int32_t size = archive->mGetSize(name);
    if (size < 1) return;
    auto* data = static_cast<uint8_t*>(tovMemAlloc(uint32_t(size), 16, __FILE__, __LINE__));
    if (data == nullptr) return;
    std::memset(data, 0, uint32_t(size));
    const bool issued = archive->mRead(name, data, uint32_t(size), 0);
    // Waits for the file data, which the texture creation below decodes from memory.
    tovWaitFileIdle(archive);
    // A page whose read failed is left out like a missing one: its glyphs
    // draw untextured instead of from whatever the buffer held.
    if (issued) {
        clsTovTexture* texture = tovCreateTexture(data, kTovTextureImage + 1, name, 0, size_t(size));
        // A failed creation writes no entry, so a null found through mGetPageTexture means that
        // the page is out of reach, not that an empty one was stored.
        if (texture != nullptr) mPages[slot][page] = texture;
    }
    // The decoder has taken its copy; the file data goes on the engine's
    // memory thread, or at once without one.
    if (g_AsyncMemory) {
        g_AsyncMemory->queueFree(data, true);
    } else {
        tovMemFree(data);
    }
}

// Nothing is checked here; values of 0 or less make mLocateGlyph return false.
void clsFont_ffm::mSetPageLayout(int32_t glyphsPerRow, int32_t rowsPerPage) {
    mGlyphsPerRow = glyphsPerRow;
    mRowsPerPage = rowsPerPage;
}

clsTovTexture* clsFont_ffm::mGetPageTexture(int32_t slot, int32_t page) const {
    // The index is held against the number of loaded pages, so pages should be loaded from 0
    // without gaps. With pages 0 and 2 loaded the size is 2, and page 2 gives none.
    if (!ValidSlot(slot) || page < 0 || size_t(page) >= mPages[slot].size()) return nullptr;
    const auto found = mPages[slot].find(page);
    return found != mPages[slot].end() ? found->second : nullptr;
}

bool clsFont_ffm::mHasTable(int32_t slot) const { return ValidSlot(slot) && mTables[slot] != nullptr; }

int32_t clsFont_ffm::mGetGlyphCount(int32_t slot) const { return mHasTable(slot) ? ReadU16(mTables[slot]) : 0; }

int32_t clsFont_ffm::mGetCellWidth(int32_t slot) const { return mHasTable(slot) ? mTables[slot][3] : 0; }

int32_t clsFont_ffm::mGetCellHeight(int32_t slot) const { return mHasTable(slot) ? mTables[slot][4] : 0; }

// The slot must have a table and the index must lie below its count; neither is checked here.
uint32_t clsFont_ffm::mCode(int32_t slot, int32_t index) const {
    return ReadU32(mTables[slot] + kFfmHeaderSize + 4 * size_t(index));
}

// Searches by halving, then through the extra codes, then through the table from front to back, so
// a code that is absent costs a walk over the whole table. The index returned belongs to the slot
// of the given language and means nothing in another slot.
int32_t clsFont_ffm::mFindGlyph(uint32_t code, uint32_t language) const {
    const int32_t slot = tovFontSlotOfLanguage(language);
    const int32_t count = mGetGlyphCount(slot);
    // An empty table ends the search before the extra codes, since their indices start at the
    // table's count.
    if (count == 0) return -1;
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high) {
        // The count comes from 16 bits, so the sum cannot overflow.
        const int32_t middle = (low + high) / 2;
        const uint32_t entry = mCode(slot, middle);
        if (entry == code) return middle;
        if (entry < code) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // The extra codes follow the current text language, whichever slot's
    // table is searched.
    const stcFontExtraCodes extra = tovFontExtraCodes(tovGetTextLanguage());
    for (int32_t i = 0; i < extra.count; ++i) {
        if (extra.codes[i] == code) return count + i;
    }
    // A table out of order still finds its codes.
    for (int32_t i = 0; i < count; ++i) {
        if (mCode(slot, i) == code) return i;
    }
    return -1;
}

// The result does not tell which language's table it came from; mLocateGlyph does the same search
// and keeps the language.
int32_t clsFont_ffm::mFindGlyphAnyLanguage(uint32_t code) const {
    const uint32_t current = tovGetTextLanguage();
    const int32_t glyph = mFindGlyph(code, current);
    if (glyph != -1) return glyph;
    for (uint32_t language : kFallbackLanguages) {
        // Languages are compared here, not slots, so with Japanese or French current, slot 0 is
        // searched again as English before the others.
        if (language == current) continue;
        const int32_t found = mFindGlyph(code, language);
        if (found != -1) return found;
    }
    return -1;
}

// These are glyph indices within the language's font set, not codes, and they are used without
// consulting the table.
int32_t clsFont_ffm::mFallbackGlyph(uint32_t language) {
    switch (language) {
        case kTextKorean:
            return 232;
        case kTextTraditionalChinese:
        case kTextSimplifiedChinese:
            return 173;
        default:
            return 7415;
    }
}

bool clsFont_ffm::mLocateGlyph(uint32_t code, stcGlyphCell* cell) const {
    const uint32_t current = tovGetTextLanguage();
    // A slot whose cells have no width cannot be drawn from (its page
    // columns would divide by zero): its codes count as missing.
    auto drawable = [this](uint32_t language) { return mGetCellWidth(tovFontSlotOfLanguage(language)) > 0; };
    uint32_t language = current;
    // The language is tracked beside the glyph from here on, because the same index is another
    // character in another slot.
    int32_t glyph = drawable(current) ? mFindGlyph(code, current) : -1;
    if (glyph == -1) {
        for (uint32_t other : kFallbackLanguages) {
            if (other == current || !drawable(other)) continue;
            glyph = mFindGlyph(code, other);
            if (glyph != -1) {
                language = other;
                break;
            }
        }
    }
    if (glyph == -1) {
        glyph = mFallbackGlyph(current);
        // Slot 0's fallback is drawn as Japanese.
        language = tovFontSlotOfLanguage(current) == 0 ? kTextJapanese : current;
    }
    const int32_t slot = tovFontSlotOfLanguage(language);
    const int32_t width = mGetCellWidth(slot);
    // The fallback glyph was chosen without the width test, so width is tested again here. A
    // layout of 0 would divide by zero below. On false the cell is left unwritten.
    if (width <= 0 || mGlyphsPerRow <= 0 || mRowsPerPage <= 0) return false;
    const int64_t perPage = int64_t{mGlyphsPerRow} * mRowsPerPage;
    const int32_t height = mGetCellHeight(slot);
    // The width is one byte, 255 at most, so there are at least 4 columns and the divisions by
    // columns are defined.
    const int32_t columns = kGlyphPageWidth / width;
    // With 24 x 24 cells and a layout of 42 x 42, a page holds 1764 glyphs. Glyph 2000 is on page
    // 1 at position 236, which is column 26 and row 5 of 42 columns, so u is 624 and v is 5 x 24 +
    // 4 = 124.
    const int32_t page = static_cast<int32_t>(glyph / perPage);
    const int32_t position = static_cast<int32_t>(glyph % perPage);
    *cell = {language, slot, glyph, page, width * (position % columns), height * (position / columns) + kGlyphPageTop,
             width, height, mGetPageTexture(slot, page)};
    return true;
}

void clsFont_ffm::mDrawGlyph(uint32_t code, int32_t x, int32_t y, int32_t depth, const stcTovColour& colour,
                             int32_t width, int32_t height, int32_t layer) const {
    stcGlyphCell cell;
    if (!mLocateGlyph(code, &cell)) return;
    mDrawGlyphRect(cell.texture, colour, x, y, depth, width, height, cell.u, cell.v, cell.width, cell.height, layer);
}

void clsFont_ffm::mDrawGlyphRect(clsTovTexture* page, const stcTovColour& colour, int32_t x, int32_t y, int32_t depth,
                                 int32_t width, int32_t height, int32_t u, int32_t v, int32_t texelWidth,
                                 int32_t texelHeight, int32_t layer) {
    // A depth of 65536 becomes 1.0, and a negative size is drawn at its magnitude. Layers sit 4096
    // apart in 16 bits, so 0 to 15 stay distinct and 16 wraps round to 0.
    tovDrawSprite(x, y, float(depth) / 65536.0f, Magnitude(width), Magnitude(height), page, u, v, texelWidth,
                  texelHeight, PackColour(colour), uint16_t(uint32_t(layer) * 4096u), 1, 0);
}

// The archives stay held, so mReloadTable and mLoadGlyphPage can fill the slots again.
void clsFont_ffm::mUnload() {
    for (int32_t slot = 0; slot < kFontSlotCount; ++slot) {
        mPages[slot].clear();
        mFreeTable(slot);
    }
}

void clsFont_ffm::mReset() {
    mArchives[0].reset();
    // Forgetting a buffer without freeing it would lose it.
    for (int32_t slot = 0; slot < kFontSlotCount; ++slot) mFreeTable(slot);
    // With the layout at zero mLocateGlyph returns false until mSetPageLayout is called again.
    mGlyphsPerRow = 0;
    mRowsPerPage = 0;
}
