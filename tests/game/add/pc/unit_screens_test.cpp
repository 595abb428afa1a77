// The character pickers and the character lists driven by the game buttons
// and the PC mouse: window heights, the wheel and the scroll bar of lists
// whose rows may all fit, choices and backing out, the squad group entry,
// the group member list's positions, the guest list and the status
// viewers' stepping and hand-back.

#include "game/add/pc/unit_screens.h"

#include <gtest/gtest.h>

#include "game/add/pc/chara_lists.h"
#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/unit_screen_input.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/facility_work.h"
#include "tests/game/add/pc/unit_screen_fixture.h"

namespace {

using pc_test::UnitScreenTest;

class UnitPickers : public UnitScreenTest {};

TEST_F(UnitPickers, WindowHeightsFollowTheRowsThatFit) {
    setRoster(3);
    EXPECT_EQ(gGetRosterSelectHeight(), 120) << "3 x 29 + 33; the list's own window is 2 higher (122)";
    setRoster(20);
    EXPECT_EQ(gGetRosterSelectHeight(), 7 * 29 + 33);
    setSecondList(3);
    EXPECT_EQ(gBaseCharaListHeight(), 120);
    setSecondList(0);
    EXPECT_EQ(gBaseCharaListHeight(), 33);
}

// The list arithmetic every picker, list and the roster order share.
TEST_F(UnitPickers, WheelAndBarKeepTheTopWithinTheList) {
    struct Case {
        const char* name;
        int32_t top, count, visible;
        bool up, down;
        int32_t expected;
    };
    const Case wheel[] = {
        {"down from 10 of 20, 7 rows: 13, not 17", 10, 20, 7, false, true, 13},
        {"down from 0 of 20: 7", 0, 20, 7, false, true, 7},
        {"down from 0 of 9 guests: 2", 0, 9, 7, false, true, 2},
        {"up from 3: 0", 3, 20, 7, true, false, 0},
        {"every row fits: stays 0", 0, 5, 7, false, true, 0},
        {"empty list: 0", 0, 0, 7, false, true, 0},
        {"warehouse end: 991", 984, 999, 8, false, true, 991},
    };
    for (const Case& c : wheel) {
        EXPECT_EQ(unit_screens::WheelTop(c.top, c.count, c.visible, c.visible, c.up, c.down), c.expected) << c.name;
    }
    // The bar: nothing when every row fits or the list is empty (no
    // division by a zero count or track).
    EXPECT_EQ(unit_screens::BarTop(0, 200, 27, 236, 5, 7), 0);
    EXPECT_EQ(unit_screens::BarTop(0, 200, 27, 236, 0, 7), 0);
    EXPECT_EQ(unit_screens::BarTop(0, 200, 27, 0, 20, 7), 0);
    EXPECT_EQ(unit_screens::BarTop(0, 27 + 1000, 27, 236, 20, 7), 13) << "below the track: the last top";
    EXPECT_EQ(unit_screens::BarTop(5, 0, 27, 236, 20, 7), 0) << "above it: the first";
}

TEST_F(UnitPickers, TheRosterListWheelsChoosesAndBacksOut) {
    setRoster(20);
    g_FieldMenuState.mState = FIELD_MENU_CHARA_SELECT;
    g_FieldMenuState.mNextState = FIELD_MENU_MAGIC;
    g_FieldMenuState.mCharaTop = 10;
    g_FieldMenuState.mSlotCursor = 4;
    g_StatusListTop = 3;
    mouseAt(300, 100, kMouseWheelDown, false);
    EXPECT_EQ(gRosterSelectList(), 0);
    EXPECT_EQ(g_FieldMenuState.mCharaTop, 13);
    mouseIdle();
    // A left click on row 2 chooses roster index 15.
    mouseAt(300, 57 + 28 * 2 + 5, kMouseLeftPress, false);
    EXPECT_EQ(gRosterSelectList(), 1);
    mouseIdle();
    EXPECT_EQ(g_FieldMenuChara, 15);
    EXPECT_EQ(g_ChosenRosterIndex, 15) << "kept in the game work";
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_MAGIC);
    EXPECT_EQ(g_FieldMenuState.mSlotCursor, 0);
    EXPECT_EQ(g_StatusListTop, 0);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{1});
    // Cancel backs out to the main list.
    g_FieldMenuState.mState = FIELD_MENU_CHARA_SELECT;
    pressFrame(g_CancelButton);
    EXPECT_EQ(gRosterSelectList(), -1);
    EXPECT_EQ(g_FieldMenuState.mState, 0);
    EXPECT_EQ(g_FieldMenuState.mNextState, 0);
}

