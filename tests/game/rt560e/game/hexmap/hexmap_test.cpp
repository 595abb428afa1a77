// The terrain map object reading "hex" entries built by the fixture writer:
// where the corner records land in the bordered grid, the light block's two
// byte orders, the split and attribute grids, markers by version and by
// request, and entries that cannot fit the grid.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_parts.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/map_pack_writer.h"
#include "tests/fixtures/obf_writer.h"

namespace {

using fixtures::HexEntry;

// A corner record is four floats, and the header must have the size the fixture writer gives it,
// or the blocks behind it would be read from wrong places.
static_assert(sizeof(stcHexVertex) == 16);
static_assert(sizeof(stcHexHeader) == fixtures::kHexHeaderSize);
// The index is (x + 1) * 80 + (z + 1): the border puts cell (0, 0) at 81, and the last cell (78,
// 78) at 79 * 80 + 79 = 6399.
static_assert(clsHexMap::mCellIndex(0, 0) == 81);
static_assert(clsHexMap::mCellIndex(-1, -1) == 0);
static_assert(clsHexMap::mCellIndex(78, 78) == 80 * 80 - 1);

// Width 10, height 6; corner record (row r, column c) holds r, c, 100 r + c
// and -1 so that each lands where it can be told apart.
HexEntry Entry10x6() {
    HexEntry e;
    e.Resize(10, 6);
    // Both bounds are included, since row 0 and column 0 are the border: 10 x 6 cells need 11 * 7
    // = 77 records.
    for (uint32_t r = 0; r <= 10; ++r) {
        for (uint32_t c = 0; c <= 6; ++c) e.Corner(r, c) = {{float(r), float(c), float(100 * r + c), -1.0f}};
    }
    return e;
}

bool Read(const std::vector<uint8_t>& bytes, int32_t skipMarkers = 0) {
    return g_HexMap.mReadHex(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, skipMarkers);
}

class HexMapTest : public testing::Test {
protected:
    void SetUp() override { g_HexMap.mInit(); }
    void TearDown() override { g_HexMap.mInit(); }
};

TEST_F(HexMapTest, InitLeavesNoMapClosedCellsNoZonesAndNoModels) {
    EXPECT_FALSE(g_HexMap.mIsLoaded());
    EXPECT_EQ(g_HexMap.m_width, -1);
    EXPECT_EQ(g_HexMap.m_cellClosed[1234], 1);
    EXPECT_EQ(g_HexMap.m_cellFlags2[0], 1);
    EXPECT_EQ(g_HexMap.m_cellZone[6399], 255);
    for (int32_t id : g_HexMap.m_modelIds) EXPECT_EQ(id, -1);
    EXPECT_EQ(g_HexMap.m_colour[3], 1.0f);
    EXPECT_EQ(g_HexMap.m_highlightColour[0], 128);
}

TEST_F(HexMapTest, CornerRecordsFillGridRowsAndColumnsUpToTheSize) {
    const uint8_t loaded = g_BattleMapLoaded;
    g_BattleMapLoaded = 0;  // as an editor's leave left it
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(Entry10x6())));
    EXPECT_EQ(g_BattleMapLoaded, 1) << "the terrain read serves the height queries";
    g_BattleMapLoaded = loaded;
    EXPECT_EQ(g_HexMap.m_width, 10);
    EXPECT_EQ(g_HexMap.m_height, 6);
    for (int32_t r = 0; r <= 10; ++r) {
        for (int32_t c = 0; c <= 6; ++c) {
            // The grid keeps a stride of 80 whatever the map's size, so rows of 7 records do not
            // lie one behind the other.
            const stcHexVertex& v = g_HexMap.m_cornerHeights[r * 80 + c];
            EXPECT_EQ(v.h[2], float(100 * r + c)) << r << "," << c;
        }
    }
    // If filled, these records would hold 11 in h[0] and -1 in h[3], so the zeros show the copy
    // stops at the map's edge.
    EXPECT_EQ(g_HexMap.m_cornerHeights[11 * 80].h[0], 0.0f) << "row 11 is past the map";
    EXPECT_EQ(g_HexMap.m_cornerHeights[7].h[3], 0.0f) << "column 7 is past the map";
    // Cell (0, 0) is the second record of the entry's second row.
    EXPECT_EQ(g_HexMap.mCorners(0, 0).h[0], 1.0f);
    EXPECT_EQ(g_HexMap.mCorners(0, 0).h[1], 1.0f);
    EXPECT_EQ(g_HexMap.mCorners(-1, -1).h[2], 0.0f) << "the border record";
    for (const stcEnvLayer& layer : g_EnvLayers.mLayers) {
        EXPECT_EQ(layer.mAreaWidth, 10);
        EXPECT_EQ(layer.mAreaDepth, 6);
    }
}

