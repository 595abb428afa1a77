// The party's areas through the roster operations, on a small party built by
// the roster fixture and the game's own wiring (battle units, recalculation);
// after every operation the roster invariants hold.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_roster.h"
#include "tests/fixtures/roster_fixture.h"

namespace {

using fixtures::RosterSpec;

const uint8_t* WorkBytes() { return reinterpret_cast<const uint8_t*>(&g_GameWork); }

// Copies the whole game work, so comparing two snapshots catches a change in any byte, not just in
// the fields a test thinks of.
std::vector<uint8_t> Snapshot() { return std::vector<uint8_t>(WorkBytes(), WorkBytes() + sizeof(stcGameWork)); }

// Starts each test from the fixture's default party: three members numbered 101 to 103 in slots 0
// to 2, the first two of them partners. In the 64 roster records active members fill the slots
// from 0 upwards and departed ones from 63 downwards, so both share the same room.
class PartyRoster : public ::testing::Test {
protected:
    void SetUp() override {
        gInstallGameHooks();
        Load({});
    }
    void TearDown() override {
        // The units hold pointers into the global roster, so they are unlinked before another
        // party is loaded under them.
        for (clsCharacter& unit : g_BattleUnits) {
            unit.mActive = 0;
            unit.mRecord = nullptr;
        }
        gRemoveGameHooks();
        gClearGameFlags();
        Load({});
    }

