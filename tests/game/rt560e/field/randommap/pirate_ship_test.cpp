/*
 * Checks the pirate ship from its part ids to the hull it stamps into the global hex map, along
 * with its colour fades and the dock search. Packs come from a reader over memory and pass through
 * two load steps into a list of blocks for their part kind; setting up a side then picks blocks
 * from those lists by the part table and the crew's part ids. Packs, table, crew and ship model
 * therefore have to be in place before the side is set up. The fixture clears the ship and the
 * shared grids before and after each test.
 */
#include "game/rt560e/field/randommap/pirate_ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// The fixtures write the offsets the ship and the crews read.
static_assert(fixtures::kPirateRowSize == kPirateRowSize && fixtures::kShipRowSize == kShipRowSize);
static_assert(fixtures::kPirateKeyAt == kPirateRowId && fixtures::kPirateShipAt == kPirateRowShipId);
static_assert(fixtures::kShipKeyAt == kShipRowId && fixtures::kShipPartAt == kShipRowPartIds);

using game_test::BoundTable;

// Entries held in memory, read as the archive reader reads them.
class MemoryReader : public clsFileBase {
public:
    std::map<std::string, std::vector<uint8_t>> entries;
    // Sizes are still answered while this is set, so a loader gets as far as the read itself
    // before it fails.
    bool failReads = false;
    int32_t mGetSize(const char* name) override {
        auto it = entries.find(name);
        return it == entries.end() ? -1 : static_cast<int32_t>(it->second.size());
    }
    // An entry with no bytes counts as missing, like a name that is not there.
    bool mExists(const char* name) override { return mGetSize(name) > 0; }
    bool mRead(const char* name, void* destination, uint32_t size, int32_t offset) override {
        auto it = entries.find(name);
        // The sum is made in 64 bits so that a large offset and size cannot wrap round to a small
        // end. A negative offset has to be caught before it, as it would turn into a huge unsigned
        // number. A read that does not fit copies nothing.
        if (failReads || it == entries.end() || offset < 0 || offset + uint64_t(size) > it->second.size()) return false;
        std::memcpy(destination, it->second.data() + offset, size);
        return true;
    }
};

// Both steps of one pack; the answer of the last step run.
int32_t LoadPack(clsPirateShip& ship, clsFileBase* reader, const char* name, int32_t kind) {
    // These carry what step 0 found over to step 1, so both calls must get the same variables.
    int32_t count = 0, size = 0;
    uint8_t offsets[4 * kShipKindBlocks];
    void* blob = nullptr;
    const int32_t first = gLoadShipKindPackStep(&ship, reader, name, kind, 0, &count, &size, offsets, &blob);
    // Step 0 answers 0 to go on. A finished load answers 1 from step 1, and -1 from either step is
    // a refusal.
    if (first != 0) return first;
    return gLoadShipKindPackStep(&ship, reader, name, kind, 1, &count, &size, offsets, &blob);
}

// Writes the lowest byte first: 100000 (0x186A0) becomes A0 86 01 00. The vector is not grown, so
// the four bytes from the given position must already exist.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class PirateShip : public ::testing::Test {
protected:
    void SetUp() override {
        // The ship is new for each test, but the flags, the map and the part grid are globals that
        // would carry one test's stamps into the next.
        gClearGameFlags();
        mShip.mFreePacks();
        mShip.mReset();
        g_HexMap.mInit();
        std::memset(g_ShipPartGrid, 0, sizeof g_ShipPartGrid);
    }
    void TearDown() override {
        mShip.mFreePacks();
        g_HexMap.mInit();
        std::memset(g_ShipPartGrid, 0, sizeof g_ShipPartGrid);
        gClearGameFlags();
        g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 0;
    }
    clsPirateShip mShip;
};