TEST_F(HexMapTest, BigEndianCornersLandOnTheirCorners) {
    HexEntry e;
    e.Resize(2, 2);
    // Record (1, 1) is cell (0, 0) because the border comes first. Four different values show both
    // a wrong byte order and swapped corners; z varies faster than x.
    e.Corner(1, 1) = {{1.0f, 2.0f, 3.0f, 4.0f}};
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e)));
    const stcHexVertex& v = g_HexMap.mCorners(0, 0);
    EXPECT_EQ(v.h[0], 1.0f) << "(x0, z0)";
    EXPECT_EQ(v.h[1], 2.0f) << "(x0, z1)";
    EXPECT_EQ(v.h[2], 3.0f) << "(x1, z0)";
    EXPECT_EQ(v.h[3], 4.0f) << "(x1, z1)";
}

TEST_F(HexMapTest, TheLightBlockIsBigEndianForItsFirst32ValuesOnly) {
    HexEntry e = Entry10x6();
    // Halves are exact in a float, so EXPECT_EQ can compare them; the 48 values cross the change
    // of byte order at index 32.
    for (int i = 0; i < 48; ++i) e.light[size_t(i)] = 0.5f + float(i);
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e)));
    for (int i = 0; i < 48; ++i) EXPECT_EQ(g_HexMap.m_lights[i], 0.5f + float(i)) << i;
}

TEST_F(HexMapTest, HeaderModelIdsAndGridsAreRead) {
    HexEntry e = Entry10x6();
    e.modelIds = {7, 0xFFFFFFFF, 2, 0xFFFFFFFF, 4};
    // The entry's grids have rows of 64, the map's rows of 80, both with the border. Row 3, column
    // 5 is cell (2, 4), so index 3 * 64 + 5 = 197 has to land at 3 * 80 + 5 = 245.
    e.split[3 * 64 + 5] = 1;
    e.attr[0] = 9;            // the border cell (-1, -1)
    e.attr[63 * 64 + 63] = 2; // cell (62, 62)
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e)));
    EXPECT_EQ(g_HexMap.m_modelIds[0], 7);
    EXPECT_EQ(g_HexMap.m_modelIds[1], -1);
    EXPECT_EQ(g_HexMap.m_modelIds[4], 4);
    EXPECT_EQ(g_HexMap.m_splitGrid[clsHexMap::mCellIndex(2, 4)], 1);
    EXPECT_EQ(g_HexMap.m_cellAttr[clsHexMap::mCellIndex(-1, -1)], 9);
    EXPECT_EQ(g_HexMap.m_cellAttr[clsHexMap::mCellIndex(62, 62)], 2);
}

