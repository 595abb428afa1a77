/*
 * Keeps and draws the screen background: a set of image layers, one single loaded image, and a
 * four-corner colour gradient drawn as a grid of cells or used to tint a texture. A layer's file
 * is read through its stcTxfFile, and gBgSwapLayers turns a finished read into the shown texture;
 * the draw calls then pick textures by image index and enabled slots. The same swap call moves the
 * gradient fade on by one step, so it sets the pace of both. Gradient colours come from the
 * current map record, from a dungeon table row or from the caller, and pass through the start,
 * target and shown copies in g_Bg. Draw code reads the shown copy, so a swap belongs before the
 * drawing that should show its result.
 */
#include "game/rt560e/game/bg/bg.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/tovtxffile.h"
#include "game/rt560e/system/ui_part.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

stcBgState g_Bg{};

namespace {

stcTxfFile g_Layers[kBgLayerCount];
// A loading state held by hand through gBgSetLoading; while it is true gBgIsLoading answers true
// even with no layer reading.
bool g_HeldLoading = false;

// Colour channels here run from 0 to 128, not 255, so an alpha below 128 counts as translucent.
constexpr int32_t kFullIntensity = 128;
constexpr int32_t kImageKind = 6;
constexpr int32_t kRegistryTextureBase = 32;
constexpr int32_t kFullScreenPart = 10830;
constexpr int32_t kTranslucentState = 5;
constexpr int32_t kFlagAlternateSprite = 2065;
constexpr int32_t kFlagSpecialMaps = 3799;
constexpr uint16_t kOpaqueLayer = 0x2000;
constexpr uint16_t kTranslucentLayer = 0x6000;
constexpr uint16_t kPatternLayer = 0x2000;
// The pattern draws at the depth of a layer of priority 0 and writes no
// depth, so it hides nothing drawn after it.
constexpr float kPatternDepth = 60.0f / 65535.0f;
constexpr uint64_t kDungeonKeyOffset = 16;
constexpr uint64_t kDungeonColourOffset = 32;

// A colour source: red of corners 0-3, then green, blue and alpha.
void CornersFromBytes(const uint8_t bytes[16], int32_t out[4][4]) {
    for (int corner = 0; corner < 4; ++corner) {
        for (int channel = 0; channel < 4; ++channel) out[corner][channel] = bytes[channel * 4 + corner];
    }
}

void SetAll(const int32_t corners[4][4]) {
    gBgSetGradientColours(corners[0], corners[1], corners[2], corners[3]);
}

uint32_t Pack(const int32_t c[4]) { return gPackColor(c[0], c[1], c[2], c[3]); }

int32_t Factor(float value) {
    // A factor past 1 is held at full; one below 0 at none rather than
    // wrapping into another channel of the packed colour.
    const float scaled = value * kFullIntensity;
    // Written as a negated comparison so that a NaN also ends up as 0 instead of reaching the
    // integer cast.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= kFullIntensity ? kFullIntensity : static_cast<int32_t>(scaled);
}

bool TakesImage(stcTxfFile& layer) { return layer.mBuffer != nullptr && !layer.mIsLoading(); }

// The previous texture has lived its one more frame; a finished read
// becomes the shown texture and the shown one retires.
void SwapLayer(stcTxfFile& layer) {
    layer.mReleaseRetired();
    if (!TakesImage(layer)) return;
    // The state is read before the old texture retires and put back after the new one is made, so
    // the layer keeps it across the swap.
    const int32_t state = layer.mGetState();
    layer.mRetire();
    layer.mCreateTexture();
    layer.mSetState(state);
}

}  // namespace

// Gives a pointer into the static layer array, or null for an index outside it; the caller must
// not free it.
stcTxfFile* gBgGetLayer(int32_t image) {
    return image >= 0 && image < kBgLayerCount ? &g_Layers[image] : nullptr;
}

void gBgInit() {
    const int32_t black[4] = {0, 0, 0, kFullIntensity};
    for (auto& corner : g_Bg.mGradient) std::memcpy(corner, black, sizeof corner);
    for (int32_t i = 0; i < kBgLayerCount; ++i) {
        // Image -1 marks an empty slot, which gBgDrawLayer skips; slot 0 alone starts enabled.
        g_Bg.mLayerImage[i] = -1;
        g_Bg.mLayerEnabled[i] = i == 0 ? 1 : 0;
    }
    gBgReleaseLayers();
    gBgReleaseImage();
    g_Bg.mPatternFlags = 0;
    g_Bg.mTileColumns = 1;
    g_Bg.mTileRows = 1;
}

