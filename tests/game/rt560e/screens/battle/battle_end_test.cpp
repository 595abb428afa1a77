// The end of a won battle, stepped frame by frame through the battle task:
// the tally (phase 1000), leaving the battle (1001, 1012), the explored
// item's growth (1100, 1101), the survival results (1102-1111) and the
// explored character's growth (1200-1203).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/unit_class_state.h"
#include "game/rt560e/records/game/unit_rules_reserve.h"
#include "game/rt560e/records/randommap/chara_floor_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_recalc.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/unit/defeat_hooks.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/item_roll_table.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/gamefuncs/squad.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_end_flow.h"
#include "game/rt560e/screens/battle/battle_exit.h"
#include "game/rt560e/screens/battle/chara_growth.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "game/rt560e/kit/system/frame_gate.h"
#include "game/rt560e/screens/battle/end_standins.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/battle/intro_standins.h"
#include "game/rt560e/screens/battle/item_growth.h"
#include "game/rt560e/screens/battle/pirate_battle.h"
#include "game/rt560e/screens/battle/result_tally.h"
#include "game/rt560e/screens/battle/status_phases.h"
#include "game/rt560e/screens/battle/survival_results.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "tests/fixtures/fake_task_switcher.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/rules/gamefuncs/item_test_tables.h"

namespace {

using fixtures::BattlePhaseDriver;

// The notices shown (both lines and the delay), observed through the notice
// table; and a popup count the tests set to hold the screens.
struct Notice {
    std::string first, second;
    int32_t colour, delay;
};
std::vector<Notice> g_EndNotices;
int32_t g_EndPopups = 0;
// Stands in for the notice window. Of the eight arguments it keeps the two texts, the colour and
// the delay; a null text becomes an empty one.
void RecordEndNotice(const char* first, const char* second, int32_t, int32_t, int32_t, int32_t, int32_t colour,
                     int32_t delay) {
    g_EndNotices.push_back({first != nullptr ? first : "", second != nullptr ? second : "", colour, delay});
}
int32_t EndPopupCount() { return g_EndPopups; }

// Fixture for the end of a battle on an item floor. The driver idles in the field phase; a test
// prepares the globals, switches with gSetBattlePhaseClear and then steps frames. Notices and
// popups go through replaced hooks, so a test can read the first and set the second.
class BattleEnd : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        gResetBattleResults();
        gResetFrameGate();
        g_EndNotices.clear();
        g_EndPopups = 0;
        // Copies the notice table in force and changes one entry. The copy is a member because the
        // installed pointer must stay valid until TearDown takes it out.
        mNotices = gBattleNoticeHooks();
        mNotices.mWindow = RecordEndNotice;
        gSetBattleNoticeHooks(&mNotices);
        mTaskHooks = gBattleTaskHooks();
        mTaskHooks.mEffectPopupCount = EndPopupCount;
        gSetBattleTaskHooks(&mTaskHooks);
        // Each reward row starts as kind 1 with value 0. Kind 1 pays money, so a test that sets
        // only values gets a money payment; kind 0 pays the row's item and kind 2 pays experience.
        for (stcRolledItem& row : g_RolledItems) {
            row.item.mClear();
            row.kind = 1;
            row.value = 0;
        }
        ClearLists();
        g_GameWork.money = 0;
        // Map type 3, an item floor, is the default; the tests of other battles change it
        // themselves.
        g_GameWork.g_MapType = 3;
        g_GameWork.randomFloorLevel = 0;
        g_GameWork.capturedSpecialUnits = 0;
        g_GameWork.g_ItemWorldItem.mClear();
        g_DefeatCounts.battleMoney = 0;
        std::memset(g_PlayRecords, 0, sizeof g_PlayRecords);
        gBaseVisitCounts() = {};
        gExitCounters() = {};
        g_RewardMode = 0;
        g_CaptureBonus = 0;
        g_RandomFloorInfo.mBonusRate = 0;
        // Flags that send the tally or the exit down another road. One left over from an earlier
        // test would change the phase reached.
        for (int32_t flag : {2313, 3310, 3430, 3433, 3434, 3435, 3437, 8609}) gClearGameFlag(flag);
        // Built last, when the hooks, lists and flags above are already in place.
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        // The driver goes first, while the hook tables it runs with are still installed.
        mDriver.reset();
        gSetBattleTaskHooks(nullptr);
        gSetBattleNoticeHooks(nullptr);
        // The battle units are global. Left active, they would count for a side in the next test's
        // battle.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        ClearLists();
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        g_DefeatCounts.battleMoney = 0;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // Empties the bag and the warehouse over their whole capacity, not just up to their counts,
    // and then zeroes the counts, which are kept separately.
    static void ClearLists() {
        for (int32_t list : {kItemListBag, kItemListWarehouse}) {
            int32_t capacity = 0;
            stcItemWork* items = gGetItemList(list, &capacity);
            for (int32_t i = 0; i < capacity; ++i) items[i].mClear();
        }
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
    }
    // Fills both lists with item 1. gInsertItem returns a negative number once a list is full, and
    // that is what ends the two loops.
    static void FillLists() {
        stcItemWork filler;
        filler.itemId = 1;
        while (gInsertItem(kItemListBag, &filler) >= 0) {
        }
        while (gInsertItem(kItemListWarehouse, &filler) >= 0) {
        }
    }
    // A tally about to start with the gauge at the end of the battle.
    static void StartTally(int32_t level, int32_t fraction) {
        // Writes the gauge into two places that must agree: the battle work, which remembers where
        // the drain started, and the game work, whose level and fraction the tally lowers.
        stcBattleWork& w = g_BattleWork;
        // -1 means the tally's clock has not started; RunToClock waits for this value to change.
        w.endTimer = -1;
        w.tallyRowsShown = 0;
        w.tallyGaugeLevel = level;
        // The gauge is one number in hundredths of a level: level 3 with fraction 40 is 340.
        w.tallyGaugeValue = level * 100 + fraction;
        g_GameWork.bonusGaugeLevel = static_cast<uint16_t>(level);
        g_GameWork.bonusGaugeFraction = static_cast<uint16_t>(fraction);
        gSetBattlePhaseClear(BATTLE_PHASE_RESULT_TALLY);
    }
    void RunToClock() {
        // The bound of 40 frames makes a tally that never starts its clock fail a check and not
        // hang the test.
        for (int32_t i = 0; i < 40 && g_BattleWork.endTimer == -1; ++i) mDriver->Frame();
    }
    // One frame with the decide button newly pressed, released right after so the next frame does
    // not see it again.
    void Confirm() {
        cursortest::SetButtons({}, {{8, 2}});
        mDriver->Frame();
        cursortest::ReleaseButtons();
    }
    stcBattleNoticeHooks mNotices{};
    stcBattleTaskHooks mTaskHooks{};
    // A pointer, so a test can drop the driver and start a fresh one in the middle of its table.
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

// ---------------------------------------------------------------- tally

TEST_F(BattleEnd, TheTallyDrainsTheGaugeIntoTheRowsAndPaysThemOnConfirmation) {
    StartTally(3, 40);
    // Powers of ten, so the sum paid shows which rows went into it.
    const int64_t amounts[] = {1, 10, 100, 1000, 10000};
    for (int32_t i = 0; i < 5; ++i) g_RolledItems[i].value = amounts[i];
    g_DefeatCounts.battleMoney = 500;
    RunToClock();
    ASSERT_EQ(g_BattleWork.endTimer, 0) << "a gauge to drain starts the clock at 0";

    // Collects each new value of the row counter while the clock runs from 0 to 300. The list then
    // shows that rows appear one after the other, with none skipped.
    std::vector<int32_t> rowsSeen{g_BattleWork.tallyRowsShown};
    while (g_BattleWork.endTimer < 300) {
        mDriver->Frame();
        if (g_BattleWork.tallyRowsShown != rowsSeen.back()) rowsSeen.push_back(g_BattleWork.tallyRowsShown);
        if (g_BattleWork.endTimer == 150) {
            // The gauge drains in step with the clock: at 150 of 300, half of 340 is left, and 170
            // reads as level 1 with fraction 70.
            EXPECT_EQ(g_GameWork.bonusGaugeLevel, 1);
            EXPECT_EQ(g_GameWork.bonusGaugeFraction, 70) << "half of 3.40";
        }
    }
    EXPECT_EQ(rowsSeen, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(g_GameWork.bonusGaugeLevel, 0);
    EXPECT_EQ(g_GameWork.bonusGaugeFraction, 0);

    mDriver->Frames(20);
    EXPECT_EQ(g_BattleWork.endTimer, 300) << "the clock waits for a confirmation";
    Confirm();
    // The confirmation's own frame and these 28 make 29, one short of the 30 that closing takes.
    // The next frame leaves the phase.
    mDriver->Frames(28);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_RESULT_TALLY) << "closing over 30 frames";
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_RETURN_SELECT);
    // A gauge of level 3 reaches rows 0 to 3, so 1 + 10 + 100 + 1000 and the 500 of the battle are
    // paid. The 10000 of row 4 stays out.
    EXPECT_EQ(g_GameWork.money, 1111 + 500) << "rows 0..3 and the battle money, row 4 unpaid";
}

// With nothing to drain the clock skips to its end and waits there. Row 0 still counts, and
// several tests below rely on that: they start an empty gauge to have exactly row 0 paid.
TEST_F(BattleEnd, AnEmptyGaugeStartsTheClockAtThreeHundred) {
    StartTally(0, 0);
    RunToClock();
    EXPECT_EQ(g_BattleWork.endTimer, 300);
    mDriver->Frames(5);
    EXPECT_EQ(g_BattleWork.endTimer, 300);
    EXPECT_EQ(g_BattleWork.tallyRowsShown, 1) << "row 0 is lit from 300 on";
}

// The first press skips the rest of the drain and does not close the tally. That is why tests with
// a filled gauge confirm twice: once to reach 300 and once more to close.
TEST_F(BattleEnd, AConfirmationBeforeTheEndJumpsToThreeHundred) {
    StartTally(2, 0);
    RunToClock();
    mDriver->Frames(10);
    Confirm();
    EXPECT_EQ(g_BattleWork.endTimer, 300);
    EXPECT_EQ(g_BattleWork.tallySlideX, 300);
}

TEST_F(BattleEnd, TheMoneyLineGivesWayToAMessageFromThreeBillion) {
    char text[64];
    g_DefeatCounts.battleMoney = 9999999;
    // The last argument is the tally's clock. At 300 the whole sum is shown, right-aligned to
    // eleven characters.
    gTallyMoneyText(text, sizeof text, 300);
    EXPECT_STREQ(text, "    9999999");
    g_DefeatCounts.battleMoney = 10000000;
    // Halfway through the clock half of the sum is shown, 10000000 x 150 / 300 = 5000000. Even
    // above the limit the number still counts up until the end.
    gTallyMoneyText(text, sizeof text, 150);
    EXPECT_STREQ(text, "    5000000");
    // The message replaces the number from 10000000 on, and not before the clock has reached 300.
    EXPECT_TRUE(gTallyShowsMoneyMessage(300));
    EXPECT_FALSE(gTallyShowsMoneyMessage(299));
    gTallyMoneyText(text, sizeof text, 300);
    // The text may be absent when no text table is loaded; an empty line is then expected.
    const char* message = gGetText(60004);
    EXPECT_STREQ(text, message != nullptr ? message : "") << "the message, not the number";
}

