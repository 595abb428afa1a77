// The cell markers kept in the terrain: the list in the order the markers
// came, the kind per cell, removal requests, the pulse of the overlay and
// the cells a marker can never stand on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap_draw.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

// Drives the marker functions on the global g_HexMap and checks the two views they keep in step: a
// packed list of x, z and kind in order of arrival, and a grid that holds the kind of each cell,
// 255 for none. Setting and removing change both, and a rebuild or update turns the list into a
// vertex count. The same update moves the overlay's alpha one step, up or down by mPulseFalling.
class CellMarkerTest : public testing::Test {
protected:
    void SetUp() override {
        g_HexMap.mInit();
        // mInit leaves the alpha at 80. The tests start from 0 and rising instead, and those that
        // follow the pulse set their own start.
        gSetCellMarkerAlpha(0);
        g_HexMap.m_markers.mPulseFalling = 0;
    }
    void TearDown() override { g_HexMap.mInit(); }

    static const stcCellMarkerSet& M() { return g_HexMap.m_markers; }
    // The index is not held to mCount, because some tests look at what is left beyond the end of
    // the list.
    static std::vector<int32_t> Entry(int32_t i) { return {M().mX[i], M().mZ[i], M().mKind[i]}; }
};

TEST_F(CellMarkerTest, OneMarkerPerCellWhoseKindChangesUntilARemovalRequest) {
    gSetCellMarker(5, 7, 3);
    gSetCellMarker(5, 7, 3);
    EXPECT_EQ(M().mCount, 1) << "set twice, one marker";
    EXPECT_EQ(gGetCellMarker(5, 7), 3);
    gSetCellMarker(5, 7, 2);
    EXPECT_EQ(M().mCount, 1);
    EXPECT_EQ(gGetCellMarker(5, 7), 2);
    EXPECT_EQ(gGetCellMarkerGrid(5, 7), 2);
    // For cell (5, 7) the index is 407.
    EXPECT_EQ(M().mGrid[5 * 80 + 7], 2) << "the grid is indexed x x 80 + z";
    gSetCellMarker(5, 7, 128);
    EXPECT_EQ(M().mCount, 0);
    EXPECT_EQ(gGetCellMarkerGrid(5, 7), 255);
    EXPECT_EQ(gGetCellMarker(5, 7), 255);
    EXPECT_EQ(gGetCellMarkerKind(5, 7), -1);
}

