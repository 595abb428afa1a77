/*
 * Loads the blocks of ship parts from packs, stamps them into the hex map's cell grids, and
 * places, fades and draws the matching models. A pack goes through two steps, and its blocks are
 * appended to those of its kind in the ship object. mPlaceShipModel chooses a cell for a ship
 * model and notes it for a side; mSetupSideParts then measures the parts from that model's
 * position, so the packs and the placement must come first. A part id leads to its kind, its block
 * and its model row, which ties the name, count and base tables together.
 */
#include "game/rt560e/game/randommap/pirate_ship.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/byte_order.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/hexmap/eventarea.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

clsPirateShip g_PirateShip;
uint8_t g_PirateShipShown = 0;

namespace {

constexpr int32_t kOwnShip = 100;
// Subtracted from a part id to give its model row. Ids of successive kinds start 100 apart while
// rows are packed, so each base exceeds the last by 100 less the earlier kind's count: 139 - 70 =
// 100 - 31. Id 101 gives row 31, and 201 gives 62.
constexpr int32_t kKindRowBase[kShipKindCount] = {70, 139, 195, 259, 315, 371};
constexpr int32_t kDockSearchColumns = kHexMapCells;

// The design numbers of each kind's model files in row order.
constexpr int16_t kBodies[] = {1,  2,  3,  11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 51,  61,  71,
                               81, 91, 101, 111, 121, 131, 141, 151, 161, 171, 181, 191, 201, 211, 221};
constexpr int16_t kHeads[] = {1,  2,  3,  11, 12, 13, 21, 22, 23, 31, 32, 33, 41,  42,  43,  51,  52,  53,  61,  62,  63,  71,
                              72, 73, 81, 82, 83, 91, 92, 93, 101, 111, 121, 131, 132, 133, 141, 142, 143, 151, 161, 171, 181, 191};
constexpr int16_t kRears[] = {1,  2,  3,  11, 12, 13, 21, 22, 23, 31,  32,  33,  41,  42,  43,  51,  52,  53,
                              61, 62, 63, 71, 81, 91, 92, 93, 101, 102, 103, 111, 121, 131, 141, 151, 161, 171};
constexpr int16_t kSides[] = {1,  2,  3,  11, 12, 13, 21, 22, 23, 31,  32,  33,  41,  42,  43,  51,  52,  53,  61,  62,  63,  71,
                              72, 73, 81, 82, 83, 91, 92, 93, 101, 102, 103, 111, 121, 131, 132, 133, 141, 151, 161, 171, 181, 191};
constexpr int16_t kTops[] = {1,  2,  3,  11, 12, 13, 21, 22, 23,  31,  32,  33,  41,  42,  43,  51,  52,  53,  61,  62,  63,  71,  81,
                             82, 83, 91, 92, 93, 101, 102, 103, 111, 121, 122, 123, 131, 132, 133, 141, 151, 161, 171, 181, 191, 201};
static_assert(std::size(kBodies) == 31 && std::size(kHeads) == 44 && std::size(kRears) == 36);
static_assert(std::size(kSides) == 44 && std::size(kTops) == 45);
// The kinds must fill the part rows without a gap, 244 in all; the side designs count twice, for
// left and right. A design added to one list also changes its count in kKindNames and the row
// bases of the later kinds.
static_assert(31 + 44 + 36 + 44 + 44 + 45 == kShipLastPartRow - kShipFirstRow + 1);

struct KindNames {
    const char* word;
    const char* suffix;
    const int16_t* designs;
    int32_t count;
};
// The index here is the kind number, so the order must match kKindRowBase and the order of the
// model rows.
constexpr KindNames kKindNames[kShipKindCount] = {
    {"body", "", kBodies, 31}, {"head", "", kHeads, 44},  {"rear", "", kRears, 36},
    {"side", "_l", kSides, 44}, {"side", "_r", kSides, 44}, {"top", "", kTops, 45},
};

// Shared by each call of gShipPartFileName: a returned name holds until the next call overwrites
// it.
char g_ShipNameBuffer[40];

int32_t S16(const uint8_t* p) { return static_cast<int16_t>(Zant::Core::ReadU16(p)); }
int32_t S8(uint8_t b) { return static_cast<int8_t>(b); }
float ReadF32(const uint8_t* p) {
    const uint32_t bits = Zant::Core::ReadU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Whole world units of a position read from a pack; a value no map reaches
// (or not a number) is held at +-1,000,000, so that sums stay in range and
// the stamping refuses the block.
int32_t Trunc(float v) {
    // The range is tested before the cast because converting a float that int32_t cannot hold is
    // undefined. The cast drops the fraction towards zero, so -7.9 gives -7; a NaN fails each
    // comparison and gives 0.
    constexpr float kFar = 1000000.0f;
    if (v > -kFar && v < kFar) return static_cast<int32_t>(v);
    return v > 0.0f ? 1000000 : (v < 0.0f ? -1000000 : 0);
}

void ResetModel(C_TovModel& model) {
    tovReleaseModelInstances(&model);
    model.mInit();
}

// The six size values of a ship: X1, X2, Z1, Z2, H1, H2.
struct ShipSize {
    // The zero defaults matter: a side without a ship row then shifts its placement by nothing.
    int32_t x1 = 0, x2 = 0, z1 = 0, z2 = 0, h1 = 0, h2 = 0;
};
// X2 stands at index 6, behind the heights, so the record's order differs from the struct's.
ShipSize SizeOfCrew(const clsPirate& crew) {
    ShipSize s;
    s.x1 = crew.mShipValues[0];
    s.z1 = crew.mShipValues[2];
    s.z2 = crew.mShipValues[3];
    s.h1 = crew.mShipValues[4];
    s.h2 = crew.mShipValues[5];
    s.x2 = crew.mShipValues[6];
    return s;
}
// The ship.dat row of side s's crew (pirate id of the side).
const uint8_t* SideShipRow(int32_t side) {
    // Goes from the side to its pirate id, from there to the pirate row, and by that row's ship id
    // to the ship row. Null when the pirate row is missing, so callers must test the result.
    const uint8_t* pirate = gFindPirateDatRow(gGetSlotPirateId(side));
    return pirate != nullptr ? gFindShipDatRow(pirate[kPirateRowShipId]) : nullptr;
}
ShipSize SizeOfSide(int32_t side) {
    ShipSize s;
    const uint8_t* row = SideShipRow(side);
    if (row == nullptr) return s;
    s.x1 = S8(row[kShipRowSizeX1]);
    s.z1 = S8(row[kShipRowSizeZ1]);
    s.z2 = S8(row[kShipRowSizeZ2]);
    s.h1 = S8(row[kShipRowHeightH1]);
    s.h2 = S8(row[kShipRowHeightH2]);
    s.x2 = S8(row[kShipRowSizeX2]);
    return s;
}
// The player's crew record kept in the game work.
const clsPirate& GameWorkCrew() { return g_GameWork.pirates[0]; }
bool RandomFloorMode() { return gIsRandomFloorMode(); }

float TerrainHeight(float x, float z) { return g_HexMap.mGetHeightAt(x, z); }

// Checks a block against the bytes left in its blob from the block's start. gStampShipBlock has no
// blob size to check against, so it relies on this test having passed at load.
bool BlockFits(const uint8_t* block, size_t room) {
    if (room < kShipBlockHead) return false;
    const int32_t sx = S16(block + 8), sz = S16(block + 10);
    if (sx < 0 || sz < 0 || sx > kHexMapCells || sz > kHexMapCells) return false;
    const uint64_t cells = static_cast<uint64_t>(sx) * static_cast<uint64_t>(sz);
    return kShipBlockHead + cells * kShipBlockCellBytes <= room;
}

// The end of the range is summed in 64 bits, so a large offset cannot wrap round and pass. Waiting
// for the reader to go idle lets callers use the bytes as soon as this returns.
bool ReadEntry(clsFileBase* reader, const char* name, void* out, uint32_t size, uint32_t at) {
    const int32_t total = reader->mGetSize(name);
    if (total < 0 || static_cast<uint64_t>(at) + size > static_cast<uint64_t>(total)) return false;
    if (size == 0) return true;
    if (!reader->mRead(name, out, size, static_cast<int32_t>(at))) return false;
    tovWaitFileIdle(reader);
    return true;
}

void LogPack(const char* name, const char* what) {
    std::fprintf(stderr, "ship part pack \"%s\": %s; refused\n", name != nullptr ? name : "", what);
}

}  // namespace

// ---------------------------------------------------------------- names and rows

const char* gShipPartFileName(int32_t row) {
    g_ShipNameBuffer[0] = '\0';
    if (row < kShipFirstRow || row > kShipLastRow) return g_ShipNameBuffer;
    if (row > kShipLastPartRow) {
        // The rows after the last part row hold one 999 model per kind: the first is
        // "ship_body_999.lzs", the fourth "ship_side_999_l.lzs". mSetupBasePart counts on this
        // order.
        const KindNames& k = kKindNames[row - kShipLastPartRow - 1];
        std::snprintf(g_ShipNameBuffer, sizeof g_ShipNameBuffer, "ship_%s_999%s.lzs", k.word, k.suffix);
        return g_ShipNameBuffer;
    }
    int32_t i = row - kShipFirstRow;
    // Takes the count of each kind off the index until it falls inside one. Index 31 is past the
    // 31 bodies, becomes 0 and names the first head, "ship_head_01.lzs".
    for (const KindNames& k : kKindNames) {
        if (i < k.count) {
            std::snprintf(g_ShipNameBuffer, sizeof g_ShipNameBuffer, "ship_%s_%02d%s.lzs", k.word, k.designs[i],
                          k.suffix);
            return g_ShipNameBuffer;
        }
        i -= k.count;
    }
    return g_ShipNameBuffer;
}

// The hundreds of a part id give its kind: 101 is kind 0, 432 is kind 3, while 99 and 700 fall
// outside and answer -1.
int32_t gShipPartKind(int32_t partId) {
    const int32_t kind = partId / 100 - 1;
    return kind >= 0 && kind < kShipKindCount ? kind : -1;
}
int32_t gShipKindRowBase(int32_t kind) { return kind >= 0 && kind < kShipKindCount ? kKindRowBase[kind] : 0; }

// Needs mArchive, which step 0 of a pack load sets, and the 3D manager; without either it does
// nothing. Vertices are built after a successful load of the row.
void gBuildPirateShip(clsPirateShip* ship, int32_t row, int32_t) {
    const char* name = gShipPartFileName(row);
    if (ship == nullptr || name[0] == '\0' || g_Tov3DManager == nullptr || ship->mArchive == nullptr) return;
    if (g_Tov3DManager->mLoadArchiveSync(ship->mArchive, name, row, true) != 0) {
        std::fprintf(stderr, "ship part model \"%s\" could not be loaded\n", name);
        return;
    }
    g_Tov3DManager->mBuildVertices(row);
}

int32_t gMarkShipPartRow(clsPirateShip*, int32_t row, int32_t value) {
    if (row < kShipFirstRow || row > kShipLastPartRow) return row - kShipFirstRow;
    // The row's display value has no reader yet; its state is answered.
    (void)value;
    return g_Tov3DManager != nullptr ? g_Tov3DManager->mLoadState(row) : 0;
}

// ---------------------------------------------------------------- the object

clsPirateShip::clsPirateShip() {
    // The pack fields are cleared here and not in mReset, so a later reset keeps the loaded packs
    // and their blocks.
    mArchive = nullptr;
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        mKindBlob[k] = nullptr;
        mKindBlobSize[k] = 0;
        mKindBlockCount[k] = 0;
    }
    mMainBlob = nullptr;
    mMainBlobSize = 0;
    mMainBlockCount = 0;
    std::memset(mKindBlocks, 0, sizeof mKindBlocks);
    std::memset(mTextureSlots, 0, sizeof mTextureSlots);
    for (C_TovModel& m : mModels) m.mInit();
    for (auto& side : mPartModels) {
        for (C_TovModel& m : side) m.mInit();
    }
    mReset();
}

