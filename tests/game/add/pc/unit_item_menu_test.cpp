// The unit item menu driven frame by frame: taking off into the bag, the
// warehouse or the question, slot moves, choosing from the list, leaving
// with the counts repaired, and the legend and battle preview wiring.

#include "game/add/pc/unit_item_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace {

// Each test starts with one character who has item 300 in slot 0, three empty slots and two empty
// item lists. The menu works on the global game work and menu state, so SetUp and TearDown reset
// both.
class UnitItemMenu : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        sound.start({1, 2, 3, 4, 9});
        gBuildExpTable();
        // The row bytes are kept in a member so that they outlive the binding, which TearDown
        // clears.
        classRows = fixtures::MakePlainMember({fixtures::ClassGrowthRow(1, 100)});
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classRows.data(), classRows.size(), "char.dat"));
        ClearLists();
        stcCharaRecord& c = g_GameWork.roster[0];
        c.mClear();
        std::snprintf(c.name, sizeof c.name, "Wearer");
        c.level = 5;
        // A partner of -1 leaves the slot free to change; the locked slot test puts 3 here and the
        // item can no longer be taken off.
        c.linkPartner[0] = c.linkPartner[1] = -1;
        c.equip[0] = Item(300, 2);
        g_GameWork.rosterCount = 1;
        // With the state zeroed the slot cursor stands on 0, which is why button 9 in a fresh test
        // acts on item 300.
        g_FieldMenuState = {};
        g_FieldMenuChara = 0;
    }
    void TearDown() override {
        ClearLists();
        g_GameWork.roster[0].mClear();
        g_GameWork.rosterCount = 0;
        g_FieldMenuState = {};
        g_CharacterDat.mClear();
        sound.stop();
        PcScreenTest::TearDown();
    }
    // The counts are stored apart from the entries, so clearing the items alone would leave a list
    // that still claims to be full.
    static void ClearLists() {
        for (stcItemWork& i : g_GameWork.bag) i.mClear();
        for (stcItemWork& i : g_GameWork.warehouse) i.mClear();
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
    }
    // The kind decides which slot takes the item: in these tests kind 11 goes into slot 1, while
    // kind 3 is refused there and accepted by slot 0.
    static stcItemWork Item(uint16_t id, uint8_t kind) {
        stcItemWork item;
        item.itemId = id;
        item.kind = kind;
        std::snprintf(item.name, sizeof item.name, "Item %u", unsigned(id));
        return item;
    }
    // List 0 is the bag and any other value the warehouse. Ids run from 1000, so 999 entries end
    // at 1998. Entries past n are left as they were, and n must not exceed the size of the array.
    static void Fill(int32_t list, int32_t n) {
        stcItemWork* items = list == 0 ? g_GameWork.bag : g_GameWork.warehouse;
        for (int32_t i = 0; i < n; ++i) items[i] = Item(static_cast<uint16_t>(1000 + i), 10);
        g_GameWork.g_ItemListCounts[list] = static_cast<uint16_t>(n);
    }
    stcCharaRecord& Chara() { return g_GameWork.roster[0]; }

    // One frame with the buttons pressed; the sounds it played.
    std::vector<int32_t> Frame(std::initializer_list<int32_t> buttons, int32_t mode = 0, int32_t* result = nullptr) {
        // The presses must come before poll and poll before the menu call, or the menu would not
        // see them in this frame. The started sounds are taken every frame, so a result never
        // includes those of an earlier one.
        for (int32_t b : buttons) press(b);
        poll();
        const int32_t r = gUnitItemMenu(mode, &Chara(), nullptr);
        if (result != nullptr) *result = r;
        return gamesound::EffectSound::takeStarted();
    }

    gamesound::EffectSound sound;
    std::vector<uint8_t> classRows;
};

using Sounds = std::vector<int32_t>;

