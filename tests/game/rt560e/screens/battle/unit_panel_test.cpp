// The battle bag driven through the battle task.

#include "game/rt560e/screens/battle/unit_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

// Button numbers go into Press()'s list and the wheel bits into its mouse argument, because the
// two reach the input through different fields.
constexpr int32_t kDecideKey = 8, kCancelKey = 7, kTransferKey = 6;
constexpr uint32_t kWheelUp = 0x200000, kWheelDown = 0x400000;

using fixtures::BattlePhaseDriver;

int32_t g_RedPopups = 0;
void CountPopup(int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*, const char*, const char*, int32_t) {
    ++g_RedPopups;
}

// Sets up a unit on a flat map with the bag panel open above the command menu. Tests fill the bag,
// call Press() to run one frame of the battle task, and then read the phase, the sounds and
// g_BattleWork. Bag, warehouse and battle work are globals, so SetUp and TearDown clear what the
// tests touch.
class UnitPanel : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        terraintest::ResetFlatMap(20, 20);
        cursortest::ResetHeights(-10.0f);
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        stcBattleWork& w = g_BattleWork;
        w.bagCursor = w.bagTop = w.panelMode = 0;
        w.itemIndex = w.itemRange = 0;
        w.itemActionChosen = 0;
        stcCharaRecord* r = Record(0, 1010);
        u = Place(0, r, 1010, 5, 5);
        u->mTurnState = 0;
        w.activeUnit = 0;
        // The driver starts in the command phase and the panel is pushed on top, which gives
        // cancel a phase to go back to.
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_UNIT_COMMAND);
        gPushBattlePhase(BATTLE_PHASE_UNIT_PANEL);
        g_RedPopups = 0;
        // Starts from the hooks in use and replaces just the message window, so the others go on
        // working. The copy is a member because its address is handed over and has to stay valid
        // until TearDown withdraws it.
        hooks = gChoiceWindowHooks();
        hooks.mMessageWindow = CountPopup;
        gSetChoiceWindowHooks(&hooks);
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        gSetChoiceWindowHooks(nullptr);
        mDriver.reset();
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        // The transfer test fills the whole warehouse, so every slot is cleared, up to the
        // capacity the list reports.
        int32_t capacity = 0;
        stcItemWork* store = gGetItemList(kItemListWarehouse, &capacity);
        for (int32_t i = 0; i < capacity; ++i) store[i].mClear();
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // Buttons and wheel are down for exactly one frame and released again, so two calls in a row
    // are two separate presses.
    void Press(std::initializer_list<int32_t> buttons, uint32_t mouse = 0) {
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        cursortest::SetButtons({}, pressed);
        cursortest::TheInput().mouseBits = mouse;
        mDriver->Frame();
        cursortest::ReleaseButtons();
        cursortest::TheInput().mouseBits = 0;
    }
    // Writes only the id and the category; the other fields stay as the last mClear() left them.
    static void Bag(int32_t i, uint16_t id, uint8_t kind) {
        g_GameWork.bag[i].itemId = id;
        g_GameWork.bag[i].kind = kind;
    }
    clsCharacter* u = nullptr;
    std::unique_ptr<BattlePhaseDriver> mDriver;
    stcChoiceWindowHooks hooks{};
};

TEST(BagWheel, PagesByEightWithinTheBag) {
    // One step is 8 entries and the top is held between 0 and 56: 50 + 8 = 58 becomes 56, and 3 -
    // 8 becomes 0.
    EXPECT_EQ(gBagWheelTop(50, true), 56);
    EXPECT_EQ(gBagWheelTop(3, false), 0);
    EXPECT_EQ(gBagWheelTop(8, true), 16);
    EXPECT_EQ(gBagWheelTop(47, true), 55) << "47 + 16 is 63, not past it";
    EXPECT_EQ(gBagWheelTop(48, true), 56);
    // The bar starts at 232 and is 205 long, so 437 is its lower end and 500 is held to the last
    // top.
    EXPECT_EQ(gBagBarTop(232), 0);
    EXPECT_EQ(gBagBarTop(232 + 205), 56);
    EXPECT_EQ(gBagBarTop(500), 56);
    EXPECT_EQ(gBagBarTop(232 + 100), 27) << "56 x 100 / 205, toward zero";
    EXPECT_EQ(gBagHelpColumns(0), 9);
    EXPECT_EQ(gBagHelpColumns(2), 7);
    EXPECT_EQ(gBagHelpColumns(4), 5);
}

TEST_F(UnitPanel, TheWheelMovesTheTop) {
    // Written directly, near the end of the range, so that the step runs into the limit.
    g_BattleWork.bagTop = 50;
    Press({}, kWheelDown);
    EXPECT_EQ(g_BattleWork.bagTop, 56);
    g_BattleWork.bagTop = 3;
    Press({}, kWheelUp);
    EXPECT_EQ(g_BattleWork.bagTop, 0);
}