TEST_F(BattleEnd, FullListsCountTheLostItemsAfterTheCaptureMessage) {
    // With both lists full, none of the items won can be stored.
    FillLists();
    // Items in rows 0 to 3, exactly the rows that a gauge of level 3 pays, so all four are lost.
    for (int32_t i = 0; i < 4; ++i) {
        g_RolledItems[i].kind = 0;
        g_RolledItems[i].item.itemId = 7;
    }
    // One capture brings up the capture message, which the notice of the lost items has to wait
    // for.
    g_GameWork.capturedSpecialUnits = 1;
    g_GameWork.g_MapType = 4;  // no captures counted again on this map
    StartTally(3, 0);
    RunToClock();
    Confirm();
    Confirm();
    // The tally hands over to 1005 (whose own handler then moves on).
    for (int32_t n = 0; n < 30 && BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++n) mDriver->Frame();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_RETURN_SELECT);
    EXPECT_EQ(gTallyLostItems(), 4);
    // Asserted, since the checks below read both entries.
    ASSERT_EQ(g_EndNotices.size(), 2u);
    EXPECT_EQ(g_EndNotices[0].delay, 0) << "the capture message first";
    EXPECT_EQ(g_EndNotices[1].colour, kNoticeRed);
    EXPECT_EQ(g_EndNotices[1].delay, 180) << "the lost items after it";
}

// An item the tally pays into the bag is marked in the item book, in the
// band of its rarity (10: band 2), through the registration the game's
// hooks install for item insertion.
TEST_F(BattleEnd, AnItemWonInTheTallyIsMarkedInTheItemBook) {
    // An item row with book category 1 and number 5; the number is where the mark is looked up
    // below.
    fixtures::ItemTableRow row(3000);
    row.bookCategory(1).bookNumber(5);
    std::vector<uint8_t> table = fixtures::MakeItemTable({row});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, table.data(), table.size(), "mitem.dat"));
    void (*const keptHook)(const stcItemWork*) = g_RegisterItemInEncyclopedia;
    // Installs the registration that the running program uses. Without it the insertion would
    // store the item and leave the book alone.
    g_RegisterItemInEncyclopedia = gRegisterItemInEncyclopedia;
    // The mark is part of the global records, so it is kept, set to 0 for the test and put back at
    // the end.
    const uint8_t keptMark = *gItemMark(5);
    *gItemMark(5) = 0;
    g_RolledItems[0].kind = 0;
    g_RolledItems[0].item.itemId = 3000;
    g_RolledItems[0].item.rarity = 10;
    // An empty gauge pays row 0 alone, which is the row prepared above.
    StartTally(0, 0);
    RunToClock();
    Confirm();
    Confirm();
    for (int32_t n = 0; n < 30 && BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++n) mDriver->Frame();
    EXPECT_EQ(g_GameWork.bag[0].itemId, 3000) << "the tally pays row 0";
    EXPECT_EQ(*gItemMark(5), 2) << "marked in its rarity's band";
    *gItemMark(5) = keptMark;
    g_RegisterItemInEncyclopedia = keptHook;
    // The bound table points into a vector of this test, so it is let go before the test ends.
    g_ItemDat.mClear();
}

// Two units of the player's side get the same 100 experience. The flag triples it for the first of
// them and is used up by that, so the second gets the plain amount.
TEST_F(BattleEnd, Flag3310TriplesTheExperienceOfOneUnitOnce) {
    stcCharaRecord* a = Record(0, 1020);
    stcCharaRecord* b = Record(1, 1020);
    Place(0, a, 1020, 5, 5)->mSide = 0;
    Place(1, b, 1020, 6, 5)->mSide = 0;
    a->exp = b->exp = 0;
    // Kind 2 is an experience row: its value goes to the units and not into the money.
    g_RolledItems[0].kind = 2;
    g_RolledItems[0].value = 100;
    gSetGameFlag(3310);
    StartTally(0, 0);
    RunToClock();
    Confirm();
    // The tally hands over to 1005 (whose own handler then moves on).
    for (int32_t n = 0; n < 30 && BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++n) mDriver->Frame();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_RETURN_SELECT);
    EXPECT_EQ(a->exp, 300);
    EXPECT_EQ(b->exp, 100);
    EXPECT_EQ(gCheckGameFlag(3310), 0);
}

// A won squad battle's tally ends with the squad's write-back: the copies
// that fought take what the battle made of them (a copy whose unit is gone
// keeps HP 0), a temporary record placed on the map with HP left goes back
// to its slot, and the leader's roster character takes the copy's
// experience and points.
TEST_F(BattleEnd, ASquadBattlesTallyWritesTheCopiesBack) {
    stcSquad* squad = gGetSquad();
    gSetGameFlag(8611);
    constexpr int32_t kLeaderRoster = 3;
    // The whole roster record is kept, because the test overwrites it and restores it at the end.
    stcCharaRecord saved = g_GameWork.roster[kLeaderRoster];
    stcCharaRecord& roster = g_GameWork.roster[kLeaderRoster];
    roster.mClear();
    roster.inUse = 1;
    roster.classId = 1020;
    roster.exp = 10;
    roster.points = 5;
    // Ties the leader's copy to its roster character; through this index the experience and points
    // find their way back.
    squad->mChosenLeader[0] = kLeaderRoster;
    squad->mLeaderCount = 1;
    squad->mMemberCount = 3;
    squad->mLeader[0] = roster;
    // Slots are numbered from 1, so 1 stands for mLeader[0]; a 0 could not be told from a record
    // that belongs to no slot.
    gSquadLeaderSlot(squad->mLeader[0]) = 1;
    for (int32_t i = 0; i < 3; ++i) {
        squad->mMembers[i].mClear();
        squad->mMembers[i].inUse = 1;
        squad->mMembers[i].classId = 1020;
        squad->mMembers[i].hp = 50;
        // Members 0, 1 and 2 get slots 1, 2 and 3. The write-back matches by this number and not
        // by the order of the units on the map.
        gSquadMemberSlot(squad->mMembers[i]) = static_cast<uint8_t>(i + 1);
    }
    // The battle's records of the leader and member 1 (slot 2), side 3.
    stcCharaRecord* leader = Record(0, 1020, 12);
    gSquadLeaderSlot(*leader) = 1;
    // The battle's record differs from the squad's copy in HP, experience and points, so each
    // value that is written back can be seen.
    leader->exp = 500;
    leader->points = 77;
    leader->origin = kSquadSide;
    stcCharaRecord* member = Record(1, 1020, 9);
    // Slot 2 is mMembers[1]. No unit carries slot 1, so that member counts as fallen.
    gSquadMemberSlot(*member) = 2;
    member->origin = kSquadSide;
    Place(0, leader, 1020, 5, 5)->mSide = kSquadSide;
    Place(1, member, 1020, 6, 5)->mSide = kSquadSide;
    // Member 2 (slot 3) stood on the map as a temporary record.
    stcCharaRecord& placed = g_TempCharaRecords[7];
    // Starts as a copy of the member, slot number included, and then gets other HP, so the value
    // found later must have come from here.
    placed = squad->mMembers[2];
    placed.hp = 33;
    // Marks the temporary record as placed on the map; the write-back clears the mark when it
    // takes the record home.
    placed.flag8403 = 1;
    StartTally(0, 0);
    RunToClock();
    Confirm();
    for (int32_t n = 0; n < 30 && BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++n) mDriver->Frame();
    EXPECT_EQ(squad->mLeader[0].hp, 12);
    EXPECT_EQ(squad->mLeader[0].exp, 500);
    EXPECT_EQ(squad->mLeader[0].origin, kSquadSide) << "side 3 again after the battle-state reset";
    // The member began with 50 HP. The write-back starts from 0, and only a unit or a placed
    // record brings HP back.
    EXPECT_EQ(squad->mMembers[0].hp, 0) << "member 0 fell: no unit brings it back";
    EXPECT_EQ(squad->mMembers[1].hp, 9);
    EXPECT_EQ(squad->mMembers[2].hp, 33);
    EXPECT_EQ(placed.flag8403, 0);
    EXPECT_EQ(roster.exp, 500);
    EXPECT_EQ(roster.points, 77u);
    // Experience and points are copied to the roster, HP is not: it still has the 0 of the clear
    // above.
    EXPECT_EQ(roster.hp, 0) << "the roster character's own HP is not the battle's";
    // The squad, the temporary records and the roster are global, so they are emptied or restored
    // here; the fixture does not know about them.
    placed.mClear();
    roster = saved;
    squad->mLeader[0].mClear();
    for (stcCharaRecord& m : squad->mMembers) m.mClear();
    squad->mLeaderCount = squad->mMemberCount = 0;
    gClearGameFlag(8611);
}

// A row of 100 experience is scaled by the character's rate (its
// experience-rate word plus its signed experience-bonus status value) and
// then by its experience bonus word.
TEST_F(BattleEnd, TheTallysExperienceFollowsTheCharactersRateAndBonus) {
    const struct {
        const char* what;
        // The rate word and the status value are added first, 50 - 20 = 30, which makes 130 of
        // 100. The bonus word then adds 30 percent of that, which gives 169; adding all three at
        // once would give 160.
        int16_t rateWord;
        int8_t bonusStatus;
        int16_t bonusWord;
        int64_t exp;
    } cases[] = {
        {"no rate, no bonus", 0, 0, 0, 100},
        {"rate word 50", 50, 0, 0, 150},
        {"bonus status -20", 0, -20, 0, 80},
        {"bonus word 30", 0, 0, 30, 130},
        {"all three", 50, -20, 30, 169},  // 130 x 130 / 100
    };
    for (const auto& c : cases) {
        // Drops the old driver before the new one is built, so two of them never exist together
        // and each row starts from the field phase.
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        stcCharaRecord* a = Record(0, 1020);
        Place(0, a, 1020, 5, 5)->mSide = 0;
        a->exp = 0;
        a->expRateBonus = c.rateWord;
        // Entry 20 is a signed byte, so it can lower the rate as the third row does.
        a->statusValue[20] = c.bonusStatus;
        a->bonusWords[kRecordBonusExp] = c.bonusWord;
        g_RolledItems[0].kind = 2;
        g_RolledItems[0].value = 100;
        StartTally(0, 0);
        RunToClock();
        Confirm();
        for (int32_t n = 0; n < 30 && BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++n) mDriver->Frame();
        ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_RETURN_SELECT) << c.what;
        EXPECT_EQ(a->exp, c.exp) << c.what;
    }
}

