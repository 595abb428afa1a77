/*
 * Checks how characters enter, move within and leave the roster, and how spare temporary records
 * are handed out. Every test runs on the global game work, which the fixture loads from a saved
 * image before and after it, so a test may overwrite any part of that state. A hook records which
 * records were recalculated, and small helpers lay out floor seats, a stale layout group and named
 * records, so each test can state its starting point in a few lines.
 */
#include "game/rt560e/game/script/script_roster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/database/database_tables.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/game_work_writer.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

// ASSERT_TRUE leaves only this helper, but GoogleTest skips the test body when SetUp has recorded
// a fatal failure, so no test runs on a half-loaded image.
void Load(const SavedRecordBytes& image) {
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
}

// What the recalculation hook saw.
struct Seen {
    // Addresses, not copies, so a test can check that the very record in the roster was
    // recalculated.
    std::vector<const stcCharaRecord*> recalculated;
};
Seen g_Seen;

class ScriptRoster : public ::testing::Test {
protected:
    void SetUp() override {
        Load(SavedRecordBytes(SavedRecord::kGameWork));
        g_Seen = Seen();
        g_RecalcCharacterHook = [](stcCharaRecord* record, int32_t, int32_t) { g_Seen.recalculated.push_back(record); };
    }
    void TearDown() override {
        // The hook is global and writes to g_Seen, so it is taken out before the state is reloaded
        // for the next test.
        g_RecalcCharacterHook = nullptr;
        for (stcCharaRecord& record : g_TempCharaRecords) record.mClear();
        Load(SavedRecordBytes(SavedRecord::kGameWork));
    }

    // Seats first..last of the floor from 76 exist; those before `free` are
    // taken, the rest usable.
    static void Floor(int32_t last, int32_t free) {
        g_GameWork.floorFirstSeat = 76;
        // Both ends count: for last = 83 this is 83 - 76 + 1 = 8 seats.
        g_GameWork.floorSeatCount = static_cast<int16_t>(last - 76 + 1);
        for (int32_t i = 76; i <= last; ++i) {
            g_GameWork.seats[i].seatType = static_cast<uint16_t>(i);
            g_GameWork.seats[i].mReset();
            // Set after mReset so that the reset cannot undo it. Floor(83, 80) takes seats 76 to
            // 79 and leaves 80 to 83 free; a `free` beyond `last` takes them all.
            g_GameWork.seats[i].taken = i < free ? 1 : 0;
        }
    }
    // A group in use that still lists character 0, who sits nowhere: a
    // re-marking of the layout empties it.
    static stcLayoutGroup& StaleGroup() {
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.groupCount = 1;
        stcLayoutGroup& group = layout.groups[0];
        group.id = 3;
        group.inUse = 1;
        group.capacity = 4;
        group.memberCount = 1;
        group.members[0] = 0;
        return group;
    }

    // Clears the record before filling it, so only the number and the in-use mark differ from an
    // empty one.
    static stcCharaRecord Named(int32_t number) {
        stcCharaRecord record;
        record.mClear();
        record.charaNumber = number;
        record.inUse = 1;
        return record;
    }
};

TEST_F(ScriptRoster, AppendingGivesTheFreeSeatRelativeToTheFloor) {
    Floor(83, 80);
    g_GameWork.rosterCount = 2;
    // A reference into the live layout, so the check after the append sees the group as the
    // re-marking left it.
    const stcLayoutGroup& group = StaleGroup();
    const stcCharaRecord record = Named(123);
    EXPECT_EQ(gAppendRosterCharacter(&record), 2);
    const stcCharaRecord& added = g_GameWork.roster[2];
    EXPECT_EQ(added.charaNumber, 123);
    EXPECT_EQ(added.byte4448, 2);
    // The record stores the seat relative to the floor: seat 80 - first seat 76 = 4. mGetSeatIndex
    // adds the floor's start again and gives 80.
    EXPECT_EQ(added.seatIndex, 4);
    EXPECT_EQ(added.mGetSeatIndex(), 80);
    EXPECT_EQ(g_GameWork.seats[80].taken, 1);
    EXPECT_EQ(g_GameWork.rosterCount, 3);
    EXPECT_EQ(group.memberCount, 0) << "the layout was re-marked";
    ASSERT_EQ(g_Seen.recalculated.size(), 1u);
    EXPECT_EQ(g_Seen.recalculated[0], &added);
}

