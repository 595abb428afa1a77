/*
 * Checks how a random floor gets its values: cell lookups in the item-world table, the cone of
 * cells reachable below the current one, and the full roll by gRollFloorProperties. The roll takes
 * the class and cell from an item, the floor counter and the game flags from globals, and writes
 * its results into an stcRandomFloorInfo. The fixtures therefore clear those globals around each
 * test, and the roll tests bind a table with simple block values before rolling. Because parts of
 * the roll are random, some tests check bounds or repeat the draw.
 */
#include "game/rt560e/rules/randommap/random_floor.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// The fixture rows are the sizes the tables are bound with, and the offsets
// they write are the ones read.
static_assert(fixtures::kItemWorldInfoRowSize == stcItemWorldInfo::kRowSize);
static_assert(fixtures::kItemWorldInfoKeyOffset == kItemWorldInfoKey);
static_assert(fixtures::kItemWorldInfoValuesOffset == kItemWorldInfoValues);
static_assert(fixtures::kSkillSphereRowSize == stcCharWorldSkillSphere::kRowSize);
static_assert(fixtures::kSurvivalFloorBossRowSize == stcSurvivalAttackFloorBossDat::kRowSize);

using game_test::BoundTable;
using fixtures::RowBytes;

// Appends the parts in the order given, without sorting or dropping rows with the same key.
std::vector<RowBytes> Join(std::vector<std::vector<RowBytes>> parts) {
    std::vector<RowBytes> rows;
    for (auto& p : parts) rows.insert(rows.end(), p.begin(), p.end());
    return rows;
}

class RandomFloorInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // The flags and the floor counter are process-wide, so they are cleared before each test
        // and again after it, to keep one test's settings from reaching the next.
        gClearGameFlags();
        g_GameWork.randomFloorLevel = 0;
        mInfo.mInit();
    }
    void TearDown() override {
        gClearGameFlags();
        g_GameWork.randomFloorLevel = 0;
    }
    stcRandomFloorInfo mInfo;
};

// A block spans rows B to B + 19, one per pyramid row, with 40 values each. Cell e of 0-based row
// j is value 21 + 2e - j: cell 0 is value 21, cell 190 is 21 - 19 = 2, and cell 209 is 21 + 38 -
// 19 = 40. Vector indexes are one lower. Cell 5 would need row 102, which is not bound, and reads
// as 0.
TEST_F(RandomFloorInfo, ACellReadsItsValueOfItsRowInTheBlock) {
    // Block 100 written value by value: row B holds the top cell in value
    // 21, row B + 19 the last cell of the bottom row in value 40.
    std::vector<uint16_t> top(40, 0), bottom(40, 0);
    top[20] = 77;
    bottom[39] = 65535;  // read as -1
    bottom[1] = 12;      // value 2: the first cell of row 20, cell 190
    std::vector<RowBytes> rows = {fixtures::ItemWorldInfoRow(100, top), fixtures::ItemWorldInfoRow(119, bottom)};
    BoundTable table(&g_ItemWorldInfo, fixtures::MakePlainMember(rows));
    const struct {
        const char* name;
        int32_t cell;
        int16_t value;
    } cases[] = {
        {"cell 0, value 21 of row B", 0, 77},
        {"cell 190, value 2 of row B + 19", 190, 12},
        {"cell 209, value 40 of row B + 19 as signed", 209, -1},
        {"cell 210 is outside", 210, 0},
        {"a negative cell", -1, 0},
        {"a row the table lacks", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gPickByLevelColumn(&mInfo, &g_ItemWorldInfo, c.cell, 100), c.value);
    }
    EXPECT_EQ(gFindItemWorldInfoRow(&g_ItemWorldInfo, 0), nullptr);
    // The index is the position in the table, not the key, and a missing key gives -1 where the
    // row lookup gives null.
    EXPECT_EQ(gFindItemWorldInfoIndex(&g_ItemWorldInfo, 119), 1);
    EXPECT_EQ(gFindItemWorldInfoIndex(&g_ItemWorldInfo, 120), -1);
}