void gBgReleaseLayers() {
    for (stcTxfFile& layer : g_Layers) layer.mRelease();
}

// Puts the layer factors back to their defaults and drops the layer textures. Index 11, the alpha
// factor in gBgDrawLayer, becomes 0 while the colour factors 8 to 10 become 1, so a layer stays
// invisible until its alpha is raised. Index 6 is in neither list and keeps its value.
void gBgResetLayerParams() {
    static constexpr int kOnes[] = {0, 1, 2, 3, 4, 8, 9, 10, 16, 17, 18};
    static constexpr int kZeros[] = {5, 7, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23};
    for (int32_t i = 0; i < kBgLayerCount; ++i) {
        for (int index : kOnes) g_Bg.mLayerParams[i].mValues[index] = 1.0f;
        for (int index : kZeros) g_Bg.mLayerParams[i].mValues[index] = 0.0f;
        g_Layers[i].mRelease();
        g_Layers[i].mSetState(-1);
    }
}

void gBgEnableLayer(int32_t slot, int32_t on) {
    if (slot >= 0 && slot < kBgLayerCount) g_Bg.mLayerEnabled[slot] = static_cast<uint8_t>(on);
}

void gBgSetLayerPriority(int32_t image, int32_t value) {
    if (image >= 0 && image < kBgLayerCount) g_Bg.mLayerPriority[image] = value;
}

bool gBgIsLoading() {
    bool loading = g_HeldLoading;
    // The layer is asked first, before the flag: with the operands swapped, the short circuit
    // would skip mIsLoading on the remaining layers once one was loading.
    for (stcTxfFile& layer : g_Layers) loading = layer.mIsLoading() || loading;
    return loading;
}

void gBgSetLoading(bool loading) { g_HeldLoading = loading; }

void gBgSwapLayers() {
    for (stcTxfFile& layer : g_Layers) SwapLayer(layer);
    // One fade step per call, so a fade's length in frames is really a number of calls to this
    // function.
    gBgStepGradientFade();
}

void gBgDrawLayers(int32_t y) {
    for (int32_t slot = 0; slot < kBgLayerCount; ++slot) gBgDrawLayer(slot, g_Bg.mLayerImage[slot], y);
}

void gBgDrawLayer0(int32_t image, int32_t y) { gBgDrawLayer(0, image, y); }

// The slot decides whether anything is drawn; the image index picks the texture, the factors and
// the priority. A slot can therefore show any layer's image, and a layer without a current texture
// draws nothing.
void gBgDrawLayer(int32_t slot, int32_t image, int32_t y) {
    if (slot < 0 || slot >= kBgLayerCount || !g_Bg.mLayerEnabled[slot]) return;
    if (image < 0 || image >= kBgLayerCount) return;
    stcTxfFile& layer = g_Layers[image];
    clsTovTexture* texture = layer.mCurrent;
    if (texture == nullptr) return;
    const float* factors = &g_Bg.mLayerParams[image].mValues[8];
    const int32_t r = Factor(factors[0]);
    const int32_t g = Factor(factors[1]);
    const int32_t b = Factor(factors[2]);
    const int32_t a = Factor(factors[3]);
    // Priority 0 gives 60/65535, the same depth as the pattern, and priority 40 gives 100/65535.
    const float depth = static_cast<float>(g_Bg.mLayerPriority[image] + 60) / 65535.0f;
    // Either a reduced alpha or the layer's own state makes it translucent, so a layer in state 5
    // takes the translucent path even at full alpha.
    const bool translucent = a < kFullIntensity || layer.mGetState() == kTranslucentState;
    const uint16_t sortLayer = translucent ? kTranslucentLayer : kOpaqueLayer;
    const int32_t flag = translucent ? 1 : 0;
    const uint32_t colour = gPackColor(r, g, b, a);
    if (gCheckGameFlag(kFlagAlternateSprite)) {
        tovDrawSpriteTinted(0, y, depth, kBgScreenWidth, kBgScreenHeight, texture, 0, 0, texture->mWidth,
                            texture->mHeight, colour, kOpaqueLayer, flag, flag);
    } else {
        tovDrawSprite(0, y, depth, kBgScreenWidth, kBgScreenHeight, texture, 0, 0, texture->mWidth,
                      texture->mHeight, colour, sortLayer, flag, flag);
    }
}

