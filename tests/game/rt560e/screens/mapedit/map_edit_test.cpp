#include "game/rt560e/screens/mapedit/map_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace map_edit_test {

// Part keys of the fixture's definitions (entries 0, 1, 2 in this order).
constexpr int32_t kMeSquare = 7;  // 2 x 2, flat at 0
constexpr int32_t kMeLong = 3;    // 3 x 5, numbered corners, split 2 and attribute 3 at the ends
constexpr int32_t kMeBlocked = 9; // 1 x 1, attribute 1

// The terrain grids and part slots these tests write, saved and put back:
// the other tests of the program share the one terrain map.
class MapEditWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Save(g_HexMap.m_cornerHeights, mCorners);
        Save(g_HexMap.m_builtCornerHeights, mBuilt);
        Save(g_HexMap.m_splitGrid, mSplits);
        Save(g_HexMap.m_cellAttr, mAttrs);
        Save(g_HexMap.m_cellClosed, mClosed);
        Save(g_HexMap.m_partSlots, mSlots);
        mWidth = g_HexMap.m_width;
        mHeight = g_HexMap.m_height;
        mMeshCount = g_HexMap.m_partMeshCount;
        g_GameWork.g_MapType = 7;
        g_HexMap.mReleasePartTextures();
        for (auto* grid : {static_cast<void*>(g_HexMap.m_cornerHeights), static_cast<void*>(g_HexMap.m_builtCornerHeights)})
            std::memset(grid, 0, sizeof g_HexMap.m_cornerHeights);
        std::memset(g_HexMap.m_splitGrid, 0, sizeof g_HexMap.m_splitGrid);
        std::memset(g_HexMap.m_cellAttr, 0, sizeof g_HexMap.m_cellAttr);
        std::memset(g_HexMap.m_cellClosed, 0, sizeof g_HexMap.m_cellClosed);
        g_HexMap.mResetPartSlots();
        g_HexMap.m_width = 20;
        g_HexMap.m_height = 20;
        g_HexMap.m_partMeshCount = 0;
    }
    void TearDown() override {
        g_HexMap.mReleasePartTextures();
        Restore(g_HexMap.m_cornerHeights, mCorners);
        Restore(g_HexMap.m_builtCornerHeights, mBuilt);
        Restore(g_HexMap.m_splitGrid, mSplits);
        Restore(g_HexMap.m_cellAttr, mAttrs);
        Restore(g_HexMap.m_cellClosed, mClosed);
        Restore(g_HexMap.m_partSlots, mSlots);
        g_HexMap.m_width = mWidth;
        g_HexMap.m_height = mHeight;
        g_HexMap.m_partMeshCount = mMeshCount;
        g_GameWork.g_MapType = 0;
    }
    template <typename T, size_t N>
    static void Save(const T (&grid)[N], std::vector<uint8_t>& out) {
        out.resize(sizeof grid);
        std::memcpy(out.data(), grid, sizeof grid);
    }
    template <typename T, size_t N>
    static void Restore(T (&grid)[N], const std::vector<uint8_t>& saved) {
        std::memcpy(grid, saved.data(), sizeof grid);
    }
    std::vector<uint8_t> mCorners, mBuilt, mSplits, mAttrs, mClosed, mSlots;
    int32_t mWidth = 0, mHeight = 0, mMeshCount = 0;
};

