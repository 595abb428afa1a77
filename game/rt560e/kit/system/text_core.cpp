/*
 * Turns UTF-8 text into glyphs and inline pictures, moving x along as it goes. Each character is
 * packed into a 32-bit code and tried as an inline symbol; if it is none, it goes through the
 * language's substitutions and is drawn by the installed font. Drawing and measuring are the same
 * walk, with drawFlag deciding whether anything reaches the screen, so a measured width matches
 * the drawn one under the same scale, font switches, language and input device. The font must be
 * installed with gSetTextFont before any text shows.
 */
#include "game/rt560e/kit/system/text_core.h"

#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/ui_part.h"

#include <initializer_list>

clsTextFont::~clsTextFont() = default;

namespace {

// Borrowed, not owned: nothing here deletes it, so whoever installed a font must replace it or set
// null before destroying it.
clsTextFont* g_TextFont = nullptr;

// Compared directly with mTextLanguage, so the numbers must keep to its numbering.
enum : uint32_t {
    kEnglish = 0,
    kJapanese = 1,
    kFrench = 2,
    kKorean = 3,
    kTraditionalChinese = 4,
    kSimplifiedChinese = 5,
};

uint32_t TextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// Buttons of the console button symbols; 0 stands for none. 30-34 are the
// composite direction symbols.
constexpr int32_t kDecide = -1;
// Decide and cancel are markers because their buttons are variables: gDrawButtonSymbol replaces
// them with g_DecideButton and g_CancelButton at each call, which lets the table stay constant.
constexpr int32_t kCancel = -2;
struct ButtonSymbol {
    uint32_t code;
    int32_t button;
};
// Searched by packed code. A row with button 0 has no picture here and no row in OtherSymbol
// either, so its character ends up as an ordinary glyph.
constexpr ButtonSymbol kButtonSymbols[] = {
    {gPackedCode(0x25CB), kDecide}, {gPackedCode(0x00D7), kCancel}, {gPackedCode(0x25A1), 6},
    {gPackedCode(0x25B3), 9},       {gPackedCode(0x0431), 5},       {gPackedCode(0x044A), 10},
    {gPackedCode(0x044D), 13},      {gPackedCode(0x03C3), 30},      {gPackedCode(0x03C4), 31},
    {gPackedCode(0x03BF), 0},       {gPackedCode(0x03C5), 0},       {gPackedCode(0x03C6), 32},
    {gPackedCode(0x03C7), 33},      {gPackedCode(0x03C8), 34},      {gPackedCode(0x044B), 11},
    {gPackedCode(0x039A), 11},      {gPackedCode(0x044E), 14},      {gPackedCode(0x039B), 14},
    {gPackedCode(0x0430), 12},      {gPackedCode(0x044F), 15},      {gPackedCode(0x042E), 0},
    {gPackedCode(0x03A3), 0},       {gPackedCode(0x0401), 3},       {gPackedCode(0x041F), 1},
    {gPackedCode(0x0424), 2},       {gPackedCode(0x0426), 0},
};

// By device kind 1-3: the parts of buttons 30-34, then of pad slots 0-15.
constexpr int32_t kCompositeParts[3][5] = {
    {10905, 11082, 10896, 10895, 10898},
    {10875, 10879, 10868, 10869, 10870},
    {10905, 10879, 10944, 10943, 10946},
};
// The column is the pad slot that mGetPadAssign answers, so the order within a row matters: device
// 2 with slot 5 gives 10094, the wide part.
constexpr int32_t kPadSlotParts[3][16] = {
    {10887, 10888, 10889, 10890, 10899, 10900, 10901, 10902, 10903, 10904, 11079, 11080, 10893, 10894, 10891, 10892},
    {10884, 10883, 10885, 10886, 10882, 10094, 10871, 10872, 10873, 10874, 10878, 10877, 10867, 10864, 10866, 10865},
    {10907, 10908, 10909, 10910, 10918, 10917, 10911, 10912, 10913, 10914, 10915, 10916, 10941, 10942, 10939, 10940},
};

constexpr int32_t kButtonTexture = 43;
constexpr int32_t kWidePadTexture = 4;
// This part lies in a texture of its own and is 48 wide instead of 24; ButtonPart adjusts both
// when it meets it.
constexpr int32_t kWidePadPart = 10094;

// The key-icon part of a scan code; -1 when it has no slot.
int32_t KeyIconPart(uint64_t key) {
    // Key 0 counts as no key and is turned away before the search, so it cannot match a zero entry
    // in the table.
    if (!g_ConfigManager || key == 0) return -1;
    for (int32_t slot = 0; slot < kKeyIconCount; ++slot) {
        if (g_ConfigManager->mGetKeyIconIndex(slot) == key) return 10947 + slot;
    }
    return -1;
}

constexpr uint64_t kKeyLeft = 203;
constexpr uint64_t kKeyA = 30;
constexpr uint64_t kKeyNumpad4 = 75;

// The keyboard part of a composite symbol by the key bound first.
int32_t KeyboardCompositePart(int32_t button) {
    // Button 31 follows the first key of action 23, the other composites that of action 0.
    const uint64_t key = g_ConfigManager->mGetKey1(button == 31 ? 23 : 0);
    struct Row {
        int32_t left, a, numpad4, other;
    };
    constexpr Row kRows[] = {
        {11049, 11050, 11050, 11050},  // 30
        {11050, 11049, 11051, 0},      // 31: any other key shows its own icon
        {11076, 11074, 11078, -1},     // 32
        {11075, 11073, 11077, -1},     // 33
        {11050, 11049, 11051, -1},     // 34
    };
    // Rows are indexed from 30, so button must be 30 to 34 and the rows must stay in that order.
    // Button 32 with A bound first gives 11074.
    const Row& row = kRows[button - 30];
    if (key == kKeyLeft) return row.left;
    if (key == kKeyA) return row.a;
    if (key == kKeyNumpad4) return row.numpad4;
    if (button == 31) return KeyIconPart(key);
    return row.other;
}

// How one inline symbol is drawn: sizes are in pixels at scale 1, while extraAdvance is added
// after scaling.
struct Symbol {
    int32_t part;
    int32_t texture;
    int32_t width;
    int32_t height;
    uint32_t colour;
    int32_t extraAdvance;
};

// The part of a button symbol on the current device; false when it shows
// nothing.
bool ButtonPart(int32_t button, Symbol* symbol) {
    if (!g_ConfigManager) return false;
    const int32_t kind = g_ConfigManager->mGetInputDeviceKind();
    *symbol = {-1, kButtonTexture, 24, 24, kUiColorWhite, 0};
    if (kind >= 1 && kind <= 3) {
        // Numbers from 30 up are composites and index their own table; they are never looked up as
        // pad buttons.
        if (button >= 30) {
            symbol->part = kCompositeParts[kind - 1][button - 30];
            return true;
        }
        const int32_t slot = g_ConfigManager->mGetPadAssign(button);
        // Keeps the index inside the 16 columns; an unassigned button shows no symbol.
        if (slot < 0 || slot > 15) return false;
        symbol->part = kPadSlotParts[kind - 1][slot];
        if (symbol->part == kWidePadPart) {
            symbol->texture = kWidePadTexture;
            symbol->width = 48;
        }
        return true;
    }
    if (kind == 4) {
        symbol->part = button >= 30 ? KeyboardCompositePart(button) : KeyIconPart(g_ConfigManager->mGetKey1(button));
        // Both lookups use -1 for no picture, which becomes false here.
        return symbol->part > 0;
    }
    return false;
}

// The other inline symbols; false when the code is none of them.
bool OtherSymbol(uint32_t code, Symbol* symbol) {
    struct Row {
        uint32_t cp;
        int32_t part;
        int32_t texture;
        int32_t width;
        int32_t height;
    };
    constexpr Row kRows[] = {
        {0x03C9, 10199, 7, 24, 24}, {0x03BE, 10200, 7, 24, 24}, {0x3003, 10201, 7, 24, 24},
        {0x0414, 10202, 7, 24, 24}, {0x0436, 10203, 7, 24, 24}, {0x03B5, 10107, 6, 54, 24},
        {0x03B7, 10110, 6, 54, 24}, {0x03C0, 10108, 6, 54, 24}, {0x042D, 10109, 6, 54, 24},
        {0x30FE, 10106, 6, 54, 24}, {0x039E, 10111, 6, 54, 24}, {0x03BB, 10112, 6, 54, 24},
        {0x0391, 10114, 7, 24, 24}, {0x334D, 10114, 7, 24, 24}, {0x0392, 10115, 7, 24, 24},
        {0x3318, 10115, 7, 24, 24}, {0x0393, 10116, 7, 24, 24}, {0x3327, 10116, 7, 24, 24},
        {0x0394, 10117, 7, 24, 24}, {0x3303, 10117, 7, 24, 24}, {0x0395, 10118, 7, 24, 24},
        {0x3336, 10118, 7, 24, 24}, {0x0396, 10119, 7, 24, 24}, {0x3351, 10119, 7, 24, 24},
        {0x0397, 10120, 7, 24, 24}, {0x3357, 10120, 7, 24, 24}, {0x0398, 10227, 7, 24, 24},
        {0x0399, 10135, 7, 24, 24}, {0x3314, 10167, 7, 24, 24}, {0x3322, 10243, 7, 24, 24},
        {0x03B1, 10210, 7, 24, 24}, {0x03B2, 10211, 7, 24, 24}, {0x03B3, 10212, 7, 24, 24},
        {0x03B4, 10213, 7, 24, 24}, {0x0416, 10214, 7, 24, 24}, {0x0417, 10215, 7, 24, 24},
        {0x0418, 10216, 7, 24, 24}, {0x0419, 10217, 7, 24, 24}, {0x041A, 10218, 7, 24, 24},
        {0x041B, 10219, 7, 24, 24}, {0x2116, 10861, 42, 12, 12},
    };
    for (const Row& row : kRows) {
        // Rows hold plain code points and are packed for the comparison, since the code passed in
        // is already packed.
        if (gPackedCode(row.cp) != code) continue;
        *symbol = {row.part, row.texture, row.width, row.height, kUiColorWhite, row.width == 54 ? 2 : 0};
        // The one symbol here not drawn in kUiColorWhite.
        if (row.cp == 0x2116) symbol->colour = 0x00000080;
        return true;
    }
    return false;
}

bool IsLanguageOf(uint32_t language, std::initializer_list<uint32_t> set) {
    for (uint32_t l : set) {
        if (l == language) return true;
    }
    return false;
}

}  // namespace

