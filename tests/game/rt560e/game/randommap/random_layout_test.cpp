// The random floor layout over a tiny part set: parts 1 (type 1), 9 and 16
// (type 9), a centre part (type 5), a first part (type 6) and a special
// room with its second layer (types 100 and 101), with two route groups.

#include "game/rt560e/game/randommap/random_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_parts.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/game/hexmap/map_part_member.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using game_test::ScopedRandScript;

// A clock that stands still, so the time mixed into the draws is the same on every run.
int64_t FixedClock() { return 123456; }

// Scene with the tiny part set read into the global map and the part and route tables bound. The
// tests set the level, flags or event areas and then build.
class RandomLayout : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_HexMap.mInit();
        // Kept because one test seeds the generator itself; TearDown puts this state back for the
        // tests that follow.
        savedRand = gGetRandState();
        gSetRandClock(FixedClock);
        loadParts(0);
        // The empty braces become a null function pointer, so both route groups start out alike.
        bindTables({});
    }
    // Undoes every global a test here may have changed, among them the encounter variant, which
    // the build reads and only one test sets.
    void TearDown() override {
        tables.reset();
        g_HexMap.mReleasePartTextures();
        g_HexMap.mInit();
        gSetRandClock(nullptr);
        gSetRandState(savedRand);
        g_LayoutEncounterVariant = 0;
        gClearGameFlags();
        g_GameWork.randomFloorLevel = 0;
    }
    // The parts, every cell of attribute `attribute`.
    void loadParts(uint8_t attribute) {
        // Writes the parts into a member in memory and reads it into the map. It can be called
        // again within a test to swap the set for one with another attribute.
        fixtures::CubePak pak;
        const struct {
            int32_t id;
            uint16_t type;
            int16_t pw, pd;
        } parts[] = {{1, 1, 2, 2}, {9, 0, 3, 2}, {16, 0, 2, 2}, {5, 0, 4, 4}, {6, 0, 3, 3}, {100, 0, 6, 6}, {101, 0, 6, 6}};
        for (const auto& p : parts) {
            // Apart from part 1 the records carry type 0 here. The types the layout asks for, such
            // as 9 or 100, come from the rows in bindTables.
            fixtures::MapPartRecord r = fixtures::FlatMapPart(p.id, p.type, p.pw, p.pd);
            // One attribute for each cell of the part's own grid: part 9 is 3 by 2 and gets six.
            r.attributes.assign(size_t(p.pw) * size_t(p.pd), attribute);
            pak.parts.push_back(r);
        }
        // A second call would otherwise read new parts over those whose textures are still held.
        g_HexMap.mReleasePartTextures();
        // The last answer of the reading steps is 1 when the member was read to its end; a
        // negative one means a step failed.
        ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
    }
    // Group 0 (levels 1-10): records 0 and 1; group 1 (11 and on): records
    // 3 and 4. `change` edits every record of group 1.
    void bindTables(void (*change)(fixtures::RouteFields&)) {
        // The route records lie in one flat list in which a record of column -1 closes a group.
        // The closing record takes index 2, which is why group 1 begins at 3.
        std::vector<std::vector<uint8_t>> routes;
        fixtures::RouteFields r;
        r.column = 0;
        r.baseWidth = 20;
        r.baseDepth = 20;
        r.heightRange = 12;
        r.weight = 1;
        routes.push_back(fixtures::RouteRecord(r).bytes());
        routes.push_back(fixtures::RouteRecord(r).bytes());
        routes.push_back(fixtures::RouteRecord(-1).bytes());
        // The change is made to a copy, so group 0 keeps its values whatever a test does to group
        // 1.
        fixtures::RouteFields g1 = r;
        if (change != nullptr) change(g1);
        routes.push_back(fixtures::RouteRecord(g1).bytes());
        routes.push_back(fixtures::RouteRecord(g1).bytes());
        routes.push_back(fixtures::RouteRecord(-1).bytes());
        // The old tables must go first. Assigning directly would build the new object, which binds
        // its data, and then destroy the old one, whose destructor clears the very tables just
        // bound.
        tables.reset();
        tables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{
                fixtures::PartTableRow(1, 1, {1}), fixtures::PartTableRow(9, 9, {4}), fixtures::PartTableRow(16, 9, {1}),
                fixtures::PartTableRow(5, 5), fixtures::PartTableRow(6, 6), fixtures::PartTableRow(100, 100),
                fixtures::PartTableRow(101, 101)},
            routes);
    }
    stcRandState savedRand{};
    std::unique_ptr<parttest::PartTables> tables;
};