// Level 12 would reach rows 0 to 12, but the table ends earlier. With one coin in each row the
// money equals the number of rows paid.
TEST_F(BattleEnd, AGaugeLevelPastTheTenRowsPaysTheTenOnly) {
    for (int32_t i = 0; i < kRolledItemCount; ++i) g_RolledItems[i].value = 1;
    StartTally(12, 0);
    RunToClock();
    Confirm();
    Confirm();
    // The tally hands over to 1005 (whose own handler then moves on).
    for (int32_t n = 0; n < 30 && BattlePhaseDriver::Phase() == BATTLE_PHASE_RESULT_TALLY; ++n) mDriver->Frame();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_RETURN_SELECT);
    EXPECT_EQ(g_GameWork.money, kRolledItemCount) << "no row read past the table";
}

// While the popup count is above 0 the tally's clock stands still, so its value after ten frames
// is the one read before.
TEST_F(BattleEnd, PopupsHoldTheTally) {
    StartTally(1, 0);
    RunToClock();
    g_EndPopups = 1;
    const int32_t t = g_BattleWork.endTimer;
    mDriver->Frames(10);
    EXPECT_EQ(g_BattleWork.endTimer, t);
}

// ---------------------------------------------------------------- leaving

TEST_F(BattleEnd, LeavingARandomFloorAdvancesIt) {
    // Leaving by the goal cell jumps to the next floor that ends in 9, so 13 becomes 19 with a
    // gain of 6. From 19 itself it goes just one floor on, and so does leaving without the goal
    // cell. In the last row 19 lies past the item's limit of 15, and the visit ends with reward
    // mode 1.
    const struct {
        const char* name;
        int32_t floor, maxFloor;
        bool byGoal, survival;
        int32_t next, gain, phase, rewardMode;
    } cases[] = {
        {"the exit on floor 13 goes to 19", 13, 99, true, false, 19, 6, BATTLE_PHASE_END_1002, 0},
        {"the exit on floor 19 goes one floor", 19, 99, true, true, 20, 1, BATTLE_PHASE_END_1002, 0},
        {"a plain floor advances one", 13, 99, false, false, 14, 1, BATTLE_PHASE_END_1002, 0},
        {"past the item's deepest floor the visit ends", 13, 15, true, false, 19, 6, BATTLE_PHASE_REWARD_DISPATCH, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gain adds up over floors in a real visit, so each row starts it at 0.
        g_PendingLevelGain = 0;
        g_RewardMode = 0;
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.floor);
        // The limit is compared with the new floor, not with the one being left: 13 is within 15,
        // but 19 is not.
        gSetItemMaxFloor(&g_GameWork.g_ItemWorldItem, c.maxFloor);
        g_BattleWork.leftByGoalCell = c.byGoal ? 1 : 0;
        if (c.survival) gSetGameFlag(3433);
        gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
        mDriver->Frame();
        EXPECT_EQ(g_GameWork.randomFloorLevel, c.next);
        EXPECT_EQ(g_PendingLevelGain, c.gain);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        EXPECT_EQ(g_RewardMode, c.rewardMode);
        // Cleared for the next row, since one row alone plays a survival run.
        gClearGameFlag(3433);
    }
}

// Leaving a pirate battle makes item 2340 the result's reward and puts it
// in the bag, else the warehouse, and notes whether the player's crew won
// (team 1 has no fighters left).
TEST_F(BattleEnd, LeavingAPirateBattleStoresItsRewardAndItsResult) {
    // The reward tries the bag, then the warehouse. mRewardPlace tells where it ended up: 0 for
    // the bag, 1 for the warehouse and 2 when both were full.
    const struct {
        const char* name;
        bool bagFull, warehouseFull;
        int16_t place;
    } cases[] = {{"into the bag", false, false, 0}, {"into the warehouse", true, false, 1}, {"nowhere", true, true, 2}};
    item_tests::BoundTables tables;
    // The reward needs a row in the item table, so a table with just item 2340 is bound for this
    // test.
    tables.bind(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2340).price(10).kind(3).rank(5)}),
                "mitem.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLists();
        if (c.bagFull) {
            stcItemWork filler;
            filler.itemId = 1;
            while (gInsertItem(kItemListBag, &filler) >= 0) {
            }
            // The bag is already full here, so FillLists goes straight on to the warehouse.
            if (c.warehouseFull) FillLists();
        }
        // The result outlives the battle, so the one of the row before is cleared first; otherwise
        // its item could pass for this row's.
        gClearPirateResult();
        gResetPirateBattle();
        gSetGameFlag(3437);
        gSetGameFlag(3439);
        gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
        mDriver->Frame();
        const stcPirateBattleResult& result = *gGetPirateResult();
        EXPECT_EQ(result.mRewardItem.mGetItemId(), 2340);
        EXPECT_EQ(result.mRewardPlace, c.place);
        EXPECT_EQ(result.mWon, 1) << "team 1 has no fighters";
        int32_t capacity = 0;
        const stcItemWork* bag = gGetItemList(kItemListBag, &capacity);
        // In the two other rows slot 0 holds the filler, so the reward must not have replaced it.
        EXPECT_EQ(bag[0].mGetItemId() == 2340, c.place == 0);
        EXPECT_EQ(gCheckGameFlag(3439), 0) << "the exit ends the pirate battle";
    }
    gClearPirateResult();
}

TEST_F(BattleEnd, LeavingTheBattleGivesTheTortureRoomItsUsesBackExceptOnKindSix) {
    // The count is set to 2 for both maps. Leaving map type 1 sets it back to 0, while type 6, a
    // test battle, keeps it.
    for (const uint8_t mapType : {1, 6}) {
        SCOPED_TRACE(mapType);
        g_GameWork.g_MapType = mapType;
        g_GameWork.g_TortureUseCount = 2;
        gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
        mDriver->Frame();
        EXPECT_EQ(g_GameWork.g_TortureUseCount, mapType == 6 ? 2 : 0);
    }
    g_GameWork.g_TortureUseCount = 0;
    g_GameWork.g_MapType = 0;
}

// A story map left without an after-battle talk gives the base one more
// member that may come out (the count the unit return compares with).
TEST_F(BattleEnd, LeavingAStoryMapRaisesTheDeployableCount) {
    g_GameWork.g_MapType = 0;
    // A reference into the game work, so the checks below read the same byte the exit raises.
    int8_t& deployable = gDeployableByte(g_GameWork);
    const int8_t kept = deployable;
    deployable = 4;
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
    mDriver->Frame();
    EXPECT_EQ(deployable, 5);
    deployable = kept;
}

// A battle won in the field (the last computer unit gone) marks the story
// on maps 1206 and 1601 (the latter after flag 3221), a test battle on a
// stored map (map type 6) marks its slot's flag, and the all-special-maps
// trophy is tested.
std::vector<int32_t> g_EndTrophies;
// Stands in for the achievement hook and notes each trophy number it is given.
void RecordEndTrophy(int32_t number) { g_EndTrophies.push_back(number); }

TEST_F(BattleEnd, AWonBattleMarksTheStoryTheStoredMapSlotAndTheSpecialMapsTrophy) {
    const struct {
        const char* name;
        uint16_t mapId;
        uint8_t mapType;
        bool flag3221;
        uint8_t slot;
        bool specialPlayed;
        uint8_t marker1206, marker1601;
        // The flag for a stored map is 3793 plus the slot, so slot 2 gives 3795. Slot 3 would give
        // 3796, which is why that flag is watched too: it has to stay clear.
        int32_t slotFlag;  // -1 none
        bool trophy;
    } cases[] = {
        {"map 1206", 1206, 1, false, 0, false, 1, 0, -1, false},
        {"map 1601 after flag 3221", 1601, 1, true, 0, false, 0, 1, -1, false},
        {"map 1601 before flag 3221", 1601, 1, false, 0, false, 0, 0, -1, false},
        {"a test battle on stored map 2", 1801, 6, false, 2, false, 0, 0, 3795, false},
        {"a slot past the three", 1801, 6, false, 3, false, 0, 0, -1, false},
        {"every special map played", 1200, 1, false, 0, true, 0, 0, -1, true},
    };
    // The hook, the first map record and the map id are global, so they are kept here and restored
    // after the table.
    void (*const keptHook)(int32_t) = g_AchievementHook;
    g_AchievementHook = RecordEndTrophy;
    const stcMapRecord keptSpecial = g_GameWork.mapRecords[0];
    const uint16_t keptMap = g_GameWork.currentMap.mapId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_EndTrophies.clear();
        g_StoryMarker1206 = g_StoryMarker1601 = 0;
        for (int32_t flag : {3793, 3794, 3795, 3796}) gClearGameFlag(flag);
        gPutGameFlag(3221, c.flag3221 ? 1 : 0);
        g_GameWork.currentMap.mapId = c.mapId;
        g_GameWork.g_MapType = c.mapType;
        g_StoredMapSlot = c.slot;
        // One active record of special map 5301 whose play count is 0 or 1. With 1, no active
        // special map is left unplayed, and the trophy is due.
        stcMapRecord& special = g_GameWork.mapRecords[0];
        special.active = 1;
        special.mapId = 5301;
        special.value48 = c.specialPlayed ? 1 : 0;
        // Puts a unit back on each side, since the row before took the computer's away to win.
        cursortest::KeepBattleGoing();
        g_BattleUnits[161].mActive = 0;  // the computer side's last unit
        // The end of battle is judged by the team counts, so they are taken again after the unit
        // is gone.
        gRecountTeams(g_BattleTeams);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        mDriver->Frame();
        ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_RESULT_TALLY) << "the battle was won";
        EXPECT_EQ(g_StoryMarker1206, c.marker1206);
        EXPECT_EQ(g_StoryMarker1601, c.marker1601);
        for (int32_t flag : {3793, 3794, 3795, 3796}) EXPECT_EQ(gCheckGameFlag(flag) != 0, flag == c.slotFlag) << flag;
        // The row with the trophy wants number 6 exactly once and nothing else.
        EXPECT_EQ(g_EndTrophies == std::vector<int32_t>{6}, c.trophy);
    }
    g_AchievementHook = keptHook;
    g_GameWork.mapRecords[0] = keptSpecial;
    g_GameWork.currentMap.mapId = keptMap;
    g_StoryMarker1206 = g_StoryMarker1601 = g_StoredMapSlot = 0;
    for (int32_t flag : {3221, 3793, 3794, 3795}) gClearGameFlag(flag);
    cursortest::KeepBattleGoing();
}

