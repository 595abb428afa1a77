// The map part data file, stamping, lookups and floor helpers, the floor
// backup and reserve placements, and the plain field mesh.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/field/hexmap/floor_backup.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_parts.h"
#include "game/rt560e/field/hexmap/part_stamp.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using game_test::ScopedRandScript;
using parttest::PartTables;
using parttest::ReadParts;

// Offsets written out in the tests rest on these sizes. For example, m_partDataRecords[16 + 3] is
// byte 3 of the second information record only while a record takes 16 bytes.
static_assert(fixtures::kCubeInfoRecordSize == 16);
static_assert(fixtures::kCubeTextureEntrySize == 8);
static_assert(fixtures::kPartTableRowSize == 24);
static_assert(fixtures::kRouteRecordBytes == 18);
static_assert(sizeof(stcMapPartSlot) == 32);
static_assert(sizeof(stcTerrainMeshVertex) == 40);

class MapParts : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override {
        g_HexMap.mReleasePartTextures();
        Clear();
    }
    // The map, the game work and the game flags are globals shared by the tests in this program,
    // so they are put back both before and after each test.
    static void Clear() {
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        g_HexMap.mInit();
    }
};

// ---- the data file ------------------------------------------------------------------

TEST_F(MapParts, TexturesAreMadeTwentyACall) {
    // An answer of 0 means that more calls are needed and 1 that reading is done. 45 textures are
    // made in three calls (20, 20 and 5), two more than 20 textures need, hence six answers
    // instead of four. No textures still cost as many calls as 20.
    const struct {
        int32_t textures;
        std::vector<int32_t> answers;
    } cases[] = {{45, {0, 0, 0, 0, 0, 1}}, {0, {0, 0, 0, 1}}, {20, {0, 0, 0, 1}}};
    for (const auto& c : cases) {
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(1, 0, 1, 1)};
        // Rows stay below 32 and columns below 4, the limits the damaged members test. Texture 44
        // goes to row 12, column 1.
        for (int32_t t = 0; t < c.textures; ++t)
            pak.textures.push_back({int16_t(t % 32), int16_t(t / 32), fixtures::OnePixelPartTexture(9, 9, 9)});
        EXPECT_EQ(ReadParts(g_HexMap, fixtures::MakeCubePak(pak)), c.answers) << c.textures;
        EXPECT_EQ(g_HexMap.m_partTextureCount, c.textures);
        g_HexMap.mReleasePartTextures();
    }
}

TEST_F(MapParts, RecordsLieAtTheirOffsetsInAnyOrder) {
    fixtures::CubePak pak;
    pak.info = {{}, {}};
    pak.info[1][3] = 7;
    pak.parts = {fixtures::FlatMapPart(1, 0, 2, 3), fixtures::FlatMapPart(9, 2, 1, 1), fixtures::FlatMapPart(16, 3, 4, 1)};
    pak.parts[1].firstValue = 5;
    pak.parts[1].value = -8;
    // The block's order differs from the index order, so a reader that took the records as they
    // come, without their offsets, would mix them up.
    pak.blockOrder = {2, 0, 1};
    ASSERT_EQ(ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
    ASSERT_EQ(g_HexMap.mPartRecordCount(), 3);
    // Part 2 first in the block, then 0, then 1.
    EXPECT_EQ(g_HexMap.mPartRecord(2), g_HexMap.m_partData);
    // Part 2 has 4 by 1 cells, so it takes 20 leading bytes and 4 cells of 18 bytes. Part 0
    // therefore begins 92 bytes in.
    EXPECT_EQ(g_HexMap.mPartRecord(0), g_HexMap.m_partData + 20 + 4 * 18);
    EXPECT_EQ(g_HexMap.m_partInfoCount, 2);
    EXPECT_EQ(g_HexMap.m_partDataRecords[16 + 3], 7);
    g_HexMap.mIndexPartsByType();
    EXPECT_EQ(g_HexMap.m_partTypeCounts[0], 1);
    EXPECT_EQ(g_HexMap.m_partTypeCounts[2], 1);
    // The lists by type hold record indexes, not part ids: type 3 lists 2, the index of the part
    // whose id is 16.
    EXPECT_EQ(g_HexMap.m_partsByType[3][0], 2);
    PartTables tables({fixtures::PartTableRow(1, 0), fixtures::PartTableRow(9, 2), fixtures::PartTableRow(16, 3)}, {});
    EXPECT_EQ(g_HexMap.mFindPartIndex(16), 2);
    EXPECT_EQ(g_HexMap.mGetPartValue(9), -8);
    EXPECT_EQ(g_HexMap.mGetPartFirstValue(9), 5);
    EXPECT_EQ(g_HexMap.mGetPartExtentX(1), 2);
    EXPECT_EQ(g_HexMap.mGetPartExtentZ(1), 3);
    EXPECT_EQ(g_HexMap.mGetPartType(16), 3);
    // An id that nothing carries answers -1 here and from mFindPartIndex, so a caller has to test
    // the answer before indexing with it.
    EXPECT_EQ(g_HexMap.mGetPartType(77), -1);
    EXPECT_EQ(g_HexMap.mFindPartIndex(77), -1);
}

TEST_F(MapParts, ADamagedMemberIsRefusedAndLeavesNoRecords) {
    const auto base = [] {
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(1, 0, 2, 2)};
        pak.textures = {{0, 0, fixtures::OnePixelPartTexture(1, 2, 3)}};
        return pak;
    };
    struct Case {
        const char* name;
        fixtures::CubePak pak;
        size_t cut;  // bytes cut off the end
    };
    std::vector<Case> cases;
    // Each case changes a fresh copy of the base member, so it is refused for one damage alone and
    // not for one left by the case before.
    auto add = [&](const char* name, auto change, size_t cut = 0) {
        fixtures::CubePak pak = base();
        change(pak);
        cases.push_back({name, pak, cut});
    };
    // These counts are changed without adding entries to the pak's lists, which still hold the
    // base's one part and one texture.
    add("129 information records", [](fixtures::CubePak& p) { p.countA = 129; });
    add("513 part records", [](fixtures::CubePak& p) { p.countN = 513; });
    add("129 textures", [](fixtures::CubePak& p) { p.countT = 129; });
    add("texture row 32", [](fixtures::CubePak& p) { p.textures[0].row = 32; });
    add("texture column 4", [](fixtures::CubePak& p) { p.textures[0].column = 4; });
    add("texture column -1", [](fixtures::CubePak& p) { p.textures[0].column = -1; });
    // The record of 2 by 2 cells takes 20 + 4 * 18 = 92 bytes, which a block of 30 cannot hold.
    add("a block smaller than its record", [](fixtures::CubePak& p) { p.sizeS = 30; });
    add("a block past the member", [](fixtures::CubePak& p) { p.sizeS = 100000; });
    add("cut in the texture file", [](fixtures::CubePak&) {}, 3);
    add("cut in the offsets", [](fixtures::CubePak& p) { p.countN = 200; });
    // A record whose extents claim more cells than the block holds: its
    // extent along x (at 4 + 4 + 4 + 4 + 8 in a member of one part) made 40.
    {
        std::vector<uint8_t> bytes = fixtures::MakeCubePak(base());
        // 40 by 2 cells would take 20 + 80 * 18 = 1,460 bytes, far more than the 92 this record
        // has.
        bytes[24] = 40;
        EXPECT_EQ(ReadParts(g_HexMap, bytes).back(), -1);
        EXPECT_EQ(g_HexMap.mPartRecord(0), nullptr);
        g_HexMap.mReleasePartTextures();
    }
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = fixtures::MakeCubePak(c.pak);
        bytes.resize(bytes.size() - c.cut);
        const std::vector<int32_t> answers = ReadParts(g_HexMap, bytes);
        // Only the last answer is compared, since a damage further into the member may show after
        // some calls that answered 0.
        EXPECT_EQ(answers.back(), -1) << c.name;
        EXPECT_EQ(g_HexMap.mPartRecordCount(), 0) << c.name;
        EXPECT_EQ(g_HexMap.mPartRecordCount(), 0) << c.name;
        EXPECT_EQ(g_HexMap.mPartRecord(0), nullptr) << c.name;
        g_HexMap.mReleasePartTextures();
    }
}

