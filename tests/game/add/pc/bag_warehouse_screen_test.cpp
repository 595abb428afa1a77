// The bag and warehouse screen driven by the game buttons and the PC mouse
// over a full bag and warehouse of fixture mitem.dat items: holding and
// swapping, transfers and their refusals, the wheel at the warehouse's end,
// sorting a list with holes, the talk keys, and the uses: the party pick,
// a talk that starts (and one that does not), the refusal popups.

#include "game/add/pc/bag_warehouse_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/roster_use_window.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/gamefuncs/item_sort.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "tests/game/add/pc/unit_screen_fixture.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using pc_test::UnitScreenTest;

// Runs the screen by itself, without the menu flow around it. Tests place items, set the cursor in
// the shared menu state, run a frame and then read the lists, the sounds and the state back. In
// these tests a frame returns 0 while the screen stays and -1 when it is left.
class BagScreen : public UnitScreenTest {
protected:
    void SetUp() override {
        UnitScreenTest::SetUp();
        // The tests call the screen function directly, so the state that the menu would have set
        // is put in by hand.
        g_FieldMenuState.mState = FIELD_MENU_BAG;
    }
    int32_t frame(int32_t button = -1) {
        pressFrame(button);
        return gBagWarehouseScreen();
    }
    // Holds the cursor entry, then decides on column c, position p.
    void moveCursor(int32_t column, int32_t position) {
        // Writes the cursor straight into the state. Top and cursor must add up to the position,
        // and the top stops at 56 in the bag: position 3 gives top 3 and cursor 0, position 60
        // gives top 56 and cursor 4.
        g_FieldMenuState.mColumn = column;
        g_FieldMenuState.mListTop[column] = std::min(position, column == 0 ? 56 : 991);
        g_FieldMenuState.mListCursor[column] = position - g_FieldMenuState.mListTop[column];
    }
};

TEST_F(BagScreen, HoldingAnEmptyEntryAndDecidingOnAFilledOneSwapsThem) {
    // An item number of 0 is an empty entry.
    putItem(0, 0, 0);
    putItem(0, 3, pc_test::kSwordId);
    moveCursor(0, 0);
    // The first decide takes hold of the entry and sets mMode to 1; the second one, on another
    // entry, makes the swap and sets it back to 0.
    EXPECT_EQ(frame(g_DecideButton), 0);
    EXPECT_EQ(g_FieldMenuState.mMode, 1) << "an empty entry can be held";
    moveCursor(0, 3);
    EXPECT_EQ(frame(g_DecideButton), 0);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
    EXPECT_EQ(g_GameWork.bag[0].itemId, pc_test::kSwordId);
    EXPECT_EQ(g_GameWork.bag[3].itemId, 0);
    EXPECT_EQ(takeSounds(), (std::vector<int32_t>{1, 1})) << "the hold and the swap";
    // Deciding twice on a held empty entry swaps it with itself and ends
    // the hold.
    moveCursor(0, 3);
    frame(g_DecideButton);
    frame(g_DecideButton);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
    EXPECT_EQ(g_GameWork.bag[3].itemId, 0);
    // Across the lists by a left click on a warehouse row.
    putItem(1, 5, pc_test::kHerbId);
    moveCursor(0, 0);
    frame(g_DecideButton);
    // Rows are 28 high and start at y 73, so this y is 4 pixels into row 5. The warehouse list has
    // not been scrolled in this test, which makes row 5 entry 5.
    mouseAt(400, 73 + 28 * 5 + 4, kMouseLeftPress | kMouseLeftClick, false);
    // The screen is called without frame() because the click is the only input this time.
    gBagWarehouseScreen();
    mouseIdle();
    EXPECT_EQ(g_GameWork.bag[0].itemId, pc_test::kHerbId);
    EXPECT_EQ(g_GameWork.warehouse[5].itemId, pc_test::kSwordId);
}

TEST_F(BagScreen, ASingleTransferMovesTheItemOrRefusesWithSoundFour) {
    putItem(0, 2, pc_test::kSwordId);
    moveCursor(0, 2);
    // Button 6 sends the entry under the cursor to the other list, where it lands in the first
    // entry, here empty.
    frame(6);
    EXPECT_EQ(g_GameWork.bag[2].itemId, 0);
    EXPECT_EQ(g_GameWork.warehouse[0].itemId, pc_test::kSwordId);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{1});
    frame(6);  // the entry is empty now
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{4});
    // Into a full bag.
    fillItems();
    moveCursor(1, 4);
    // Read after the lists were filled, so the check holds for whichever item fillItems() put
    // there.
    const uint16_t id = g_GameWork.warehouse[4].itemId;
    frame(6);
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{4});
    EXPECT_EQ(g_GameWork.warehouse[4].itemId, id);
    // A refused transfer must leave the bag's count alone as well as the item.
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 64);
}