TEST_F(PirateShip, PartIdsMapToTheirModelRowsAndNames) {
    const struct {
        int32_t partId;
        int32_t row;
        const char* name;
    } cases[] = {
        {100, 30, "ship_body_01.lzs"},   {200, 61, "ship_head_01.lzs"},   {600, 229, "ship_top_01.lzs"},
        {130, 60, "ship_body_221.lzs"},  {400, 141, "ship_side_01_l.lzs"}, {543, 228, "ship_side_191_r.lzs"},
        {335, 140, "ship_rear_171.lzs"}, {644, 273, "ship_top_201.lzs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partId);
        // A part's row is its id less the base of its kind. Ids 600 and 644 share the base 371,
        // which gives rows 229 and 273.
        const int32_t kind = gShipPartKind(c.partId);
        EXPECT_EQ(c.partId - gShipKindRowBase(kind), c.row);
        EXPECT_STREQ(gShipPartFileName(c.row), c.name);
    }
    // Rows 274 to 279 lie behind the numbered parts and have the 999 names. Outside 30 to 279 the
    // name is an empty string, not null.
    EXPECT_STREQ(gShipPartFileName(274), "ship_body_999.lzs");
    EXPECT_STREQ(gShipPartFileName(277), "ship_side_999_l.lzs");
    EXPECT_STREQ(gShipPartFileName(279), "ship_top_999.lzs");
    for (int32_t outside : {29, 280, -1}) EXPECT_STREQ(gShipPartFileName(outside), "") << outside;
    EXPECT_EQ(gShipPartKind(50), -1);
    EXPECT_EQ(gShipPartKind(700), -1);
    EXPECT_EQ(gMarkShipPartRow(&mShip, 20, 1), -10) << "rows outside 30..273 answer row - 30";
}

TEST_F(PirateShip, AFadeOfNoFramesReachesTheTargetAndShiftsEveryKindAlike) {
    // The other kinds stay at 1, so this one shows that a fade moves the kinds by the ship's
    // change and does not set them to the target. Red goes from 1 to 0.2, a shift of -0.8.
    mShip.mKindColour[2][0] = 0.5f;
    EXPECT_EQ(mShip.mSetColourFade(0.2f, 0.4f, 0.6f, 1.0f, 0), 0);
    EXPECT_FLOAT_EQ(mShip.mColour[0], 0.2f);
    EXPECT_FLOAT_EQ(mShip.mColour[1], 0.4f);
    EXPECT_FLOAT_EQ(mShip.mColour[2], 0.6f);
    EXPECT_FLOAT_EQ(mShip.mKindColour[0][0], 0.2f);
    EXPECT_FLOAT_EQ(mShip.mKindColour[2][0], 0.0f) << "0.5 - 0.8, held to 0";
    EXPECT_EQ(mShip.mFadeFrames, 0);
    EXPECT_EQ(mShip.mSetColourFade(0.0f, 0.0f, 0.0f, 0.0f, -1), -1);
    EXPECT_FLOAT_EQ(mShip.mColour[0], 0.2f) << "a negative count changes nothing";
}

TEST_F(PirateShip, AFadeOverFramesStepsShipAndKindsEachUpdateEvenWhenNothingIsDrawn) {
    ASSERT_EQ(mShip.mSetColourFade(0.0f, 0.5f, 1.0f, 0.0f, 4), 4);
    EXPECT_FLOAT_EQ(mShip.mColour[0], 1.0f) << "only the steps are set";
    // The steps are stored in another order than the colour. Alpha comes first here and green is
    // at 3, while the colour has red at 0, green at 1 and alpha at 3. Green goes from 1 to 0.5 in
    // 4 frames, -0.125 each.
    EXPECT_FLOAT_EQ(mShip.mFadeStep[0], -0.25f);  // alpha
    EXPECT_FLOAT_EQ(mShip.mFadeStep[1], -0.25f);  // red
    EXPECT_FLOAT_EQ(mShip.mFadeStep[3], -0.125f);  // green
    for (int i = 0; i < 2; ++i) mShip.mUpdate(0);
    EXPECT_FLOAT_EQ(mShip.mColour[0], 0.5f);
    EXPECT_FLOAT_EQ(mShip.mColour[1], 0.75f);
    EXPECT_FLOAT_EQ(mShip.mColour[3], 0.5f);
    EXPECT_FLOAT_EQ(mShip.mKindColour[5][1], 0.75f);
    // Two frames remain, so the three updates after them must leave the colour on its target.
    for (int i = 0; i < 5; ++i) mShip.mUpdate(0);
    EXPECT_EQ(mShip.mFadeFrames, 0);
    EXPECT_FLOAT_EQ(mShip.mColour[0], 0.0f);
    EXPECT_FLOAT_EQ(mShip.mColour[1], 0.5f);
}

TEST_F(PirateShip, FixedPlacementsStandBesideCell30) {
    mShip.mPlaceShipModel(100, 3);
    EXPECT_EQ(mShip.mModelCount, 1);
    EXPECT_EQ(mShip.mSideModel[0], 0);
    EXPECT_EQ(mShip.mSideCell[0][0], 30);
    EXPECT_EQ(mShip.mSideCell[0][1], 30);
    // Cell 30 at 12 units a cell is 360.
    EXPECT_FLOAT_EQ(mShip.mModels[0].mPosition[0], 360.0f);
    EXPECT_FLOAT_EQ(mShip.mModels[0].mPosition[1], -48.0f);
    EXPECT_FLOAT_EQ(mShip.mModels[0].mPosition[2], 360.0f);
    mShip.mPlaceShipModel(100, 4);
    EXPECT_EQ(mShip.mSideModel[1], 1);
    // Type 4 fills the second side and stands 60 units, or five cells, further along x than type
    // 3.
    EXPECT_FLOAT_EQ(mShip.mModels[1].mPosition[0], 420.0f);
    mShip.mPlaceShipModel(100, 3);
    EXPECT_EQ(mShip.mModelCount, 2) << "two models at most";
    // Without the reset the limit of two models would also keep the count from rising, and the
    // unknown type would prove nothing.
    mShip.mReset();
    mShip.mPlaceShipModel(100, 9);
    EXPECT_EQ(mShip.mModelCount, 0) << "an unknown type places nothing";
}

TEST_F(PirateShip, PacksAreCheckedBeforeTheirBlocksAreTaken) {
    MemoryReader reader;
    // The pack has its block count at byte 4, the blob size at 8, the block offsets from 12 and,
    // with two blocks, the blob from 20. The damaged copies below patch those places.
    const std::vector<uint8_t> good = fixtures::MakeShipPack({fixtures::MakeShipBlock({}),
                                                              fixtures::MakeShipBlock({2, 3, -20.0f, 1, 0})});
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        PutU32(b, at, v);
        return b;
    };
    reader.entries["good"] = good;
    reader.entries["many"] = patched(4, 65);
    reader.entries["offset"] = patched(16, 100000);
    reader.entries["blob"] = patched(8, 100000);
    reader.entries["short"] = std::vector<uint8_t>(good.begin(), good.end() - 1);
    std::vector<uint8_t> wide = good;
    // The index adds the head (12), two offsets (8), the first block (38) and the place of the x
    // size in a block (8).
    wide[12 + 8 + 38 + 8] = 200;  // the second block's sizeX: its cells pass the blob's end
    reader.entries["wide"] = wide;
    // Eight bytes are too few for the 12 of the head.
    reader.entries["head"] = std::vector<uint8_t>(8, 0);
    for (const char* bad : {"many", "offset", "blob", "short", "wide", "head", "absent"}) {
        SCOPED_TRACE(bad);
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadPack(mShip, &reader, bad, 2), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        // A missing file has to fail too, but no message is asked of it.
        if (std::string(bad) != "absent") {
            EXPECT_NE(err.find("refused"), std::string::npos) << err;
        }
        // Each refusal must leave kind 2 empty; the cases share one ship, and the good load
        // further down counts from 0.
        EXPECT_EQ(mShip.mKindBlockCount[2], 0);
        EXPECT_EQ(mShip.mKindBlob[2], nullptr);
    }
    reader.failReads = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadPack(mShip, &reader, "good", 2), -1) << "a failed read fails the step";
    testing::internal::GetCapturedStderr();
    reader.failReads = false;
    EXPECT_EQ(LoadPack(mShip, &reader, "good", 6), -1) << "kinds are 0..5";
    int32_t n = 0, s = 0;
    uint8_t offsets[256];
    void* blob = nullptr;
    // A pack has steps 0 and 1 only, so step 2 is refused even for a good file.
    EXPECT_EQ(gLoadShipKindPackStep(&mShip, &reader, "good", 2, 2, &n, &s, offsets, &blob), -1);

    ASSERT_EQ(LoadPack(mShip, &reader, "good", 2), 1);
    EXPECT_EQ(mShip.mKindBlockCount[2], 2);
    // The 20 bytes in front of the blob are the head and two offsets, which the kind does not keep
    // in it.
    EXPECT_EQ(mShip.mKindBlobSize[2], static_cast<int32_t>(good.size() - 20));
    EXPECT_EQ(Zant::Core::ReadU16(mShip.mKindBlocks[2][1] + 10), 3u);
    // A second pack appends, and the first pack's blocks stay readable.
    ASSERT_EQ(LoadPack(mShip, &reader, "good", 2), 1);
    EXPECT_EQ(mShip.mKindBlockCount[2], 4);
    // The first pack's blocks stay 0 and 1 and the second's become 2 and 3, so 1 and 3 are both
    // the 2 x 3 block.
    EXPECT_EQ(Zant::Core::ReadU16(mShip.mKindBlocks[2][1] + 8), 2u);
    EXPECT_EQ(Zant::Core::ReadU16(mShip.mKindBlocks[2][3] + 8), 2u);
    // Past 64 blocks a kind takes no more.
    std::vector<std::vector<uint8_t>> sixty(61, fixtures::MakeShipBlock({}));
    reader.entries["sixty"] = fixtures::MakeShipPack(sixty);
    testing::internal::CaptureStderr();
    // 61 blocks would fit an empty kind, but the 4 held make it 65. The refusal keeps those 4.
    EXPECT_EQ(LoadPack(mShip, &reader, "sixty", 2), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mShip.mKindBlockCount[2], 4);
}

