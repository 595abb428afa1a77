/*
 * Checks the 32 x 32 base layout grid from coordinates up to the tile variants drawn on it. World
 * points become packed cells with x in the low half and y in the high half, and the reachability
 * search takes its start and goal in that form. The autotile tests first fix the table from
 * neighbour mask to variant, then run it over floor and seat grids built from a small seat table.
 * That fixture works on the global game work, so it reloads a saved image before and after each
 * test.
 */
#include "game/rt560e/field/layout/layout_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/layout/layout_autotile.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

TEST(LayoutGrid, WorldPointsTruncateTowardZeroOnBothDivisions) {
    // A base cell is 24 units, reached by dividing by 12 and then by 2, each time dropping the
    // fraction. -23.9 gives -1 and then 0, and only -24 reaches -1, so cell 0 also takes in points
    // down to just above -24.
    const struct {
        float x;
        int32_t cell;
    } cases[] = {{-23.9f, 0}, {-12.0f, 0}, {0.0f, 0}, {23.9f, 0}, {24.0f, 1}, {767.9f, 31}, {-24.0f, -1}};
    for (const auto& c : cases) {
        const int32_t cell = gWorldToBaseGridCell(c.x, c.x);
        EXPECT_EQ(gLayoutCellX(cell), c.cell) << c.x;
        EXPECT_EQ(gLayoutCellY(cell), c.cell) << c.x;
    }
    const int32_t mixed = gWorldToBaseGridCell(50.0f, 700.0f);
    // 50 / 24 gives 2 for x and 700 / 24 gives 29 for y.
    EXPECT_EQ(mixed, (29 << 16) | 2);
    EXPECT_EQ(gBaseGridToMapCell(31, 31), (62 << 16) | 62);
    EXPECT_EQ(gMapToBaseGridCell(63, 63), (31 << 16) | 31);
    // -3 / 2 is -1, which has to be cut to 16 bits, or its sign bits would overwrite y = 2 in the
    // high half.
    EXPECT_EQ(gMapToBaseGridCell(-3, 5), static_cast<int32_t>((2u << 16) | 0xFFFFu)) << "-1 in the low half";
}

TEST(LayoutGrid, CellCentresLieMidCell) {
    float centre[3] = {};
    gBaseGridCellCentre(centre, 3, 5);
    // The corner is 3 x 24 = 72 and half a cell adds 12; for y, 5 x 24 + 12 = 132.
    EXPECT_FLOAT_EQ(centre[0], 84.0f);
    EXPECT_FLOAT_EQ(centre[2], 132.0f);
}

TEST(LayoutLists, ItemsLinkIntoOneListAtATime) {
    TovList a;
    TovList b;
    stcWorldMap::clsNode one;
    stcWorldMap::clsNode two;
    EXPECT_TRUE(a.mAppend(&one));
    // A node records its owning list, which is how both a second append and an unlink from the
    // wrong list are refused.
    EXPECT_FALSE(b.mAppend(&one)) << "already in a list";
    EXPECT_TRUE(a.mAppend(&two));
    EXPECT_EQ(a.mCount, 2);
    EXPECT_EQ(a.mGetItem(1), &two);
    EXPECT_EQ(a.mGetItem(2), nullptr);
    EXPECT_FALSE(b.mUnlink(&one)) << "not b's";
    // The head and tail are end markers inside the list, not items: they are not counted and
    // cannot be unlinked, and an empty list links one to the other.
    EXPECT_FALSE(a.mUnlink(a.mHead()));
    EXPECT_TRUE(a.mUnlink(&one));
    EXPECT_EQ(one.mOwner, nullptr);
    EXPECT_EQ(a.mGetItem(0), &two);
    EXPECT_TRUE(a.mUnlink(&two));
    EXPECT_TRUE(a.mIsEmpty());
    EXPECT_EQ(a.mHead()->mNext, a.mTail());
}

