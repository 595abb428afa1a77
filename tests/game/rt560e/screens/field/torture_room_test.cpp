// The torture and negotiation room over the cursor tests' world: the damage
// of a torture row by the guest's class kind and the room's staff, the
// guest's HP, the lists' paging, the use limit, a lone guest recruited and
// the state stack's bound.

#include <gtest/gtest.h>

#include "core/byte_order.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/field/field_screen_hooks.h"
#include "game/rt560e/screens/field/torture_room.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// SetUp binds a class table with one row, which has this id and kGuestKind. A torture row's damage
// is looked up by that kind, so rows built for the guest must name the same kind.
constexpr uint16_t kGuestClass = 2300;
constexpr uint8_t kGuestKind = 2;
constexpr uint16_t kStaffCommittee = 27;
constexpr int8_t kStaffGroup = 9;
constexpr int32_t kDecideKey = 8;

struct RoomLog {
    std::vector<std::string> messages;
};
// The hook is a plain function with no context argument, so it finds the running test's log
// through this pointer. SetUp points it at the fixture's log and TearDown nulls it, after which
// the hook drops its messages.
RoomLog* g_RoomLog = nullptr;

void RoomLogAuto(int32_t, int32_t, int32_t, const int32_t*, const char* text) {
    // A null text is logged as an empty string, so the message still counts in the size that a
    // test checks.
    if (g_RoomLog != nullptr) g_RoomLog->messages.push_back(text != nullptr ? text : "");
}

// Passing the same value as low and high fixes the damage, which lets a test expect an exact HP
// without scripting the random draw.
fixtures::RowBytes PlainTortureRow(uint16_t id, int8_t low, int8_t high) {
    fixtures::TortureFields f;
    f.id = id;
    f.name = "row " + std::to_string(id);
    f.kinds = {{kGuestKind, low, high, 1, 0, 0}};
    return fixtures::TortureRow(f);
}