TEST_F(BagScreen, ARunTransferMovesEveryItemTheCursorPassesWithButtonSixHeld) {
    for (int32_t i = 0; i < 4; ++i) putItem(0, i, pc_test::kSwordId);
    moveCursor(0, 0);
    gSetButtonHeld(6, true);
    // Each frame sends off the entry the cursor stands on and moves on by one. Three frames empty
    // entries 0 to 2 and leave the cursor on entry 3, whose item stays.
    for (int32_t i = 0; i < 3; ++i) frame(1);
    // The held state lives outside the fixture's members, so it is let go here before anything
    // else can see it.
    gSetButtonHeld(6, false);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0);
    EXPECT_EQ(g_GameWork.bag[1].itemId, 0);
    EXPECT_EQ(g_GameWork.bag[2].itemId, 0);
    EXPECT_EQ(g_GameWork.bag[3].itemId, pc_test::kSwordId);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[1], 3);
}

TEST_F(BagScreen, TheWheelStopsAt991NearTheWarehouseEnd) {
    fillItems();
    moveCursor(1, 990);
    // moveCursor() is called for the column; top and cursor are then set by hand so that the wheel
    // starts a little above the end.
    g_FieldMenuState.mListTop[1] = 984;
    g_FieldMenuState.mListCursor[1] = 0;
    mouseAt(450, 20, kMouseWheelDown, false);
    gBagWarehouseScreen();
    mouseIdle();
    // 991 is also the largest top that moveCursor() uses for this list.
    EXPECT_EQ(g_FieldMenuState.mListTop[1], 991);
}

TEST_F(BagScreen, SortingOrdersTheWholeListHolesIncluded) {
    // Items far past the list's count after transfers left holes.
    putItem(0, 0, pc_test::kTalkItemId);
    putItem(0, 20, pc_test::kSwordId);
    putItem(0, 40, pc_test::kHerbId);
    // The count is 3 while the items lie at 0, 20 and 40, so a sort over the first 3 entries would
    // miss two of them.
    ASSERT_EQ(g_GameWork.g_ItemListCounts[0], 3);
    moveCursor(0, 0);
    frame(9);
    EXPECT_EQ(g_FieldMenuState.mSorting, 0) << "one frame sorts the list";
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < 3; ++i) ids.push_back(g_GameWork.bag[i].itemId);
    std::vector<uint16_t> expected = {pc_test::kTalkItemId, pc_test::kSwordId, pc_test::kHerbId};
    // The expected order comes from the game's own sort key, so this test checks where the items
    // end up and not how the key is made. std::sort does not keep equal elements in order, so the
    // three items need different keys.
    std::sort(expected.begin(), expected.end(), [](uint16_t a, uint16_t b) {
        stcItemWork x, y;
        x.mCreate(a, 0, 0);
        y.mCreate(b, 0, 0);
        return gGetItemSortKey(&x) < gGetItemSortKey(&y);
    });
    EXPECT_EQ(ids, expected);
    // The holes have to gather behind the items, and no item may be left at its old place as a
    // second copy.
    for (int32_t i = 3; i < 64; ++i) EXPECT_EQ(g_GameWork.bag[i].itemId, 0) << i;
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 3);
}

TEST_F(BagScreen, TalkKeysFollowTheItemNumber) {
    struct Case {
        uint16_t id;
        int32_t key;
    };
    // The key is 2700000 plus 1000 for each number above 2300: 2311 gives 2711000, and 2299, one
    // below, gives 2699000.
    for (const Case& c : {Case{2300, 2700000}, Case{2311, 2711000}, Case{2299, 2699000}, Case{2345, 2745000}}) {
        EXPECT_EQ(gBagItemTalkKey(c.id), c.key) << c.id;
    }
    {
        // Item 2321 draws a number first. 74 leads to the key of the next item, 2722000, and 75 to
        // its own, so the two cases stand on either side of the limit.
        game_test::ScopedRandScript rand({74});
        EXPECT_EQ(gBagItemTalkKey(2321), 2722000);
    }
    {
        game_test::ScopedRandScript rand({75});
        EXPECT_EQ(gBagItemTalkKey(2321), 2721000);
    }
}

