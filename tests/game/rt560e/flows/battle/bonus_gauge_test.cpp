/*
 * Drives the bonus gauge and the routines that end a battle, and checks what they leave in the
 * game's global records. The gauge tests put a level, a fraction, a pending amount and a speed
 * into those globals, call the step function frame by frame and read the same globals back. The
 * battle end tests build on that fixture with an autosave object, a one-row item table and empty
 * item lists, then call the victory, end or clean-up routine. Since this state outlives a test,
 * whatever a test changes beyond the fixtures' resets it has to put back itself.
 */
#include "game/rt560e/flows/battle/bonus_gauge.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_entry_services.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/field/unit/skill_effect_list.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_tallies.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/rules/gamefuncs/item_test_tables.h"

namespace {

// Filled through the played-sound hook. It lives at namespace scope because the hook is a free
// function with no fixture object to write to.
std::vector<std::pair<int32_t, int32_t>> g_GaugeSounds;
void RecordGaugeSound(int32_t number, int32_t volume) { g_GaugeSounds.emplace_back(number, volume); }

// Counts only sound 26 at volume 70, so another sound, or the same one at another volume, does not
// pass for a tick.
int32_t Ticks() {
    int32_t n = 0;
    for (const auto& [number, volume] : g_GaugeSounds) n += number == 26 && volume == 70 ? 1 : 0;
    return n;
}

class BonusGauge : public ::testing::Test {
protected:
    // The popup count has to start at 0, because a popup on show holds the gauge and each step
    // would then answer 0 without moving anything.
    void SetUp() override {
        gInstallGameHooks();
        g_EffectPopupCount = 0;
        g_GaugeSounds.clear();
        gSetSeByIdPlayedHook(RecordGaugeSound);
        g_GameWork.bonusGaugeLevel = 0;
        g_GameWork.bonusGaugeFraction = 0;
        g_BattleWork.busyCountdown = 0;
        g_BattleWork.stepSpeed = 0;
    }
    // The sound hook is taken out before the game hooks go, and the globals return to 0 so that
    // the next test does not inherit a half-filled gauge.
    void TearDown() override {
        gSetSeByIdPlayedHook(nullptr);
        g_EffectPopupCount = 0;
        g_GameWork.bonusGaugeLevel = 0;
        g_GameWork.bonusGaugeFraction = 0;
        g_BattleWork.busyCountdown = 0;
        g_BattleWork.stepSpeed = 0;
        gRemoveGameHooks();
    }
    // Level and fraction are narrowed to unsigned 16 bits, so callers must pass values that are
    // not negative; the speed stays signed because zero and negative speeds are cases of their
    // own.
    static void Start(int32_t level, int32_t value, int32_t pending, int16_t speed) {
        g_GameWork.bonusGaugeLevel = static_cast<uint16_t>(level);
        g_GameWork.bonusGaugeFraction = static_cast<uint16_t>(value);
        g_BattleWork.busyCountdown = pending;
        g_BattleWork.stepSpeed = speed;
    }
};

// The fraction runs to 100 and then carries into the level: 98 with 4 pending passes 100 and ends
// at level 3 with 2. A tick sounds on frames where the pending amount is a multiple of 5, so 12 at
// speed 5 is silent, and so is the full gauge, whose 30 is dropped without a step.
TEST_F(BonusGauge, FillsStepByStepAndDropsWhatIsLeftAtTheTopLevel) {
    const struct {
        const char* name;
        int32_t level, value, pending;
        int16_t speed;
        int32_t framesUntilDone;  // frames answering 0 before the 1
        int32_t endLevel, endValue, ticks;
    } cases[] = {
        {"level 8, value 95, 12 at speed 5: level 9 after one frame, the 7 left dropped", 8, 95, 12, 5, 1, 9, 0, 0},
        {"25 at speed 1 ticks on 25, 20, 15, 10 and 5 pending", 0, 0, 25, 1, 25, 0, 25, 5},
        {"speed 0, as the battle entry leaves it, counts as 1", 0, 0, 3, 0, 3, 0, 3, 0},
        {"a negative speed counts as 1", 2, 98, 4, -3, 4, 3, 2, 0},
        {"nothing pending is done at once", 4, 10, 0, 5, 0, 4, 10, 0},
        {"a full gauge takes nothing", 9, 40, 30, 5, 0, 9, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GaugeSounds.clear();
        Start(c.level, c.value, c.pending, c.speed);
        // Only calls answering 0 are counted, so a gauge that is done at once gives 0 frames. The
        // bound of 1000 turns a gauge that never finishes into a failed check instead of an
        // endless loop.
        int32_t frames = 0;
        while (gBonusGaugeStep() == 0 && frames < 1000) ++frames;
        EXPECT_EQ(frames, c.framesUntilDone);
        EXPECT_EQ(g_GameWork.bonusGaugeLevel, c.endLevel);
        EXPECT_EQ(g_GameWork.bonusGaugeFraction, c.endValue);
        // The pending amount must be gone in every case, also where the top level made the gauge
        // drop it instead of adding it.
        EXPECT_EQ(g_BattleWork.busyCountdown, 0);
        EXPECT_EQ(Ticks(), c.ticks);
    }
}

// Splits the first case of the table above into its two calls. The first adds 5 to 95, reaches
// level 9 and leaves 12 - 5 = 7 pending; only the second finds the gauge full, drops the 7 and
// answers 1.
TEST_F(BonusGauge, TheFirstFrameAtLevelEight) {
    Start(8, 95, 12, 5);
    EXPECT_EQ(gBonusGaugeStep(), 0);
    EXPECT_EQ(g_GameWork.bonusGaugeLevel, 9);
    EXPECT_EQ(g_GameWork.bonusGaugeFraction, 0);
    EXPECT_EQ(g_BattleWork.busyCountdown, 7);
    EXPECT_EQ(gBonusGaugeStep(), 1);
    EXPECT_EQ(g_BattleWork.busyCountdown, 0);
}

// While the popup count is not 0 the step answers 0, meaning not done, and touches neither
// fraction nor pending amount. Once the popup is gone the very next call adds the 5 again.
TEST_F(BonusGauge, AMessagePopupHoldsTheGauge) {
    Start(3, 50, 10, 5);
    g_EffectPopupCount = 1;
    for (int32_t frame = 0; frame < 4; ++frame) EXPECT_EQ(gBonusGaugeStep(), 0);
    EXPECT_EQ(g_GameWork.bonusGaugeFraction, 50);
    EXPECT_EQ(g_BattleWork.busyCountdown, 10);
    g_EffectPopupCount = 0;
    EXPECT_EQ(gBonusGaugeStep(), 0);
    EXPECT_EQ(g_GameWork.bonusGaugeFraction, 55);
}

TEST_F(BonusGauge, TheSkillListReadsTheGaugeLevelThroughTheProgramsWiring) {
    g_GameWork.bonusGaugeLevel = 7;
    // A fatal check, since the next line calls through this pointer.
    ASSERT_NE(gSkillListSources().mGaugeLevel, nullptr);
    EXPECT_EQ(gSkillListSources().mGaugeLevel(), 7);
}

// ---------------------------------------------------------------- battle end

class BattleEnd : public BonusGauge {
protected:
    // The base part runs first, as it installs the game hooks. The flags cleared here steer the
    // end of a battle, so one left set by an earlier test would send a victory another way.
    void SetUp() override {
        BonusGauge::SetUp();
        for (int32_t flag : {3430, 3431, 3432, 3437, 3438, 3439}) gClearGameFlag(flag);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        // An autosave object that already exists is used as it is; only one made here is noted as
        // owned and deleted again in TearDown.
        if (g_AutoSave == nullptr) {
            mOwnSave = true;
            g_AutoSave = new stcAutoSave();
        }
        g_AutoSave->pending = 0;
        g_PostBattleFlag = 0;
        // The routing test expects results 0, 1 and 2, so 99 still standing afterwards shows that
        // no reward was handed out.
        g_RaidRewardResult = 99;
        // Item 2340 is the only row of the bound table, and it is the item the raid reward is
        // expected to be.
        mTables.bind(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2340).price(10).kind(3).rank(5)}),
                     "mitem.dat");
        ClearLists();
    }
    // Undoes SetUp from the inside out, with the base part last because it removes the game hooks.
    void TearDown() override {
        for (int32_t flag : {3437, 3439}) gClearGameFlag(flag);
        ClearLists();
        if (mOwnSave) {
            delete g_AutoSave;
            g_AutoSave = nullptr;
        }
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        BonusGauge::TearDown();
    }
    // The slots and the two list counts are cleared together; a count left over would disagree
    // with the emptied slots.
    static void ClearLists() {
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        for (stcItemWork& item : g_GameWork.warehouse) item.mClear();
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
    }
    // List 0 is the bag and list 1 the warehouse. The list function reports the capacity, and one
    // filler is inserted for each slot found empty.
    static void Fill(int32_t list) {
        int32_t capacity = 0;
        stcItemWork* items = gGetItemList(list, &capacity);
        stcItemWork filler;
        // The id must not be 0, because 0 marks an empty slot.
        filler.itemId = 1;
        for (int32_t i = 0; i < capacity; ++i) {
            if (items[i].itemId == 0) gInsertItem(list, &filler);
        }
    }
    item_tests::BoundTables mTables;
    // True only when SetUp made the autosave object, so that TearDown never deletes one it does
    // not own.
    bool mOwnSave = false;
};