TEST_F(HexMapTest, MarkersFollowTheVersionAndTheRequest) {
    HexEntry e = Entry10x6();
    // The bad marker stands between two good ones, so finding the third shows that it is skipped
    // and does not end the list.
    e.markerCount = 3;
    e.markerX[0] = 2, e.markerZ[0] = 3, e.markerKind[0] = 4;
    e.markerX[1] = 90, e.markerZ[1] = 1, e.markerKind[1] = 5;  // beyond the grid: ignored
    e.markerX[2] = 5, e.markerZ[2] = 5, e.markerKind[2] = 6;
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e)));
    EXPECT_EQ(gGetCellMarkerKind(2, 3), 4);
    EXPECT_EQ(gGetCellMarkerKind(5, 5), 6);

    // The marker read before is gone too: skipping empties the markers and does not keep the old
    // ones.
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e), 1));
    EXPECT_EQ(gGetCellMarkerKind(2, 3), -1) << "skipMarkers keeps none";

    e.version = 4;
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(Entry10x6())));
    // A marker set by hand gives the version 4 read something to clear: (1, 1) shows that the old
    // markers go, (2, 3) that the entry's own are not taken.
    gSetCellMarker(1, 1, 3);
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e)));
    EXPECT_EQ(gGetCellMarkerKind(1, 1), -1) << "version 4 carries no markers";
    EXPECT_EQ(gGetCellMarkerKind(2, 3), -1);
}

TEST_F(HexMapTest, AHugeMarkerCountIsClampedToTheArrays) {
    HexEntry e = Entry10x6();
    // As a signed number this count is -1 and would give no markers. Finding the one in slot 4095
    // shows it is taken as a huge count and cut to the arrays.
    e.markerCount = 0xFFFFFFFF;
    e.markerX[4095] = 7, e.markerZ[4095] = 8, e.markerKind[4095] = 2;
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e)));
    EXPECT_EQ(gGetCellMarkerKind(7, 8), 2);
}

TEST_F(HexMapTest, EntriesThatDoNotFitAreRefusedAndLeaveNoMap) {
    HexEntry wide = Entry10x6();
    wide.Resize(80, 2);
    HexEntry deep = Entry10x6();
    deep.Resize(2, 80);
    HexEntry largest = Entry10x6();
    largest.Resize(79, 79);
    const std::vector<uint8_t> good = fixtures::MakeHexEntry(Entry10x6());
    // 79 cells and the border fill the 80 grid rows, so 80 is refused in either direction. The cut
    // entries stop one byte short: 239 of the 240 header bytes, then 240 + 16 * 77 - 1 = 1471
    // before the corner block ends, then the last byte of the entry, which matters only when
    // markers are wanted.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t skipMarkers;
        bool read;
    } cases[] = {
        {"width 80", fixtures::MakeHexEntry(wide), 0, false},
        {"height 80", fixtures::MakeHexEntry(deep), 0, false},
        {"79 x 79", fixtures::MakeHexEntry(largest), 0, true},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 239), 0, false},
        {"short corner block", std::vector<uint8_t>(good.begin(), good.begin() + 240 + 16 * 77 - 1), 0, false},
        {"short marker block", std::vector<uint8_t>(good.begin(), good.end() - 1), 0, false},
        {"short marker block, markers skipped", std::vector<uint8_t>(good.begin(), good.end() - 1), 1, true},
    };
    for (const Case& c : cases) {
        // A good map is loaded before each case, so a false mIsLoaded comes from the refusal and
        // not from an empty start.
        ASSERT_TRUE(Read(good)) << c.what;
        EXPECT_EQ(Read(c.bytes, c.skipMarkers), c.read) << c.what;
        EXPECT_EQ(g_HexMap.mIsLoaded(), c.read) << c.what;
    }
}

TEST_F(HexMapTest, ResetEmptiesTheMapButKeepsModelIdsAndGrids) {
    HexEntry e = Entry10x6();
    e.modelIds = {3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    e.attr[64 + 1] = 5;
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(e)));
    g_HexMap.mReset();
    EXPECT_EQ(g_HexMap.m_width, -1);
    EXPECT_EQ(g_HexMap.m_height, -1);
    EXPECT_EQ(g_HexMap.mCorners(0, 0).h[0], 0.0f);
    EXPECT_EQ(g_HexMap.m_builtCornerHeights[81].h[0], 0.0f);
    EXPECT_EQ(g_HexMap.m_modelIds[0], 3);
    EXPECT_EQ(g_HexMap.m_cellAttr[clsHexMap::mCellIndex(0, 0)], 5);
    EXPECT_EQ(g_HexMap.m_eventAreaFlag, 1);
}

