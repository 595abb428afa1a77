/*
 * Exercises the saved game record through g_GameWork: roster places, money and points, seats, map
 * records, guests, listed entries and item ownership. Many tests edit a byte image, load it and
 * then query the global, while others change its fields directly. The Roster fixture loads a new
 * default image before and after each test, because the global, the trophy hook and the
 * negotiation table are shared by the whole program. The parameterised suites derive from Roster,
 * so each row of their tables starts from that image too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"

namespace {

using fixtures::RowBytes;
using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

// Gives a new image on each call, so fields set for one load do not carry over to the next.
SavedRecordBytes Image() { return SavedRecordBytes(SavedRecord::kGameWork); }
SavedRecordBytes Chara() { return SavedRecordBytes(SavedRecord::kChara); }

// Has to return void, because ASSERT_TRUE leaves the function with a plain return when it fails.
void Load(const SavedRecordBytes& image) {
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
}

class Roster : public ::testing::Test {
protected:
    void SetUp() override { Load(Image()); }
    // The hook and the negotiation table are not part of the image, so loading does not reset
    // them. The table must be emptied because the Negotiation test points it at rows in a local
    // vector that ends with the test body.
    void TearDown() override {
        Load(Image());
        g_MoneyTrophyHook = nullptr;
        g_TortureNegotiationData.mClear();
    }
};

// The three counts add up to 64 and use up the roster. Passing true, or a second argument of 1,
// still finds room in that full roster, so these calls do not answer the same question as
// gGetRosterPlacesLeft.
TEST_F(Roster, SixtyCharactersTwoTailGuestsAndTwoReservedPlacesLeaveNoPlace) {
    SavedRecordBytes image = Image();
    image.set("rosterCount", 60).set("tailGuestCount", 2).set("reservedPlaces", 2);
    Load(image);
    EXPECT_EQ(gGetRosterPlacesLeft(), 0);
    EXPECT_FALSE(g_GameWork.mHasRosterRoom(false));
    EXPECT_TRUE(g_GameWork.mHasRosterRoom(true));
    EXPECT_TRUE(g_GameWork.mHasRoomFor(1, 1));
    EXPECT_FALSE(g_GameWork.mHasRoomFor(1, 0));
}

// The result tells which bound cut the sum: -1 for zero, 1 for the cap, 0 when the sum was kept.
struct MoneyCase {
    const char* name;
    int64_t start;
    int64_t amount;
    int64_t expected;
    int32_t result;
};

class Money : public Roster, public ::testing::WithParamInterface<MoneyCase> {};

// The hook's lambda captures nothing, so it hands the amount over through this global. -1 lies
// outside the range of money and therefore means that the hook has not run.
int64_t g_Reported = -1;

// Every change of the money goes to the trophy check with the new amount.
TEST_P(Money, StaysWithinZeroAndTheCap) {
    const MoneyCase& c = GetParam();
    g_Reported = -1;
    g_MoneyTrophyHook = [](int64_t money) { g_Reported = money; };
    // Writing the field directly bypasses the hook, so the reported amount can come only from
    // mAddMoney.
    g_GameWork.money = c.start;
    EXPECT_EQ(g_GameWork.mAddMoney(c.amount), c.result);
    EXPECT_EQ(g_GameWork.money, c.expected);
    EXPECT_EQ(g_Reported, c.expected);
    // Points keep the same bounds, with no trophy check.
    g_Reported = -1;
    g_GameWork.editPoints = c.start;
    EXPECT_EQ(g_GameWork.mAddPoints(c.amount), c.result);
    EXPECT_EQ(g_GameWork.editPoints, c.expected);
    EXPECT_EQ(g_Reported, -1);
}

// Landing exactly on a bound is not a cut: 100 - 100 gives 0 with result 0, while 5 -
// 10000000000000 gives 0 with result -1. The INT64_MIN and INT64_MAX rows start from the cap and
// from 0, where the plain sum still fits 64 bits.
const MoneyCase kMoneyCases[] = {
    {"GainPastTheCap", 9999999999990, 100, kMoneyCap, 1},
    {"LossPastZero", 5, -10000000000000, 0, -1},
    {"LossOfEverything", 100, -100, 0, 0},
    {"LargestLoss", kMoneyCap, INT64_MIN, 0, -1},
    {"LargestGain", 0, INT64_MAX, kMoneyCap, 1},
    {"RichEnoughForTheAchievement", 99999999, 1, 100000000, 0},
    {"NotYetRichEnough", 99999998, 1, 99999999, 0},
};
// The row's name becomes the end of the test name, so googletest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Amounts, Money, ::testing::ValuesIn(kMoneyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Setting uses the same result codes as adding: -1 for an amount raised to 0, 1 for one lowered to
// the cap, 0 for one kept.
TEST_F(Roster, SetMoneyHoldsTheAmount) {
    EXPECT_EQ(g_GameWork.mSetMoney(-1), -1);
    EXPECT_EQ(g_GameWork.money, 0);
    EXPECT_EQ(g_GameWork.mSetMoney(kMoneyCap + 1), 1);
    EXPECT_EQ(g_GameWork.money, kMoneyCap);
    EXPECT_EQ(g_GameWork.mSetMoney(42), 0);
    EXPECT_EQ(g_GameWork.money, 42);
}

// storedX and storedZ are the seat's own units; x and z are the halved ones that the search takes.
struct SeatCase {
    const char* name;
    int32_t storedX, storedZ;
    int32_t x, z;
    bool found;
};

class Seats : public Roster, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(Seats, PositionsAreHalvedTowardZero) {
    const SeatCase& c = GetParam();
    SavedRecordBytes seat(SavedRecord::kSeat);
    seat.set("seatType", 3).set("x", c.storedX).set("z", c.storedZ);
    SavedRecordBytes image = Image();
    // The floor's range holds seat 11 alone, so a match must give that index and not a position
    // counted from the floor's start.
    image.set("floorFirstSeat", 11).set("floorSeatCount", 1).place("seats", 11, seat);
    // The same seat outside the current floor is never found.
    image.place("seats", 12, seat);
    Load(image);
    EXPECT_EQ(gFindSeatIndexAt(c.x, c.z), c.found ? 11 : -1);
    EXPECT_EQ(gFindSeatAt(c.x, c.z), c.found ? &g_GameWork.seats[11] : nullptr);
}

// Division and an arithmetic shift differ for odd negatives: -3 / 2 is -1, but -3 >> 1 is -2. The
// rows with -1 and -3 tell the two apart, and -2 shows that zero does not take in a full step.
const SeatCase kSeatCases[] = {
    {"MinusOneIsZero", -1, 1, 0, 0, true},
    {"OneIsZero", 1, -1, 0, 0, true},
    {"MinusThreeIsMinusOne", -3, 4, -1, 2, true},
    {"MinusTwoIsNotZero", -2, 0, 0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Positions, Seats, ::testing::ValuesIn(kSeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// x goes into the low half and z into the high half. -3 halves to -1, which must be cut to 0xFFFF,
// or its sign bits would overwrite the 4 that comes from z = 9.
TEST_F(Roster, PackedSeatPositionsHalveBothAxes) {
    stcPlacedSeat seat{};
    seat.x = -3;
    seat.z = 9;
    EXPECT_EQ(seat.mGetPackedPosition(), (4 << 16) | 0xFFFF);
}

TEST_F(Roster, MapRecordsBeyondTheFirst400AreNeverFoundAndSelectionStaysInTheArray) {
    SavedRecordBytes map(SavedRecord::kMapRecord);
    map.set("mapId", 1201).set("active", 1).set("value48", 9);
    SavedRecordBytes image = Image();
    // Both records carry map id 1201. Once record 7 is renumbered, the one at 450 is the only
    // match left, and the search does not reach it.
    image.place("mapRecords", 450, map).place("mapRecords", 7, map).set("currentMapIndex", 3);
    Load(image);
    EXPECT_EQ(gFindMapRecord(1201), &g_GameWork.mapRecords[7]);
    EXPECT_EQ(gFindMapRecord(0), nullptr);
    g_GameWork.mapRecords[7].mapId = 1;
    EXPECT_EQ(gFindMapRecord(1201), nullptr);

    for (int32_t index : {-1, 500, 70000}) {
        g_GameWork.mSelectMap(index);
        EXPECT_EQ(g_GameWork.currentMapIndex, 3) << index;
    }
    // Selection accepts an index that the id search does not cover, and makes the record's
    // contents available in currentMap.
    g_GameWork.mSelectMap(450);
    EXPECT_EQ(g_GameWork.currentMapIndex, 450);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 1201);
    EXPECT_EQ(g_GameWork.currentMap.value48, 9);
}

// Adding a guest does not keep the record's hp: 500 goes in and 1 comes out, while the name is
// kept. A full list refuses the next guest without changing the count.
TEST_F(Roster, GuestsAreAddedUpToSixteenAndRemovedByKey) {
    SavedRecordBytes chara = Chara();
    chara.set("hp", 500).set("charaNumber", 7).text("name", "Guest");
    stcCharaRecord record;
    std::memcpy(static_cast<void*>(&record), chara.bytes().data(), sizeof record);
    for (int32_t i = 0; i < kGuestCapacity; ++i) ASSERT_TRUE(g_GameWork.mAddGuest(&record)) << i;
    EXPECT_FALSE(g_GameWork.mHasGuestRoom());
    EXPECT_FALSE(g_GameWork.mAddGuest(&record));
    EXPECT_EQ(g_GameWork.guestCount, kGuestCapacity);
    EXPECT_EQ(g_GameWork.guests[15].key, 100);
    EXPECT_EQ(g_GameWork.guests[15].chara.hp, 1);
    EXPECT_STREQ(g_GameWork.guests[15].chara.name, "Guest");

    // Removal goes by key, so an object outside the list can name the guest. Slot 3 is given key 5
    // and slot 4 is marked with number 44; afterwards 44 stands in slot 3, which shows that later
    // guests move down, and the freed last slot has key 0.
    stcGuestRecord unknown{};
    unknown.key = 5;
    g_GameWork.guests[3].key = 5;
    g_GameWork.guests[4].chara.charaNumber = 44;
    g_GameWork.mRemoveGuest(&unknown);
    EXPECT_EQ(g_GameWork.guestCount, 15);
    EXPECT_EQ(g_GameWork.guests[3].chara.charaNumber, 44);
    EXPECT_EQ(g_GameWork.guests[15].key, 0);
    // No guest has key 6, so nothing is removed.
    unknown.key = 6;
    g_GameWork.mRemoveGuest(&unknown);
    EXPECT_EQ(g_GameWork.guestCount, 15);
}

TEST_F(Roster, GuestIdsAreNotedUpToTheirList) {
    stcGuestRecord& guest = g_GameWork.guests[0];
    // Forty different ids are more than the list takes; the surplus is dropped and the count stays
    // at the capacity.
    for (uint16_t id = 1; id <= 40; ++id) guest.mNoteId(id);
    EXPECT_EQ(guest.idCount, kGuestIdCapacity);
    // A full list still counts an id it already holds. Ids were noted from 1 upwards, so id 5 sits
    // at index 4 and its value rises to 2.
    guest.mNoteId(5);
    EXPECT_EQ(guest.values[4], 2);
    EXPECT_EQ(g_GameWork.guests[0].mTestNegotiation(1), 0);  // no table row
}

struct NegotiationCase {
    const char* name;
    int64_t sp, maxSp;
    uint8_t threshold;
    int32_t expected;
};

class Negotiation : public Roster, public ::testing::WithParamInterface<NegotiationCase> {};

TEST_P(Negotiation, TakesTheSpPercentage) {
    const NegotiationCase& c = GetParam();
    // One table row of 208 bytes, with the id looked up at offset 0 and the threshold at offset
    // 202.
    std::vector<RowBytes> rows(1, RowBytes(208));
    rows[0].u16(0, 31).u8(202, c.threshold);
    std::vector<uint8_t> member = fixtures::MakePlainMember(rows);
    g_TortureNegotiationData.mCount = 1;
    // The rows begin after the first 4 bytes of the member. The table keeps a pointer into this
    // vector, which therefore has to live until the call below is done.
    g_TortureNegotiationData.mRows = reinterpret_cast<stcTortureNegotiationData*>(member.data() + 4);
    stcGuestRecord& guest = g_GameWork.guests[0];
    guest.chara.sp = c.sp;
    guest.chara.stat[1] = c.maxSp;
    EXPECT_EQ(guest.mTestNegotiation(31), c.expected);
}

// The percentage must exceed the threshold: 50 passes 49 but not 50. 1 of 1000 would divide down
// to 0, yet any SP left counts as at least 1 percent, and a maximum of 0 gives 0 percent.
const NegotiationCase kNegotiationCases[] = {
    {"NoMaximumSpIsZeroPercent", 50, 0, 0, 0},
    {"HalfAboveThreshold", 50, 100, 49, 1},
    {"HalfAtThreshold", 50, 100, 50, 0},
    {"ALittleSpIsOnePercent", 1, 1000, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Sp, Negotiation, ::testing::ValuesIn(kNegotiationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Roster, ListedEntriesRefuseAFullListAndKeepTheirFlags) {
    stcListedItemList& list = g_GameWork.listedItemList;
    for (int32_t i = 0; i < kListedItemCapacity; ++i) {
        ASSERT_TRUE(gPushListedEntry(&list, static_cast<uint16_t>(100 + i), 1, static_cast<uint32_t>(i), 0, 0));
    }
    stcItemWork item;
    item.itemId = 9;
    // A refused push must not touch the flag it was given, so flag 3000 still reads 0 below.
    EXPECT_FALSE(gPushListedEntry(&list, 1, 1, 1, 0, 3000));
    EXPECT_FALSE(gPushListedItem(&list, 1, &item, 0, 3000));
    EXPECT_EQ(list.listedItemCount, kListedItemCapacity);
    EXPECT_EQ(gCheckGameFlag(3000), 0);

    // Index 16 is past the last entry and comes back unchanged. Index 0 is removed and gives -1;
    // the entry pushed with value 1 moves to the front and the last slot is emptied.
    EXPECT_EQ(gDropListedEntry(&list, 16), 16);
    EXPECT_EQ(gDropListedEntry(&list, 0), -1);
    EXPECT_EQ(list.listedItems[0].value4, 1u);
    EXPECT_EQ(list.listedItems[15].word532, -1);
    // Flag 3000 is set while the entry is listed. Removing it with true clears 3000 and sets 3001,
    // the flag passed first.
    ASSERT_TRUE(gPushListedItem(&list, 77, &item, 3001, 3000));
    EXPECT_EQ(gCheckGameFlag(3000), 1);
    const stcListedObject object{0, 9};
    EXPECT_TRUE(gHasListedEntry(&list, &object));
    gRemoveListedEntry(&list, 15, true);
    EXPECT_EQ(gCheckGameFlag(3000), 0);
    EXPECT_EQ(gCheckGameFlag(3001), 1);
    EXPECT_FALSE(gHasListedEntry(&list, &object));
}

// Names one place for a character carrying the item, and the counts that decide whether that place
// is searched.
struct OwnedCase {
    const char* name;
    const char* array;
    size_t index;
    int64_t rosterCount, tailGuestCount, charas2Count, spareCount;
    bool inUse;
    bool owned;
};

class Owned : public Roster, public ::testing::WithParamInterface<OwnedCase> {};

TEST_P(Owned, EquipmentCountsOnlyInUseRecordsOfTheLists) {
    const OwnedCase& c = GetParam();
    SavedRecordBytes item(SavedRecord::kItem);
    item.set("itemId", 321);
    SavedRecordBytes chara = Chara();
    chara.set("inUse", c.inUse ? 1 : 0).place("equip", 2, item);
    SavedRecordBytes image = Image();
    image.set("rosterCount", c.rosterCount).set("tailGuestCount", c.tailGuestCount);
    image.set("charas2Count", c.charas2Count).set("spareCharaCount", c.spareCount);
    image.place(c.array, c.index, chara);
    Load(image);
    EXPECT_EQ(gIsItemOwned(321), c.owned);
    // Item id 0 does not count as owned.
    EXPECT_FALSE(gIsItemOwned(0));
}

// Counts are exclusive bounds: with rosterCount 2, index 1 is searched and index 2 is not. Tail
// guests sit at the far end of the same array, so a tailGuestCount of 1 brings in index 63.
const OwnedCase kOwnedCases[] = {
    {"RosterInUse", "roster", 1, 2, 0, 0, 0, true, true},
    {"RosterFree", "roster", 1, 2, 0, 0, 0, false, false},
    {"BeyondTheRoster", "roster", 2, 2, 0, 0, 0, true, false},
    {"TailGuest", "roster", 63, 2, 1, 0, 0, true, true},
    {"Charas2", "charas2", 0, 0, 0, 1, 0, true, true},
    {"Charas2BeyondItsCount", "charas2", 1, 0, 0, 1, 0, true, false},
    {"Spare", "spareChara", 0, 0, 0, 0, 1, true, true},
    {"SpareNotCounted", "spareChara", 0, 0, 0, 0, 0, true, false},
};
INSTANTIATE_TEST_SUITE_P(Lists, Owned, ::testing::ValuesIn(kOwnedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Roster, FreeSlotsFollowTheAvailableSeatsAndTheStoryPlaces) {
    SavedRecordBytes seat(SavedRecord::kSeat);
    seat.set("seatType", 1).set("flag95", 1);
    SavedRecordBytes image = Image();
    image.set("floorFirstSeat", 0).set("floorSeatCount", 20).set("rosterCount", 3).set("reservedPlaces", 1);
    // Twelve seats have flag95 set and flag96 clear. The thirteenth also has flag96 and adds no
    // slot, as 12 - 1 - 3 = 8 below shows.
    for (size_t i = 0; i < 12; ++i) image.place("seats", i, seat);
    seat.set("flag96", 1);
    image.place("seats", 12, seat);
    // Story places: flags 2150-2153 and 2112 set, so only the later ones hold places.
    for (int32_t flag : {2150, 2151, 2152, 2153, 2112}) image.bytes()[210 + flag / 8] |= 1 << (flag % 8);
    Load(image);
    EXPECT_EQ(gCountReservedRosterSlots(), 0);
    EXPECT_EQ(gGetFreeRosterSlots(&g_GameWork), 12 - 1 - 3);
    gPutGameFlag(1300, 1);  // then 1321 and 1341 clear hold 3 places
    EXPECT_EQ(gCountReservedRosterSlots(), 3);
    EXPECT_EQ(gGetFreeRosterSlots(&g_GameWork), 12 - 1 - 3 - 3);
    // 12 seats - 1 reserved - 10 characters - 3 story places would be -2, which is held at 0.
    g_GameWork.rosterCount = 10;
    EXPECT_EQ(gGetFreeRosterSlots(&g_GameWork), 0);
}

}  // namespace
