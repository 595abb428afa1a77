// The random floor layout over the tiny part set (tiny_part_set.h).

#include "game/rt560e/field/randommap/random_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_parts.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/mapedit/map_edit.h"
#include "game/rt560e/field/randommap/item_symbols.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/item_symbol_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"
#include "tests/game/rt560e/field/randommap/tiny_part_set.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using game_test::ScopedRandScript;

// Runs gBuildRandomLayout on the global g_HexMap and checks what it leaves there: floor size, part
// slots, event areas, symbols and seen flags. Its inputs are global too, namely the game flags,
// the floor level, the start floor in g_ItemWorldItem.tail[0] and the event area fields, so a test
// sets them before it builds. Random draws come from a script, whose Asked list gives the range of
// each draw in order, or from a seeded state. The fixture binds the tables first and restores
// shared state afterwards.
int64_t FixedClock() { return 123456; }

class RandomLayout : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_HexMap.mInit();
        savedRand = gGetRandState();
        gSetRandClock(FixedClock);
        loadParts(0);
        bindTables({});
    }
    void TearDown() override {
        tables.reset();
        g_HexMap.mReleasePartTextures();
        g_HexMap.mInit();
        gSetRandClock(nullptr);
        gSetRandState(savedRand);
        g_PirateKindByte = 0;
        g_LayoutCursorHook = nullptr;
        g_GameWork.g_ItemWorldItem.tail[0] = 0;
        gClearGameFlags();
        g_GameWork.randomFloorLevel = 0;
    }
    // An ASSERT in a void helper returns only from the helper, so after a failed read the test is
    // marked failed but still runs on.
    void loadParts(uint8_t attribute) { ASSERT_TRUE(tinyparts::LoadTinyParts(attribute)); }
    // The old tables must go before the new ones are built: a plain assignment would construct the
    // new binding and only then destroy the old object, whose teardown could undo it. A null
    // change, as SetUp passes with {}, leaves the records as they are.
    void bindTables(void (*change)(fixtures::RouteFields&)) {
        tables.reset();
        tables = tinyparts::BindTinyTables(change);
    }
    stcRandState savedRand{};
    std::unique_ptr<parttest::PartTables> tables;
};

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
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstX, 27);
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstZ, 27);
    // A record is the zero-based row in the tiny part table: parts 100 and 101 are its sixth and
    // seventh rows.
    EXPECT_EQ(g_HexMap.m_partSlots[0].record, 5);
    EXPECT_EQ(g_HexMap.m_partSlots[1].record, 6);
    // Matches the room's centre: start 27 plus half of its 6 cells is 30, in x and in z.
    EXPECT_EQ(g_HexMap.m_floorValues[1], 30);
    EXPECT_EQ(g_HexMap.m_floorValues[2], 30);
    // Slots 2 to 5 take part 1 at the room's corners.
    EXPECT_EQ(g_HexMap.m_partSlots[2].firstX, 23);
    EXPECT_EQ(g_HexMap.m_partSlots[5].firstX, 42);
    EXPECT_EQ(g_HexMap.m_partMeshCount, parts);
}

