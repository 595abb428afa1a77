/*
 * Checks how the random-floor map turns a pyramid cell into a map row and column, which cell the
 * view hangs on, and how the walked path is logged. The tests set mCurrentCell and, where it
 * matters, the class or cleared count on an stcRandomFloorInfo, then call mUpdate or a query on
 * its mMapWindow. Results land partly in the window and partly in the path and marker fields of
 * the info, so the two are read together.
 */
#include "game/rt560e/rules/randommap/floor_map_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::RowBytes;
using game_test::BoundTable;

// Row values 5 x r for rows 1..20, and block 421 holding each cell's map
// column: cell e of 0-based row j stands at column 2e - j.
std::vector<RowBytes> PyramidRows() {
    std::vector<RowBytes> rows = fixtures::ItemWorldRowValues();
    for (RowBytes& r : fixtures::ItemWorldInfoBlock(421, [](int32_t cell) {
             const int32_t j = gPyramidRowOf(cell);
             // Cell 17 lies in row 5, which starts at cell 15, so e is 2 and the column 4 - 5 =
             // -1. The step through int16_t keeps the sign in the unsigned table value, here
             // 65535.
             return static_cast<uint16_t>(static_cast<int16_t>(2 * (cell - j * (j + 1) / 2) - j));
         }))
        rows.push_back(r);
    return rows;
}

class FloorMapWindow : public ::testing::Test {
protected:
    void SetUp() override {
        mInfo.mInit();
        mInfo.mMapWindow.mInit(&mInfo);
        mItem.mClear();
        mInfo.mItem = &mItem;
    }
    stcRandomFloorInfo mInfo;
    stcItemWork mItem;
    BoundTable<ItemWorldTable> mTable{&g_ItemWorldInfo, fixtures::MakePlainMember(PyramidRows())};
};

// The last four rows begin at row 2, 8 or 16 for classes 0, 1 and 2. Going up on the left a cell
// keeps its index in the row (69, 58, 48, 39 are all index 3); on the right it loses one per row
// (74, 62, 51, 41). Cells between fall to the row's middle cell, and cells above those rows or
// past the pyramid give 0.
TEST_F(FloorMapWindow, AnchorCellsFollowTheDiagonalsOntoTheFirstOfTheLastFourRows) {
    const struct {
        int32_t rarity;
        std::vector<int32_t> cells;
        int32_t anchor;
    } cases[] = {
        {0, {3, 6, 10, 15}, 3},
        {0, {4, 7, 8, 11, 12, 13, 16, 17, 18, 19}, 4},
        {0, {5, 9, 14, 20}, 5},
        {0, {0, 2, 21}, 0},
        {1, {36, 45, 55, 66}, 36},
        {1, {39, 48, 58, 69}, 39},
        {1, {41, 51, 62, 74}, 41},
        {1, {44, 54, 65, 77}, 44},
        {1, {40, 49, 50, 59, 61, 70, 73}, 40},
        {1, {35, 78}, 0},
        {2, {136, 153, 171, 190}, 136},
        {2, {143, 160, 178, 197}, 143},
        {2, {145, 163, 182, 202}, 145},
        {2, {152, 170, 189, 209}, 152},
        {2, {144, 161, 162, 180, 181, 200}, 144},
        {2, {135, 210}, 0},
    };
    for (const auto& c : cases) {
        mInfo.mRarityClass = c.rarity;
        for (int32_t cell : c.cells) {
            mInfo.mCurrentCell = static_cast<int16_t>(cell);
            EXPECT_EQ(mInfo.mMapWindow.mGetAnchorCell(), c.anchor) << "class " << c.rarity << " cell " << cell;
        }
    }
}

TEST_F(FloorMapWindow, NearTheBottomTheViewAnchorsOnTheFirstOfTheLastRowsOnceEnoughFloorsAreCleared) {
    // Class 0, cell 17 (0-based row 5, the last), column 2 x 2 - 5 = -1.
    const struct {
        int32_t cleared;
        int32_t anchorCell;
    } cases[] = {{15, 4}, {14, 0}};
    // Both anchor cells stand at column 0, so mViewRow tells the cases apart: 2 for cell 4 when
    // byte238 is 15, 0 for cell 0 when it is 14.
    for (const auto& c : cases) {
        mInfo.mInit();
        mInfo.mItem = &mItem;
        mInfo.mRarityClass = 0;
        mItem.byte238 = static_cast<uint8_t>(c.cleared);
        mInfo.mCurrentCell = 17;
        stcFloorMapWindow& w = mInfo.mMapWindow;
        // The mInit of each round empties the path, so this update adds an entry and returns true
        // even though the cell is the same both times.
        EXPECT_TRUE(w.mUpdate());
        EXPECT_EQ(w.mAnchorRow, 2) << "row 3 anchors the view";
        EXPECT_EQ(w.mAnchorColumn, gFloorMapColumnOf(&mInfo, c.anchorCell)) << c.cleared;
        EXPECT_EQ(w.mViewRow, gFloorMapRowOf(&mInfo, c.anchorCell)) << c.cleared;
        EXPECT_EQ(w.mCurrentRow, 5);
    }
    // Higher up the current cell anchors the view itself.
    mInfo.mInit();
    mInfo.mCurrentCell = 5;  // row 2, e 2: column 2
    mInfo.mMapWindow.mUpdate();
    EXPECT_EQ(mInfo.mMapWindow.mAnchorRow, 2);
    EXPECT_EQ(mInfo.mMapWindow.mAnchorColumn, 2);
    EXPECT_EQ(mInfo.mMapWindow.mViewRow, 2);
    EXPECT_EQ(mInfo.mMapWindow.mViewColumn, 2) << "(column + row) / 2: the cell's index in its row";
}