TEST(LayoutReachability, FourDirectionWalksOverTheGrid) {
    const auto cell = [](int32_t x, int32_t y) { return gPackLayoutCell(x, y); };
    // The last two arguments are a switch and the cell it excludes. A start equal to the goal
    // answers true before the exclusion matters.
    EXPECT_TRUE(gLayoutReachable(nullptr, 0, cell(5, 5), cell(5, 5), 1, cell(5, 5))) << "start is the goal";
    EXPECT_FALSE(gLayoutReachable(nullptr, 0, cell(0, 0), cell(9, 9), 1, cell(9, 9))) << "goal excluded";
    EXPECT_TRUE(gLayoutReachable(nullptr, 0, cell(0, 0), cell(9, 9), 0, cell(9, 9))) << "exclusion off";
    EXPECT_FALSE(gLayoutReachable(nullptr, 0, cell(0, 0), cell(32, 4), 0, 0)) << "goal off the grid";
    EXPECT_FALSE(gLayoutReachable(nullptr, 0, cell(0, 0), cell(3, -1), 0, 0)) << "goal off the grid";
    // One excluded cell never cuts the grid: a corner's two ways out.
    EXPECT_TRUE(gLayoutReachable(nullptr, 0, cell(0, 0), cell(31, 31), 1, cell(1, 0)));
    EXPECT_TRUE(gLayoutReachable(nullptr, 0, cell(0, 0), cell(31, 31), 1, cell(0, 1)));
    // A start off the grid leads nowhere (the search would index past its
    // nodes).
    EXPECT_FALSE(gLayoutReachable(nullptr, 0, cell(-1, 0), cell(0, 0), 0, 0));
    EXPECT_FALSE(gLayoutReachable(nullptr, 0, cell(40, 40), cell(0, 0), 0, 0));
}

// ------------------------------------------------------------ autotiling

TEST(LayoutAutotile, VariantsOfNeighbourMasks) {
    // The low four bits are edge neighbours, the high four are corners. A corner counts only with
    // both its edges: 0x10 needs 0x01 and 0x04, 0x20 needs 0x01 and 0x08, 0x40 needs 0x02 and
    // 0x04, 0x80 needs 0x02 and 0x08. That leaves 47 distinct masks, each with its own variant.
    const struct {
        uint32_t mask;
        int32_t variant;
    } cases[] = {
        {0x00, 11}, {0x01, 6},  {0x02, 4},  {0x04, 3},  {0x08, 5},  {0x03, 13}, {0x0C, 12},
        {0x15, 16}, {0x05, 40}, {0x46, 18}, {0x06, 41}, {0x29, 0},  {0x09, 32}, {0x8A, 2},
        {0x0A, 33}, {0x57, 17}, {0x17, 45}, {0x47, 43}, {0x07, 47}, {0xAB, 1},  {0x2B, 34},
        {0x8B, 36}, {0x0B, 38}, {0x3D, 8},  {0x1D, 42}, {0x2D, 44}, {0x0D, 46}, {0xCE, 10},
        {0x4E, 37}, {0x8E, 35}, {0x0E, 39}, {0x0F, 14}, {0x8F, 15}, {0x2F, 7},  {0xAF, 27},
        {0x4F, 23}, {0xCF, 28}, {0x6F, 25}, {0xEF, 20}, {0x1F, 31}, {0x9F, 26}, {0x3F, 30},
        {0xBF, 19}, {0x5F, 29}, {0xDF, 22}, {0x7F, 21}, {0xFF, 9},
        // Corners without both their edges do not count.
        {0xF0, 11}, {0xF1, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(gLayoutVariantOfMask(c.mask), c.variant) << std::hex << c.mask;
}

TEST(LayoutAutotile, GroupColoursByGroupId) {
    EXPECT_EQ(gLayoutGroupColour(1), 0u);
    EXPECT_EQ(gLayoutGroupColour(19), 0x0000FF00u);
    EXPECT_EQ(gLayoutGroupColour(30), 0x40407F00u);
    EXPECT_EQ(gLayoutGroupColour(9), 0x7F000000u);
}

// A 3 x 3 block of floor tiles around (10, 10), seats elsewhere.
class AutotileFloor : public ::testing::Test {
protected:
    void SetUp() override {
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        // The first 36 rows of the table are the seats; the nine after them are the floor tiles
        // and get no placed seat.
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        g_GameWork.baseLayout.mClear();
        // Built last, from the layout and the seats as they now stand.
        gBuildLayoutFloorGrids(&mGrids);
    }
    void TearDown() override {
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    static std::vector<uint8_t> Rows() {
        std::vector<fixtures::RowBytes> rows;
        for (uint16_t i = 1; i <= 36; ++i) {
            // Rows hold map cells, two to a base cell, hence the doubling. Seats fill base cells
            // (2, 2) to (7, 7), six to a row: seat 36 lands on (7, 7).
            const auto x = static_cast<int8_t>(2 * (2 + (i - 1) % 6));
            const auto y = static_cast<int8_t>(2 * (2 + (i - 1) / 6));
            rows.push_back(fixtures::SeatRow(i, x, y, 0));
        }
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                rows.push_back(fixtures::SeatRow(static_cast<uint16_t>(1000 + rows.size()),
                                                 static_cast<int8_t>(2 * (10 + dx)), static_cast<int8_t>(2 * (10 + dy))));
            }
        }
        return fixtures::MakePlainMember(rows);
    }
    // Bound as a member, so the seat table is in place before SetUp reads its rows.
    game_test::BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, Rows()};
    stcLayoutFloorGrids mGrids;
};