// Level 19 falls in group 1. With every draw scripted to 0 the build has one possible outcome, so
// exact cells can be compared.
TEST_F(RandomLayout, LevelNineteenBuildsTheRoomWithItsSecondLayer) {
    g_GameWork.randomFloorLevel = 19;
    // Route 0 of its group, no count or size ranges, category 0, room 100,
    // the only part of type 100.
    ScopedRandScript rand({0, 0, 0, 0, 0, 0, 0});
    const int32_t parts = gBuildRandomLayout(&g_HexMap);
    ASSERT_GT(parts, 2);
    EXPECT_EQ(g_LayoutRoomType, 100);
    // The floor set-up's start marker finds the room by the part id kept
    // in the floor's values.
    EXPECT_GE(g_HexMap.mFindPartIndex(g_RandomFloorInfo.mLayoutPartId), 0);
    EXPECT_GT(g_HexMap.mGetPartExtentX(g_RandomFloorInfo.mLayoutPartId), 0);
    EXPECT_GT(g_HexMap.mGetPartExtentZ(g_RandomFloorInfo.mLayoutPartId), 0);
    EXPECT_EQ(g_HexMap.m_width, 68);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, 27);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstZ, 27);
    // The second layer takes the slot after the room and starts on the same cell, so the two lie
    // over each other.
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstX, 27);
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstZ, 27);
    // Slots name a part by its place in the loaded set and not by its id: counting from 0, part
    // 100 is the sixth in loadParts and so 5, and part 101 is 6.
    EXPECT_EQ(g_HexMap.m_partSlots[0].record, 5);
    EXPECT_EQ(g_HexMap.m_partSlots[1].record, 6);
    EXPECT_EQ(g_HexMap.m_floorValues[1], 30);
    EXPECT_EQ(g_HexMap.m_floorValues[2], 30);
    // Slots 2 to 5 take part 1 at the room's corners.
    EXPECT_EQ(g_HexMap.m_partSlots[2].firstX, 23);
    EXPECT_EQ(g_HexMap.m_partSlots[5].firstX, 42);
    // The build's answer and the map's own count of placed parts must agree.
    EXPECT_EQ(g_HexMap.m_partMeshCount, parts);
}