// The room works on globals: the game work, the bound tables, the screen hooks and the input.
// SetUp therefore builds a known world with one guest, and TearDown puts back what the tests here
// change. A test binds the tables it needs, opens the room with OpenOnMainMenu, then runs one
// frame per Decide or ClickRow, passing the returned open value into the next call.
class TortureRoom : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before building on a half-made scene.
        if (HasFatalFailure()) return;
        classes = std::make_unique<game_test::BoundTable<clsDataBase<stcCharacterDat>>>(
            &g_CharacterDat, fixtures::MakePlainMember({fixtures::TortureClassRow(kGuestClass, 300, kGuestKind)}));
        g_GameWork.mClearGuests();
        g_GameWork.baseLayout.mClear();
        g_GameWork.rosterCount = 0;
        auto guest = game_test::NewRecord();
        guest->classId = kGuestClass;
        // Index of the single row in the class table bound above; a table with more rows would
        // need this to match the guest's class.
        guest->classRow = 0;
        guest->mMarkInUse();
        std::snprintf(guest->name, sizeof guest->name, "captive");
        ASSERT_TRUE(g_GameWork.mAddGuest(guest.get()));
        // The local record is destroyed when SetUp ends, so the stats are set on the game work's
        // own guest, the one the tests read.
        stcCharaRecord& g = g_GameWork.guests[0].chara;
        // With a maximum of 500, one percent of damage is 5 HP, which keeps the expected values
        // whole.
        g.stat[0] = 500;
        g.hp = 500;
        g.stat[2] = 200;  // stat total 200
        gSetGameFlag(4156);
        g_GameWork.g_TortureUseCount = 0;
        log = RoomLog{};
        g_RoomLog = &log;
        // The hooks are reset before they are read, so the set taken below starts without an
        // earlier override and differs in the message hook alone.
        gSetFieldScreenHooks(nullptr);
        stcFieldScreenHooks hooks = gFieldScreenHooks();
        hooks.mMessageWindowAuto = RoomLogAuto;
        gSetFieldScreenHooks(&hooks);
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        gSetFieldScreenHooks(nullptr);
        g_RoomLog = nullptr;
        gTortureRoomReleaseGuest();
        g_GameWork.mClearGuests();
        g_GameWork.baseLayout.mClear();
        g_GameWork.rosterCount = 0;
        g_GameWork.floorSeatCount = 0;
        for (int32_t i = 0; i < 8; ++i) {
            g_GameWork.seats[i].seatType = 0;
            g_GameWork.seats[i].flag95 = 0;
        }
        gClearGameFlag(4156);
        game_test::BindCommitteeGroups({});
        // The tables are released while the base scene is still up; left to the fixture's
        // destructor, they would go after CursorScene::TearDown. A test that bound no table holds
        // a null pointer here, and resetting that does nothing.
        tortures.reset();
        negotiations.reset();
        classes.reset();
        CursorScene::TearDown();
    }
    void BindTortures(const std::vector<fixtures::RowBytes>& rows) {
        tortures = std::make_unique<game_test::BoundTable<clsDataBase<stcTortureData>>>(
            &g_TortureData, fixtures::MakePlainMember(rows));
    }
    void BindNegotiations(const std::vector<fixtures::RowBytes>& rows) {
        negotiations = std::make_unique<game_test::BoundTable<clsDataBase<stcTortureNegotiationData>>>(
            &g_TortureNegotiationData, fixtures::MakePlainMember(rows));
    }
    // The room's staff group with the roster characters of the stat totals.
    void PlaceStaff(const std::vector<int64_t>& totals) {
        // Staff are found through a chain that has to agree at each link: the placed piece's
        // committee id maps to the group id, the group lists its members, and a member is an index
        // into the roster.
        game_test::BindCommitteeGroups({{kStaffCommittee, kStaffGroup}});
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        layout.pieceCount = 1;
        layout.pieces[0].id = kStaffCommittee;
        layout.groupCount = 1;
        layout.groups[0].id = kStaffGroup;
        // Zero is a real roster index, so unused member slots are filled with 255 instead. The
        // loop below then overwrites the first ones.
        std::memset(layout.groups[0].members, 255, sizeof layout.groups[0].members);
        layout.keys[0] = kStaffGroup;
        // An empty list still leaves a group in place with no members, which is a different case
        // from having no group.
        layout.groups[0].memberCount = static_cast<uint8_t>(totals.size());
        for (size_t i = 0; i < totals.size(); ++i) {
            g_GameWork.roster[i].mClear();
            g_GameWork.roster[i].stat[2] = totals[i];
            layout.groups[0].members[i] = static_cast<uint8_t>(i);
        }
    }
    // A frame with decide newly pressed.
    bool Decide(bool open) {
        cursortest::SetButtons({}, {{kDecideKey, 2}});
        const bool result = gTortureRoomStep(open);
        cursortest::ReleaseButtons();
        return result;
    }
    // A frame with the pointer on row r of the room's windows and a left press.
    bool ClickRow(int32_t r, bool open) {
        cursortest::TheInput().mouseX = 100;
        // Rows start at y 73 and are 28 high, and the extra 10 puts the pointer inside the row:
        // row 0 gives 83, row 1 gives 111.
        cursortest::TheInput().mouseY = 73 + 28 * r + 10;
        cursortest::TheInput().mouseBits = 0x1;
        const bool result = gTortureRoomStep(open);
        // The button is let go once the frame has run, so a following step does not see the same
        // press. The pointer stays on the row.
        cursortest::TheInput().mouseBits = 0;
        return result;
    }
    // Opens the room and picks the guest: the main menu is on top.
    bool OpenOnMainMenu() {
        // Stepping with false opens the room in state 0, where the guest is picked; the decide
        // press then leads to state 1, the main menu.
        bool open = gTortureRoomStep(false);
        EXPECT_TRUE(open);
        EXPECT_EQ(gTortureRoomGetState(), 0);
        open = Decide(open);
        EXPECT_EQ(gTortureRoomGetState(), 1);
        return open;
    }

    std::unique_ptr<game_test::BoundTable<clsDataBase<stcCharacterDat>>> classes;
    std::unique_ptr<game_test::BoundTable<clsDataBase<stcTortureData>>> tortures;
    std::unique_ptr<game_test::BoundTable<clsDataBase<stcTortureNegotiationData>>> negotiations;
    RoomLog log;
};

TEST_F(TortureRoom, TheRowsDamageFollowsTheGuestsKindAndAKindPastTheRowReadsNothing) {
    fixtures::TortureFields f;
    f.kinds = {{kGuestKind, 10, 10, 0, 0, 0}, {5, 4, 9, 0, 0, 0}, {6, -9, -4, 0, 0, 0}};
    fixtures::RowBytes bytes = fixtures::TortureRow(f);
    // Bytes that a kind of 40 would read past its columns: 252 and 284.
    bytes.u8(252, 50).u8(284, 60);
    // Without a range check, kind 40 would see the planted 50 and 60, ask for a draw over 10 and
    // return at least 50. Both the expected 0 and the empty draw log would then fail.
    const uint8_t* row = bytes.bytes().data();
    struct Case {
        int32_t kind;
        std::vector<int32_t> draws;
        int32_t expected;
        // Zero and negative numbers are real ranges here, as the first and third cases show, so
        // the mark for no draw lies far from them.
        int32_t asked;  // the range drawn, -100 none
    };
    // The scripted draw is added to the low value: 4 + 3 is 7, and -9 + 2 is -7. Equal values
    // still ask for a draw, with a range of 0.
    const Case cases[] = {
        {kGuestKind, {}, 10, 0},  // equal bytes: exactly lo
        {5, {3}, 7, 5},           // 4 + gRand(9 - 4)
        {6, {2}, -7, -5},         // both negative: d = lo - hi, drawn over its size
        {40, {}, 0, -100},        // outside 0-31: the values read as 0
        {-1, {}, 0, -100},
    };
    for (const Case& c : cases) {
        game_test::ScopedRandScript rolls(c.draws);
        EXPECT_EQ(gTortureRollDamage(row, c.kind), c.expected) << c.kind;
        if (c.asked != -100) {
            // Calling front() on an empty list is undefined, so this check has to end the test
            // first.
            ASSERT_FALSE(rolls.Asked().empty()) << c.kind;
            EXPECT_EQ(rolls.Asked().front(), c.asked) << c.kind;
        } else {
            EXPECT_TRUE(rolls.Asked().empty()) << c.kind;
        }
    }
}