// When the gauge has nothing left to fill, a message window frame still
// standing is taken down, unless a script is running that owns it.
TEST_F(BattleEnd, AFilledGaugeTakesDownAMessageFrameNoScriptHolds) {
    // The frame is cleared only when three things hold together: nothing is left to fill, no
    // script is running and the frame is shown. Each of the last three rows breaks one of them.
    const struct {
        const char* name;
        int32_t busy, running;
        uint8_t shown;
        bool cleared;
    } cases[] = {
        {"a frame left standing", 0, 0, 1, true},
        {"a frame a running script holds", 0, 1, 1, false},
        {"points still to fill", 5, 0, 1, false},
        {"a hidden frame", 0, 0, 0, false},
    };
    const int32_t keptRunning = script.RunningCount;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The part gets values other than 0, so a cleared frame differs from an untouched one. In
        // the hidden row Shown is 0 already, and the other values tell that nobody cleared it.
        script.WindowParts[kWindowFrame] = {36, 4, c.shown, 2};
        script.WindowParts[kWindowSecond] = {37, 4, 1, 2};
        script.RunningCount = c.running;
        g_GameWork.bonusGaugeLevel = 0;
        // The countdown holds the points still to fill; with 5 of them the gauge is not done and
        // the frame stays.
        g_BattleWork.busyCountdown = c.busy;
        g_BattleWork.stepSpeed = 5;
        g_BattleWork.effectBusy = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_GAUGE_FILL);
        mDriver->Frame();
        const stcTalkWindowPart& frame = script.WindowParts[kWindowFrame];
        EXPECT_EQ(frame.Animation == 0 && frame.Shown == 0 && frame.Key == 0, c.cleared);
        // The second window part has to survive even where the frame is cleared.
        EXPECT_EQ(script.WindowParts[kWindowSecond].Shown, 1) << "only the frame goes";
    }
    script.RunningCount = keptRunning;
    for (stcTalkWindowPart& part : script.WindowParts) part = {};
}

// The exit of an item floor raises the play records of battle-type-3 runs
// (the deepest floor, the runs ended) and the base's kind-2 visits; a story
// battle's exit counts a cleared battle, and on a special map one more. Each
// stops at its cap.
TEST_F(BattleEnd, RecordsStopAtTheirCaps) {
    // Writes a value into the raw bytes of the play records. The size comes from the type of the
    // argument, so a caller must pass exactly the width of the field, which is why the numbers
    // below are typed.
    auto writeRecord = [](size_t offset, auto value) { std::memcpy(g_PlayRecords + offset, &value, sizeof value); };
    writeRecord(offsetof(stcPlayRecordBlock, type3RunsEnded), uint32_t{999999999});
    // A gain of 150 would take the deepest floor past its cap, so the record has to stop at 100.
    g_PendingLevelGain = 150;
    g_GameWork.randomFloorLevel = 3;
    gSetItemMaxFloor(&g_GameWork.g_ItemWorldItem, 99);
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
    mDriver->Frame();
    // The count was already at its highest, 999999999, and does not move or wrap.
    EXPECT_EQ(gGetPlayRecords().type3RunsEnded, 999999999u);
    EXPECT_EQ(gGetPlayRecords().type3Deepest, 100);
    EXPECT_EQ(gBaseVisitCounts().baseVisits2, 1);

    g_GameWork.g_MapType = 1;
    // The map's own count of clears has a cap too, 9999.
    g_GameWork.currentMap.value48 = 9999;
    writeRecord(offsetof(stcPlayRecordBlock, battlesCleared), int64_t{999999999});
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
    mDriver->Frame();
    EXPECT_EQ(g_GameWork.currentMap.value48, 9999);
    EXPECT_EQ(gGetPlayRecords().battlesCleared, 999999999);
    EXPECT_EQ(gGetPlayRecords().specialMapsCleared, 0);
    // Now every counter is below its cap, so one more exit raises each by one: 4 to 5, 7 to 8, and
    // 0 to 1 for the special maps.
    g_GameWork.currentMap.value48 = 4;
    // 5301 makes the current map a special one; with 0, as before, that count stayed at 0.
    g_GameWork.currentMap.value56 = 5301;
    writeRecord(offsetof(stcPlayRecordBlock, battlesCleared), int64_t{7});
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
    mDriver->Frame();
    EXPECT_EQ(g_GameWork.currentMap.value48, 5);
    EXPECT_EQ(gGetPlayRecords().battlesCleared, 8);
    EXPECT_EQ(gGetPlayRecords().specialMapsCleared, 1) << "a special map counts once more";
    g_GameWork.currentMap.value56 = 0;
}

TEST_F(BattleEnd, ATestBattleLeftWithEveryoneDeadRevivesAClassTenCharacter) {
    g_GameWork.rosterCount = 3;
    // The first character has another class, and two have class 10. The test thus shows both that
    // the class matters and that the search stops at the first match.
    const uint16_t classes[] = {20, 10, 10};
    for (int32_t i = 0; i < 3; ++i) {
        g_GameWork.roster[i] = {};
        g_GameWork.roster[i].classId = classes[i];
        g_GameWork.roster[i].hp = 0;
        // The odd maximum shows the rounding: 51 / 2 gives 25.
        g_GameWork.roster[i].stat[0] = 51;
    }
    // Map type 7 is the battle of an edited map, which may end with the whole party fallen.
    g_GameWork.g_MapType = 7;
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
    mDriver->Frame();
    EXPECT_EQ(g_GameWork.roster[0].hp, 0);
    EXPECT_EQ(g_GameWork.roster[1].hp, 25) << "half of 51";
    EXPECT_EQ(g_GameWork.roster[2].hp, 0) << "the first only";
    g_GameWork.rosterCount = 0;
}

// A test battle on a stored map (map type 6) goes back to the map editor
// by the exit's editor steps, without the return byte (which only an
// edited map's battle of type 7 reads): three steps, ten frames between
// the second and the third, and the next one starts on its first step.
TEST_F(BattleEnd, ATestBattleGoesBackToTheMapEditorByItsOwnSteps) {
    fixtures::FakeTaskSwitcher tasks;
    // Both tasks the exit could turn to are faked, so a switch is only noted and no real screen
    // starts.
    tasks.Fake(TASK_MAP_EDIT);
    tasks.Fake(TASK_DUNGEON_SELECT);
    g_GameWork.g_MapType = 6;
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
    mDriver->Frame();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EXIT_TO_EDITOR);
    int32_t frames = 0;
    // Stops after 40 frames, so an exit that never asks for the editor fails the check below and
    // does not hang.
    while (gGetPendingTaskId() != TASK_MAP_EDIT && frames < 40) {
        mDriver->Frame();
        ++frames;
    }
    EXPECT_EQ(gGetPendingTaskId(), TASK_MAP_EDIT);
    // 1 + 1 + 10 + 1: a frame each for the first two steps, the wait, and the frame of the third
    // step.
    EXPECT_EQ(frames, 13) << "steps 0 and 1, ten frames' wait, step 2";
    // The step is global; left at its last value, the next test battle would begin in the middle
    // of the exit.
    EXPECT_EQ(g_EditorExitStep, 0);
}

// ---------------------------------------------------------------- item growth

TEST_F(BattleEnd, TheItemGrowsOneLevelPerStepAndIsStored) {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.itemId = 7;
    item.level = 10;
    // Three levels to gain, shown one at a time, so the item goes from 10 to 13.
    g_PendingLevelGain = 3;
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
    mDriver->Frame();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_REWARD_ITEMS);
    // The delay shares 300 frames among the gained levels: 300 / 3 = 100, which is held at 90. A
    // long gain thus takes no longer than a short one.
    EXPECT_EQ(g_StepDelay, 90) << "300 / 3 capped at 90";
    // Notes the frames on which the level rises. The steps must come 90 frames apart and raise the
    // level by one each.
    std::vector<int32_t> stepFrames;
    for (int32_t f = 1; f <= 300 && item.level < 13; ++f) {
        const int32_t before = item.level;
        mDriver->Frame();
        if (item.level != before) stepFrames.push_back(f);
    }
    EXPECT_EQ(stepFrames, (std::vector<int32_t>{90, 180, 270}));
    mDriver->Frames(100);
    Confirm();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_END_1002);
    // Destination 0 is the bag, where the stored copy must already have the raised level.
    EXPECT_EQ(g_ItemDestination, 0);
    int32_t capacity = 0;
    EXPECT_EQ(gGetItemList(kItemListBag, &capacity)[0].level, 13);
}

TEST_F(BattleEnd, TheLevelStopsAtThreeHundred) {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.itemId = 7;
    // One level below the highest, with a gain of 5: the first step, due after 300 / 5 = 60
    // frames, reaches 300, and the other four have nothing left to raise.
    item.level = 299;
    g_PendingLevelGain = 5;
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
    mDriver->Frames(200);
    EXPECT_EQ(item.level, 300);
    EXPECT_EQ(g_PendingLevelGain, 0) << "the rest of the gain is dropped";
}

// Five levels give a delay of 60, and a press of decide cuts it to 10, so the remaining steps
// follow quickly.
TEST_F(BattleEnd, DecideShortensTheStepDelay) {
    g_GameWork.g_ItemWorldItem.itemId = 7;
    g_PendingLevelGain = 5;
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
    mDriver->Frame();
    EXPECT_EQ(g_StepDelay, 60);
    Confirm();
    EXPECT_EQ(g_StepDelay, 10);
}

// The return value tells whether the item got anything. At 8 slots it gets nothing although a
// special enemy was counted; from 5 the slots grow until they meet the limit.
TEST_F(BattleEnd, TheBonusAddsHabitEntriesOnlyBelowEight) {
    stcItemWork item;
    item.habitSlots = 8;
    // The counts of special enemies feed the bonus, so it has something to give even in the case
    // that is refused.
    g_SpecialEnemyCounts[1] = 1;
    EXPECT_FALSE(gApplyItemGrowthBonus(&item));
    EXPECT_EQ(item.habitSlots, 8);
    item.habitSlots = 5;
    g_SpecialEnemyCounts[2] = 4;
    EXPECT_TRUE(gApplyItemGrowthBonus(&item));
    EXPECT_EQ(item.habitSlots, 8) << "at most 8";
}

TEST_F(BattleEnd, FullListsWarnAndTheItemGoesToTheOverflowRecord) {
    // Neither list has room, so the item ends in the overflow record, destination 2, and is not
    // lost.
    FillLists();
    EXPECT_TRUE(gItemListsFull());
    g_GameWork.g_ItemWorldItem.itemId = 9;
    g_GameWork.g_ItemWorldItem.level = 4;
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
    // There is no gain to show here, so 100 frames are enough to reach the point where a press is
    // taken.
    mDriver->Frames(100);
    Confirm();
    EXPECT_EQ(g_ItemDestination, 2);
    EXPECT_EQ(g_OverflowItem.itemId, 9);
}

// ---------------------------------------------------------------- survival

TEST_F(BattleEnd, SurvivalGainsByFloorsCleared) {
    // The expected levels are sums over the full tens of floors: 35 floors have three of them, 1 +
    // 2 + 3 = 6, 99 floors give 45, and 120 floors give 78. The raise is the tens themselves, 30
    // for 35 floors, held at 99 for 120.
    const struct {
        int32_t floors, levels, raise;
    } cases[] = {{35, 6, 30}, {120, 78, 99}, {9, 0, 0}, {99, 45, 90}};
    // A reward item of level 0: the gain is not capped here.
    gSurvivalReward()->level = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(gSurvivalRewardLimit(c.floors), c.levels) << c.floors;
        EXPECT_EQ(gSurvivalDecade(c.floors), c.raise) << c.floors;
    }
}

