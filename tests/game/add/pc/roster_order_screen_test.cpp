// The roster order screen driven by the game buttons and the PC mouse: the
// menu's keys on rosters that fit and that do not, picking and swapping,
// carrying with the decide button held (the first upward to the end),
// dragging past the list's edges, and the eight sorts, each ordering the
// roster as the roster's own sort does.

#include "game/add/pc/roster_order_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "tests/game/add/pc/unit_screen_fixture.h"

namespace {

using pc_test::UnitScreenTest;

class RosterOrder : public UnitScreenTest {
protected:
    void SetUp() override {
        UnitScreenTest::SetUp();
        g_FieldMenuState.mState = FIELD_MENU_ROSTER_ORDER;
    }
    void frame(int32_t button = -1) {
        pressFrame(button);
        gRosterOrderScreen();
    }
    static std::vector<std::string> Names(std::initializer_list<int> order) {
        std::vector<std::string> out;
        for (int i : order) out.push_back("R" + std::to_string(i));
        return out;
    }
};

TEST_F(RosterOrder, EightCharactersNeverScroll) {
    setRoster(8);
    for (int32_t button : {13, 10, 14, 11}) {
        frame(button);
        EXPECT_EQ(g_FieldMenuState.mOrderTop, 0) << button;
    }
    // Dragging below the list in the hand mode does not scroll either.
    g_FieldMenuState.mMode = 1;
    const int32_t a = gRosterOrderMenuWidth();
    mouseAt(a + 100, 78 + 29 * 7, kMouseLeftPress, true);
    gRosterOrderScreen();
    for (int32_t i = 0; i < 10; ++i) {
        mouseAt(a + 100, 350, kMouseLeftHold, true);
        gRosterOrderScreen();
    }
    mouseIdle();
    EXPECT_EQ(g_FieldMenuState.mCharaTop, 0);
    EXPECT_EQ(names(), Names({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(RosterOrder, TheMenuKeysMoveTheOrderTopWithWrapOnALongRoster) {
    setRoster(12);
    frame(10);
    EXPECT_EQ(g_FieldMenuState.mOrderTop, 4) << "up from 0 wraps to the last top";
    frame(13);
    EXPECT_EQ(g_FieldMenuState.mOrderTop, 0) << "down past the last wraps to 0";
    frame(14);
    EXPECT_EQ(g_FieldMenuState.mOrderTop, 4);
    frame(11);
    EXPECT_EQ(g_FieldMenuState.mOrderTop, 0);
    // Row 0 starts the hand mode with the list at the order top.
    frame(13);
    frame(g_DecideButton);
    EXPECT_EQ(g_FieldMenuState.mMode, 1);
    EXPECT_EQ(g_FieldMenuState.mCharaTop, 1);
    EXPECT_EQ(g_FieldMenuState.mOrderTop, 0);
}

TEST_F(RosterOrder, PickingAndDecidingSwapsAndTheSameCharacterStays) {
    setRoster(5);
    g_FieldMenuState.mMode = 1;
    frame(g_DecideButton);
    EXPECT_EQ(g_FieldMenuState.mOrderPicked, 1);
    frame(1);
    frame(1);
    frame(g_DecideButton);
    EXPECT_EQ(g_FieldMenuState.mOrderPicked, 0);
    EXPECT_EQ(names(), Names({2, 1, 0, 3, 4}));
    frame(g_DecideButton);
    frame(g_DecideButton);
    EXPECT_EQ(names(), Names({2, 1, 0, 3, 4})) << "swapped with itself";
    // Cancel with a pick drops it; a second cancel leaves to the menu.
    frame(g_DecideButton);
    frame(g_CancelButton);
    EXPECT_EQ(g_FieldMenuState.mOrderPicked, 0);
    EXPECT_EQ(g_FieldMenuState.mMode, 1);
    frame(g_CancelButton);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
}

TEST_F(RosterOrder, CarryingTheFirstUpwardMovesItToTheEnd) {
    setRoster(10);
    g_FieldMenuState.mMode = 1;
    frame(g_DecideButton);
    gSetButtonHeld(g_DecideButton, true);
    frame(3);
    gSetButtonHeld(g_DecideButton, false);
    EXPECT_EQ(names(), Names({1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(g_FieldMenuState.mCharaTop + g_FieldMenuState.mCharaCursor, 9);
    EXPECT_EQ(g_FieldMenuState.mOrderPicked, 0);
    // Down from the last wraps it back to the front.
    gSetButtonHeld(g_DecideButton, true);
    frame(1);
    gSetButtonHeld(g_DecideButton, false);
    EXPECT_EQ(names(), Names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A step within the list is one swap.
    gSetButtonHeld(g_DecideButton, true);
    frame(1);
    gSetButtonHeld(g_DecideButton, false);
    EXPECT_EQ(names(), Names({1, 0, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(RosterOrder, DraggingBelowTheListCarriesTheCharacterAndScrolls) {
    setRoster(10);
    g_FieldMenuState.mMode = 1;
    const int32_t a = gRosterOrderMenuWidth();
    // Press on row 7, the last visible one.
    mouseAt(a + 100, 71 + 28 * 7 + 3, kMouseLeftPress, true);
    gRosterOrderScreen();
    EXPECT_EQ(g_FieldMenuState.mOrderDragging, 1);
    for (int32_t i = 0; i < 4; ++i) {
        mouseAt(a + 100, 350, kMouseLeftHold, true);
        gRosterOrderScreen();
    }
    mouseIdle();
    EXPECT_EQ(g_FieldMenuState.mCharaTop, 1);
    EXPECT_EQ(g_FieldMenuState.mCharaCursor, 7);
    EXPECT_EQ(names(), Names({0, 1, 2, 3, 4, 5, 6, 8, 7, 9}));
}

TEST_F(RosterOrder, EachSortOrdersTheRosterAsTheRostersOwnSortDoes) {
    for (int32_t criterion = 0; criterion < 8; ++criterion) {
        setRoster(11);
        for (int32_t i = 0; i < 11; ++i) {
            g_GameWork.roster[i].stat[0] = 1000 - 37 * ((i * 5) % 11);
            g_GameWork.roster[i].stat[2] = (i * 7) % 11;
            g_GameWork.roster[i].stat[4] = (i * 3) % 11;
            g_GameWork.roster[i].classId = static_cast<uint16_t>(2010 + 10 * ((i * 4) % 11));
        }
        // The reference: the roster's own sort on the same roster.
        ASSERT_EQ(gSortRoster(criterion), 1);
        const std::vector<std::string> expected = names();
        setRoster(11);
        for (int32_t i = 0; i < 11; ++i) {
            g_GameWork.roster[i].stat[0] = 1000 - 37 * ((i * 5) % 11);
            g_GameWork.roster[i].stat[2] = (i * 7) % 11;
            g_GameWork.roster[i].stat[4] = (i * 3) % 11;
            g_GameWork.roster[i].classId = static_cast<uint16_t>(2010 + 10 * ((i * 4) % 11));
        }
        g_FieldMenuState.mMode = 0;
        g_FieldMenuState.mOrderCursor = criterion + 1;
        frame(g_DecideButton);
        EXPECT_EQ(g_FieldMenuState.mMode, 3) << criterion;
        frame();
        EXPECT_EQ(g_FieldMenuState.mMode, 0) << criterion;
        EXPECT_EQ(names(), expected) << criterion;
    }
    // Row 7 refuses under flag 2512.
    gSetGameFlag(2512);
    g_FieldMenuState.mOrderCursor = 7;
    takeSounds();
    frame(g_DecideButton);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{4});
    gClearGameFlag(2512);
}

TEST_F(RosterOrder, CancelInTheMenuLeavesTheScreen) {
    setRoster(3);
    frame(g_CancelButton);
    EXPECT_EQ(g_FieldMenuState.mState, 0);
}

}  // namespace
