#pragma once
// The text font: one font texture with a grid of glyph cells, laid out from
// UTF-8 text either through a Shift-JIS glyph index table or through a table
// of Unicode glyphs, with inline icons registered under character codes,
// per-character advance and vertical adjustments, a width measure and a few
// text helpers. One module-wide state, main thread only.
//
// The layouts here place every quad a text draws without touching a device;
// the drawing entry points hand those quads to the 2D draw interface.

#include <cstdint>

class clsTovTexture;

// The game's colour: four components, 128 full intensity; the low byte of
// each is used.
struct stcTovColour {
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t alpha;
};

// The module's dark colour (60, 50, 40, 128); icons drawn with this very
// record (compared by address) take alpha 64.
extern const stcTovColour g_TovTextDarkColour;

struct stcTextIcon {
    int32_t width;  // on screen
    int32_t height;
    int32_t u;  // in its texture
    int32_t v;
    int32_t texelWidth;
    int32_t texelHeight;
    uint8_t key[3];
    uint32_t code;
    int32_t textureSlot;
    int32_t extraAdvance;  // the text moves on by width + extraAdvance
};

// An advance adjustment or a vertical offset.
struct stcTextAdjust {
    uint32_t code;
    int32_t value;
};

inline constexpr int32_t kTextConvertSize = 1024;
// Codes of icons fit 24 bits.
inline constexpr uint32_t kTextIconCodeLimit = 0xFFFFFF;

// ---- settings and icons ------------------------------------------------------------

// Capacities below 100 become the icon capacity; the list is emptied.
void tovFontInit(int32_t capacity);
// The new icon's index, or -1 when the list is full, the code is above 24
// bits or an icon with the same key bytes exists.
int32_t tovAddTextIcon(int32_t width, int32_t height, int32_t u, int32_t v, int32_t texelWidth, int32_t texelHeight,
                       uint32_t code, int32_t textureSlot, int32_t extraAdvance, uint8_t convert);
void tovClearTextIcons();
int32_t tovTextIconCount();
int32_t tovTextIconCapacity();
const stcTextIcon* tovTextIcon(int32_t index);

// Cells of 24 x 24, y offset 2, full width off, `slotCount` icon texture
// slots. A table flagged big-endian (byte 5) is turned to little-endian in place.
void tovTextFontSetup(clsTovTexture* texture, uint8_t* sjisGlyphTable, int32_t slotCount);
void tovSetTextGlyphTable(const uint8_t* unicodeGlyphTable);
void tovSetTextFullWidth(uint8_t value);
// Copies the pairs (ascending codes); a count of 0 or less means none.
void tovSetTextWidthTable(int32_t count, const stcTextAdjust* pairs);
void tovSetTextOffsetTable(int32_t count, const stcTextAdjust* pairs);
// True when both are above 0 and stored.
bool tovSetTextCellSize(int32_t width, int32_t height);
// False when stored; true, storing nothing, for no texture or a slot outside
// the slots made by tovTextFontSetup.
bool tovSetTextIconTexture(clsTovTexture* texture, int32_t slot);
clsTovTexture* tovTextIconTexture(int32_t slot);
clsTovTexture* tovTextFontTexture();
// Frees the icon texture slots and both adjustment tables.
void tovTextTerm();

// Index by halving (codes compared unsigned), -1 when absent.
int32_t tovFindTextWidth(uint32_t code);
int32_t tovFindTextOffset(uint32_t code);
int32_t tovFindTextGlyph(uint32_t code);

// ---- layout and measure ------------------------------------------------------------

// One quad of a laid-out text.
struct stcTextQuad {
    int32_t x;  // on screen
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t u;  // in its texture
    int32_t v;
    int32_t texelWidth;
    int32_t texelHeight;
    int32_t iconSlot;  // -1: the font texture; else an icon texture slot
    bool iconColour;   // drawn in the icon colour instead of the text colour
};
using TovTextQuadSink = void (*)(void* user, const stcTextQuad& quad);

// The quads tovDrawText draws for the text through the Shift-JIS glyph
// table on a font texture `textureWidth` texels wide; returns x after the
// text. An at sign with nothing after it ends the text.
int32_t tovLayoutText(int32_t x, int32_t y, const char* text, float scaleX, float scaleY, bool fullAdvance,
                      int32_t atIconSlot, int32_t textureWidth, TovTextQuadSink sink, void* user);
// The quads tovDrawTextUtf8 draws through the Unicode glyph table; returns x
// after the text. An at sign with nothing after it ends the text.
int32_t tovLayoutTextUtf8(int32_t x, int32_t y, const char* text, float scaleX, float scaleY, int32_t atIconSlot,
                          TovTextQuadSink sink, void* user);
// The width the text takes with the Unicode glyph table's advances.
uint32_t tovMeasureText(const char* text, float scale);
// The width in double-byte cells of the text as Shift-JIS, or its count of
// UTF-8 characters when nothing converts.
int32_t tovTextCellCount(const char* text);

// ---- helpers -----------------------------------------------------------------------

// 0 when the string was replaced by its Shift-JIS form; 1, leaving it
// alone, when nothing converted or the result would not fit in its place.
int32_t tovUtf8ToSjisInPlace(char* text);
void tovReverseCopy(char* destination, const char* source, int32_t count);
// 1 letters, 2 digits, 0 else.
int32_t tovCharClass(int32_t character);
