/*
 * Checks when a battle ends and what the ending leaves behind. The tests set team counters, game
 * flags, the turn number and units by hand, call gCheckPlayerDefeat or gCheckModeBattleEnd, and
 * read the result or the battle phase. The second half covers the ship floor, whose ending also
 * drops, collects or captures the units on the map. As this state is global, the fixtures reset it
 * around every test.
 */
#include "game/rt560e/flows/battle/end_tests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/randommap/ship_boarding.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/field/unit/relation_world.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"
#include "tests/game/rt560e/rules/gamefuncs/item_test_tables.h"

namespace {

using fieldtest::FieldScene;

// Set flags change which end rules apply, for example 8611 for squads, 3437 for the raid and 3430
// for the ship floor. A test that sets another mode flag needs it in this list, or the flag
// outlives the test.
constexpr int32_t kModeFlags[] = {3430, 3433, 3434, 3435, 3437, 3438, 3439, 3796, 8611};

class EndTests : public FieldScene {
protected:
    void SetUp() override {
        FieldScene::SetUp();
        gInstallGameHooks();
        Draw({"00000000", "00000000", "00000000", "00000000", "00000000"});
        for (int32_t flag : kModeFlags) gClearGameFlag(flag);
        gClearTeamRecords(g_BattleTeams);
        gSetDeployableCount(0);
        // Both counters must start at 0: either one above 0 holds back a win, and effectBusy also
        // hides a defeat.
        g_BattleWork.effectBusy = 0;
        g_BattleWork.busyCountdown = 0;
        g_BattleWork.g_ChrHeaderMode = 0;
        g_GameWork.battleTurn = 1;
        g_ShipFloor = {};
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
    void TearDown() override {
        for (int32_t flag : kModeFlags) gClearGameFlag(flag);
        gClearTeamRecords(g_BattleTeams);
        gSetDeployableCount(0);
        // Squad flags sit in the global roster, so one left at 1 could keep a side alive in a
        // later test.
        for (stcCharaRecord& record : g_GameWork.roster) record.squadFlag = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gRemoveGameHooks();
        FieldScene::TearDown();
    }
    // Team t with n fighters (and as many units).
    static void Team(int32_t t, int16_t fighters) {
        // Sets the counters alone and places no unit, so a team can have 3 fighters on an empty
        // map.
        g_BattleTeams[t].mUnitCount = fighters;
        g_BattleTeams[t].mFighterCount = fighters;
    }
};

TEST_F(EndTests, APlayerSideLosesWhenNoFighterAndNoDeployableIsLeft) {
    const struct {
        const char* name;
        int16_t fighters;
        int32_t deployable;
        int32_t busy;
        int32_t lost;
    } cases[] = {
        {"no fighter, none to deploy", 0, 0, 0, 1},
        {"no fighter on the map, two to deploy", 0, 2, 0, 0},
        {"one fighter", 1, 0, 0, 0},
        {"a running effect hides the loss", 0, 0, 5, 0},
    };
    // Each row sets all three inputs again. The last row equals the first but for effectBusy 5,
    // which turns the result from 1 to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Team(0, c.fighters);
        gSetDeployableCount(c.deployable);
        g_BattleWork.effectBusy = c.busy;
        EXPECT_EQ(gCheckPlayerDefeat(), c.lost);
    }
}

TEST_F(EndTests, ARunningEffectOrPendingGaugeHidesAWin) {
    Team(0, 1);
    Team(1, 0);
    // Team 1 is already gone, so the win is due from the first call on. Each counter is raised
    // alone to show that it is enough to keep the field phase.
    g_BattleWork.effectBusy = 3;
    gCheckModeBattleEnd();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    g_BattleWork.effectBusy = 0;
    g_BattleWork.busyCountdown = 4;
    gCheckModeBattleEnd();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    g_BattleWork.busyCountdown = 0;
    gCheckModeBattleEnd();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_RESULT_TALLY);
}

