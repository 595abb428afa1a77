/*
 * Tests obtaining, removing, finding and sorting ship parts in the global game work. Obtaining
 * looks up the part's row, draws a skill of the row's kind and a level, fills an entry, raises the
 * count, sets the part's story flag and marks the encyclopedia through a function pointer. The
 * fixture reloads a game work image around each test and binds small part and skill tables. Random
 * numbers come from a script, and byte snapshots of the game work show when a call must leave it
 * unchanged.
 */
#include "game/rt560e/game/gamefuncs/ship_parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/game/gamefuncs/item_test_tables.h"
#include "tests/game/rt560e/game/gamefuncs/scripted_rand.h"

namespace {

using fixtures::ShipPartRow;
using fixtures::ShipPartSkillRow;

std::vector<uint16_t> g_Marked;
// Takes the place of the encyclopedia call, so a test can see which ids were marked and how often.
// Reset empties the list and installs it.
void RecordMark(uint16_t partId) { g_Marked.push_back(partId); }

// Parts 10 (skill kind 2, levels 0-5, flag 4250), 20 (kind 9: no skill has
// it, level 0 only, flag 4251) and 30 (kind 2, flag 4252); skills 501 and
// 503 of kind 2, 502 of kind 3.
class ShipParts : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // The number of rows matters as well as their content: three held parts are as many as
        // this table allows.
        mTables.bind(&g_ShipPartsData,
                     fixtures::MakeShipPartTable({ShipPartRow(10).skillKind(2).maxLevel(5).storyFlag(4250),
                                                  ShipPartRow(20).skillKind(9).maxLevel(0).storyFlag(4251),
                                                  ShipPartRow(30).skillKind(2).maxLevel(3).storyFlag(4252)}),
                     "ShipParts.dat");
        mTables.bind(&g_ShipPartsSkillData,
                     fixtures::MakePlainMember(
                         {ShipPartSkillRow(501, 2), ShipPartSkillRow(502, 3), ShipPartSkillRow(503, 2)}),
                     "ShipPartsSkill.dat");
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_Marked.clear();
        g_RegisterShipPartInEncyclopedia = RecordMark;
    }
    void Script(std::vector<int32_t> values) { mRand.set(std::move(values)); }
    std::vector<int32_t> Asked() const { return mRand.asked(); }
    // The ship block, the game flags and the count.
    static std::vector<uint8_t> State() {
        // Copies the three areas one after another into a single buffer, so one comparison covers
        // them all. Encyclopedia marks are not part of it and are checked through g_Marked.
        const size_t block = sizeof g_GameWork.shipBlock;
        const size_t flags = sizeof g_GameWork.GameFlags;
        std::vector<uint8_t> bytes(block + flags + sizeof g_GameWork.shipPartCount);
        std::memcpy(bytes.data(), g_GameWork.shipBlock, block);
        std::memcpy(bytes.data() + block, g_GameWork.GameFlags, flags);
        std::memcpy(bytes.data() + block + flags, &g_GameWork.shipPartCount, sizeof g_GameWork.shipPartCount);
        return bytes;
    }
    static stcShipPartEntry InUse(uint16_t id) {
        stcShipPartEntry entry{};
        entry.inUse = 1;
        entry.partId = id;
        return entry;
    }

    item_tests::BoundTables mTables;
    item_tests::ScriptedRand mRand;
};

TEST_F(ShipParts, ObtainingAddsAPartWithASkillOfItsKindAndALevel) {
    // Draw 1 of two picks the second skill of kind 2, 503, passing over 502 of kind 3. Draw 4 of
    // six is the level itself.
    Script({1, 4});
    EXPECT_EQ(gObtainShipPart(10), 1);
    EXPECT_EQ(Asked(), (std::vector<int32_t>{2, 6}));  // two skills of kind 2, levels 0-5
    const stcShipPartEntry entry = gGetShipPartEntry(0);
    EXPECT_EQ(entry.inUse, 1);
    EXPECT_EQ(entry.partId, 10);
    EXPECT_EQ(entry.skillId, 503);
    EXPECT_EQ(entry.level, 4);
    EXPECT_EQ(g_GameWork.shipPartCount, 1);
    EXPECT_EQ(gCheckGameFlag(4250), 1);
    EXPECT_EQ(g_Marked, std::vector<uint16_t>{10});
    EXPECT_TRUE(gHasShipPart(10));
    EXPECT_FALSE(gHasShipPart(30));
}

TEST_F(ShipParts, ASecondTimeChangesNothingButTheEncyclopediaMark) {
    // Two values more than the first call needs are scripted, so a draw by the second call would
    // raise the asked count above 2.
    Script({0, 2, 1, 1});
    ASSERT_EQ(gObtainShipPart(10), 1);
    const std::vector<uint8_t> before = State();
    EXPECT_EQ(gObtainShipPart(10), 0);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(g_Marked, (std::vector<uint16_t>{10, 10}));
    EXPECT_EQ(mRand.askedCount(), 2);
}

TEST_F(ShipParts, NoSkillOfTheKindAndNoLevelAboveZero) {
    // The level range is the highest level plus one, here 0 + 1. The script offers 3, yet the
    // level is 0, the one value such a range has.
    Script({3});
    EXPECT_EQ(gObtainShipPart(20), 1);
    EXPECT_EQ(Asked(), std::vector<int32_t>{1});  // only the level, of one value
    EXPECT_EQ(gGetShipPartEntry(0).skillId, 0);
    EXPECT_EQ(gGetShipPartEntry(0).level, 0);
}