class MapEditParts : public MapEditWorld {
protected:
    // The three definitions every case reads (a test that reads others puts
    // these back).
    static std::vector<uint8_t> FixturePak() {
        fixtures::CubePak pak;
        fixtures::MapPartRecord longPart = fixtures::FlatMapPart(kMeLong, 0, 3, 5);
        for (size_t i = 0; i < longPart.corners.size(); ++i)
            longPart.corners[i] = {float(i), float(i) + 0.25f, float(i) + 0.5f, float(i) + 0.75f};
        longPart.splits.assign(15, 0);
        longPart.splits[0] = 7;
        longPart.attributes.assign(15, 0);
        longPart.attributes[14] = 3;
        fixtures::MapPartRecord blocked = fixtures::FlatMapPart(kMeBlocked, 0, 1, 1, 5.0f);
        blocked.attributes = {1};
        pak.parts = {fixtures::FlatMapPart(kMeSquare, 0, 2, 2), longPart, blocked};
        return fixtures::MakeCubePak(pak);
    }
    void SetUp() override {
        MapEditWorld::SetUp();
        ASSERT_EQ(parttest::ReadParts(g_HexMap, FixturePak()).back(), 1);
        // The part table's rows bound how many definitions a key look-up walks.
        mTables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kMeSquare, 0), fixtures::PartTableRow(kMeLong, 0),
                                              fixtures::PartTableRow(kMeBlocked, 0)},
            std::vector<std::vector<uint8_t>>{});
        // MapEditCategory.dat: rows 0-2 name the three keys, row 3 a key
        // without a definition.
        std::vector<fixtures::RowBytes> rows;
        for (uint16_t key : {kMeSquare, kMeLong, kMeBlocked, 99}) {
            fixtures::RowBytes row(74);
            row.u16(2, key);
            rows.push_back(row);
        }
        mCategories = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(
            gBindDataBase(&g_MapEditCategoryData, mCategories.data(), mCategories.size(), "MapEditCategory.dat"));
    }
    void TearDown() override {
        mTables.reset();
        g_MapEditCategoryData.mClear();
        MapEditWorld::TearDown();
    }
    static bool SameTerrain(const std::vector<uint8_t>& before) {
        return std::memcmp(before.data(), g_HexMap.m_cornerHeights, before.size()) == 0;
    }
    static std::vector<uint8_t> Terrain() {
        const auto* p = reinterpret_cast<const uint8_t*>(g_HexMap.m_cornerHeights);
        return std::vector<uint8_t>(p, p + sizeof g_HexMap.m_cornerHeights);
    }
    std::vector<uint8_t> mCategories;
    std::unique_ptr<parttest::PartTables> mTables;
};

// Parts that only touch are both placed; an overlap with any used slot (the
// target slot too) or a far edge passed refuses with nothing written. An
// edited map has no inner border: a part may reach the map's last cell.
TEST_F(MapEditParts, PlacingTestsOverlapsAndTheFarEdgesOnly) {
    ASSERT_EQ(gMapEditPlacePart(g_MapEdit, 0, kMeSquare, 0, 12, 0, 0), 1);
    const struct {
        const char* name;
        int32_t slot, x, z, rotation;
        int32_t expected;
    } cases[] = {
        {"touching along x", 1, 2, 0, 0, 1},
        {"touching along z", 2, 0, 2, 0, 1},
        {"one cell over a placed part", 3, 1, 1, 0, 0},
        {"over its own slot", 0, 1, 1, 0, 0},
        {"up to the far corner", 4, 18, 18, 0, 1},
        {"one cell past the far x edge", 5, 19, 10, 0, 0},
        {"one cell past the far z edge", 5, 10, 19, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const stcMapPartSlot before = g_HexMap.m_partSlots[c.slot];
        const std::vector<uint8_t> terrain = Terrain();
        EXPECT_EQ(gMapEditPlacePart(g_MapEdit, c.slot, kMeSquare, c.x, 30, c.z, c.rotation), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(std::memcmp(&before, &g_HexMap.m_partSlots[c.slot], sizeof before), 0) << "the slot untouched";
            EXPECT_TRUE(SameTerrain(terrain)) << "the terrain untouched";
        } else {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[c.slot];
            EXPECT_EQ(s.firstX, c.x);
            EXPECT_EQ(s.endZ, c.z + 2);
            EXPECT_EQ(s.base, 30);
            EXPECT_EQ(s.step, 12);
            EXPECT_EQ(s.record, 0);
            EXPECT_FLOAT_EQ(g_HexMap.mCorners(c.x, c.z).h[0], 18.0f) << "raised by height - 12";
        }
    }
}

// A definition of a damaged part file whose extents hold no cell (0 or
// below along either axis) places nothing, in any rotation, and leaves the
// slot and the terrain as they were.
TEST_F(MapEditParts, ADefinitionWithoutCellsPlacesNothing) {
    fixtures::CubePak pak;
    const struct {
        int32_t key;
        int16_t x, z;
    } parts[] = {{21, 0, 3}, {22, 3, 0}, {23, -2, 2}, {24, 2, -1}};
    for (const auto& part : parts) {
        fixtures::MapPartRecord record;
        record.id = part.key;
        record.extentX = part.x;
        record.extentZ = part.z;
        pak.parts.push_back(record);
    }
    parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak));
    const std::vector<uint8_t> terrain = Terrain();
    for (const auto& part : parts) {
        for (int32_t rotation : {0, 90}) {
            SCOPED_TRACE(part.key * 1000 + rotation);
            EXPECT_EQ(gMapEditPlacePart(g_MapEdit, 0, part.key, 4, 12, 4, rotation), 0);
            EXPECT_EQ(g_HexMap.m_partSlots[0].record, -1) << "the slot stays free";
            EXPECT_TRUE(SameTerrain(terrain));
        }
    }
    parttest::ReadParts(g_HexMap, FixturePak());
}

