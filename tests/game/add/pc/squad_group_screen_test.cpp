// The squad group screen driven by the game buttons and the PC mouse over a
// group table of 16-bit ids: the lists it builds (ids naming characters
// that have left are skipped; numbers above 16 bits match on their low
// half), moving characters in and out, the refusals of an empty list, the
// group keys and leaving.

#include "game/add/pc/squad_group_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "tests/game/add/pc/unit_screen_fixture.h"

namespace {

using pc_test::UnitScreenTest;

class SquadGroups : public UnitScreenTest {
protected:
    void SetUp() override {
        UnitScreenTest::SetUp();
        g_FieldMenuState.mState = FIELD_MENU_SQUADS;
    }
    int32_t frame(int32_t button = -1) {
        pressFrame(button);
        return gSquadGroupScreen();
    }
    static uint16_t Id(int32_t rosterIndex) { return static_cast<uint16_t>(Number(rosterIndex)); }
};

TEST_F(SquadGroups, AGroupHoldingEveryoneShowsTheEmptyTextOnTheLeftAndRefuses) {
    setRoster(4);
    setGroup(0, {0, 1, 2, 3});
    pc_test::TextProbeFont texts;
    EXPECT_EQ(frame(), 0);
    bool empty = false;
    for (const auto& [y, line] : texts.takeLines()) empty = empty || line.find("T80081") != std::string::npos;
    EXPECT_TRUE(empty);
    takeSounds();
    g_FieldMenuState.mGroupColumn = 0;
    frame(g_DecideButton);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{4});
    EXPECT_EQ(group(0)[4], 0);
}

TEST_F(SquadGroups, RemovingTheFirstMemberShiftsTheRest) {
    setRoster(5);
    setGroup(1, {2, 0, 4});
    g_FieldMenuState.mGroup = 1;
    g_FieldMenuState.mGroupColumn = 1;
    frame(g_DecideButton);
    const std::vector<uint16_t> table = group(1);
    EXPECT_EQ(table[0], Id(0));
    EXPECT_EQ(table[1], Id(4));
    EXPECT_EQ(table[2], 0);
    EXPECT_EQ(table[3], 0);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{1});
}

TEST_F(SquadGroups, DecidingOnTheLeftAddsTheLowHalfOfTheNumber) {
    setRoster(3);
    setGroup(2, {1});
    g_FieldMenuState.mGroup = 2;
    int32_t others[64];
    ASSERT_EQ(gSquadGroupOthers(2, others), 2);
    EXPECT_EQ(others[0], 0);
    EXPECT_EQ(others[1], 2);
    g_FieldMenuState.mGroupColumn = 0;
    frame(1);
    frame(g_DecideButton);
    const std::vector<uint16_t> table = group(2);
    EXPECT_EQ(table[0], Id(1));
    EXPECT_EQ(table[1], Id(2));
    EXPECT_EQ(table[1], static_cast<uint16_t>(Number(2) & 0xFFFF));
    EXPECT_EQ(table[2], 0);
}

TEST_F(SquadGroups, IdsOfCharactersWhoLeftAreSkipped) {
    setRoster(3);
    setGroup(0, {0, 1, 2});
    g_GameWork.roster[1].mClear();  // no longer in use
    int32_t members[64];
    ASSERT_EQ(gSquadGroupMembers(0, members), 2);
    EXPECT_EQ(members[0], 0);
    EXPECT_EQ(members[1], 2);
    // An id after the first 0 is not a member.
    uint16_t* list = gGetMemberIdList(0);
    list[1] = 0;
    list[3] = Id(1);
    EXPECT_EQ(gSquadGroupMembers(0, members), 1);
}

TEST_F(SquadGroups, GroupKeysWrapAndLeavingPlaysSoundOne) {
    setRoster(2);
    g_FieldMenuState.mGroup = 2;
    g_FieldMenuState.mListCursor[0] = 1;
    frame(13);
    EXPECT_EQ(g_FieldMenuState.mGroup, 0);
    EXPECT_EQ(g_FieldMenuState.mListCursor[0], 0);
    frame(10);
    EXPECT_EQ(g_FieldMenuState.mGroup, 2);
    EXPECT_EQ(takeSounds(), (std::vector<int32_t>{9, 9}));
    g_FieldMenuState.mGroup = 7;
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(g_FieldMenuState.mGroup, 0) << "a group number outside 0-2 is stored back as 0";
    EXPECT_EQ(frame(g_CancelButton), 1);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{1});
}

TEST_F(SquadGroups, TheBaseMenuReturnsToTheCharacterListAfterLeaving) {
    setRoster(2);
    g_FieldMenuState.mListCursor[1] = 1;
    pressFrame(g_CancelButton);
    gFieldMenuFlow();
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    EXPECT_EQ(g_FieldMenuState.mListCursor[1], 0);
}

}  // namespace