    // The numbers in a spec are, in order, active members, departed members, guests and reserve.
    // The party goes in through the game's own image loader. A failed ASSERT returns from this
    // helper only, and the test goes on.
    static void Load(const RosterSpec& spec) {
        const fixtures::SavedRecordBytes image = fixtures::MakeRosterImage(spec);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    // A unit on the map showing roster slot `slot`.
    static void Show(int32_t unit, int32_t slot) {
        g_BattleUnits[unit].mActive = 1;
        g_BattleUnits[unit].mRecord = &g_GameWork.roster[slot];
    }
    static std::vector<fixtures::UnitLink> Units() {
        std::vector<fixtures::UnitLink> links;
        for (const clsCharacter& unit : g_BattleUnits) {
            if (unit.mActive == 0 || unit.mRecord == nullptr) continue;
            const int64_t slot = unit.mRecord - g_GameWork.roster;
            // The distance from the start of the roster gives the slot. A record outside the 64
            // slots is reported as -1, so that the checker can see the stray link.
            links.push_back({unit.mRecord->charaNumber, slot >= 0 && slot < 64 ? static_cast<int32_t>(slot) : -1});
        }
        return links;
    }
    // The invariants, each fault a failure.
    static void ExpectSound(const char* after) {
        for (const std::string& fault : fixtures::CheckRosterInvariants(WorkBytes(), Units())) {
            ADD_FAILURE() << after << ": " << fault;
        }
    }
    static int32_t NumberAt(int32_t slot) { return g_GameWork.roster[slot].charaNumber; }
};

TEST_F(PartyRoster, TheFixtureIsSound) {
    for (int32_t active : {3, 4, 5}) {
        Load({active, 2, 1, 1});
        ExpectSound("fixture");
    }
    // The checker sees a broken party.
    g_GameWork.roster[1].byte4448 = 7;
    g_GameWork.roster[0].pairPartner[0] = 40;
    g_GameWork.roster[2].seatIndex = 0;
    g_GameWork.charas2[0].charaNumber = NumberAt(0);
    // One fault for each edit: a position byte of 7 in slot 1, a partner in the empty slot 40, a
    // seat that another member already has, and a guest with a member's number. A higher count
    // would mean that one fault is reported twice.
    EXPECT_EQ(fixtures::CheckRosterInvariants(WorkBytes()).size(), 4u);
}

TEST_F(PartyRoster, RemovingMemberZeroMovesTheOthersForward) {
    // Unit 5 shows 102 in slot 1. Removing slot 0 moves that record to slot 0, and the unit's
    // pointer has to move with it or it would show 103.
    Show(5, 1);
    gRemoveRosterCharacter(0);
    ExpectSound("remove");
    EXPECT_EQ(g_GameWork.rosterCount, 2);
    EXPECT_EQ(NumberAt(0), 102);
    EXPECT_EQ(NumberAt(1), 103);
    EXPECT_EQ(g_GameWork.roster[0].byte4448, 0);
    EXPECT_EQ(g_GameWork.roster[1].byte4448, 1);
    EXPECT_EQ(g_BattleUnits[5].mRecord, &g_GameWork.roster[0]) << "the unit follows its character";
    EXPECT_EQ(g_GameWork.roster[2].inUse, 0u);
    EXPECT_EQ(g_GameWork.seats[0].taken, 0) << "the seat is free again";
    // The remaining group member keeps its place and takes its new index.
    const stcLayoutGroup& group = g_GameWork.baseLayout.groups[0];
    // Of the two group members one is left. The index stored for it was 1 and must drop to 0,
    // since its record has moved down by one slot.
    EXPECT_EQ(group.memberCount, 1);
    EXPECT_EQ(group.members[0], 0);
    EXPECT_EQ(g_GameWork.roster[0].pairPartner[0], 255) << "its partner is gone";
}

TEST_F(PartyRoster, SwappingCarriesPairsUnitsAndTheLeader) {
    Show(3, 0);
    Show(4, 1);
    gSwapRosterCharacters(0, 1);
    ExpectSound("swap");
    EXPECT_EQ(NumberAt(0), 102);
    EXPECT_EQ(NumberAt(1), 101);
    EXPECT_EQ(g_BattleUnits[3].mRecord, &g_GameWork.roster[1]);
    EXPECT_EQ(g_BattleUnits[4].mRecord, &g_GameWork.roster[0]);
    // Both entries must be rewritten. Character 102 named slot 0 as its partner, so moving the
    // records alone would leave it in slot 0 naming itself.
    EXPECT_EQ(g_GameWork.roster[0].pairPartner[0], 1);
    EXPECT_EQ(g_GameWork.roster[1].pairPartner[0], 0);
    const stcLayoutGroup& group = g_GameWork.baseLayout.groups[0];
    EXPECT_EQ(group.members[1], 1) << "the leader's place holds its new index";
    EXPECT_EQ(group.members[0], 0);
    EXPECT_EQ(group.leader, 1) << "and the leader is still the same character";
}

TEST_F(PartyRoster, DismissedMembersDepartAndReturn) {
    // Unit 6 shows 103 in slot 2, behind the member who leaves, so the dismissal has to pull its
    // link down to slot 1.
    Show(6, 2);
    gRosterDismissMember(1, 0);
    ExpectSound("dismiss");
    EXPECT_EQ(g_GameWork.rosterCount, 2);
    EXPECT_EQ(g_GameWork.tailGuestCount, 1);
    EXPECT_EQ(NumberAt(63), 102);
    EXPECT_EQ(g_GameWork.roster[63].seatIndex, -1);
    EXPECT_EQ(g_GameWork.roster[63].pairCount, 0) << "its pair list is cleared";
    EXPECT_EQ(g_GameWork.roster[0].pairPartner[0], 63) << "its partner names its departed slot";
    EXPECT_EQ(g_BattleUnits[6].mRecord, &g_GameWork.roster[1]);

    // Read before the return, because the returning member draws its new number from this counter.
    const uint32_t counter = g_GameWork.charaNumberCounter;
    EXPECT_EQ(gRosterReturnMember(63, 0), 0);
    ExpectSound("return");
    EXPECT_EQ(g_GameWork.rosterCount, 3);
    EXPECT_EQ(g_GameWork.tailGuestCount, 0);
    // The class shows that this is the same character, as its former number 102 is no longer there
    // to tell.
    EXPECT_EQ(g_GameWork.roster[2].classId, 2020);
    EXPECT_EQ(NumberAt(2), static_cast<int32_t>(counter + 100)) << "a new unique id";
    EXPECT_GE(g_GameWork.roster[2].seatIndex, 0) << "a free seat";
    EXPECT_EQ(g_GameWork.roster[0].pairPartner[0], 2) << "the partner follows it back";
    EXPECT_EQ(g_GameWork.roster[2].hp, g_GameWork.roster[2].stat[0]);
    // A slot that is not a departed one is refused.
    EXPECT_EQ(gRosterReturnMember(63, 0), -1);
    // Slot 63 was emptied by the return above, and slot 1 holds an active member; neither counts
    // as departed.
    EXPECT_EQ(gRosterReturnMember(1, 0), -1);
}

// With the roster full the departed slot is the last active one: the pair
// entries naming the leaving member end on it all the same.
TEST_F(PartyRoster, ADismissalIntoTheLastActiveSlotKeepsItsPartners) {
    // 62 active and 2 departed members fill the 64 slots. The departed hold 63 and 62, so the next
    // one goes to 61, which was the last active slot until the others closed up. The partner's
    // entry must stay at 61 and not be shifted to 60 along with the indices of members who move
    // down.
    Load({62, 2, 0, 0});
    gRosterDismissMember(0, 0);
    ExpectSound("dismiss into slot 61");
    EXPECT_EQ(g_GameWork.tailGuestCount, 3);
    EXPECT_EQ(NumberAt(61), 101);
    EXPECT_EQ(NumberAt(0), 102);
    EXPECT_EQ(g_GameWork.roster[0].pairPartner[0], 61);
}

TEST_F(PartyRoster, ReturningClassesSetTheirFlags) {
    const struct {
        uint16_t classId;
        int32_t flag;
    } cases[] = {{40, 2150}, {50, 2151}, {30, 2152}, {60, 2153}};
    for (const auto& c : cases) {
        // A fresh party and cleared flags for each class, so that a flag set by the previous case
        // cannot pass for this one.
        Load({3, 1, 0, 0});
        gClearGameFlags();
        g_GameWork.roster[63].classId = c.classId;
        EXPECT_EQ(gRosterReturnMember(63, 0), 0) << c.classId;
        EXPECT_EQ(gCheckGameFlag(c.flag), 1) << c.classId;
        ExpectSound("return");
    }
}

// Without room the return is refused before any flag is set.
TEST_F(PartyRoster, AFullRosterRefusesTheReturnWithoutSettingFlags) {
    Load({60, 4, 0, 0});
    g_GameWork.roster[63].classId = 40;
    // Taken before the reserved place is set, which is why that field is put back to 0 before the
    // comparison. With it, 60 active, 4 departed and 1 reserved come to 65, one more than the 64
    // records.
    const std::vector<uint8_t> before = Snapshot();
    g_GameWork.reservedPlaces = 1;
    EXPECT_EQ(gRosterReturnMember(63, 0), -1);
    g_GameWork.reservedPlaces = 0;
    EXPECT_EQ(gCheckGameFlag(2150), 0);
    EXPECT_TRUE(Snapshot() == before) << "nothing changed";
    EXPECT_EQ(gAddRosterCharacterFromClass(2010, 5), nullptr) << "60 active and 4 departed make no new member";
}

TEST_F(PartyRoster, GenericCharactersGetConsecutiveIds) {
    const uint32_t c = g_GameWork.charaNumberCounter;
    stcCharaRecord* first = gAddRosterCharacterFromClass(2010, 5);
    ASSERT_NE(first, nullptr);
    // New numbers are the counter plus 100, and the second character shows that the counter moves
    // on by one each time.
    EXPECT_EQ(first->charaNumber, static_cast<int32_t>(c + 100));
    stcCharaRecord* second = gAddRosterCharacterFromClass(2010, 5);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->charaNumber, static_cast<int32_t>(c + 101));
    ExpectSound("add");
    // An id still held by a departed member is passed over.
    Load({3, 1, 0, 0});
    const uint32_t d = g_GameWork.charaNumberCounter;
    // Gives the departed member the number that is next in line, d + 100, so the new character has
    // to take d + 101.
    g_GameWork.roster[63].charaNumber = static_cast<int32_t>(d + 100);
    stcCharaRecord* third = gAddRosterCharacterFromClass(2010, 5);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->charaNumber, static_cast<int32_t>(d + 101));
    ExpectSound("add past a departed id");
}