TEST_F(TortureRoom, TheStaffScalesTheDamageBetweenEightyAndOneHundredTwentyPercent) {
    struct Case {
        int32_t members;
        int64_t staff, guest;
        int32_t factor;
    };
    // The factor is the staff's total as a percentage of the guest's, held to 80-120: 300 against
    // 200 is 150 and becomes 120, while 50 against 200 is 25 and becomes 80.
    const Case cases[] = {
        {1, 300, 200, 120}, {1, 200, 200, 100}, {1, 50, 200, 80}, {0, 0, 200, 80},
        // A guest without stats: no division; the staff outweighs it when it has any.
        {1, 300, 0, 120},   {1, 0, 0, 80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gTortureStaffFactor(c.members, c.staff, c.guest), c.factor) << c.staff << " vs " << c.guest;
    }
}

TEST_F(TortureRoom, ATortureLowersTheGuestsHpByTheScaledPercentOfItsMaximum) {
    BindTortures({PlainTortureRow(1, 10, 10)});
    struct Case {
        const char* name;
        std::vector<int64_t> staff;
        bool group;
        int64_t hpAfter;
    };
    // The factor scales the row's percentage, which is then taken from the maximum of 500: 10 at
    // 120 percent is 12, or 60 HP, leaving 440; 10 at 80 percent is 8, or 40 HP, leaving 460. With
    // no group the 10 stays unscaled and costs 50.
    const Case cases[] = {
        {"staff 300 against 200: 10 becomes 12", {300}, true, 440},
        {"a staff group without members: 80 percent, 8", {}, true, 460},
        {"no staff group: the row's 10", {}, false, 450},
    };
    for (const Case& c : cases) {
        // HP is refilled for each case, but the use count is left to add up for the check after
        // the loop.
        g_GameWork.guests[0].chara.hp = 500;
        if (c.group) {
            PlaceStaff(c.staff);
        } else {
            // Removes the group that the earlier cases placed; otherwise this case would be scaled
            // too.
            g_GameWork.baseLayout.mClear();
        }
        gTortureApply(0);
        EXPECT_EQ(g_GameWork.guests[0].chara.hp, c.hpAfter) << c.name;
    }
    EXPECT_EQ(g_GameWork.g_TortureUseCount, 3);
}

TEST_F(TortureRoom, TheTenRowListPagesByTheWheelToAFullLastPage) {
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t i = 1; i <= 10; ++i) rows.push_back(PlainTortureRow(i, 1, 1));
    BindTortures(rows);
    bool open = OpenOnMainMenu();
    open = ClickRow(0, open);
    ASSERT_EQ(gTortureRoomGetState(), 2);
    EXPECT_EQ(g_TortureRoom.mTortureCount, 10);
    cursortest::TheInput().mouseX = 700;  // off the list: the wheel alone
    cursortest::TheInput().mouseBits = 0x400000;
    open = gTortureRoomStep(open);
    // Ten rows with a top of 3 leave seven on the last page. A top of 7 would show just three
    // rows, so the wheel stops short of it.
    EXPECT_EQ(g_TortureRoom.mTortureTop, 3);
    cursortest::TheInput().mouseBits = 0x200000;
    open = gTortureRoomStep(open);
    EXPECT_EQ(g_TortureRoom.mTortureTop, 0);
    cursortest::TheInput().mouseBits = 0;
    EXPECT_TRUE(open);
}

