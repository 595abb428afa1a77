/*
 * Drives the starting roster, the story name and help row rules, the floor seat search, the pirate
 * crew shift and the small counters against shared global state. The records live in g_GameWork,
 * so a test sets the part it needs, calls the function and puts that part back for the next test.
 * The story tests also need three texts in g_GameText and cleared game flags, which their fixture
 * prepares before the body and releases after it.
 */
#include "game/rt560e/game/gamefuncs/starting_roster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;

namespace {

// The story texts: 50064, 50193 and 50046.
class StoryTexts : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        mFile = fixtures::MakeGameStringFile({{50046, 0, "masked one"}, {50064, 0, "named one"}, {50193, 0, "true name"}});
        gLoadGameText(mFile.data(), mFile.size());
    }
    void TearDown() override {
        g_GameText.mRelease();
        gClearGameFlags();
    }
    // Held by the fixture so that the bytes given to gLoadGameText outlast the mRelease in
    // TearDown.
    std::vector<uint8_t> mFile;
};

// The counts go to 0 along with the records, so the counts read after gCreateStartingRoster are
// its own work and not left over.
void ClearRoster() {
    for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
    g_GameWork.rosterCount = 0;
    g_GameWork.tailGuestCount = 0;
    g_GameWork.guestCount = 0;
}

TEST_F(StoryTexts, TheStartingRosterHasEightMembersAndFourteenGuests) {
    ClearRoster();
    gCreateStartingRoster();
    EXPECT_EQ(g_GameWork.rosterCount, 8);
    EXPECT_EQ(g_GameWork.tailGuestCount, 14);
    EXPECT_EQ(g_GameWork.guestCount, 0);
    const uint16_t party[8] = {10, 20, 1010, 1030, 1050, 2060, 2070, 2070};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_GameWork.roster[i].classId, party[i]) << i;
        EXPECT_EQ(g_GameWork.roster[i].level, 1) << i;
    }
    EXPECT_EQ(g_GameWork.roster[0].points, 50u);
    EXPECT_EQ(g_GameWork.roster[0].mTailByte(kStartingRosterFlagByte), 1);
    EXPECT_EQ(g_GameWork.roster[5].points, 0u);
    EXPECT_STREQ(g_GameWork.roster[5].name, "named one");
    // Every guest moved from place 8 goes to the tail from its end inward.
    EXPECT_EQ(g_GameWork.roster[63].classId, 30);
    EXPECT_EQ(g_GameWork.roster[63].level, 30);
    EXPECT_EQ(g_GameWork.roster[63].points, 500u);
    // The tail fills from place 63 downward, so fourteen guests end at 64 - 14 = 50 and this is
    // the one moved last.
    EXPECT_EQ(g_GameWork.roster[50].classId, 500);
    ClearRoster();
}

// A global because the hook is a plain function pointer: the lambda put there cannot capture a
// local list.
std::vector<const stcCharaRecord*> g_MarkedOwners;

// The party's equipment is marked in the encyclopedia through its installed
// registration; the guests' is not.
TEST_F(StoryTexts, ThePartysEquipmentIsMarkedInTheEncyclopedia) {
    ClearRoster();
    void (*const saved)(const stcItemWork*) = g_RegisterItemInEncyclopedia;
    g_MarkedOwners.clear();
    g_RegisterItemInEncyclopedia = [](const stcItemWork* item) {
        // The hook gets only the item, so the owner is found by address: the record whose four
        // equip slots contain it. An owner is added once per item, which makes the size a count of
        // items.
        for (const stcCharaRecord& r : g_GameWork.roster)
            if (item >= r.equip && item < r.equip + 4) g_MarkedOwners.push_back(&r);
    };
    gCreateStartingRoster();
    // Put back before the checks, so the test's hook does not stay installed for later tests.
    g_RegisterItemInEncyclopedia = saved;
    // Eight party members: two with three items, six with two.
    EXPECT_EQ(g_MarkedOwners.size(), 18u);
    for (const stcCharaRecord* owner : g_MarkedOwners) EXPECT_LT(owner - g_GameWork.roster, 8);
    ClearRoster();
}