// The row value is five times the 1-based row, so cell 2, in row 2, gives 10. The 6, 12 and 20
// rows hold 21, 78 and 210 cells, and a class above 2 counts as the largest.
TEST_F(RandomFloorInfo, RowValuesAndPyramidSizes) {
    BoundTable table(&g_ItemWorldInfo, fixtures::MakePlainMember(fixtures::ItemWorldRowValues()));
    EXPECT_EQ(gGetCellRowValue(&mInfo, 0), 5);
    EXPECT_EQ(gGetCellRowValue(&mInfo, 2), 10);
    EXPECT_EQ(gGetCellRowValue(&mInfo, 209), 100);
    EXPECT_EQ(gGetCellRowValue(&mInfo, 210), 0);
    EXPECT_EQ(gGetPyramidRowCount(0), 6);
    EXPECT_EQ(gGetPyramidRowCount(1), 12);
    EXPECT_EQ(gGetPyramidRowCount(2), 20);
    EXPECT_EQ(gGetPyramidRowCount(7), 20);
}

// Each field is first given a value mInit would not choose, so the check can tell a reset from a
// leftover. In the cell fields -1 means no cell, since 0 is the top of the pyramid.
TEST_F(RandomFloorInfo, InitKeepsTheSlotsPerKindAndResetsTheRest) {
    mInfo.mSlotsPerKind[3] = 2;
    mInfo.mBaseRate = 7;
    mInfo.mSlotCell[4] = 9;
    mInfo.mColourPercent[1] = 3.0f;
    mInfo.mInit();
    EXPECT_EQ(mInfo.mSlotsPerKind[3], 2);
    EXPECT_EQ(mInfo.mBaseRate, 100);
    EXPECT_EQ(mInfo.mSlotCell[4], -1);
    EXPECT_EQ(mInfo.mCurrentCell, -1);
    EXPECT_EQ(mInfo.mStartCell, -1);
    EXPECT_FLOAT_EQ(mInfo.mColourPercent[1], 100.0f);
    EXPECT_EQ(mInfo.mMapWindow.mOwner, &mInfo);
}

TEST_F(RandomFloorInfo, TheConeNeverOffersTheCurrentCellOnTheLastFloorsOfACell) {
    BoundTable table(&g_ItemWorldInfo, fixtures::MakePlainMember(fixtures::ItemWorldRowValues()));
    mInfo.mCurrentCell = 4;  // row 3
    // Counters 3, 4 and 8 leave 3, 4 and 3 when divided by 5 and must rule out cell 4, while 0
    // must still allow it.
    for (int32_t counter : {3, 4, 8, 0}) {
        SCOPED_TRACE(counter);
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(counter);
        std::set<int32_t> seen;
        // The pick is random, so it is repeated often enough for cell 4 to turn up whenever it is
        // on offer.
        for (int32_t n = 0; n < 300; ++n) {
            int16_t cell = -1;
            ASSERT_TRUE(mInfo.mPickConeCell(&cell, 2));
            seen.insert(cell);
        }
        // The cone of cell 4: 4 | 7, 8 | 11, 12, 13.
        for (int32_t cell : seen) EXPECT_TRUE(cell == 4 || cell == 7 || cell == 8 || (cell >= 11 && cell <= 13)) << cell;
        EXPECT_EQ(seen.count(4) != 0, counter % 5 != 3 && counter % 5 != 4);
    }
    // The bottom row of a class-0 pyramid has a cone of one cell.
    mInfo.mCurrentCell = 17;
    int16_t cell = -1;
    // The counter is still 0 from the loop's last pass, so the last-floors rule plays no part: the
    // pick fails because class 0 has no row below cell 17.
    EXPECT_FALSE(mInfo.mPickConeCell(&cell, 0));
    // Below cell 17 the cone holds 23, 24, then 30, 31, 32.
    EXPECT_TRUE(mInfo.mIsOutsideCone(25, 2));
    EXPECT_FALSE(mInfo.mIsOutsideCone(31, 2));
    EXPECT_FALSE(mInfo.mIsOutsideCone(17, 2));
}

