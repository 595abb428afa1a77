#pragma once
// Item symbols: small models the random layout builder places on a floor,
// each with a block of terrain (corner heights, triangle splits and cell
// attributes) stamped into the battle map so the symbol is walkable ground.
// Two sets exist, g_FloorModelLists: the first takes model kind 21 and
// remembers what it placed, so that a rebuilt floor replays it; the second
// takes model kind 22. Their terrain blocks come from the item symbol data
// files read at start-up ("symbol_big.pak" into the first set,
// "symbol_small.pak" into the second).
//
// An item symbol data file (all values little-endian u32): record count R at
// 0 and R 16-byte records read from 0 as well; block count B at 4, blob size
// S at 8, B block offsets (within the blob) from 12, then the S blob bytes;
// then the texture count and entries. A terrain block: s16 sizeX at byte 8,
// s16 sizeZ at 10, from byte 20 sizeX rows of sizeZ 16-byte corner vertices,
// then sizeX rows of sizeZ split bytes, then sizeX rows of sizeZ attribute
// bytes.
//
// The files come from outside: counts are held to the arrays (128 records,
// 64 blocks), every offset and block size to the bytes read, and a damaged
// file is refused whole and logged. A placement past the set's four models,
// with a block index the set does not hold or reaching past the map's 80 x 80
// grids is refused and logged. Main thread only.

#include <cstdint>

#include "game/wrap/tisk/other/tov3dobject.h"

class clsFileBase;
class clsTovTexture;
class clsHexMap;

inline constexpr int32_t kItemSymbolBlockCapacity = 64;
inline constexpr int32_t kItemSymbolRecordCapacity = 128;
inline constexpr int32_t kItemSymbolRecordSize = 16;
inline constexpr int32_t kItemSymbolTextureGroups = 32;
inline constexpr int32_t kItemSymbolTexturesPerGroup = 4;
inline constexpr int32_t kItemSymbolModelCount = 4;
// A terrain block's head: sizes at 8 and 10, the vertices from 20.
inline constexpr int32_t kItemSymbolBlockHead = 20;
inline constexpr int32_t kItemSymbolKindFirst = 21;
inline constexpr int32_t kItemSymbolKindSecond = 22;

struct stcItemSymbolSet {
    const uint8_t* mSymbolData[kItemSymbolBlockCapacity];
    uint8_t mRecords[kItemSymbolRecordCapacity][kItemSymbolRecordSize];
    clsTovTexture* mTextures[kItemSymbolTextureGroups][kItemSymbolTexturesPerGroup];
    C_TovModel mModels[kItemSymbolModelCount];
    int32_t mRecordCount;
    int32_t mBlobSize;
    uint8_t* mBlob;
    int32_t mDataCount;
    int32_t mTextureCount;
    int32_t mModelCount;
    int32_t mActive[kItemSymbolModelCount];
    float mColour[4];
    // Per frame: alpha, red, blue, green.
    float mFadeStep[4];
    int32_t mFadeFrames;
    int32_t mPlacedModelId[kItemSymbolModelCount];
    int32_t mPlacedData[kItemSymbolModelCount];
    int32_t mPlacedX[kItemSymbolModelCount];
    float mPlacedHeight[kItemSymbolModelCount];
    int32_t mPlacedZ[kItemSymbolModelCount];
    int32_t mPlacedCount;
    // Whether the symbols take the map's colour (set by the map colour
    // script commands).
    uint8_t mColourSwitch;

    stcItemSymbolSet();
    ~stcItemSymbolSet();
    stcItemSymbolSet(const stcItemSymbolSet&) = delete;
    stcItemSymbolSet& operator=(const stcItemSymbolSet&) = delete;

    // Frees the blob and empties the set: no records, blocks, textures,
    // models or remembered placements; colour white.
    void mReset();
    // Releases the placed models (game end).
    void mReleaseModels();
    // Fades the colour to (r, g, b, a) over `frames` frames (at once for 0 or
    // less); answers frames.
    int32_t mFadeColour(float r, float g, float b, float a, int32_t frames);
};

// The two sets.
extern stcItemSymbolSet g_FloorModelLists[2];

// One step of reading an item symbol data file into the set: step 0 the
// records, step 1 the blocks and the blob, step 2 ends (no textures are made
// at start-up). 0 go on to the next step, 1 done, -1 failed (a damaged or
// unreadable file, or another step): the caller stops. `count` and
// `blobSize` keep the step's counts, `offsets` (room for 64 words) the block
// offsets; `blob` is not used.
int32_t gLoadItemSymbolDataStep(stcItemSymbolSet* set, clsFileBase* reader, const char* name, int32_t step,
                                int32_t* count, int32_t* blobSize, uint8_t* offsets, void** blob);

// Places the next model of the set (kind, modelId) at (12x, height, 12z) and
// stamps terrain block dataIndex with its corner at map cell (x, z); with
// `remember` the placement is kept for gReplayItemSymbols. False (logged,
// nothing changed) for a fifth model, a block the set does not hold or a
// block reaching past the grids.
bool gAddItemSymbol(stcItemSymbolSet* set, int32_t modelId, int32_t dataIndex, int32_t kind, int32_t x, float height,
                    int32_t z, int32_t remember);
bool gAddItemSymbolKind21(stcItemSymbolSet* set, int32_t modelId, int32_t dataIndex, int32_t x, float height,
                          int32_t z, int32_t remember);
bool gAddItemSymbolKind22(stcItemSymbolSet* set, int32_t modelId, int32_t dataIndex, int32_t x, float height,
                          int32_t z);
// Re-adds every remembered placement (kind 21, not remembered again); the
// model count becomes the remembered count.
void gReplayItemSymbols(stcItemSymbolSet* set);
// Releases the placed models' instances and resets them; no model placed.
void gReleaseItemSymbolModels(stcItemSymbolSet* set);
// The placed models whose active flag is set, in the set's colour.
void gDrawItemSymbols(stcItemSymbolSet* set);
void gSetItemSymbolsActive(stcItemSymbolSet* set, int32_t value);
// The colour fade and every placed model's step.
void gUpdateItemSymbols(stcItemSymbolSet* set);

// The map colour switch and fade the script commands use.
void gSetItemSymbolColourSwitch(stcItemSymbolSet* set, int32_t value);
void gFadeItemSymbolColour(stcItemSymbolSet* set, float r, float g, float b, float a, int32_t frames);