// Returns 0 when an image is ready and -1 otherwise. A missing archive, name or file leaves the
// previous image in place; once the size is known the old image is released, so a later failure
// leaves none.
int32_t gBgLoadImage(const char* name) {
    clsFileBasePtr archive = gGetMainArchive();
    if (!archive || name == nullptr) return -1;
    const int32_t size = archive->mGetSize(name);
    if (size <= 0) return -1;
    gBgReleaseImage();
    auto* buffer = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(size), 16, "bg", 664));
    if (buffer == nullptr) return -1;
    if (!archive->mRead(name, buffer, static_cast<uint32_t>(size), 0)) {
        tovMemFree(buffer);
        return -1;
    }
    // The wait must come before the texture is made and the buffer freed, since both need the read
    // to have finished with the buffer.
    tovWaitFileIdle(archive.get());
    g_Bg.mImage = gCreateTexture(buffer, kImageKind, name, 0, static_cast<size_t>(size));
    // The texture holds its own copy: the buffer can go now.
    tovMemFree(buffer);
    // A file the decoders refuse still gives a texture object, without an
    // image: that is no image.
    if (g_Bg.mImage != nullptr && g_Bg.mImage->mGetFrameCount() == 0) gBgReleaseImage();
    return g_Bg.mImage != nullptr ? 0 : -1;
}

void gBgReleaseImage() {
    if (g_Bg.mImage) gReleaseTexture(g_Bg.mImage);
    // Clearing the pointer lets a repeated release do nothing, and makes the null check in
    // gBgLoadImage meaningful.
    g_Bg.mImage = nullptr;
}

void gBgDrawFullScreenTexture(int32_t textureId, const int32_t colour[4]) {
    if (!g_Bg.mEnabled) return;
    gDrawUiPart(textureId + kRegistryTextureBase, 0, 0, 65535, kBgScreenWidth, kBgScreenHeight, kFullScreenPart,
                Pack(colour), 2, colour[3] < kFullIntensity ? 1 : 0);
}

// Writes shown, start and target alike. A fade still counting down then blends between equal
// colours and changes nothing, and a later idle step copies back the same values.
void gBgSetGradientColours(const int32_t c0[4], const int32_t c1[4], const int32_t c2[4], const int32_t c3[4]) {
    const int32_t* corners[4] = {c0, c1, c2, c3};
    for (int corner = 0; corner < 4; ++corner) {
        std::memcpy(g_Bg.mGradient[corner], corners[corner], sizeof(int32_t) * 4);
        std::memcpy(g_Bg.mGradientStart[corner], corners[corner], sizeof(int32_t) * 4);
        std::memcpy(g_Bg.mGradientTarget[corner], corners[corner], sizeof(int32_t) * 4);
    }
}

void gBgResetGradient() {
    for (auto& corner : g_Bg.mGradient) {
        corner[0] = 0;
        corner[1] = 0;
        corner[2] = 0;
        corner[3] = kFullIntensity;
    }
}

void gBgGetGradientColours(int32_t out[4][4]) {
    CornersFromBytes(g_GameWork.mGetCurrentMapRecord()->cornerColours, out);
}

void gBgSetGradientForMap() {
    int32_t corners[4][4];
    gBgGetGradientColours(corners);
    SetAll(corners);
}

// Takes the first row whose key matches; with no table or no match the gradient stays as it was.
void gBgSetGradientByKey(int32_t key) {
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(g_DungeonDat.mRows);
    if (rows == nullptr) return;
    for (uint16_t i = 0; i < g_DungeonDat.mCount; ++i) {
        const uint8_t* row = rows + static_cast<uint64_t>(i) * stcDungeonDat::kRowSize;
        // The key is two bytes, low byte first: 0x34 followed by 0x12 reads as 0x1234.
        const int32_t rowKey = row[kDungeonKeyOffset] | row[kDungeonKeyOffset + 1] << 8;
        if (rowKey != key) continue;
        int32_t corners[4][4];
        CornersFromBytes(row + kDungeonColourOffset, corners);
        SetAll(corners);
        return;
    }
}