TEST_F(BagScreen, UsingAnItemWhoseTalkStartsSpendsItAndClosesTheMenu) {
    // Just one talk is loaded, the one with the key of item 2311; whether an item's key is found
    // here decides if its use goes through.
    loadTalks({2711000});
    putItem(0, 1, pc_test::kTalkItemId);
    moveCursor(0, 1);
    frame(g_DecideButton);
    // Through the base menu, which closes when the talk starts.
    pressFrame(g_DecideButton);
    // The flow runs the bag screen itself, so this frame calls it in place of frame(). The 1 it
    // returns comes with the started talk, and the state of 0 below shows the menu closed.
    EXPECT_EQ(gFieldMenuFlow(), 1);
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_EQ(g_GameWork.bag[1].itemId, 0);
    EXPECT_EQ(g_FieldMenuState.mState, 0);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
}

TEST_F(BagScreen, AKeyWithNoTalkKeepsTheItemAndTheHold) {
    loadTalks({2711000});
    putItem(0, 1, pc_test::kSilentItemId);
    moveCursor(0, 1);
    frame(g_DecideButton);
    // Drops the sound of the hold, so the list read next has the refusal's sound alone.
    takeSounds();
    EXPECT_EQ(frame(g_DecideButton), 0);
    EXPECT_FALSE(script.mIsTalkActive());
    EXPECT_EQ(takeSounds(), std::vector<int32_t>{4});
    EXPECT_EQ(g_GameWork.bag[1].itemId, pc_test::kSilentItemId);
    // The item is spent after the talk has started, so a key that is not found costs neither the
    // item nor the count.
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1);
    EXPECT_EQ(g_FieldMenuState.mMode, 1) << "the hold stays";
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_BAG);
}

TEST_F(BagScreen, RefusedUsesShowTheirPopupAndKeepTheItem) {
    struct Case {
        const char* name;
        uint16_t id;
        uint8_t listed;
        std::string line;
    };
    const Case cases[] = {
        {"not usable here", pc_test::kSwordId, 0, "T60230"},
        {"a full list of 16", pc_test::kMapItemId, 16, "T20057"},
    };
    for (const Case& c : cases) {
        // The popup of the case before would still be up and could take the button.
        endPopups();
        g_GameWork.listedItemList.listedItemCount = c.listed;
        putItem(0, 2, c.id);
        moveCursor(0, 2);
        // A refused use keeps its hold, so the case before leaves mMode at 1. Without this reset
        // the first decide below would already be the use.
        g_FieldMenuState.mMode = 0;
        frame(g_DecideButton);
        takeSounds();
        // Made after the frame that takes the hold, so it collects the text of the refused use
        // alone.
        pc_test::TextProbeFont texts;
        EXPECT_EQ(frame(g_DecideButton), 0) << c.name;
        EXPECT_EQ(takeSounds(), std::vector<int32_t>{4}) << c.name;
        EXPECT_EQ(g_GameWork.bag[2].itemId, c.id) << c.name;
        EXPECT_EQ(g_FieldMenuState.mMode, 1) << c.name;
        bool shown = false;
        // The popup's text number may stand anywhere in a line, so each line is searched and one
        // match is enough.
        for (const std::string& line : texts.shownLines()) shown = shown || line.find(c.line) != std::string::npos;
        EXPECT_TRUE(shown) << c.name;
    }
}