TEST_F(ScriptRoster, WithoutAFreeSeatTheCharacterHasNone) {
    // Seats 76 to 79 exist and all lie before 80, so every seat of the floor is taken. The append
    // still succeeds; the character just gets -1 as its seat.
    Floor(79, 80);
    const stcCharaRecord record = Named(5);
    EXPECT_EQ(gAppendRosterCharacter(&record), 0);
    EXPECT_EQ(g_GameWork.roster[0].seatIndex, -1);
    EXPECT_EQ(g_GameWork.roster[0].mGetSeatIndex(), -1);
    // A free seat before the floor is not one of its seats.
    g_GameWork.seats[10].seatType = 10;
    g_GameWork.seats[10].mReset();
    EXPECT_EQ(gAppendRosterCharacter(&record), 1);
    EXPECT_EQ(g_GameWork.roster[1].seatIndex, -1);
    EXPECT_EQ(g_GameWork.seats[10].taken, 0);
}

TEST_F(ScriptRoster, AFullRosterRefusesAndChangesNothing) {
    // The roster's 64 places are shared with the guests at its tail: 62 + 2 leaves none, although
    // rosterCount alone is below 64.
    g_GameWork.rosterCount = 62;
    g_GameWork.tailGuestCount = 2;
    const stcLayoutGroup& group = StaleGroup();
    const stcCharaRecord record = Named(7);
    EXPECT_EQ(gAppendRosterCharacter(&record), -1);
    EXPECT_EQ(gAddRosterCharacterFromClass(2010, 5), nullptr);
    EXPECT_EQ(g_GameWork.rosterCount, 62);
    EXPECT_EQ(group.memberCount, 1) << "no re-marking";
    EXPECT_TRUE(g_Seen.recalculated.empty());
}

TEST_F(ScriptRoster, CharactersFromAClassGoThroughTheCreationRule) {
    // One class row: HP 100, named and titled.
    fixtures::RowBytes row = fixtures::ClassRow(2010);
    row.u16(4, 100);
    fixtures::PutText(row, 510, "Squire");
    std::vector<uint8_t> member = fixtures::MakePlainMember({row});
    g_CharacterDat.mCount = 1;
    // The rows begin four bytes into the member. The table only points into the local vector,
    // which must therefore outlive the call below.
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(member.data() + 4);

    stcCharaRecord* added = gAddRosterCharacterFromClass(2010, 12);
    // The table is emptied before the first ASSERT, which could return early and leave the global
    // pointing into the destroyed vector.
    g_CharacterDat.mCount = 0;
    g_CharacterDat.mRows = nullptr;
    ASSERT_EQ(added, &g_GameWork.roster[0]);
    EXPECT_EQ(added->classId, 2010);
    EXPECT_EQ(added->level, 12);
    EXPECT_STREQ(added->name, "Squire");
    // 100 x 47..53 % x 13, and full HP.
    EXPECT_GE(added->stat[8], 611);
    // Level 12 gives the factor 13, so the bounds are 100 x 0.47 x 13 = 611 and 100 x 0.53 x 13 =
    // 689. The share varies, hence a range.
    EXPECT_LE(added->stat[8], 689);
    EXPECT_EQ(added->hp, added->stat[0]);
    EXPECT_EQ(added->byte4448, 0);
}

TEST_F(ScriptRoster, CharacterNumbersSkipThoseHeld) {
    g_GameWork.rosterCount = 1;
    g_GameWork.roster[0].charaNumber = 105;
    g_GameWork.charas2Count = 1;
    g_GameWork.charas2[0].charaNumber = 106;
    // Counter 5 stands for number 105, held in the roster; 6 gives 106, held in charas2; 7 gives
    // 107, which is free. The counter is left one past it, at 8.
    g_GameWork.charaNumberCounter = 5;
    stcCharaRecord record;
    record.mClear();
    record.classId = 2010;
    gAssignCharacterNumber(&record);
    EXPECT_EQ(record.charaNumber, 107);
    EXPECT_EQ(g_GameWork.charaNumberCounter, 8u);
    record.classId = 420;  // a story class is its own number
    gAssignCharacterNumber(&record);
    // 420 / 10 = 42. The counter is not consulted, so it stays at 8.
    EXPECT_EQ(record.charaNumber, 42);
    EXPECT_EQ(g_GameWork.charaNumberCounter, 8u);
}

struct LookupCase {
    const char* name;
    int32_t index;
    int32_t flag;
    bool roster;  // else temporary
    bool found;
};

class RosterLookup : public ScriptRoster, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(RosterLookup, StaysInsideItsArray) {
    const LookupCase& c = GetParam();
    const stcCharaRecord* expected = nullptr;
    // The address is formed only for cases that should be found, so an index such as -1 or 160
    // never reaches an array here.
    if (c.found) expected = c.roster ? &g_GameWork.roster[c.index] : &g_TempCharaRecords[c.index];
    EXPECT_EQ(gGetRosterCharacter(c.index, c.flag), expected);
}