// Flag 3437 marks the raid and flag 3439 the pirate battle; with both set the pirate route wins
// and no reward is made. For a plain raid the result tells where the item went: 0 the bag, 1 the
// warehouse, 2 nowhere.
TEST_F(BattleEnd, VictoryRoutesByTheRaidFlags) {
    const struct {
        const char* name;
        bool raid, pirateBattle, bagFull, warehouseFull;
        int32_t phase, reward;
    } cases[] = {
        {"an ordinary battle goes to the tally", false, false, false, false, BATTLE_PHASE_RESULT_TALLY, 99},
        {"a pirate battle's raid goes to its victory script", true, true, false, false, BATTLE_PHASE_SETUP_10110, 99},
        {"a raid's reward goes into the bag", true, false, false, false, BATTLE_PHASE_SCORE_RESULT, 0},
        {"with the bag full into the warehouse", true, false, true, false, BATTLE_PHASE_SCORE_RESULT, 1},
        {"with both full nowhere, and the raid still ends", true, false, true, true, BATTLE_PHASE_SCORE_RESULT, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLists();
        if (c.bagFull) Fill(0);
        if (c.warehouseFull) Fill(1);
        c.raid ? gSetGameFlag(3437) : gClearGameFlag(3437);
        c.pirateBattle ? gSetGameFlag(3439) : gClearGameFlag(3439);
        // The reward result, the reward slot and the save request are reset for each case, or the
        // outcome of the row before could pass for this one's.
        g_RaidRewardResult = 99;
        gSurvivalReward()->mClear();
        g_AutoSave->pending = 0;
        g_PostBattleFlag = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        // Puts a phase on the stack, so that the depth of 0 checked below shows that the victory
        // empties it.
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        g_GameWork.bonusGaugeLevel = 4;
        g_GameWork.bonusGaugeFraction = 37;
        gBattleVictory();
        EXPECT_EQ(g_BattleWork.phase, c.phase);
        EXPECT_EQ(g_BattleWork.phaseDepth, 0);
        EXPECT_EQ(g_RaidRewardResult, c.reward);
        // The raid's reward is made in the survival record's item slot.
        EXPECT_EQ(gSurvivalReward()->itemId, c.reward != 99 ? 2340 : 0);
        EXPECT_EQ(g_BattleWork.tallyGaugeLevel, 4);
        // Level and fraction as one number: 4 x 100 + 37 = 437.
        EXPECT_EQ(g_BattleWork.tallyGaugeValue, 437);
        EXPECT_EQ(g_BattleWork.endTimer, -1);
        EXPECT_EQ(g_BattleWork.tallyRowsShown, 0);
        EXPECT_EQ(g_AutoSave->pending, 1) << "every battle end asks for the autosave";
        EXPECT_EQ(g_PostBattleFlag, 1);
    }
}

// Two counters go up and stop at 1000000000, the third goes down and stops at 0. The second row
// starts one counter just below the ceiling and one on it, so both the last step and the stop are
// seen.
TEST_F(BattleEnd, AVictoryMovesItsThreeCountersWithinTheirBounds) {
    const struct {
        const char* name;
        int32_t wins, second, countdown;
        int32_t winsAfter, secondAfter, countdownAfter;
    } cases[] = {
        {"each moves by one", 4, 0, 2, 5, 1, 1},
        {"the counts stop at a thousand million", 999999999, 1000000000, 1, 1000000000, 1000000000, 0},
        {"the countdown stops at 0", 0, 0, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetGameWorkTally(GAME_TALLY_VICTORIES, c.wins);
        gSetGameWorkTally(GAME_TALLY_SECOND_VICTORIES, c.second);
        gSetGameWorkTally(GAME_TALLY_COUNTDOWN, c.countdown);
        gBattleVictory();
        EXPECT_EQ(gGetGameWorkTally(GAME_TALLY_VICTORIES), c.winsAfter);
        EXPECT_EQ(gGetGameWorkTally(GAME_TALLY_SECOND_VICTORIES), c.secondAfter);
        EXPECT_EQ(gGetGameWorkTally(GAME_TALLY_COUNTDOWN), c.countdownAfter);
    }
    // The last row left the victory count at 1, so it is still 1 after an end that is no victory.
    gBattleEnd();
    EXPECT_EQ(gGetGameWorkTally(GAME_TALLY_VICTORIES), 1) << "only a victory counts";
    for (int32_t which : {GAME_TALLY_VICTORIES, GAME_TALLY_SECOND_VICTORIES, GAME_TALLY_COUNTDOWN}) gSetGameWorkTally(which, 0);
}

// A won floor of the item and character floors counts for the visit's
// growth screens; flag 2313 adds two pending item levels with it.
TEST_F(BattleEnd, AVictoryOnTheFloorMapsCountsTheFloorAndThePendingLevels) {
    const struct {
        const char* name;
        uint8_t mapType;
        bool noFloorCount, levelFlag;
        int32_t floors, pending;
    } cases[] = {
        {"map type 3 counts the floor", 3, false, false, 1, 0},
        {"map type 5 with flag 2313 adds two levels", 5, false, true, 1, 2},
        {"flag 3430 counts nothing", 3, true, true, 0, 0},
        {"other map types count nothing", 0, false, true, 0, 0},
        {"map type 4 counts nothing", 4, false, true, 0, 0},
    };
    // The map type belongs to the shared game work, so it is kept here and put back after the last
    // case.
    const uint8_t savedType = g_GameWork.g_MapType;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.g_MapType = c.mapType;
        c.noFloorCount ? gSetGameFlag(3430) : gClearGameFlag(3430);
        c.levelFlag ? gSetGameFlag(2313) : gClearGameFlag(2313);
        // Starting from 4 and 7 instead of 0 shows that the victory adds to the counters: map type
        // 5 with flag 2313 gives 4 + 1 = 5 and 7 + 2 = 9.
        g_VisitFloors = 4;
        g_PendingLevelGain = 7;
        gBattleVictory();
        EXPECT_EQ(g_VisitFloors, 4 + c.floors);
        EXPECT_EQ(g_PendingLevelGain, 7 + c.pending);
    }
    gClearGameFlag(3430);
    gClearGameFlag(2313);
    g_GameWork.g_MapType = savedType;
    g_VisitFloors = 0;
    g_PendingLevelGain = 0;
}

// The victory's cleared name of map 104, cut to 62 bytes; other maps keep
// theirs.
TEST_F(BattleEnd, AVictoryOnMap104GivesItItsClearedName) {
    // Longer than the 62 bytes that are kept, so the cut can be seen.
    const std::string longName(80, 'N');
    const std::vector<uint8_t> texts = fixtures::MakeGameStringFile({{1, 0, ""}, {50204, 0, longName}});
    gLoadGameText(texts.data(), texts.size());
    stcMapRecord& map = *g_GameWork.mGetCurrentMapRecord();
    // A copy by value, since the reference above points into the live record that the test
    // overwrites.
    const stcMapRecord saved = map;
    // Map 105 comes first as the counter-case: its name must keep the 'A' although the text is
    // loaded.
    map.mapId = 105;
    map.bytes58[0] = 'A';
    gBattleVictory();
    EXPECT_EQ(map.bytes58[0], 'A');
    map.mapId = 104;
    gBattleVictory();
    // The bytes are read as a C string, so equality also needs a zero right behind the 62nd
    // letter.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.bytes58)), std::string(62, 'N'));
    map = saved;
    gLoadGameText(nullptr, 0);
}

// The battle record's lists go at the clean-up, so the next battle's
// damage rules meet no skill of this one.
TEST_F(BattleEnd, TheCleanUpResetsTheBattleRecord) {
    gAddIdA(3001);
    gAddIdB(3002);
    gCountDefeat(1);
    gBattleCleanup();
    EXPECT_FALSE(gHasIdA(3001));
    EXPECT_FALSE(gHasIdB(3002));
    EXPECT_EQ(gGetDefeats(1), 0);
}

// In the special mode of flag 3434 the clean-up clears the effect layer's
// entry counter and sets the next deploy limit from the kind-12 exit's
// value: 150 gives 3, 250 gives 5; outside the mode both stay.
TEST_F(BattleEnd, TheSpecialModesCleanUpSetsTheNextDeployLimit) {
    const struct {
        const char* name;
        bool mode;
        int16_t exitValue;
        uint8_t limit;
        int16_t counter;
    } cases[] = {
        {"the kind-12 exit's 150", true, 150, 3, 0},
        {"a value of 250", true, 250, 5, 0},
        {"outside the mode", false, 250, 9, 7},
    };
    // Kept because the cases overwrite the limit in the shared game work.
    const uint8_t savedLimit = g_GameWork.state1505514[1];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.mode ? gSetGameFlag(3434) : gClearGameFlag(3434);
        g_Kind12ExitValue = c.exitValue;
        // 9 and 7 match no result expected inside the mode, so a value that was not written shows
        // up. Both expected limits fit the exit value divided by 50: 150 / 50 = 3 and 250 / 50 =
        // 5.
        g_GameWork.state1505514[1] = 9;
        g_BattleEffectValues.entryCounter = 7;
        gBattleCleanup();
        EXPECT_EQ(g_GameWork.state1505514[1], c.limit);
        EXPECT_EQ(g_BattleEffectValues.entryCounter, c.counter);
    }
    gClearGameFlag(3434);
    g_Kind12ExitValue = 0;
    g_BattleEffectValues.entryCounter = 0;
    g_GameWork.state1505514[1] = savedLimit;
}