// A reward item rolls a treasure of an open area into the treasure list. The
// item is spent when the treasure is stored; a list that is full keeps the
// item (popup 20057, SE 4) instead of spending it for nothing.
TEST_F(BagScreen, ARewardItemIsSpentOnlyWhenItsTreasureIsStored) {
    fixtures::TreasureFields treasure;
    treasure.rowId = 1;
    treasure.kind = 3;
    treasure.id = 905;
    treasure.area = 1;
    treasure.weights = {{60, 1}};
    // Binds a table with a single treasure row to the global one, so no other treasure can be
    // rolled.
    game_test::BoundTable<clsDataBase<stcTreasureData>> treasures(
        &g_TreasureData, fixtures::MakePlainMember({fixtures::TreasureRow(treasure)}));
    game_test::BoundTable<clsDataBase<stcDungeonDat>> dungeons(
        &g_DungeonDat, fixtures::MakePlainMember({fixtures::DungeonRow(4000, 0, 0)}));
    const struct {
        const char* name;
        uint8_t listed;
        bool spent;
    } cases[] = {{"room in the list", 15, true}, {"a full list of 16", 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        endPopups();
        gClearGameFlags();
        gSetGameFlag(3702);
        gSetGameFlag(100);
        stcMapRecord& area = g_GameWork.mapRecords[0];
        area = stcMapRecord{};
        area.active = 1;
        area.value48 = 1;
        // The same id as the dungeon row bound above; it comes back below as the mapId of the
        // stored treasure.
        area.mapId = 4000;
        area.value56 = 100;
        gClearListedItems(&g_GameWork.listedItemList);
        // The filler entries carry the values 100 to 115, so none of them can be taken for
        // treasure 905.
        for (int32_t i = 0; i < c.listed; ++i) gPushListedEntry(&g_GameWork.listedItemList, 1, 3, 100 + i, 0, 0);
        putItem(0, 2, pc_test::kRewardItemId);
        moveCursor(0, 2);
        g_FieldMenuState.mMode = 0;
        frame(g_DecideButton);
        takeSounds();
        pc_test::TextProbeFont texts;
        // The rolls are scripted, so both cases go the same way up to the point where the list has
        // room or not.
        fixtures::RuleDraws draws(1, {0, 0, 0});
        frame(g_DecideButton);
        EXPECT_EQ(g_GameWork.bag[2].itemId, c.spent ? 0 : pc_test::kRewardItemId);
        // Both cases end at 16: 15 and the new one, or a full list left alone. The count cannot
        // tell them apart, so the last entry is checked below.
        EXPECT_EQ(g_GameWork.listedItemList.listedItemCount, c.spent ? 16 : 16);
        EXPECT_EQ(g_FieldMenuState.mMode, c.spent ? 0 : 1) << "a kept item keeps its hold";
        bool refused = false;
        for (const std::string& line : texts.shownLines()) refused = refused || line.find("T20057") != std::string::npos;
        EXPECT_EQ(refused, !c.spent);
        if (c.spent) {
            EXPECT_EQ(g_GameWork.listedItemList.listedItems[15].value4, 905u);
            EXPECT_EQ(g_GameWork.listedItemList.listedItems[15].mapId, 4000);
        } else {
            EXPECT_EQ(takeSounds(), std::vector<int32_t>{4});
        }
    }
    // Flags, list and map record are global and would reach the tests that run after this one.
    gClearGameFlags();
    gClearListedItems(&g_GameWork.listedItemList);
    g_GameWork.mapRecords[0] = stcMapRecord{};
}

TEST_F(BagScreen, ACharacterItemHandsOverToThePartyList) {
    putItem(1, 7, pc_test::kHerbId);
    moveCursor(1, 7);
    frame(g_DecideButton);
    // The -1 leaves the screen as a cancel does, but mState names the party list instead of 0.
    EXPECT_EQ(frame(g_DecideButton), -1);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_PARTY_PICK);
    // The window points at the warehouse entry itself, so the list and index beside it must name
    // that same entry.
    EXPECT_EQ(g_RosterUseWindow.mItem, &g_GameWork.warehouse[7]);
    EXPECT_EQ(g_RosterUseWindow.mList, 1);
    EXPECT_EQ(g_RosterUseWindow.mIndex, 7);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
    // The window is global and would otherwise keep pointing at this test's item.
    g_RosterUseWindow = {};
}

TEST_F(BagScreen, CancelReleasesAHoldFirstThenLeavesRecounting) {
    putItem(0, 0, pc_test::kSwordId);
    // Wrong on purpose: the bag holds one item, and the count must stay untrusted until the screen
    // is left, when it is taken again and becomes 1.
    g_GameWork.g_ItemListCounts[0] = 9;  // stale
    moveCursor(0, 0);
    frame(g_DecideButton);
    EXPECT_EQ(frame(g_CancelButton), 0);
    EXPECT_EQ(g_FieldMenuState.mMode, 0);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_BAG);
    // With no hold left, the same button now leaves the screen.
    EXPECT_EQ(frame(g_CancelButton), -1);
    EXPECT_EQ(g_FieldMenuState.mState, 0);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1);
}

}  // namespace