TEST_F(UnitPickers, AShortRosterIgnoresTheWheelAndTheBarAndAnEmptyOneChoosesNothing) {
    setRoster(3);
    mouseAt(540, 100, kMouseWheelDown | kMouseLeftPress, false);
    EXPECT_EQ(gRosterSelectList(), 0);
    EXPECT_EQ(g_FieldMenuState.mCharaTop, 0);
    mouseIdle();
    setRoster(0);
    g_FieldMenuState.mState = FIELD_MENU_CHARA_SELECT;
    g_FieldMenuChara = 0;
    pressFrame(g_DecideButton);
    EXPECT_EQ(gRosterSelectList(), 0);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    pressFrame(1);
    EXPECT_EQ(gRosterPickList(), 0);
    EXPECT_EQ(g_FieldMenuState.mCharaCursor, 0);
}

// The compact picker's choice is the game work's chosen roster index too.
TEST_F(UnitPickers, TheCompactPickerKeepsItsChoiceInTheGameWork) {
    setRoster(5);
    g_ChosenRosterIndex = 0;
    for (int32_t i = 0; i < 3; ++i) {
        pressFrame(1);
        EXPECT_EQ(gRosterPickList(), 0);
    }
    pressFrame(g_DecideButton);
    EXPECT_EQ(gRosterPickList(), 1);
    EXPECT_EQ(g_FieldMenuChara, 3);
    EXPECT_EQ(g_ChosenRosterIndex, 3);
}

TEST_F(UnitPickers, ButtonSixOpensTheSquadGroupsUnlessFlag3415IsSet) {
    setRoster(5);
    g_FieldMenuState.mState = FIELD_MENU_CHARA_SELECT;
    g_FieldMenuState.mCharaCursor = 3;
    g_FieldMenuState.mGroup = 2;
    gSetGameFlag(3415);
    pressFrame(6);
    gRosterSelectList();
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    gClearGameFlag(3415);
    pressFrame(6);
    EXPECT_EQ(gRosterSelectList(), 0) << "the list is still drawn this frame";
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_SQUADS);
    EXPECT_EQ(g_FieldMenuChara, 3);
    EXPECT_EQ(g_FieldMenuState.mGroup, 0);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{1});
}

TEST_F(UnitPickers, TheGroupMemberListAnswersListPositions) {
    setRoster(12);
    // Group key 7 of the layout with ten members, roster 11 down to 2.
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const stcBaseLayout saved = layout;
    layout = {};
    layout.keys[0] = 7;
    layout.groupCount = 1;
    stcLayoutGroup& group = layout.groups[0];
    group.id = 7;
    group.inUse = 1;
    group.capacity = 15;
    group.memberCount = 10;
    for (uint8_t& member : group.members) member = 255;
    for (int32_t i = 0; i < 10; ++i) group.members[i] = static_cast<uint8_t>(11 - i);
    ASSERT_EQ(gGetLayoutGroupCount(gFindLayoutKey(&layout, 7)), 10);
    g_FieldMenuState.mCharaTop = 2;
    g_FieldMenuState.mState = 50;
    g_FieldMenuState.mNextState = 51;
    pressFrame(g_DecideButton);
    EXPECT_EQ(gGroupMemberSelectList(7), 1);
    EXPECT_EQ(g_FieldMenuChara, 2) << "row 0 of a list scrolled by 2";
    EXPECT_EQ(g_FieldMenuState.mState, 51);
    // Backing out leaves the next state.
    g_FieldMenuState.mState = 50;
    pressFrame(g_CancelButton);
    EXPECT_EQ(gGroupMemberSelectList(7), -1);
    EXPECT_EQ(g_FieldMenuState.mState, 0);
    EXPECT_EQ(g_FieldMenuState.mNextState, 51);
    layout = saved;
}