clsPirateShip::~clsPirateShip() { mFreePacks(); }

// The block pointers point into the blob being freed, so they are cleared with it. Zeroed sizes
// and counts let the kind be loaded afresh and make a second call harmless.
void clsPirateShip::mFreePacks() {
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        if (mKindBlob[k] != nullptr) tovMemFree(mKindBlob[k]);
        mKindBlob[k] = nullptr;
        mKindBlobSize[k] = 0;
        mKindBlockCount[k] = 0;
        for (const uint8_t*& b : mKindBlocks[k]) b = nullptr;
    }
}

// Returns placement, parts and colours to their start. The models get mInit alone, without the
// release of instances that ResetModel does first.
void clsPirateShip::mReset() {
    mSideModel[0] = mSideModel[1] = 0;
    mModelCount = 0;
    for (int32_t i = 0; i < 2; ++i) {
        mModels[i].mInit();
        mModelActive[i] = 0;
        mSideShipId[i] = 0;
        mSideCell[i][0] = mSideCell[i][1] = 0;
        mSideHullValue[i] = mSideExtraSize[i] = 0;
    }
    for (int32_t c = 0; c < 4; ++c) {
        mColour[c] = 1.0f;
        mFadeStep[c] = 0.0f;
    }
    mFadeFrames = 0;
    std::memset(mMainBlocks, 0, sizeof mMainBlocks);
    std::memset(mMainWork, 0, sizeof mMainWork);
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        for (int32_t s = 0; s < 2; ++s) {
            mPartModels[s][k].mInit();
            mPartActive[s][k] = 0;
            mPartOffsetX[s][k] = mPartOffsetY[s][k] = mPartOffsetZ[s][k] = 0.0f;
            // -1 marks a kind without a part, and both mSetupSideParts and mStampSideParts pass
            // over it.
            mPartId[s][k] = -1;
        }
        for (float& c : mKindColour[k]) c = 1.0f;
    }
}

