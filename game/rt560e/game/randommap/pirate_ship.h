#pragma once
// The pirate ship, g_PirateShip: the ship models of up to two sides, the
// part models of both sides (six kinds: body, head, rear, left side, right
// side, top), the parts' terrain blocks read at start-up from six packs, the
// side placement and a colour fade. A part on a battle map is a block of
// terrain stamped into the map so that units stand on the deck; stamping
// also marks each open cell's deck side (ship_boarding.h's grid). Main
// thread only.
//
// Packs come from outside: counts, offsets and sizes are checked against
// the bytes read and the 64-block table, a damaged pack is refused and
// logged, and a part whose block index is outside its kind's blocks or
// whose block would reach past the 80 x 80 grids is refused and logged.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/battle_reserve.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/wrap/tisk/other/tov3dobject.h"

class clsFileBase;
class clsPirate;

inline constexpr int32_t kShipKindCount = 6;
inline constexpr int32_t kShipKindBlocks = 64;
inline constexpr int32_t kShipMainBlocks = 512;
inline constexpr int32_t kShipFirstRow = 30;
inline constexpr int32_t kShipLastPartRow = 273;
inline constexpr int32_t kShipLastRow = 279;
// A terrain block: s16 sizeX at 8, s16 sizeZ at 10, from 20 sizeX x sizeZ
// corner vertices (four floats), then as many split bytes and attribute
// bytes.
inline constexpr size_t kShipBlockHead = 20;
inline constexpr size_t kShipBlockCellBytes = 16 + 1 + 1;
// The pack entry: u32 block count at 4, u32 blob size at 8, the block
// offsets from 12, then the blob.
inline constexpr size_t kShipPackHead = 12;

class clsPirateShip {
public:
    clsPirateShip();
    ~clsPirateShip();
    clsPirateShip(const clsPirateShip&) = delete;
    clsPirateShip& operator=(const clsPirateShip&) = delete;

    int8_t mSideModel[2];
    int32_t mModelCount;
    uint8_t mModelActive[2];
    C_TovModel mModels[2];
    int32_t mSideShipId[2];  // -1 none, 100 the own ship, else a ship.dat id
    int16_t mSideCell[2][2];  // (x, z)
    float mColour[4];
    float mFadeStep[4];  // alpha, red, blue, green
    int32_t mFadeFrames;
    const uint8_t* mMainBlocks[kShipMainBlocks];
    uint8_t mMainWork[2048];
    int32_t mMainBlockCount;
    int32_t mMainBlobSize;
    uint8_t* mMainBlob;
    void* mTextureSlots[32];
    C_TovModel mPartModels[2][kShipKindCount];
    const uint8_t* mKindBlocks[kShipKindCount][kShipKindBlocks];
    int32_t mKindBlobSize[kShipKindCount];
    uint8_t* mKindBlob[kShipKindCount];
    int32_t mKindBlockCount[kShipKindCount];
    int32_t mPartActive[2][kShipKindCount];
    float mPartOffsetX[2][kShipKindCount], mPartOffsetY[2][kShipKindCount], mPartOffsetZ[2][kShipKindCount];
    int16_t mPartId[2][kShipKindCount];
    int32_t mSideHullValue[2];
    int32_t mSideExtraSize[2];
    float mKindColour[kShipKindCount][4];
    // The archive the part models are read from (the start-up's ship-part
    // archive, which the start-up keeps open until shut-down and clears
    // here when it closes it).
    clsFileBase* mArchive;