TEST_F(HexMapTest, CellEditsAndQueriesGoThroughTheBorderedGrid) {
    ASSERT_TRUE(Read(fixtures::MakeHexEntry(Entry10x6())));
    g_HexMap.mSetCellHeight(3, 4, -24.0f);
    g_HexMap.mSetCellAttr(3, 4, 1);
    // Cell (3, 4) is row 4, column 5 with the border. A cell's height goes to both corner grids,
    // the read one and the built one.
    EXPECT_EQ(g_HexMap.m_cornerHeights[4 * 80 + 5].h[3], -24.0f);
    EXPECT_EQ(g_HexMap.m_builtCornerHeights[4 * 80 + 5].h[0], -24.0f);
    EXPECT_EQ(g_HexMap.m_cellAttr[4 * 80 + 5], 1);
    // x = 42 and z = 49 divide by 12 to 3.5 and 4.08, so the query falls in cell (3, 4).
    EXPECT_EQ(g_HexMap.mGetHeightAt(3 * 12 + 6.0f, 4 * 12 + 1.0f), -24.0f);
    EXPECT_EQ(g_HexMap.mGetCellAttr(3, 4), 1);
    // Ten cells are 0 to 9, so cell 10 would be grid row 11, still inside the array but past the
    // map.
    g_HexMap.mSetCellHeight(10, 0, -48.0f);  // past the map: ignored
    EXPECT_EQ(g_HexMap.m_cornerHeights[11 * 80 + 1].h[0], 0.0f);
}

// A floor may claim 78, 79 or 80 cells (a random floor of kind 6 claims
// 80), while the bordered grids hold cells up to 78: the last cell of each
// width is edited and read where held, and where it is not, no edit reaches
// any grid (cell 79 would index the next grid).
TEST_F(HexMapTest, TheLastCellOfWideFloorsIsEditedOnlyWhereTheGridsHoldIt) {
    struct Case {
        int32_t width;
        bool held;
    };
    for (const Case c : {Case{78, true}, Case{79, true}, Case{80, false}}) {
        SCOPED_TRACE(c.width);
        g_HexMap.mInit();
        if (c.width == 80) {
            // The roll gets a pointer to m_width alone and yet sets both sizes, as the two asserts
            // confirm, so m_height must stay right behind m_width.
            gRollFloorSize(&g_HexMap.m_width, 6, 0);
        } else {
            g_HexMap.m_width = g_HexMap.m_height = c.width;
        }
        ASSERT_EQ(g_HexMap.m_width, c.width);
        ASSERT_EQ(g_HexMap.m_height, c.width);
        const int32_t last = c.width - 1;
        // A byte copy of the whole object catches a stray write into a neighbouring grid, which no
        // single lookup would.
        const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&g_HexMap),
                                          reinterpret_cast<const uint8_t*>(&g_HexMap) + sizeof g_HexMap);
        // Held or not depends on both coordinates: with width 80, (79, 0) gives index 80 * 80 + 1
        // = 6401, past the grid, but (0, 79) gives 80 + 80 = 160, which is inside and belongs to
        // cell (1, -1). A check of the index alone would miss the second.
        for (const auto& [cx, cz] : {std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}}) {
            g_HexMap.mSetCellHeight(cx, cz, -36.0f);
            g_HexMap.mSetCellAttr(cx, cz, 7);
            for (int32_t corner = 0; corner < 4; ++corner) g_HexMap.mSetBuiltCornerHeight(cx, cz, corner, -12);
            EXPECT_EQ(g_HexMap.mGetCellHeight(cx, cz), c.held ? -36.0f : 0.0f);
            EXPECT_EQ(g_HexMap.mGetCellAttr(cx, cz), c.held ? 7 : 1);
            if (c.held) {
                EXPECT_EQ(g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(cx, cz)].h[2], -12.0f);
            }
        }
        const bool untouched = std::memcmp(before.data(), &g_HexMap, sizeof g_HexMap) == 0;
        EXPECT_EQ(untouched, !c.held);
    }
}