void gSetTextFont(clsTextFont* font) { g_TextFont = font; }
clsTextFont* gGetTextFont() { return g_TextFont; }

// An answer of 0 sends the text core on to draw the character as a glyph, so each failure below
// returns 0 rather than a blank width.
int32_t gDrawButtonSymbol(int32_t x, int32_t y, uint32_t depth, float scaleX, float scaleY, int32_t layer,
                          uint32_t code, uint8_t drawFlag) {
    // These two codes are spaces that draw nothing: at scale 1 they advance 12 pixels in Japanese
    // and 6 in other languages.
    if (code == gPackedCode(0x03A9) || code == gPackedCode(0x00A0)) {
        return static_cast<int32_t>(24 * scaleX * (TextLanguage() == kJapanese ? 0.5f : 0.25f));
    }
    Symbol symbol{};
    bool found = false;
    for (const ButtonSymbol& row : kButtonSymbols) {
        if (row.code != code) continue;
        int32_t button = row.button;
        if (button == kDecide) button = g_DecideButton;
        if (button == kCancel) button = g_CancelButton;
        if (button != 0) {
            // A button symbol without a picture on this device gives up here and does not try
            // OtherSymbol.
            if (!ButtonPart(button, &symbol)) return 0;
            found = true;
        }
        break;
    }
    if (!found && !OtherSymbol(code, &symbol)) return 0;
    // Tested whether or not drawFlag is set, so measuring and drawing fall back to the glyph in
    // the same cases.
    if (symbol.part <= 0 || !gFindTextureInfo(symbol.part)) return 0;
    const int32_t width = static_cast<int32_t>(symbol.width * scaleX);
    const int32_t height = static_cast<int32_t>(symbol.height * scaleY);
    if (drawFlag) gDrawUiPart(symbol.texture, x, y, depth, width, height, symbol.part, symbol.colour, layer, 1);
    // The extra 2 pixels of the 54-wide icons are not scaled: at scale 0.5 such an icon advances
    // 27 + 2 = 29.
    return width + symbol.extraAdvance;
}