TEST_F(PartyRoster, GuestsAndReserveShareTheSecondList) {
    // Four members, one guest and one reserve. Guests fill the second list from the front and the
    // reserve fills it from the back, much as active and departed members share the roster.
    Load({4, 0, 1, 1});
    const int32_t moved = NumberAt(3);
    EXPECT_EQ(gMoveMemberToGuests(3), 1);
    ExpectSound("to guests");
    EXPECT_EQ(g_GameWork.charas2Count, 2);
    EXPECT_EQ(g_GameWork.charas2[1].charaNumber, moved);
    // A guest has no roster position and no seat, which is stored as 255 and -1.
    EXPECT_EQ(g_GameWork.charas2[1].byte4448, 255);
    EXPECT_EQ(g_GameWork.charas2[1].seatIndex, -1);
    EXPECT_EQ(g_GameWork.rosterCount, 3);

    // Answers the roster slot that the guest received: 3, the first one behind the three remaining
    // members.
    EXPECT_EQ(gTakeGuestIntoRoster(1), 3);
    ExpectSound("take guest");
    EXPECT_EQ(NumberAt(3), moved);
    EXPECT_EQ(g_GameWork.charas2Count, 1);

    // The second argument 1 selects the second list, so this sends guest 0 to the reserve instead
    // of dismissing roster member 0.
    gRosterDismissMember(0, 1);
    ExpectSound("guest to reserve");
    EXPECT_EQ(g_GameWork.charas2Count, 0);
    EXPECT_EQ(g_GameWork.words3276226[0], 2);
    // 64 records less the two in the reserve, with no guest left, leave room for 62.
    EXPECT_EQ(gGetSecondListRoom(), 62);
    // The two reserve records lie in slots 63 and 62, the later arrival in the lower one, so 62 is
    // the former guest.
    EXPECT_EQ(gRosterReturnMember(62, 1), 0);
    ExpectSound("reserve to guests");
    EXPECT_EQ(g_GameWork.charas2Count, 1);
    EXPECT_EQ(g_GameWork.words3276226[0], 1);
    EXPECT_TRUE(gIsClassAmongDepartedOrGuests(g_GameWork.charas2[0].classId));
    gRemoveGuest(0);
    EXPECT_EQ(g_GameWork.charas2Count, 0);
    ExpectSound("remove guest");
}