TEST_F(ShipParts, APartWithoutARowIsNotObtainedNorMarked) {
    const std::vector<uint8_t> before = State();
    EXPECT_EQ(gObtainShipPart(11), 0);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(g_Marked.empty());
}

TEST_F(ShipParts, TheStoryFlagsOfAllSixPartsOpenTheBonus) {
    // Three of the six flags are set by hand because the table has rows for three parts only.
    // Obtaining 10, 20 and 30 sets 4250 to 4252, and the last one completes the set.
    for (int32_t flag = 4253; flag <= 4255; ++flag) gPutGameFlag(flag, 1);
    gObtainShipPart(10);
    gObtainShipPart(20);
    EXPECT_EQ(gCheckGameFlag(3220), 0);
    gObtainShipPart(30);
    EXPECT_EQ(gCheckGameFlag(3220), 1);
    EXPECT_EQ(gCheckGameFlag(2060), 0);
    // Flag 2060 needs 1954 besides the full set, so it stays 0 until 1954 is on and the bonus
    // check runs again.
    gPutGameFlag(1954, 1);
    gShipPartSetBonus();
    EXPECT_EQ(gCheckGameFlag(2060), 1);
}

TEST_F(ShipParts, RemovingTheMiddleOfThreeClosesUp) {
    gObtainShipPart(10);
    gObtainShipPart(20);
    gObtainShipPart(30);
    // Saved before the removal, since the entry moves from slot 2 to slot 1 and has to arrive with
    // its skill and level intact.
    const stcShipPartEntry third = gGetShipPartEntry(2);
    gRemoveShipPart(20);
    EXPECT_EQ(g_GameWork.shipPartCount, 2);
    EXPECT_EQ(gGetShipPartEntry(0).partId, 10);
    const stcShipPartEntry second = gGetShipPartEntry(1);
    EXPECT_EQ(std::memcmp(&second, &third, sizeof third), 0);
    EXPECT_EQ(gGetShipPartEntry(2).inUse, 0);
    EXPECT_EQ(gCheckGameFlag(4251), 0);
    EXPECT_EQ(gCheckGameFlag(4250), 1);
    EXPECT_FALSE(gHasShipPart(20));

    const std::vector<uint8_t> before = State();
    gRemoveShipPart(20);  // no longer held
    EXPECT_EQ(State(), before);
}

TEST_F(ShipParts, HeldOnlyAmongTheCountedEntries) {
    gSetShipPartEntry(0, InUse(30));
    gSetShipPartEntry(1, InUse(10));
    // Entry 1 is marked in use but lies past the count, so part 10 is not held.
    g_GameWork.shipPartCount = 1;
    EXPECT_TRUE(gHasShipPart(30));
    EXPECT_FALSE(gHasShipPart(10));
}

TEST_F(ShipParts, SortByPartId) {
    const uint16_t ids[] = {30, 10, 20, 5};
    for (int32_t i = 0; i < 4; ++i) gSetShipPartEntry(i, InUse(ids[i]));
    // Part 5 sits in slot 3, past the count. It would come first if it were sorted, but it must
    // stay where it is.
    g_GameWork.shipPartCount = 3;
    gSortShipParts();
    const uint16_t expected[] = {10, 20, 30, 5};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(gGetShipPartEntry(i).partId, expected[i]) << i;
}

TEST_F(ShipParts, AsManyPartsHeldAsTheTableHasRowsLeaveNoRoom) {
    // The held ids have no rows of their own. Part 10 has one and is not held, so the refusal
    // comes from the lack of room alone.
    gSetShipPartEntry(0, InUse(77));
    gSetShipPartEntry(1, InUse(78));
    gSetShipPartEntry(2, InUse(79));
    g_GameWork.shipPartCount = 3;
    EXPECT_EQ(gObtainShipPart(10), 0);
    EXPECT_EQ(g_GameWork.shipPartCount, 3);
    EXPECT_EQ(gGetShipPartEntry(3).inUse, 0);
}

// A table of more rows than the block has entries: the scan ends with the
// block, and the game work behind it is left alone.
TEST_F(ShipParts, AFullBlockTakesNoMorePart) {
    std::vector<ShipPartRow> rows;
    // With 302 rows the row limit is not reached at 300 parts, and 301 is a known part not yet
    // held. Only the end of the block can stop the scan.
    for (uint16_t id = 1; id <= 302; ++id) rows.push_back(ShipPartRow(id));
    mTables.bind(&g_ShipPartsData, fixtures::MakeShipPartTable(rows), "ShipParts.dat");
    for (uint16_t id = 1; id <= 300; ++id) gSetShipPartEntry(id - 1, InUse(id));
    g_GameWork.shipPartCount = 300;
    std::vector<uint8_t> behind(sizeof g_GameWork.worldBlock);
    std::memcpy(behind.data(), &g_GameWork.worldBlock, behind.size());
    EXPECT_EQ(gObtainShipPart(301), 0);
    EXPECT_EQ(g_GameWork.shipPartCount, 300);
    EXPECT_EQ(std::memcmp(behind.data(), &g_GameWork.worldBlock, behind.size()), 0);
}

}  // namespace
