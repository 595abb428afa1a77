/*
 * Drives the base field's display objects through g_BaseFieldObjects and checks them against the
 * seats and layout held in g_GameWork. The fixture binds small tables, loads a game-work image,
 * places 36 seats, adds pieces 1, 5 and 28 with a group apiece, and then sets the objects up. A
 * test changes the layout, seats or list directly and calls the matching rebuild, pulse or
 * tile-building function itself before reading the counts, grids and tiles. The state is global,
 * so TearDown clears the objects and reloads the image before the next test.
 */
#include "game/rt560e/task/basefield/base_field_objects.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/base_layout_checker.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;
using game_test::BoundTable;

// The fixture floor's seats in the game work, its committees and groups in
// the layout, the display objects' world installed.
class BaseFieldObjects : public ::testing::Test {
protected:
    void SetUp() override {
        chranmtest::Install();
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        // Seat i is built from row i of the bound seat table, so the table must hold at least 36
        // rows here.
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        gRefreshSeats();
        g_GameWork.rosterCount = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        // Groups are added in the order 1, 5, 28 to a cleared layout, so group slots 0, 1 and 2
        // stand for those ids. The stacked-tile test relies on this order for its colours.
        for (uint16_t id : {1, 5, 28}) {
            layout.mAddPiece(id);
            layout.mAddGroup(static_cast<int16_t>(id));
        }
        // This comes after the seats and layout are in place, because the tests expect the fresh
        // objects to show those seats already.
        gSetupBaseFieldObjects(&g_BaseFieldObjects);
    }
    void TearDown() override {
        gClearBaseFieldObjects(&g_BaseFieldObjects);
        // The overflow test leaves this report flag true in the global object, so it is put back
        // by hand.
        g_BaseFieldObjects.overflowReported = false;
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        chranmtest::Uninstall();
    }

    // Declared before the bindings because members are built in declaration order and the bindings
    // read this floor's bytes. They are also built before SetUp runs, which reads the bound seat
    // rows.
    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
    BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mFloor.committees};
    BoundTable<clsDataBase<stcWorldPowerData>> mPowers{&g_WorldPowerData, mFloor.powers};
    BoundTable<clsAttackMapDataBase> mShapes{&g_AttackMapDataBase, mFloor.shapes};
};

TEST_F(BaseFieldObjects, SetUpMarksTheSeatsAndRestsTheGroups) {
    const stcBaseFieldObjects& objects = g_BaseFieldObjects;
    EXPECT_EQ(objects.active, 1);
    EXPECT_EQ(objects.showOverlay, 1);
    // The grid has 32 cells to a row and holds seat indexes, with -1 where no seat lies. The 36
    // seats fill the 6 x 6 block from (2, 2), index 66, to (7, 7), index 231.
    EXPECT_EQ(objects.grids.seat[2 * 32 + 2], 0);
    EXPECT_EQ(objects.grids.seat[7 * 32 + 7], 35);
    EXPECT_EQ(objects.grids.seat[0], -1);
    EXPECT_EQ(objects.groupAlpha[0], 112);
    EXPECT_EQ(objects.groupPulseStep[47], -1);
}

// Clearing the objects lets 3D-manager row 20, the pieces' models, go at
// once rather than after the usual release delay.
TEST_F(BaseFieldObjects, ClearingUnloadsThePieceModelRowAtOnce) {
    clsTov3DManager manager;
    manager.mInit(nullptr, 0);
    ASSERT_EQ(g_Tov3DManager, &manager);
    ASSERT_EQ(manager.mIsReleaseImmediate(20), 0u);
    gClearBaseFieldObjects(&g_BaseFieldObjects);
    EXPECT_EQ(manager.mIsReleaseImmediate(20), 1u);
    EXPECT_EQ(manager.mIsReleaseImmediate(21), 0u);
    EXPECT_EQ(g_BaseFieldObjects.active, 0);
    // The manager is a local, and TearDown clears the objects again after it is gone, so the
    // global pointer must not outlive it.
    g_Tov3DManager = nullptr;
}

TEST_F(BaseFieldObjects, APlacementShowsOneObjectPerCoveredSeat) {
    g_GameWork.baseLayout.mPlacePiece(5, gPackLayoutCell(3, 3), 0);
    gRebuildFieldGrid(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.pieceObjectCount, 3);
    // The L's cells share its group: (3, 3) sees (4, 3) and (3, 4).
    EXPECT_EQ(g_BaseFieldObjects.grids.variant[3 * 32 + 3], gLayoutVariantOfMask(0x01 | 0x08));
    // Cell (6, 6) lies inside the 6 x 6 block of seats but outside the placed piece, while (20,
    // 20) has no seat at all; the two cases get different variants.
    EXPECT_EQ(g_BaseFieldObjects.grids.variant[6 * 32 + 6], 11) << "a seat in no group";
    EXPECT_EQ(g_BaseFieldObjects.grids.variant[20 * 32 + 20], 9) << "nothing there";
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
    // With flag 2246 the rebuild leaves no piece objects.
    gSetGameFlag(2246);
    gRebuildPieceObjects(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.pieceObjectCount, 0);
    gClearGameFlag(2246);
}