// A 3 x 5 part turned by 90 degrees covers 5 cells along x and 3 along z;
// its first source cell's corners (a, b, c, d) land as (c, a, d, b) on
// (x, z + 2); turned split and attribute bytes keep only "non-zero". A
// rotation that is no quarter turn takes the swapped extents and stamps
// nothing.
TEST_F(MapEditParts, ATurnedPartSwapsItsExtentsAndReordersItsCorners) {
    ASSERT_EQ(gMapEditPlacePart(g_MapEdit, 0, kMeLong, 2, 12, 3, 90), 1);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[0];
    EXPECT_EQ(s.endX - s.firstX, 5);
    EXPECT_EQ(s.endZ - s.firstZ, 3);
    const stcHexVertex& v = g_HexMap.mCorners(2, 5);
    EXPECT_FLOAT_EQ(v.h[0], 0.5f);
    EXPECT_FLOAT_EQ(v.h[1], 0.0f);
    EXPECT_FLOAT_EQ(v.h[2], 0.75f);
    EXPECT_FLOAT_EQ(v.h[3], 0.25f);
    EXPECT_EQ(g_HexMap.m_splitGrid[clsHexMap::mCellIndex(2, 5)], 1);
    EXPECT_EQ(g_HexMap.mGetCellAttr(6, 3), 1);

    g_HexMap.mResetPartSlots();
    ASSERT_EQ(gMapEditPlacePart(g_MapEdit, 0, kMeLong, 10, 12, 10, 0), 1);
    EXPECT_EQ(g_HexMap.m_splitGrid[clsHexMap::mCellIndex(10, 10)], 7) << "unturned, the split byte stays";
    EXPECT_EQ(g_HexMap.mGetCellAttr(12, 14), 3);

    g_HexMap.mResetPartSlots();
    const std::vector<uint8_t> terrain = Terrain();
    ASSERT_EQ(gMapEditPlacePart(g_MapEdit, 0, kMeLong, 0, 12, 14, 45), 1);
    EXPECT_EQ(g_HexMap.m_partSlots[0].endX, 5);
    EXPECT_TRUE(SameTerrain(terrain));
}