// Tells the modes apart by the ranges asked after the four opening draws (route, part count, two
// size ranges). Mode 1 draws a variant from 3 before the category from 100, while mode 0 goes
// straight to the category.
TEST_F(RandomLayout, TheModeFollowsTheFlagsAndTheLevel) {
    const struct {
        const char* name;
        int32_t level;
        std::vector<int32_t> flags;
        std::vector<int32_t> firstRanges;  // after the route, count and size draws
    } cases[] = {
        {"level 14: mode 1, the variant then the category", 14, {}, {3, 100}},
        // Floors cleared 14 - 10: no survival roll before the route.
        {"level 14 under 3433: mode 0, the category", 14, {3433}, {100}},
        {"level 12: mode 0", 12, {}, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        for (int32_t f : c.flags) gPutGameFlag(f, 1);
        g_GameWork.randomFloorLevel = static_cast<int16_t>(c.level);
        // With start floor 10 these levels count as 4 or 2 floors cleared. At ten cleared floors,
        // flag 3433 would put a survival roll in front and shift every index below by one.
        g_GameWork.g_ItemWorldItem.tail[0] = 10;
        ScopedRandScript rand;
        gBuildRandomLayout(&g_HexMap);
        const std::vector<int32_t> asked = rand.Asked();
        ASSERT_GE(asked.size(), 4u + c.firstRanges.size());
        // Two records of weight 1 each count twice: 4.
        EXPECT_EQ(asked[0], 4);
        EXPECT_EQ(std::vector<int32_t>(asked.begin() + 4, asked.begin() + 4 + long(c.firstRanges.size())), c.firstRanges);
    }
}

TEST_F(RandomLayout, BuildsThatAnswerZero) {
    // The encounter mode with its variant 2 places nothing.
    gPutGameFlag(3437, 1);
    g_PirateKindByte = 2;
    g_GameWork.randomFloorLevel = 12;
    EXPECT_EQ(gBuildRandomLayout(&g_HexMap), 0);
    gClearGameFlags();
    // A group none of whose records accepts the mode answers at once.
    bindTables([](fixtures::RouteFields& r) { r.mode1 = 0; });
    // Level 14 means mode 1 and the route group for levels from 11 up, and both of its records
    // were just edited to refuse that mode. With nothing to choose from, not even the route draw
    // is made.
    g_GameWork.randomFloorLevel = 14;
    ScopedRandScript rand;
    EXPECT_EQ(gBuildRandomLayout(&g_HexMap), 0);
    EXPECT_TRUE(rand.Asked().empty());
}

TEST_F(RandomLayout, AnEnclosedEventAreaThrowsTheLayoutAway) {
    loadParts(1);
    g_GameWork.randomFloorLevel = 12;
    g_HexMap.m_eventAreaSwitch = 1;
    g_HexMap.m_eventAreaCount = 1;
    EXPECT_EQ(gBuildRandomLayout(&g_HexMap), 0);
}

// A base of 20 plus 48 border cells, 24 on each side, gives 68, while mode 7 is 80 x 80 whatever
// the base. Without a size range the seed can change the parts but not the size.
TEST_F(RandomLayout, TheFloorSizeIsTheRoutesBasePlusTheBorderAndEightyInModeSeven) {
    // The tiny routes: base 20 x 20 with no size range.
    const struct {
        const char* name;
        int32_t level;
        std::vector<int32_t> flags;
        int32_t width, height;
    } cases[] = {
        {"mode 0", 12, {}, 68, 68},
        {"mode 1", 14, {}, 68, 68},
        {"mode 2", 19, {}, 68, 68},
        {"mode 7", 12, {3413}, 80, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        for (int32_t f : c.flags) gPutGameFlag(f, 1);
        g_GameWork.randomFloorLevel = static_cast<int16_t>(c.level);
        g_GameWork.g_ItemWorldItem.tail[0] = 10;
        game_test::SeededRand seeded(3);
        EXPECT_GT(gBuildRandomLayout(&g_HexMap), 0);
        EXPECT_EQ(g_HexMap.m_width, c.width);
        EXPECT_EQ(g_HexMap.m_height, c.height);
    }
}

TEST_F(RandomLayout, TheEdgeCategoryPutsPartOneAgainstTheNearAndFarSides) {
    // Mode 0: the draws before the category are the route, the part count
    // and the two size ranges. Edge parts are part 1 (row 0) at z = 23 and
    // z = height - 25, where no part of the inner area can start. An edge
    // slot may fail its twelve attempts, so each side is looked for over a
    // few seeds.
    const struct {
        const char* name;
        // The rolls sit on category borders: 49 is the last of category 0, 50 the first of 1, 89
        // the last of 2 and 90 the first of 3.
        int32_t roll;
        bool nearSide, farSide;
    } cases[] = {
        {"category 0 (roll 49): none", 49, false, false},
        {"category 1 (roll 50): the near side", 50, true, false},
        {"category 2 (roll 89): the far side", 89, false, true},
        {"category 3 (roll 90): both", 90, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool nearSide = false, farSide = false;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(seed);
            game_test::SeededRand seeded(seed);
            g_GameWork.randomFloorLevel = 12;
            g_GameWork.g_ItemWorldItem.tail[0] = 10;
            ScopedRandScript rand({0, 0, 0, 0, c.roll});
            const int32_t parts = gBuildRandomLayout(&g_HexMap);
            ASSERT_GT(parts, 0);
            // Confirms that the scripted roll really met the category draw. A draw added before it
            // would use up the roll for something else.
            ASSERT_EQ(rand.Asked().at(4), 100);
            const int32_t h = g_HexMap.m_height;
            for (int32_t k = 0; k < parts; ++k) {
                const stcMapPartSlot& slot = g_HexMap.m_partSlots[k];
                // With height 68 the far row is 43: a part 2 cells deep would end at 45 there,
                // past the inner area's end at 44. Row 23 lies one before its start at 24. Other
                // rows say nothing about edges and are passed over.
                if (slot.firstZ != 23 && slot.firstZ != h - 25) continue;
                EXPECT_EQ(g_HexMap.m_meshIds[k], 0) << "part 1 at slot " << k;
                (slot.firstZ == 23 ? nearSide : farSide) = true;
            }
        }
        EXPECT_EQ(nearSide, c.nearSide);
        EXPECT_EQ(farSide, c.farSide);
    }
}

TEST_F(RandomLayout, ModeOneSlotsFollowTheBlocksOfTheirVariant) {
    // A 32 x 32 inner area: blocks of 7 x 7 cells. Every slot places part 1
    // (2 x 2, never turned) without jitter, the k-th slot of a block at
    // (2 (k % 3), 2 (k / 3)) within it, so no two parts meet and slot i is
    // part i. Variant 0 with L = 89: nine slots per list entry.
    bindTables([](fixtures::RouteFields& r) {
        r.baseWidth = 32;
        r.baseDepth = 32;
    });
    g_GameWork.randomFloorLevel = 14;
    g_GameWork.g_ItemWorldItem.tail[0] = 10;
    g_HexMap.m_eventAreaSwitch = 0;
    std::vector<int32_t> script = {0, 0, 0, 0, 0, 0};  // route, count, sizes, variant 0, category 0
    for (int32_t i = 0; i <= 89; ++i) {
        // Nine slots share a block, so k picks a place in its 3 x 3 grid. For i = 30, k is 3 and
        // the offsets are 0 and 2. The highest offset is 4, the largest draw from a range of 5.
        const int32_t k = i % 9;
        // part 1, rx, rz, no jitter, height
        for (int32_t v : {0, 2 * (k % 3), 2 * (k / 3), 99, 0}) script.push_back(v);
    }
    ScopedRandScript rand(script);
    ASSERT_EQ(gBuildRandomLayout(&g_HexMap), 90);
    const std::vector<int32_t> asked = rand.Asked();
    ASSERT_GE(asked.size(), 11u);
    // The variant, the category, then slot 0: part, rx, rz, jitter, height.
    const std::vector<int32_t> first(asked.begin() + 4, asked.begin() + 11);
    EXPECT_EQ(first, (std::vector<int32_t>{3, 100, 100, 5, 5, 100, 12}));
    const struct {
        int32_t slot, block;
    } cases[] = {{0, 2}, {26, 12}, {30, 17}, {44, 20}, {80, 24}, {85, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const int32_t bx = c.block % 5, bz = c.block / 5, k = c.slot % 9;
        const stcMapPartSlot& slot = g_HexMap.m_partSlots[c.slot];
        // The corrections 2 - bx and 1 - bz shorten the block step from 7 to 6 cells, just the
        // width of three parts, and keep five blocks inside 32. Slot 80 in block 24 has bx 4 and k
        // 8: 24 + 28 + 4 - 2 = 54, so the part ends at 56, the inner area's end.
        EXPECT_EQ(slot.firstX, 24 + 7 * bx + 2 * (k % 3) + (2 - bx));
        EXPECT_EQ(slot.firstZ, 24 + 7 * bz + 2 * (k / 3) + (1 - bz));
    }
}

TEST_F(RandomLayout, OverManySeedsPartsStayInsideAndAreasOpen) {
    // Forty seeds cover levels 1 to 20 twice. The seed also sets the switch and the area count, so
    // odd seeds mean even levels, the switch on and one or three areas.
    for (int32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        stcRandState state = savedRand;
        state.clockState = uint64_t(seed) * 7919u + 1u;
        gSetRandState(state);
        g_GameWork.randomFloorLevel = static_cast<int16_t>(1 + seed % 20);
        g_HexMap.m_eventAreaSwitch = seed % 2;
        g_HexMap.m_eventAreaCount = static_cast<int16_t>(seed % 4);
        const int32_t parts = gBuildRandomLayout(&g_HexMap);
        for (int32_t i = 0; i < parts; ++i) {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
            EXPECT_GE(s.firstX, 0);
            EXPECT_GE(s.firstZ, 0);
            EXPECT_LE(s.endX, kHexMapCells);
            EXPECT_LE(s.endZ, kHexMapCells);
        }
        if (parts == 0 || g_HexMap.m_eventAreaSwitch == 0) continue;
        for (int32_t k = 0; k < g_HexMap.m_eventAreaCount; ++k) {
            const stcEventArea& a = g_HexMap.m_eventAreas[k];
            bool open = false;
            // Walks the area grown by one cell on every side, but only the ring counts: for a 3 x
            // 3 area, 16 of up to 25 cells, corners included. One walkable cell that is not closed
            // is enough and ends both loops.
            for (int32_t cx = a.x - 1; cx <= a.x + a.width && !open; ++cx)
                for (int32_t cz = a.z - 1; cz <= a.z + a.depth && !open; ++cz) {
                    const bool ring = cx == a.x - 1 || cx == a.x + a.width || cz == a.z - 1 || cz == a.z + a.depth;
                    open = ring && g_HexMap.mGetCellAttr(cx, cz) == 0 &&
                           g_HexMap.m_cellClosed[clsHexMap::mCellIndex(cx, cz)] == 0;
                }
            EXPECT_TRUE(open) << "area " << k;
        }
    }
}

TEST_F(RandomLayout, TheSurvivalRollSetsTheEventAreaFlagBeforeTheRoute) {
    const struct {
        const char* name;
        // Floors cleared are level 12 minus the start floor: 3 gives nine, 2 gives ten and 10
        // gives two. Nine brings no roll and ten does, while under flag 3221 two are already
        // enough.
        int32_t startFloor;
        std::vector<int32_t> flags;
        int32_t roll;
        bool drawn;
        int32_t flag;
    } cases[] = {
        {"nine floors cleared: no draw, the flag set", 3, {3433}, 0, false, 1},
        {"ten floors cleared, roll 14: cleared", 2, {3433}, 14, true, 0},
        {"ten floors cleared, roll 15: set", 2, {3433}, 15, true, 1},
        {"flag 3221 with two floors cleared, roll 3: cleared", 10, {3433, 3221}, 3, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        for (int32_t f : c.flags) gPutGameFlag(f, 1);
        g_GameWork.randomFloorLevel = 12;
        g_GameWork.g_ItemWorldItem.tail[0] = static_cast<uint8_t>(c.startFloor);
        // A value that is neither 0 nor 1, so the check below proves that the build wrote the flag
        // itself.
        g_HexMap.m_eventAreaFlag = 7;
        ScopedRandScript rand({c.roll});
        gBuildRandomLayout(&g_HexMap);
        const std::vector<int32_t> asked = rand.Asked();
        ASSERT_GE(asked.size(), 2u);
        if (c.drawn) {
            EXPECT_EQ(asked[0], 100);
            EXPECT_EQ(asked[1], 4) << "then the route record";
        } else {
            EXPECT_EQ(asked[0], 4);
        }
        EXPECT_EQ(g_HexMap.m_eventAreaFlag, c.flag);
    }
}

TEST_F(RandomLayout, UnderFlag3430EveryEventAreaIsPlacedAgainAtTheFloorsEdge) {
    // Mode 5 (item world): with an open floor the one area goes against its
    // edge; without any walkable cell (parts of attribute 1) it fails.
    gPutGameFlag(3430, 1);
    g_GameWork.randomFloorLevel = 12;
    // The switch is off, yet the area still decides the result: under flag 3430 the build answers
    // 0 when the area finds no place.
    g_HexMap.m_eventAreaSwitch = 0;
    g_HexMap.m_eventAreaCount = 1;
    loadParts(1);
    EXPECT_EQ(gBuildRandomLayout(&g_HexMap), 0);
    loadParts(0);
    g_HexMap.m_eventAreaCount = 1;
    bool placed = false;
    for (int32_t seed = 0; seed < 8 && !placed; ++seed) {
        stcRandState state = savedRand;
        state.clockState = uint64_t(seed) * 131u + 7u;
        gSetRandState(state);
        g_HexMap.m_eventAreas[0] = stcEventArea{0, 0, 0, 3, 3};
        if (gBuildRandomLayout(&g_HexMap) == 0) continue;
        placed = true;
        const stcEventArea& a = g_HexMap.m_eventAreas[0];
        // Its far column stands on blocked ground beside a walkable cell.
        EXPECT_EQ(g_HexMap.mGetCellAttr(a.x + a.width - 1, a.z), 1);
        EXPECT_EQ(g_HexMap.mGetCellAttr(a.x + a.width, a.z), 0);
    }
    EXPECT_TRUE(placed);
}

TEST_F(RandomLayout, ModeSevenStartsTheCursorAtTheFloorsCentre) {
    gPutGameFlag(3413, 1);
    g_GameWork.randomFloorLevel = 12;
    // Static because the hook is a plain function pointer, which a capturing lambda cannot become.
    // They outlive a run, hence the clearing on the next line.
    static float s_x = 0.0f, s_z = 0.0f;
    s_x = s_z = 0.0f;
    g_LayoutCursorHook = [](float x, float z) {
        s_x = x;
        s_z = z;
    };
    ASSERT_GT(gBuildRandomLayout(&g_HexMap), 0);
    EXPECT_EQ(s_x, 456.0f);
    EXPECT_EQ(s_z, 456.0f);
}

TEST_F(RandomLayout, ThemeRowsOfTheUsedTextureEntriesAreMarkedSeen) {
    // Theme rows: 358 (never marked), 357 with flag number 40, 326 with 41
    // offered only outside English and French, and 330 with 42.
    auto theme = [](uint16_t id, int16_t flagNo, uint8_t enFr) {
        fixtures::RowBytes row(88);
        row.u16(0, id).u16(80, static_cast<uint16_t>(flagNo)).u8(84, enFr);
        return row;
    };
    std::vector<uint8_t> bytes =
        fixtures::MakePlainMember({theme(358, 39, 1), theme(357, 40, 1), theme(326, 41, 0), theme(330, 42, 1)});
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, bytes.data(), bytes.size(), "MapEditShop.dat"));
    const bool enFr = gGetOption(0) == 0 || gGetOption(0) == 2;
    const struct {
        const char* name;
        int32_t set, entry, flag;
        bool marked;
    } cases[] = {
        {"set 28 entry 2: row 357", 28, 2, 2040, true},
        {"set 29 entry 0: row 358 is skipped", 29, 0, 2039, false},
        {"set 13 entry 0: row 326, offered outside English and French", 13, 0, 2041, !enFr},
        {"set 15 entry 0: row 330", 15, 0, 2042, true},
        {"set 50: no theme id", 50, 0, 2040, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        gMarkFloorThemeSeen(c.set, c.entry);
        EXPECT_EQ(gCheckGameFlag(c.flag) != 0, c.marked);
    }
    // A mode-7 layout draws its set from nine of 13..28 and marks its row.
    gClearGameFlags();
    gPutGameFlag(3413, 1);
    g_GameWork.randomFloorLevel = 12;
    ASSERT_GT(gBuildRandomLayout(&g_HexMap), 0);
    const int32_t set = g_HexMap.m_partSetNumber;
    // The drawn set is not known beforehand. Row 330 belongs to set 15, so its flag must be set
    // exactly when 15 was drawn.
    EXPECT_EQ(gCheckGameFlag(2042) != 0, set == 15) << set;
    g_MapEditShopData.mClear();
}

TEST_F(RandomLayout, AModeSevenFloorPlacesFourRememberedSymbolsOnTheFirstSet) {
    // Enough flat blocks for the first value: key 0 with level value 0
    // gives (47, 92), block 47 and model 92.
    fixtures::ItemSymbolFile file;
    for (int32_t i = 0; i < 48; ++i) file.blocks.push_back(fixtures::FlatItemSymbolBlock(1, 1, 0.0f));
    const std::vector<uint8_t> bytes = fixtures::MakeItemSymbolFile(file);
    stcItemSymbolSet& first = g_FloorModelLists[0];
    first.mReset();
    {
        parttest::MemoryMember member("symbol_big.pak", bytes);
        int32_t count = 0, blobSize = 0;
        uint8_t offsets[4096] = {};
        void* blob = nullptr;
        int32_t answer = 0;
        for (int32_t step = 0; step < 3 && answer == 0; ++step)
            answer = gLoadItemSymbolDataStep(&first, &member, "symbol_big.pak", step, &count, &blobSize, offsets, &blob);
        ASSERT_EQ(answer, 1);
    }
    g_GameWork.g_ItemWorldItem.kind = 0;
    gPutGameFlag(3413, 1);
    g_GameWork.randomFloorLevel = 12;
    ASSERT_GT(gBuildRandomLayout(&g_HexMap), 0);
    ASSERT_EQ(first.mModelCount, 4);
    EXPECT_EQ(first.mPlacedCount, 4);
    // Five cells either side of 40, the middle of the 80 x 80 floor.
    const int32_t cells[4][2] = {{35, 35}, {35, 45}, {45, 35}, {45, 45}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(first.mPlacedX[i], cells[i][0]);
        EXPECT_EQ(first.mPlacedZ[i], cells[i][1]);
        EXPECT_EQ(first.mPlacedHeight[i], -24.0f);
        EXPECT_EQ(first.mPlacedData[i], 47);
        EXPECT_EQ(first.mPlacedModelId[i], 92);
    }
    EXPECT_EQ(g_FloorModelLists[1].mModelCount, 0) << "the second set takes none in mode 7";
    // TearDown does not touch the global symbol lists, so the models have to be released and the
    // set emptied here before another test uses it.
    gReleaseItemSymbolModels(&first);
    first.mReset();
}

TEST_F(RandomLayout, SymbolValuesByKeyAndLevelValue) {
    // Several neighbouring rows have adjacent level values, such as 5 and 6 or 13 and 14. The last
    // row shows that a level value of 500 gives the same pair as 14.
    const struct {
        int32_t key, level, a, b;
    } cases[] = {
        {0, -14, 45, 90}, {1, -14, 0, 0},   {2, -13, 6, 11},  {8, -6, 36, 71},  {9, -5, 42, 82},
        {15, 5, 42, 82},  {16, 6, 48, 93},  {19, 13, 43, 83}, {20, 14, 49, 94}, {31, 500, 49, 94},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that the 0, 0 expected for key 1 was really written.
        int32_t a = -1, b = -1;
        gLayoutSymbolValues(c.key, c.level, &a, &b);
        EXPECT_EQ(a, c.a) << c.key << " " << c.level;
        EXPECT_EQ(b, c.b) << c.key << " " << c.level;
    }
}

}  // namespace