TEST_F(TortureRoom, WithNoUseLeftTheTortureEntryRefusesWithItsMessage) {
    BindTortures({PlainTortureRow(1, 1, 1)});
    bool open = OpenOnMainMenu();
    // The uses are spent after the menu is already up, so the refusal has to come from the count
    // at the time of the click.
    g_GameWork.g_TortureUseCount = g_GameWork.g_TortureUseLimit;
    open = ClickRow(0, open);
    EXPECT_EQ(gTortureRoomGetState(), 1);
    // The log starts empty in SetUp, so a size of one also shows that opening the room and picking
    // the guest sent no message through this hook.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(g_TortureRoom.mTortureDisabled[0], 1);
    EXPECT_TRUE(open);
}

// The use count and the play record's torture counter are bytes of the game
// work, so a saved game carries them: two tortures show in its image, and a
// loaded image whose uses are spent refuses the entry.
TEST_F(TortureRoom, TheUseCountAndTheTortureRecordAreBytesOfTheSavedGameWork) {
    BindTortures({PlainTortureRow(1, 1, 1)});
    // SetUp does not reset this counter, so the test clears it before counting and again at the
    // end.
    g_GameWork.playRecords.counters8[7] = 0;
    gTortureApply(0);
    gTortureApply(0);
    uint8_t* image = reinterpret_cast<uint8_t*>(&g_GameWork);
    // The fixed offsets tie the test to the saved layout: moving either field would fail here even
    // though access by name still worked.
    EXPECT_EQ(image[844208], 2);
    EXPECT_EQ(Zant::Core::ReadU16(image + 3274132 + 22), 2);
    // The image is a view of the live game work, not a copy, so this write changes the use count
    // that the room reads.
    image[844208] = 3;  // as a loaded game with its three uses spent
    bool open = OpenOnMainMenu();
    open = ClickRow(0, open);
    EXPECT_EQ(gTortureRoomGetState(), 1);
    EXPECT_EQ(g_TortureRoom.mTortureDisabled[0], 1);
    g_GameWork.playRecords.counters8[7] = 0;
    EXPECT_TRUE(open);
}

TEST_F(TortureRoom, RecruitingTheOnlyGuestClosesTheRoomAfterTheLeaveScript) {
    fixtures::NegotiationFields recruit;
    recruit.id = 40;
    recruit.name = "join";
    recruit.threshold = 100;  // usable at any SP
    recruit.kind = 4;
    BindNegotiations({fixtures::NegotiationRow(recruit)});
    // Eight free seats on the floor, five of them held for the story's
    // characters: the roster has room.
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 8;
    g_GameWork.reservedPlaces = 0;
    for (int32_t i = 0; i < 8; ++i) {
        g_GameWork.seats[i].seatType = 1;
        g_GameWork.seats[i].flag95 = 1;
    }
    bool open = OpenOnMainMenu();
    open = ClickRow(1, open);
    ASSERT_EQ(gTortureRoomGetState(), 5);
    EXPECT_EQ(g_TortureRoom.mNegotiationStates[0], 0);
    open = ClickRow(0, open);
    EXPECT_EQ(gTortureRoomGetState(), 6);
    int32_t frames = 0;
    // The cap of 10 frames keeps a room that fails to close from hanging the test; the check below
    // then demands at most 3.
    for (; open && frames < 10; ++frames) open = gTortureRoomStep(open);
    EXPECT_FALSE(open);
    EXPECT_LE(frames, 3);
    // Recruiting moves the guest: the guest list goes from one to zero and the roster from zero to
    // one.
    EXPECT_EQ(g_GameWork.guestCount, 0);
    EXPECT_EQ(g_GameWork.rosterCount, 1);
    EXPECT_EQ(gCheckGameFlag(4158), 0);
}

TEST_F(TortureRoom, APushOntoTheFullStackTakesTheTopAndWritesNothingPastIt) {
    gTortureRoomClearStack();
    // The state numbers serve as markers here, since no room frame is run. Push s lands in slot s
    // - 1 until the stack is full, and the last two pushes replace the top entry.
    for (int32_t s = 1; s <= kTortureStackSize + 2; ++s) {
        gTortureRoomSetState(s, 0);
        // Setting a state only files a request; it has to be applied before the next one for each
        // push to reach the stack.
        gTortureRoomApplyRequest();
    }
    EXPECT_EQ(g_TortureRoom.mDepth, kTortureStackSize);
    EXPECT_EQ(gTortureRoomGetState(), kTortureStackSize + 2);
    // The slot below the top still holds the value of its own push, so the extra pushes changed
    // the top alone.
    EXPECT_EQ(g_TortureRoom.mStack[kTortureStackSize - 2], kTortureStackSize - 1);
    gTortureRoomPopState();
    gTortureRoomApplyRequest();
    // One pop takes one level off, so the pushes beyond the bound were not counted in the depth.
    EXPECT_EQ(g_TortureRoom.mDepth, kTortureStackSize - 1);
}

}  // namespace
