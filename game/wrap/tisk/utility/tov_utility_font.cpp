/*
 * Lays out strings as quads and draws them, by one of two routes: tovLayoutText converts to
 * Shift-JIS and uses that glyph table, tovLayoutTextUtf8 decodes characters and uses the Unicode
 * table. Both pass each quad to a sink and return the x where the text ended; the drawing
 * functions supply DrawQuad as the sink, which picks texture and colour. Settings, tables and
 * icons live in the one g_Font record. tovFontInit must come before icons are added, and
 * tovTextFontSetup before icon textures, cell size or full width are set, because it resets those
 * three.
 */
#include "game/wrap/tisk/utility/tov_utility_font.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/wrap/tisk/common/tov_code.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

// IconColour recognises this record by its address, so a copy with the same values does not get
// the special icon alpha.
const stcTovColour g_TovTextDarkColour = {60, 50, 40, 128};

namespace {

constexpr int32_t kDefaultCell = 24;
constexpr int32_t kDefaultYOffset = 2;
// The Unicode glyph table: UW at 1, UH at 2, the count at 6, entries of
// {u16 u, u16 v, u32 code} from 8.
constexpr size_t kUnicodeEntriesOffset = 8;
constexpr size_t kUnicodeEntrySize = 8;
// The Shift-JIS glyph table: count at 0, GW at 3, GH at 4, byte order at 5,
// u16 glyph numbers from 16.
constexpr size_t kSjisEntriesOffset = 16;

// The at-sign icons: their cell in the icon texture and the quad drawn.
constexpr int32_t kAtCellWidth = 18;
constexpr int32_t kAtCellHeight = 13;
constexpr int32_t kAtQuadWidth = 20;
constexpr int32_t kAtQuadHeight = 13;

// The icon list, the icon texture array and the two adjustment tables are allocated by this module
// and freed by it. The font texture and both glyph tables are borrowed and must stay alive while
// they are set. cellWidth and cellHeight serve the Shift-JIS route; the Unicode route takes its
// cell size from its own table.
struct TextFont {
    clsTovTexture* texture = nullptr;
    uint8_t* sjisTable = nullptr;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t yOffset = 0;
    clsTovTexture** iconTextures = nullptr;
    int32_t iconTextureCount = 0;
    uint8_t fullWidth = 0;
    stcTextIcon** icons = nullptr;
    int32_t iconCount = 0;
    int32_t iconCapacity = 0;
    stcTextAdjust* widths = nullptr;
    int32_t widthCount = 0;
    stcTextAdjust* offsets = nullptr;
    int32_t offsetCount = 0;
    const uint8_t* unicodeTable = nullptr;
};

TextFont g_Font;

// Frees the list itself along with the icons but keeps the capacity. With the list null
// tovAddTextIcon returns -1 until tovFontInit makes a new one.
void FreeIcons() {
    for (int32_t i = 0; i < g_Font.iconCount; ++i) tovMemFree(g_Font.icons[i]);
    tovMemFree(g_Font.icons);
    g_Font.icons = nullptr;
    g_Font.iconCount = 0;
}

// A copy the module owns; none for a count of 0 or less.
void SetAdjustments(stcTextAdjust** table, int32_t* count, int32_t newCount, const stcTextAdjust* pairs) {
    // The old table is freed before the new pairs are read, so the pairs must not point into it.
    // If the allocation fails, the table is left empty.
    tovMemFree(*table);
    *table = nullptr;
    *count = 0;
    if (newCount <= 0 || pairs == nullptr) return;
    auto* copy = static_cast<stcTextAdjust*>(tovMemAlloc(sizeof(stcTextAdjust) * size_t(newCount), 16, __FILE__,
                                                          __LINE__));
    if (copy == nullptr) return;
    std::memcpy(copy, pairs, sizeof(stcTextAdjust) * size_t(newCount));
    *table = copy;
    *count = newCount;
}

// Needs codes in ascending unsigned order; in an unordered table a code that is present can be
// missed. Among equal codes the one hit first by the halving wins, which need not be the first in
// the table. A count of 0 gives -1 at once.
template <class CodeAt>
int32_t FindByHalving(int32_t count, uint32_t code, CodeAt codeAt) {
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const uint32_t entry = codeAt(middle);
        if (entry == code) return middle;
        if (entry < code) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

// At most one icon can match, because tovAddTextIcon turns away a key that is already taken.
const stcTextIcon* IconByKey(uint8_t first, uint8_t second, uint8_t third) {
    for (int32_t i = 0; i < g_Font.iconCount; ++i) {
        const stcTextIcon* icon = g_Font.icons[i];
        if (icon->key[0] == first && icon->key[1] == second && icon->key[2] == third) return icon;
    }
    return nullptr;
}

// Compares the code as it was passed to tovAddTextIcon, which converting the key does not change.
// The UTF-8 route finds icons this way, the Shift-JIS route by key.
const stcTextIcon* IconByCode(uint32_t code) {
    for (int32_t i = 0; i < g_Font.iconCount; ++i) {
        if (g_Font.icons[i]->code == code) return g_Font.icons[i];
    }
    return nullptr;
}

bool IsLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Letters, backslash, underscore and '-' advance half a cell.
bool AdvancesHalf(uint32_t c) { return IsLetter(c) || c == '\\' || c == '_' || c == '-'; }

// Without a Unicode table the cell sizes and the count read as 0, so no glyph is found and a
// character without a width adjustment advances by nothing.
int32_t UnicodeCellWidth() { return g_Font.unicodeTable ? g_Font.unicodeTable[1] : 0; }
int32_t UnicodeCellHeight() { return g_Font.unicodeTable ? g_Font.unicodeTable[2] : 0; }
int32_t UnicodeCount() { return g_Font.unicodeTable ? ReadU16(g_Font.unicodeTable + 6) : 0; }

// The y given by the layouts already contains the offset. With the default of 2, a text at y 100
// has its glyphs at 102 and its icons at 104.
void EmitIcon(const stcTextIcon& icon, int32_t x, int32_t y, TovTextQuadSink sink, void* user) {
    // The icon's own offset comes on top of the text's.
    sink(user, {x, y + g_Font.yOffset, icon.width, icon.height, icon.u, icon.v, icon.texelWidth, icon.texelHeight,
                icon.textureSlot, true});
}

}  // namespace

// ---- settings and icons ------------------------------------------------------------

void tovFontInit(int32_t capacity) {
    // A negative capacity counts as 0, and one of 100 or more is not taken: the earlier value
    // stays, which is 0 at first.
    if (capacity < 100) g_Font.iconCapacity = capacity < 0 ? 0 : capacity;
    // The icons of an earlier list are freed, not lost.
    FreeIcons();
    // Room for at least one pointer is requested even at capacity 0, so a null list stands for a
    // failed allocation or a cleared list, not for a small one.
    const size_t bytes = sizeof(stcTextIcon*) * size_t(g_Font.iconCapacity > 0 ? g_Font.iconCapacity : 1);
    g_Font.icons = static_cast<stcTextIcon**>(tovMemAlloc(bytes, 16, __FILE__, __LINE__));
    if (g_Font.icons == nullptr) {
        g_Font.iconCapacity = 0;
        return;
    }
    std::memset(g_Font.icons, 0, bytes);
}

int32_t tovAddTextIcon(int32_t width, int32_t height, int32_t u, int32_t v, int32_t texelWidth, int32_t texelHeight,
                       uint32_t code, int32_t textureSlot, int32_t extraAdvance, uint8_t convert) {
    // Returns the index of the new icon, which tovTextIcon and tovDrawTextIcon accept, or -1 when
    // it cannot be added.
    if (g_Font.icons == nullptr || g_Font.iconCount >= g_Font.iconCapacity || code > kTextIconCodeLimit) return -1;
    uint8_t key[3];
    // The key holds the code's bytes from the most significant down, filled up with zeros: 0x41
    // gives 41 00 00, and 0x8145 gives 81 45 00.
    if (code <= 0xFF) {
        key[0] = uint8_t(code);
        key[1] = 0;
        key[2] = 0;
    } else if (code <= 0xFFFF) {
        key[0] = uint8_t(code >> 8);
        key[1] = uint8_t(code);
        key[2] = 0;
    } else {
        key[0] = uint8_t(code >> 16);
        key[1] = uint8_t(code >> 8);
        key[2] = uint8_t(code);
    }
    if (convert) {
        const char utf8[4] = {char(key[0]), char(key[1]), char(key[2]), 0};
        char sjis[8] = {};
        // The key bytes are read as a UTF-8 string and replaced by their Shift-JIS form, so E3 81
        // 82 becomes 82 A0. If nothing comes out, the first two bytes stay as they were.
        if (tovUtf8ToSjis(sjis, sizeof(sjis), utf8) > 0) {
            key[0] = uint8_t(sjis[0]);
            key[1] = uint8_t(sjis[1]);
        }
        // Cleared in both cases, since a Shift-JIS character has two bytes at most and
        // tovLayoutText looks icons up with a third byte of 0.
        key[2] = 0;
    }
    // Uniqueness is judged by the final key, after conversion, and not by the code.
    if (IconByKey(key[0], key[1], key[2]) != nullptr) return -1;
    auto* icon = static_cast<stcTextIcon*>(tovMemAlloc(sizeof(stcTextIcon), 16, __FILE__, __LINE__));
    if (icon == nullptr) return -1;
    *icon = {width, height, u, v, texelWidth, texelHeight, {key[0], key[1], key[2]}, code, textureSlot, extraAdvance};
    g_Font.icons[g_Font.iconCount] = icon;
    return g_Font.iconCount++;
}

void tovClearTextIcons() { FreeIcons(); }

int32_t tovTextIconCount() { return g_Font.iconCount; }

int32_t tovTextIconCapacity() { return g_Font.iconCapacity; }

const stcTextIcon* tovTextIcon(int32_t index) {
    return index >= 0 && index < g_Font.iconCount ? g_Font.icons[index] : nullptr;
}

void tovTextFontSetup(clsTovTexture* texture, uint8_t* sjisGlyphTable, int32_t slotCount) {
    g_Font.texture = texture;
    g_Font.sjisTable = sjisGlyphTable;
    // A cell size set earlier is lost here, so tovSetTextCellSize belongs after this call.
    g_Font.cellWidth = kDefaultCell;
    g_Font.cellHeight = kDefaultCell;
    g_Font.yOffset = kDefaultYOffset;
    tovMemFree(g_Font.iconTextures);
    g_Font.iconTextures = nullptr;
    g_Font.iconTextureCount = 0;
    if (slotCount > 0) {
        const size_t bytes = sizeof(clsTovTexture*) * size_t(slotCount);
        g_Font.iconTextures = static_cast<clsTovTexture**>(tovMemAlloc(bytes, 16, __FILE__, __LINE__));
        if (g_Font.iconTextures != nullptr) {
            std::memset(g_Font.iconTextures, 0, bytes);
            // The count is raised after the allocation has succeeded, so a slot below the count
            // implies that the array exists.
            g_Font.iconTextureCount = slotCount;
        }
    }
    g_Font.fullWidth = 0;
    // A nonzero byte 5 marks a table whose 16-bit values need their bytes exchanged. This is done
    // in the caller's memory and byte 5 stays set, so the table has to be passed in its stored
    // order.
    if (sjisGlyphTable != nullptr && sjisGlyphTable[5] != 0) {
        auto swap = [](uint8_t* at) {
            const uint8_t first = at[0];
            at[0] = at[1];
            at[1] = first;
        };
        // The count has to be exchanged before the loop, which uses it as its bound.
        swap(sjisGlyphTable);
        const uint16_t count = ReadU16(sjisGlyphTable);
        for (uint32_t i = 0; i < count; ++i) swap(sjisGlyphTable + kSjisEntriesOffset + 2 * i);
    }
}

// The table is kept by pointer and its codes must ascend; null takes it away.
void tovSetTextGlyphTable(const uint8_t* unicodeGlyphTable) { g_Font.unicodeTable = unicodeGlyphTable; }

// While this is nonzero, the Shift-JIS route draws digits as full-width characters. The UTF-8
// route does so for digits, '.', '_' and '-', and gives letters a whole cell.
void tovSetTextFullWidth(uint8_t value) { g_Font.fullWidth = value; }

// The pairs are copied, so the caller may drop them afterwards. They must be sorted by code for
// tovFindTextWidth; a count of 0 removes the table.
void tovSetTextWidthTable(int32_t count, const stcTextAdjust* pairs) {
    SetAdjustments(&g_Font.widths, &g_Font.widthCount, count, pairs);
}

void tovSetTextOffsetTable(int32_t count, const stcTextAdjust* pairs) {
    SetAdjustments(&g_Font.offsets, &g_Font.offsetCount, count, pairs);
}

bool tovSetTextCellSize(int32_t width, int32_t height) {
    // Both sizes are checked before either is stored, so a refused call changes nothing.
    if (width <= 0 || height <= 0) return false;
    g_Font.cellWidth = width;
    g_Font.cellHeight = height;
    return true;
}

bool tovSetTextIconTexture(clsTovTexture* texture, int32_t slot) {
    // True means refused and false means stored, the reverse of tovSetTextCellSize.
    if (texture == nullptr || slot < 0 || slot >= g_Font.iconTextureCount) return true;
    g_Font.iconTextures[slot] = texture;
    return false;
}

clsTovTexture* tovTextIconTexture(int32_t slot) {
    return slot >= 0 && slot < g_Font.iconTextureCount ? g_Font.iconTextures[slot] : nullptr;
}

clsTovTexture* tovTextFontTexture() { return g_Font.texture; }

// Gives back the texture slots and the adjustment tables. The icon list is separate and goes with
// tovClearTextIcons, and the borrowed font texture and glyph tables stay set.
void tovTextTerm() {
    tovMemFree(g_Font.iconTextures);
    g_Font.iconTextures = nullptr;
    g_Font.iconTextureCount = 0;
    SetAdjustments(&g_Font.widths, &g_Font.widthCount, 0, nullptr);
    SetAdjustments(&g_Font.offsets, &g_Font.offsetCount, 0, nullptr);
}

// Gives an index into the width pairs, not a width; -1 means that the character keeps its plain
// advance.
int32_t tovFindTextWidth(uint32_t code) {
    return FindByHalving(g_Font.widthCount, code, [](int32_t i) { return g_Font.widths[i].code; });
}

int32_t tovFindTextOffset(uint32_t code) {
    return FindByHalving(g_Font.offsetCount, code, [](int32_t i) { return g_Font.offsets[i].code; });
}

// The index counts entries of the Unicode table; the code stands 4 bytes into an entry, after u
// and v.
int32_t tovFindTextGlyph(uint32_t code) {
    return FindByHalving(UnicodeCount(), code, [](int32_t i) {
        return ReadU32(g_Font.unicodeTable + kUnicodeEntriesOffset + kUnicodeEntrySize * size_t(i) + 4);
    });
}

// ---- layout through the Shift-JIS glyph table --------------------------------------

namespace {

// The character index of a double-byte character: 192 indices per lead byte
// (trails 0x40-0xFF) after the 95 single bytes; -1 for leads without a place.
int32_t DoubleByteIndex(uint8_t lead, uint8_t trail) {
    int32_t r;
    if (lead >= 0x81 && lead <= 0x9F) {
        // The second range of leads continues where the first ends: 0x9F gives row 30 and 0xE0
        // gives row 31.
        r = lead - 0x81;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        r = lead - 0xC1;
    } else {
        return -1;
    }
    if (trail < 0x40) return -1;
    // The bytes 0x82 0x4F, the full-width zero, give 95 + 15 + 192 x 1 = 302.
    return 95 + (trail - 0x40) + 192 * r;
}

// Carries what stays the same for a whole text, so that the branches of tovLayoutText name just a
// position and a character index. full and height are the scaled size on screen; the texel size
// comes from the unscaled cell.
struct SjisLayout {
    int32_t textureWidth;
    int32_t full;
    int32_t height;
    TovTextQuadSink sink;
    void* user;