// ---- stamping -----------------------------------------------------------------------

class PartStamp : public MapParts {
protected:
    void SetUp() override {
        // The base class goes first because its mInit starts over the very map that the reading
        // below fills.
        MapParts::SetUp();
        fixtures::CubePak pak;
        // The extents 3 and 5 differ on purpose: a quarter turn that failed to swap them would
        // show in the slot's ends.
        fixtures::MapPartRecord turned = fixtures::FlatMapPart(3, 0, 3, 5);
        // The whole part of a height names its source cell and the fraction its corner: 7.25 is
        // corner 1 of cell 7. Any mix-up in the stamp can thus be read from the value. Cells run
        // along z first, so cell 1 is (0, 1) and cell 14 is (2, 4).
        for (size_t i = 0; i < turned.corners.size(); ++i)
            turned.corners[i] = {float(i), float(i) + 0.25f, float(i) + 0.5f, float(i) + 0.75f};
        turned.splits.assign(15, 0);
        turned.splits[0] = 2;
        turned.attributes.assign(15, 0);
        turned.attributes[14] = 3;
        pak.parts = {fixtures::FlatMapPart(1, 0, 1, 1), turned, fixtures::FlatMapPart(20, 0, 20, 2),
                     fixtures::FlatMapPart(100, 0, 2, 2), fixtures::FlatMapPart(101, 0, 2, 2)};
        ASSERT_EQ(ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
        // The records of parts 100 and 101 are alike, both with type 0. Only their ids and these
        // rows tell them apart when parts overlap.
        tables = std::make_unique<PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(1, 1), fixtures::PartTableRow(3, 0),
                                              fixtures::PartTableRow(20, 9), fixtures::PartTableRow(100, 100),
                                              fixtures::PartTableRow(101, 101)},
            std::vector<std::vector<uint8_t>>{});
        g_HexMap.mPrepareEmptyFloor();
    }
    void TearDown() override {
        // The tables go before the map is cleared, the reverse of the order in SetUp.
        tables.reset();
        MapParts::TearDown();
    }
    std::unique_ptr<PartTables> tables;
};