// Acts only with the flag set and on the four listed maps. A non-zero town record map brings the
// map's own corner colours, and zero brings all-zero colours, alpha included.
void gBgSetGradientForSpecialMaps() {
    if (!gCheckGameFlag(kFlagSpecialMaps)) return;
    const uint16_t map = g_GameWork.mGetCurrentMapRecord()->mapId;
    if (map != 30001 && map != 30011 && map != 30021 && map != 30031) return;
    if (g_GameWork.TownRecord.mMapId != 0)
        gBgSetGradientForMap();
    else
        gResetBgColours();
}

void gResetBgColours() {
    static constexpr int32_t kZero[4] = {0, 0, 0, 0};
    gBgSetGradientColours(kZero, kZero, kZero, kZero);
}

// Sets target and length only; the fade starts from the colours left by the last
// gBgSetGradientColours or finished fade. A length of zero or less shows the target at once.
void gBgStartGradientFade(const int32_t target[4][4], int32_t frames) {
    std::memcpy(g_Bg.mGradientTarget, target, sizeof g_Bg.mGradientTarget);
    if (frames < 1) frames = 0;
    g_Bg.mFadeFrames = frames;
    g_Bg.mFadeFramesLeft = frames;
    if (frames == 0) gBgStepGradientFade();
}

void gBgStepGradientFade() {
    // A fade without frames, or past its end, shows its target, which is
    // where the next fade starts from.
    if (g_Bg.mFadeFramesLeft < 1 || g_Bg.mFadeFrames < 1) {
        g_Bg.mFadeFramesLeft = 0;
        std::memcpy(g_Bg.mGradient, g_Bg.mGradientTarget, sizeof g_Bg.mGradient);
        std::memcpy(g_Bg.mGradientStart, g_Bg.mGradientTarget, sizeof g_Bg.mGradientStart);
        return;
    }
    // Keeps the remaining count within the total, so neither blending weight below can go
    // negative.
    if (g_Bg.mFadeFramesLeft > g_Bg.mFadeFrames) g_Bg.mFadeFramesLeft = g_Bg.mFadeFrames;
    const int32_t left = --g_Bg.mFadeFramesLeft;
    const int64_t total = g_Bg.mFadeFrames;
    for (int corner = 0; corner < 4; ++corner) {
        for (int channel = 0; channel < 4; ++channel) {
            const int64_t start = g_Bg.mGradientStart[corner][channel];
            const int64_t target = g_Bg.mGradientTarget[corner][channel];
            // Start and target are weighted by the frames left and the frames done. From 0 to 128
            // over 4 frames, the steps show 32, 64, 96 and 128, so the last one lands exactly on
            // the target.
            g_Bg.mGradient[corner][channel] = static_cast<int32_t>((left * start + (total - left) * target) / total);
        }
    }
    if (left == 0) std::memcpy(g_Bg.mGradientStart, g_Bg.mGradientTarget, sizeof g_Bg.mGradientStart);
}

void gBgSetPatternFlags(int32_t bits, int32_t on) {
    if (on) {
        g_Bg.mPatternFlags |= bits;
    } else {
        g_Bg.mPatternFlags &= ~bits;
    }
}

void gBgSetTileGrid(int32_t columns, int32_t rows) {
    // The cells divide the screen by these: a grid below 1 x 1 has no cell.
    const auto hold = [](int32_t n) { return static_cast<uint8_t>(n < 1 ? 1 : n > 255 ? 255 : n); };
    g_Bg.mTileColumns = hold(columns);
    g_Bg.mTileRows = hold(rows);
}