// Finds the mode from the outside, by the ranges the build asks the random generator for. Mode 1
// draws a variant out of 3 before the category out of 100, while mode 0 goes straight to the
// category.
TEST_F(RandomLayout, TheModeFollowsTheFlagsAndTheLevel) {
    const struct {
        const char* name;
        int32_t level;
        std::vector<int32_t> flags;
        std::vector<int32_t> firstRanges;  // after the route, count and size draws
    } cases[] = {
        {"level 14: mode 1, the variant then the category", 14, {}, {3, 100}},
        {"level 14 under 3433: mode 0, the category", 14, {3433}, {100}},
        {"level 12: mode 0", 12, {}, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Flag 3433 from the second case would otherwise still hold in the third.
        gClearGameFlags();
        for (int32_t f : c.flags) gPutGameFlag(f, 1);
        g_GameWork.randomFloorLevel = static_cast<int16_t>(c.level);
        // Made anew for each case, so Asked() starts empty and index 0 is the route draw.
        ScopedRandScript rand;
        gBuildRandomLayout(&g_HexMap);
        const std::vector<int32_t> asked = rand.Asked();
        // Stops the test when too few draws were made, as the slice below would run past the end.
        // With two expected ranges at least six are needed.
        ASSERT_GE(asked.size(), 4u + c.firstRanges.size());
        // Two records of weight 1 each count twice: 4.
        EXPECT_EQ(asked[0], 4);
        // Skips the first four draws, the route and then the count and sizes, and compares only as
        // many as the case lists.
        EXPECT_EQ(std::vector<int32_t>(asked.begin() + 4, asked.begin() + 4 + long(c.firstRanges.size())), c.firstRanges);
    }
}

TEST_F(RandomLayout, BuildsThatAnswerZero) {
    // The encounter mode with its variant 2 places nothing.
    gPutGameFlag(3437, 1);
    g_LayoutEncounterVariant = 2;
    g_GameWork.randomFloorLevel = 12;
    EXPECT_EQ(gBuildRandomLayout(&g_HexMap), 0);
    gClearGameFlags();
    // A group none of whose records accepts the mode answers at once.
    bindTables([](fixtures::RouteFields& r) { r.mode1 = 0; });
    // Level 14 without flags is mode 1, which the records of group 1 have just been set to refuse.
    g_GameWork.randomFloorLevel = 14;
    ScopedRandScript rand;
    EXPECT_EQ(gBuildRandomLayout(&g_HexMap), 0);
    // No draw at all shows that the build gave up before choosing a route, not after a failed
    // layout.
    EXPECT_TRUE(rand.Asked().empty());
}

TEST_F(RandomLayout, AnEnclosedEventAreaThrowsTheLayoutAway) {
    // Every cell now has attribute 1, so no cell around an event area can count as open, and the
    // finished layout is given up with 0.
    loadParts(1);
    g_GameWork.randomFloorLevel = 12;
    g_HexMap.m_eventAreaSwitch = 1;
    g_HexMap.m_eventAreaCount = 1;
    EXPECT_EQ(gBuildRandomLayout(&g_HexMap), 0);
}

TEST_F(RandomLayout, OverManySeedsPartsStayInsideAndAreasOpen) {
    for (int32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        stcRandState state = savedRand;
        // The seeds are spread out by the factor, and the added 1 keeps the state from being 0 for
        // seed 0.
        state.clockState = uint64_t(seed) * 7919u + 1u;
        gSetRandState(state);
        // Runs through levels 1 to 20 twice, so both route groups are used. Odd seeds switch the
        // event areas on and get one or three of them: seed 7 gives level 8 with three areas.
        g_GameWork.randomFloorLevel = static_cast<int16_t>(1 + seed % 20);
        g_HexMap.m_eventAreaSwitch = seed % 2;
        g_HexMap.m_eventAreaCount = static_cast<int16_t>(seed % 4);
        const int32_t parts = gBuildRandomLayout(&g_HexMap);
        for (int32_t i = 0; i < parts; ++i) {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
            EXPECT_GE(s.firstX, 0);
            EXPECT_GE(s.firstZ, 0);
            // The end may equal the cell count, as it does for a part that reaches the far edge.
            EXPECT_LE(s.endX, kHexMapCells);
            EXPECT_LE(s.endZ, kHexMapCells);
        }
        // A layout given up with 0 has no areas worth checking.
        if (parts == 0 || g_HexMap.m_eventAreaSwitch == 0) continue;
        for (int32_t k = 0; k < g_HexMap.m_eventAreaCount; ++k) {
            const stcEventArea& a = g_HexMap.m_eventAreas[k];
            bool open = false;
            // Walks the area and a border one cell wide. For x 10 and width 4 that is columns 9 to
            // 14, of which 9 and 14 belong to the border.
            for (int32_t cx = a.x - 1; cx <= a.x + a.width && !open; ++cx)
                for (int32_t cz = a.z - 1; cz <= a.z + a.depth && !open; ++cz) {
                    const bool ring = cx == a.x - 1 || cx == a.x + a.width || cz == a.z - 1 || cz == a.z + a.depth;
                    // One border cell with attribute 0 that is not closed is enough as a way in;
                    // finding it ends both loops.
                    open = ring && g_HexMap.mGetCellAttr(cx, cz) == 0 &&
                           g_HexMap.m_cellClosed[clsHexMap::mCellIndex(cx, cz)] == 0;
                }
            EXPECT_TRUE(open) << "area " << k;
        }
    }
}

}  // namespace