TEST_F(UnitPickers, TheGuestListWheelsToItsEndAndChoosesAGuest) {
    setGuests(9);
    g_FieldMenuState.mNextState = 221;
    mouseAt(300, 150, kMouseWheelDown, false);
    EXPECT_EQ(gGuestListPicker(), 0);
    EXPECT_EQ(g_FieldMenuState.mCharaTop, 2) << "9 guests, 7 rows: 0 + 14 reaches 9";
    mouseIdle();
    pressFrame(g_DecideButton);
    EXPECT_EQ(gGuestListPicker(), 1);
    EXPECT_EQ(g_FieldMenuChara, 2);
    EXPECT_EQ(g_FieldMenuState.mState, 221);
}

TEST_F(UnitPickers, TheSecondListChoosesItsRecordAndCancels) {
    setSecondList(4);
    g_FieldMenuState.mNextState = 10;
    pressFrame(1);
    EXPECT_EQ(gBaseCharaList(), 0);
    pressFrame(g_DecideButton);
    EXPECT_EQ(gBaseCharaList(), 1);
    EXPECT_EQ(g_FieldMenuChara, 1);
    pressFrame(g_CancelButton);
    EXPECT_EQ(gBaseCharaList(), -1);
    EXPECT_EQ(g_FieldMenuState.mState, 0);
}

TEST_F(UnitPickers, StatusViewersStepWithWrapAndHandBack) {
    setRoster(4);
    setSecondList(2);
    g_FieldMenuChara = 0;
    g_FieldMenuState.mState = FIELD_MENU_STATUS;
    pressFrame(10);
    EXPECT_EQ(gStatusViewer(), 0);
    EXPECT_EQ(g_FieldMenuChara, 3) << "back from the first to the last";
    EXPECT_EQ(g_FieldMenuState.mPreviewOpen, 1);
    // With the relation chart shown, cancel only turns it off.
    gSetStatusRelationView(1);
    pressFrame(g_CancelButton);
    EXPECT_EQ(gStatusViewer(), 0);
    EXPECT_EQ(gGetStatusRelationView(), 0);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_STATUS);
    pressFrame(g_CancelButton);
    EXPECT_EQ(gStatusViewer(), -1);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    EXPECT_EQ(g_FieldMenuState.mCharaCursor, 3);
    EXPECT_EQ(g_FieldMenuState.mPreviewOpen, 0);
    // The second list's viewer always leaves on cancel.
    g_FieldMenuChara = 1;
    pressFrame(13);
    EXPECT_EQ(gBaseStatusViewer(), 0);
    EXPECT_EQ(g_FieldMenuChara, 0) << "forward from the last to the first";
    gSetStatusRelationView(1);
    pressFrame(g_CancelButton);
    EXPECT_EQ(gBaseStatusViewer(), -1);
    gSetStatusRelationView(0);
    // An empty list has nothing to step through (no modulus by 0).
    setRoster(0);
    g_FieldMenuChara = 0;
    pressFrame(13);
    EXPECT_EQ(gStatusViewer(), 0);
    EXPECT_EQ(g_FieldMenuChara, 0);
}

// The base menu runs the pickers and the viewer in its own states.
TEST_F(UnitPickers, TheBaseMenuRunsTheSelectionListAndTheStatusViewer) {
    setRoster(3);
    gFieldMenuReset(0);
    g_FieldMenuState.mMainCursor = 4;  // status
    pressFrame(g_DecideButton);
    gFieldMenuFlow();
    ASSERT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    pressFrame(1);
    gFieldMenuFlow();
    pressFrame(g_DecideButton);
    gFieldMenuFlow();
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_STATUS);
    EXPECT_EQ(g_FieldMenuChara, 1);
    pressFrame(g_CancelButton);
    gFieldMenuFlow();
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    pressFrame(g_CancelButton);
    gFieldMenuFlow();
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_MAIN);
}

}  // namespace