// More covered seats than the 48 piece objects, and more decorations than
// 16 (committee 25 has one on each of its seats): the rest are left out.
TEST_F(BaseFieldObjects, PieceObjectsStopAt48AndDecorationsAt16) {
    std::vector<fixtures::RowBytes> rows;
    // Seat coordinates are twice the layout cell, so the rows land on 60 different cells: i = 13
    // gives (6, 2), and i = 60 gives (0, 12).
    for (uint16_t i = 1; i <= 60; ++i)
        rows.push_back(fixtures::SeatRow(i, static_cast<int8_t>(2 * (i % 10)), static_cast<int8_t>(2 * (i / 10))));
    BoundTable<clsDataBase<stcSeatDat>> many{&g_SeatDat, fixtures::MakePlainMember(rows)};
    g_GameWork.floorSeatCount = 60;
    for (uint32_t i = 0; i < 60; ++i) {
        gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        g_GameWork.seats[i].mSetCoveringPiece(25);
    }
    // The piece slot is written directly, so that the id 25 set on the seats names a placed piece.
    // All 60 seats then ask for an object, and 12 of them go without.
    g_GameWork.baseLayout.pieces[0].id = 25;
    g_GameWork.baseLayout.pieces[0].placed = 1;
    gRebuildPieceObjects(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.pieceObjectCount, 48);
    EXPECT_EQ(g_BaseFieldObjects.decorationCount, 16);
    EXPECT_TRUE(g_BaseFieldObjects.overflowReported);
    g_SeatDat.mClear();
    gBindDataBase(&g_SeatDat, mFloor.seats.data(), mFloor.seats.size(), "seat.dat");
}

TEST_F(BaseFieldObjects, MarkersStopAt16) {
    // Every seat's map is listed: 36 seats ask, 16 markers are made.
    stcListedItemList& list = g_GameWork.listedItemList;
    list.listedItemCount = 16;
    for (int32_t e = 0; e < 16; ++e) list.listedItems[e].mapId = 0;
    for (uint32_t i = 0; i < 36; ++i) {
        const uint16_t m = gGetSeatMapId(&g_GameWork.seats[i]);
        ASSERT_NE(m, 0);
        list.listedItems[i % 16].mapId = m;
    }
    gPlaceRosterOnLayout(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.markerCount, 16);
}

TEST_F(BaseFieldObjects, HighlightedGroupsPulse) {
    stcBaseFieldObjects& objects = g_BaseFieldObjects;
    gSetGroupHighlight(&objects, 2, 1);
    // Starting from alpha 112 and step -1, 26 calls are enough for the fade to turn round: the
    // alpha is down at 37 and the step has become 1.
    for (int32_t i = 0; i < 26; ++i) gPulseGroupHighlights(&objects);
    EXPECT_EQ(objects.groupAlpha[2], 37);
    EXPECT_EQ(objects.groupPulseStep[2], 1);
    EXPECT_EQ(objects.groupAlpha[1], 112) << "not highlighted";
    // Switching the highlight off restores both resting values at once instead of letting the
    // pulse run back.
    gSetGroupHighlight(&objects, 2, 0);
    EXPECT_EQ(objects.groupAlpha[2], 112);
    EXPECT_EQ(objects.groupPulseStep[2], -1);
}

// Three in-use groups on one cell: their tiles shrink to scales 1, 0.9 and
// 0.8 and rise by 0.2 each; the leader mark sits on the group's cell 1.
TEST_F(BaseFieldObjects, StackedGroupTilesShrinkAndRise) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t g = 0; g < 3; ++g) {
        stcLayoutGroup& group = layout.groups[g];
        group.inUse = 1;
        group.anchor = {4, 4};
        group.rotation = 0;
    }
    std::vector<stcLayoutTile> tiles(64);
    const int32_t n = gBuildLayoutOverlayTiles(&g_BaseFieldObjects, tiles.data(), 64);
    std::vector<stcLayoutTile> atCell;
    for (int32_t i = 0; i < n; ++i) {
        if (tiles[i].kind == LayoutTileKind::kGroup && tiles[i].x == 4 && tiles[i].y == 4) atCell.push_back(tiles[i]);
    }
    ASSERT_EQ(atCell.size(), 3u);
    // Height grows downward, and the first tile lies 0.3 above the ground. Since the ground is
    // derived from tile 0, the loop's height check is a real test for k = 1 and 2, which lie 0.2
    // and 0.4 higher.
    const float ground = atCell[0].height + 0.3f;
    for (int32_t k = 0; k < 3; ++k) {
        // A layout cell is 24 wide, so cell 4 spans 96 to 120. For k = 1 the inset is 1.2 on both
        // sides, leaving 21.6, which is 0.9 of 24; for k = 2 it is 2.4, leaving 19.2.
        const float inset = 12.0f * (static_cast<float>(k) / 10.0f);
        EXPECT_FLOAT_EQ(atCell[k].x0, 96.0f + inset) << k;
        EXPECT_FLOAT_EQ(atCell[k].x1, 120.0f - inset) << k;
        EXPECT_NEAR(atCell[k].height, ground - 0.3f - 0.2f * static_cast<float>(k), 1e-4f) << k;
        EXPECT_EQ(atCell[k].stack, k);
    }
    EXPECT_EQ(atCell[0].colour, 0u) << "group 1: 0 whole";
    EXPECT_EQ(atCell[1].colour, 0x00FFFF70u) << "group 5 at alpha 112";
    EXPECT_EQ(atCell[2].colour, 0xFF00FF70u) << "group 28";
    int32_t leaders = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (tiles[i].kind != LayoutTileKind::kLeader) continue;
        EXPECT_EQ(tiles[i].x, 5);
        EXPECT_EQ(tiles[i].y, 4);
        // Cell 5 starts at 120 and the mark sits 4 inside it. Stacked marks shift by 0.4, giving
        // 124, 124.4 and 124.8 in the order the tiles were built.
        EXPECT_FLOAT_EQ(tiles[i].x0, 120.0f + 4.0f + 0.4f * static_cast<float>(leaders));
        ++leaders;
    }
    EXPECT_EQ(leaders, 3) << "each group's cell 1 is (5, 4)";
}

}  // namespace