TEST_F(PartStamp, ATurnedPartLandsWithItsCornersReordered) {
    ASSERT_EQ(gPlaceMapPart(&g_HexMap, 0, 3, 24, 12, 30, 90, 0), 1);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[0];
    // Turned by 90, the 3 by 5 part takes 5 cells along x and 3 along z. It covers x 24 to 28 and
    // z 30 to 32, and the ends stored in the slot are one past the last cell.
    EXPECT_EQ(s.firstX, 24);
    EXPECT_EQ(s.endX, 29);
    EXPECT_EQ(s.firstZ, 30);
    EXPECT_EQ(s.endZ, 33);
    // Source cell (0, 0): corners 0, 0.25, 0.5, 0.75 land on (24, 32) as
    // [2], [0], [3], [1], raised by base - 12 = 0.
    const stcHexVertex& v = g_HexMap.mCorners(24, 32);
    EXPECT_FLOAT_EQ(v.h[0], 0.5f);
    EXPECT_FLOAT_EQ(v.h[1], 0.0f);
    EXPECT_FLOAT_EQ(v.h[2], 0.75f);
    EXPECT_FLOAT_EQ(v.h[3], 0.25f);
    // The split byte 2 arrives as 1 when turned, the attribute 3 as 1 (and
    // the blocked cell is flattened).
    EXPECT_EQ(g_HexMap.m_splitGrid[clsHexMap::mCellIndex(24, 32)], 1);
    // A quarter turn sends source cell (x, z) to (24 + z, 32 - x). Source cell 14 is (2, 4) and so
    // lands on (28, 30), while (0, 0) lands on (24, 32).
    EXPECT_EQ(g_HexMap.mGetCellAttr(28, 30), 1);
    // Without the flattening this corner would carry a height of 14 or more, as source cell 14
    // does.
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(28, 30).h[0], 0.0f);
    EXPECT_EQ(g_HexMap.mGetCellAttr(25, 31), 0);
    // Frees the slots, so that the same part can be stamped over the same area again without
    // meeting itself.
    g_HexMap.mResetPartSlots();
    // Unturned, the split byte 2 and the attribute 3 arrive as they are, and cell 14 lands on (24
    // + 2, 30 + 4).
    ASSERT_EQ(gPlaceMapPart(&g_HexMap, 0, 3, 24, 0, 30, 0, 0), 1);
    EXPECT_EQ(g_HexMap.m_splitGrid[clsHexMap::mCellIndex(24, 30)], 2);
    EXPECT_EQ(g_HexMap.mGetCellAttr(26, 34), 3);
    // Cell (24, 31) is source cell 1, whose first corner is 1.0. A base of 0 lowers it by 12.
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(24, 31).h[0], 1.0f - 12.0f);
}

TEST_F(PartStamp, BoundsOverlapsAndEventAreas) {
    const struct {
        const char* name;
        int32_t mapKind;
        int32_t expected;
    } kinds[] = {{"kind 0", 0, 0}, {"kind 5", 5, 1}, {"kind 6", 6, 1}};
    for (const auto& k : kinds) {
        // Emptied on each round, so that the part accepted under kind 5 does not stand in the way
        // under kind 6.
        g_HexMap.mResetPartSlots();
        g_GameWork.g_MapType = static_cast<uint8_t>(k.mapKind);
        // Width 20 at x 40 on an 80-wide map: 60 > 56.
        EXPECT_EQ(gPlaceMapPart(&g_HexMap, 0, 20, 40, 0, 30, 0, 0), k.expected) << k.name;
    }
    // Back to kind 0, since the kinds above change what a placement accepts.
    g_GameWork.g_MapType = 0;
    g_HexMap.mResetPartSlots();
    ASSERT_EQ(gPlaceMapPart(&g_HexMap, 0, 1, 30, 0, 30, 0, 0), 1);
    EXPECT_EQ(gPlaceMapPart(&g_HexMap, 1, 100, 30, 0, 30, 0, 0), 0) << "type 100 on a placed part";
    EXPECT_EQ(gPlaceMapPart(&g_HexMap, 1, 101, 30, 0, 30, 0, 0), 1) << "type 101 may overlap";
    // An event area blocks a part while the switch is on; one at (0, 0) never.
    g_HexMap.mResetPartSlots();
    g_HexMap.m_eventAreaSwitch = 1;
    g_HexMap.m_eventAreaCount = 2;
    // By its extents this area would cover (30, 30), so the placement below succeeds only because
    // an area at (0, 0) is left out.
    g_HexMap.m_eventAreas[0] = {0, 0, -24, 50, 50};
    EXPECT_EQ(gPlaceMapPart(&g_HexMap, 0, 1, 30, 0, 30, 0, 0), 1);
    g_HexMap.mResetPartSlots();
    // This area covers cells 30 and 31 both ways, so the part at (31, 31) meets its last cell.
    g_HexMap.m_eventAreas[1] = {30, 30, -24, 2, 2};
    EXPECT_EQ(gPlaceMapPart(&g_HexMap, 0, 1, 31, 0, 31, 0, 0), 0);
}

TEST(CellEdits, RaisingKeepsOnlySumsAtOrBelowMinusOne) {
    g_HexMap.mInit();
    // Each corner is judged alone. With 12 added, -24 becomes -12 and is kept, -6 would become 6
    // and -0.5 would become 11.5, so both stay as they were, and -13 becomes exactly -1, which
    // still counts.
    g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(3, 4)] = {{-24.0f, -6.0f, -0.5f, -13.0f}};
    g_HexMap.mRaiseCellCorners(3, 4, 12.0f);
    const stcHexVertex& v = g_HexMap.mCorners(3, 4);
    EXPECT_FLOAT_EQ(v.h[0], -12.0f);
    EXPECT_FLOAT_EQ(v.h[1], -6.0f);
    EXPECT_FLOAT_EQ(v.h[2], -0.5f);
    EXPECT_FLOAT_EQ(v.h[3], -1.0f);
    // Cells the grids do not hold are ignored.
    for (int32_t cell : {-2, 79, 200}) {
        // Cell 79 is already outside although the map is 80 wide, so the width must not be taken
        // for the number of cells the grids hold.
        g_HexMap.mRaiseCellCorners(cell, 0, -5.0f);
        g_HexMap.mRaiseCellCorners(0, cell, -5.0f);
    }
    // The highlight list keeps 32 cells.
    g_HexMap.mClearHighlightCells();
    // The 33rd push (32, 33) is dropped instead of overwriting an entry, so the last one kept is
    // (31, 32).
    for (int32_t i = 0; i < 33; ++i) g_HexMap.mPushHighlightCell(i, i + 1);
    EXPECT_EQ(g_HexMap.m_highlightCount, 32);
    EXPECT_EQ(g_HexMap.m_highlightZ[31], 32);
    g_HexMap.mClearHighlightCells();
    // Entry 5 held x = 5 before, so the clear wipes the entries as well as the count.
    EXPECT_EQ(g_HexMap.m_highlightX[5], 0);
}

