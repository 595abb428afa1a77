#pragma once
// The text core of the interface drawing: lays out and draws UTF-8 text
// glyph by glyph through the font manager, with the inline symbols of
// message texts (button symbols of the player's input device, item icons,
// narrow spaces) and the language's full-width substitutions.
//
// The font manager belongs to the loading side, above this layer: it
// implements clsTextFont and installs itself with gSetTextFont. Without one
// the text core lays out nothing (every width is 0).
//
// Characters travel as packed codes: the UTF-8 lead byte in bits 24-31, the
// continuation bytes below it, the remaining low bytes 0 (U+25CB is
// 0xE2978B00). Text is walked up to its NUL and never past it: a sequence
// cut short by the NUL ends the text there. Main thread only.

#include <cstdint>

// The character services and switches the text core asks of the font
// manager.
class clsTextFont {
public:
    virtual ~clsTextFont();

    // 1: an ASCII letter; 2: space, apostrophe, hyphen, digit, underscore;
    // 0: anything else.
    virtual int32_t mClassifyChar(uint8_t b) const = 0;
    // The UTF-8 sequence length of a lead byte; -1 for 0xFE and 0xFF.
    virtual int32_t mUtf8Length(uint8_t b) const = 0;
    virtual uint32_t mToFullWidth(uint32_t code, uint8_t c) const = 0;
    virtual uint32_t mAlnumToFullWidth(uint32_t code, uint8_t c) const = 0;
    virtual uint32_t mNarrowPunct(uint32_t code) const = 0;
    // Colour: four ints R, G, B, A (128 full), as the caller gave it.
    virtual void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour,
                            int32_t cellWidth, int32_t cellHeight, int32_t layer) const = 0;
    virtual int32_t mGetAdvance(uint32_t code) const = 0;
    virtual int32_t mGetAltAdvance(uint32_t code) const = 0;

    // The three switches callers set around a call: the half-width font,
    // the alternate advances and the inline symbols. A font manager that
    // keeps switches of its own answers those.
    virtual uint8_t& mHalfWidthFlag() { return mHalfWidth; }
    virtual uint8_t& mAltAdvanceFlag() { return mAltAdvance; }
    virtual uint8_t& mInlineSymbolsFlag() { return mInlineSymbols; }

    uint8_t mHalfWidth = 0;
    uint8_t mAltAdvance = 0;
    uint8_t mInlineSymbols = 1;
};

void gSetTextFont(clsTextFont* font);
clsTextFont* gGetTextFont();

// The packed code of a code point.
constexpr uint32_t gPackedCode(uint32_t cp) {
    if (cp < 0x80) return cp << 24;
    if (cp < 0x800) return ((0xC0 | (cp >> 6)) << 24) | ((0x80 | (cp & 0x3F)) << 16);
    if (cp < 0x10000) {
        return ((0xE0 | (cp >> 12)) << 24) | ((0x80 | ((cp >> 6) & 0x3F)) << 16) | ((0x80 | (cp & 0x3F)) << 8);
    }
    return ((0xF0 | (cp >> 18)) << 24) | ((0x80 | ((cp >> 12) & 0x3F)) << 16) | ((0x80 | ((cp >> 6) & 0x3F)) << 8) |
           (0x80 | (cp & 0x3F));
}

// Lays out the NUL-terminated text from (x, y), draws it when drawFlag is
// set, and answers the x after the last glyph. Null text answers x.
int32_t gDrawTextCore(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, const char* text, float scaleX,
                      float scaleY, int32_t layer, uint8_t drawFlag);
// The same over text that ends at `end` at the latest (or at a NUL before).
int32_t gDrawTextCoreBounded(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, const char* text,
                             const char* end, float scaleX, float scaleY, int32_t layer, uint8_t drawFlag);
void gDrawTextAt(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, const char* text, int32_t layer,
                 float scaleX, float scaleY);
// The width of the text in pixels.
int32_t gMeasureText(const char* text, float scale);
// Draws the inline symbol of the packed code and answers its advance, or 0
// when the code is no symbol (the text core then draws it as a glyph).
int32_t gDrawButtonSymbol(int32_t x, int32_t y, uint32_t depth, float scaleX, float scaleY, int32_t layer,
                          uint32_t code, uint8_t drawFlag);