int32_t clsPirateShip::mGetSideShipId(int32_t side) const { return side >= 0 && side < 2 ? mSideShipId[side] : -1; }
void clsPirateShip::mSetSideShipId(int32_t side, int32_t id) {
    if (side >= 0 && side < 2) mSideShipId[side] = id;
}

// ---------------------------------------------------------------- the packs

int32_t gLoadShipKindPackStep(clsPirateShip* ship, clsFileBase* reader, const char* name, int32_t kind,
                              int32_t step, int32_t* count, int32_t* blobSize, uint8_t* offsets, void** blob) {
    // Step 0 reads and checks the pack into a new blob and answers 0; step 1 appends it to the
    // kind and answers 1; -1 is a failure. The caller must keep the count, size, offsets and blob
    // unchanged between the steps, and owns the blob until step 1 takes it. The offsets buffer
    // needs 4 bytes for each block, at most kShipKindBlocks of them.
    if (ship == nullptr || reader == nullptr || name == nullptr || kind < 0 || kind >= kShipKindCount) return -1;
    if (count == nullptr || blobSize == nullptr || offsets == nullptr || blob == nullptr) return -1;
    if (step == 0) {
        *blob = nullptr;
        // gBuildPirateShip later reads the part models from this same archive.
        ship->mArchive = reader;
        uint8_t head[kShipPackHead];
        if (!ReadEntry(reader, name, head, sizeof head, 0)) {
            LogPack(name, "the head cannot be read");
            return -1;
        }
        const uint32_t n = Zant::Core::ReadU32(head + 4), s = Zant::Core::ReadU32(head + 8);
        // Blocks from earlier packs of the kind use up room too. This test must come before the
        // offsets are read, since it bounds how much is written to the caller's buffer.
        if (n > static_cast<uint32_t>(kShipKindBlocks - ship->mKindBlockCount[kind])) {
            LogPack(name, "more blocks than the kind holds");
            return -1;
        }
        const int32_t total = reader->mGetSize(name);
        // The 4ull makes the sum 64 bits wide, so large values from the head cannot wrap. The blob
        // size must also fit the int32_t it is returned in.
        if (total < 0 || kShipPackHead + 4ull * n + s > static_cast<uint64_t>(total) || s > 0x7FFFFFFFu) {
            LogPack(name, "the blob reaches past the entry");
            return -1;
        }
        if (!ReadEntry(reader, name, offsets, 4 * n, kShipPackHead)) {
            LogPack(name, "the offsets cannot be read");
            return -1;
        }
        // An empty blob still gets one byte, because step 1 takes a null pointer to mean that step
        // 0 did not succeed.
        uint8_t* data = static_cast<uint8_t*>(tovMemAlloc(s > 0 ? s : 1, 16, __FILE__, __LINE__));
        if (data == nullptr) return -1;
        if (!ReadEntry(reader, name, data, s, static_cast<uint32_t>(kShipPackHead + 4 * n))) {
            tovMemFree(data);
            LogPack(name, "the blob cannot be read");
            return -1;
        }
        // Blocks are checked once, here, before their addresses are kept. Testing the offset
        // against the size first keeps s - at from wrapping.
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t at = Zant::Core::ReadU32(offsets + 4 * j);
            if (at > s || !BlockFits(data + at, s - at)) {
                tovMemFree(data);
                LogPack(name, "a block lies outside the blob");
                return -1;
            }
        }
        *count = static_cast<int32_t>(n);
        *blobSize = static_cast<int32_t>(s);
        *blob = data;
        return 0;
    }
    if (step != 1 || *blob == nullptr) return -1;
    // Blocks of an earlier pack of the kind stay valid: the blobs are joined
    // and the old pointers moved with them.
    const int32_t n = *count, s = *blobSize, old = ship->mKindBlobSize[kind];
    uint8_t* data = static_cast<uint8_t*>(*blob);
    uint8_t* joined = data;
    if (ship->mKindBlob[kind] != nullptr) {
        joined = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(old) + s + 1, 16, __FILE__, __LINE__));
        if (joined == nullptr) {
            tovMemFree(data);
            *blob = nullptr;
            return -1;
        }
        std::memcpy(joined, ship->mKindBlob[kind], static_cast<size_t>(old));
        std::memcpy(joined + old, data, static_cast<size_t>(s));
        for (int32_t j = 0; j < ship->mKindBlockCount[kind]; ++j) {
            // Each old pointer keeps its distance from the blob's start. The old blob has to be
            // freed after this loop, as the distances are measured from it.
            ship->mKindBlocks[kind][j] = joined + (ship->mKindBlocks[kind][j] - ship->mKindBlob[kind]);
        }
        tovMemFree(ship->mKindBlob[kind]);
        tovMemFree(data);
    }
    const int32_t base = joined == data ? 0 : old;
    for (int32_t j = 0; j < n; ++j) {
        // New offsets count from the end of the old data. With 1000 bytes held and a new pack of
        // 500, a block at offset 40 lands at 1040 and the kind's size becomes 1500. A first pack
        // is taken over as it is, with base 0.
        ship->mKindBlocks[kind][ship->mKindBlockCount[kind] + j] = joined + base + Zant::Core::ReadU32(offsets + 4 * j);
    }
    ship->mKindBlob[kind] = joined;
    // Raised after the loop, which adds j to the count as it was before this pack.
    ship->mKindBlockCount[kind] += n;
    ship->mKindBlobSize[kind] = (joined == data ? 0 : old) + s;
    *blob = nullptr;
    return 1;
}