TEST_F(BattleEnd, TheTallyRaisesTheRunCrewsSurvivalValuesWithinNinetyNine) {
    // The roster count and the chosen crew are global and are put back at the end, together with
    // the crew's member count.
    const int16_t savedCount = g_GameWork.rosterCount;
    const uint8_t savedSelection = g_SelectedCrewIndex;
    g_GameWork.rosterCount = 6;
    for (int32_t i = 0; i < 6; ++i) {
        g_GameWork.roster[i] = {};
        // Numbers 500 to 505, so that a crew member is found by its number and not by its place:
        // 502 is roster entry 2, and 505 is entry 5.
        g_GameWork.roster[i].charaNumber = 500 + i;
    }
    // One crew member near the top and one character outside the crew with a value of its own, so
    // both the limit and the selection show.
    g_GameWork.roster[5].mAddSurvivalValue(80);
    g_GameWork.roster[3].mAddSurvivalValue(10);
    // The run's crew: roster characters 502 and 505, and one the roster
    // does not hold.
    g_SelectedCrewIndex = 1;
    clsPirate& crew = g_GameWork.pirates[1];
    const uint8_t savedMembers = crew.mMemberCount;
    crew.mMemberCount = 3;
    crew.mMembers[0].charaNumber = 502;
    crew.mMembers[1].charaNumber = 505;
    // No roster character has number 999; the tally has to pass over this member and go on.
    crew.mMembers[2].charaNumber = 999;

    // Floor 35 gives a raise of 30, as in the test above.
    g_GameWork.randomFloorLevel = 35;
    gSurvivalTallyResults();
    EXPECT_EQ(g_SurvivalResults.crewRaise, 30);
    EXPECT_EQ(g_GameWork.roster[2].mGetSurvivalValue(), 30);
    EXPECT_EQ(g_GameWork.roster[5].mGetSurvivalValue(), 99) << "80 + 30 is held at 99";
    EXPECT_EQ(g_GameWork.roster[3].mGetSurvivalValue(), 10) << "not of the crew";
    EXPECT_EQ(g_GameWork.roster[0].mGetSurvivalValue(), 0);

    // A second tally adds to the first: 30 + 99 would be 129 and is held at 99.
    g_GameWork.randomFloorLevel = 120;
    gSurvivalTallyResults();
    EXPECT_EQ(g_GameWork.roster[2].mGetSurvivalValue(), 99);

    crew.mMemberCount = savedMembers;
    g_SelectedCrewIndex = savedSelection;
    g_GameWork.rosterCount = savedCount;
}

// The summary's texts, their places and the pulsing red of a frame.
class SurvivalSummary : public BattleEnd {
protected:
    // Adds to the battle fixture a text table and the two options the summary depends on. Option 0
    // is the language, which moves some lines; option 24 turns some of the lines on.
    void SetUp() override {
        BattleEnd::SetUp();
        mSavedOptions[0] = gGetOption(0);
        mSavedOptions[1] = gGetOption(24);
        gSetOption(0, 1);
        // Texts made up for the test under the numbers the summary asks for, so a check on the
        // words is a check on the choice and order of the texts.
        mText = fixtures::MakeGameStringFile(
            {{10307, 0, "Ranked"}, {10308, 0, "Sent on"}, {10309, 0, "Sent"}, {10310, 0, "Thanks"},
             {10311, 0, "First"}, {40168, 0, "Ranking help"}, {50018, 0, "Ten floors"}, {50203, 0, "Top score"},
             {50210, 0, "New record"},
             {50228, 0, "No place"}, {50240, 0, "past the item"}, {50254, 0, "No rank"}, {60041, 0, "Raise %d"},
             {60043, 0, "Points %d"}, {60208, 0, "Levels %d"}, {60299, 0, "Crew"}, {60338, 0, "Score %d"},
             {60363, 0, "Place %d"}, {60364, 0, "Best place %d"}, {60400, 0, "Rank %d"}, {60401, 0, "Best %d"},
             {80042, 0, "Bonus"}});
        gLoadGameText(mText.data(), mText.size());
        g_SurvivalResults = {};
        // An ordinary score, below the 1000 from which another text takes over.
        g_SurvivalWork.mScore = 250;
    }
    void TearDown() override {
        gSetOption(0, mSavedOptions[0]);
        gSetOption(24, mSavedOptions[1]);
        // Released while mText still exists, in case the table refers to its bytes.
        g_GameText.mRelease();
        g_SurvivalResults = {};
        BattleEnd::TearDown();
    }
    struct Line {
        std::string text;
        int32_t x, y, red;
    };
    static std::vector<Line> Lines(const stcSurvivalSummary& summary) {
        std::vector<Line> lines;
        for (int32_t i = 1; i < summary.count; ++i) {
            const stcSurvivalLine& l = summary.lines[i];
            lines.push_back({l.text, l.x, l.y, l.colour[0]});
        }
        return lines;
    }
    int32_t mSavedOptions[2] = {};
    std::vector<uint8_t> mText;
};

TEST_F(SurvivalSummary, TheLinesFollowTheResultKindAndTheMilestone) {
    // Lines stand 29 apart from 139 down. The place at 168 is kept for a new record and stays
    // empty without one, so the next line is at 197 in both cases. With option 24 on, "sent" wins
    // over "first" when both are set; with it off these lines and the thanks are left out. The
    // milestone's two lines come last.
    const struct {
        const char* name;
        int32_t kind, a, b, c, d, option24;
        uint8_t sent, first, milestone, newRecord;
        std::vector<std::string> texts;
        std::vector<int32_t> ys;
        bool helpBar;
    } cases[] = {
        {"ranked", 2, 3, 0, 0, 5, 0, 0, 0, 0, 0, {"Score 250", "Rank 3", "Best place 5"}, {139, 197, 226}, true},
        {"unranked", 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, {"Score 250", "New record", "No rank", "No place"},
         {139, 168, 197, 226}, false},
        {"kind -1", -1, 0, 0, 0, 0, 0, 0, 0, 1, 0,
         {"Score 250", "Ranked", "Sent on", "Ten floors", "past the item"}, {139, 197, 226, 255, 284}, false},
        {"sent", 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, {"Score 250", "Sent", "Thanks"}, {139, 197, 226}, false},
        {"first", 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, {"Score 250", "First", "Thanks"}, {139, 197, 226}, false},
        {"thanks alone", 0, 0, 0, 0, 0, 1, 0, 0, 1, 0,
         {"Score 250", "Thanks", "Ten floors", "past the item"}, {139, 197, 226, 255}, false},
        {"option 24 off", 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, {"Score 250", "Ten floors", "past the item"},
         {139, 197, 226}, false},
    };
    for (const auto& c : cases) {
        gSetOption(24, c.option24);
        // Cleared in each row, so a field that a row does not name is 0.
        g_SurvivalResults = {};
        stcSurvivalResults& r = g_SurvivalResults;
        r.kind = c.kind;
        r.a = c.a;
        r.b = c.b;
        r.c = c.c;
        r.d = c.d;
        r.sentFlag = c.sent;
        r.firstFlag = c.first;
        r.milestone = c.milestone;
        r.newRecord = c.newRecord;
        stcSurvivalSummary summary;
        gLayoutSurvivalSummary(&summary, 5);
        const std::vector<Line> lines = Lines(summary);
        // Asserted before the loop, which reads texts and heights by the index of the line.
        ASSERT_EQ(lines.size(), c.texts.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.texts[i]) << c.name;
            EXPECT_EQ(lines[i].y, c.ys[i]) << c.name << " " << c.texts[i];
        }
        EXPECT_EQ(summary.helpBar, c.helpBar) << c.name;
    }
}

// The two milestone lines have places of their own for each language and a red that swings with
// the frame number.
TEST_F(SurvivalSummary, TheMilestonePulsesInRedAtTheLanguagesPlaces) {
    g_SurvivalResults.milestone = 1;
    stcSurvivalSummary summary;
    gLayoutSurvivalSummary(&summary, 5);
    std::vector<Line> lines = Lines(summary);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].x, 276);
    EXPECT_EQ(lines[2].x, 300);
    EXPECT_EQ(lines[1].red, 116) << "126 - 2 x 5";
    // Frame 37 is 32 + 5, the same point of the pulse as frame 5.
    gLayoutSurvivalSummary(&summary, 37);
    EXPECT_EQ(Lines(summary)[1].red, 116) << "the pulse repeats every 32 frames";
    gSetOption(0, 2);
    gLayoutSurvivalSummary(&summary, 0);
    lines = Lines(summary);
    EXPECT_EQ(lines[1].x, 228);
    EXPECT_EQ(lines[2].x, 252);
    // At frame 0 the red is at its start of 126, from which the falling half counts down.
    EXPECT_EQ(lines[1].red, 126);
}

std::vector<std::string> g_BottomBars;
// Stands in for the bottom help bar and keeps the text of each call, so the number of entries is
// the number of bars drawn.
void RecordBottomBar(const char* text, const int32_t*) { g_BottomBars.push_back(text != nullptr ? text : ""); }

TEST_F(SurvivalSummary, TheBottomHelpBarShowsWhileARankingValueIsSet) {
    // The hooks below are a local copy, so the table in force is kept and put back before the test
    // returns.
    const stcChoiceWindowHooks* saved = &gChoiceWindowHooks();
    stcChoiceWindowHooks hooks = gChoiceWindowHooks();
    hooks.mBottomHelpBar = RecordBottomBar;
    gSetChoiceWindowHooks(&hooks);
    const struct {
        // Either value above 0 brings up the bar, while 0 and -1 both count as no value.
        int32_t a, b;
        bool shown;
    } cases[] = {{0, 0, false}, {2, 0, true}, {0, 1, true}, {-1, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a * 10 + c.b);
        g_BottomBars.clear();
        g_SurvivalResults = {};
        g_SurvivalResults.a = c.a;
        g_SurvivalResults.b = c.b;
        // Entered anew in each row, so the one frame drawn belongs to this row's values.
        gSetBattlePhaseClear(BATTLE_PHASE_REWARD_SUMMARY);
        mDriver->Frame();
        ASSERT_EQ(g_BottomBars.size(), c.shown ? 1U : 0U);
        if (c.shown) {
            EXPECT_EQ(g_BottomBars[0], "Ranking help");
        }
    }
    gSetChoiceWindowHooks(saved);
}

TEST_F(SurvivalSummary, AScoreOfAThousandOrMoreShowsItsOwnText) {
    // 1000 is the first score with its own text; 250, which the fixture sets, shows the number
    // instead.
    g_SurvivalWork.mScore = 1000;
    stcSurvivalSummary summary;
    gLayoutSurvivalSummary(&summary, 0);
    ASSERT_GE(summary.count, 2);
    EXPECT_STREQ(summary.lines[1].text, "Top score");
}