// Every stamp clears the corner values of each blocked cell of the whole
// map in both corner grids, wherever the part lies; a re-stamp at a new
// height starts again from the definition.
TEST_F(MapEditParts, AStampFlattensEveryBlockedCellAndReStampsFromTheDefinition) {
    const int32_t far = clsHexMap::mCellIndex(15, 15);
    g_HexMap.m_cellAttr[far] = 1;
    g_HexMap.m_cornerHeights[far] = {{4.0f, 4.0f, 4.0f, 4.0f}};
    g_HexMap.m_builtCornerHeights[far] = {{4.0f, 4.0f, 4.0f, 4.0f}};
    ASSERT_EQ(gMapEditPlacePart(g_MapEdit, 0, kMeBlocked, 1, 30, 1, 0), 1);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(g_HexMap.m_cornerHeights[far].h[k], 0.0f);
        EXPECT_FLOAT_EQ(g_HexMap.m_builtCornerHeights[far].h[k], 0.0f);
        EXPECT_FLOAT_EQ(g_HexMap.mCorners(1, 1).h[k], 0.0f) << "the part's own blocked cell";
    }

    ASSERT_EQ(gMapEditPlacePart(g_MapEdit, 1, kMeSquare, 5, 30, 5, 0), 1);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(5, 5).h[0], 18.0f);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[1];
    gStampMapPart(g_MapEdit, g_HexMap.mPartRecord(s.record), s.firstX, 20, s.firstZ, 2, 2, s.rotation);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(5, 5).h[0], 8.0f) << "the offset is not added twice";
}

// The stored parts' road: each row's part goes into the next slot with its
// top at height + 12 and its rotation; the answer is its definition index.
// A row past the table or of a key without a definition places nothing.
TEST_F(MapEditParts, FindingAStoredPartPlacesItIntoTheNextSlot) {
    g_HexMap.m_partMeshCount = 0;
    EXPECT_EQ(gMapEditFindPart(g_MapEdit, 1, 2, 24, 3, 90), 1);
    EXPECT_EQ(gMapEditFindPart(g_MapEdit, 0, 10, 12, 10, 0), 0);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 2);
    EXPECT_EQ(g_HexMap.m_partSlots[0].step, 36);
    EXPECT_EQ(g_HexMap.m_partSlots[0].rotation, 90);
    EXPECT_EQ(g_HexMap.m_partSlots[0].endX, 7);
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstX, 10);
    EXPECT_EQ(g_HexMap.m_partSlots[1].step, 24);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(10, 10).h[0], 0.0f);

    for (int32_t row : {3, 4, -1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(gMapEditFindPart(g_MapEdit, row, 14, 12, 14, 0), -1);
        EXPECT_EQ(g_HexMap.m_partMeshCount, 2);
        EXPECT_EQ(g_HexMap.m_partSlots[2].record, -1);
    }
}

// With no part data loaded nothing can be placed.
TEST_F(MapEditWorld, WithoutDefinitionsNothingIsPlaced) {
    EXPECT_EQ(gMapEditPlacePart(g_MapEdit, 0, kMeSquare, 0, 12, 0, 0), 0);
    EXPECT_EQ(g_HexMap.m_partSlots[0].record, -1);
}