TEST_F(CellMarkerTest, RemovingTheFirstOfThreeMovesTheOthersDown) {
    gSetCellMarker(1, 1, 1);
    gSetCellMarker(2, 2, 2);
    gSetCellMarker(3, 3, 3);
    // The high bit alone asks for removal. The 4 below it does not match the marker's kind 1, and
    // the marker goes all the same.
    gSetCellMarker(1, 1, 0x80 | 4);
    ASSERT_EQ(M().mCount, 2);
    EXPECT_EQ(Entry(0), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(Entry(1), (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(Entry(2), (std::vector<int32_t>{3, 3, 3})) << "the old last entry stays beyond the count";
    // This way of removing differs in what it leaves: the request above kept a stale copy in the
    // freed entry, while this call clears it to 0, 0 and 255.
    gRemoveCellMarker(2, 2);
    ASSERT_EQ(M().mCount, 1);
    EXPECT_EQ(Entry(0), (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(Entry(1), (std::vector<int32_t>{0, 0, 255})) << "the removal clears the freed entry";
    gRemoveCellMarker(9, 9);
    EXPECT_EQ(M().mCount, 1) << "nothing to remove";
}

TEST_F(CellMarkerTest, CellsBeyondTheGridAreNeverMarkedNorUnmarked) {
    // Bytes from a "hex" entry, an edited map or a script may hold any
    // value; a cell of 80 or more is no cell of the grid.
    gSetCellMarker(0, 0, 6);
    // Unchecked, these would reach wrong places: (0, 80) has index 80, which is cell (1, 0), (80,
    // 0) has 6400, one past the grid, and (-1, 5) has -75.
    const struct {
        int32_t x, z;
    } outside[] = {{200, 0}, {80, 0}, {0, 80}, {-1, 5}, {255, 255}};
    for (const auto& c : outside) {
        gSetCellMarker(c.x, c.z, 3);
        gSetCellMarker(c.x, c.z, 0x80);
        gRemoveCellMarker(c.x, c.z);
        EXPECT_EQ(gGetCellMarker(c.x, c.z), 255) << c.x << ", " << c.z;
        EXPECT_EQ(gGetCellMarkerGrid(c.x, c.z), 255) << c.x << ", " << c.z;
    }
    EXPECT_EQ(M().mCount, 1);
    EXPECT_EQ(Entry(0), (std::vector<int32_t>{0, 0, 6}));
    // The whole grid is read, so a write that landed on another cell would show.
    for (int32_t i = 0; i < 80 * 80; ++i) EXPECT_EQ(M().mGrid[i], i == 0 ? 6 : 255) << i;
}

TEST_F(CellMarkerTest, ClearAndResetEmptyTheListAndTheGrid) {
    gSetCellMarker(4, 5, 1);
    gSetCellMarker(6, 7, 8);
    gResetCellMarkers();
    EXPECT_EQ(M().mCount, 0);
    EXPECT_EQ(gGetCellMarkerGrid(4, 5), 255);
    // No marker ever used entry 5000, so the reset writes the kinds far beyond the count.
    EXPECT_EQ(M().mKind[5000], 255) << "every kind";
    EXPECT_EQ(Entry(1), (std::vector<int32_t>{6, 7, 255})) << "the x and z lists stay";
    gSetCellMarker(1, 2, 3);
    gClearCellMarkers();
    EXPECT_EQ(M().mCount, 0);
    EXPECT_EQ(gGetCellMarkerGrid(1, 2), 255);
    EXPECT_EQ(M().mKind[0], 255);
}

TEST_F(CellMarkerTest, RebuildKeepsSixVerticesPerMarker) {
    for (int32_t x = 0; x < 80; ++x)
        for (int32_t z = 0; z < 80; ++z) gSetCellMarker(x, z, static_cast<uint8_t>((x + z) % 9));
    gRebuildCellMarkers();
    EXPECT_EQ(M().mCount, 6400);
    EXPECT_EQ(M().mDrawCount, 6400 * kCellMarkerVertices);
    // One marker fewer takes six vertices off, from 38400 to 38394, and the per-frame update is
    // enough to bring the draw count down.
    gSetCellMarker(3, 3, 0x80);
    gUpdateCellMarkers();
    EXPECT_EQ(M().mDrawCount, 6399 * kCellMarkerVertices);
}

TEST_F(CellMarkerTest, RebuildingNowTakesTheMarkersSetSince) {
    gSetCellMarker(1, 1, 2);
    gRebuildMarkersNow();
    EXPECT_EQ(M().mDrawCount, 1 * kCellMarkerVertices);
    gSetCellMarker(2, 5, 3);
    gRebuildMarkersNow();
    // A rebuild counts afresh and does not add to the last one: two markers give 2 and not 3 times
    // the vertices.
    EXPECT_EQ(M().mDrawCount, 2 * kCellMarkerVertices);
}

TEST_F(CellMarkerTest, ThePulseClimbsToNinetyAndFallsToFortyEveryHundredFrames) {
    gSetCellMarkerAlpha(40);
    std::vector<int32_t> alphas;
    for (int32_t f = 0; f < 200; ++f) {
        gUpdateCellMarkers();
        alphas.push_back(gGetCellMarkerAlpha());
    }
    // Index 49 is the state after 50 updates of one step each, 40 + 50 = 90.
    EXPECT_EQ(alphas[49], 90) << "50 frames up";
    EXPECT_EQ(alphas[99], 40) << "and 50 down";
    EXPECT_EQ(alphas[149], 90);
    EXPECT_EQ(alphas[199], 40);
    for (int32_t a : alphas) {
        EXPECT_GE(a, 40);
        EXPECT_LE(a, 90);
    }
}

TEST_F(CellMarkerTest, AZeroAlphaWhileFallingWrapsAndFallsBackToForty) {
    gSetCellMarkerAlpha(0);
    g_HexMap.m_markers.mPulseFalling = 1;
    // One step down from 0 wraps the 8-bit alpha to 255.
    gUpdateCellMarkers();
    EXPECT_EQ(gGetCellMarkerAlpha(), 255);
    // The wrap was the first frame. From 255 to 40 takes 215 more, which makes 216.
    int32_t frames = 1;
    while (gGetCellMarkerAlpha() > 40 && frames < 1000) {
        gUpdateCellMarkers();
        ++frames;
    }
    EXPECT_EQ(gGetCellMarkerAlpha(), 40);
    EXPECT_EQ(frames, 216) << "255 down to 40";
    gUpdateCellMarkers();
    EXPECT_EQ(gGetCellMarkerAlpha(), 41) << "then rising";
}

TEST_F(CellMarkerTest, TheTerrainStartsWithNoMarkersAndThePulseAtEighty) {
    EXPECT_EQ(M().mCount, 0);
    EXPECT_EQ(gGetCellMarkerGrid(0, 0), 255);
    // The fixture has set the alpha to 0, so the terrain is initialised again to see its own
    // starting value.
    g_HexMap.mInit();
    EXPECT_EQ(gGetCellMarkerAlpha(), 80);
    EXPECT_EQ(M().mPulseFalling, 0);
}

}  // namespace