// A title and four lines, one for each thing earned, with a common left edge and heights of 139,
// 168, 197 and 226.
TEST_F(SurvivalSummary, TheBonusScreenListsWhatTheRunEarned) {
    stcSurvivalResults& r = g_SurvivalResults;
    r.points = 3500;
    r.levels = 6;
    r.crewRaise = 30;
    stcSurvivalSummary summary;
    gLayoutBonusItemSummary(&summary, 0);
    ASSERT_EQ(summary.count, 5);
    EXPECT_STREQ(summary.lines[0].text, "Bonus");
    const char* texts[] = {"Points 3500", "Levels 6", "Crew", "Raise 30"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(summary.lines[i + 1].text, texts[i]);
        EXPECT_EQ(summary.lines[i + 1].y, 112 + 29 * i + 27);
        EXPECT_EQ(summary.lines[i + 1].x, summary.lines[1].x) << "one block";
    }
    // With all results at 0 none of the four lines is laid out, so the count drops from 5 to 1.
    r = {};
    gLayoutBonusItemSummary(&summary, 0);
    EXPECT_EQ(summary.count, 1) << "nothing earned: the title alone";
}

// Follows a survival run from its summary to the end of the battle. Popups hold both the summary
// and the storing phase, and leaving the latter ends the run for the roster.
TEST_F(BattleEnd, WithoutAPrizeTheStorePhaseHoldsUntilAPopupFreeFrame) {
    const int16_t savedCount = g_GameWork.rosterCount;
    g_GameWork.rosterCount = 2;
    for (int32_t i = 0; i < 2; ++i) {
        g_GameWork.roster[i] = {};
        // Both characters start on the run, so the checks at the end show that it was ended and
        // not merely never begun.
        g_GameWork.roster[i].mSetSurvivalRun(true);
    }
    gSetGameFlag(3433);
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_NEXT2);
    mDriver->Frame();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_REWARD_SUMMARY);
    EXPECT_EQ(g_SurvivalResults.firstFlag, 1);
    g_EndPopups = 1;
    // This press is made while a popup is up and must not count; the one after the popups are gone
    // does.
    Confirm();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_REWARD_SUMMARY) << "popups hold the summary";
    g_EndPopups = 0;
    Confirm();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BONUS_ITEMS);
    // The bonus screen gets 40 frames before the press that leaves it.
    mDriver->Frames(40);
    Confirm();
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BONUS_SCRIPT);
    g_EndPopups = 1;
    mDriver->Frames(3);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BONUS_SCRIPT);
    // The storing itself is done although the phase is still held, so the wait cannot store a
    // second time: the mark says it has happened.
    EXPECT_EQ(g_SurvivalResults.stored, 1);
    g_EndPopups = 0;
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_END_1002);
    EXPECT_EQ(gCheckGameFlag(3433), 0);
    EXPECT_FALSE(g_GameWork.roster[0].mIsOnSurvivalRun()) << "the run is over for every roster character";
    EXPECT_FALSE(g_GameWork.roster[1].mIsOnSurvivalRun());
    g_GameWork.rosterCount = savedCount;
}

// ---------------------------------------------------------------- character growth

TEST_F(BattleEnd, CharacterGrowthSteps) {
    // The steps are drawn when this phase starts and depend on the level of the explored
    // character, roster entry 4.
    g_ExploredCharacter = 4;
    g_GameWork.roster[4] = {};
    g_GameWork.roster[4].level = 25;
    gSetBattlePhaseClear(BATTLE_PHASE_VICTORY_START);
    mDriver->Frame();
    EXPECT_EQ(g_GrowthSteps.total, 2) << "level 25: two steps";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_VICTORY_GROWTH);

    // With flag 3435 the same start leads to the phase that does nothing, and growth is left out.
    // It stays there until something else changes the phase.
    gSetGameFlag(3435);
    gSetBattlePhaseClear(BATTLE_PHASE_VICTORY_START);
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_VICTORY_NOP1);
    mDriver->Frames(3);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_VICTORY_NOP1) << "1202 does nothing";
    gClearGameFlag(3435);
}

// A step raises the explored character's own aptitude bonus (its record's
// bonus count), which the running program's recalculation adds into the
// shown aptitude; a stat whose base aptitude and bonus reach 300 passes
// its step on.
TEST_F(BattleEnd, AStatAtThreeHundredPassesItsStepOn) {
    // The fixture's hook is replaced by the running program's recalculation, since the last check
    // of the first part needs the shown aptitude to follow the count.
    auto* const savedRecalc = g_RecalcCharacterHook;
    g_RecalcCharacterHook = gRecalcCharacterSteps;
    g_ExploredCharacter = 4;
    stcCharaRecord& r = g_GameWork.roster[4];
    r = {};
    // Eight aptitudes of 100 with room to grow, except stat 7: 290 and a bonus of 10 make the 300
    // at which no step is taken.
    for (int32_t s = 0; s < 8; ++s) r.classValues[kGrowthBaseRow + s] = 100;
    r.classValues[kGrowthBaseRow + 7] = 290;
    r.classValues[kGrowthCountRow + 7] = 10;
    gRecalcCharacter(&r, 0, 0);
    // Read after a recalculation, so the difference of 1 below comes from the step alone.
    const int32_t shown0 = r.classValues[kGrowthShownRow + 0];
    g_GrowthSteps = {};
    // The one step is drawn for stat 7. That one is full, so the step moves on to the next stat,
    // and after 7 comes 0.
    gAddGrowthStep(7);
    // The timer is set back to 0 so that the next frame takes a step at once; the same is done
    // before each of the two later parts.
    g_BattleWork.endTimer = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_VICTORY_GROWTH);
    mDriver->Frame();
    EXPECT_EQ(r.classValues[kGrowthCountRow + 7], 10);
    EXPECT_EQ(r.classValues[kGrowthCountRow + 0], 1) << "7 wraps to 0";
    EXPECT_EQ(r.classValues[kGrowthShownRow + 0], shown0 + 1) << "the recalculated aptitude shows the step";

    // Now no stat has room, so passing on finds no taker, and the step returns to stat 3, for
    // which it was drawn.
    for (int32_t s = 0; s < 8; ++s) r.classValues[kGrowthBaseRow + s] = 300;
    g_GrowthSteps = {};
    gAddGrowthStep(3);
    g_BattleWork.endTimer = 0;
    mDriver->Frame();
    EXPECT_EQ(r.classValues[kGrowthCountRow + 3], 1) << "all at 300: the drawn stat itself";

    // The bonus count has a limit of its own, apart from the 300. All bases are still at 300, so
    // the step stays with stat 5, and there the limit stops it.
    r.classValues[kGrowthCountRow + 5] = kGrowthCountCap;
    g_GrowthSteps = {};
    gAddGrowthStep(5);
    g_BattleWork.endTimer = 0;
    mDriver->Frame();
    EXPECT_EQ(r.classValues[kGrowthCountRow + 5], kGrowthCountCap) << "a count at 500 takes no step";
    r = {};
    g_RecalcCharacterHook = savedRecalc;
}

// The skills are announced with the last growth step. Their names come from the skill table and go
// into the one text with a place for a name.
TEST_F(BattleEnd, TheLastStepAnnouncesTheFloorsPassiveSkillsByName) {
    std::vector<fixtures::RowBytes> rows;
    rows.push_back(fixtures::SkillRow(301, 1));
    fixtures::PutText(rows.back(), 15, "Keen Eye");
    rows.push_back(fixtures::SkillRow(302, 1));
    fixtures::PutText(rows.back(), 15, "Iron Wall");
    std::vector<uint8_t> skills = fixtures::MakePlainMember(rows);
    // The notices look up the names in the bound table, so it has to be there before the step
    // runs.
    ASSERT_TRUE(gBindDataBase(&g_SkillDat, skills.data(), skills.size(), "skills"));
    const std::vector<uint8_t> text = fixtures::MakeGameStringFile({{60131, 0, "Learned %s"}});
    gLoadGameText(text.data(), text.size());

    g_ExploredCharacter = 4;
    g_GameWork.roster[4] = {};
    // Empties the floor's record first, so that it holds exactly the two skills added next.
    gCharaFloorClearGrowth();
    ASSERT_TRUE(gCharaFloorAddPassiveId(301));
    ASSERT_TRUE(gCharaFloorAddPassiveId(302));
    g_GrowthSteps = {};
    // A single step is the first and the last one at once, so one frame is enough to reach the
    // announcement.
    gAddGrowthStep(0);
    g_BattleWork.endTimer = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_VICTORY_GROWTH);
    mDriver->Frame();

    std::vector<std::string> lines;
    for (const Notice& n : g_EndNotices) lines.push_back(n.first);
    // Searched for and not compared by place, since the step may put up other notices beside these
    // two.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Learned Keen Eye"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Learned Iron Wall"), lines.end());

    gCharaFloorClearGrowth();
    g_GameText.mRelease();
    // Table and text point into vectors of this test, so both are let go before it ends.
    g_SkillDat.mClear();
}

// The character floors' values belong to the saved game: a game saved on a
// character floor and loaded again grows the same character and shows the
// same floor value; a game without them has neither.
TEST_F(BattleEnd, TheExploredCharacterAndTheFloorValueComeBackWithALoadedGame) {
    g_ExploredCharacter = 6;
    // There is a call to add to the value but none here to set it, so the present value is taken
    // off first: 35 less whatever is there gives 35.
    gCharaFloorAddValue(nullptr, 35 - gCharaFloorValue());
    // A copy of the whole saved image with both values in it, taken before anything is wiped.
    const std::vector<uint8_t> saved(gGameWorkBytes(), gGameWorkBytes() + kGameWorkSize);
    const std::vector<uint8_t> fresh(kGameWorkSize, 0);
    // Loading an image of zeroes stands for a game without these values. It also wipes them, so
    // that the second load cannot pass on what was left in memory.
    ASSERT_TRUE(gLoadGameWorkImage(fresh.data(), fresh.size()));
    EXPECT_EQ(g_ExploredCharacter, 0);
    EXPECT_EQ(gCharaFloorValue(), 0);
    ASSERT_TRUE(gLoadGameWorkImage(saved.data(), saved.size()));
    EXPECT_EQ(g_ExploredCharacter, 6);
    EXPECT_EQ(gCharaFloorValue(), 35);
    g_ExploredCharacter = 0;
    gCharaFloorAddValue(nullptr, -gCharaFloorValue());
}