// Cells below 0, and a key no definition carries while entry 0 is empty,
// are refused with nothing written; with entry 0 present the unknown key
// takes entry 0. No slot ever holds definition index -1 as a placed part.
TEST_F(MapEditParts, NegativeCellsAndMissingDefinitionsAreRefused) {
    const struct {
        const char* name;
        int32_t key, x, z;
        bool emptyEntry0;
        int32_t expected, record;
    } cases[] = {
        {"x below 0", kMeSquare, -1, 4, false, 0, -1},
        {"z below 0", kMeSquare, 4, -2, false, 0, -1},
        {"both below 0, turned", kMeLong, -3, -3, false, 0, -1},
        {"an unknown key takes entry 0", 99, 4, 4, false, 1, 0},
        {"an unknown key without entry 0", 99, 4, 4, true, 0, -1},
        {"a known key without entry 0", kMeLong, 4, 4, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_HexMap.mResetPartSlots();
        const uint8_t* entry0 = g_HexMap.m_partRecords[0];
        if (c.emptyEntry0) g_HexMap.m_partRecords[0] = nullptr;
        const std::vector<uint8_t> terrain = Terrain();
        EXPECT_EQ(gMapEditPlacePart(g_MapEdit, 2, c.key, c.x, 24, c.z, c.key == kMeLong ? 90 : 0), c.expected);
        EXPECT_EQ(g_HexMap.m_partSlots[2].record, c.record);
        if (c.expected == 0) {
            EXPECT_TRUE(SameTerrain(terrain));
        }
        g_HexMap.m_partRecords[0] = entry0;
    }
}

// The extents of a definition by its key; -1 for a key none carries.
TEST_F(MapEditParts, PartSizesAreThoseOfTheDefinitionWithTheKey) {
    EXPECT_EQ(gMapEditPartSizeX(g_MapEdit, kMeLong), 3);
    EXPECT_EQ(gMapEditPartSizeZ(g_MapEdit, kMeLong), 5);
    EXPECT_EQ(gMapEditPartSizeX(g_MapEdit, 99), -1);
    EXPECT_EQ(gMapEditPartSizeZ(g_MapEdit, 99), -1);
}

// The cursor part's preview: its model built into 3D row 16 from the part
// models' source row, turned by the angle; at a raise of 24 the wall feet
// reach 36 in a row of vertex kind 2 and stay at 12 in the others.
class CursorPartPreview : public MapEditParts {
protected:
    static constexpr int32_t kSourceRow = 10;
    static constexpr int32_t kPreviewRow = 16;
    void SetUp() override {
        MapEditParts::SetUp();
        tovCreateTexturePool();
        manager = std::make_unique<clsTov3DManager>();
        manager->mInit(nullptr, 0);
        editor = std::make_unique<clsMapEdit>();
    }
    void TearDown() override {
        editor.reset();
        manager.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        MapEditParts::TearDown();
    }
    // A source row of three one-triangle models; vertex 0 of each a wall
    // foot of either kind (y -1 or 1), vertex 1 not (y 0).
    void SourceRow(uint32_t version) {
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
            const float foot = version == 1 ? 1.0f : -1.0f;
            for (float y : {foot, 0.0f, foot}) {
                fixtures::ObfVertex vertex;
                vertex.position[1] = y;
                spec.vertices.push_back(vertex);
            }
        }
        file = fixtures::WriteObf(spec);
        ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), kSourceRow));
    }
    static std::pair<float, float> PreviewVertex(int32_t i) {
        const stcObfFile* row = tovGetObjectFileRow(kPreviewRow);
        const bool kind2 = row->version != 1;
        const auto* at = static_cast<const uint8_t*>(row->convertedData) + i * (kind2 ? 40 : 28);
        float y, v;
        std::memcpy(&y, at + 4, 4);
        std::memcpy(&v, at + (kind2 ? 36 : 24), 4);
        return {y, v};
    }
    std::unique_ptr<clsTov3DManager> manager;
    std::unique_ptr<clsMapEdit> editor;
    std::vector<uint8_t> file;
};

TEST_F(CursorPartPreview, TheFeetFollowTheRaiseInVertexKindTwoOnly) {
    const struct {
        const char* name;
        uint32_t version;
        float foot, v;
    } cases[] = {{"vertex kind 2", 2, 36.0f, -3.0f}, {"vertex kind 1", 1, 12.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SourceRow(c.version));
        editor->mCursorPartRow = 1;  // key kMeLong: definition 1
        editor->mCursorPartRaise = 24;
        editor->mRecord.textureId = 359;
        editor->mSetupCursorPart(270);
        ASSERT_NE(tovGetObjectFileRow(kPreviewRow), nullptr);
        EXPECT_FLOAT_EQ(PreviewVertex(0).first, c.foot);
        EXPECT_FLOAT_EQ(PreviewVertex(0).second, c.v);
        EXPECT_FLOAT_EQ(PreviewVertex(1).first, 0.0f) << "no foot";
        EXPECT_FLOAT_EQ(editor->mCursorPartMesh.mRotation[1], 270.0f / 57.295776f);
        EXPECT_EQ(editor->mCursorPartMesh.mTextures, &g_HexMap.m_partTextures[29][2]);
        EXPECT_EQ(editor->mCursorPartAngle, 270);
        tovUnloadObjectRow(kPreviewRow);
        tovUnloadObjectRow(kSourceRow);
    }
    // A row whose key has no definition leaves the preview as it was.
    editor->mCursorPartAngle = 5;
    editor->mCursorPartRow = 3;
    editor->mSetupCursorPart(90);
    EXPECT_EQ(editor->mCursorPartAngle, 5);
}

