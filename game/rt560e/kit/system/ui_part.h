#pragma once
// The interface parts: every picture of the interface that is not a 3D model
// or an animation is a rectangle of an interface texture, named by a part id
// and drawn as one sprite on the 960 x 544 screen. The part rows come from
// the PC data tables and the textures from the resource registry; both are
// loaded above this layer, which installs them here (gBindTextureInfoTable,
// gSetUiSources). Until then every part draws nothing.
//
// Drawing units: x, y screen pixels; depth 0-65535 (smaller nearer); layer
// 0-15 (sort key layer x 4096); packed colours blue in bits 24-31, green,
// red, alpha in bits 0-7 with 0x80 full; four-int colours R, G, B, A.
// Main thread only.

#include <cstdint>

class clsTovTexture;

// One row of the PC tables' "TextureInfo.dat", the very record the loaded
// table holds: a part's texel rectangle and its default drawn size. The
// table is sorted ascending by id.
struct stcTextureInfo {
    int32_t mId;
    int32_t mU;
    int32_t mV;
    int32_t mTexelWidth;
    int32_t mTexelHeight;
    int32_t mWidth;
    int32_t mHeight;
};
static_assert(sizeof(stcTextureInfo) == 28);

// Binds the rows the part lookup searches (null or a count of 0: none).
void gBindTextureInfoTable(const stcTextureInfo* rows, int32_t count);
// Binary search of the bound rows; null for id 0 and an id not there.
const stcTextureInfo* gFindTextureInfo(int32_t id);

// What the interface drawing takes from the loading and game-data sides;
// each entry may be null (it then answers nothing).
struct stcUiSources {
    // The registry's texture of a small texture number.
    clsTovTexture* (*mGetTexture)(int32_t id);
    // The registry's WF texture of a (class id, variant).
    clsTovTexture* (*mGetWfTexture)(int32_t classId, int32_t variant);
    bool (*mIsUniqueClassId)(int32_t classId);
    // A message text by id (never null when set: an unknown id gives "").
    const char* (*mGetText)(int32_t id);
};
void gSetUiSources(const stcUiSources& sources);
const stcUiSources& gGetUiSources();
clsTovTexture* gGetUiTexture(int32_t id);

// Blue in the top byte, then green, red and alpha, from the low byte of each.
uint32_t gPackColor(int32_t r, int32_t g, int32_t b, int32_t a);
uint32_t gPackColor(const int32_t colour[4]);
// The sprite depth of an interface depth: depth / 65535.
float gUiDepth(uint32_t depth);

inline constexpr uint32_t kUiColorWhite = 0x80808080;

void gDrawRegistrySprite(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                         int32_t u, int32_t v, int32_t texelWidth, int32_t texelHeight, uint32_t colour,
                         int32_t layer, int32_t blend);
// Turns by the angle (degrees) about the quad's centre moved by the pivot.
void gDrawRegistryTexture(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                          int32_t u, int32_t v, int32_t texelWidth, int32_t texelHeight, uint32_t colour,
                          int32_t pivotX, int32_t pivotY, int32_t angle, int32_t layer, int32_t blend);
// Width and height -1 stand for the row's defaults; a negative width draws
// the part mirrored to the left of x.
void gDrawUiPart(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height,
                 int32_t partId, uint32_t colour, int32_t layer, int32_t blend);
void gDrawUiPartScaled(int32_t textureId, int32_t x, int32_t y, uint32_t depth, int32_t widthPercent,
                       int32_t heightPercent, int32_t partId, uint32_t colour, int32_t layer, int32_t blend);
// Part 10003 (selector 0), 10004 (1) or 10002 of texture 0, own size.
void gDrawUiPartRgba2(int32_t x, int32_t y, uint32_t depth, int32_t selector, const int32_t colour[4]);
void gDrawMiniStatusPart(int32_t x, int32_t y, uint32_t depth, int32_t selector, const int32_t colour[4]);
// Item icon of texture 7.
void gDrawIconPart(int32_t x, int32_t y, uint32_t depth, int32_t iconIndex, int32_t width, int32_t height,
                   uint32_t colour, int32_t layer);
// The class's portrait, the whole 256 x 256 texels of its WF texture.
void gDrawKindIcon(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, int32_t classId,
                   int32_t variant);
clsTovTexture* gGetClassIconTexture(int32_t classId, int32_t variant);
int32_t gClassIconId(int32_t classId);

// Number fonts: digits are parts base+0 to base+9, right-aligned at x.
void gDrawNumberFont(int32_t basePart, int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                     int32_t layer);
void gDrawNumberFontGrouped(int32_t basePart, int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                            int32_t layer);
void gDrawNumberFontSigned(int32_t basePart, int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                           int32_t layer);
void gDrawBattleNumberFont(int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value, int32_t layer);
void gDrawBattleNumberFontScaled(int32_t x, int32_t y, uint32_t depth, uint32_t colour, int64_t value,
                                 int32_t percent, int32_t layer);