// A guest index outside the guests, a full roster or a full second list
// changes nothing and answers -1.
TEST_F(PartyRoster, RefusedMovesChangeNothing) {
    struct Case {
        const char* name;
        RosterSpec spec;
        // Lambdas without captures convert to this plain pointer. Each is called after its party
        // is loaded, so it works on that party.
        int32_t (*move)();
    } cases[] = {
        {"GuestIndexPastTheGuests", {3, 0, 2, 0}, [] { return gTakeGuestIntoRoster(2); }},
        {"NegativeGuestIndex", {3, 0, 2, 0}, [] { return gTakeGuestIntoRoster(-1); }},
        {"RosterFull", {62, 2, 2, 0}, [] { return gTakeGuestIntoRoster(0); }},
        {"SecondListFull", {3, 0, 32, 32}, [] { return gMoveMemberToGuests(0); }},
        {"NotAMember", {3, 0, 0, 0}, [] { return gMoveMemberToGuests(3); }},
    };
    // The cases sit right at the limits: index 2 with two guests, 62 + 2 roster records, 32 + 32
    // in the second list, and slot 3 with three members.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.spec);
        const std::vector<uint8_t> before = Snapshot();
        EXPECT_EQ(c.move(), -1);
        EXPECT_TRUE(Snapshot() == before);
    }
}

