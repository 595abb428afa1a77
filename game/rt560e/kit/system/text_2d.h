#pragma once
// The game code's 2D text and sprite interface: UTF-8 text drawn and
// measured on the 960 x 544 screen through the text core, character counting
// and indexing, the icon of a game button for the input device in use, and
// textures made from images in memory. Colours are four ints R, G, B, A
// (128 full intensity). Main thread only.

#include <cstddef>
#include <cstdint>

class clsTovTexture;

// Draws at scale 1; the half-width font is on during the call when the flag
// is exactly 1.
void gDrawText(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text, int32_t layer,
               int32_t halfWidth);
void gDrawTextScaled(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text, float scaleX,
                     float scaleY, int32_t layer, int32_t halfWidth);
// Half-width font on and inline symbols off for the call; afterwards inline
// symbols on and half-width off.
void gDrawTextHalfWidth(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text,
                        float scaleX, float scaleY, int32_t layer);
int32_t gGetTextWidth(const char* text, float scale);

// The text layout object; it carries no state its operation uses.
struct stcTextLayout {
    // The number of characters, after a leading byte-order mark; a lone
    // continuation byte counts as one character and a sequence cut short by
    // the end of the text as one.
    int32_t gCountUtf8Chars(const char* text) const;
};
stcTextLayout* gGetTextLayout();

// Byte offset of character n (after a leading byte-order mark); -1 when the
// text is shorter. Null text answers 0.
int32_t gUtf8CharOffset(const char* text, int32_t n);

// Icon kinds: 0 decide, 1 cancel, 2-8 and 14, 21 other game buttons; 10 the
// left/right composite, 12 and 13 the movement composite's halves; any
// other kind is a part id of its own. Device kinds: 1 Xbox-style pad,
// 2 PlayStation pad, 3 other pad, 4 keyboard; above 4, the current one.
int32_t gGetButtonIconPart(int32_t iconKind, int32_t deviceKind);
void gDrawButtonIcon(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4],
                     int32_t iconKind, int32_t layer);
// 10947 + the key's slot in the key-icon table; 11022 when it has none.
int32_t gGetKeyIconPart(uint64_t scanCode);
void gDrawUiPartRgba(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4],
                     int32_t textureId, int32_t partId, int32_t layer);

// A texture from `size` bytes of an image for kinds 0, 1, 2 and 6; null for
// any other kind.
clsTovTexture* gCreateTexture(const void* data, int32_t kind, const char* name, int32_t argument, size_t size);
void gReleaseTexture(clsTovTexture* texture);
