/*
 * Turns part ids, class ids and numbers into sprite calls. A part draw looks up its row in the
 * bound table for the texel rectangle and default size, then fetches the texture through the
 * installed sources and hands both to the sprite layer. Numbers are split into glyphs and drawn as
 * consecutive part ids by one shared routine behind the font functions. The table pointer and the
 * sources are file-wide state, and a missing row, texture or callback makes the draw return
 * silently.
 */
#include "game/rt560e/kit/system/ui_part.h"

#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

const stcTextureInfo* g_PartRows = nullptr;
int32_t g_PartCount = 0;
stcUiSources g_Sources{};

// Layers 0 to 15 fit the 16-bit key: 7 gives 28672 and 15 gives 61440, while 16 would wrap to 0.
uint16_t SortKey(int32_t layer) { return static_cast<uint16_t>(layer * 4096); }

// Integer division drops the fraction: 50 percent of 33 is 16.
int32_t Percent(int32_t percent, int32_t size) { return percent == 100 ? size : percent * size / 100; }

// Texture 1 carries the ministatus number fonts, 15 the battle ones.
constexpr int32_t kNumberFontTexture = 1;
constexpr int32_t kBattleFontTexture = 15;

enum class NumberSign { None, Minus, MinusAndPlus };

// Splits |value| into digits, least significant first, then the sign glyph.
int32_t Glyphs(int64_t value, NumberSign sign, int32_t (&glyphs)[24], int32_t* digitCount) {
    // Negating in unsigned arithmetic keeps the lowest int64_t value well defined. Its 19 digits
    // plus a sign fit the 24 entries.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int32_t count = 0;
    // The body runs at least once, so 0 still yields one digit. For -305 the glyphs are 5, 0, 3,
    // 10, with a digit count of 3 and a return value of 4.
    do {
        glyphs[count++] = static_cast<int32_t>(magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    *digitCount = count;
    if (sign != NumberSign::None && value < 0) glyphs[count++] = 10;
    if (sign == NumberSign::MinusAndPlus && value > 0) glyphs[count++] = 11;
    return count;
}

// Draws from right to left, starting with the lowest digit. A negative percent selects the
// unscaled look, where glyphs keep their own size; otherwise the percentage sets both the glyph
// size and the spacing.
void DrawNumber(int32_t texture, int32_t basePart, int32_t x, int32_t y, uint32_t depth, uint32_t colour,
                int64_t value, int32_t layer, NumberSign sign, bool grouped, int32_t percent) {
    if (basePart == 0) return;
    const stcTextureInfo* base = gFindTextureInfo(basePart);
    if (!base) return;
    const bool scaled = percent >= 0;
    // The spacing comes from the zero glyph and serves the whole number. Unscaled, a width of 16
    // gives a step of 12, so the glyphs start at x - 14, x - 26 and so on.
    const int32_t step = scaled ? percent * base->mWidth / 100 : static_cast<int32_t>(0.75 * base->mWidth);
    int32_t glyphs[24];
    int32_t digits = 0;
    const int32_t count = Glyphs(value, sign, glyphs, &digits);
    for (int32_t j = 0; j < count; ++j) {
        const int32_t gx = x - 2 - (j + 1) * step;
        // A glyph without a row leaves a gap, as the position depends on j alone.
        const stcTextureInfo* row = gFindTextureInfo(basePart + glyphs[j]);
        if (row) {
            const int32_t width = scaled ? step : row->mWidth;
            const int32_t height = scaled ? percent * row->mHeight / 100 : row->mHeight;
            gDrawUiPart(texture, gx, y, depth, width, height, basePart + glyphs[j], colour, layer, 1);
        }
        // A separator after every third digit that has another digit after it.
        if (grouped && j % 3 == 2 && j + 1 < digits) {
            // The digit count leaves out the sign, so -123 gets no separator while 1234567 gets
            // two, after j = 2 and j = 5. The separator takes no step of its own: it starts 7
            // pixels right of the next digit's left edge, one layer higher so that it lies over
            // the digits.
            const stcTextureInfo* separator = gFindTextureInfo(basePart + 18);
            if (separator) {
                gDrawUiPart(kNumberFontTexture, x + 5 - (j + 2) * step, y, depth, step, separator->mHeight,
                            basePart + 18, colour, layer + 1, 1);
            }
        }
    }
}

}  // namespace

// Stores the pointer without copying, so the rows must stay in place while bound. A null pointer
// or a count below 1 leaves the lookup empty.
void gBindTextureInfoTable(const stcTextureInfo* rows, int32_t count) {
    g_PartRows = count > 0 ? rows : nullptr;
    g_PartCount = rows ? count : 0;
    if (g_PartCount < 0) g_PartCount = 0;
}

// Relies on the rows being in ascending id order; unsorted rows would make it miss ids that are
// present. The result points into the bound table and lasts only as long as that table.
const stcTextureInfo* gFindTextureInfo(int32_t id) {
    if (id == 0 || !g_PartRows) return nullptr;
    int32_t lo = 0;
    int32_t hi = g_PartCount - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t key = g_PartRows[mid].mId;
        if (key == id) return &g_PartRows[mid];
        if (key < id) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}

void gSetUiSources(const stcUiSources& sources) { g_Sources = sources; }
const stcUiSources& gGetUiSources() { return g_Sources; }
clsTovTexture* gGetUiTexture(int32_t id) { return g_Sources.mGetTexture ? g_Sources.mGetTexture(id) : nullptr; }

// Masking keeps one channel from spilling into the next, but values wrap instead of clamping: 256
// becomes 0. For example 255, 128, 0 with alpha 128 packs to 0x0080FF80.
uint32_t gPackColor(int32_t r, int32_t g, int32_t b, int32_t a) {
    return (static_cast<uint32_t>(b & 0xFF) << 24) | (static_cast<uint32_t>(g & 0xFF) << 16) |
           (static_cast<uint32_t>(r & 0xFF) << 8) | static_cast<uint32_t>(a & 0xFF);
}

uint32_t gPackColor(const int32_t colour[4]) { return gPackColor(colour[0], colour[1], colour[2], colour[3]); }

float gUiDepth(uint32_t depth) { return static_cast<float>(depth) / 65535.0f; }

void gDrawRegistrySprite(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                         int32_t u, int32_t v, int32_t texelWidth, int32_t texelHeight, uint32_t colour,
                         int32_t layer, int32_t blend) {
    clsTovTexture* texture = gGetUiTexture(textureId);
    if (!texture) return;
    tovDrawSprite(x, y, gUiDepth(depth), width, height, texture, u, v, texelWidth, texelHeight, colour,
                  SortKey(layer), blend, blend != 0);
}

void gDrawRegistryTexture(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                          int32_t u, int32_t v, int32_t texelWidth, int32_t texelHeight, uint32_t colour,
                          int32_t pivotX, int32_t pivotY, int32_t angle, int32_t layer, int32_t blend) {
    clsTovTexture* texture = gGetUiTexture(textureId);
    if (!texture) return;
    tovDrawSpriteRotated(x, y, gUiDepth(depth), width, height, texture, u, v, texelWidth, texelHeight, colour,
                         SortKey(layer), blend, static_cast<float>(angle), pivotX, pivotY, blend != 0);
}

void gDrawUiPart(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                 int32_t partId, uint32_t colour, int32_t layer, int32_t blend) {
    const stcTextureInfo* row = gFindTextureInfo(partId);
    if (!row) return;
    // Only -1 is replaced, so other negative widths reach the sprite call and keep their
    // mirroring.
    if (width == -1) width = row->mWidth;
    if (height == -1) height = row->mHeight;
    gDrawRegistrySprite(textureId, x, y, depth, width, height, row->mU, row->mV, row->mTexelWidth,
                        row->mTexelHeight, colour, layer, blend);
}

void gDrawUiPartScaled(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t widthPercent,
                       int32_t heightPercent, int32_t partId, uint32_t colour, int32_t layer, int32_t blend) {
    const stcTextureInfo* row = gFindTextureInfo(partId);
    if (!row) return;
    gDrawUiPart(textureId, x, y, depth, Percent(widthPercent, row->mWidth), Percent(heightPercent, row->mHeight),
                partId, colour, layer, blend);
}

void gDrawUiPartRgba2(int32_t x, int32_t y, uint32_t depth, int32_t selector, const int32_t colour[4]) {
    // A selector other than 0 or 1 falls through to 10002.
    const int32_t part = selector == 0 ? 10003 : selector == 1 ? 10004 : 10002;
    gDrawUiPart(0, x, y, depth, -1, -1, part, gPackColor(colour), 7, 1);
}

void gDrawMiniStatusPart(int32_t x, int32_t y, uint32_t depth, int32_t selector, const int32_t colour[4]) {
    gDrawUiPartRgba2(x, y, depth, selector, colour);
}

void gDrawIconPart(int32_t x, int32_t y, uint32_t depth, int32_t iconIndex, int32_t width, int32_t height,
                   uint32_t colour, int32_t layer) {
    // The offset depends on the index range: icon 0 is part 10114, icon 112 is 10220 and icon 128
    // is 10230.
    const int32_t part = iconIndex < 112 ? 10114 + iconIndex : iconIndex < 128 ? 10108 + iconIndex : 10102 + iconIndex;
    gDrawUiPart(7, x, y, depth, width, height, part, colour, layer, 1);
}

namespace {
// Three fixed classes, and those the optional callback reports as unique, use variant 0 whatever
// the caller asked for; other classes keep the requested variant.
int32_t ClassVariant(int32_t classId, int32_t variant) {
    if (classId == 1240 || classId == 1250 || classId == 2048) return 0;
    if (g_Sources.mIsUniqueClassId && g_Sources.mIsUniqueClassId(classId)) return 0;
    return variant;
}
}  // namespace

clsTovTexture* gGetClassIconTexture(int32_t classId, int32_t variant) {
    if (!g_Sources.mGetWfTexture) return nullptr;
    return g_Sources.mGetWfTexture(classId, ClassVariant(classId, variant));
}

void gDrawKindIcon(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t classId,
                   int32_t variant) {
    clsTovTexture* texture = gGetClassIconTexture(classId, variant);
    if (!texture) return;
    tovDrawSprite(x, y, gUiDepth(depth), width, height, texture, 0, 0, 256, 256, kUiColorWhite, SortKey(7), 1, 1);
}

int32_t gClassIconId(int32_t classId) { return gGetClassIconIdOf(classId); }

void gDrawNumberFont(int32_t basePart, int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                     int32_t layer) {
    DrawNumber(kNumberFontTexture, basePart, x, y, depth, colour, value, layer, NumberSign::Minus, false, -1);
}

void gDrawNumberFontGrouped(int32_t basePart, int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                            int32_t layer) {
    DrawNumber(kNumberFontTexture, basePart, x, y, depth, colour, value, layer, NumberSign::Minus, true, -1);
}

// Adds a plus glyph to positive values; zero is drawn without a sign.
void gDrawNumberFontSigned(int32_t basePart, int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                           int32_t layer) {
    DrawNumber(kNumberFontTexture, basePart, x, y, depth, colour, value, layer, NumberSign::MinusAndPlus, false, -1);
}

void gDrawBattleNumberFont(int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value, int32_t layer) {
    DrawNumber(kBattleFontTexture, 10290, x, y, depth, colour, value, layer, NumberSign::Minus, false, -1);
}

// Uses a different digit set from the unscaled battle font, starting at part 10280 instead of
// 10290. At 50 percent a 32-pixel-wide zero glyph gives a step and glyph width of 16.
void gDrawBattleNumberFontScaled(int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                                 int32_t percent, int32_t layer) {
    DrawNumber(kBattleFontTexture, 10280, x, y, depth, colour, value, layer, NumberSign::Minus, false, percent);
}
