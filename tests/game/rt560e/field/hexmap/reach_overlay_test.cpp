// The reach mask and the range overlay kept in the terrain: the mask filled
// from the step counts with a limit, asked for single cells, and both drawn
// as quads, counted in the packet queue.

#include "game/rt560e/field/hexmap/reach_overlay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/rt560e/rules/character/chara_utils.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/wrap/tisk/packet_fixture.h"

namespace {

// The tests write straight into the global g_HexMap and step grids, so each one starts from a flat
// 10 x 8 map whose step counts and cell codes all hold 255, and the map and codes are put back
// afterwards.
class ReachOverlay : public packet_test::PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        // The table of cell numbers the mask fills read, as the start-up makes it.
        gInitCellIndexTable();
        g_HexMap.mInit();
        terraintest::ResetFlatMap(10, 8);
        std::memset(g_ReachSteps, 255, sizeof g_ReachSteps);
        std::memset(g_ClimbReachSteps, 255, sizeof g_ClimbReachSteps);
        std::memset(g_TacticsCellCode, 255, sizeof g_TacticsCellCode);
    }
    void TearDown() override {
        g_HexMap.mInit();
        std::memset(g_TacticsCellCode, 255, sizeof g_TacticsCellCode);
        PacketTest::TearDown();
    }
    // The mask is stored with x as the slow index, 80 slots to each x whatever the map's size:
    // cell (2, 1) is slot 161.
    static int32_t Mask(int32_t x, int32_t z) { return g_HexMap.m_reachMask[x * 80 + z]; }
    uint64_t Drawn() { return manager().mGetQueuedCount(); }
};

TEST_F(ReachOverlay, TheJumpMaskMarksTheClimbCountsUpToTheLimit) {
    // Counts 0 to 6 along z = 2, so a limit of 3 marks x = 0 to 3: the limit itself is included.
    for (int32_t x = 0; x < 7; ++x) g_ClimbReachSteps[gBattleCellIndex(x, 2)] = static_cast<uint8_t>(x);
    g_ReachSteps[gBattleCellIndex(1, 1)] = 0;
    gBuildJumpReachMask(3);
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(Mask(x, 2), x <= 3 ? 1 : 0) << x;
    EXPECT_EQ(Mask(1, 1), 0) << "the move counts are not read";
    EXPECT_EQ(Mask(2, 0), 0) << "the mask is the step grid transposed";
    // With a limit of 0 only a cell whose move count is 0 passes, here (1, 1).
    gBuildMoveReachMask(0);
    EXPECT_EQ(Mask(1, 1), 1);
    EXPECT_EQ(Mask(0, 2), 0) << "each fill starts from an empty mask";
    g_ClimbReachSteps[gBattleCellIndex(4, 4)] = 255;
    // 255 means unreached, and a bare count <= limit test would let it through at this limit, so
    // the fill has to refuse it separately.
    gBuildJumpReachMask(255);
    EXPECT_EQ(Mask(4, 4), 0) << "an unreached cell never is";
    gClearReachMask();
    EXPECT_EQ(Mask(0, 2), 0);
}

TEST_F(ReachOverlay, CellsOffTheMapAnswerNo) {
    // Slot (10, 0) exists in the 80-wide storage and is set on purpose: the query has to go by the
    // map's width of 10, not by what is stored.
    g_HexMap.m_reachMask[10 * 80 + 0] = 1;
    g_HexMap.m_reachMask[9 * 80 + 7] = 1;
    EXPECT_EQ(gIsReachMaskSet(10, 0), 0) << "(width, 0) lies off the map";
    EXPECT_EQ(gIsReachMaskSet(9, 7), 1);
    EXPECT_EQ(gIsReachMaskSet(9, 8), 0);
    EXPECT_EQ(gIsReachMaskSet(-1, 0), 0);
    EXPECT_EQ(gIsReachMaskSet(0, -1), 0);
}