// ---- lifting what stands on changed cells

// Placed pieces as battle units (the last units of the battle's array).
class MapEditLifting : public ::testing::Test {
protected:
    void SetUp() override { editor = std::make_unique<clsMapEdit>(); }
    void TearDown() override {
        for (clsCharacter* unit : used) {
            unit->mRecord = nullptr;
            unit->mActive = 0;
        }
    }
    clsCharacter* Unit(int32_t cx, int32_t cz, int32_t level) {
        records.push_back(std::make_unique<stcCharaRecord>());
        records.back()->level = static_cast<int16_t>(20 + level);
        clsCharacter* unit = &g_BattleUnits[kBattleUnitCount - 1 - static_cast<int32_t>(used.size())];
        used.push_back(unit);
        unit->mActive = 1;
        unit->mRecord = records.back().get();
        unit->mPos[0] = static_cast<float>(cx * 12 + 6);
        unit->mPos[1] = static_cast<float>(-12 * level);
        unit->mPos[2] = static_cast<float>(cz * 12 + 6);
        unit->mPlacement = {};
        unit->mPlacement.pileLevel = static_cast<uint8_t>(level);
        unit->mFacing = static_cast<int16_t>(90 * (level % 4));
        return unit;
    }
    void AddCharacter(clsCharacter* u) { editor->mCharacters[editor->mCharacterCount++] = u; }
    void AddGeoSymbol(clsCharacter* u) { editor->mGeoSymbols[editor->mGeoSymbolCount++] = u; }
    void AddObject(clsCharacter* u, int32_t kind) {
        editor->mObjectKinds[editor->mObjectCount] = kind;
        editor->mObjects[editor->mObjectCount++] = u;
    }
    std::unique_ptr<clsMapEdit> editor;
    std::vector<std::unique_ptr<stcCharaRecord>> records;
    std::vector<clsCharacter*> used;
};