class FloorRoll : public RandomFloorInfo {
protected:
    // Binds the row values and the blocks the roll reads. Most blocks hold one constant, so a
    // result can be traced to its block by its number. Block 41 holds the cell number itself,
    // which makes a difference between two cells easy to work out. With the default arguments the
    // event and kind rates are zero. Tests call this themselves because they need different rates.
    void Bind(uint16_t eventChance = 0, uint16_t kindRate = 0) {
        mTable = std::make_unique<BoundTable<clsDataBase<stcItemWorldInfo>>>(
            &g_ItemWorldInfo,
            fixtures::MakePlainMember(Join({
                fixtures::ItemWorldRowValues(),
                fixtures::ItemWorldInfoBlock(21, [](int32_t) { return uint16_t(9); }),
                fixtures::ItemWorldInfoBlock(41, [](int32_t cell) { return uint16_t(cell); }),
                fixtures::ItemWorldInfoBlock(61, [](int32_t) { return uint16_t(61); }),
                fixtures::ItemWorldInfoBlock(81, [](int32_t) { return uint16_t(81); }),
                fixtures::ItemWorldInfoBlock(121, [=](int32_t) { return eventChance; }),
                fixtures::ItemWorldInfoBlock(201, [=](int32_t) { return kindRate; }),
                fixtures::ItemWorldInfoBlock(221, [=](int32_t) { return kindRate; }),
                fixtures::ItemWorldInfoBlock(381, [](int32_t) { return uint16_t(95); }),
                fixtures::ItemWorldInfoBlock(461, [](int32_t) { return uint16_t(30); }),
                fixtures::ItemWorldInfoBlock(481, [](int32_t) { return uint16_t(25); }),
                fixtures::ItemWorldInfoBlock(501, [](int32_t) { return uint16_t(100); }),
            })));
    }
    std::unique_ptr<BoundTable<clsDataBase<stcItemWorldInfo>>> mTable;
    stcItemWork mItem;
};

TEST_F(FloorRoll, TheFloorValuesComeFromTheCurrentCell) {
    Bind();
    mItem.rarityClass = 2;
    // The roll takes the current cell from word400, while mStartCell, set on the info beforehand,
    // is kept and serves as the base for the gain: 12 - 3 = 9.
    mItem.word400 = 12;
    mInfo.mStartCell = 3;
    g_GameWork.randomFloorLevel = 7;
    gRollFloorProperties(&mInfo, &mItem);
    EXPECT_EQ(mInfo.mCurrentCell, 12);
    EXPECT_EQ(mInfo.mStartCell, 3);
    EXPECT_EQ(mInfo.mBlock21, 5) << "held to 5";
    EXPECT_EQ(mInfo.mBlock41Gain, 12 - 3);
    EXPECT_EQ(mInfo.mBlock61, 61);
    EXPECT_EQ(mInfo.mBlock81, 81);
    EXPECT_EQ(mInfo.mBlock461Rest, 100 - 30 - 25);
    EXPECT_EQ(mInfo.mValue20, 20);
    EXPECT_EQ(mInfo.mValue40, 40);
    EXPECT_EQ(mInfo.mMarkerValue, 0);
    EXPECT_LE(mInfo.mBlock381, 100);
    EXPECT_FLOAT_EQ(mInfo.mDirectional[0], 0.5f);
    // Cell 12 is in row 5, so the row value is 25 and the ambient light comes to 0.1 - 0.025 =
    // 0.075.
    EXPECT_FLOAT_EQ(mInfo.mAmbient[0], 0.1f - 25.0f / 100.0f * 0.1f) << "row value 25 of cell 12";
    EXPECT_EQ(mInfo.mRolled, 1);
    EXPECT_EQ(mInfo.mPathVisited[0], 1) << "the roll records the path in the map window";
    EXPECT_EQ(mInfo.mPathRow[0], 25 / 5 - 1);
    // A gain below the start cell's value is 0; a negative counter clears
    // the blocks 61 and 81.
    mInfo.mStartCell = 20;
    // The counter field is unsigned, so -3 is stored as 65533, and the roll has to read it as
    // signed to see a negative floor. The gain would be 12 - 20 = -8 and is held at 0.
    g_GameWork.randomFloorLevel = static_cast<uint16_t>(-3);
    gRollFloorProperties(&mInfo, &mItem);
    EXPECT_EQ(mInfo.mBlock41Gain, 0);
    EXPECT_EQ(mInfo.mBlock61, 0);
    EXPECT_EQ(mInfo.mBlock81, 0);
}

