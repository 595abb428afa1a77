// The item target choice driven through the battle task.

#include "game/rt560e/screens/battle/item_target.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/combat_helpers.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// The map and the units share this height, as Fighter writes it into each unit it places.
constexpr float kItemGround = -10.0f;
constexpr int32_t kDecideKey = 8, kCancelKey = 7;

using fixtures::BattlePhaseDriver;

// SetUp leaves the battle task standing in the target choice, with unit 0 as the user, item index
// 0 and a range of 3. A test then only adds units, puts an item into the first bag entry and
// decides on a cell. The phase the task ends in tells a refusal from a use.
class ItemTarget : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // The records are made up front, before the first Fighter call asks for one by its index.
        mRecords.resize(8);
        terraintest::ResetFlatMap(30, 30);
        cursortest::ResetHeights(kItemGround);
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        user = Fighter(0, 0, 10, 10);
        g_BattleWork.activeUnit = 0;
        g_BattleWork.itemIndex = 0;
        g_BattleWork.itemRange = 3;
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_UNIT_COMMAND);
        // The panel lies below the target choice, so a cancel has somewhere to return to.
        gPushBattlePhase(BATTLE_PHASE_UNIT_PANEL);
        gPushBattlePhase(BATTLE_PHASE_STEAL_TARGET);
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        mDriver.reset();
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        // The target choice works with the range overlay, which is global and would otherwise
        // still be there in the next test.
        gClearRangeOverlay();
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // A unit starts with 10 hp, so the tests can read a heal off directly: 50 points make 60.
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010, 10, 500);
        r->origin = static_cast<uint8_t>(side);
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        u->mPos[1] = u->mGroundY = kItemGround;
        u->mSide = static_cast<uint8_t>(side);
        return u;
    }
    // Writes straight into entry 0, the one g_BattleWork.itemIndex points to. The amount healed is
    // taken from stat[0].
    static void Item(uint16_t id, uint8_t kind, int64_t hp) {
        stcItemWork& item = g_GameWork.bag[0];
        item.mClear();
        item.itemId = id;
        item.kind = kind;
        item.stat[0] = hp;
    }
    // The first frame runs without a key, so the task can take up the unit under the moved cursor.
    // Only the second frame brings the decision, which then applies to that unit.
    void DecideOn(int32_t cx, int32_t cz) {
        BattlePhaseDriver::PutCursorOn(cx, cz);
        mDriver->Frame();
        cursortest::SetButtons({}, {{kDecideKey, 2}});
        mDriver->Frame();
        cursortest::ReleaseButtons();
    }
    clsCharacter* user = nullptr;
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

// The refused cell is tried first, because an accepted heal ends the turn and empties the stack.
// The refusal must leave the phase and the unit's hp as they were.
TEST_F(ItemTarget, AHealReachesExactlyItsRange) {
    clsCharacter* near = Fighter(1, 0, 13, 10);  // 3 cells: the range
    clsCharacter* far = Fighter(2, 0, 12, 12);   // 4 cells
    Item(2001, 20, 50);
    DecideOn(12, 12);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_STEAL_TARGET) << "R + 1 is refused";
    EXPECT_TRUE(mDriver->Played(4));
    EXPECT_EQ(far->mRecord->hp, 10);
    DecideOn(13, 10);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 0);
    EXPECT_EQ(near->mRecord->hp, 60);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0) << "used up";
    EXPECT_EQ(user->mTurnState, 2);
    EXPECT_EQ(gRecordUsedItemMark(*near->mRecord, 0), 1);
}

TEST_F(ItemTarget, AThiefsToolIsRefusedOnItsUserAndGoesOnToTheTheft) {
    Fighter(1, 1, 11, 10);
    Item(4500, 21, 0);
    DecideOn(10, 10);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_STEAL_TARGET);
    EXPECT_TRUE(mDriver->Played(4));
    DecideOn(11, 10);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_STEAL);
    // The steal list lies on top of the target choice, the panel and the unit command, so three
    // phases are below it.
    EXPECT_EQ(BattlePhaseDriver::Depth(), 3);
}