// ---- helpers ------------------------------------------------------------------------

TEST_F(MapParts, FloorSizesAndTemplateLevels) {
    fixtures::RouteFields r;
    r.baseWidth = 10;
    r.widthRange = 5;
    r.baseDepth = 20;
    PartTables tables({}, {fixtures::RouteRecord(r).bytes()});
    int32_t size[2] = {1, 1};
    // Kind 6 gives 80 by 80 whatever the route record says, although that record's bases are 10
    // and 20.
    gRollFloorSize(size, 6, 0);
    EXPECT_EQ(size[0], 80);
    EXPECT_EQ(size[1], 80);
    // The draws run from 0 to 4, all that a range of 5 allows.
    for (int32_t draw = 0; draw < 5; ++draw) {
        ScopedRandScript rand({draw, 0});
        gRollFloorSize(size, 3, 0);
        // The size is the base plus 48 plus the draw: 10 + 48 + 4 = 62 at most for the width, and
        // 20 + 48 + 0 = 68 for the depth.
        EXPECT_EQ(size[0], 58 + draw);
        EXPECT_EQ(size[1], 68);
    }
    size[0] = size[1] = 7;
    // Kind 8 leaves the caller's numbers alone, so they have to hold something sensible before the
    // call.
    gRollFloorSize(size, 8, 0);
    EXPECT_EQ(size[0], 7);
    const struct {
        int32_t level, expected;
    } levels[] = {{59, 9}, {45, 4}, {95, 8}, {99, 9}, {100, 98}, {119, 99}, {0, 1}};
    gPutGameFlag(3434, 1);
    for (const auto& l : levels) {
        // gSetFloorTemplateLevel takes no argument and returns its answer in g_FloorTemplateLevel,
        // so the level has to be stored first.
        g_GameWork.randomFloorLevel = static_cast<int16_t>(l.level);
        gSetFloorTemplateLevel();
        EXPECT_EQ(g_FloorTemplateLevel, l.expected) << l.level;
    }
}

TEST_F(MapParts, AWeightedPickIsOneDrawOverTheTotal) {
    PartTables tables({fixtures::PartTableRow(11, 0, {0, 2}), fixtures::PartTableRow(12, 0, {0, 0}),
                       fixtures::PartTableRow(13, 0, {0, 3})},
                      {});
    const struct {
        // Column 1 holds the weights 2, 0 and 3: draws 0 and 1 pick part 11, draws 2 to 4 pick
        // part 13, and part 12 with weight 0 is not picked. Column 0, where the weights are all
        // zero, and column 20 fall back to the first row.
        int32_t column, draw, expected;
    } cases[] = {{1, 0, 11}, {1, 1, 11}, {1, 2, 13}, {1, 4, 13}, {0, 0, 11}, {20, 0, 11}};
    for (const auto& c : cases) {
        ScopedRandScript rand({c.draw});
        EXPECT_EQ(gPickWeightedPart(c.column), c.expected) << c.column << " " << c.draw;
    }
    ScopedRandScript rand({0});
    gPickWeightedPart(1);
    // The single request for a number below 5, the total 2 + 0 + 3, shows that rows are not drawn
    // one by one.
    EXPECT_EQ(rand.Asked(), std::vector<int32_t>{5});
}

TEST_F(MapParts, WeightsBeyondTheOldListStillPickTheirRow) {
    // Six rows of 255: 1,530 entries, more than a list of 1,024 would hold.
    std::vector<std::vector<uint8_t>> rows;
    for (uint16_t id = 1; id <= 6; ++id) rows.push_back(fixtures::PartTableRow(id, 0, {255}));
    PartTables tables(rows, {});
    const struct {
        // Row n covers the draws from 255 * (n - 1) to 255 * n - 1. Row 5 thus starts at 1,020,
        // and draws 1,023 and 1,024, on either side of the old list's end, both pick it.
        int32_t draw, expected;
    } cases[] = {{0, 1}, {254, 1}, {255, 2}, {1023, 5}, {1024, 5}, {1529, 6}};
    for (const auto& c : cases) {
        ScopedRandScript rand({c.draw});
        EXPECT_EQ(gPickWeightedPart(0), c.expected) << c.draw;
        EXPECT_EQ(rand.Asked(), std::vector<int32_t>{1530});
    }
}

// ---- placements and the floor backup -------------------------------------------------