// A won battle lets the relations of the standing party grow: presence
// (progress kind 4) and three shared items (kind 10) with a partner on the
// map. A fallen character and one whose partner has no unit do not grow.
TEST_F(EndTests, AWonBattleAdvancesTheRelationsOfTheStandingParty) {
    relationtest::ScopedRelations relations({{.id = 1, .effectKind = 6, .progressKind = 4},
                                             {.id = 2, .effectKind = 7, .progressKind = 10}});
    constexpr int32_t kParty = 4;
    g_GameWork.rosterCount = kParty;
    for (int32_t i = 0; i < kParty; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        relationtest::ScopedRelations::Member(r, 100 + i);
        // Everyone carries items 201 to 203, so a missing shared item cannot be the reason why a
        // relation stays at 0.
        for (int32_t s = 1; s <= 3; ++s) r.equip[s].itemId = static_cast<uint16_t>(200 + s);
    }
    stcCharaRecord* party = g_GameWork.roster;
    // 0 stands beside its partner 1; 2, partnered with 1 too, has fallen;
    // 1's partner 3 never came onto the map.
    for (int32_t slot : {0, 1}) {
        relationtest::ScopedRelations::Start(party[0], slot, party[1]);
        relationtest::ScopedRelations::Start(party[2], slot, party[1]);
        relationtest::ScopedRelations::Start(party[1], slot, party[3]);
    }
    for (int32_t i = 0; i < 3; ++i) Place(i, &party[i], 1010, 1 + i, 1);
    party[2].hp = 0;
    // Two fighters for three placed units, as party[2] has no hp left.
    Team(0, 2);
    Team(1, 1);
    gCheckModeBattleEnd();
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD) << "an enemy still stands";
    EXPECT_EQ(party[0].relation.mGetProgress(0), 0);
    Team(1, 0);
    gCheckModeBattleEnd();
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_RESULT_TALLY);
    EXPECT_EQ(party[0].relation.mGetProgress(0), 1) << "the partner stood on the map";
    EXPECT_EQ(party[0].relation.mGetProgress(1), 1) << "and shared three items";
    EXPECT_EQ(party[2].relation.mGetProgress(0), 0) << "a fallen character";
    EXPECT_EQ(party[1].relation.mGetProgress(0), 0) << "a partner without a unit";
    // Cleared by hand, because EndTests::TearDown resets just the squad flag of a roster entry.
    for (int32_t i = 0; i < kParty; ++i) g_GameWork.roster[i].mClear();
    g_GameWork.rosterCount = 0;
}