TEST_F(ReachOverlay, CellsHeldByUnitsOrNoPlaceToStopAreNotDrawn) {
    g_HexMap.m_reachMask[1 * 80 + 1] = 1;
    g_HexMap.m_reachMask[2 * 80 + 1] = 1;
    g_HexMap.m_reachMask[3 * 80 + 1] = 1;
    g_TacticsCellCode[gBattleCellIndex(2, 1)] = 253;
    g_TacticsCellCode[gBattleCellIndex(3, 1)] = 252;
    // Of the three marked cells only (1, 1) still has code 255, so a single packet is queued.
    gDrawReachOverlay();
    EXPECT_EQ(Drawn(), 1u);
}

TEST_F(ReachOverlay, AlphaZeroHidesBothOverlays) {
    g_HexMap.m_reachMask[1 * 80 + 1] = 1;
    gSetRangeOverlayCell(2, 2, 1, 0);
    gSetRangeOverlayCell(3, 2, 4, 0);
    gDrawReachOverlay();
    gDrawRangeOverlay();
    EXPECT_EQ(Drawn(), 3u);
    // The queue keeps growing until it is dropped. The 3 packets so far are one for the mask and
    // two for the range cells.
    tovDropPackets();
    // In spite of its name this alpha governs the range overlay too.
    g_HexMap.m_reachAlpha = 0;
    gDrawReachOverlay();
    gDrawRangeOverlay();
    EXPECT_EQ(Drawn(), 0u);
    g_HexMap.m_reachAlpha = kOverlayAlphaDefault;
    g_HexMap.m_reachSwitch = 0;
    gDrawReachOverlay();
    gDrawRangeOverlay();
    EXPECT_EQ(Drawn(), 2u) << "the switch turns off the mask alone";
}

TEST_F(ReachOverlay, RangeCellsAreSetChangedAndRemovedInPlace) {
    gSetRangeOverlayCell(4, 5, 1, 0);
    gSetRangeOverlayCell(6, 5, 2, -3);
    // A cell has one entry at most: setting (4, 5) again rewrites entry 0 and keeps its place
    // before (6, 5).
    gSetRangeOverlayCell(4, 5, 3, 1);
    ASSERT_EQ(g_HexMap.m_rangeCount, 2);
    EXPECT_EQ(g_HexMap.m_rangeKind[0], 3);
    EXPECT_EQ(g_HexMap.m_rangeMode[0], 1);
    EXPECT_EQ(static_cast<int8_t>(g_HexMap.m_rangeMode[1]), -3);
    // Kind 0x80 is a request to remove the entry, not a kind that gets stored.
    gSetRangeOverlayCell(4, 5, 0x80, 0);
    ASSERT_EQ(g_HexMap.m_rangeCount, 1);
    EXPECT_EQ(g_HexMap.m_rangeX[0], 6) << "later entries move down";
    EXPECT_EQ(g_HexMap.m_rangeX[1], 6) << "the old last entry stays beyond the count";
    gSetRangeOverlayCell(9, 9, 0x80, 0);
    EXPECT_EQ(g_HexMap.m_rangeCount, 1) << "removing a cell without an entry";
    gRebuildRangeOverlay();
    // One entry gives 6; counting the stale one beyond m_rangeCount would give 12.
    EXPECT_EQ(g_HexMap.m_rangeArray.mDrawCount, 6);
    gClearRangeOverlay();
    EXPECT_EQ(g_HexMap.m_rangeCount, 0);
    EXPECT_EQ(g_HexMap.m_rangeKind[0], kRangeOverlayNone);
}

TEST_F(ReachOverlay, RangeCellsOffTheGridChangeNothing) {
    gSetRangeOverlayCell(80 + 4, 5, 1, 0);
    gSetRangeOverlayCell(4, 80, 1, 0);
    // Narrowed to a byte, 260 becomes 4, so the range check has to come before any narrowing.
    gSetRangeOverlayCell(256 + 4, 5, 1, 0);
    gSetRangeOverlayCell(-1, 5, 1, 0);
    EXPECT_EQ(g_HexMap.m_rangeCount, 0);
    gSetRangeOverlayCell(4, 5, 2, 0);
    gSetRangeOverlayCell(256 + 4, 5, 0x80, 0);
    ASSERT_EQ(g_HexMap.m_rangeCount, 1) << "(260, 5) is not the entry of (4, 5)";
    EXPECT_EQ(g_HexMap.m_rangeKind[0], 2);
}

}  // namespace