    void mReset();
    int32_t mGetSideShipId(int32_t side) const;
    void mSetSideShipId(int32_t side, int32_t id);
    // Parts, offsets and the stamped terrain of a side; 1.
    int32_t mSetupSideParts(int32_t side);
    void mPlaceShipModel(int32_t shipId, int32_t type);
    void mSetShipModelHeight(int32_t model, int32_t side);
    // The dock cell of the map: true with the cell, false (nothing moved)
    // for ship id -1 or a map without one.
    bool mFindDockCell(int32_t shipId, int32_t* outX, int32_t* outZ);
    void mDrawParts(int32_t enable);
    void mUpdate(int32_t enable);
    int32_t mSetColourFade(float red, float green, float blue, float alpha, int32_t frames);
    void mReleaseParts(int32_t enable);
    void mReleaseSidePart(int32_t side, int32_t kind);
    void mStampSideParts();
    // The kind of a part is that of its id.
    void mStampPartById(int32_t partId);
    void mSetupBasePart(int32_t partId, void* texture);
    // Frees every pack blob (shut-down and tests).
    void mFreePacks();
};
extern clsPirateShip g_PirateShip;
// The ship display switch that every screen showing the ship passes to its
// update and draw; 0 draws nothing. The game reset clears it.
extern uint8_t g_PirateShipShown;

// The ship slots the script system calls raise and take down. Slot s is
// side s: its ship index is the model index mSideModel[s], its six part
// words mPartId[s] and its six in-use words mPartActive[s]; the placed flag
// of a ship index is mModelActive and its kind value mSideShipId (100 the
// own ship).
// The slot's ship index, -1 for a slot outside 0..1 or an index outside
// the two models.
int32_t gPirateShipSlotIndex(const clsPirateShip* ship, int32_t slot);
// Builds the slot's parts on its ship model (mSetupSideParts); 0 for a slot
// outside 0..1.
int32_t gPirateShipBuildSlot(clsPirateShip* ship, int32_t slot);
// Takes the slot's six part models down: their model instances are
// released and the models reset. The ship index names the slot's ship
// model, which stays (its placed flag decides whether it is drawn); a slot
// outside 0..1 does nothing.
void gPirateShipRemoveSlot(clsPirateShip* ship, int32_t shipIndex, int32_t slot);

// The game work's pirate kind byte (0; 1 or 2 in the encounters that use
// it), which chooses how ship models are raised to their height: written by
// the floor build, saved with the game (game/battle_reserve.h).
inline uint8_t& g_PirateKindByte = g_GameWork.reserveA[kPirateKindByteAt];

// One step of the read of kind `kind`'s part pack: 0 next step, 1 done, -1
// failed (a damaged pack, a failed read, a step other than 0 and 1, a kind
// outside 0..5, or more than 64 blocks for the kind); a failed pack leaves
// the kind's blocks as they were.
int32_t gLoadShipKindPackStep(clsPirateShip* ship, clsFileBase* reader, const char* name, int32_t kind,
                              int32_t step, int32_t* count, int32_t* blobSize, uint8_t* offsets, void** blob);
// The start-up service's form (target is the ship).
int32_t gLoadShipPartPackService(void* target, clsFileBase* archive, const char* name, int32_t part, int32_t step,
                                 int32_t* value0, int32_t* value1, uint8_t* work, void** output);

// What the random floors' placement asks of the ship of a side: its dock
// cell (clsPirateShip::mFindDockCell) and the cell of its ship model (world
// position / 12); 1 with the cell when the side has a ship (its id is not
// -1) and the cell was found, 0 when not.
int32_t gFloorShipDockCell(int32_t side, int32_t* x, int32_t* z);
int32_t gFloorShipModelCell(int32_t side, int32_t* x, int32_t* z);

// The model file name of 3D-manager row `row` ("" outside 30..279).
const char* gShipPartFileName(int32_t row);
// The kind of a part id (100 x (kind + 1) + n), -1 for none; the base of a
// kind's 3D-manager rows (row = part id - base).
int32_t gShipPartKind(int32_t partId);
int32_t gShipKindRowBase(int32_t kind);
// Loads the row's model file from the ship archive into 3D-manager row
// `row` and builds its vertex buffers (rows outside 30..279 load nothing).
void gBuildPirateShip(clsPirateShip* ship, int32_t row, int32_t async);
int32_t gMarkShipPartRow(clsPirateShip* ship, int32_t row, int32_t value);
// The stamp of one block with its corner at cell (cx, cz) and base height
// b; side 0 or 1 marks the deck side grid, -1 does not. False (nothing
// stamped, logged) when the block reaches past the grids.
bool gStampShipBlock(const uint8_t* block, int32_t cx, int32_t cz, int32_t b, int32_t side);
