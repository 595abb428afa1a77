/*
 * Checks how a loaded terrain becomes the per-cell grid of stand heights, and how area records,
 * reserved cells, attack overlays and terrain events are found from cells. The TerrainGrid fixture
 * loads the test terrain into g_HexMap before each test. Edits to g_HexMap show in
 * g_CellStandHeight after a rebuild or a single-cell update, so the tests edit, refresh and then
 * read. The grid has 80 by 80 entries in row-major order, and lower numbers mean higher ground:
 * -48 lies above -24.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/field_pieces.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/game/rt560e/game/hexmap/terrain_load.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::CellCentre;

// Each test gets its own load, so cells that one test raises or fills are back in place for the
// next.
class TerrainGrid : public ::testing::Test {
protected:
    void SetUp() override { terraintest::LoadTerrain(fixtures::MakeTestTerrain()); }
    void TearDown() override { terraintest::UnloadTerrain(); }
};

// ---------------------------------------------------------------- stand heights without units

TEST(StandHeights, WithoutAMapEverythingIsZero) {
    // This test has no fixture, so it drops a map that may still be loaded before it asks for
    // heights.
    terraintest::UnloadTerrain();
    for (float p : {0.0f, 66.0f, 500.0f}) {
        EXPECT_EQ(gGetGroundHeight(p, p), 0.0f);
        EXPECT_EQ(gGetStandHeight(p, p), 0.0f);
        EXPECT_EQ(gGetStandHeightOnUnits(p, p), 0.0f);
        EXPECT_EQ(gGetStandHeightOnGround(p, p), 0.0f);
        EXPECT_EQ(gGetStandHeightAtCell(5, 5, -1), 0.0f);
    }
}

// Reads each cell both straight from the array and through the getter, which ties the getter to
// the index cz * 80 + cx. A cell without ground holds 0, the same number as ground at height 0.
TEST_F(TerrainGrid, TheGridHoldsTheHighestOfGroundAndPiece) {
    const struct {
        const char* name;
        int32_t cx, cz;
        int16_t expected;
    } cases[] = {
        {"plain ground", 3, 3, -24},      {"plateau", 25, 25, -48},       {"pit: no ground", 42, 42, 0},
        {"first cell", 0, 0, -24},        {"last cell", 78, 78, -24},     {"terrain attribute kept", 30, 30, -24},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g_CellStandHeight[c.cz * 80 + c.cx], c.expected) << c.name;
        EXPECT_EQ(gGetCellStandHeight(c.cx, c.cz), c.expected) << c.name;
        EXPECT_EQ(g_CellCentreX[c.cz * 80 + c.cx], CellCentre(c.cx)) << c.name;
        EXPECT_EQ(g_CellCentreZ[c.cz * 80 + c.cx], CellCentre(c.cz)) << c.name;
    }
    // While the base field raises its pieces, a placed piece raises the
    // ground within its level radius of its layout cell's centre by its
    // level height; one that would lower it is held at the ground (the
    // highest counts). Committee 9 (height 6) covers the seat of layout cell
    // (1, 1), map cells 2-3; committee 10 (height -6) that of (2, 2).
    fixtures::CommitteeFields raise;
    // A height of 6 is subtracted from the ground: -24 - 6 = -30. The second committee's -6 would
    // give -18, which is lower ground, so -24 wins.
    raise.id = 9;
    raise.thresholds[0] = 0;
    raise.heights[0] = 6;
    raise.radii[0] = 13;
    fixtures::CommitteeFields lower = raise;
    lower.id = 10;
    lower.heights[0] = -6;
    game_test::BoundTable<clsDataBase<stcCommitteeDat>> committees{
        &g_CommitteeDat, fixtures::MakePlainMember({fixtures::LayoutCommitteeRow(raise), fixtures::LayoutCommitteeRow(lower)})};
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.mClear();
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 2;
    // Seat positions are stored doubled: 2 and 4 stand for layout cells 1 and 2. A piece takes
    // effect through matching data in three places: the committee row, the seat's covering piece
    // and the layout entry with the same id.
    for (int i = 0; i < 2; ++i) {
        stcPlacedSeat& seat = g_GameWork.seats[i];
        seat.seatType = static_cast<uint16_t>(i + 1);
        seat.x = seat.z = static_cast<int16_t>(2 * (i + 1));
        seat.mSetCoveringPiece(static_cast<uint16_t>(9 + i));
        layout.pieces[i].id = static_cast<uint16_t>(9 + i);
        layout.pieces[i].placed = 1;
        layout.pieces[i].level = 0;
    }
    layout.pieceCount = 2;
    g_PieceGroundRaise = 1;
    // The grid keeps earlier results, so it has to be rebuilt after the pieces and the raise
    // switch are set.
    gBuildCellHeightGrid(false);
    EXPECT_EQ(gGetCellStandHeight(3, 3), -30);
    EXPECT_EQ(gGetCellStandHeight(4, 4), -24);
    // Layout cell (1, 1) is centred at 36. Map cell 3 is centred at 42, 6 away on both axes or
    // about 8.5 in all, inside the radius of 13. The point (47, 25) below is 11 away on both,
    // about 15.6, and stays on the ground.
    EXPECT_FLOAT_EQ(gGetStandHeight(CellCentre(3), CellCentre(3)), -30.0f);
    EXPECT_FLOAT_EQ(gGetStandHeight(47.0f, 25.0f), -24.0f) << "on the cell, outside the radius";
    g_PieceGroundRaise = 0;
    gBuildCellHeightGrid(false);
    EXPECT_EQ(gGetCellStandHeight(3, 3), -24) << "pieces not raised";
    // The fixture unloads the terrain but does not reset g_GameWork, so the layout, seats and seat
    // count are put back here.
    layout.mClear();
    for (int i = 0; i < 2; ++i) g_GameWork.seats[i] = stcPlacedSeat{};
    g_GameWork.floorSeatCount = 0;
}

TEST_F(TerrainGrid, CellHeightsOutsideTheMapAreZero) {
    // A plain row-major index would turn some of these into other cells: (80, 5) gives 480, which
    // is cell (0, 6), and (-1, 5) gives 399, which is cell (79, 4). The range has to be tested on
    // each axis before the index is formed.
    const struct {
        int32_t cx, cz;
    } outside[] = {{80, 5}, {-1, 5}, {5, 80}, {5, -1}, {80, 80}};
    for (const auto& c : outside) EXPECT_EQ(gGetCellStandHeight(c.cx, c.cz), 0.0f) << c.cx << "," << c.cz;
}

TEST_F(TerrainGrid, APartialRebuildNeverGivesGroundToACellWithout) {
    g_HexMap.mSetCellHeight(42, 42, -24.0f);  // the pit is filled in the terrain
    g_HexMap.mSetCellHeight(3, 3, -36.0f);    // and a cell with ground raised
    gBuildCellHeightGrid(true);
    EXPECT_EQ(gGetCellStandHeight(42, 42), 0) << "the set of cells with ground is kept";
    EXPECT_EQ(gGetCellStandHeight(3, 3), -36);
    // A full rebuild also works out anew which cells have ground, so the filled pit gets its
    // height now.
    gBuildCellHeightGrid(false);
    EXPECT_EQ(gGetCellStandHeight(42, 42), -24);
}

TEST_F(TerrainGrid, SingleCellSettersIgnoreCellsOutsideTheMap) {
    // Each of these cells, as a plain row-major index, would land on a cell
    // of the map: (80, 0) on (0, 1), (-1, 1) on (79, 0), (0, 80) past the grid.
    const int16_t before01 = g_CellStandHeight[1 * 80 + 0];
    const int16_t before790 = g_CellStandHeight[0 * 80 + 79];
    gSetCellStandHeight(80, 0, -99.0f);
    gSetCellStandHeight(-1, 1, -99.0f);
    gSetCellStandHeight(0, 80, -99.0f);
    gUpdateCellStandHeight(80, 0);
    gUpdateCellStandHeight(-1, 1);
    EXPECT_EQ(g_CellStandHeight[1 * 80 + 0], before01);
    EXPECT_EQ(g_CellStandHeight[0 * 80 + 79], before790);
    // A point just before the origin truncates to cell 0 but is not on it.
    g_HexMap.mSetCellHeight(0, 1, -60.0f);
    // The terrain at (0, 1) is now -60 while the grid still holds the old height, so a wrong
    // update would be visible. Dividing -6 by the cell size of 12 gives -0.5, which truncates to
    // 0, so the sign must be tested before the conversion.
    EXPECT_EQ(gUpdateCellStandHeightAt(-6.0f, CellCentre(1)), 0.0f);
    EXPECT_EQ(g_CellStandHeight[1 * 80 + 0], before01);
    // Inside, each setter writes its cell.
    EXPECT_FLOAT_EQ(gUpdateCellStandHeightAt(CellCentre(0) + 5.0f, CellCentre(1)), -60.0f);
    EXPECT_EQ(gGetCellStandHeight(0, 1), -60);
    // The fraction is cut toward zero: -12.9 is stored as -12, not -13.
    gSetCellStandHeight(79, 0, -12.9f);
    EXPECT_EQ(gGetCellStandHeight(79, 0), -12);
    // The terrain holds cells 0..78: the last a map may have.
    g_HexMap.mSetCellHeight(78, 0, -72.0f);
    gUpdateCellStandHeight(78, 0);
    EXPECT_EQ(gGetCellStandHeight(78, 0), -72);
}

TEST_F(TerrainGrid, HeightsPastSixteenBitsAreHeldAndFarPointsTouchNoCell) {
    // The height is limited to the 16-bit range before it is converted, because converting a float
    // that does not fit is undefined in C++. NaN compares false with both limits and needs its own
    // result, 0.
    const struct {
        float height;
        int16_t entry;
    } cases[] = {{-1.0e9f, -32768}, {1.0e9f, 32767}, {__builtin_nanf(""), 0}, {-40000.0f, -32768}, {-12.5f, -12}};
    for (const auto& c : cases) {
        gSetCellStandHeight(5, 5, c.height);
        EXPECT_EQ(g_CellStandHeight[5 * 80 + 5], c.entry) << c.height;
    }
    // The whole grid is copied, since a far point turned into an index by mistake could hit any
    // cell.
    int16_t before[6400];
    std::copy(g_CellStandHeight, g_CellStandHeight + 6400, before);
    // These coordinates are too large for an integer cell number, so they have to be refused while
    // they are still floats.
    for (float far : {1.0e30f, -1.0e30f, __builtin_inff()}) {
        EXPECT_EQ(gUpdateCellStandHeightAt(far, CellCentre(3)), 0.0f) << far;
        EXPECT_EQ(gUpdateCellStandHeightAt(CellCentre(3), far), 0.0f) << far;
    }
    EXPECT_TRUE(std::equal(before, before + 6400, g_CellStandHeight));
}

// ---------------------------------------------------------------- areas

TEST_F(TerrainGrid, CellIndexIsTheColourOrTheCellOnARandomFloor) {
    // On an ordinary floor cells of one colour share an index, and 0 means no colour. On a random
    // floor each cell has its own: (50, 6) gives 50 + 6 * 80 = 530, and the last cell gives 6399.
    // The pit has colour 4 although it has no ground.
    const struct {
        int32_t cx, cz;
        int32_t ordinary, randomFloor;
    } cases[] = {
        {11, 11, 1, 11 + 11 * 80}, {50, 6, 2, 50 + 6 * 80}, {60, 60, 3, 60 + 60 * 80},
        {42, 42, 4, 42 + 42 * 80}, {3, 3, 0, 3 + 3 * 80},   {0, 0, 0, 0},
        {79, 79, 0, 6399},
    };
    for (const auto& c : cases) {
        g_HexMap.mRandomFloor = 0;
        EXPECT_EQ(gGetCellIndex(c.cx, c.cz), c.ordinary) << c.cx << "," << c.cz;
        g_HexMap.mRandomFloor = 1;
        EXPECT_EQ(gGetCellIndex(c.cx, c.cz), c.randomFloor) << c.cx << "," << c.cz;
    }
}

TEST_F(TerrainGrid, RecordBytesAreReadInsideTheTableOnly) {
    // The first and last entries of the table are filled, and 255 shows that the byte is read as
    // unsigned. Kind 81 would run on into the next area's first kind, so both indices have their
    // own limit.
    g_AreaEffects[0][0] = 1;
    g_AreaEffects[6408][80] = 2;
    g_AreaEffects[100][40] = 255;
    const struct {
        int32_t area, kind, expected;
    } cases[] = {{0, 0, 1},  {6408, 80, 2}, {100, 40, 255}, {-1, 0, 0},
                 {6409, 0, 0}, {0, -1, 0},  {0, 81, 0},      {100, 39, 0}};
    for (const auto& c : cases) EXPECT_EQ(gGetCellRecordByte(c.area, c.kind), c.expected) << c.area << "/" << c.kind;
    g_AreaSummary.mColoursPresent = 3;
    g_AreaSummary.mFirstFreeArea = 7;
    g_AreaSummary.mGeoLayoutColours[1][8] = 5;
    // Clearing the effects also resets the summary, which describes the same table.
    gClearAreaEffects();
    EXPECT_EQ(gGetCellRecordByte(6408, 80), 0);
    EXPECT_EQ(g_AreaSummary.mColoursPresent, 0);
    EXPECT_EQ(g_AreaSummary.mFirstFreeArea, 0);
    EXPECT_EQ(g_AreaSummary.mGeoLayoutColours[1][8], 0);
}

// The boot starts from an empty area table, whatever an earlier run left.
TEST(AreaTable, TheBootsFlowResetEmptiesIt) {
    // Marks the last effect byte and the colour count at index 8, so a reset that stops short
    // would leave one of them behind.
    g_AreaEffects[6408][80] = 9;
    g_AreaSummary.mColourCells[8] = 4;
    gResetGameFlowState();
    EXPECT_EQ(gGetCellRecordByte(6408, 80), 0);
    EXPECT_EQ(g_AreaSummary.mColourCells[8], 0);
}

TEST(GeoEffects, KindsThatARandomDrawMustRedraw) {
    const int32_t refused[] = {15, 16, 17, 34, 35, 42, 44, 45, 50, 55, 58, 59, 60, 61};
    int32_t allowed = 0;
    // Sums the answers over kinds 0 to 80. The total of 67 shows that the 14 listed kinds are the
    // only ones refused in that range; the loop below then checks each by number.
    for (int32_t k = 0; k < 81; ++k) allowed += gIsRandomGeoEffectAllowed(k);
    EXPECT_EQ(allowed, 81 - 14);
    for (int32_t k : refused) EXPECT_EQ(gIsRandomGeoEffectAllowed(k), 0) << k;
    EXPECT_EQ(gIsRandomGeoEffectAllowed(80), 1);
    EXPECT_EQ(gIsRandomGeoEffectAllowed(-1), 1);
}

// ---------------------------------------------------------------- reserved cells and overlays

TEST_F(TerrainGrid, ReservedCellsFollowThePresentSubGimmicks) {
    // An argument of 1 sets the attribute on the reserved cells and 0 takes it away again.
    gMarkReservedCells(1);
    EXPECT_EQ(g_HexMap.mGetCellAttr(7, 7), 1) << "present";
    EXPECT_EQ(g_HexMap.mGetCellAttr(8, 8), 0) << "absent";
    EXPECT_EQ(g_HexMap.mGetCellAttr(78, 78), 1) << "the last cell";
    EXPECT_EQ(g_HexMap.mGetCellAttr(0, 30), 0) << "x = -3 is cell -1, before the map, not cell 0";
    gMarkReservedCells(0);
    EXPECT_EQ(g_HexMap.mGetCellAttr(7, 7), 0);
    EXPECT_EQ(g_HexMap.mGetCellAttr(78, 78), 0);
}

TEST_F(TerrainGrid, AttackAreaCellsOnTheMapWithGroundAreMarked) {
    // Area 4: its origin (kind 1), one cell right (kind 2), one forward
    // (kind 3), one two left (kind 0).
    game_test::BoundTable<clsAttackMapDataBase> areas{
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(4, 0, 4)},
                                      {fixtures::AttackCell(0, 0, 1), fixtures::AttackCell(1, 0, 2),
                                       fixtures::AttackCell(0, 1, 3), fixtures::AttackCell(-2, 0, 0)})};
    gMarkAttackAreaCells(4, 0, 3, 3);
    // The marker's kind is not the area's kind: 0 becomes 1, 1 becomes 3, 2 stays 2 and 3 becomes
    // 4.
    const struct {
        int32_t cx, cz;
        bool marked;
        uint8_t kind;
    } cases[] = {{3, 3, true, 3}, {4, 3, true, 2}, {3, 4, true, 4}, {1, 3, true, 1}};
    for (const auto& c : cases) {
        uint8_t kind = 0, value = 0;
        ASSERT_EQ(gGetOverlayMarker(c.cx, c.cz, &kind, &value), c.marked) << c.cx << "," << c.cz;
        EXPECT_EQ(kind, c.kind) << c.cx << "," << c.cz;
        EXPECT_EQ(value, 1);
    }
    // Removes the markers of the first placing, so the checks below see the second one alone.
    gClearCellMarkers();
    // Placed at the pit's edge, only the cell with ground is marked.
    gMarkAttackAreaCells(4, 0, 39, 40);
    EXPECT_TRUE(gGetOverlayMarker(39, 40, nullptr, nullptr));
    EXPECT_FALSE(gGetOverlayMarker(40, 40, nullptr, nullptr)) << "no ground";
    EXPECT_TRUE(gGetOverlayMarker(39, 41, nullptr, nullptr));
    EXPECT_TRUE(gGetOverlayMarker(37, 40, nullptr, nullptr));
}

// ---------------------------------------------------------------- terrain events

std::vector<stcTerrainEvent> g_Fired;
// The map's callback appends here, which lets the test check both the number of events and their
// order. The list is global, so it is emptied before each use.
void Fire(const stcTerrainEvent& e) { g_Fired.push_back(e); }

TEST_F(TerrainGrid, TerrainEventsFireByHeightAndFadeAsTheyAdvance) {
    EXPECT_EQ(gTriggerTerrainEvents(), 0) << "no events";
    EXPECT_EQ(gAdvanceTerrainEvents(), 0);
    // Ground heights in cells (y / 12): -2 on plain ground, -4 on the
    // plateau, 0 in the pit. An event is due while its threshold is not above.
    g_HexMap.mFireTerrainEvent = Fire;
    g_Fired.clear();
    // The fields are cell x, threshold, cell z and kind. The comparison is numeric: on plain
    // ground at -2, thresholds -3 and -2 are due and -1 is not.
    const stcTerrainEvent events[] = {
        {3, -1, 3, 7},     // above -2: never due
        {3, -3, 3, 8},     // due
        {3, -2, 3, 9},     // due
        {25, -3, 25, 10},  // above the plateau's -4
        {42, -1, 42, 11},  // due in the pit
    };
    for (const stcTerrainEvent& e : events) ASSERT_TRUE(g_HexMap.mAddTerrainEvent(e));
    EXPECT_EQ(gTriggerTerrainEvents(), 1);
    ASSERT_EQ(g_Fired.size(), 3u);
    EXPECT_EQ(g_Fired[0].mKind, 8) << "lowest threshold first";
    EXPECT_EQ(g_Fired[1].mKind, 9);
    EXPECT_EQ(g_Fired[2].mKind, 11);
    // Advancing raises the due events by one: kind 8 goes from -3 to -2, kind 9 from -2 to -1, and
    // kind 11 from -1 to 0, where it is removed. Events that are not due keep their thresholds.
    // The result tells whether an event was due on entry, so the second call still gives 1 as it
    // moves kind 8 to -1, and the third gives 0.
    EXPECT_EQ(gAdvanceTerrainEvents(), 1);
    EXPECT_EQ(g_HexMap.mTerrainEventCount, 4) << "the pit's event reached 0 and went";
    EXPECT_EQ(gAdvanceTerrainEvents(), 1) << "-3 became -2, still due";
    EXPECT_EQ(gAdvanceTerrainEvents(), 0);
    g_Fired.clear();
    EXPECT_EQ(gTriggerTerrainEvents(), 0);
    EXPECT_TRUE(g_Fired.empty());
    // The callback is dropped so that later terrain events no longer add to g_Fired.
    g_HexMap.mFireTerrainEvent = nullptr;
}

}  // namespace