// The first cell visited in a row owns its entry: cell 1 takes row 1 and cell 2 is turned away, so
// the column stays -1 and does not become 1.
TEST_F(FloorMapWindow, ThePathGetsOneEntryPerRow) {
    stcFloorMapWindow& w = mInfo.mMapWindow;
    mInfo.mRarityClass = 2;
    const struct {
        int16_t cell;
        bool added;
    } steps[] = {{0, true}, {0, false}, {1, true}, {2, false}, {4, true}, {8, true}};
    int32_t entries = 0;
    for (const auto& s : steps) {
        mInfo.mCurrentCell = s.cell;
        EXPECT_EQ(w.mUpdate(), s.added) << "cell " << s.cell;
        entries += s.added ? 1 : 0;
    }
    // Four of the six steps add an entry, so exactly flags 0 to 3 are set: entries fill from the
    // front without gaps.
    for (int32_t e = 0; e < 20; ++e) EXPECT_EQ(mInfo.mPathVisited[e], e < entries ? 1 : 0) << e;
    EXPECT_EQ(mInfo.mPathRow[1], 1);
    EXPECT_EQ(mInfo.mPathColumn[1], -1) << "cell 1: first of row 1";
    EXPECT_EQ(mInfo.mPathColumn[2], 0) << "cell 4: middle of row 2";
    EXPECT_EQ(mInfo.mPathRow[3], 3);
}

// Class 2 has 20 rows, so row 4 is far above the last four and the view starts at the cell itself.
// A position shows when it is 0 to 3 rows below the view row and no more columns to the side than
// rows down: row 7 takes 3 but not 4.
TEST_F(FloorMapWindow, TheZoomedViewShowsTheConeThreeRowsDeep) {
    mInfo.mRarityClass = 2;
    mInfo.mCurrentCell = 12;  // row 4, e 2: column 0
    stcFloorMapWindow& w = mInfo.mMapWindow;
    w.mUpdate();
    // The cases are fixed map positions, meaningless if the view stands elsewhere, so the test
    // stops here on a mismatch.
    ASSERT_EQ(w.mViewRow, 4);
    const struct {
        int32_t column, row;
        bool shown;
    } cases[] = {
        {0, 4, true}, {1, 4, false}, {1, 5, true}, {-2, 5, false}, {2, 6, true},  {-3, 6, false},
        {3, 7, true}, {-3, 7, true}, {4, 7, false}, {0, 8, false}, {0, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.mIsCellInView(c.column, c.row), c.shown) << "column " << c.column << " row " << c.row;
}

TEST_F(FloorMapWindow, TogglingTwiceReturnsToTheOverviewAndTheResetUnzooms) {
    stcFloorMapWindow& w = mInfo.mMapWindow;
    w.mToggleZoom();
    EXPECT_EQ(w.mIsZoomed(), 1);
    EXPECT_FLOAT_EQ(w.mScale, 4.0f);
    EXPECT_FLOAT_EQ(w.mMarkerScale, 2.0f);
    EXPECT_EQ(w.mCellWidth, 28);
    EXPECT_EQ(w.mRowHeight, 20);
    w.mToggleZoom();
    EXPECT_EQ(w.mIsZoomed(), 0);
    EXPECT_FLOAT_EQ(w.mScale, 1.0f);
    EXPECT_FLOAT_EQ(w.mMarkerScale, 1.0f);
    EXPECT_EQ(w.mCellWidth, 16);
    EXPECT_EQ(w.mRowHeight, 8);

    // gResetFloorMapWindow takes no argument and works on the global info, so that one is zoomed
    // first and not the fixture's.
    g_RandomFloorInfo.mMapWindow.mToggleZoom();
    gResetFloorMapWindow();
    EXPECT_EQ(g_RandomFloorInfo.mMapWindow.mIsZoomed(), 0);
    EXPECT_EQ(g_RandomFloorInfo.mMapWindow.mCellWidth, 16);
}

TEST_F(FloorMapWindow, TheUpdateMovesTheMarkersOfActiveSlotsToTheirCells) {
    mInfo.mSlotActive[5] = 1;  // kind 2, its second slot
    mInfo.mSlotCell[5] = 7;    // row 3, e 1: column -1
    // Cell 0 stands at row 0, column 0, so the marker's row 3 and column -1 can only have come
    // from the slot's own cell.
    mInfo.mCurrentCell = 0;
    mInfo.mMapWindow.mUpdate();
    EXPECT_EQ(mInfo.mKindMarker[2].mColumn[1], -1);
    EXPECT_EQ(mInfo.mKindMarker[2].mRow[1], 3);
}

}  // namespace