TEST_F(AutotileFloor, FloorAndSeatCells) {
    // Both grids are indexed x * 32 + y. An empty cell is -1 in the seat grid and 255 in the floor
    // grid.
    EXPECT_EQ(mGrids.seat[2 * 32 + 2], 0);
    EXPECT_EQ(mGrids.seat[7 * 32 + 7], 35);
    EXPECT_EQ(mGrids.seat[10 * 32 + 10], -1);
    EXPECT_EQ(mGrids.floor[10 * 32 + 10], 0);
    EXPECT_EQ(mGrids.floor[0], 255);
    // Floor cells: the centre is surrounded, an edge cell sees its block.
    EXPECT_EQ(gLayoutAutotileVariant(&mGrids, 10, 10), 9);
    // (9, 11) is a corner of the block: it sees the tiles at +x and -y and the diagonal between
    // them, mask 0x8A.
    EXPECT_EQ(gLayoutAutotileVariant(&mGrids, 9, 11), gLayoutVariantOfMask(0x02 | 0x08 | 0x80));
    // Seats in no group: no neighbour is the same region.
    EXPECT_EQ(gLayoutAutotileVariant(&mGrids, 4, 4), 11);
    // Without a seat or floor tile: -1, stored as 9.
    EXPECT_EQ(gLayoutAutotileVariant(&mGrids, 20, 20), -1);
    gRebuildLayoutVariants(&mGrids);
    EXPECT_EQ(mGrids.variant[20 * 32 + 20], 9);
    EXPECT_EQ(mGrids.variant[4 * 32 + 4], 11);
    // The grid's border treats the outside as different.
    EXPECT_EQ(gLayoutAutotileVariant(&mGrids, 0, 0), -1);
}

TEST_F(AutotileFloor, AFloorCellMissingOneDiagonal) {
    // Take the (-x, +y) neighbour of (10, 10) away: variant 20.
    mGrids.floor[9 * 32 + 11] = 255;
    // The full mask 0xFF loses corner bit 0x10 and becomes 0xEF, which the table maps to 20.
    EXPECT_EQ(gLayoutAutotileVariant(&mGrids, 10, 10), 20);
}

}  // namespace