TEST_F(UnitPanel, AnEmptyEntryOrAnActedUnitIsRefused) {
    Press({kDecideKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_PANEL);
    EXPECT_TRUE(mDriver->Played(4));
    // Without this the sound of the first refusal would also satisfy the second check.
    mDriver->ClearSounds();
    // This item does open a phase in the next test, so here only the unit's turn state can be the
    // reason for the refusal.
    Bag(0, 2001, 20);
    u->mTurnState = 2;
    Press({kDecideKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_PANEL);
    EXPECT_TRUE(mDriver->Played(4));
}

TEST_F(UnitPanel, UsesGoToTheirPhasesByCategory) {
    // Id 2201 appears twice: category 20 sends it to the steal phase whatever its id, while in
    // category 5 the id decides.
    const struct {
        uint16_t id;
        uint8_t kind;
        int32_t phase;
    } cases[] = {
        {2001, 20, BATTLE_PHASE_STEAL_TARGET},
        {2201, 20, BATTLE_PHASE_STEAL_TARGET},  // the category comes first
        {2201, 5, BATTLE_PHASE_LEAVE_CONFIRM},
        {2305, 23, BATTLE_PHASE_CONFIRM_73},
        {3000, 23, BATTLE_PHASE_UNIT_PANEL},  // from 2320 no kind-23 use
        {3001, 32, BATTLE_PHASE_CONFIRM_76},  // on a random floor (map type 3)
        {3002, 5, BATTLE_PHASE_UNIT_PANEL},
    };
    g_GameWork.g_MapType = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " of category " << int(c.kind));
        // The case before may have left another phase on top, so the stack is built again from the
        // menu up.
        gSetBattlePhaseClear(BATTLE_PHASE_UNIT_COMMAND);
        gPushBattlePhase(BATTLE_PHASE_UNIT_PANEL);
        g_GameWork.bag[3].mClear();
        Bag(3, c.id, c.kind);
        // Entry 3 and not 0, because itemIndex starts at 0 and would match without having been
        // written.
        g_BattleWork.bagCursor = 3;
        Press({kDecideKey});
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        if (c.phase != BATTLE_PHASE_UNIT_PANEL) {
            EXPECT_EQ(g_BattleWork.itemIndex, 3);
        }
    }
    // TearDown does not put the map type back, so the tests that change it do so themselves.
    g_GameWork.g_MapType = 0;
}

TEST_F(UnitPanel, ACategory32ItemHandsOverItsValueAndText) {
    g_GameWork.g_MapType = 3;  // floor items are used on random floors
    Bag(0, 3001, 32);
    // The bytes run from 1 to 8, so finding 8 at index 7 shows that the copy reaches the last one.
    for (int32_t k = 0; k < 8; ++k) g_GameWork.bag[0].block408[k] = static_cast<uint8_t>(k + 1);
    char* text = reinterpret_cast<char*>(&g_GameWork.bag[0].note);
    for (int32_t k = 0; k < 56; ++k) text[k] = 'a';  // no terminator
    Press({kDecideKey});
    EXPECT_EQ(g_BattleWork.pickedItemData[7], 8);
    EXPECT_EQ(std::string(g_BattleWork.pickedItemName), std::string(55, 'a')) << "55 characters and a terminator";
    g_GameWork.g_MapType = 0;
}

TEST_F(UnitPanel, ACategory32ItemsTextIsCutBetweenCharacters) {
    g_GameWork.g_MapType = 3;
    Bag(0, 3001, 32);
    // 53 letters, then a three-byte character across the 55-byte limit.
    char* text = reinterpret_cast<char*>(&g_GameWork.bag[0].note);
    std::memset(text, 0, 56);
    std::memset(text, 'a', 53);
    // Takes bytes 53 to 55. A plain cut at 55 would keep two of the three, so the whole character
    // goes and 53 letters remain.
    std::memcpy(text + 53, "\xE3\x81\x82", 3);
    Press({kDecideKey});
    EXPECT_EQ(std::string(g_BattleWork.pickedItemName), std::string(53, 'a')) << "no half character is kept";
    g_GameWork.g_MapType = 0;
}

TEST_F(UnitPanel, AFullWarehouseRefusesTheTransfer) {
    int32_t capacity = 0;
    stcItemWork* store = gGetItemList(kItemListWarehouse, &capacity);
    // An entry with a nonzero id counts as taken.
    for (int32_t i = 0; i < capacity; ++i) store[i].itemId = 1;
    Bag(0, 2001, 20);
    Press({kTransferKey});
    EXPECT_EQ(g_BattleWork.panelMode, 1);
    Press({kDecideKey});
    // The refusal also ends transfer mode, which is why the transfer key is pressed again below.
    EXPECT_EQ(g_BattleWork.panelMode, 0);
    EXPECT_TRUE(mDriver->Played(4));
    EXPECT_EQ(g_RedPopups, 1);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 2001) << "the bag is unchanged";

    // With one slot free the same two presses move the item: it turns up in slot 5 and its bag
    // entry is empty.
    store[5].itemId = 0;
    Press({kTransferKey});
    Press({kDecideKey});
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0);
    EXPECT_EQ(store[5].itemId, 2001);
}

// The panel was pushed above the command menu in SetUp, so popping it uncovers that phase.
TEST_F(UnitPanel, CancelPopsBackToTheMenu) {
    Press({kCancelKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND);
    EXPECT_TRUE(mDriver->Played(3));
}

}  // namespace