// A character taken from the field joins as a copy, without a seat or
// partners; the reserved places count against the 64, so a roster of 60 with
// four of them takes nobody and changes nothing.
TEST_F(PartyRoster, ACapturedCharacterJoinsUnlessTheReservedPlacesFillTheRoster) {
    // `expected` is the slot answered, or -1. With 60 members and 3 reserved places 63 are taken
    // and the newcomer gets slot 60; one more reserved place makes 64 and the roster is full. The
    // same sum refuses 3 + 61.
    struct Case {
        int32_t active, reserved, expected;
    } cases[] = {{3, 0, 3}, {60, 3, 60}, {60, 4, -1}, {3, 61, -1}, {62, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.active << " members, " << c.reserved << " reserved");
        // Two departed members are added to the party of 62 alone, so that it is full without any
        // reserved place.
        Load({c.active, c.active == 62 ? 2 : 0, 0, 0});
        // A copy of a member who has a partner, given a seat below as well, so the checks show
        // that joining clears both in the new record.
        stcCharaRecord captured = g_GameWork.roster[0];
        captured.seatIndex = 3;
        captured.charaNumber = 901;
        g_GameWork.reservedPlaces = static_cast<int16_t>(c.reserved);
        // Taken after reservedPlaces is set, so that the comparison covers the call and not the
        // preparation.
        const std::vector<uint8_t> before = Snapshot();
        EXPECT_EQ(gAddCharaToRoster(&captured), c.expected);
        if (c.expected < 0) {
            EXPECT_TRUE(Snapshot() == before);
            continue;
        }
        EXPECT_EQ(g_GameWork.rosterCount, c.active + 1);
        const stcCharaRecord& added = g_GameWork.roster[c.expected];
        EXPECT_EQ(added.charaNumber, 901);
        EXPECT_EQ(added.seatIndex, -1);
        EXPECT_EQ(added.byte4448, c.expected);
        EXPECT_EQ(added.pairPartner[0], 255);
    }
    EXPECT_EQ(gAddCharaToRoster(nullptr), -1);
}

// Counts read from the game work are held to the records they count.
TEST_F(PartyRoster, DamagedCountsStayInsideTheLists) {
    Load({3, 0, 0, 0});
    g_GameWork.charas2Count = 200;
    g_GameWork.words3276226[0] = 60000;
    g_GameWork.tailGuestCount = 500;
    // 200 guests are held to the 64 records of the list, which leaves 64 - 64 = 0 for the reserve.
    // The 500 departed are held to the 61 slots behind the three active members.
    EXPECT_EQ(gRosterGuestCount(), 64);
    EXPECT_EQ(gRosterReserveCount(), 0);
    EXPECT_EQ(gRosterDepartedCount(), 61);
    EXPECT_EQ(gMoveMemberToGuests(0), -1);
    // These calls act on the last index under the inflated counts, where closing up the list must
    // not reach beyond it.
    gRemoveGuest(63);
    gRosterDismissMember(63, 1);
    EXPECT_EQ(gSortRoster(1), 1);
}

// order[i] names the former slot of the member expected at place i. Class ids 2050, 2010, 2030,
// 2020 give {1, 3, 2, 0}, because the smallest id came from slot 1.
struct SortCase {
    const char* name;
    int32_t criterion;
    std::vector<int64_t> values;  // per member: the value the criterion reads
    std::vector<int32_t> order;   // the former slots, in their new order
};

class RosterSort : public PartyRoster, public ::testing::WithParamInterface<SortCase> {};

TEST_P(RosterSort, OrdersByDescendingKey) {
    const SortCase& c = GetParam();
    Load({static_cast<int32_t>(c.values.size()), 0, 0, 0});
    for (size_t i = 0; i < c.values.size(); ++i) {
        stcCharaRecord& record = g_GameWork.roster[i];
        // The default branch also serves the unknown criterion 42. Its class ids 3, 2, 1 would
        // come out reversed if they were sorted after all, so an unchanged order means something.
        switch (c.criterion) {
            case 0: record.level = static_cast<int16_t>(c.values[i]); break;
            case 1: record.stat[0] = c.values[i]; break;
            case 2: record.stat[2] = c.values[i]; break;
            case 3: record.stat[4] = c.values[i]; break;
            default: record.classId = static_cast<uint16_t>(c.values[i]); break;
        }
    }
    std::vector<int32_t> numbers;
    // Records move during the sort, so the numbers are noted beforehand to recognise each member
    // afterwards.
    for (size_t i = 0; i < c.values.size(); ++i) numbers.push_back(NumberAt(static_cast<int32_t>(i)));
    EXPECT_EQ(gSortRoster(c.criterion), 1);
    ExpectSound("sort");
    for (size_t i = 0; i < c.order.size(); ++i) {
        EXPECT_EQ(NumberAt(static_cast<int32_t>(i)), numbers[c.order[i]]) << "place " << i;
    }
}