// The unit rules' values of the game work come back with a loaded game and
// are gone from a game without them: the character floor record's growth,
// the kind-8 status switch, the scripts' marked map point and a map record's
// defeat count.
TEST_F(BattleEnd, TheFloorGrowthSwitchMarkedPointAndMapDefeatsComeBackWithALoadedGame) {
    gCharaFloorClearGrowth();
    // Four extra steps for stat 3; the checks read the same stat again after each load.
    gCharaFloorAddExtraSteps(3, 4);
    ASSERT_TRUE(gCharaFloorAddPassiveId(777));
    EXPECT_FALSE(gCharaFloorAddPassiveId(777)) << "an id is held once";
    gSetKind8StatusSwitch(true);
    gSetMarkedMapPoint(126.0f, 54.0f);
    const uint16_t defeats = 321;
    // The defeat count lies at a fixed byte offset inside the map record, so it is copied in as
    // two bytes and read back through its function.
    std::memcpy(reinterpret_cast<uint8_t*>(&g_GameWork.mapRecords[2]) + kMapRecordDefeatCountAt, &defeats, 2);
    const std::vector<uint8_t> saved(gGameWorkBytes(), gGameWorkBytes() + kGameWorkSize);
    const std::vector<uint8_t> fresh(kGameWorkSize, 0);
    ASSERT_TRUE(gLoadGameWorkImage(fresh.data(), fresh.size()));
    // Start values that no marked point of this test has; the first call must report that there is
    // no point.
    float x = -1.0f, z = -1.0f;
    EXPECT_EQ(gCharaFloorExtraSteps(3), 0);
    EXPECT_EQ(gCharaFloorPassiveId(0), 0);
    EXPECT_FALSE(gIsKind8StatusSwitchOn());
    EXPECT_FALSE(gGetMarkedMapPoint(&x, &z));
    EXPECT_EQ(gMapRecordDefeatCount(&g_GameWork.mapRecords[2]), 0);
    ASSERT_TRUE(gLoadGameWorkImage(saved.data(), saved.size()));
    EXPECT_EQ(gCharaFloorExtraSteps(3), 4);
    EXPECT_EQ(gCharaFloorPassiveId(0), 777);
    EXPECT_TRUE(gIsKind8StatusSwitchOn());
    ASSERT_TRUE(gGetMarkedMapPoint(&x, &z));
    // An exact comparison is right here: 126 and 54 have exact float forms, and the bytes are
    // saved and loaded unchanged.
    EXPECT_EQ(x, 126.0f);
    EXPECT_EQ(z, 54.0f);
    EXPECT_EQ(gMapRecordDefeatCount(&g_GameWork.mapRecords[2]), 321);
    gCharaFloorClearGrowth();
    gSetKind8StatusSwitch(false);
    gClearMarkedMapPoint();
    g_GameWork.mapRecords[2] = stcMapRecord{};
}

// The battle counters, the random floors' values and the counters of leaving
// a battle are the game's, not the battle's: they come back with a loaded
// game, and a game without them has none.
TEST_F(BattleEnd, TheBattleCountersAndFloorValuesComeBackWithALoadedGame) {
    // A reference and not a copy: the loads below write into the same counters, so the checks see
    // the loaded values.
    stcBattleFlowCounters& counters = gBattleFlowCounters();
    counters = {};
    counters.mAssistCount = 99;
    counters.mLargestTeamAttack = 5;
    counters.mTowerAttackMark = 1;
    counters.mVanishCount = 12;
    counters.mCollapseCount = 3;
    counters.mGeoDefeats[3] = 40;
    // A negative number, so a field read back without its sign would show.
    gFloorsSinceKind12() = -7;
    g_FloorGuardSuppress = 1;
    // More than 16 bits can hold, so a field saved too narrow would come back changed.
    gModeStageCounter() = 123456;
    g_EndScriptSkip = 1;
    // Six different values in the order of the fields, so two fields swapped in the image would
    // show. 300 is the third, floorsAdvanced, and does not fit in one byte; 6 is the last,
    // floorCountdown.
    gExitCounters() = {1, 2, 300, 4, 5, 6};
    g_PirateKindByte = 2;
    const std::vector<uint8_t> saved(gGameWorkBytes(), gGameWorkBytes() + kGameWorkSize);
    const std::vector<uint8_t> fresh(kGameWorkSize, 0);
    // The empty image has to bring everything to 0 first; only then does the second load prove
    // that the values come from the saved bytes.
    ASSERT_TRUE(gLoadGameWorkImage(fresh.data(), fresh.size()));
    EXPECT_EQ(counters.mAssistCount, 0);
    EXPECT_EQ(counters.mLargestTeamAttack, 0);
    EXPECT_EQ(counters.mGeoDefeats[3], 0);
    EXPECT_EQ(gFloorsSinceKind12(), 0);
    EXPECT_EQ(gModeStageCounter(), 0);
    EXPECT_EQ(gExitCounters().floorsAdvanced, 0);
    EXPECT_EQ(g_PirateKindByte, 0);
    ASSERT_TRUE(gLoadGameWorkImage(saved.data(), saved.size()));
    EXPECT_EQ(counters.mAssistCount, 99);
    EXPECT_EQ(counters.mLargestTeamAttack, 5);
    EXPECT_EQ(counters.mTowerAttackMark, 1);
    EXPECT_EQ(counters.mVanishCount, 12);
    EXPECT_EQ(counters.mCollapseCount, 3);
    EXPECT_EQ(counters.mGeoDefeats[3], 40);
    EXPECT_EQ(gFloorsSinceKind12(), -7);
    EXPECT_EQ(g_FloorGuardSuppress, 1);
    EXPECT_EQ(gModeStageCounter(), 123456);
    EXPECT_EQ(g_EndScriptSkip, 1);
    EXPECT_EQ(gExitCounters().floorsAdvanced, 300);
    EXPECT_EQ(gExitCounters().floorCountdown, 6);
    EXPECT_EQ(g_PirateKindByte, 2);
    // These values are outside the fixture's own resets, or in part only reset there at the next
    // start, so they are cleared here.
    counters = {};
    g_PirateKindByte = 0;
    gFloorsSinceKind12() = 0;
    g_FloorGuardSuppress = 0;
    gModeStageCounter() = 0;
    g_EndScriptSkip = 0;
    gExitCounters() = {};
}

// Lays the screen out without drawing it and compares each line's text, place and alignment.
// Labels stand on the left, and their values follow as separate right-aligned lines.
TEST_F(BattleEnd, TheGrowthScreenShowsTheVisitAndTheSpecialDefeats) {
    const int32_t savedLanguage = gGetOption(0);
    gSetOption(0, 1);
    const std::vector<uint8_t> text = fixtures::MakeGameStringFile(
        {{10299, 0, "Specials"}, {10303, 0, "Boss"}, {10305, 0, "Kind 136"}, {10306, 0, "Kind 137"},
         {60237, 0, "Floor"}, {60246, 0, "Left"}, {60266, 0, "Special"}, {60318, 0, "Defeated"},
         {60322, 0, "Rate"}, {60406, 0, "Steps"}, {60407, 0, "Enemies"}, {80467, 0, "%"}, {80882, 0, "x"}});
    gLoadGameText(text.data(), text.size());
    gCharaFloorAddValue(nullptr, 23 - gCharaFloorValue());
    g_VisitFloors = 4;
    g_VisitEnemies = 8;
    g_VisitDefeats = 12;
    g_GrowthSteps = {};
    // The step that is being shown, which the "Steps" line prints as "  3x".
    g_GrowthSteps.step = 3;
    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    // One defeat of kind 136 and two of the boss make the 3 of the "Special" line and give the
    // panel on the right its two rows, the boss first.
    g_SpecialEnemyCounts[1] = 1;
    g_SpecialEnemyCounts[3] = 2;

    stcGrowthScreen screen;
    gLayoutGrowthScreen(&screen, 0);
    const struct {
        const char* text;
        int32_t x, y;
        bool right;
    } expected[] = {
        {"Floor", 144, 117, false},   {" 4", 527, 117, true},      {"Left", 144, 146, false},
        {"  6", 527, 146, true},      {"Special", 144, 175, false}, {"3", 527, 175, true},
        {"Steps", 144, 203, false},   {"  3x", 551, 203, true},    {"Enemies", 144, 232, false},
        {"      8", 527, 232, true},  {"Defeated", 144, 261, false}, {"     12", 527, 261, true},
        {"Rate", 144, 289, false},    {"    100%", 551, 289, true}, {"Specials", 663, 51, false},
        {"Boss", 623, 83, false},     {"Kind 136", 623, 111, false},
    };
    // Asserted, because the loop below walks both lists with one index.
    ASSERT_EQ(screen.count, static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < screen.count; ++i) {
        EXPECT_STREQ(screen.lines[i].text, expected[i].text) << i;
        EXPECT_EQ(screen.lines[i].x, expected[i].x) << expected[i].text;
        EXPECT_EQ(screen.lines[i].y, expected[i].y) << expected[i].text;
        EXPECT_EQ(screen.lines[i].alignRight, expected[i].right) << expected[i].text;
    }
    EXPECT_TRUE(screen.defeatPanel);
    EXPECT_EQ(screen.lines[16].colour[1], 15 * 3 + 16) << "kind 136 pulses: |0 - 15| x 3 + 16";

    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    g_VisitEnemies = 0;
    gLayoutGrowthScreen(&screen, 0);
    EXPECT_FALSE(screen.defeatPanel);
    // The 17 lines lose the label and value of the rate, since nothing can be divided by 0
    // enemies, and the panel's title with its two rows: 17 - 2 - 3 = 12.
    EXPECT_EQ(screen.count, 12) << "no rate without enemies, no panel without special defeats";

    gCharaFloorAddValue(nullptr, -gCharaFloorValue());
    g_VisitFloors = g_VisitEnemies = g_VisitDefeats = 0;
    gSetOption(0, savedLanguage);
    g_GameText.mRelease();
}