// ---- the overlay arrays and the range overlay

TEST_F(HexMapTest, InitSetsUpTheThreeArraysAndTheOverlaysDefaults) {
    // Values other than the defaults go in first, so the checks pass only if mInit writes them.
    g_HexMap.m_markerArray.mPrimitiveKind = 3;
    g_HexMap.m_rangeArray.mPrimitiveMode = 0;
    g_HexMap.m_terrainArray.mPrimitiveKind = 3;
    g_HexMap.m_rangeAlpha = 0;
    g_HexMap.m_reachAlpha = 0;
    g_HexMap.m_reachSwitch = 0;
    g_HexMap.m_reachMask[123] = 1;
    g_HexMap.m_rangeCount = 7;
    g_HexMap.m_rangeKind[3] = 4;
    g_HexMap.mInit();
    EXPECT_EQ(g_HexMap.m_markerArray.mPrimitiveKind, 5);
    EXPECT_EQ(g_HexMap.m_markerArray.mPrimitiveMode, 1);
    EXPECT_EQ(g_HexMap.m_rangeArray.mPrimitiveKind, 5);
    EXPECT_EQ(g_HexMap.m_rangeArray.mPrimitiveMode, 1);
    EXPECT_EQ(g_HexMap.m_terrainArray.mPrimitiveKind, 3) << "the terrain array keeps its own mode";
    EXPECT_EQ(g_HexMap.m_rangeAlpha, 96);
    EXPECT_EQ(g_HexMap.m_reachAlpha, 96);
    EXPECT_EQ(g_HexMap.m_reachSwitch, 1);
    EXPECT_EQ(g_HexMap.m_reachMask[123], 0);
    EXPECT_EQ(g_HexMap.m_rangeCount, 0);
    EXPECT_EQ(g_HexMap.m_rangeKind[3], 0);
}

TEST_F(HexMapTest, ClearingTheRangeOverlayEmptiesItsUsedEntriesOnly) {
    for (int32_t i = 0; i < 4; ++i) {
        g_HexMap.m_rangeX[i] = static_cast<uint8_t>(i);
        g_HexMap.m_rangeKind[i] = 2;
    }
    g_HexMap.m_rangeCount = 3;
    gClearRangeOverlay();
    EXPECT_EQ(g_HexMap.m_rangeCount, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_HexMap.m_rangeKind[i], kRangeOverlayNone) << i;
    EXPECT_EQ(g_HexMap.m_rangeKind[3], 2) << "past the count";
    EXPECT_EQ(g_HexMap.m_rangeX[2], 2) << "the cells stay";
    // A damaged count touches nothing outside the lists.
    g_HexMap.m_rangeCount = 1 << 20;
    gClearRangeOverlay();
    EXPECT_EQ(g_HexMap.m_rangeCount, 0);
    EXPECT_EQ(g_HexMap.m_rangeKind[kHexMapGridSize - 1], kRangeOverlayNone);
}