// The large values are chosen to go wrong if cut to 32 bits: 3000000000 would turn negative and
// come last, 4294967296 + 7 would become 7 and fall behind 9, and 4294967295 would become -1.
const SortCase kSortCases[] = {
    {"ClassIdsSmallestFirst", 7, {2050, 2010, 2030, 2020}, {1, 3, 2, 0}},
    {"CriterionTenAsSeven", 10, {2030, 2010, 2020}, {1, 2, 0}},
    {"LevelsHighestFirstTiesKeepOrder", 0, {5, 9, 5, 1}, {1, 0, 2, 3}},
    // The full 64-bit values: above 2^31 is no negative number.
    {"MaximumHpPastThirtyTwoBits", 1, {100, 3000000000, 200}, {1, 2, 0}},
    {"ValuePastThirtyTwoBits", 2, {5000000000, 4294967296 + 7, 9}, {0, 1, 2}},
    {"ThirdValueNegativeLast", 3, {-1, 50, 4294967295}, {2, 1, 0}},
    {"UnknownCriterionKeepsTheOrder", 42, {3, 2, 1}, {0, 1, 2}},
};
// The case name becomes part of the test name, so it has to be unique and may contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Criteria, RosterSort, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartyRoster, AJoinRecalculatesLinkedSeatsOnlyForLendingIds) {
    static int32_t s_Seen = 0;
    // The counter is static because a lambda without captures can reach it only that way. It
    // therefore survives the test and is reset for a repeated run in the same process.
    s_Seen = 0;
    // Observes the step; the program's own recalculation stays installed.
    g_RosterHooks.recalcLinkedSeatOccupants = [](const stcCharaRecord*) { ++s_Seen; };
    Load({3, 2, 0, 0});
    // Id 604 is one that lends and 600 is not, so only the second return below may raise the
    // count. Each id sits at index 1, within the two slots declared for its record.
    g_GameWork.roster[63].equippedPassive[1] = 604;
    g_GameWork.roster[63].equippedPassiveSlots = 2;
    g_GameWork.roster[62].equippedPassive[1] = 600;
    g_GameWork.roster[62].equippedPassiveSlots = 2;
    // Slot 62 is the inner end of the departed block, so returning it first leaves the other
    // member in slot 63 for the next call.
    EXPECT_EQ(gRosterReturnMember(62, 0), 0);
    EXPECT_EQ(s_Seen, 0);
    EXPECT_EQ(gRosterReturnMember(63, 0), 0);
    EXPECT_EQ(s_Seen, 1);
}

TEST_F(PartyRoster, DismissingDropsTheIdFromTheFirstListHoldingIt) {
    uint16_t* first = gGetMemberIdList(0);
    uint16_t* second = gGetMemberIdList(1);
    first[0] = 105;
    first[1] = 106;
    // Member 1 has number 102. The first list does not hold it and the second holds it twice, so
    // the search must go on past the first list and then stop at one match.
    second[0] = 102;
    second[1] = 107;
    second[2] = 102;
    gRosterDismissMember(1, 0);
    EXPECT_EQ(first[0], 105);
    EXPECT_EQ(second[0], 107);
    EXPECT_EQ(second[1], 102) << "only the first entry moves up";
    // The entries behind the removed one move up, and the last of the 64 is filled with 0.
    EXPECT_EQ(second[63], 0);
    EXPECT_EQ(gGetMemberIdList(3), nullptr);
}