// Gives the pack loader the untyped form of the start-up items: value0 carries the block count,
// value1 the blob size, work the offsets and output the blob. The target must be a clsPirateShip.
int32_t gLoadShipPartPackService(void* target, clsFileBase* archive, const char* name, int32_t part, int32_t step,
                                 int32_t* value0, int32_t* value1, uint8_t* work, void** output) {
    return gLoadShipKindPackStep(static_cast<clsPirateShip*>(target), archive, name, part, step, value0, value1, work,
                                 output);
}

// ---------------------------------------------------------------- stamping

bool gStampShipBlock(const uint8_t* block, int32_t cx, int32_t cz, int32_t b, int32_t side) {
    // After the head come four corner heights per cell, then one split byte per cell, then one
    // attribute byte per cell. A 3 x 5 block has 240 bytes of heights, splits from 240 and
    // attributes from 255. Cells run along z first, so cell (2, 1) is number 2 * 5 + 1 = 11.
    if (block == nullptr) return false;
    const int32_t sx = S16(block + 8), sz = S16(block + 10);
    // Every stamped cell must be one the grids hold.
    if (sx < 0 || sz < 0 || cx < -1 || cz < -1 || cx + sx > kHexMapMaxCells || cz + sz > kHexMapMaxCells) {
        std::fprintf(stderr, "ship block %d x %d at (%d, %d) reaches past the map; not stamped\n", sx, sz, cx, cz);
        return false;
    }
    clsHexMap& map = g_HexMap;
    const uint8_t* vertices = block + kShipBlockHead;
    const size_t cells = static_cast<size_t>(sx) * static_cast<size_t>(sz);
    const uint8_t* splits = vertices + 16 * cells;
    const uint8_t* attrs = splits + cells;
    const float base = static_cast<float>(b);
    for (int32_t i = 0; i < sx; ++i) {
        for (int32_t j = 0; j < sz; ++j) {
            const size_t n = static_cast<size_t>(i) * static_cast<size_t>(sz) + static_cast<size_t>(j);
            const int32_t at = clsHexMap::mCellIndex(cx + i, cz + j);
            for (int32_t c = 0; c < 4; ++c) {
                const float v = ReadF32(vertices + 16 * n + 4 * static_cast<size_t>(c));
                // Corners above -1 carry no height and leave the map's own in place; the negated
                // test skips a NaN as well.
                if (!(v <= -1.0f)) continue;
                const float h = base + v;
                float& t = map.m_cornerHeights[at].h[c];
                // The lower height wins, except that a corner standing at about 0 counts as unset.
                // With base 30 and v -6, h is 24: a corner at 40 drops to 24, one at 10 stays, and
                // one at 0 rises to 24.
                if (t > h || Trunc(t) == 0) t = h;
            }
            for (float& h : map.m_builtCornerHeights[at].h) h = base;
            map.m_splitGrid[at] = splits[n];
            map.m_cellAttr[at] = attrs[n];
            map.m_cellClosed[at] = attrs[n];
            map.m_cellFlags2[at] = attrs[n];
            const int32_t x = cx + i, z = cz + j;
            // The part grid takes cells of attribute 0 within 0 to 78, so a cell at -1 is stamped
            // in the map but not here. A side of -1 leaves this grid untouched.
            if (side >= 0 && attrs[n] == 0 && x >= 0 && z >= 0 && x <= 78 && z <= 78) {
                g_ShipPartGrid[x * kShipGridSide + z] = static_cast<uint8_t>(side);
            }
        }
    }
    return true;
}