const LookupCase kLookupCases[] = {
    {"FirstRoster", 0, 0, true, true},       {"LastRoster", 63, 0, true, true},
    {"PastTheRoster", 64, 0, true, false},   {"NegativeRoster", -1, 0, true, false},
    {"TemporaryPastTheRoster", 64, 1, false, true}, {"LastTemporary", 159, 1, false, true},
    {"PastTheTemporary", 160, 1, false, false},
};
INSTANTIATE_TEST_SUITE_P(Indices, RosterLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptRoster, TemporaryRecordsAreTakenClearedUntilNoneIsFree) {
    g_TempCharaRecords[0].inUse = 1;
    // Stale data in a free record: the take must clear it, not just hand out the slot.
    g_TempCharaRecords[1].hp = 50;
    EXPECT_EQ(gTakeTempCharaRecord(), 1);
    EXPECT_EQ(g_TempCharaRecords[1].hp, 0);
    EXPECT_EQ(g_TempCharaRecords[1].tempSlot, 255);
    for (stcCharaRecord& record : g_TempCharaRecords) record.inUse = 1;
    EXPECT_EQ(gTakeTempCharaRecord(), -1);
    EXPECT_EQ(gGetTempCharaRecord(159), &g_TempCharaRecords[159]);
    EXPECT_EQ(gGetTempCharaRecord(160), nullptr);
    EXPECT_EQ(gGetTempCharaRecord(-1), nullptr);
    gClearTempCharaRecords();
    EXPECT_EQ(gTakeTempCharaRecord(), 0) << "every record is free again";
}

TEST_F(ScriptRoster, MovingToTheTailKeepsTheOthersInOrder) {
    g_GameWork.rosterCount = 3;
    for (int32_t i = 0; i < 3; ++i) g_GameWork.roster[i] = Named(100 + i);
    // The second argument picks the list to take from: 0 is the roster, 1 is charas2.
    gMoveCharacterToTail(0, 0);
    EXPECT_EQ(g_GameWork.rosterCount, 2);
    EXPECT_EQ(g_GameWork.tailGuestCount, 1);
    EXPECT_EQ(g_GameWork.roster[0].charaNumber, 101);
    EXPECT_EQ(g_GameWork.roster[1].charaNumber, 102);
    // Guests fill the roster array from its end downwards: the first goes to place 63, the next to
    // 62.
    EXPECT_EQ(g_GameWork.roster[63].charaNumber, 100);

    g_GameWork.charas2Count = 1;
    g_GameWork.charas2[0] = Named(200);
    gMoveCharacterToTail(0, 1);
    EXPECT_EQ(g_GameWork.charas2Count, 0);
    EXPECT_EQ(g_GameWork.tailGuestCount, 2);
    EXPECT_EQ(g_GameWork.roster[62].charaNumber, 200);
    // A place not in use moves nothing.
    gMoveCharacterToTail(5, 0);
    EXPECT_EQ(g_GameWork.tailGuestCount, 2);
}

TEST_F(ScriptRoster, RemovingReleasesTheEquipmentAndClosesTheGap) {
    g_GameWork.rosterCount = 2;
    g_GameWork.roster[0] = Named(100);
    g_GameWork.roster[0].equip[0].itemId = 9;
    g_GameWork.roster[1] = Named(101);
    gRemoveRosterCharacter(0);
    EXPECT_EQ(g_GameWork.rosterCount, 1);
    EXPECT_EQ(g_GameWork.roster[0].charaNumber, 101);
    EXPECT_EQ(g_GameWork.roster[1].inUse, 0u);
    // Item 9 was worn by the removed character alone, so once that record is gone nothing owns it.
    EXPECT_FALSE(gIsItemOwned(9));
    // Only place 0 is still in use, so index 1 is past the end and nothing is removed.
    gRemoveRosterCharacter(1);
    EXPECT_EQ(g_GameWork.rosterCount, 1);
}

TEST_F(ScriptRoster, AnimationBanksFollowOption31) {
    g_GameWork.optionBytes[31] = 1;
    // Only bank 10 depends on the option: it becomes 1 when the option is set and 2 when it is
    // not. Bank 9 passes through unchanged.
    EXPECT_EQ(gResolveAnmBank(10), 1);
    EXPECT_EQ(gResolveAnmBank(9), 9);
    g_GameWork.optionBytes[31] = 0;
    EXPECT_EQ(gResolveAnmBank(10), 2);
}

}  // namespace