TEST_F(HexMapTest, ResetAndReadingClearTheOverlays) {
    g_HexMap.m_rangeKind[0] = 1;
    g_HexMap.m_rangeCount = 1;
    g_HexMap.mReset();
    EXPECT_EQ(g_HexMap.m_rangeCount, 0);
    EXPECT_EQ(g_HexMap.m_rangeKind[0], kRangeOverlayNone);

    // Reading a "hex" entry sets both overlays' draw counts to 0, unless it
    // keeps no markers.
    struct Case {
        int32_t skipMarkers;
        int32_t drawCount;
    } cases[] = {{0, 0}, {1, 6}};
    for (const Case& c : cases) {
        // Set again for each case, because the read with markers brings both counts to 0 while the
        // one without leaves the 6.
        g_HexMap.m_markerArray.mDrawCount = 6;
        g_HexMap.m_rangeArray.mDrawCount = 6;
        ASSERT_TRUE(Read(fixtures::MakeHexEntry(Entry10x6()), c.skipMarkers));
        EXPECT_EQ(g_HexMap.m_markerArray.mDrawCount, c.drawCount) << c.skipMarkers;
        EXPECT_EQ(g_HexMap.m_rangeArray.mDrawCount, c.drawCount) << c.skipMarkers;
    }
}

// ---- the light block and the scene

std::vector<float> g_SeenLights;
// Copies the 48 values, so the test does not depend on the pointer after the hook returns.
void SeeLights(const float* lights) { g_SeenLights.assign(lights, lights + 48); }

TEST_F(HexMapTest, TheLightBlockGoesToTheSceneThroughItsHookInHostOrder) {
    HexEntry e = Entry10x6();
    for (int i = 0; i < 48; ++i) e.light[size_t(i)] = 0.25f * float(i);
    g_SeenLights.clear();
    g_MapLightSlotHook = SeeLights;
    const bool read = Read(fixtures::MakeHexEntry(e));
    // Removed before the asserts: a failed ASSERT leaves the test at once and would leave the hook
    // installed.
    g_MapLightSlotHook = nullptr;
    ASSERT_TRUE(read);
    ASSERT_EQ(g_SeenLights.size(), 48u);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(g_SeenLights[size_t(i)], 0.25f * float(i)) << i;
}

// ---- the object entry's row

class HexMapObfTest : public HexMapTest {
protected:
    void SetUp() override {
        HexMapTest::SetUp();
        tovCreateTexturePool();
        manager.reset(new clsTov3DManager());
        manager->mInit(nullptr, 0);
    }
    void TearDown() override {
        // Taken down in reverse: the map first, then the manager with its rows, then the texture
        // pool made before it. g_Tov3DManager is set to null so that it does not keep the address
        // of the destroyed manager.
        g_HexMap.mInit();
        manager.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        HexMapTest::TearDown();
    }
    std::unique_ptr<clsTov3DManager> manager;
};

TEST_F(HexMapObfTest, TheRowOutlivesTheEntryItWasReadFrom) {
    const std::vector<uint8_t> file = fixtures::WriteObf(fixtures::SmallObfSpec());
    // The entry as it stands in a map pack's image, with more entries after it.
    auto* image = new uint8_t[file.size() + 64];
    std::memcpy(image, file.data(), file.size());
    std::memset(image + file.size(), 0xEE, 64);
    ASSERT_TRUE(g_HexMap.mReadObf(image, static_cast<uint32_t>(file.size() + 64), 2));
    const stcObfFile* row = manager->mGetRow(2);
    ASSERT_NE(row->modelData, nullptr);
    const bool inImage = row->modelData >= image && row->modelData < image + file.size() + 64;
    EXPECT_FALSE(inImage) << "the row must not point into the pack's image";
    // The pack is released: its image is scribbled over and freed.
    std::memset(image, 0xCD, file.size() + 64);
    delete[] image;
    ASSERT_GT(row->modelDataSize, 0u);
    // Bounds the memcmp below: the row's size must not include the bytes after the entry.
    ASSERT_LE(kObfHeaderSize + row->modelDataSize, file.size());
    EXPECT_EQ(std::memcmp(row->modelData, file.data() + kObfHeaderSize, row->modelDataSize), 0);
    EXPECT_EQ(row->ownsData, 1);
}

}  // namespace