TEST_F(EndTests, SquadMembersLinkedIntoAUnitKeepTheSideAlive) {
    // Flag 8611 moves the defeat test from the team counter to the squad flags: the fighter count
    // stays 1 throughout, yet the first row is lost.
    gSetGameFlag(8611);
    Team(0, 1);
    clsCharacter* wielder = Unit(0, 0, 1, 1);
    // These two count through the wielder alone, which names them by roster index: 5 in
    // linkPartner, 6 in merge.member.
    stcCharaRecord& linked = g_GameWork.roster[5];
    stcCharaRecord& merged = g_GameWork.roster[6];
    const struct {
        const char* name;
        uint8_t ownFlag, linkedFlag, mergedFlag;
        bool link, merge;
        int32_t lost;
    } cases[] = {
        {"no squad member on the map", 0, 0, 0, false, false, 1},
        {"the unit itself is a squad member", 1, 0, 0, false, false, 0},
        {"a squad member linked as its weapon", 0, 1, 0, true, false, 0},
        {"the linked character's flag counts only while linked", 0, 1, 0, false, false, 1},
        {"a squad member merged into it", 0, 0, 1, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wielder->mRecord->squadFlag = c.ownFlag;
        linked.squadFlag = c.linkedFlag;
        merged.squadFlag = c.mergedFlag;
        // Every row rewrites the link and merge fields, with -1 for an unused entry. The link of
        // row three is therefore gone in row four, where the flag of roster[5] no longer saves the
        // side.
        wielder->mRecord->linkActive = c.link ? 1 : 0;
        wielder->mRecord->linkPartner[0] = c.link ? 5 : -1;
        wielder->mRecord->linkPartner[1] = -1;
        for (int16_t& m : wielder->mRecord->merge.member) m = -1;
        if (c.merge) wielder->mRecord->merge.member[0] = 6;
        EXPECT_EQ(gCheckPlayerDefeat(), c.lost);
    }
}

TEST_F(EndTests, TheRaidDimsItsFightersWhenTheSideHasNoneLeft) {
    gSetGameFlag(3437);
    Team(0, 0);
    g_GameWork.battleTurn = 2;
    clsCharacter* fighter = Unit(0, 1, 1, 1);
    // With flag 3437 the empty side is not a defeat. The call moves the display state 4 into
    // mSavedDisplayState and puts 22 in its place; as the saved value starts at -1, the 4 can only
    // come from the call.
    fighter->mDisplayState = 4;
    fighter->mSavedDisplayState = -1;
    EXPECT_EQ(gCheckPlayerDefeat(), 0);
    EXPECT_EQ(fighter->mDisplayState, 22);
    EXPECT_EQ(fighter->mSavedDisplayState, 4);
}

// ---------------------------------------------------------------- ship floor

// The ship covers cells x 0..3 of every row; the deck rectangle is unused.
class ShipFloor : public EndTests {
protected:
    // The floor built here is already over, so a single gCheckModeBattleEnd runs the whole ending.
    void SetUp() override {
        EndTests::SetUp();
        // Must follow EndTests::SetUp, which clears flag 3430 with the other mode flags.
        gSetGameFlag(3430);
        g_PirateShip.mSideModel[0] = 5;
        // Cell (x, z) is stored at x * kShipGridSide + z. Four columns of five rows give 20
        // covered cells, over the full depth of the drawing.
        std::memset(g_ShipPartGrid, 0, sizeof g_ShipPartGrid);
        for (int32_t x = 0; x < 4; ++x)
            for (int32_t z = 0; z < 5; ++z) g_ShipPartGrid[x * kShipGridSide + z] = 5;
        // A limit below the turn number: the floor is over.
        g_GameWork.battleTurn = 2;
        g_ShipFloor.mTurnLimit = 1;
        mTables.bind(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(300).price(10).kind(3).rank(5)}),
                     "mitem.dat");
        for (stcItemWork& prize : g_GameWork.g_ItemOffers) prize.mClear();
        for (stcItemHabit& entry : g_GameWork.g_HabitOffers) entry = {};
        ClearStore();
        g_GameWork.g_ItemWorldItem.mClear();
        g_GameWork.g_ItemWorldItem.habitSlots = 2;
        g_CaptureOverflowCount = 0;
        g_CaptureOverflowFlag = 0;
        ClearLists();
        // The tests count collected units, so one still active from elsewhere would spoil the
        // totals.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    }
    void TearDown() override {
        std::memset(g_ShipPartGrid, 0, sizeof g_ShipPartGrid);
        g_PirateShip.mSideModel[0] = 0;
        ClearLists();
        ClearStore();
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        EndTests::TearDown();
    }
    static void ClearStore() { std::memset(g_GameWork.g_HabitStorage, 0, sizeof g_GameWork.g_HabitStorage); }
    static void ClearLists() {
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        for (stcItemWork& item : g_GameWork.warehouse) item.mClear();
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
    }
    // Counts the copies of item 300 in a list, 0 being the bag and 1 the warehouse. It scans the
    // full capacity, so gaps between items do not matter.
    static int32_t Count(int32_t list) {
        int32_t capacity = 0;
        const stcItemWork* items = gGetItemList(list, &capacity);
        int32_t n = 0;
        for (int32_t i = 0; i < capacity; ++i) n += items[i].itemId == 300 ? 1 : 0;
        return n;
    }
    // A resident of the floor's table entry `resident` on the cell.
    clsCharacter* Resident(int32_t index, int32_t resident, int32_t cx, int32_t cz) {
        // The index picks the unit and its record, while byte4439 ties the record to an entry of
        // g_HabitOffers, so several units may share one entry. Habit id and rankValue are both 200
        // + resident, such as 202 for resident 2.
        stcCharaRecord& record = mResidents[index];
        record = stcCharaRecord();
        record.classId = 1010;
        record.hp = record.stat[0] = 50;
        record.byte4439 = static_cast<uint8_t>(resident);
        record.rankValue = static_cast<uint16_t>(200 + resident);
        clsCharacter* u = Place(index, &record, 1010, cx, cz);
        u->mSide = 1;
        g_GameWork.g_HabitOffers[resident] = {100 + resident, static_cast<uint16_t>(200 + resident), 0, 0};
        return u;
    }
    clsCharacter* Prize(int32_t index, int32_t cx, int32_t cz) {
        clsCharacter* u = Place(index, nullptr, 5000, cx, cz);
        u->mClassId = 5000;
        u->mSide = 1;
        return u;
    }
    item_tests::BoundTables mTables;
    // Sized once and never resized, because Place is given the address of an entry; an index must
    // stay below 40.
    std::vector<stcCharaRecord> mResidents = std::vector<stcCharaRecord>(40);
};