TEST_F(PartyRoster, SenatorsFromTheirRows) {
    // Three rows of 102 bytes each, zeroed, so the seven letters copied to byte 6 are followed by
    // a terminator.
    std::vector<uint8_t> rows(3 * 102, 0);
    for (int32_t i = 0; i < 3; ++i) {
        uint8_t* row = rows.data() + i * 102;
        row[0] = static_cast<uint8_t>(10 + i);
        row[2] = static_cast<uint8_t>(20 + i);
        row[4] = 4;
        row[70] = 70;
        row[71] = 71;
        row[94] = 94;
        std::memcpy(row + 6, "Senator", 7);
    }
    // The 64 letters fill bytes 6 to 69 without a terminator, right up to the value in byte 70, so
    // the length of the copy must be limited by the reader.
    std::memset(rows.data() + 2 * 102 + 6, 'x', 64);  // a name past 62 bytes
    g_SenatorDat.mCount = 3;
    g_SenatorDat.mRows = reinterpret_cast<stcSenatorDat*>(rows.data());
    gInitSenators();
    // The table points into the local vector, so it is cleared before that goes. The checks below
    // read the game work, where the values have been copied.
    g_SenatorDat.mClear();
    EXPECT_EQ(g_GameWork.word1505482, 3);
    // Records are 82 bytes apart, so this is the second one, built from row 1. The first two
    // values change places: row bytes 0 and 2 hold 11 and 21, and the record has 21 first.
    const uint8_t* senator = g_GameWork.block659624 + 82;
    EXPECT_EQ(senator[0], 21);
    EXPECT_EQ(senator[2], 11);
    EXPECT_EQ(senator[8], 4);
    EXPECT_EQ(senator[9], 70);
    EXPECT_EQ(senator[10], 71);
    EXPECT_LT(senator[11], 256);
    EXPECT_EQ(senator[12], 1);
    EXPECT_EQ(senator[14], 94);
    EXPECT_STREQ(reinterpret_cast<const char*>(senator + 15), "Senator");
    // The byte holds a signed value between -20 and 10, so it is cast before the comparison; read
    // as unsigned, a negative value would appear as 236 or more.
    EXPECT_GE(static_cast<int8_t>(senator[79]), -20);
    EXPECT_LE(static_cast<int8_t>(senator[79]), 10);
    EXPECT_EQ(senator[80], 1);
    const uint8_t* third = g_GameWork.block659624 + 2 * 82;
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(third + 15)), 62u) << "cut to 62 bytes";
}

TEST_F(PartyRoster, StoryProgressLevels) {
    EXPECT_EQ(gLevelByStoryProgress(33), 33);
    // The flags are added without clearing the earlier ones, so each step also checks which flag
    // wins. The last one, 2111, brings back the level passed in although the other three are still
    // set.
    gPutGameFlag(2670, 1);
    EXPECT_EQ(gLevelByStoryProgress(33), 4);
    gPutGameFlag(499, 1);
    EXPECT_EQ(gLevelByStoryProgress(33), 37);
    gPutGameFlag(999, 1);
    EXPECT_EQ(gLevelByStoryProgress(33), 90);
    gPutGameFlag(2111, 1);
    EXPECT_EQ(gLevelByStoryProgress(33), 33);
    // Flag 1099 only marks a returning character.
    gPutGameFlag(1099, 1);
    stcCharaRecord record;
    record.mClear();
    gRefreshByStory(&record);
    EXPECT_EQ(record.rebuilt, 1);
}

// A returning character of the class unlock rows that a new cycle hands back
// is rebuilt at the story's level until its flag is set again; once set, or
// for a class no row hands back, it is only marked or left alone.
TEST_F(PartyRoster, ReturningCharactersFollowTheirClassFlag) {
    EXPECT_EQ(gFindClassStoryFlag(370), 8651);
    EXPECT_EQ(gFindClassStoryFlag(470), 8612);
    EXPECT_EQ(gFindClassStoryFlag(260), -1) << "a row without a flag";
    // A class without a row gets the same -1 as a row without a flag, so callers cannot tell the
    // two apart.
    EXPECT_EQ(gFindClassStoryFlag(1010), -1);
    const struct {
        const char* name;
        uint16_t classId;
        bool flagSet;
        uint8_t marked;
    } cases[] = {
        {"flag set: only marked", 370, true, 1},
        {"flag clear: rebuilt and marked", 370, false, 1},
        {"not listed: untouched", 1010, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written in both directions, because the case before may have left the flag set.
        gPutGameFlag(8651, c.flagSet ? 1 : 0);
        stcCharaRecord record;
        record.mClear();
        record.classId = c.classId;
        record.level = 33;
        gRefreshByStory(&record);
        EXPECT_EQ(record.rebuilt, c.marked);
        // The level is compared where no rebuild may happen; in the remaining case the story
        // decides it, and the mark alone is checked.
        if (c.flagSet || c.marked == 0) {
            EXPECT_EQ(record.level, 33);
        }
    }
    gPutGameFlag(8651, 0);
}

}  // namespace