TEST_F(ItemTarget, TheStealPreviewShowsTheChanceTheStealUses) {
    user->mRecord->level = 30;
    clsCharacter* target = Fighter(1, 1, 11, 10);
    stcItemWork& loot = target->mRecord->equip[0];
    loot.mClear();
    loot.itemId = 900;
    loot.kind = 3;
    loot.rarity = 40;
    Item(4500, 21, 0);
    g_GameWork.bag[0].stat[6] = 30;  // the steal item's bonus
    // The expected chance comes from the same rule, with the item's stat[6] passed as the bonus,
    // so the preview is held to the rule and not to a fixed number.
    const int32_t chance = gGetStealChance(*user, *target, 0, 30, &g_GameWork.bag[0]);
    // If the bonus made no difference here, a preview that ignored it would pass unnoticed.
    ASSERT_NE(chance, gGetStealChance(*user, *target, 0, 0, &g_GameWork.bag[0])) << "the bonus must show";
    // The probe has to exist before the frame is drawn, since it collects the text of that frame.
    pc_test::TextProbeFont probe;
    BattlePhaseDriver::PutCursorOn(11, 10);
    g_BattleWork.cursorUnit = 1;
    mDriver->Frame();
    const auto lines = probe.takeLines();
    const auto row = lines.find(73);
    ASSERT_NE(row, lines.end()) << "the first equipment row";
    EXPECT_NE(row->second.find(std::to_string(chance)), std::string::npos) << row->second << " / " << chance;
}

TEST_F(ItemTarget, Item2002BecomesItem2001AndStaysInTheBag) {
    // The item turns into 2001, so the table needs a row for that id.
    std::vector<uint8_t> rows = fixtures::MakePlainMember({fixtures::ItemRow(2001, 20, 0)});
    game_test::BoundTable<clsItemDat> table(&g_ItemDat, rows);
    clsCharacter* ally = Fighter(1, 0, 11, 10);
    Item(2002, 20, 30);
    DecideOn(11, 10);
    // The unit starts at 10 hp and the item heals 30. It works as a full heal and still leaves an
    // item behind.
    EXPECT_EQ(ally->mRecord->hp, 40);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 2001);
    EXPECT_EQ(g_GameWork.bag[0].kind, 20);
}

// The target stands at 11, 10 with the user and one ally on neighbouring cells. The enemy at 11,
// 11 shows that the spread keeps to side 0, and the ally at 14, 12 that it stops at the
// neighbours.
TEST_F(ItemTarget, Passive626SpreadsAHealToTheSideZeroUnitsBesideTheTarget) {
    GivePassive(user->mRecord, 626);
    clsCharacter* target = Fighter(1, 0, 11, 10);
    clsCharacter* beside = Fighter(2, 0, 12, 10);
    clsCharacter* foe = Fighter(3, 1, 11, 11);
    clsCharacter* away = Fighter(4, 0, 14, 12);
    Item(2001, 20, 25);
    BattlePhaseDriver::PutCursorOn(11, 10);
    mDriver->Frame();
    cursortest::SetButtons({}, {{kDecideKey, 2}});
    // The phase function is called directly here to get at its return value, so the unit under the
    // cursor is set by hand.
    g_BattleWork.cursorUnit = 1;
    // The two extra units add 120 each to the returned value; the target itself adds nothing.
    EXPECT_EQ(gBattlePhaseItemTarget(7), 240) << "the user beside it and the ally: 2 x 120";
    cursortest::ReleaseButtons();
    EXPECT_EQ(target->mRecord->hp, 35);
    EXPECT_EQ(beside->mRecord->hp, 35);
    EXPECT_EQ(user->mRecord->hp, 35) << "the user stands beside the target too";
    EXPECT_EQ(foe->mRecord->hp, 10);
    EXPECT_EQ(away->mRecord->hp, 10);
}

TEST_F(ItemTarget, CancelGoesBackToTheBag) {
    Item(2001, 20, 25);
    cursortest::SetButtons({}, {{kCancelKey, 2}});
    mDriver->Frame();
    cursortest::ReleaseButtons();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_PANEL);
    // Going back plays sound 3, while a refused target plays sound 4.
    EXPECT_TRUE(mDriver->Played(3));
}

}  // namespace
