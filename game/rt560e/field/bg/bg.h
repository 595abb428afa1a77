#pragma once
// The backdrop behind maps, fields and menu screens: three full-screen image
// layers (double-buffered texture file slots), one loose image read from the
// current archive, and a four-corner colour gradient that fades over frames
// and can be drawn as a mirrored tile pattern over the 960 x 544 screen.
// Screens, script commands and the battle set-up call these on the main
// thread; the frame swaps the layers and steps the fade once a frame.

#include <cstdint>

struct stcTxfFile;
class clsTovTexture;

inline constexpr int32_t kBgLayerCount = 3;
inline constexpr int32_t kBgScreenWidth = 960;
inline constexpr int32_t kBgScreenHeight = 544;

// Per layer image: 24 floats; 8-11 are the red, green, blue and alpha
// factors of the layer's colour (1.0 full).
struct stcBgLayerParams {
    float mValues[24];
};

// A colour: red, green, blue, alpha, 128 full intensity.
using BgColour = int32_t[4];

// The module's state, all of it outside the save.
struct stcBgState {
    uint8_t mEnabled;                    // 0: the full-screen and pattern texture draws do nothing
    // The background's second enable value: named by the game reset alone,
    // which sets it to 0; nothing draws by it.
    uint8_t mEnabled2;
    uint8_t mLayerEnabled[kBgLayerCount];  // per slot
    int32_t mLayerImage[kBgLayerCount];    // the image (0-2) a slot shows, -1 none
    int32_t mLayerPriority[kBgLayerCount]; // per image: drawn at depth (priority + 60) / 65535
    int32_t mPatternFlags;                 // bits 0, 2, 3, 4 steer the pattern's mirroring
    uint8_t mTileColumns;
    uint8_t mTileRows;
    stcBgLayerParams mLayerParams[kBgLayerCount];
    clsTovTexture* mImage;  // the loose image
    int32_t mGradient[4][4];  // corners 0-3 (top-left, top-right, bottom-left, bottom-right)
    int32_t mGradientStart[4][4];
    int32_t mGradientTarget[4][4];
    int32_t mFadeFramesLeft;
    int32_t mFadeFrames;
    // The current background mode: 0 draws the gradient's tile pattern, any
    // other value is the registry texture (value + 32) drawn over the whole
    // screen (gBgDrawMode). Scripts and the field set it; the battle entry
    // keeps a saved copy that mode 0 of the script commands takes back.
    int32_t mMode;
};

extern stcBgState g_Bg;

// The layer image 0-2 (null otherwise), for the screens that load into it.
stcTxfFile* gBgGetLayer(int32_t image);

void gBgInit();
void gBgReleaseLayers();
void gBgResetLayerParams();
void gBgEnableLayer(int32_t slot, int32_t on);
void gBgSetLayerPriority(int32_t image, int32_t value);

// True while any of the three layers is still being read.
bool gBgIsLoading();
// Holds gBgIsLoading true (or lets it go) as a layer still being read
// would, for the frame's tests that need a loading backdrop without a slow
// file system.
void gBgSetLoading(bool loading);
// Once a frame: each layer takes its newly read image, then the fade steps.
void gBgSwapLayers();

void gBgDrawLayers(int32_t y);
void gBgDrawLayer(int32_t slot, int32_t image, int32_t y);
void gBgDrawLayer0(int32_t image, int32_t y);

// The named file of the current archive as the loose image: 0, or -1 when
// the file is missing (the previous image then stays), cannot be read or
// is no image the decoders take.
int32_t gBgLoadImage(const char* name);
void gBgReleaseImage();

// Texture of the resource registry (id + 32) over the screen, when enabled.
void gBgDrawFullScreenTexture(int32_t textureId, const int32_t colour[4]);

void gBgSetGradientColours(const int32_t c0[4], const int32_t c1[4], const int32_t c2[4], const int32_t c3[4]);
void gBgResetGradient();
// The corners of the current map record.
void gBgGetGradientColours(int32_t out[4][4]);
void gBgSetGradientForMap();
// The corners of the dungeon.dat row with the key; a key no row has leaves
// the gradient as it is.
void gBgSetGradientByKey(int32_t key);
// Story flag 3799 on one of the four special maps: with a whole-map town
// stored (the town record's map id set) the gradient of the current map
// record, else the background colours reset.
void gBgSetGradientForSpecialMaps();
// The four gradient corners set to the zero colour (the town's background,
// which the battle map set-up and the field's residents start from).
void gResetBgColours();
// Starts a fade from the current corners to the target over the frames; 0
// frames (or fewer) end it at the next step.
void gBgStartGradientFade(const int32_t target[4][4], int32_t frames);
void gBgStepGradientFade();

void gBgSetPatternFlags(int32_t bits, int32_t on);
// Columns and rows below 1 are taken as 1.
void gBgSetTileGrid(int32_t columns, int32_t rows);
void gBgDrawTilePattern();
// The backdrop of the current mode: the tile pattern for mode 0, else the
// mode's full-screen texture in the colour.
void gBgDrawMode(const int32_t colour[4]);
// False when disabled, the colour's alpha is 0 or the texture is not found.
bool gBgDrawTexturePattern(int32_t textureId, const int32_t colour[4]);

int32_t gReturnArgument(int32_t argument);

// One cell of the tile pattern: its screen origin and size, negative when
// mirrored on that axis (the origin is then the far edge).
struct stcBgTileCell {
    int32_t mX, mY, mWidth, mHeight;
};
stcBgTileCell gBgGetTileCell(int32_t column, int32_t row);