// With game-work word 11 at 1 every team-0 roster slot is healed and freed
// of its ailments, also one the clean-up passes over (no class); flag 3431
// holds the heal back.
TEST_F(BattleEnd, TheVictoryHealAlsoClearsTheAilments) {
    stcCharaRecord& r = g_GameWork.roster[5];
    r.mClear();
    const auto word11 = g_GameWork.word1505814.mGet();
    g_GameWork.word1505814.mSet(1);
    // The damage is dealt anew in each round, because the unflagged round heals it. Without the
    // flag hp goes from 10 to the 90 in stat[0] and the ailment to 0; under flag 3431 the 10 and
    // the 3 stay.
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged ? "under flag 3431" : "no flag");
        flagged ? gSetGameFlag(3431) : gClearGameFlag(3431);
        r.stat[0] = 90;
        r.stat[1] = 30;
        r.hp = 10;
        r.sp = 5;
        r.statusValue[7] = 3;
        gBattleVictory();
        EXPECT_EQ(r.hp, flagged ? 10 : r.stat[0]);
        EXPECT_EQ(r.statusValue[7], flagged ? 3 : 0);
    }
    gClearGameFlag(3431);
    g_GameWork.word1505814.mSet(word11);
    r.mClear();
}

// Unlike a victory, this end picks no next phase. SetUp left the save request and the post-battle
// flag at 0, so both 1s come from this call.
TEST_F(BattleEnd, TheOtherEndsRequestTheSaveAndLeaveThePhase) {
    gSetBattlePhaseClear(BATTLE_PHASE_LEAVE_CONFIRM);
    gBattleEnd();
    EXPECT_EQ(g_BattleWork.phase, BATTLE_PHASE_LEAVE_CONFIRM);
    EXPECT_EQ(g_AutoSave->pending, 1);
    EXPECT_EQ(g_PostBattleFlag, 1);
}

}  // namespace