// Gives a cell's place on screen, mirrored where needed. A mirrored cell starts at its far edge
// with a negative size: with a width of 100, column 1 is x 100 and width 100 when plain, x 200 and
// width -100 when mirrored. Both cover the same area.
stcBgTileCell gBgGetTileCell(int32_t column, int32_t row) {
    const int32_t n = g_Bg.mTileColumns < 1 ? 1 : g_Bg.mTileColumns;
    const int32_t m = g_Bg.mTileRows < 1 ? 1 : g_Bg.mTileRows;
    const int32_t flags = g_Bg.mPatternFlags;
    // The extra pixel makes up for the remainder the division drops, so the cells together reach
    // past the screen edge and leave no gap.
    const int32_t width = kBgScreenWidth / n + 1;
    const int32_t height = kBgScreenHeight / m + 1;

    // Odd columns are mirrored, so neighbours meet with the same corner colours. The flags then
    // toggle this in turn: with bits 1 and 8 set, the cell at column 1, row 1 goes from mirrored
    // to plain and back to mirrored.
    bool h = column % 2 != 0;
    if (flags & 1) h = !h;
    if ((row % 2 != 0) && (flags & 8)) h = !h;
    if ((flags & 16) && n % 2 != 0) h = !h;
    bool v = row % 2 != 0;
    if ((column % 2 != 0) && (flags & 4)) v = !v;
    if ((flags & 4) && (flags & 16) && m % 2 != 0 && n % 2 == 0) v = !v;

    stcBgTileCell cell;
    cell.mX = h ? (column + 1) * width : column * width;
    cell.mWidth = h ? -width : width;
    cell.mY = v ? (row + 1) * height : row * height;
    cell.mHeight = v ? -height : height;
    return cell;
}

void gBgDrawTilePattern() {
    const uint32_t colours[4] = {Pack(g_Bg.mGradient[0]), Pack(g_Bg.mGradient[1]), Pack(g_Bg.mGradient[2]),
                                 Pack(g_Bg.mGradient[3])};
    const int32_t n = g_Bg.mTileColumns < 1 ? 1 : g_Bg.mTileColumns;
    const int32_t m = g_Bg.mTileRows < 1 ? 1 : g_Bg.mTileRows;
    // Each cell gets the whole four-corner gradient, not a slice of it; the null texture leaves
    // just the colours.
    for (int32_t row = 0; row < m; ++row) {
        for (int32_t column = 0; column < n; ++column) {
            const stcBgTileCell cell = gBgGetTileCell(column, row);
            tovDrawSpriteGradient(cell.mX, cell.mY, kPatternDepth, cell.mWidth, cell.mHeight, nullptr, 0, 0, 0,
                                  0, colours, kPatternLayer, 0, 0);
        }
    }
}

// Returns false when nothing was drawn: background disabled, alpha 0 or no such texture.
bool gBgDrawTexturePattern(int32_t textureId, const int32_t colour[4]) {
    if (!g_Bg.mEnabled || colour[3] == 0) return false;
    clsTovTexture* texture = gGetUiTexture(textureId + kRegistryTextureBase);
    if (texture == nullptr) return false;
    const uint32_t colours[4] = {Pack(g_Bg.mGradient[0]), Pack(g_Bg.mGradient[1]), Pack(g_Bg.mGradient[2]),
                                 Pack(g_Bg.mGradient[3])};
    const uint32_t tint = Pack(colour);
    const int32_t n = g_Bg.mTileColumns < 1 ? 1 : g_Bg.mTileColumns;
    const int32_t m = g_Bg.mTileRows < 1 ? 1 : g_Bg.mTileRows;
    for (int32_t row = 0; row < m; ++row) {
        for (int32_t column = 0; column < n; ++column) {
            const stcBgTileCell cell = gBgGetTileCell(column, row);
            // The part of the texture under the cell, scaled from the screen.
            const int32_t left = cell.mWidth < 0 ? cell.mX + cell.mWidth : cell.mX;
            const int32_t top = cell.mHeight < 0 ? cell.mY + cell.mHeight : cell.mY;
            const int32_t u = left * texture->mWidth / kBgScreenWidth;
            const int32_t v = top * texture->mHeight / kBgScreenHeight;
            const int32_t w = (cell.mWidth < 0 ? -cell.mWidth : cell.mWidth) * texture->mWidth / kBgScreenWidth;
            const int32_t h = (cell.mHeight < 0 ? -cell.mHeight : cell.mHeight) * texture->mHeight / kBgScreenHeight;
            tovDrawSpriteTwoColor(cell.mX, cell.mY, kPatternDepth, cell.mWidth, cell.mHeight, texture, u, v, w,
                                  h, tint, colours, kPatternLayer, 1, 0);
        }
    }
    return true;
}

int32_t gReturnArgument(int32_t argument) { return argument; }

// Mode 0 draws the gradient cells and ignores the colour argument; another mode is itself the
// texture id to draw full screen in that colour.
void gBgDrawMode(const int32_t colour[4]) {
    if (g_Bg.mMode == 0) {
        gBgDrawTilePattern();
    } else {
        gBgDrawFullScreenTexture(g_Bg.mMode, colour);
    }
}