// The floor ends when its turn limit is below the turn number or its enemy
// side is gone; a limit of 0 or below is none, so a floor without one goes
// on past its first turn.
TEST_F(ShipFloor, TheFloorEndsPastItsTurnLimitOrWithItsEnemiesGone) {
    const struct {
        const char* name;
        int8_t limit;
        uint16_t turn;
        int16_t team1, team3;
        uint8_t side;
        bool over;
    } cases[] = {
        {"no limit at the first turn", 0, 1, 3, 0, 0, false},
        {"no limit at turn 90", 0, 90, 3, 0, 0, false},
        {"a negative limit is none", -5, 12, 3, 0, 0, false},
        {"within a limit of 3", 3, 3, 3, 0, 0, false},
        {"past a limit of 3", 3, 4, 3, 0, 0, true},
        {"no limit, team 1 gone on side 0", 0, 1, 0, 2, 0, true},
        {"no limit, team 3 gone on side 1", 0, 1, 2, 0, 1, true},
        {"no limit, team 1 gone on side 1", 0, 1, 0, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that ended the floor leaves another phase behind, which would falsify the next
        // row.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        g_ShipFloor.mTurnLimit = c.limit;
        // This byte picks the enemy counter: team 1 for 0, team 3 for 1. The last row goes on
        // because side 1 looks at team 3, which still has 2, and not at the empty team 1.
        g_ShipFloor.mSideByte = c.side;
        g_GameWork.battleTurn = c.turn;
        Team(1, c.team1);
        Team(3, c.team3);
        gCheckModeBattleEnd();
        EXPECT_EQ(gGetBattlePhase() == BATTLE_PHASE_SCRIPT_WAIT_9001, c.over);
    }
}

TEST_F(ShipFloor, APlayerUnitLeftOffTheShipFallsAndAnEnemyKeepsItsHp) {
    // Column 6 lies outside the ship's columns 0 to 3. Of the two units there, only the one of
    // side 0 loses its hp.
    clsCharacter* behind = Unit(0, 0, 6, 1);
    clsCharacter* enemy = Unit(1, 1, 6, 2);
    enemy->mSide = 1;
    clsCharacter* aboard = Unit(2, 0, 1, 1);
    aboard->mRecord->byte4439 = 0xFF;  // no resident: on the ship it cannot board
    gCheckModeBattleEnd();
    EXPECT_EQ(behind->mRecord->hp, 0);
    EXPECT_EQ(behind->mStateWord, 10);
    EXPECT_EQ(enemy->mRecord->hp, 100);
    EXPECT_EQ(enemy->mStateWord, 0);
    EXPECT_EQ(aboard->mRecord->hp, 100);
    EXPECT_EQ(g_BattleActions[0].mGetTargetCount(), 1) << "the player unit aboard is collected";
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCRIPT_WAIT_9001);
    EXPECT_EQ(g_BattleWork.phaseStack[0], BATTLE_PHASE_RESULT_TALLY) << "the victory comes after the script";
}