TEST_F(MapParts, ReservePlacementsAreStoredInHostOrder) {
    // Builds an entry of a 16-byte head, with the count in bytes 2 and 3, high byte first,
    // followed by records of 192 bytes. The count is given apart from the records so that the two
    // can disagree.
    auto entry = [](int16_t count, size_t records) {
        std::vector<uint8_t> bytes(16 + 192 * records, 0);
        bytes[2] = static_cast<uint8_t>(count >> 8);
        bytes[3] = static_cast<uint8_t>(count);
        // The first 16-bit field of each record is its number from 1, written high byte first.
        // Record 0 is changed below to 0x012C = 300, a value with two different bytes, so a missed
        // swap would read as 11,265.
        for (size_t i = 0; i < records; ++i) bytes[16 + 192 * i + 1] = static_cast<uint8_t>(i + 1);
        if (records > 0) {
            bytes[16 + 0] = 0x01;
            bytes[16 + 1] = 0x2C;
        }
        return bytes;
    };
    std::vector<uint8_t> chr3 = entry(2, 2);
    EXPECT_EQ(g_HexMap.mStorePlacementEntry(chr3.data(), uint32_t(chr3.size()), 3), 0);
    // Kind 3 fills table 1. Further down, kind 4 is looked up in table 2 and kind 5 in table 3.
    EXPECT_EQ(g_HexMap.m_placementCounts[1], 2);
    uint16_t x;
    std::memcpy(&x, g_HexMap.m_placementTables[1][0], 2);
    EXPECT_EQ(x, 300);
    std::memcpy(&x, g_HexMap.m_placementTables[1][1], 2);
    EXPECT_EQ(x, 2);
    // Kinds 1 and 6 change nothing.
    for (int32_t kind : {1, 6}) EXPECT_EQ(g_HexMap.mStorePlacementEntry(chr3.data(), uint32_t(chr3.size()), kind), 0);
    EXPECT_EQ(g_HexMap.m_placementCounts[0], 0);
    EXPECT_EQ(g_HexMap.m_placementCounts[3], 0);
    // A count past the table or past the entry's bytes is held to them.
    const struct {
        int16_t count;
        size_t records;
        // The smallest limit wins. 300 with 200 records stops at the table's 160, 50 stops at the
        // 3 records present, and a negative count stores none.
        int32_t stored;
    } counts[] = {{300, 200, 160}, {-5, 1, 0}, {50, 3, 3}, {161, 161, 160}};
    for (const auto& c : counts) {
        std::vector<uint8_t> e = entry(c.count, c.records);
        g_HexMap.mStorePlacementEntry(e.data(), uint32_t(e.size()), 5);
        EXPECT_EQ(g_HexMap.m_placementCounts[3], c.stored) << c.count;
    }
    // A size of 3 ends in the middle of the count at bytes 2 and 3, so nothing can be read and the
    // count stays 0.
    g_HexMap.mStorePlacementEntry(chr3.data(), 3, 4);
    EXPECT_EQ(g_HexMap.m_placementCounts[2], 0);
    g_HexMap.mClearPlacementTables();
    for (uint8_t count : g_HexMap.m_placementCounts) EXPECT_EQ(count, 0);
    // Both bytes of the stored 300 were other than zero, so a zero here shows that the records are
    // wiped along with the counts.
    EXPECT_EQ(g_HexMap.m_placementTables[1][0][1], 0);
}

TEST_F(MapParts, AFloorRestoresTheSameTwice) {
    g_HexMap.mPrepareEmptyFloor();
    g_HexMap.m_width = 60;
    g_HexMap.m_height = 50;
    g_HexMap.mSetCellAttr(30, 30, 0);
    g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(30, 30)] = {{-12.0f, -12.0f, -24.0f, -24.0f}};
    // m_savedTerrain takes the cell attributes first and the corner heights straight after them.
    // The test fills it by hand, before the backup is made.
    std::memcpy(g_HexMap.m_savedTerrain, g_HexMap.m_cellAttr, sizeof g_HexMap.m_cellAttr);
    std::memcpy(g_HexMap.m_savedTerrain + sizeof g_HexMap.m_cellAttr, g_HexMap.m_cornerHeights,
                sizeof g_HexMap.m_cornerHeights);
    g_HexMap.mBackupFloor();
    // The second round shows that restoring does not use up or alter the backup.
    for (int32_t round = 0; round < 2; ++round) {
        // Puts other sizes and cells in place, so that the values checked below can only come from
        // the backup.
        g_HexMap.mResetToSize(10, 10, false);
        g_HexMap.mRestoreFloor();
        EXPECT_EQ(g_HexMap.m_width, 60);
        EXPECT_EQ(g_HexMap.m_height, 50);
        EXPECT_EQ(g_HexMap.m_partMode, 1);
        EXPECT_EQ(g_HexMap.mGetCellAttr(30, 30), 0);
        EXPECT_EQ(g_HexMap.mGetCellAttr(31, 30), 1);
        EXPECT_FLOAT_EQ(g_HexMap.mCorners(30, 30).h[2], -24.0f);
    }
}

// ---- the plain field ------------------------------------------------------------------