namespace {

// The block of a part id for its kind: null (logged) for a part row the
// table lacks or a block index outside the kind's blocks.
const uint8_t* PartBlock(const clsPirateShip& ship, int32_t partId, int32_t* kindOut) {
    const uint8_t* row = gFindShipPartsRow(partId);
    const int32_t kind = gShipPartKind(partId);
    // The kind is handed out before the checks, so a caller learns it even when no block is
    // returned; mStampPartById uses that to place the model anyway.
    if (kindOut != nullptr) *kindOut = kind;
    if (row == nullptr || kind < 0 || kind >= kShipKindCount) return nullptr;
    const int32_t index = S16(row + kShipPartRowColumn);
    if (index < 0 || index >= ship.mKindBlockCount[kind]) {
        std::fprintf(stderr, "ship part %d: block %d outside the %d blocks of its kind; not stamped\n", partId, index,
                     ship.mKindBlockCount[kind]);
        return nullptr;
    }
    return ship.mKindBlocks[kind][index];
}

void PlaceModel(C_Tov3DObject& model, float x, float y, float z) {
    model.mPosition[0] = x;
    model.mPosition[1] = y;
    model.mPosition[2] = z;
}

}  // namespace

// Reads part ids and offsets from a crew record for the own crew, otherwise from the side's ship
// row, then stamps and sets up each part that exists. Answers 0 for a bad side, else 1, even when
// a block was refused.
int32_t clsPirateShip::mSetupSideParts(int32_t side) {
    if (side < 0 || side > 1) return 0;
    const bool own = gGetSlotPirateId(side) == kOwnCrewKind;
    if (own) {
        const clsPirate& crew = RandomFloorMode() ? GameWorkCrew() : g_FloorPirateCrewA;
        for (int32_t k = 0; k < kShipKindCount; ++k) {
            mPartId[side][k] = crew.mPartIds[k] > 0 ? static_cast<int16_t>(crew.mPartIds[k]) : -1;
            mPartOffsetX[side][k] = static_cast<float>(crew.mPartValueA[k]);
            mPartOffsetY[side][k] = static_cast<float>(crew.mPartValueB[k]);
            mPartOffsetZ[side][k] = static_cast<float>(crew.mPartValueC[k]);
        }
        mSideHullValue[side] = crew.mShipValues[6];
        mSideExtraSize[side] = crew.mShipValues[7];
    } else {
        const uint8_t* row = SideShipRow(side);
        const uint8_t* body = nullptr;
        for (int32_t k = 0; k < kShipKindCount; ++k) {
            const int32_t id = row != nullptr ? S16(row + kShipRowPartIds + 2 * k) : 0;
            mPartId[side][k] = id > 0 ? static_cast<int16_t>(id) : -1;
            mPartOffsetX[side][k] = mPartOffsetY[side][k] = mPartOffsetZ[side][k] = 0.0f;
            // The body is kind 0 and so comes first: its column picks the offset triple for each
            // later part of the ship.
            if (k == 0) body = id > 0 ? gFindShipPartsRow(id) : nullptr;
            if (id <= 0) continue;
            int32_t triple[3];
            const int32_t column = body != nullptr ? S16(body + kShipPartRowColumn) : -1;
            if (gShipPartTriple(gFindShipPartsRow(id), column, triple)) {
                mPartOffsetX[side][k] = static_cast<float>(triple[0]);
                mPartOffsetY[side][k] = static_cast<float>(triple[1]);
                mPartOffsetZ[side][k] = static_cast<float>(triple[2]);
            }
        }
        mSideHullValue[side] = row != nullptr ? S8(row[kShipRowSizeX2]) : 0;
        mSideExtraSize[side] = row != nullptr ? S8(row[kShipRowSizeExtra]) : 0;
    }
    const int32_t m = mSideModel[side] >= 0 && mSideModel[side] < 2 ? mSideModel[side] : 0;
    C_TovModel& ship = mModels[m];
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        const int32_t id = mPartId[side][k];
        if (id == -1) continue;
        C_TovModel& part = mPartModels[side][k];
        ResetModel(part);
        // Cells are 12 units wide, and each term is cut to whole cells before adding: 18 and 18
        // give 1 + 1 = 2, not 3.
        const int32_t cx = Trunc(mPartOffsetX[side][k]) / 12 + Trunc(ship.mPosition[0]) / 12;
        const int32_t cz = Trunc(mPartOffsetZ[side][k]) / 12 + Trunc(ship.mPosition[2]) / 12;
        const int32_t b = Trunc(mPartOffsetY[side][k]) + Trunc(ship.mPosition[1]);
        // The body moves the ship model, so later parts are measured from the body. With the ship
        // at x 360 and a body offset of 24, the ship goes to 384, and a head offset of 36 lands in
        // cell 3 + 32 = 35. A second call without a new placement adds the body's offset again.
        if (k == 0) PlaceModel(ship, static_cast<float>(12 * cx), static_cast<float>(b), static_cast<float>(12 * cz));
        gStampShipBlock(PartBlock(*this, id, nullptr), cx, cz, b, side);
        PlaceModel(part, static_cast<float>(12 * cx), static_cast<float>(b), static_cast<float>(12 * cz));
        part.mSetupByIndex(id - kKindRowBase[k], 0);
        mPartActive[side][k] = 1;
        // Colours are kept by kind, not by side, so this also returns the other side's parts to
        // full colour.
        for (auto& colour : mKindColour) {
            for (float& c : colour) c = 1.0f;
        }
    }
    return 1;
}

// Works on side 0 with cell 30 as a fixed origin, which is 360 world units, and leaves the part
// grid alone by passing side -1.
void clsPirateShip::mStampSideParts() {
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        const int32_t id = mPartId[0][k];
        if (id == -1) continue;
        const int32_t cx = Trunc(mPartOffsetX[0][k]) / 12 + 30, cz = Trunc(mPartOffsetZ[0][k]) / 12 + 30;
        const int32_t b = Trunc(mPartOffsetY[0][k]);
        gStampShipBlock(PartBlock(*this, id, nullptr), cx, cz, b, -1);
        PlaceModel(mPartModels[0][k], static_cast<float>(12 * cx), static_cast<float>(b), static_cast<float>(12 * cz));
    }
}