    // A glyph the table does not hold, or a grid that cannot be laid out,
    // draws nothing.
    void glyph(int32_t x, int32_t y, int32_t index) const {
        const uint8_t* table = g_Font.sjisTable;
        if (table == nullptr || index < 0 || index >= ReadU16(table)) return;
        const int32_t gridWidth = table[3];
        const int32_t gridHeight = table[4];
        // A texture narrower than one grid cell would give 0 columns and a division by zero below.
        if (gridWidth == 0 || textureWidth < gridWidth) return;
        // A texture 1024 wide with a grid of 24 has 42 columns; glyph 100 is then in column 16 and
        // row 2, at texel (384, 48).
        const int32_t columns = textureWidth / gridWidth;
        const int32_t g = ReadU16(table + kSjisEntriesOffset + 2 * size_t(index));
        sink(user, {x, y, full, height, gridWidth * (g % columns), gridHeight * (g / columns), g_Font.cellWidth,
                    g_Font.cellHeight, -1, false});
    }
};

}  // namespace

int32_t tovLayoutText(int32_t x, int32_t y, const char* text, float scaleX, float scaleY, bool fullAdvance,
                      int32_t atIconSlot, int32_t textureWidth, TovTextQuadSink sink, void* user) {
    if (text == nullptr || sink == nullptr) return x;
    char sjis[kTextConvertSize] = {};
    // The text is converted as a whole before anything is emitted, so a failed conversion draws
    // nothing and returns x unchanged.
    if (tovUtf8ToSjis(sjis, sizeof(sjis), text) == 0) return x;
    const int32_t full = int32_t(float(g_Font.cellWidth) * scaleX);
    // The cell is halved as an integer before scaling: a cell of 25 at scale 1.0 gives 12. The
    // products are cut, not rounded.
    const int32_t half = int32_t(float(g_Font.cellWidth / 2) * scaleX);
    const SjisLayout layout{textureWidth, full, int32_t(float(g_Font.cellHeight) * scaleY), sink, user};
    // The offset is added unscaled, whatever scaleY is.
    y += g_Font.yOffset;

    const auto* at = reinterpret_cast<const uint8_t*>(sjis);
    while (at[0] != 0) {
        const uint8_t c = at[0];
        // This is the terminator at worst, because at[0] is not zero.
        const uint8_t t = at[1];
        int32_t advance = full;
        int32_t length = 1;
        const stcTextIcon* icon = nullptr;
        if (c == ' ') {
            // a space only moves on
        } else if ((icon = IconByKey(c, t, 0)) != nullptr) {
            EmitIcon(*icon, x, y, sink, user);
            // Icons keep their own pixel width and ignore scaleX.
            advance = icon->width + icon->extraAdvance;
            length = t != 0 ? 2 : 1;
        } else if (g_Font.fullWidth && IsDigit(c)) {
            // Moves '0' to '9' onto the trail bytes 0x4F to 0x58, the full-width digits. The
            // advance stays a full cell even when fullAdvance is off.
            layout.glyph(x, y, DoubleByteIndex(0x82, uint8_t(c + 0x1F)));
        } else if (c == '.') {
            // The full stop is drawn as the double-byte character 0x8144, index 99, and the hyphen
            // below as 0x817C, index 155. Both take a full cell.
            layout.glyph(x, y, DoubleByteIndex(0x81, 0x44));
        } else if (c == '-') {
            layout.glyph(x, y, DoubleByteIndex(0x81, 0x7C));
        } else if (c == '@') {
            // The byte after the at sign picks nothing here but is not
            // drawn; with no byte after it the text ends.
            if (t == 0) break;
            // Texel (84, 56) is column 4, row 4 of the 21 x 14 grid from which tovLayoutTextUtf8
            // picks its at-sign icons.
            sink(user, {x, y, kAtQuadWidth, kAtQuadHeight, 84, 56, kAtCellWidth, kAtCellHeight, atIconSlot, true});
            length = 2;
        } else if (IsLetter(c) || IsDigit(c) || (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
                   (c >= 0x5B && c <= 0x60)) {
            // Single bytes are numbered from the space, so '!' is 1 and 'A' is 33.
            layout.glyph(x, y, c - 0x20);
            if ((IsLetter(c) || IsDigit(c)) && !fullAdvance) advance = half;
        } else if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            if (t == 0) break;
            // Leads from 0xF0 on have no place in the table: DoubleByteIndex gives -1, so they
            // draw nothing but still take a full cell.
            layout.glyph(x, y, DoubleByteIndex(c, t));
            length = 2;
        } else if (c >= 0xA1 && c <= 0xDF) {
            // Half-width katakana have no cells in the table: half a cell of space.
            advance = half;
        } else {
            // Control bytes, 0x7B-0x7F and the rest: nothing drawn, no space.
            advance = 0;
        }
        x += advance;
        // The length is 2 just where the second byte was found to be nonzero, so the step cannot
        // jump over the terminator.
        at += length;
    }
    return x;
}

// ---- layout through the Unicode glyph table ----------------------------------------

int32_t tovLayoutTextUtf8(int32_t x, int32_t y, const char* text, float scaleX, float scaleY, int32_t atIconSlot,
                          TovTextQuadSink sink, void* user) {
    if (text == nullptr || sink == nullptr) return x;
    // Cell sizes come from the table's header here, so tovSetTextCellSize has no effect on this
    // route.
    const int32_t cellWidth = UnicodeCellWidth();
    const int32_t cellHeight = UnicodeCellHeight();
    const int32_t half = cellWidth / 2;
    const int32_t full = int32_t(float(cellWidth) * scaleX);
    const int32_t halfAdvance = int32_t(float(half) * scaleX);
    const int32_t drawnHeight = int32_t(float(cellHeight) * scaleY);
    y += g_Font.yOffset;

    const char* cursor = text;
    for (;;) {
        uint32_t p = tovUtf8DecodeChar(&cursor);
        if (p == 0) break;
        // Icons are looked up before the full-width replacement, so they match the character as
        // written; their advance is not scaled.
        if (const stcTextIcon* icon = IconByCode(p)) {
            EmitIcon(*icon, x, y, sink, user);
            x += icon->width + icon->extraAdvance;
            continue;
        }
        bool fullCell = !AdvancesHalf(p);
        if (g_Font.fullWidth) {
            if (IsDigit(p)) {
                // The digit '5', 0x35, becomes 0xFF15. The width, offset and glyph lookups below
                // then use the replaced code, so the tables need entries for the full-width forms.
                p += 0xFEE0;
                fullCell = true;
            } else if (p == '.' || p == '_' || p == '-') {
                p = p == '.' ? 0xFF0E : p == '_' ? 0xFF3F : 0xFF0D;
                fullCell = true;
            } else if (IsLetter(p)) {
                // Letters keep their code and glyph and just take a whole cell.
                fullCell = true;
            }
        }
        int32_t advance = fullCell ? full : halfAdvance;
        const int32_t adjust = tovFindTextWidth(p);
        if (adjust >= 0) {
            const int32_t d = g_Font.widths[adjust].value;
            // The adjustment is added before scaling: with a half cell of 12, a value of 2 and a
            // scale of 2.0, the advance is 28.
            advance = int32_t(float(d + (fullCell ? cellWidth : half)) * scaleX);
        }
        const int32_t offset = tovFindTextOffset(p);
        // The vertical adjustment is in unscaled pixels and moves this glyph alone, leaving y as
        // it is for the characters that follow.
        const int32_t charY = offset >= 0 ? y + g_Font.offsets[offset].value : y;
        if (p == '@') {
            // The next character picks the icon cell; the text ends with it.
            const uint32_t n = tovUtf8DecodeChar(&cursor);
            if (n == 0) break;
            // The cells run from '0' in rows of six: for "@7" k is 7, which gives texel (21, 14).
            const uint32_t k = n - 0x30;
            sink(user, {x, y, kAtQuadWidth, kAtQuadHeight, int32_t(21 * (k % 6)), int32_t(14 * (k / 6)), kAtCellWidth,
                        kAtCellHeight, atIconSlot, true});
            x += full;
            continue;
        }
        const int32_t glyph = tovFindTextGlyph(p);
        // A character without a glyph draws nothing but still advances, leaving a gap.
        if (glyph >= 0) {
            const uint8_t* entry = g_Font.unicodeTable + kUnicodeEntriesOffset + kUnicodeEntrySize * size_t(glyph);
            // The quad is a full cell wide even where the advance is half a cell, so neighbouring
            // quads of letters overlap.
            sink(user, {x, charY, full, drawnHeight, ReadU16(entry), ReadU16(entry + 2), cellWidth, cellHeight, -1,
                        false});
        }
        x += advance;
    }
    return x;
}

// Applies the icon, half-cell, full-width and width table rules of tovLayoutTextUtf8 without
// emitting quads, so a change to one of those rules has to be made in both places.
uint32_t tovMeasureText(const char* text, float scale) {
    if (text == nullptr) return 0;
    const int32_t cellWidth = UnicodeCellWidth();
    const int32_t half = cellWidth / 2;
    int32_t width = 0;
    const char* cursor = text;
    for (uint32_t p = tovUtf8DecodeChar(&cursor); p != 0; p = tovUtf8DecodeChar(&cursor)) {
        if (const stcTextIcon* icon = IconByCode(p)) {
            width += icon->width + icon->extraAdvance;
            continue;
        }
        bool fullCell = !AdvancesHalf(p);
        if (g_Font.fullWidth && (IsDigit(p) || IsLetter(p) || p == '.' || p == '_' || p == '-')) fullCell = true;
        int32_t extent = fullCell ? cellWidth : half;
        const int32_t adjust = tovFindTextWidth(p);
        if (adjust >= 0) extent = g_Font.widths[adjust].value + extent;
        // Each character is cut to whole pixels before it is added, as the layout does. Three
        // letters of 12 at scale 0.7 measure 3 x 8 = 24, whereas scaling the sum would give 25.
        width += int32_t(float(extent) * scale);
    }
    return uint32_t(width);
}

int32_t tovTextCellCount(const char* text) {
    if (text == nullptr) return 0;
    char copy[kTextConvertSize] = {};
    // The copy bounds what is converted; one byte is held back, so the zeroed buffer still ends
    // the text.
    std::strncpy(copy, text, sizeof(copy) - 1);
    char sjis[kTextConvertSize] = {};
    // Counts in double-byte cells, rounding down: two kana and one letter are 5 bytes and give 2.
    if (tovUtf8ToSjis(sjis, sizeof(sjis), copy) > 0) return int32_t(std::strlen(sjis) / 2);

    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    size_t at = 0;
    // Reached when the conversion gave nothing; characters are counted from the UTF-8 bytes
    // instead, and a leading byte order mark is not one of them.
    if (length > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) at = 3;
    int32_t count = 0;
    while (at < length) {
        const uint8_t b = bytes[at];
        size_t size = 1;
        if (b >= 0x80) {
            // The set bits below the top one give the length: 0xE3 has bits 6 and 5 set and bit 4
            // clear, so the character is 3 bytes long. A stray continuation byte such as 0x81
            // counts as one character.
            for (int bit = 6; bit >= 2 && ((b >> bit) & 1) != 0; --bit) ++size;
        }
        at += size;
        // A character cut off at the end still counts as one; its length carries the position past
        // the end and the loop stops.
        ++count;
    }
    return count;
}

// ---- drawing ---------------------------------------------------------------------------

namespace {

uint32_t PackColour(const stcTovColour& c) {
    return uint32_t(c.blue & 0xFF) << 24 | uint32_t(c.green & 0xFF) << 16 | uint32_t(c.red & 0xFF) << 8 |
           uint32_t(c.alpha & 0xFF);
}

// White at the text's alpha; the dark colour record itself gives alpha 64.
uint32_t IconColour(const stcTovColour* colour) {
    const uint32_t alpha = colour == &g_TovTextDarkColour ? 64u : uint32_t(colour->alpha & 0xFF);
    return 0x80808000u | alpha;
}

// What DrawQuad needs besides the quad, worked out once per text. It lives on the stack of the
// drawing function, which is enough because the layouts call the sink before they return.
struct DrawTarget {
    float depth;
    uint32_t textColour;
    uint32_t iconColour;
    uint16_t layer;
    clsTovTexture* font;
};

void DrawQuad(void* user, const stcTextQuad& q) {
    // The cast is unchecked, so DrawQuad may be passed to a layout just together with a
    // DrawTarget.
    const auto& target = *static_cast<const DrawTarget*>(user);
    // An icon slot outside the slots made draws untextured rather than
    // reading past them.
    clsTovTexture* texture = q.iconSlot < 0 ? target.font : tovTextIconTexture(q.iconSlot);
    tovDrawSprite(q.x, q.y, target.depth, q.width, q.height, texture, q.u, q.v, q.texelWidth, q.texelHeight,
                  q.iconColour ? target.iconColour : target.textColour, target.layer, 1, 0);
}

}  // namespace

void tovDrawTextIcon(int32_t x, int32_t y, int32_t depth, int32_t width, int32_t height, const stcTovColour* colour,
                     int32_t index, clsTovTexture* texture, uint16_t layer) {
    const stcTextIcon* icon = tovTextIcon(index);
    if (icon == nullptr || colour == nullptr) return;
    // A texture given by the caller takes the place of the icon's own slot.
    if (texture == nullptr) texture = tovTextIconTexture(icon->textureSlot);
    // The offset is added once here, and the icon takes the caller's colour instead of the white
    // used inside texts.
    tovDrawSprite(x, y + g_Font.yOffset, float(depth) / 65536.0f, width, height, texture, icon->u, icon->v,
                  icon->texelWidth, icon->texelHeight, PackColour(*colour), layer, 1, 0);
}

bool tovDrawTextIconByKey(int32_t* x, int32_t y, int32_t depth, const stcTovColour* colour, uint16_t layer,
                          uint8_t key0, uint8_t key1, uint8_t key2) {
    // Returns false when the icon was found and true when it was not; x moves on in the first case
    // alone, so the caller can put the next piece directly after the icon.
    for (int32_t i = 0; i < g_Font.iconCount; ++i) {
        const stcTextIcon& icon = *g_Font.icons[i];
        if (icon.key[0] != key0 || icon.key[1] != key1 || icon.key[2] != key2) continue;
        tovDrawTextIcon(*x, y, depth, icon.width, icon.height, colour, i, nullptr, layer);
        *x += icon.width + icon.extraAdvance;
        return false;
    }
    return true;
}

void tovDrawText(int32_t x, int32_t y, int32_t depth, const stcTovColour* colour, const char* text, float scaleX,
                 float scaleY, uint16_t layer, uint8_t fullAdvance, int32_t /*unused*/, int32_t atIconSlot) {
    // The font texture is required on this route because its width decides how many glyph columns
    // there are.
    if (g_Font.texture == nullptr || colour == nullptr) return;
    DrawTarget target{float(depth) / 65536.0f, PackColour(*colour), IconColour(colour), layer, g_Font.texture};
    tovLayoutText(x, y, text, scaleX, scaleY, fullAdvance != 0, atIconSlot, g_Font.texture->mWidth, DrawQuad, &target);
}

void tovDrawTextUtf8(int32_t x, int32_t y, int32_t depth, const stcTovColour* colour, const char* text, float scaleX,
                     float scaleY, uint16_t layer, int32_t /*unused*/, int32_t atIconSlot) {
    // No texture is required here, since u and v stand in the Unicode table; without one the
    // glyphs are drawn untextured.
    if (colour == nullptr) return;
    DrawTarget target{float(depth) / 65536.0f, PackColour(*colour), IconColour(colour), layer, g_Font.texture};
    tovLayoutTextUtf8(x, y, text, scaleX, scaleY, atIconSlot, DrawQuad, &target);
}

// ---- helpers -----------------------------------------------------------------------

int32_t tovUtf8ToSjisInPlace(char* text) {
    // Returns 1 when the text was left as it was and 0 when it was replaced.
    if (text == nullptr) return 1;
    char sjis[kTextConvertSize] = {};
    if (tovUtf8ToSjis(sjis, sizeof(sjis), text) == 0) return 1;
    // A replacement may be longer than what it replaces; the string's own
    // room is all there is.
    if (std::strlen(sjis) > std::strlen(text)) return 1;
    // The converted text sits in its own buffer and is no longer than the old one, so the copy
    // fits with its terminator.
    std::strcpy(text, sjis);
    return 0;
}

void tovReverseCopy(char* destination, const char* source, int32_t count) {
    // The two ranges must not overlap: reversing "abc" onto itself would give "cbc". No terminator
    // is added, and a count of 0 or less copies nothing.
    for (int32_t i = 0; i < count; ++i) destination[i] = source[count - 1 - i];
}

// Gives 1 for ASCII letters, 2 for ASCII digits and 0 for the rest, which includes full-width
// letters and digits.
int32_t tovCharClass(int32_t character) {
    if ((character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')) return 1;
    if (character >= '0' && character <= '9') return 2;
    return 0;
}
