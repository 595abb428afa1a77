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

// ---- drawing through the 2D draw interface -----------------------------------------
// Depths are 16.16 fixed point. Icons are drawn in the icon colour: white
// with the text colour's alpha, or alpha 64 when the colour passed is the
// module's dark colour record itself.

// Queues icon `index` at (x, y + y offset) from `texture`, or from its own
// icon texture slot when no texture is given.
void tovDrawTextIcon(int32_t x, int32_t y, int32_t depth, int32_t width, int32_t height, const stcTovColour* colour,
                     int32_t index, clsTovTexture* texture, uint16_t layer);
// Draws the first icon with these key bytes at (*x, y) and moves *x past it;
// returns false then, true when no icon has the key.
bool tovDrawTextIconByKey(int32_t* x, int32_t y, int32_t depth, const stcTovColour* colour, uint16_t layer,
                          uint8_t key0, uint8_t key1, uint8_t key2);
// Draws the text through the Shift-JIS glyph table; nothing without a font
// texture. `atIconSlot` is the icon texture slot of the at-sign icon.
void tovDrawText(int32_t x, int32_t y, int32_t depth, const stcTovColour* colour, const char* text, float scaleX,
                 float scaleY, uint16_t layer, uint8_t fullAdvance, int32_t unused, int32_t atIconSlot);
// Draws the text through the Unicode glyph table.
void tovDrawTextUtf8(int32_t x, int32_t y, int32_t depth, const stcTovColour* colour, const char* text, float scaleX,
                     float scaleY, uint16_t layer, int32_t unused, int32_t atIconSlot);

// ---- helpers -----------------------------------------------------------------------

// 0 when the string was replaced by its Shift-JIS form; 1, leaving it
// alone, when nothing converted or the result would not fit in its place.
int32_t tovUtf8ToSjisInPlace(char* text);
void tovReverseCopy(char* destination, const char* source, int32_t count);
// 1 letters, 2 digits, 0 else.
int32_t tovCharClass(int32_t character);