TEST_F(MapParts, APlainFieldIsMeshedFromItsCorners) {
    g_HexMap.mMakePlainField(0, 3, 2, -12, 0);
    EXPECT_EQ(g_HexMap.m_width, 3);
    EXPECT_EQ(g_HexMap.m_height, 2);
    // The heights and the built heights are separate grids, and a new field has to leave them
    // equal.
    EXPECT_EQ(std::memcmp(g_HexMap.m_cornerHeights, g_HexMap.m_builtCornerHeights, sizeof g_HexMap.m_cornerHeights), 0);
    const auto* v = static_cast<const stcTerrainMeshVertex*>(g_HexMap.m_terrainArray.mGetVertexData());
    ASSERT_NE(v, nullptr);
    // Each cell is two triangles of three vertices with none shared, so 3 by 2 cells need 36.
    EXPECT_GE(g_HexMap.m_terrainArray.mCapacity, 3 * 2 * 6);
    // Cell (2, 1) is the sixth: its vertices from 30.
    const stcTerrainMeshVertex* cell = v + 5 * 6;
    // Cell (2, 1) spans x from 2 * 12 to 3 * 12 and z from 1 * 12 to 2 * 12. The first three
    // vertices and the last three form one triangle each.
    const float xs[6] = {24, 36, 24, 36, 24, 36}, zs[6] = {12, 12, 24, 12, 24, 24};
    const float vs[6] = {0.245f, 0.245f, 0.0f, 0.245f, 0.0f, 0.0f};
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(cell[k].x, xs[k]) << k;
        EXPECT_FLOAT_EQ(cell[k].z, zs[k]) << k;
        EXPECT_FLOAT_EQ(cell[k].y, -12.0f) << k;
        EXPECT_FLOAT_EQ(cell[k].v, vs[k]) << k;
        EXPECT_EQ(cell[k].colour[0], 128) << k;
    }
    // A split byte is not consulted: the diagonal runs (x1, z0)-(x0, z1).
    EXPECT_FLOAT_EQ(cell[3].x, cell[1].x);
    // Vertices 1 and 3 share one end of the diagonal, vertices 2 and 4 the other.
    EXPECT_FLOAT_EQ(cell[4].z, cell[2].z);
    // Rebuilding after an edit of the built corners moves the vertices.
    g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(2, 1)].h[3] = -30.0f;
    g_HexMap.mBuildTerrainMesh();
    // The pointer was taken before the rebuild, so this also relies on the vertices being written
    // again in the same memory. Corner 3 is the one at the far x and far z, vertex 5.
    EXPECT_FLOAT_EQ(cell[5].y, -30.0f);
    // Only the built heights were edited, so the rebuild has to bring the two grids level again.
    EXPECT_EQ(std::memcmp(g_HexMap.m_cornerHeights, g_HexMap.m_builtCornerHeights, sizeof g_HexMap.m_cornerHeights), 0);
    // A field larger than the grids is refused.
    g_HexMap.mMakePlainField(0, 80, 2, 0, 0);
    // The refusal comes before anything changes: the width is still that of the earlier field.
    EXPECT_EQ(g_HexMap.m_width, 3);
}

TEST_F(MapParts, ARoughFieldLowersOnlyByItsRoughness) {
    g_HexMap.mMakePlainField(0, 6, 6, 0, 5);
    for (int32_t cx = 0; cx < 6; ++cx)
        for (int32_t cz = 0; cz < 6; ++cz)
            for (float h : g_HexMap.mCorners(cx, cz).h) {
                // The base height 0 is the ceiling. Roughness may only take away, here down to
                // -10, twice the 5 asked for.
                EXPECT_LE(h, 0.0f);
                EXPECT_GE(h, -10.0f);
            }
}

// ---- part mesh skirts -----------------------------------------------------------------

// Three source models of one triangle each, whose vertices stand at source
// heights -1, 0 and 1 with texture v 0.25; two parts use models 2 and 0.
class PartSkirts : public MapParts {
protected:
    static constexpr int32_t kSourceRow = 10;
    void SetUp() override {
        MapParts::SetUp();
        tovCreateTexturePool();
        manager = std::make_unique<clsTov3DManager>();
        manager->mInit(nullptr, 0);
    }
    void TearDown() override {
        // The map is initialised again while the manager and the texture pool still exist. The
        // rest then goes in the reverse of the order in SetUp.
        g_HexMap.mInit();
        manager.reset();
        // Cleared by hand, because the global must not go on pointing at the manager just
        // destroyed.
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        MapParts::TearDown();
    }
    // Builds the part meshes' row of the version's file and places two
    // parts with the bases given.
    void Place(uint32_t version, int32_t base0, int32_t base1, bool edited = false) {
        fixtures::ObfSpec spec;
        spec.version = version;
        spec.meshIds = {{0, 0}, {1, 1}, {2, 2}};
        for (uint32_t m = 0; m < 3; ++m) {
            fixtures::ObfMesh mesh;
            mesh.primitives = {m};
            spec.meshes.push_back(mesh);
            fixtures::ObfPrimitive p;
            p.indices = {3 * m, 3 * m + 1, 3 * m + 2};
            spec.primitives.push_back(p);
            // The texture v of 0.25 marks an untouched vertex: a skirt writes other values, so a
            // test can tell which vertices it reached.
            for (int32_t v = 0; v < 3; ++v) {
                fixtures::ObfVertex vertex;
                vertex.position[0] = static_cast<float>(m);
                vertex.position[1] = static_cast<float>(v - 1);
                vertex.uv[1] = 0.25f;
                spec.vertices.push_back(vertex);
            }
        }
        const std::vector<uint8_t> file = fixtures::WriteObf(spec);
        ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), kSourceRow));
        // The first part takes model 2 and the second model 0, so vertices 0 to 2 of the new row
        // belong to part 0 and 3 to 5 to part 1, whatever the order in the source row.
        const int32_t models[2] = {2, 0};
        // The steps depend on each other: the source row has to exist before models are picked
        // from it, and the vertices have to be converted before placing can stretch their feet.
        ASSERT_TRUE(manager->mBuildSubsetRow(kSourceRow, kHexMapPartMeshRow, 2, models, 0));
        ASSERT_TRUE(manager->mBuildVertices(kHexMapPartMeshRow));
        g_HexMap.m_partSlots[0] = stcMapPartSlot{30, 30, 32, 32, base0, 0, 0, 0};
        g_HexMap.m_partSlots[1] = stcMapPartSlot{40, 40, 42, 42, base1, 0, 0, 0};
        g_HexMap.m_partMeshCount = 2;
        EXPECT_EQ(edited ? g_HexMap.mPlaceEditedPartMeshes() : g_HexMap.mPlacePartMeshes(), 1);
    }
    // The height and v of converted vertex i of the part meshes' row.
    std::pair<float, float> Vertex(int32_t i) const {
        const stcObfFile* row = tovGetObjectFileRow(kHexMapPartMeshRow);
        // Kind 1 uses 28 bytes a vertex with v at byte 24, kind 2 uses 40 with v at byte 36. The
        // height is at byte 4 in both.
        const bool kind2 = row->version != 1;
        const auto* at = static_cast<const uint8_t*>(row->convertedData) + i * (kind2 ? 40 : 28);
        float y, v;
        std::memcpy(&y, at + 4, 4);
        std::memcpy(&v, at + (kind2 ? 36 : 24), 4);
        return {y, v};
    }
    std::unique_ptr<clsTov3DManager> manager;
};