// Uses the offsets stored for the part's kind on side 0, not ones looked up for this id. The block
// snaps to a cell while the model keeps the exact offset: 18 stamps at cell 31, world 372, and
// puts the model at 378.
void clsPirateShip::mStampPartById(int32_t partId) {
    int32_t kind = -1;
    const uint8_t* block = PartBlock(*this, partId, &kind);
    if (kind < 0 || kind >= kShipKindCount) return;
    const float ox = mPartOffsetX[0][kind], oy = mPartOffsetY[0][kind], oz = mPartOffsetZ[0][kind];
    gStampShipBlock(block, Trunc(ox) / 12 + 30, Trunc(oz) / 12 + 30, Trunc(oy), -1);
    PlaceModel(mPartModels[0][kind], ox + 360.0f, oy, oz + 360.0f);
}

// Shows the kind's 999 model in place of the part itself. It stands at the bare offsets, without
// the 360 origin, until one of the stamping calls moves it.
void clsPirateShip::mSetupBasePart(int32_t partId, void*) {
    const int32_t kind = gFindShipPartsRow(partId) != nullptr ? gShipPartKind(partId) : -1;
    if (kind < 0) return;
    C_TovModel& part = mPartModels[0][kind];
    ResetModel(part);
    PlaceModel(part, mPartOffsetX[0][kind], mPartOffsetY[0][kind], mPartOffsetZ[0][kind]);
    part.mSetupByIndex(kShipLastPartRow + 1 + kind, 0);
    mPartActive[0][kind] = 1;
}

// ---------------------------------------------------------------- placement

void clsPirateShip::mPlaceShipModel(int32_t shipId, int32_t type) {
    // The matching call with 1 stands on both ways out; a new early return needs it too.
    gMarkReservedCells(0);
    const bool own = (shipId & 0xFF) == kOwnShip;
    const clsHexMap& map = g_HexMap;
    const int32_t w = map.m_width > kHexMapMaxCells ? kHexMapMaxCells : map.m_width;
    const int32_t d = map.m_height > kHexMapMaxCells ? kHexMapMaxCells : map.m_height;
    // Finds the rightmost column with a cell of attribute 0, then the first row there whose right
    // neighbour has attribute 1. Without such a row it keeps the last row, and without such a
    // column it stays at x 0.
    auto anchorRight = [&](int32_t* ax, int32_t* az) {
        *ax = 0;
        *az = d - 1;
        for (int32_t x = w - 1; x >= 1; --x) {
            for (int32_t z = 0; z < d; ++z) {
                if (map.mGetCellAttr(x, z) == 0) {
                    *ax = x;
                    for (int32_t r = 0; r < d; ++r) {
                        if (map.mGetCellAttr(x, r) == 0 && map.mGetCellAttr(x + 1, r) == 1) {
                            *az = r;
                            return;
                        }
                    }
                    return;
                }
            }
        }
    };
    // Models are handed out in the order of the calls, two at most; a third call changes nothing
    // until mReset zeroes the count.
    const int32_t m = mModelCount;
    if (m < 0 || m >= 2 || type < 0 || type > 4) {
        gMarkReservedCells(1);
        return;
    }
    int32_t cx = 0, cz = 0;
    float y = 0.0f;
    bool useTerrain = true;
    if (type == 0 || type == 1) {
        anchorRight(&cx, &cz);
        const int32_t side = type;
        ShipSize size;
        bool shift = false;
        if (type == 0) {
            if (RandomFloorMode()) {
                shift = own;
                size = SizeOfCrew(GameWorkCrew());
            } else {
                shift = true;
                size = own ? SizeOfCrew(g_FloorPirateCrewA) : SizeOfSide(0);
            }
        } else if (RandomFloorMode()) {
            shift = true;
            size = own ? SizeOfCrew(g_FloorPirateCrewA) : SizeOfSide(1);
        }
        // Moves the model back so that its point (x1, z1) falls on the anchor: anchor (40, 20)
        // with sizes 5 and 8 gives cell (35, 12).
        if (shift) {
            cx -= size.x1;
            cz -= size.z1;
        }
        mSideModel[side] = static_cast<int8_t>(m);
        mSideCell[side][0] = static_cast<int16_t>(cx);
        mSideCell[side][1] = static_cast<int16_t>(cz);
    } else if (type == 2) {
        // Mirrors anchorRight: the leftmost column with a cell of attribute 0, then the first row
        // there whose left neighbour has attribute 1.
        int32_t x = 0, z = d - 1;
        bool found = false;
        for (int32_t c = 0; c < w && !found; ++c) {
            for (int32_t r = 0; r < d; ++r) {
                if (map.mGetCellAttr(c, r) == 0) {
                    x = c;
                    found = true;
                    break;
                }
            }
        }
        for (int32_t r = 0; r < d; ++r) {
            if (map.mGetCellAttr(x, r) == 0 && map.mGetCellAttr(x - 1, r) == 1) {
                z = r;
                break;
            }
        }
        const ShipSize size = own ? SizeOfCrew(g_FloorPirateCrewA) : SizeOfSide(1);
        // Leaves room for the whole width to the left of the anchor. Anchor column 20 with x1 5
        // and x2 4 gives cell 10, so the far end, 9 cells on, is column 19.
        cx = x - size.x1 - size.x2 - 1;
        cz = z - size.z2;
        mSideModel[1] = static_cast<int8_t>(m);
        mSideCell[1][0] = static_cast<int16_t>(cx);
        mSideCell[1][1] = static_cast<int16_t>(cz);
    } else if (type == 3) {
        const ShipSize size = own ? ShipSize{} : SizeOfSide(0);
        cx = 30 - size.x1;
        cz = 30 - size.z1;
        mSideModel[0] = static_cast<int8_t>(m);
        mSideCell[0][0] = static_cast<int16_t>(cx);
        mSideCell[0][1] = static_cast<int16_t>(cz);
        PlaceModel(mModels[m], static_cast<float>(12 * cx), -48.0f, static_cast<float>(12 * cz));
        useTerrain = false;
    } else {
        const ShipSize size = own ? ShipSize{} : SizeOfSide(0);
        cx = own ? 30 : 32 + size.x1;
        cz = own ? 30 : 31 + size.z1;
        mSideModel[1] = static_cast<int8_t>(m);
        mSideCell[1][0] = static_cast<int16_t>(cx);
        mSideCell[1][1] = static_cast<int16_t>(cz);
        // The extra 60 units, five cells, go into the model's position alone; mSideCell does not
        // include them.
        PlaceModel(mModels[m], static_cast<float>(12 * cx + 60), -48.0f, static_cast<float>(12 * cz));
        useTerrain = false;
    }
    if (useTerrain) {
        // The height under the model: the terrain at the cell's world point.
        y = static_cast<float>(Trunc(TerrainHeight(static_cast<float>(12 * cx), static_cast<float>(12 * cz))));
        PlaceModel(mModels[m], static_cast<float>(12 * cx), y, static_cast<float>(12 * cz));
    }
    ++mModelCount;
    gMarkReservedCells(1);
}