TEST_F(FloorRoll, TheModeFlagsStopTheRollAfterTheItem) {
    Bind();
    mItem.rarityClass = 1;
    mItem.word400 = 12;
    for (int32_t flag : {3413, 3430, 3432, 3437, 3433}) {
        SCOPED_TRACE(flag);
        mInfo.mInit();
        gPutGameFlag(flag, 1);
        gRollFloorProperties(&mInfo, &mItem);
        // Cleared again before the next round, so each flag is shown to stop the roll alone. The
        // item and its class are already stored by then, but the cell stays at -1.
        gPutGameFlag(flag, 0);
        EXPECT_EQ(mInfo.mItem, &mItem);
        EXPECT_EQ(mInfo.mRarityClass, 1);
        EXPECT_EQ(mInfo.mCurrentCell, -1);
        EXPECT_EQ(mInfo.mRolled, 0);
    }
}

TEST_F(FloorRoll, SlotsAppearOnlyWhereTheConeAllows) {
    Bind(0, 100);
    // With these flags set and both kind rates at 100, only the cone and the counter decide
    // whether a slot is placed.
    for (int32_t flag : {4603, 4604, 4605, 4606, 4607, 4608}) gSetGameFlag(flag);
    mItem.rarityClass = 2;
    const struct {
        const char* name;
        int32_t cell, rarity, counter;
        bool placed;
    } cases[] = {
        {"a cell with room below", 12, 2, 6, true},
        {"the bottom row of a class-0 pyramid", 17, 0, 6, false},
        {"a negative counter has no rates", 12, 2, -4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mInfo.mInit();
        mItem.rarityClass = static_cast<uint8_t>(c.rarity);
        mItem.word400 = static_cast<uint16_t>(c.cell);
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.counter);
        gRollFloorProperties(&mInfo, &mItem);
        int32_t active = 0;
        for (int32_t s = 0; s < kFloorSlotCount; ++s) {
            if (mInfo.mSlotActive[s] == 0) continue;
            ++active;
            // An active slot must have a cell and a floor from 1 to 4; inactive slots are not
            // checked.
            EXPECT_NE(mInfo.mSlotCell[s], -1);
            EXPECT_GE(mInfo.mSlotFloor[s], 1);
            EXPECT_LE(mInfo.mSlotFloor[s], 4);
        }
        // The number of slots placed is left open; the test asks only whether there are any.
        EXPECT_EQ(active > 0, c.placed);
    }
}

TEST_F(FloorRoll, FloorEventsNeedTheirUnlockFlag) {
    // A chance of 100 takes luck out of the result, so the two rolls differ only by flag 4603.
    Bind(100);
    mItem.word400 = 12;
    g_GameWork.randomFloorLevel = 6;
    gRollFloorProperties(&mInfo, &mItem);
    EXPECT_EQ(mInfo.mFloorEvent[0], 0) << "game flag 4603 clear";
    gSetGameFlag(4603);
    gRollFloorProperties(&mInfo, &mItem);
    EXPECT_EQ(mInfo.mFloorEvent[0], 1);
}

TEST_F(RandomFloorInfo, TheRandomFloorModeIsTheShipOrSurvivalFlag) {
    EXPECT_FALSE(gIsRandomFloorMode());
    gSetGameFlag(3430);
    EXPECT_TRUE(gIsRandomFloorMode());
    // Cleared before 3433 is set, so the second true rests on that flag alone.
    gClearGameFlag(3430);
    gSetGameFlag(3433);
    EXPECT_TRUE(gIsRandomFloorMode());
}

}  // namespace