// Every draw and measure call ends up here. The language and the half-width switch are read once,
// before the walk; the inline-symbol and alternate-advance switches are read again for each
// character.
int32_t gDrawTextCoreBounded(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, const char* text,
                             const char* end, float scaleX, float scaleY, int32_t layer, uint8_t drawFlag) {
    clsTextFont* font = g_TextFont;
    if (!text || !font) return x;
    const uint32_t language = TextLanguage();
    const bool halfWidth = font->mHalfWidthFlag() != 0;
    const int32_t cellWidth = static_cast<int32_t>(24 * scaleX);
    const int32_t cellHeight = static_cast<int32_t>(24 * scaleY);
    // A space is 6 pixels at scale 1 in English, French or the half-width font and 12 otherwise;
    // at scale 1.5 that is 9 or 18.
    const bool narrowSpace = language == kEnglish || language == kFrench || halfWidth;
    const int32_t spaceAdvance = static_cast<int32_t>((narrowSpace ? 6 : 12) * scaleX);
    const bool cjk = IsLanguageOf(language, {kJapanese, kKorean, kTraditionalChinese, kSimplifiedChinese});
    const bool chinese = language == kTraditionalChinese || language == kSimplifiedChinese;

    const auto* p = reinterpret_cast<const uint8_t*>(text);
    const auto* stop = reinterpret_cast<const uint8_t*>(end);
    while (p < stop && *p != 0) {
        const uint8_t b = *p++;
        // Spaces only move x; they reach neither the symbol lookup nor the font.
        if (b == 0x20) {
            x += spaceAdvance;
            continue;
        }
        // The class comes from the original first byte and is kept, so the substitutions below
        // still judge the character as it was written.
        const int32_t charClass = font->mClassifyChar(b);
        const int32_t length = font->mUtf8Length(b);
        // Bytes fill the code from the top: E3 81 82 becomes 0xE3818200.
        uint32_t code = static_cast<uint32_t>(b) << 24;
        bool cut = false;
        for (int32_t i = 1; i < length; ++i) {
            // A sequence cut short by the end of the text ends the text.
            if (p >= stop || *p == 0) {
                cut = true;
                break;
            }
            // Only four bytes fit; for the fifth the shift would be negative. Later bytes are
            // still stepped over, so the walk stays on character boundaries.
            if (i < 4) code |= static_cast<uint32_t>(*p) << (24 - 8 * i);
            ++p;
        }
        if (cut) break;
        // Sequences of five or six bytes are skipped whole, with no glyph and no advance.
        if (length == 5 || length == 6) continue;

        // Must come before the substitutions, because the symbol tables are matched against the
        // code as written in the text.
        if (font->mInlineSymbolsFlag()) {
            const int32_t advance = gDrawButtonSymbol(x, y, depth, scaleX, scaleY, layer, code, drawFlag);
            if (advance != 0) {
                x += advance;
                continue;
            }
        }
        // In every language a backslash is shown as the full-width yen sign, and the half-width
        // corner brackets as their full-width forms.
        if (code == gPackedCode('\\')) code = gPackedCode(0xFFE5);
        if (code == gPackedCode(0xFF62)) code = gPackedCode(0x300C);
        if (code == gPackedCode(0xFF63)) code = gPackedCode(0x300D);

        if (charClass == 2 && cjk && !halfWidth) code = font->mToFullWidth(code, b);
        // Korean chooses by class. Class 0 includes multi-byte characters, so they pass through
        // mNarrowPunct too, even in the half-width font; letters, digits and the like are widened
        // only outside it.
        if (language == kKorean) {
            if (charClass == 0) {
                code = font->mNarrowPunct(code);
            } else if (!halfWidth) {
                code = font->mAlnumToFullWidth(code, b);
            }
        } else if (chinese && !halfWidth) {
            code = font->mToFullWidth(code, b);
        }

        int32_t dx = 0;
        int32_t dy = 0;
        // Small corrections in position, judged on the code after substitution. The shift of "l"
        // is also added to the advance below, so the next glyph moves with it. Below scale 1 both
        // shifts truncate to 0.
        if (code == gPackedCode('l')) dx = static_cast<int32_t>(1 * scaleX);
        // The range test works on packed codes because codes of equal byte length sort like their
        // code points: U+FF21 to U+FF3A is 0xEFBCA100 to 0xEFBCBA00.
        if (code == gPackedCode('p') || code == gPackedCode('q') || code == gPackedCode('Q') ||
            (code >= gPackedCode(0xFF21) && code <= gPackedCode(0xFF3A))) {
            dy = static_cast<int32_t>(1 * scaleY);
        }
        if (drawFlag) font->mDrawGlyph(code, x + dx, y + dy, depth, colour, cellWidth, cellHeight, layer);
        const int32_t advance = font->mAltAdvanceFlag() ? font->mGetAltAdvance(code) : font->mGetAdvance(code);
        // Each advance is truncated on its own: two glyphs of 13 at scale 0.5 take 6 + 6 = 12, not
        // 13. Measure at the scale used for drawing instead of scaling a measured width.
        x += static_cast<int32_t>(advance * scaleX) + dx;
    }
    return x;
}

int32_t gDrawTextCore(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, const char* text, float scaleX,
                      float scaleY, int32_t layer, uint8_t drawFlag) {
    if (!text) return x;
    const char* end = text;
    while (*end) ++end;
    return gDrawTextCoreBounded(x, y, depth, colour, text, end, scaleX, scaleY, layer, drawFlag);
}

void gDrawTextAt(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, const char* text, int32_t layer,
                 float scaleX, float scaleY) {
    gDrawTextCore(x, y, depth, colour, text, scaleX, scaleY, layer, 1);
}

// Starting at x = 0 makes the final x the width. The null colour is never used because nothing is
// drawn, and scaleY can be 0 because advances depend on scaleX alone.
int32_t gMeasureText(const char* text, float scale) {
    return gDrawTextCore(0, 0, 0, nullptr, text, scale, 0.0f, 0, 0);
}