// Side a gives the cell and p the sizes; the first two cases move model a, the last one model p.
// Levels ending in 9 and two of the game flags leave the height as it was placed.
void clsPirateShip::mSetShipModelHeight(int32_t a, int32_t p) {
    if (a < 0 || a > 1 || p < 0 || p > 1) return;
    if (gGetRandomFloorLevel() % 10 == 9 || gCheckGameFlag(3413) != 0 || gCheckGameFlag(3432) != 0) return;
    if (mSideShipId[a] < 0) return;
    const int32_t x = mSideCell[a][0], z = mSideCell[a][1];
    const bool own = mSideShipId[p] == kOwnShip;
    const int32_t kindByte = g_PirateKindByte;
    const ShipSize crewA = SizeOfCrew(g_FloorPirateCrewA);
    const ShipSize ownSize = RandomFloorMode() ? SizeOfCrew(GameWorkCrew()) : crewA;
    if (kindByte == 2) {
        const ShipSize s = own ? crewA : SizeOfSide(p);
        const int32_t v = p == 0 ? s.h1 : s.h2;
        PlaceModel(mModels[a], static_cast<float>(12 * x), static_cast<float>(v - 54), static_cast<float>(12 * z));
        return;
    }
    if (kindByte == 1 && p == 1) {
        const bool fromA = gCheckGameFlag(3437) != 0 || mSideShipId[1] == kOwnShip;
        const ShipSize s = fromA ? crewA : SizeOfSide(1);
        const int32_t wv = s.x1 + s.x2, dv = s.z2;
        const ShipSize hs = own ? ownSize : SizeOfSide(1);
        // Samples the middle of the anchor cell that type 2 placement started from. Cell 10 with
        // x1 5 and x2 4 gives 120 + 108 + 18 = 246, the centre of column 20.
        const float h = TerrainHeight(static_cast<float>(12 * x + 12 * wv + 18), static_cast<float>(12 * z + 12 * dv + 6)) +
                        static_cast<float>(hs.h2);
        PlaceModel(mModels[a], static_cast<float>(12 * x), h - 6.0f, static_cast<float>(12 * z));
        return;
    }
    const ShipSize s = own ? ownSize : SizeOfSide(p);
    // Undoes the shift of types 0 and 1 in the same way: cell 35 with x1 5 gives 486, the centre
    // of column 40.
    float h = TerrainHeight(static_cast<float>(12 * x + 12 * s.x1 + 6), static_cast<float>(12 * z + 12 * s.z1 + 6));
    if (gCheckGameFlag(3434) != 0) {
        const int32_t ex = s.x1 == 0 ? x - 1 : x + s.x1;
        const int32_t ez = s.z1 == 0 ? z : z + s.z1 - 1;
        int32_t areaHeight = 0;
        // An event area's height replaces the terrain's; where none is found, the terrain height
        // stands.
        if (gGetEventAreaAt(ex, ez, &areaHeight)) h = static_cast<float>(areaHeight);
    }
    h += static_cast<float>(s.h1);
    PlaceModel(mModels[p], static_cast<float>(12 * x), h - 6.0f, static_cast<float>(12 * z));
}