// Vertex kind 2: the feet are the vertices below -0.5, each part's skirt
// reaches down by its own base (h = 12 - base, v = h / 12 + 1).
TEST_F(PartSkirts, KindTwoStretchesEachPartsFeetByItsBase) {
    Place(2, 4, 0);
    // The mesh sits at base - 12 = 4 - 12, and the skirt of 8 makes up exactly that distance.
    EXPECT_EQ(g_HexMap.m_partMeshes[0].mPosition[1], -8.0f);
    // Kind 2 turns the sign of the height, so source 0 and 1 come out as -0.0 and -1.0 and the
    // foot is the first vertex. For part 0, h = 12 - 4 = 8 and v = 8 / 12 + 1; for part 1, h = 12
    // and v = 2.
    const struct {
        int32_t vertex;
        float y, v;
    } expected[] = {
        {0, 8.0f, 8.0f / 12.0f + 1.0f}, {1, -0.0f, 0.25f}, {2, -1.0f, 0.25f},
        {3, 12.0f, 2.0f},               {4, -0.0f, 0.25f}, {5, -1.0f, 0.25f},
    };
    for (const auto& e : expected) {
        EXPECT_FLOAT_EQ(Vertex(e.vertex).first, e.y) << e.vertex;
        EXPECT_FLOAT_EQ(Vertex(e.vertex).second, e.v) << e.vertex;
    }
    // A sinking part: placed at 3, its feet at -3.
    g_HexMap.mSetPartMeshHeight(0, 3.0f);
    EXPECT_EQ(g_HexMap.m_partMeshes[0].mPosition[1], 3.0f);
    EXPECT_FLOAT_EQ(Vertex(0).first, -3.0f);
    EXPECT_FLOAT_EQ(Vertex(0).second, -3.0f / 12.0f + 1.0f);
    EXPECT_FLOAT_EQ(Vertex(3).first, 12.0f) << "the other part stays";
}

// The other kinds: the feet are the vertices above 0.5 (v = -h / 12); while
// the floor sinks the second part's other vertices lose their v.
TEST_F(PartSkirts, OtherKindsStretchTheUpperFeetAndSinkingClearsTheSecondPart) {
    // Map type 5 makes the floor sink and type 0 does not. The first part's vertices must read the
    // same in both rounds.
    for (const bool sinking : {false, true}) {
        SCOPED_TRACE(sinking);
        g_GameWork.g_MapType = sinking ? 5 : 0;
        Place(1, 4, 6);
        EXPECT_FLOAT_EQ(Vertex(2).first, 8.0f);
        EXPECT_FLOAT_EQ(Vertex(2).second, -8.0f / 12.0f);
        EXPECT_FLOAT_EQ(Vertex(0).second, 0.25f);
        EXPECT_FLOAT_EQ(Vertex(0).first, -1.0f);
        EXPECT_FLOAT_EQ(Vertex(5).first, 6.0f);
        EXPECT_FLOAT_EQ(Vertex(5).second, -0.5f);
        EXPECT_FLOAT_EQ(Vertex(3).second, sinking ? 0.0f : 0.25f);
        EXPECT_FLOAT_EQ(Vertex(4).second, sinking ? 0.0f : 0.25f);
        g_HexMap.mSetPartMeshHeight(1, 3.0f);
        // A mesh height of 3 gives a foot of 9 here, not the -3 that the same height gives under
        // kind 2.
        EXPECT_FLOAT_EQ(Vertex(5).first, 9.0f);
    }
    // The loop leaves the map type at 5, so the flag is the only thing that differs from its last
    // round.
    gSetGameFlag(4230);
    Place(1, 4, 6);
    EXPECT_FLOAT_EQ(Vertex(3).second, 0.25f) << "flag 4230 stops the sinking";
}