namespace {

// The first passive slot changes among 629-637 during a battle; the
// clean-up puts the family's first back and leaves every other id, and any
// id in another slot, alone.
TEST_F(BattleEnd, TheCleanUpPutsTheShiftingPassiveBackToItsFirst) {
    // 628 and 638 lie just outside the family, 629 and 637 are its ends, and 633 is tried in both
    // slots to show that only slot 0 is put back.
    const struct {
        uint16_t before;
        int32_t slot;
        uint16_t after;
    } cases[] = {{628, 0, 628}, {629, 0, 629}, {633, 0, 629}, {637, 0, 629}, {638, 0, 638}, {633, 1, 633}};
    stcCharaRecord& record = g_GameWork.roster[3];
    for (const auto& c : cases) {
        record.mClear();
        // The clean-up passes over a roster slot without a class, so the record gets one, together
        // with a level and living hp.
        record.classId = 1010;
        record.level = 1;
        record.stat[0] = record.hp = 50;
        record.linkPartner[0] = record.linkPartner[1] = -1;
        record.equippedPassive[c.slot] = c.before;
        // Both counts reach just past the tested slot: 1 for slot 0, 2 for slot 1.
        record.equippedPassiveSlots = record.equippedPassiveCount = static_cast<uint16_t>(c.slot + 1);
        gBattleCleanup();
        EXPECT_EQ(record.equippedPassive[c.slot], c.after) << c.before << " in slot " << c.slot;
    }
    record.mClear();
}

// A character still linked with its weapon partners when the battle ends
// lets them go: its link is over.
TEST_F(BattleEnd, TheCleanUpReleasesTheWeaponLinks) {
    stcCharaRecord& record = g_GameWork.roster[3];
    record.mClear();
    record.classId = 1010;
    record.level = 1;
    record.stat[0] = record.hp = 50;
    record.linkPartner[0] = record.linkPartner[1] = -1;
    // The partner entries stay at -1, so only the link mark itself is watched here.
    record.linkActive = 1;
    gBattleCleanup();
    EXPECT_EQ(record.linkActive, 0);
    record.mClear();
}

// Both characters carry the same two items, 1603 and 1605, and differ only in hp, so the loss must
// come from having fallen. Starting at 199 battles, the first clean-up counts to 200 and the
// second must leave it there.
TEST_F(BattleEnd, TheCleanUpTakesTheOneBattleItemOfAFallenCharacter) {
    stcCharaRecord& fallen = g_GameWork.roster[3];
    stcCharaRecord& standing = g_GameWork.roster[4];
    for (stcCharaRecord* record : {&fallen, &standing}) {
        record->mClear();
        record->classId = 1010;
        record->level = 1;
        record->linkPartner[0] = record->linkPartner[1] = -1;
        record->equip[1].itemId = 1603;
        record->equip[2].itemId = 1605;
        record->battleCount = 199;
    }
    standing.stat[0] = standing.hp = 50;
    fallen.hp = 0;
    gBattleCleanup();
    EXPECT_EQ(fallen.equip[1].itemId, 0) << "the first one-battle item goes";
    EXPECT_EQ(fallen.equip[2].itemId, 1605) << "only the first";
    EXPECT_EQ(standing.equip[1].itemId, 1603);
    EXPECT_EQ(fallen.battleCount, 200);
    gBattleCleanup();
    EXPECT_EQ(fallen.battleCount, 200) << "the battle count stops at 200";
    fallen.mClear();
    standing.mClear();
}

// Every battle end brings the pirate sides' crew alive flags up to date: a
// side whose crew has no living unit left on the map loses its flag, a side
// with one keeps it.
TEST_F(BattleEnd, TheCleanUpClearsTheFlagOfACrewWithNoLivingUnit) {
    stcCharaRecord& member = g_GameWork.roster[5];
    member.mClear();
    member.classId = 1010;
    member.level = 1;
    member.linkPartner[0] = member.linkPartner[1] = -1;
    member.stat[0] = member.hp = 40;
    // The crew flag and the side number are written through references into the record; together
    // they make this character a member of side 1's crew.
    gRecordCrewFlag(member) = 1;
    gRecordCrewSide(member) = 1;
    clsCharacter& unit = g_BattleUnits[0];
    unit.mActive = 1;
    unit.mRecord = &member;
    // Both sides start as alive, so a cleared flag is the work of the clean-up.
    g_PirateSideState.mCrewAlive[0] = g_PirateSideState.mCrewAlive[1] = 1;
    gBattleCleanup();
    EXPECT_EQ(g_PirateSideState.mCrewAlive[0], 0) << "no unit of side 0's crew";
    EXPECT_EQ(g_PirateSideState.mCrewAlive[1], 1) << "side 1's member stands";
    // The unit stays active on the map; hp 0 alone makes it count as fallen.
    member.hp = 0;
    gBattleCleanup();
    EXPECT_EQ(g_PirateSideState.mCrewAlive[1], 0) << "its last member fell";
    // The unit slot is shared, so it is made inactive and let go of the roster record before that
    // record is cleared.
    unit.mActive = 0;
    unit.mRecord = nullptr;
    member.mClear();
    g_PirateSideState.mReset();
}

}  // namespace