// Finds the rightmost column whose right neighbour holds attribute 1, then walks left for the
// first cell that fits and answers the row after it. The ship id matters only as -1, and a failed
// search leaves the outputs unchanged.
bool clsPirateShip::mFindDockCell(int32_t shipId, int32_t* outX, int32_t* outZ) {
    if (shipId == -1 || outX == nullptr || outZ == nullptr) return false;
    const clsHexMap& map = g_HexMap;
    int32_t last = -1;
    for (int32_t x = kHexMapMaxCells - 2; x >= 0 && last < 0; --x) {
        for (int32_t z = 0; z < kHexMapMaxCells; ++z) {
            if (map.mGetCellAttr(x + 1, z) == 1) {
                last = x;
                break;
            }
        }
    }
    // The search walks at most every column once: a map without such a
    // cell has no dock.
    for (int32_t c = last, tried = 0; c >= 1 && tried < kDockSearchColumns; --c, ++tried) {
        for (int32_t z = 0; z + 1 < kHexMapMaxCells; ++z) {
            if (map.mGetCellAttr(c - 1, z) != 1 && map.mGetCellAttr(c, z) != 0) {
                *outX = c;
                *outZ = z + 1;
                // This is the next model to be handed out. It is moved without being counted, and
                // when both are taken none moves.
                if (mModelCount >= 0 && mModelCount < 2) {
                    const float y = static_cast<float>(
                        Trunc(TerrainHeight(static_cast<float>(12 * c), static_cast<float>(12 * (z + 1)))));
                    PlaceModel(mModels[mModelCount], static_cast<float>(12 * c), y, static_cast<float>(12 * (z + 1)));
                }
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- drawing and fades

void clsPirateShip::mDrawParts(int32_t enable) {
    if (enable == 0) return;
    for (int32_t i = 0; i < mModelCount && i < 2; ++i) {
        if (mModelActive[i] == 0) continue;
        std::memcpy(mModels[i].mColour, mColour, sizeof mColour);
        mModels[i].mDraw();
    }
    for (int32_t s = 0; s < 2; ++s) {
        for (int32_t k = 0; k < kShipKindCount; ++k) {
            if (mPartActive[s][k] == 0) continue;
            std::memcpy(mPartModels[s][k].mColour, mKindColour[k], sizeof mKindColour[k]);
            mPartModels[s][k].mDraw();
        }
    }
}

void clsPirateShip::mUpdate(int32_t enable) {
    // Fades advance before the enable test, so they run on even while the models are not updated.
    if (mFadeFrames > 0) {
        --mFadeFrames;
        // Steps are kept as alpha, red, blue, green.
        const float step[4] = {mFadeStep[1], mFadeStep[3], mFadeStep[2], mFadeStep[0]};
        for (int32_t c = 0; c < 4; ++c) mColour[c] = Clamp01(mColour[c] + step[c]);
        for (auto& colour : mKindColour) {
            for (int32_t c = 0; c < 4; ++c) colour[c] = Clamp01(colour[c] + step[c]);
        }
    }
    if (enable == 0) return;
    for (int32_t i = 0; i < mModelCount && i < 2; ++i) mModels[i].mUpdate();
    for (auto& side : mPartModels) {
        for (C_TovModel& m : side) m.mUpdate();
    }
}

int32_t clsPirateShip::mSetColourFade(float red, float green, float blue, float alpha, int32_t frames) {
    if (frames < 0) return frames;
    // The change is measured from mColour but added to the kinds' colours as well. Fading mColour
    // from 1 to 0.5 takes a kind that stood at 0.8 to 0.3.
    const float change[4] = {red - mColour[0], green - mColour[1], blue - mColour[2], alpha - mColour[3]};
    if (frames > 0) {
        const float n = static_cast<float>(frames);
        // mUpdate unpacks the steps in this same order, alpha, red, blue, green; change both
        // together.
        mFadeStep[0] = change[3] / n;
        mFadeStep[1] = change[0] / n;
        mFadeStep[2] = change[2] / n;
        mFadeStep[3] = change[1] / n;
        mFadeFrames = frames;
        return frames;
    }
    mFadeStep[0] = change[3];
    mFadeStep[1] = change[0];
    mFadeStep[2] = change[2];
    mFadeStep[3] = change[1];
    for (int32_t c = 0; c < 4; ++c) mColour[c] = Clamp01(mColour[c] + change[c]);
    for (auto& colour : mKindColour) {
        for (int32_t c = 0; c < 4; ++c) colour[c] = Clamp01(colour[c] + change[c]);
    }
    return frames;
}

void clsPirateShip::mReleaseParts(int32_t enable) {
    if (enable == 0) return;
    // Needs mModelCount as it was at placement, so call this before mReset, which zeroes it.
    // Active marks, part ids and the count stay as they are.
    for (int32_t i = 0; i < mModelCount && i < 2; ++i) ResetModel(mModels[i]);
    for (auto& side : mPartModels) {
        for (C_TovModel& m : side) ResetModel(m);
    }
}

void clsPirateShip::mReleaseSidePart(int32_t side, int32_t kind) {
    if (side < 0 || side > 1 || kind < 0 || kind >= kShipKindCount) return;
    ResetModel(mPartModels[side][kind]);
}

// ---------------------------------------------------------------- the script calls' slots

int32_t gPirateShipSlotIndex(const clsPirateShip* ship, int32_t slot) {
    if (ship == nullptr || slot < 0 || slot > 1) return -1;
    // mReset sets the index to 0, so a side not placed since then also answers 0.
    const int32_t index = ship->mSideModel[slot];
    return index >= 0 && index < 2 ? index : -1;
}

int32_t gPirateShipBuildSlot(clsPirateShip* ship, int32_t slot) {
    if (ship == nullptr || slot < 0 || slot > 1) return 0;
    return ship->mSetupSideParts(slot);
}

// Resets the side's part models; the cells stamped into the map and the part grid remain.
void gPirateShipRemoveSlot(clsPirateShip* ship, int32_t, int32_t slot) {
    if (ship == nullptr || slot < 0 || slot > 1) return;
    for (int32_t k = 0; k < kShipKindCount; ++k) ship->mReleaseSidePart(slot, k);
}

// ---------------------------------------------------------------- the random floors' queries

int32_t gFloorShipDockCell(int32_t side, int32_t* x, int32_t* z) {
    const int32_t id = g_PirateShip.mGetSideShipId(side);
    if (id == -1 || x == nullptr || z == nullptr) return 0;
    return g_PirateShip.mFindDockCell(id, x, z) ? 1 : 0;
}

int32_t gFloorShipModelCell(int32_t side, int32_t* x, int32_t* z) {
    if (side < 0 || side > 1 || x == nullptr || z == nullptr || g_PirateShip.mSideShipId[side] == -1) return 0;
    const int32_t m = g_PirateShip.mSideModel[side];
    // Since the index is 0 after a reset, comparing it with the count refuses the query while no
    // model has been placed.
    if (m < 0 || m >= g_PirateShip.mModelCount) return 0;
    *x = Trunc(g_PirateShip.mModels[m].mPosition[0]) / 12;
    *z = Trunc(g_PirateShip.mModels[m].mPosition[2]) / 12;
    return 1;
}