// The editors' parts: every foot gets v = -h / 12 whatever the vertex kind,
// nothing else changes while the floor sinks, and each mesh sits 0.1 inside
// the corner its rotation names (270: the far x, the near z).
TEST_F(PartSkirts, TheEditorsPartsTakeTheirOwnFeetAndCorners) {
    const struct {
        const char* name;
        uint32_t version;
        // Kind 2 turns the heights over, so its feet are the first vertex of each mesh, while kind
        // 1 has them in the last.
        int32_t foot0, foot1;  // a foot vertex of each mesh
        int32_t other1;        // a vertex of the second mesh that is no foot
    } cases[] = {{"vertex kind 2", 2, 0, 3, 4}, {"vertex kind 1", 1, 2, 5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.g_MapType = 5;  // a sinking floor
        Place(c.version, 4, 6, true);
        EXPECT_FLOAT_EQ(Vertex(c.foot0).first, 8.0f);
        EXPECT_FLOAT_EQ(Vertex(c.foot0).second, -8.0f / 12.0f);
        EXPECT_FLOAT_EQ(Vertex(c.foot1).first, 6.0f);
        EXPECT_FLOAT_EQ(Vertex(c.foot1).second, -0.5f);
        EXPECT_FLOAT_EQ(Vertex(c.other1).second, 0.25f);
        // The slot begins at cell 30, so 30 * 12 + 0.1 = 360.1 on both axes.
        EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mPosition[0], 360.1f);
        EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mPosition[1], -8.0f);
        EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mPosition[2], 360.1f);
        g_HexMap.m_partSlots[1].rotation = 270;
        // The rotation is changed in the slot after placing, so the meshes have to be placed again
        // to take it up.
        EXPECT_EQ(g_HexMap.mPlaceEditedPartMeshes(), 1);
        // The far x is the slot's end, 42 * 12 + 0.1 = 504.1, and the near z its start, 40 * 12 +
        // 0.1 = 480.1.
        EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[1].mPosition[0], 504.1f);
        EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[1].mPosition[2], 480.1f);
    }
    g_GameWork.g_MapType = 0;
}

// Without the part meshes' row (nothing loaded) the meshes are still
// placed, and no skirt is written.
TEST_F(PartSkirts, WithoutTheRowTheMeshesAreStillPlaced) {
    // Place is not called here, so the slot and the mesh count are set directly and the row of
    // part meshes stays unbuilt.
    g_HexMap.m_partSlots[0] = stcMapPartSlot{30, 30, 32, 32, 4, 0, 0, 0};
    g_HexMap.m_partMeshCount = 1;
    EXPECT_EQ(g_HexMap.mPlacePartMeshes(), 1);
    // Changing the height also rewrites a skirt when there is one, so this path has to cope with
    // the absent row as well.
    g_HexMap.mSetPartMeshHeight(0, 2.0f);
    EXPECT_EQ(g_HexMap.m_partMeshes[0].mPosition[1], 2.0f);
}

// ---- construction ---------------------------------------------------------------------

TEST(MapConstruction, AFreshTerrainHasZeroGridsAndUnboundObjects) {
    auto map = std::make_unique<clsHexMap>();
    for (uint8_t b : map->m_splitGrid) ASSERT_EQ(b, 0);
    for (uint8_t b : map->m_cellAttr) ASSERT_EQ(b, 0);
    for (uint8_t b : map->m_cellClosed) ASSERT_EQ(b, 0);
    for (uint8_t b : map->m_cellTaken) ASSERT_EQ(b, 0);
    EXPECT_EQ(map->m_groundModel.mRowIndex, 0);
    for (const C_TovMesh& mesh : map->m_partMeshes) EXPECT_EQ(mesh.mRow, nullptr);
    for (const C_TovMesh& mesh : map->m_savedPartMeshes) EXPECT_EQ(mesh.mMeshEntry, nullptr);
    EXPECT_EQ(map->m_terrainArray.mVertexBuffer, nullptr);
    EXPECT_EQ(map->mPartRecordCount(), 0);
    auto dimension = std::make_unique<clsDimensionMap>();
    EXPECT_EQ(dimension->mInUse, 0);
    EXPECT_EQ(dimension->mMesh.mVertexBuffer, nullptr);
    EXPECT_FALSE(dimension->mIsLoaded());
}

// The members with construction lie in the order the terrain builds them;
// C++ builds members in declaration order and destroys them in the reverse,
// so this order is also the reverse of their destruction at exit.
TEST(MapConstruction, TheConstructedMembersLieInTheirBuildingOrder) {
    auto map = std::make_unique<clsHexMap>();
    const auto at = [&](const void* member) {
        // Measures on a live object through char pointers, because offsetof is only conditionally
        // supported for a class without standard layout.
        return reinterpret_cast<const char*>(member) - reinterpret_cast<const char*>(map.get());
    };
    const struct {
        const char* name;
        std::ptrdiff_t offset;
    } members[] = {
        {"split grid", at(map->m_splitGrid)},
        {"cell attributes", at(map->m_cellAttr)},
        {"closed cells", at(map->m_cellClosed)},
        {"parts by type", at(map->m_partsByType)},
        {"extra model", at(&map->m_extraModel)},
        {"ground model", at(&map->m_groundModel)},
        {"side models", at(map->m_sideModels)},
        {"terrain array", at(&map->m_terrainArray)},
        {"marker array", at(&map->m_markerArray)},
        {"range array", at(&map->m_rangeArray)},
        {"part meshes", at(map->m_partMeshes)},
        {"part models", at(map->m_partModels)},
        {"second part meshes", at(map->m_partMeshes2)},
        {"taken cells", at(map->m_cellTaken)},
        {"saved part meshes", at(map->m_savedPartMeshes)},
    };
    // Comparing neighbours is enough: if each offset is below the next, the whole list is in
    // order. A new member with construction belongs in the list at its building position.
    for (size_t i = 1; i < std::size(members); ++i)
        EXPECT_LT(members[i - 1].offset, members[i].offset) << members[i - 1].name << " before " << members[i].name;
}

}  // namespace