TEST_F(UnitItemMenu, TakingOffGoesToTheBagThenTheWarehouseThenIsRefused) {
    // Room in the bag: into it.
    EXPECT_EQ(Frame({9}), Sounds{3});
    EXPECT_EQ(Chara().equip[0].itemId, 0);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 300);

    // A full bag in the base menu: into the warehouse.
    ClearLists();
    // The 64 entries set both the items and the count, which leaves the warehouse as the next
    // place to try.
    Fill(0, 64);
    Chara().equip[0] = Item(300, 2);
    EXPECT_EQ(Frame({9}), Sounds{3});
    EXPECT_EQ(g_GameWork.warehouse[0].itemId, 300);
    EXPECT_EQ(Chara().equip[0].itemId, 0);

    // A full bag and a warehouse of 999: refused, nothing moves.
    Fill(1, 999);
    // The bag is still full from the step before, so with the warehouse filled too there is
    // nowhere left to go.
    Chara().equip[0] = Item(301, 2);
    EXPECT_EQ(Frame({9}), Sounds{4});
    EXPECT_EQ(Chara().equip[0].itemId, 301);
}

// Mode 1 is the battle case. The same press that moved the item straight into the warehouse in
// mode 0 must only open the question here.
TEST_F(UnitItemMenu, InBattleAFullBagAsksBeforeTheWarehouse) {
    Fill(0, 64);
    EXPECT_EQ(Frame({9}, 1), Sounds{1});
    EXPECT_EQ(g_FieldMenuState.mMode, UNIT_ITEM_QUESTION);
    EXPECT_EQ(g_FieldMenuState.mConfirmCursor, 1) << "the question opens on no";
    EXPECT_EQ(Chara().equip[0].itemId, 300);
    // No: back to the slots, nothing moved.
    EXPECT_EQ(Frame({g_DecideButton}, 1), Sounds{3});
    EXPECT_EQ(g_FieldMenuState.mMode, UNIT_ITEM_SLOTS);
    EXPECT_EQ(Chara().equip[0].itemId, 300);
    // Yes: into the warehouse.
    Frame({9}, 1);
    // The reopened question starts on no again (cursor 1), so button 3 is needed to reach yes
    // (cursor 0) before deciding.
    Frame({3}, 1);
    EXPECT_EQ(g_FieldMenuState.mConfirmCursor, 0);
    EXPECT_EQ(Frame({g_DecideButton}, 1), Sounds{1});
    EXPECT_EQ(g_GameWork.warehouse[0].itemId, 300);
    EXPECT_EQ(Chara().equip[0].itemId, 0);
}

TEST_F(UnitItemMenu, ALockedSlotIsNotTakenOff) {
    Chara().linkPartner[0] = 3;
    EXPECT_EQ(Frame({9}), Sounds{4});
    EXPECT_EQ(Chara().equip[0].itemId, 300);
}

// The cursor runs over slots 0 to 3. From 2, button 1 gives 3 and then 0, and button 3 goes back
// from 0 to 3.
TEST_F(UnitItemMenu, TheSlotCursorStopsOnceAtTheEnds) {
    g_FieldMenuState.mSlotCursor = 2;
    Frame({1});
    EXPECT_EQ(g_FieldMenuState.mSlotCursor, 3);
    Frame({1});
    EXPECT_EQ(g_FieldMenuState.mSlotCursor, 0) << "the next press wraps";
    Frame({3});
    EXPECT_EQ(g_FieldMenuState.mSlotCursor, 3);
}