TEST_F(PirateShip, AStampedBlockLowersTheHullOnlyWhereTheTerrainIsHigherOrEmpty) {
    // The block's -12 on a base of -30 puts the hull at -42. The corners tried are one below that,
    // one above it and one left at 0.
    g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(10, 10)].h[0] = -100.0f;  // lower than the hull
    g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(10, 10)].h[1] = 40.0f;    // higher
    // Attribute 1 everywhere before, so the stamped 0 shows.
    g_HexMap.m_cellAttr[clsHexMap::mCellIndex(11, 11)] = 1;
    const std::vector<uint8_t> block = fixtures::MakeShipBlock({2, 2, -12.0f, 3, 0});
    ASSERT_TRUE(gStampShipBlock(block.data(), 10, 10, -30, 1));
    const stcHexVertex& c = g_HexMap.mCorners(10, 10);
    EXPECT_FLOAT_EQ(c.h[0], -100.0f);
    EXPECT_FLOAT_EQ(c.h[1], -42.0f);
    EXPECT_FLOAT_EQ(c.h[2], -42.0f) << "an empty corner (0) takes the hull";
    // The built grid takes the base alone, without the block's -12.
    EXPECT_FLOAT_EQ(g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(11, 11)].h[3], -30.0f);
    EXPECT_EQ(g_HexMap.m_splitGrid[clsHexMap::mCellIndex(11, 10)], 3);
    EXPECT_EQ(g_HexMap.m_cellAttr[clsHexMap::mCellIndex(11, 11)], 0);
    EXPECT_EQ(g_ShipPartGrid[11 * kShipGridSide + 11], 1) << "an open deck cell of side 1";
    // The part grid is indexed by the plain cell, with no border offset. The 2 x 2 block ends at
    // 11, 11, so 12, 12 keeps the 0 from the set-up.
    EXPECT_EQ(g_ShipPartGrid[12 * kShipGridSide + 12], 0);
    // A block that would reach past the grids is refused whole.
    testing::internal::CaptureStderr();
    // Two rows from x 78 would end at 79, one past the last cell the grid has room for; z -2 lies
    // before the border.
    EXPECT_FALSE(gStampShipBlock(block.data(), 78, 5, 0, 0));
    EXPECT_FALSE(gStampShipBlock(block.data(), 5, -2, 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not stamped"), std::string::npos);
    // Cell 78, 5 itself is inside the grid, so its untouched split shows that the bounds are
    // checked before the first write.
    EXPECT_EQ(g_HexMap.m_splitGrid[clsHexMap::mCellIndex(78, 5)], 0);
}

TEST_F(PirateShip, SidePartsStampTheirBlocksAtTheShipModelAndRefuseABadBlockIndex) {
    MemoryReader reader;
    reader.entries["body"] = fixtures::MakeShipPack({fixtures::MakeShipBlock({3, 2, -6.0f, 0, 0})});
    reader.entries["top"] = fixtures::MakeShipPack({fixtures::MakeShipBlock({1, 1, -2.0f, 0, 0})});
    // The kinds used here, 0 and 5, are also the places of the body and the top in the crew's part
    // list.
    ASSERT_EQ(LoadPack(mShip, &reader, "body", 0), 1);
    ASSERT_EQ(LoadPack(mShip, &reader, "top", 5), 1);
    // The own crew's ship (pirate id 200 on side 0) outside random floors is
    // crew A's: a body at offset (24, 12, 36) and a top whose block index is
    // past its kind's one block.
    BoundTable parts(&g_ShipPartsData, fixtures::MakeShipPartTable({fixtures::ShipPartRow(100).mountSet(0),
                                                                   fixtures::ShipPartRow(600).mountSet(1)}));
    g_RandomFloorInfo.mFloorPirateIds[0] = kOwnCrewKind;
    g_FloorPirateCrewA.mReset();
    g_FloorPirateCrewA.mPartIds[0] = 100;
    g_FloorPirateCrewA.mPartValueA[0] = 24;
    g_FloorPirateCrewA.mPartValueB[0] = 12;
    g_FloorPirateCrewA.mPartValueC[0] = 36;
    g_FloorPirateCrewA.mPartIds[5] = 600;
    // The model has to be placed before the parts are set up, because their offsets are added to
    // its position.
    mShip.mPlaceShipModel(100, 3);  // model 0 at (360, -48, 360)
    testing::internal::CaptureStderr();
    // The side still answers 1, although one of its parts has no usable block.
    EXPECT_EQ(mShip.mSetupSideParts(0), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ship part 600: block 1 outside"), std::string::npos) << err;
    // Body corner cell: 24 / 12 + 360 / 12 = 32, 36 / 12 + 30 = 33, base 12 - 48.
    EXPECT_FLOAT_EQ(mShip.mModels[0].mPosition[0], 384.0f);
    EXPECT_FLOAT_EQ(mShip.mModels[0].mPosition[1], -36.0f);
    // The hull height is the base 12 - 48 = -36 plus the block's own -6.
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(32, 33).h[0], -42.0f);
    // The block covers 3 cells along x and 2 along z from 32, 33, so this is its far corner.
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(34, 34).h[3], -42.0f);
    EXPECT_EQ(g_HexMap.m_cellAttr[clsHexMap::mCellIndex(34, 34)], 0);
    EXPECT_EQ(mShip.mPartActive[0][0], 1);
    EXPECT_EQ(mShip.mPartActive[0][5], 1) << "its model is set up, its terrain is not";
    // A place in the crew's list with no part set reads as -1.
    EXPECT_EQ(mShip.mPartId[0][1], -1);
    // The crew is a global that TearDown does not reset.
    g_FloorPirateCrewA.mReset();
}

TEST_F(PirateShip, TheDockSearchIsBoundedAndMayFindNoCell) {
    // The odd start values show whether a failed search writes to its outputs.
    int32_t x = -5, z = -5;
    EXPECT_FALSE(mShip.mFindDockCell(-1, &x, &z));
    // A map of blocked cells only (the initial state) has no dock.
    EXPECT_FALSE(mShip.mFindDockCell(3, &x, &z));
    EXPECT_EQ(x, -5);
    // An open strip x 0..9 against blocked ground from x 10: the dock.
    g_HexMap.m_width = g_HexMap.m_height = 20;
    // Attribute 0 is open ground and 1 is blocked.
    for (int32_t cx = 0; cx < 20; ++cx)
        for (int32_t cz = 0; cz < 20; ++cz) g_HexMap.mSetCellAttr(cx, cz, cx < 10 ? 0 : 1);
    EXPECT_TRUE(mShip.mFindDockCell(3, &x, &z));
    // The answer is the first blocked column, x 10, and not the last open one, x 9.
    EXPECT_EQ(x, 10);
    EXPECT_EQ(z, 1);
}

}  // namespace