// A character (level 0), a geo symbol (1) and an object (2) on one cell are
// lifted bottom first; with filter 1 a marked geo symbol stays on the map,
// with filter 2 only the marked one goes. Units of other cells stay.
TEST_F(MapEditLifting, ACellIsLiftedBottomFirstByItsMarks) {
    const struct {
        const char* name;
        int32_t filter;
        std::vector<int32_t> kinds;
        int32_t geoLeft;
    } cases[] = {
        {"every mark", 0, {0, 2, 1}, 0},
        {"unmarked only", 1, {0, 1}, 1},
        {"marked only", 2, {2}, 0},
        {"an unknown filter", 3, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor = std::make_unique<clsMapEdit>();
        AddObject(Unit(3, 4, 2), 17);
        AddGeoSymbol(Unit(3, 4, 1));
        AddCharacter(Unit(3, 4, 0));
        AddCharacter(Unit(5, 4, 0));
        editor->mGeoSymbols[0]->mObjectVariant = 6;
        editor->mGeoSymbols[0]->mStateParam = 2;
        editor->mMarkArea(3, 4, 4, 5, 0);
        editor->mPieceMarks[kMapEditCharacters] = 1;  // the geo symbol marked
        stcCellStack stack;
        EXPECT_EQ(editor->mTakeCellStack(3, 4, &stack, c.filter), static_cast<int32_t>(c.kinds.size()));
        for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(stack.mEntries[i].mKind, c.kinds[i]) << i;
        EXPECT_FLOAT_EQ(stack.mX, 42.0f);
        EXPECT_FLOAT_EQ(stack.mZ, 54.0f);
        EXPECT_EQ(editor->mGeoSymbolCount, c.geoLeft);
        EXPECT_EQ(editor->mCharacters[editor->mCharacterCount - 1]->mPos[0], 66.0f) << "the other cell's unit stays";
        if (c.filter == 0) {
            EXPECT_EQ(stack.mEntries[1].mValues[2], 5) << "the geo effect";
            EXPECT_EQ(stack.mEntries[1].mValues[3], 21) << "its record's level";
            EXPECT_EQ(stack.mEntries[1].mValues[4], 2);
            EXPECT_EQ(stack.mEntries[2].mValues[1], 17) << "the object's stock kind";
            EXPECT_EQ(stack.mEntries[2].mValues[0], 180);
            EXPECT_EQ(editor->mObjectCount, 0);
        }
        TearDown();
        used.clear();
    }
}

// A stack holds ten units: past them the others stay standing, and the
// stacks of a rectangle are kept one per cell, later lifts appended.
TEST_F(MapEditLifting, AFullStackLeavesTheRestStandingAndAreasKeepOneStackACell) {
    for (int32_t level = 0; level < 12; ++level) AddObject(Unit(2, 2, level), level);
    stcCellStack stack;
    EXPECT_EQ(editor->mTakeCellStack(2, 2, &stack, 0), kCellStackCapacity);
    EXPECT_EQ(editor->mObjectCount, 2);
    for (int32_t i = 0; i < kCellStackCapacity; ++i) EXPECT_EQ(stack.mEntries[i].mValues[1], i);
    EXPECT_EQ(editor->mObjectKinds[0], 10) << "the kinds close up with their objects";

    editor = std::make_unique<clsMapEdit>();
    AddCharacter(Unit(6, 6, 0));
    AddCharacter(Unit(7, 6, 0));
    editor->mTakeAreaStacks(6, 6, 8, 8, 0);
    ASSERT_EQ(editor->mCellStacks.size(), 2u);
    AddGeoSymbol(Unit(6, 6, 1));
    editor->mTakeAreaStacks(6, 6, 7, 7, 0);
    ASSERT_EQ(editor->mCellStacks.size(), 2u) << "lifted into the stack kept for the cell";
    EXPECT_EQ(editor->mCellStacks[0].mCount, 2);
    EXPECT_EQ(editor->mCellStacks[0].mEntries[1].mKind, 2);
}

// The marks of the pieces inside a rectangle change, those outside stay.
TEST_F(MapEditLifting, MarkingAnAreaSetsThePiecesInsideIt) {
    AddCharacter(Unit(1, 1, 0));
    AddCharacter(Unit(4, 1, 0));
    AddGeoSymbol(Unit(2, 3, 0));
    AddObject(Unit(3, 3, 0), 0);
    editor->mMarkArea(1, 1, 4, 4, 7);
    EXPECT_EQ(editor->mPieceMarks[0], 7u);
    EXPECT_EQ(editor->mPieceMarks[1], 0u) << "x 4 is the exclusive end";
    EXPECT_EQ(editor->mPieceMarks[kMapEditCharacters], 7u);
    EXPECT_EQ(editor->mPieceMarks[kMapEditCharacters + kMapEditGeoSymbols], 7u);

    editor->mAddPartRect(0, 0, 3, 3);
    editor->mAddPartRect(2, 2, 5, 5);
    editor->mSetPartRectFlag(2, 2, 0);
    EXPECT_EQ(editor->mPartRects[4][0], 0) << "the first rectangle holding the cell";
    EXPECT_EQ(editor->mPartRects[4][1], 1);
    editor->mSetPartRectFlag(9, 9, 0);
    EXPECT_EQ(editor->mPartRects[4][1], 1);
}

}  // namespace map_edit_test