TEST_F(UnitItemMenu, ChoosingFromTheList) {
    g_GameWork.bag[0] = Item(500, 11);
    g_GameWork.bag[1] = Item(501, 3);
    g_GameWork.g_ItemListCounts[0] = 2;
    g_FieldMenuState.mSlotCursor = 1;
    EXPECT_EQ(Frame({g_DecideButton}), Sounds{1});
    EXPECT_EQ(g_FieldMenuState.mMode, UNIT_ITEM_LIST);
    // Armour into the empty slot 1: the bag's count falls by one.
    EXPECT_EQ(Frame({g_DecideButton}), Sounds{1});
    EXPECT_EQ(Chara().equip[1].itemId, 500);
    // The entry is emptied in place and the list does not close up, so item 501 stays at index 1
    // for the steps below.
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1);
    EXPECT_EQ(g_FieldMenuState.mMode, UNIT_ITEM_SLOTS);

    // A weapon does not fit slot 1.
    Frame({g_DecideButton});
    g_FieldMenuState.mListCursor[0] = 1;
    EXPECT_EQ(Frame({g_DecideButton}), Sounds{4});
    EXPECT_EQ(Chara().equip[1].itemId, 500);

    // Swapping with an occupied slot 0 keeps the count.
    Frame({g_CancelButton});
    // Cancel has closed the list, so the slot cursor can be moved to the weapon slot before the
    // list is opened again.
    g_FieldMenuState.mSlotCursor = 0;
    Frame({g_DecideButton});
    g_FieldMenuState.mListCursor[0] = 1;
    EXPECT_EQ(Frame({g_DecideButton}), Sounds{1});
    EXPECT_EQ(Chara().equip[0].itemId, 501);
    // The worn item 300 takes the place of 501, so the bag still holds one item and its count must
    // not fall.
    EXPECT_EQ(g_GameWork.bag[1].itemId, 300);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1);
}

// Slot 2 and the entry under the cursor are both empty, so there is nothing to exchange.
TEST_F(UnitItemMenu, AnEmptyEntryOnAnEmptySlotIsRefusedAndTheListStaysOpen) {
    g_FieldMenuState.mSlotCursor = 2;
    Frame({g_DecideButton});
    EXPECT_EQ(Frame({g_DecideButton}), Sounds{4});
    EXPECT_EQ(g_FieldMenuState.mMode, UNIT_ITEM_LIST);
}

// Both counts are wrong on purpose. The recount goes by occupied entries, not by the last index
// used: the lone item at warehouse index 7 gives 1, not 8.
TEST_F(UnitItemMenu, LeavingRecountsTheLists) {
    Fill(0, 5);
    g_GameWork.g_ItemListCounts[0] = 40;
    g_GameWork.warehouse[7] = Item(900, 12);
    g_GameWork.g_ItemListCounts[1] = 0;
    g_FieldMenuState.mSlotCursor = 2;
    g_FieldMenuChara = 0;
    int32_t result = 0;
    EXPECT_EQ(Frame({g_CancelButton}, 0, &result), Sounds{3});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 5);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[1], 1);
    EXPECT_EQ(g_FieldMenuState.mSlotCursor, 0);
}

TEST_F(UnitItemMenu, ThePreviewShowsTheItemUnderTheCursor) {
    g_GameWork.bag[0] = Item(500, 11);
    g_GameWork.g_ItemListCounts[0] = 1;
    g_FieldMenuState.mSlotCursor = 1;
    Frame({g_DecideButton});
    // A frame without buttons runs the open list once more, so the preview is read with the cursor
    // resting on item 500.
    Frame({});
    EXPECT_EQ(gUnitItemPreviewRecord().equip[1].itemId, 500);
    EXPECT_EQ(Chara().equip[1].itemId, 0) << "only the copy wears it";
}

// Goes through gFieldMenuFlow instead of calling the menu directly. The flow picks the character
// from g_FieldMenuChara and, once the screen is left, returns to character selection.
TEST_F(UnitItemMenu, TheBaseMenuRunsTheScreenForItsCharacter) {
    g_FieldMenuState.mState = FIELD_MENU_ITEMS;
    press(9);
    poll();
    EXPECT_EQ(gFieldMenuFlow(), 0);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 300);
    press(g_CancelButton);
    poll();
    gFieldMenuFlow();
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    // These frames did not go through Frame, so their sounds are still waiting and are taken here.
    gamesound::EffectSound::takeStarted();
}

}  // namespace