// The override needs both character 20 and flag 1380, and then writes text 50193 over the name;
// otherwise the buffer stays as it was.
TEST_F(StoryTexts, Character20sNameAfterFlag1380) {
    const struct {
        const char* name;
        int32_t chara;
        bool flag;
        const char* expected;
    } cases[] = {
        {"before the flag", 20, false, "plain"},
        {"after the flag", 20, true, "true name"},
        {"another character", 21, true, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(1380, c.flag ? 1 : 0);
        char name[64] = "plain";
        gApplyStoryNameOverride(name, c.chara);
        EXPECT_STREQ(name, c.expected);
    }
}

TEST_F(StoryTexts, HelpRowsOfStoryCharacters) {
    // The u16 at offset 0 is the character number. The order fixes the indices used below: 0 is
    // 20, 1 is 21, 2 is 370, 3 is 80 and 4 is 5412.
    BoundTable<clsDataBase<stcCharacterHelpDat>> rows(
        &g_CharacterHelpDat, MakePlainMember({RowBytes(386).u16(0, 20), RowBytes(386).u16(0, 21), RowBytes(386).u16(0, 370),
                                              RowBytes(386).u16(0, 80), RowBytes(386).u16(0, 5412)}));
    const stcCharacterHelpDat* row = g_CharacterHelpDat.mRows;
    auto record = game_test::NewRecord();
    // Two rules choose another row. With flag 1380 set, 20 looks for 21 and 370 for 371, and a
    // missing target answers null instead of the row passed in. 80 looks for 5412 when the
    // record's name equals text 50046, with the flag not needed.
    const struct {
        const char* name;
        int index;
        bool flag;
        const char* charaName;
        int expected;  // index, -1 null
    } cases[] = {
        {"20 before the flag", 0, false, "", 0},
        {"20 after the flag shows 21", 0, true, "", 1},
        {"370 after the flag: 371 has no row", 2, true, "", -1},
        {"370 before the flag", 2, false, "", 2},
        {"80 under the masked name shows 5412", 3, false, "masked one", 4},
        {"80 under another name", 3, false, "someone", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(1380, c.flag ? 1 : 0);
        std::strcpy(record->name, c.charaName);
        const stcCharacterHelpDat* got = gResolveCharaHelpRow(&row[c.index], record.get());
        EXPECT_EQ(got, c.expected < 0 ? nullptr : &row[c.expected]);
    }
}

// ---------------------------------------------------------------- seats

TEST(FloorSeats, TheFirstUsedFreeAvailableSeat) {
    stcGameWork& work = g_GameWork;
    // The floor is seats 10 to 13, so seat 9 checks the lower bound.
    work.floorFirstSeat = 10;
    work.floorSeatCount = 4;
    auto seat = [&](int i, uint16_t type, uint8_t taken, bool available) {
        stcPlacedSeat& s = work.seats[i];
        s.seatType = type;
        s.taken = taken;
        s.flag95 = available ? 1 : 0;
        s.flag94 = s.flag96 = 0;
    };
    const struct {
        const char* name;
        // At 64 the roster has no place left, and the search answers -1 although seat 12 is free.
        int16_t roster;
        int32_t expected;
    } cases[] = {{"room in the roster", 5, 12}, {"a full roster", 64, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seat(9, 7, 0, true);    // before the floor
        seat(10, 0, 0, true);   // not used
        seat(11, 7, 1, true);   // taken
        seat(12, 7, 0, true);   // the one
        seat(13, 7, 0, true);
        work.rosterCount = c.roster;
        EXPECT_EQ(gFindFreeFloorSeat(), c.expected);
    }
    seat(12, 7, 0, false);
    work.rosterCount = 5;
    EXPECT_EQ(gFindFreeFloorSeat(), 13) << "an unavailable seat is passed over";
    for (int i = 9; i <= 13; ++i) work.seats[i] = stcPlacedSeat{};
    work.rosterCount = 0;
    work.floorFirstSeat = 0;
    work.floorSeatCount = 0;
}

// ---------------------------------------------------------------- crews and counters

TEST(PirateCrews, TheCrewsMoveForward) {
    clsPirate* crews = g_GameWork.pirates;
    for (int i = 0; i < 3; ++i) crews[i].mMembers[0].level = static_cast<int16_t>(i + 1);
    gShiftPirateCrews();
    // Levels 1, 2, 3 become 2, 3, 2: the front two places take the crew behind them, and the last
    // place does not receive the 1 a rotation would bring.
    EXPECT_EQ(crews[0].mMembers[0].level, 2);
    EXPECT_EQ(crews[1].mMembers[0].level, 3);
    EXPECT_EQ(crews[2].mMembers[0].level, 2);
    for (int i = 0; i < 3; ++i) crews[i].mMembers[0].level = 0;
}

TEST(GameWorkCounters, ModePointsAndTheBoundedCounter) {
    // Taking away the current value starts the counter at 0, whatever an earlier test left.
    gAddModePoints(-gGetModePointValue());
    gAddModePoints(19990);
    // 19,990 + 50 = 20,040 is over the limit: this counter is cut to 19,999, while the bounded
    // counter below refuses the whole sum.
    gAddModePoints(50);
    EXPECT_EQ(gGetModePointValue(), 19999) << "held to 19,999";
    gAddModePoints(-19999);
    EXPECT_EQ(gGetModePointValue(), 0);

    gSpendBoundedCounter(gGetBoundedCounter());
    gAddBoundedCounter(19990);
    gAddBoundedCounter(50);
    EXPECT_EQ(gGetBoundedCounter(), 19990) << "a sum past 19,999 changes nothing";
    gSpendBoundedCounter(20000);
    EXPECT_EQ(gGetBoundedCounter(), 19990) << "more than there is: nothing";
    gSpendBoundedCounter(19990);
    EXPECT_EQ(gGetBoundedCounter(), 0);
}

TEST(SmallHelpers, ListsAndNumbers) {
    const int32_t list[3] = {4, 9, 2};
    EXPECT_EQ(gIsIntInList(9, 3, list), 1);
    EXPECT_EQ(gIsIntInList(2, 2, list), -1) << "only the first n count";
    EXPECT_EQ(gIsIntInList(2, 3, nullptr), -1);
    std::vector<stcCharaRecord> records(64);
    for (auto& r : records) r.mClear();
    records[17].charaNumber = 123;
    EXPECT_EQ(gFindCharaIndexByUid(records.data(), 123), 17);
    EXPECT_EQ(gFindCharaIndexByUid(records.data(), 124), -1);
    EXPECT_EQ(gFindCharaIndexByUid(nullptr, 123), -1);
    EXPECT_NE(gGetColourTableEntry(7), nullptr);
    EXPECT_EQ(gGetColourTableEntry(8), nullptr);
    gSetEditorMarker(5);
    EXPECT_EQ(gGetEditorMarker(), 5);
    gSetEditorMarker(0);
}

// The cycled row is the battle's value stored last, 234 while that is 0;
// once the index stops at the last entry the row before it is read.
TEST(SmallHelpers, CycledRowIsTheBattleValueStoredLast) {
    gResetBattleStats();
    EXPECT_EQ(gGetCycledRowValue(), 234) << "nothing stored";
    gAddStatValue(77);
    EXPECT_EQ(gGetCycledRowValue(), 77);
    gAddStatValue(0);
    EXPECT_EQ(gGetCycledRowValue(), 234) << "a stored 0 reads as empty";
    // 77 took row 0 and the 0 took row 1, so 500 + i goes to row i + 2 and row 30 keeps 500 + 28 =
    // 528; the later values do not reach it.
    for (int32_t i = 0; i < 40; ++i) gAddStatValue(static_cast<uint64_t>(500 + i));
    EXPECT_EQ(gGetCycledRowValue(), 528) << "row 30";
    gResetBattleStats();
}

}  // namespace