// The visit's enemies and defeats are the units' own counts: enemies the
// floor spawns and the ones that fall to the party reach the growth
// screen's lines with nothing set by hand; a party unit that falls and an
// enemy spawned on another kind of map count for nothing.
TEST_F(BattleEnd, TheVisitCountsTheFloorsSpawnedEnemiesAndTheirDefeats) {
    const int32_t savedLanguage = gGetOption(0);
    gSetOption(0, 1);
    const std::vector<uint8_t> text = fixtures::MakeGameStringFile(
        {{60318, 0, "Defeated"}, {60322, 0, "Rate"}, {60407, 0, "Enemies"}, {80467, 0, "%"}});
    gLoadGameText(text.data(), text.size());
    ASSERT_EQ(g_VisitEnemies, 0);
    ASSERT_EQ(g_VisitDefeats, 0);
    // The party unit that will strike; origin 0 puts it on the player's side, against the enemies
    // spawned below.
    stcCharaRecord* heroRecord = Record(0, 1010, 100, 100);
    heroRecord->origin = 0;
    heroRecord->level = 10;
    clsCharacter* hero = Place(0, heroRecord, 1010, 10, 10);
    stcCharaRecord* friendRecord = Record(1, 1010, 5, 100);
    friendRecord->origin = 0;
    clsCharacter* fellow = Place(1, friendRecord, 1010, 10, 12);

    g_GameWork.g_MapType = 3;
    int32_t foes[3];
    for (int32_t k = 0; k < 3; ++k) {
        // Cells are 12 units wide and the 6 leads to a cell's middle: cell 12 lies at 12 x 12 + 6
        // = 150. The three enemies stand in neighbouring cells.
        foes[k] = gSpawnEnemy(1010, 1, 1, (12.0f + k) * 12 + 6, 10, 10 * 12 + 6, 0, 0, false);
        ASSERT_GE(foes[k], 0);
    }
    g_GameWork.g_MapType = 1;
    // The same spawn with another map type. It must not raise the count, so the three from the
    // item floor are all that is counted.
    const int32_t elsewhere = gSpawnEnemy(1010, 1, 1, 20 * 12 + 6, 10, 20 * 12 + 6, 0, 0, false);
    ASSERT_GE(elsewhere, 0);
    g_GameWork.g_MapType = 3;
    EXPECT_EQ(g_VisitEnemies, 3);

    // Lets one unit strike down another through the real path of an action. The target gets 50 HP
    // and the result is far above that, so the blow is deadly whatever else goes into it.
    auto strike = [](clsCharacter* actor, clsCharacter* target) {
        target->mRecord->hp = target->mRecord->stat[0] = 50;
        stcBattleAction a;
        a.mClear();
        a.mAddActor(actor->mUnitIndex);
        a.mAddTarget(0, target->mUnitIndex);
        a.mSetResult(0, 100000);
        gApplyActionToTarget(actor, target, &a, 0, 0, false);
    };
    strike(hero, &g_BattleUnits[foes[0]]);
    // Here an enemy fells a unit of the party; this is a fall too, but it must not count as a
    // defeat of the visit.
    strike(&g_BattleUnits[foes[1]], fellow);
    EXPECT_EQ(g_VisitDefeats, 1) << "only the enemy's fall counts";

    g_GrowthSteps = {};
    stcGrowthScreen screen;
    gLayoutGrowthScreen(&screen, 0);
    const struct {
        const char* label;
        // One of three enemies is 33 percent, rounded down.
        const char* value;
    } expected[] = {{"Enemies", "      3"}, {"Defeated", "      1"}, {"Rate", "     33%"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.label);
        // Looks for the label's line, since other lines stand around these; the value is laid out
        // right after its label. The loop stops one short, so there is always a line to read.
        int32_t at = -1;
        for (int32_t i = 0; i + 1 < screen.count; ++i)
            if (std::string(screen.lines[i].text) == e.label) at = i;
        ASSERT_GE(at, 0);
        EXPECT_STREQ(screen.lines[at + 1].text, e.value);
    }

    // The spawned units hold places among the global units and are given back one by one.
    for (int32_t k : {foes[0], foes[1], foes[2], elsewhere}) g_BattleUnits[k].mRelease();
    gResetBattleResults();
    EXPECT_EQ(g_SpawnedEnemyCount, 0) << "the reset clears the units' own counts";
    EXPECT_EQ(g_DefeatCounts.battleDefeatCount, 0);
    gSetOption(0, savedLanguage);
    g_GameText.mRelease();
}

TEST_F(BattleEnd, TheItemGrowthScreenShowsTheRewardAndTheFirstThreeSpecialKinds) {
    // Item growth uses the same screen record as the character's growth, but with its own lines
    // and its own rows in the panel.
    const int32_t savedLanguage = gGetOption(0);
    gSetOption(0, 0);
    const std::vector<uint8_t> text = fixtures::MakeGameStringFile(
        {{10299, 0, "Specials"}, {10300, 0, "K135"}, {10302, 0, "K137"}, {10303, 0, "Boss"},
         {60245, 0, "Floors"}, {60246, 0, "Extra"}, {60274, 0, "Levels"}, {60318, 0, "Defeated"},
         {60407, 0, "Enemies"}, {80882, 0, "x"}});
    gLoadGameText(text.data(), text.size());
    g_RewardFloors = 4;
    g_RewardTotal = 12;
    g_CaptureBonus = 1;
    g_RandomFloorInfo.mBonusRate = 2;
    g_PendingLevelGain = 5;
    g_VisitEnemies = g_VisitDefeats = 0;
    // Cleared first, so the panel lists just the kinds set below.
    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    g_SpecialEnemyCounts[0] = 1;
    g_SpecialEnemyCounts[2] = 2;
    g_SpecialEnemyCounts[3] = 4;  // kind 1000 has no row here

    stcGrowthScreen screen;
    gLayoutItemGrowthScreen(&screen, 15);
    const struct {
        const char* text;
        int32_t x, y;
    } expected[] = {
        {"Floors", 144, 127},  {"  4", 551, 127},      {"Extra", 144, 156},  {"  1", 551, 156},
        {"Levels", 144, 185},  {"  7 x", 551, 185},   {"Enemies", 144, 213}, {"      0", 551, 213},
        {"Defeated", 144, 242}, {"      0", 551, 242}, {"Specials", 663, 51}, {"K135", 623, 83},
        {"K137", 623, 111},
    };
    ASSERT_EQ(screen.count, static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < screen.count; ++i) {
        EXPECT_STREQ(screen.lines[i].text, expected[i].text) << i;
        EXPECT_EQ(screen.lines[i].x, expected[i].x) << expected[i].text;
        EXPECT_EQ(screen.lines[i].y, expected[i].y) << expected[i].text;
    }
    // The same pulse as on the character's screen: |15 - 15| x 3 + 16 is 16.
    EXPECT_EQ(screen.lines[12].colour[0], 16) << "at frame 15 the pulse is at its lowest";

    gSetGameFlag(3430);
    // With flag 3430 the "Floors" and "Extra" values read 0 although the globals behind them are
    // unchanged.
    gLayoutItemGrowthScreen(&screen, 0);
    EXPECT_STREQ(screen.lines[1].text, "  0");
    EXPECT_STREQ(screen.lines[3].text, "  0");
    gClearGameFlag(3430);

    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    // The other counts are 0 here, so the fourth kind is the only one that could open the panel,
    // and it must not.
    g_SpecialEnemyCounts[3] = 4;
    gLayoutItemGrowthScreen(&screen, 0);
    EXPECT_FALSE(screen.defeatPanel) << "kind 1000 alone shows no panel here";
    g_SpecialEnemyCounts[3] = 0;

    // A special enemy felled on the floor is what the panel counts.
    stcCharaRecord special;
    special.mClear();
    // Rank value 136 is counted in entry 1, the same entry that the growth screen names "Kind
    // 136".
    special.rankValue = 136;
    clsCharacter& felled = g_BattleUnits[7];
    felled.mRecord = &special;
    gDefeatHookMapKind5(nullptr, &felled);
    // The record is local to this test, so the global unit must not keep pointing at it.
    felled.mRecord = nullptr;
    EXPECT_EQ(g_SpecialEnemyCounts[1], 1);
    gLayoutItemGrowthScreen(&screen, 0);
    EXPECT_TRUE(screen.defeatPanel) << "the defeat counted shows on the growth screen";
    g_SpecialEnemyCounts[1] = 0;
    g_RewardFloors = g_RewardTotal = g_CaptureBonus = g_RandomFloorInfo.mBonusRate = g_PendingLevelGain = 0;
    gSetOption(0, savedLanguage);
    g_GameText.mRelease();
}

// The explored character's windows on the growth screen, observed.
struct GrowthWindowCall {
    int32_t x, y;
    const stcCharaRecord* chara;
};
std::vector<GrowthWindowCall> g_GrowthWindows;
int32_t ObserveGrowthStatus(int32_t x, int32_t y, int32_t, const stcCharaRecord* chara, const clsCharacter*) {
    g_GrowthWindows.push_back({x, y, chara});
    return 0;
}
int32_t ObserveGrowthStats(int32_t x, int32_t y, const stcCharaRecord* chara) {
    g_GrowthWindows.push_back({x, y, chara});
    return 5;
}

TEST_F(BattleEnd, TheGrowthScreenShowsTheExploredCharactersStatusAndAptitudes) {
    stcStatusPhaseHooks hooks = gStatusPhaseHooks();
    hooks.mStatusWindow = ObserveGrowthStatus;
    hooks.mStatsBox = ObserveGrowthStats;
    gSetStatusPhaseHooks(&hooks);
    g_GrowthWindows.clear();
    g_ExploredCharacter = 4;
    g_GrowthSteps = {};
    // The timer starts away from 0 and no steps are drawn, so the frame shows the windows without
    // a growth step.
    g_BattleWork.endTimer = 90;
    gSetBattlePhaseClear(BATTLE_PHASE_VICTORY_GROWTH);
    mDriver->Frame();
    // Taken out before the checks, since a failed assertion leaves the test at once and the hooks
    // are a local variable.
    gSetStatusPhaseHooks(nullptr);
    ASSERT_EQ(g_GrowthWindows.size(), 2u);
    EXPECT_EQ(g_GrowthWindows[0].x, 48);
    EXPECT_EQ(g_GrowthWindows[0].y, 329);
    EXPECT_EQ(g_GrowthWindows[1].x, 645);
    EXPECT_EQ(g_GrowthWindows[1].y, 345);
    for (const GrowthWindowCall& c : g_GrowthWindows) EXPECT_EQ(c.chara, &g_GameWork.roster[4]);
}

// The item pages the growth screens list, observed.
std::vector<const stcItemWork*> g_GrowthPages;
void ObserveGrowthPages(const stcItemWork* item, int32_t x, int32_t y, uint32_t) {
    // Only the pages at the growth screens' place are kept; calls for another place are passed
    // over.
    if (x == 48 && y == 360) g_GrowthPages.push_back(item);
}

TEST_F(BattleEnd, TheGrowingItemsEntriesAreListedBelowTheScreens) {
    stcChoiceWindowHooks hooks = gChoiceWindowHooks();
    hooks.mItemEntryPages = ObserveGrowthPages;
    gSetChoiceWindowHooks(&hooks);
    g_GrowthPages.clear();
    g_BattleWork.endTimer = 90;
    // One frame in each of the two phases, so the list gets the explored item's pages first and
    // then those of the bonus item.
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_ITEMS);
    mDriver->Frame();
    gSetBattlePhaseClear(BATTLE_PHASE_BONUS_ITEMS);
    mDriver->Frame();
    // Removed before the assertion can end the test, as the table is local.
    gSetChoiceWindowHooks(nullptr);
    ASSERT_EQ(g_GrowthPages.size(), 2u);
    EXPECT_EQ(g_GrowthPages[0], &g_GameWork.g_ItemWorldItem) << "the explored item";
    EXPECT_EQ(g_GrowthPages[1], gSurvivalReward()) << "the run's bonus item";
}

TEST_F(BattleEnd, DrawsPastSixtyFourAreDropped) {
    g_GrowthSteps = {};
    // Spreads 70 draws evenly over eight stats. The first 64 give each stat 8; the last six would
    // go to stats 0 to 5.
    for (int32_t i = 0; i < 70; ++i) gAddGrowthStep(i % 8);
    EXPECT_EQ(g_GrowthSteps.total, 64);
    // 8 + 8: stat 0 would have 9 if a draw past the limit still raised its count while the total
    // stood still.
    EXPECT_EQ(g_GrowthSteps.counts[0] + g_GrowthSteps.counts[7], 16);
}

}  // namespace
