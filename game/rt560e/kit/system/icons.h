#pragma once
// Small interface symbols by key, item-style icons by id, and numbers drawn
// with the interface number fonts. Colours are four ints R, G, B, A (128
// full). Main thread only.

#include <cstdint>

// One of the keyed icons at `sizePercent` of its own size; an absent key
// draws nothing.
void gDrawIcon(int32_t x, int32_t y, uint32_t depth, int32_t key, const int32_t colour[4], int32_t sizePercent,
               int32_t layer);
// The texture and part of a key; false when the key is absent.
bool gFindIcon(int32_t key, int32_t* textureId, int32_t* partId);
// An item-style icon by id (0-103, and 118-145 for 76-103); width or height
// 0 means 24. Any other id draws nothing.
void gDrawIconById(int32_t x, int32_t y, uint32_t depth, int32_t id, int32_t width, int32_t height,
                   const int32_t colour[4], int32_t layer);
// The icon index of an id; -1 for an id outside the table.
int32_t gIconIndexOfId(int32_t id);

// Decimal digits of |n|, plus 1 for a negative n (1 for 0).
int32_t gCountDigits(int64_t n);
// Digits of n times 24 (style 0), 16 (1) or 12 (2); 0 for another style.
int32_t gNumberWidth(int64_t n, int32_t style);
// The symbol width of an index 0-117; 0 for any other.
int32_t gGetSymbolWidth(int32_t index);

void gDrawBattleNumber(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
// The small number font, ending at x + 10.
void gDrawNumber(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
// The small number font, starting at x.
void gDrawNumberFromLeft(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
void gDrawNumberGrouped(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
void gDrawNumberSigned(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
// The large number font, ending at x + 10.
void gDrawNumberLarge(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
// The large number font, starting at x.
void gDrawBigNumber(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
void gDrawLargeNumberSigned(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer);
void gDrawBattleNumberScaled(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer,
                             int32_t percent);
// "a / b" in a style: 1 large font, 2 small font, any other as text; with
// the right flag 1 the whole ends at x.
void gDrawRatio(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int32_t style, int32_t rightFlag,
                int64_t a, int64_t b, int32_t layer);
// n with parts 10721 + digit of texture 24, right to left from x.
void gDrawDigitParts(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t size,
                     int32_t layer);
// |a| and |b| with parts 10804 + digit of texture 28 and the separator 10814.
void gDrawTwoNumbers(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t a, int64_t b,
                     int32_t size, int32_t layer);