TEST_F(ShipFloor, PrizeObjectsBeyondTheFilledRecordsGiveNoItem) {
    for (int32_t k = 0; k < 8; ++k) g_GameWork.g_ItemOffers[k].itemId = 300;
    // Spreads the 20 objects over the 20 covered cells, so i = 19 stands on (3, 4). Twelve of them
    // find no filled offer.
    for (int32_t i = 0; i < 20; ++i) Prize(i, i % 4, i / 4);
    gCheckModeBattleEnd();
    EXPECT_EQ(g_ShipFloor.mPrizeCount, 8);
    EXPECT_EQ(Count(0), 8);
    EXPECT_EQ(g_BattleActions[0].mGetTargetCount(), 20) << "every prize object is still collected";
}

TEST_F(ShipFloor, AFullBagSendsPrizesToTheWarehouse) {
    stcItemWork filler;
    filler.itemId = 1;
    // Inserts until a negative result reports a full bag. The filler's id 1 is not matched by
    // Count, so the 2 found in the warehouse are the prizes.
    while (gInsertItem(0, &filler) >= 0) {}
    g_GameWork.g_ItemOffers[0].itemId = 300;
    g_GameWork.g_ItemOffers[1].itemId = 300;
    Prize(0, 0, 0);
    Prize(1, 1, 0);
    gCheckModeBattleEnd();
    EXPECT_EQ(Count(1), 2);
}

TEST_F(ShipFloor, CapturedResidentsFillTheItemThenTheStoreThenOnlyFlagTheOverflow) {
    Resident(0, 0, 0, 0);
    Resident(1, 1, 1, 0);
    Resident(2, 2, 2, 0);
    // The store has one free entry left.
    stcItemHabit* store = gHabitStorage();
    // Takes all but the last entry with habit 999. Together with the item's two slots that leaves
    // room for three of the four residents: 0 and 1 go to the item, 2 to the store and 3 nowhere.
    for (int32_t i = 0; i < kHabitStorageCount - 1; ++i) store[i] = {1, 999, 0, 1};
    Resident(3, 3, 3, 0);
    gCheckModeBattleEnd();
    const stcItemHabit* slots = g_GameWork.g_ItemWorldItem.habit;
    EXPECT_EQ(slots[0].habitId, 200);
    EXPECT_EQ(slots[1].habitId, 201);
    EXPECT_EQ(slots[0].multiplier, 1) << "the capture subdues it";
    EXPECT_EQ(store[kHabitStorageCount - 1].habitId, 202);
    EXPECT_EQ(g_CaptureOverflowCount, 2);
    EXPECT_EQ(g_CaptureOverflowFlag, 1);
    ASSERT_EQ(g_ShipFloor.mCapturedCount, 3) << "the resident that found no room is not listed";
    EXPECT_EQ(g_ShipFloor.mCaptured[2], 2);
    EXPECT_EQ(g_ShipFloor.mBoardingTally, 4);
}

TEST_F(ShipFloor, AResidentNumberOutsideTheTableCapturesNothing) {
    clsCharacter* u = Resident(0, 0, 0, 0);
    // Set after Resident has filled offer 0 with habit 200, so the expected habit id 0 shows that
    // number 40 does not fall back on that entry.
    u->mRecord->byte4439 = 40;
    gCheckModeBattleEnd();
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.habit[0].habitId, 0);
    EXPECT_EQ(g_ShipFloor.mCapturedCount, 0);
}

TEST_F(ShipFloor, TheCapturedListNeverGrowsPastItsRoom) {
    g_GameWork.g_ItemWorldItem.habitSlots = 8;
    // Resident numbers repeat after 16, so units 16 to 19 name entries 0 to 3 again. With 8 slots
    // in the item and an empty store, lack of room does not keep the list short of its capacity.
    for (int32_t i = 0; i < 20; ++i) Resident(i, i % 16, i % 4, i / 4);
    gCheckModeBattleEnd();
    EXPECT_EQ(g_ShipFloor.mCapturedCount, kCapturedResidentCapacity);
}

}  // namespace
