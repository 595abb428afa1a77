/*
 * Checks the survival mode's five sub-modes: score and points, the clock, floor bonuses, prizes,
 * best results, crew skills and the boss queue. Nearly everything works on the global
 * g_SurvivalWork together with the entered item and the floor counter in g_GameWork. A run needs
 * two things, a start function that fills the work and game flag 3433 that makes the queries
 * answer. The tests go through StartRun for both, then write the work's fields directly and look
 * at what the functions make of them.
 */
#include "game/rt560e/game/randommap/survival_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

// The entered item: start floor `start`, goal floor `goal`; the floor
// counter at `floor`.
void EnterItem(int32_t start, int32_t goal, int32_t floor) {
    // The start floor is a single byte, the goal floor two bytes with the low one first: a goal of
    // 300 would be stored as 44 and 1.
    g_GameWork.g_ItemWorldItem.mClear();
    g_GameWork.g_ItemWorldItem.tail[0] = static_cast<uint8_t>(start);
    g_GameWork.g_ItemWorldItem.tail[2] = static_cast<uint8_t>(goal & 0xFF);
    g_GameWork.g_ItemWorldItem.tail[3] = static_cast<uint8_t>((goal >> 8) & 0xFF);
    g_GameWork.randomFloorLevel = static_cast<uint16_t>(floor);
}

// Scene with the mode's texts loaded, no best results kept and an item from floor 0 to 100
// entered. Tests that depend on the floor call EnterItem again with their own numbers.
class SurvivalMode : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        // In id order, as the text file keeps them.
        mTexts = fixtures::MakeGameStringFile({{50090, 0, "Score"},
                                               {60252, 0, "Survival prize"},
                                               {80362, 0, "Time"},
                                               {80363, 0, "Both"},
                                               {80364, 0, "Budget"},
                                               {80365, 0, "Countdown"},
                                               {80366, 0, "Survival"}});
        // The text buffer is a member, so it lasts through the test; TearDown unloads the texts
        // before it is destroyed.
        gLoadGameText(mTexts.data(), mTexts.size());
        gResetRandomFloorState();
        gSurvivalClearBests();
        EnterItem(0, 100, 0);
    }
    // Flags, work, bests, texts and item are all global, so each is put back here even when a test
    // leaves a run going.
    void TearDown() override {
        gSurvivalEnd();
        gSurvivalClearBests();
        gLoadGameText(nullptr, 0);
        g_GameWork.g_ItemWorldItem.mClear();
        g_GameWork.randomFloorLevel = 0;
        gClearGameFlags();
    }
    // A run of the sub-mode, game flag 3433 set.
    static void StartRun(int32_t mode) {
        using Start = void (*)(const clsPirate*);
        // Indexed by sub-mode, so the mode passed in must be 0 to 4.
        const Start starts[] = {gSurvivalStartMode0, gSurvivalStartMode1, gSurvivalStartMode2, gSurvivalStartMode3,
                                gSurvivalStartMode4};
        starts[mode](nullptr);
        // The start functions do not set the flag themselves; without this line the queries would
        // answer as if no run were going.
        gSetGameFlag(kSurvivalModeFlag);
    }
    std::vector<uint8_t> mTexts;
};

TEST_F(SurvivalMode, EveryQueryIsNeutralOutsideTheMode) {
    // A started run alone is not enough: with the flag clear each query gives its neutral answer,
    // and adding to the score changes nothing.
    gSurvivalStartMode2(nullptr);  // set up, but game flag 3433 clear
    g_SurvivalWork.mScore = 50;
    EXPECT_EQ(gSurvivalSubMode(), kSurvivalNoMode);
    EXPECT_FALSE(gSurvivalScoreOn());
    EXPECT_FALSE(gSurvivalClockOn());
    EXPECT_EQ(gSurvivalBalance(), 0);
    // Set to -1 so the test can tell that the call writes 0 to both even when it answers false.
    int32_t m = -1, s = -1;
    EXPECT_FALSE(gSurvivalGetTime(&m, &s));
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(gSurvivalRunOver());
    EXPECT_EQ(gSurvivalCurrentModeName(), nullptr);
    gSurvivalAddScore(10);
    EXPECT_EQ(g_SurvivalWork.mScore, 50);
    int32_t values[2] = {0, 0};
    EXPECT_FALSE(gSurvivalSkillValue(1, values, nullptr));
}

TEST_F(SurvivalMode, StartsSetTheSwitchesOfTheirSubMode) {
    const struct {
        int32_t mode;
        // Sub-modes that score have a budget of 100, those with a clock a limit of 5 minutes, and
        // sub-mode 2 has both.
        int32_t scoreOn, clockOn, budget, limit;
    } cases[] = {{0, 1, 0, 100, 0}, {1, 0, 1, 0, 5}, {2, 1, 1, 100, 5}, {3, 1, 0, 100, 0}, {4, 0, 1, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        StartRun(c.mode);
        EXPECT_EQ(gSurvivalSubMode(), c.mode);
        EXPECT_EQ(g_SurvivalWork.mScoreOn, c.scoreOn);
        EXPECT_EQ(g_SurvivalWork.mClockOn, c.clockOn);
        // The clock is switched on but held, so time does not run until the hold is lifted, as the
        // clock test does with gSurvivalSetHudFlag(0).
        EXPECT_EQ(g_SurvivalWork.mClockHeld, c.clockOn) << "a clock starts held";
        EXPECT_EQ(g_SurvivalWork.mBudget, c.budget);
        EXPECT_EQ(g_SurvivalWork.mLimitMinutes, c.limit);
        EXPECT_STREQ(gSurvivalCurrentModeName(), gSurvivalModeName(c.mode));
    }
    EXPECT_STREQ(gSurvivalModeName(4), "Countdown");
    EXPECT_STREQ(gSurvivalModeText(), "Survival");
    // Ending clears the flag as well as the sub-mode, so the two cannot disagree afterwards.
    gSurvivalEnd();
    EXPECT_EQ(gCheckGameFlag(kSurvivalModeFlag), 0);
    EXPECT_EQ(g_SurvivalWork.mSubMode, kSurvivalNoMode);
    EXPECT_EQ(gSurvivalCameraDistance(), 1300);
}

// The special-mode queries of the screens: number 6, switch 0 and count 0
// outside the mode; in a run the sub-mode, whether the score counts, and the
// balance.
TEST_F(SurvivalMode, TheSpecialModeQueriesFollowTheRun) {
    gSurvivalStartMode0(nullptr);  // set up, but game flag 3433 clear
    g_SurvivalWork.mScore = 40;
    // 6 lies outside the sub-modes 0 to 4, so a screen can tell that no run is going.
    EXPECT_EQ(gGetSpecialModeNumber(), 6);
    EXPECT_EQ(gGetSpecialModeSwitch(), 0);
    EXPECT_EQ(gGetSpecialModeCount(), 0);
    const struct {
        int32_t mode;
        int32_t switchByte;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 1}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        StartRun(c.mode);
        EXPECT_EQ(gGetSpecialModeNumber(), c.mode);
        EXPECT_EQ(gGetSpecialModeSwitch(), c.switchByte);
        g_SurvivalWork.mScore = 40;
        // Compared with the balance and not with a number, because what the balance means differs
        // between the sub-modes.
        EXPECT_EQ(gGetSpecialModeCount(), gSurvivalBalance());
    }
    // In sub-mode 0 the balance is the score itself, 40, although the work also holds a budget of
    // 100.
    StartRun(0);
    g_SurvivalWork.mScore = 40;
    EXPECT_EQ(gGetSpecialModeCount(), 40);
}

TEST_F(SurvivalMode, ScoreAndPointsStayWithinTheirRange) {
    StartRun(0);
    const struct {
        int32_t start, add, want;
    } cases[] = {{30, -50, 0}, {19950, 100, 19999}, {30, 0, 30}, {100, -30, 70}, {0, 19999, 19999}};
    // Both counters are held between 0 and 19999: 30 - 50 stops at 0, and 19950 + 100 would be
    // 20050 and stops at 19999.
    for (const auto& c : cases) {
        g_SurvivalWork.mScore = c.start;
        gSurvivalAddScore(c.add);
        EXPECT_EQ(g_SurvivalWork.mScore, c.want) << c.start << " + " << c.add;
        g_SurvivalWork.mPoints = c.start;
        gSurvivalAddPoints(c.add);
        EXPECT_EQ(g_SurvivalWork.mPoints, c.want) << c.start << " + " << c.add;
    }
    // Sub-mode 1 keeps no score.
    StartRun(1);
    // The last case left 19999 in the score. The 0 below shows both that the start cleared it and
    // that the 10 was ignored.
    gSurvivalAddScore(10);
    EXPECT_EQ(g_SurvivalWork.mScore, 0);
}

TEST_F(SurvivalMode, BalanceOfTheBudgetRunEndsItAtZero) {
    // In sub-mode 3 the budget and the points earned are what may be spent, and unit points and
    // score are taken from it.
    StartRun(3);
    g_SurvivalWork.mPoints = 20;
    g_SurvivalWork.mUnitPointsA = 30;
    g_SurvivalWork.mUnitPointsB = 40;
    g_SurvivalWork.mScore = 10;
    EXPECT_EQ(gSurvivalBalance(), 40);  // 100 + 20 - 30 - 40 - 10
    EXPECT_FALSE(gSurvivalRunOver());
    // The score becomes 55 and the sum 100 + 20 - 30 - 40 - 55 = -5, which is reported as 0 and
    // ends the run.
    gSurvivalAddScore(45);
    EXPECT_EQ(gSurvivalBalance(), 0) << "never below 0";
    EXPECT_TRUE(gSurvivalRunOver());
    EXPECT_TRUE(gSurvivalIsRunOver());
    // The amount spent in all: 30 + 40 + 55.
    EXPECT_EQ(gSurvivalCommitUnitPoints(), 125);
}

TEST_F(SurvivalMode, TheClockStopsAt99Minutes59Seconds) {
    StartRun(1);
    // Lifts the hold that the start put on the clock; without this no step would count.
    gSurvivalSetHudFlag(0);
    const struct {
        int8_t minutes, seconds, frames;
        int8_t wantMinutes, wantSeconds, wantFrames;
    } cases[] = {
        {0, 0, 0, 0, 0, 1},  {0, 0, 59, 0, 1, 0},   {0, 59, 59, 1, 0, 0},
        {98, 59, 59, 99, 0, 0}, {99, 59, 59, 99, 59, 0}, {99, 59, 0, 99, 59, 1},
    };
    // Sixty frames make a second, so 0:59 with frame 59 turns into 1:00. At 99:59 the frames still
    // wrap to 0 but the second is not carried, which keeps the clock inside its fields.
    for (const auto& c : cases) {
        g_SurvivalWork.mMinutes = c.minutes;
        g_SurvivalWork.mSeconds = c.seconds;
        g_SurvivalWork.mFrames = c.frames;
        gSurvivalStepClock(false);
        EXPECT_EQ(g_SurvivalWork.mMinutes, c.wantMinutes) << int(c.minutes) << ":" << int(c.seconds);
        EXPECT_EQ(g_SurvivalWork.mSeconds, c.wantSeconds) << int(c.minutes) << ":" << int(c.seconds);
        EXPECT_EQ(g_SurvivalWork.mFrames, c.wantFrames) << int(c.minutes) << ":" << int(c.seconds);
    }
    // Held or paused, it stands.
    g_SurvivalWork.mFrames = 5;
    // The two ways to stop the clock are tried apart: first the pause argument with the hold
    // lifted, then the hold without a pause.
    gSurvivalStepClock(true);
    gSurvivalSetHudFlag(1);
    gSurvivalStepClock(false);
    EXPECT_EQ(g_SurvivalWork.mFrames, 5);
}

TEST_F(SurvivalMode, TheCountdownEndsAtZeroAndBonusTimeExtendsIt) {
    // The work counts time used, while the query gives what is left of the 5 minutes: 4:30 used
    // leaves 30 seconds.
    StartRun(4);
    g_SurvivalWork.mMinutes = 4;
    g_SurvivalWork.mSeconds = 30;
    int32_t m = 0, s = 0;
    ASSERT_TRUE(gSurvivalGetTime(&m, &s));
    EXPECT_EQ(m * 60 + s, 30);
    g_SurvivalWork.mMinutes = 5;
    g_SurvivalWork.mSeconds = 0;
    EXPECT_TRUE(gSurvivalRunOver());
    // Bonus time raises the limit and leaves the time used alone: 5:00 + 1:15 - 5:00 leaves 1:15,
    // and the run that was over goes on.
    gSurvivalAddTime(75);
    EXPECT_FALSE(gSurvivalRunOver());
    gSurvivalGetTime(&m, &s);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(s, 15);
}

// Bonuses fall on the last floor of a decade, so floor 18 gives nothing. Time starts at 90 seconds
// and loses 30 a decade; points start at 15 and lose 5, so both are used up at floor 39.
TEST_F(SurvivalMode, FloorBonusesShrinkWithTheDecade) {
    const struct {
        int32_t mode, floor;
        int32_t amount;
        bool time;
    } cases[] = {
        {4, 19, 60, true}, {4, 29, 30, true}, {4, 39, 0, true}, {1, 9, 90, true}, {4, 18, 0, false},
        {0, 9, 15, false}, {0, 19, 10, false}, {0, 29, 5, false}, {0, 39, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub-mode " << c.mode << " floor " << c.floor);
        // Starting again clears points and bonus time, so the amounts below are those of one grant
        // and not a sum.
        StartRun(c.mode);
        const stcSurvivalFloorGrant grant = gSurvivalGrantFloorBonus(c.floor);
        EXPECT_EQ(grant.mAmount, c.amount);
        // Without an amount the kind of bonus has no meaning and is not compared.
        if (c.amount == 0) continue;
        EXPECT_EQ(grant.mTime, c.time);
        if (c.time) {
            EXPECT_EQ(g_SurvivalWork.mBonusMinutes * 60 + g_SurvivalWork.mBonusSeconds, c.amount);
        } else {
            EXPECT_EQ(g_SurvivalWork.mPoints, c.amount);
        }
    }
    // None once the counter reaches the goal floor.
    EnterItem(0, 20, 20);
    StartRun(0);
    EXPECT_EQ(gSurvivalGrantFloorBonus(9).mAmount, 0);
}

// Prizes for sub-modes 3 and 4 go by floors cleared, with steps at 30 and 50 in sub-mode 3 and at
// 20 and 30 in sub-mode 4. Sub-mode 0 has no prize after 40 floors, because the goal of 200 is
// still ahead.
TEST_F(SurvivalMode, RewardsFollowTheFloorsCleared) {
    game_test::BoundTable items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2700).kind(3),
                                                                     fixtures::ItemTableRow(2701).kind(3),
                                                                     fixtures::ItemTableRow(2702).kind(3)}));
    const struct {
        int32_t mode, floors;
        int32_t item;  // 0 none
    } cases[] = {
        {3, 9, 0},     {3, 29, 2700}, {3, 30, 2701}, {3, 49, 2701}, {3, 50, 2702},
        {4, 19, 2700}, {4, 20, 2701}, {4, 30, 2702}, {0, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub-mode " << c.mode << ", " << c.floors << " floors");
        // Floors cleared are the counter less the start floor: 5 + 29 - 5 = 29. A start above 0
        // shows that the counter alone is not used.
        EnterItem(5, 200, 5 + c.floors);
        StartRun(c.mode);
        EXPECT_EQ(gSurvivalFloorsCleared(), c.floors);
        stcItemWork prize;
        EXPECT_EQ(gSurvivalGrade(&prize), c.item != 0);
        // The item id must be 0 when no prize is given, so a caller can read the work in either
        // case.
        EXPECT_EQ(prize.itemId, c.item);
        if (c.item != 0) {
            EXPECT_STREQ(prize.name, "Survival prize");
        }
    }
    // Sub-modes 0-2 reward the goal floor passed.
    EnterItem(5, 20, 20);
    StartRun(2);
    stcItemWork prize;
    EXPECT_TRUE(gSurvivalGrade(&prize));
    EXPECT_EQ(prize.itemId, 2700);
}

TEST_F(SurvivalMode, TheRewardLimitAndTheDecade) {
    g_SurvivalWork.mReward.level = 295;
    // With k the tens of the floor, the limit is the sum 1 to k: floor 29 gives 1 + 2 = 3 and
    // floor 100 gives 55. It is then cut to the levels left below 300, which are 5 here.
    EXPECT_EQ(gSurvivalRewardLimit(29), 3);   // k = 2: 3
    EXPECT_EQ(gSurvivalRewardLimit(100), 5);  // 55, at most 300 - 295
    EXPECT_EQ(gSurvivalDecade(37), 30);
    EXPECT_EQ(gSurvivalDecade(99), 90);
    // Floor 100 is taken as 99, which is also the one result here that is not a multiple of ten.
    EXPECT_EQ(gSurvivalDecade(100), 99);
}

TEST_F(SurvivalMode, BestsKeepTheBetterResult) {
    StartRun(0);
    EnterItem(0, 100, 12);
    g_SurvivalWork.mScore = 50;
    gSurvivalRecordFloor();
    EXPECT_EQ(gSurvivalBestValue(12), 50);
    // A score of 80 is worse than 50 in sub-mode 0, so the value kept for floor 12 does not move.
    g_SurvivalWork.mScore = 80;
    gSurvivalRecordFloor();
    EXPECT_EQ(gSurvivalBestValue(12), 50) << "sub-mode 0 keeps the lower balance";
    // The overall best is kept apart from the floor values: nothing was stored there yet, so 80 is
    // taken. Its floor count is one above the counter's 12.
    EXPECT_TRUE(gSurvivalRecordBest());
    EXPECT_EQ(g_SurvivalBests.mFloors[0], 13);
    EXPECT_EQ(g_SurvivalBests.mResult[0], 80);
    EXPECT_FALSE(gSurvivalRecordBest()) << "the same balance is no new best";

    StartRun(4);
    // What is kept is the time left: 2 of 5 minutes used leaves 180 seconds. Sub-mode 4 has bests
    // of its own, so the result of sub-mode 0 does not stand in its way.
    g_SurvivalWork.mMinutes = 2;
    gSurvivalRecordFloor();
    int32_t m = 0, s = 0;
    ASSERT_TRUE(gSurvivalBestTime(&m, &s, 12));
    EXPECT_EQ(m * 60 + s, 180);
    EXPECT_TRUE(gSurvivalRecordBest());
    EXPECT_FALSE(gSurvivalRecordBest());
    // Nothing was recorded for floor 11, so there is no time to give.
    EXPECT_FALSE(gSurvivalBestTime(&m, &s, 11));
}

TEST_F(SurvivalMode, CrewSkillsAddTheirValuesOnTheFloorRules) {
    StartRun(0);
    // Slot 2 is filled while the slots before it are left as the start made them, so the lookup
    // has to go past those.
    stcPassiveValue& entry = g_SurvivalWork.mSkills[2];
    entry.skillId = 40;
    entry.valueA = 3;
    entry.valueB = 4;
    // The percent is read from the second byte of word4, which is why it is written through a byte
    // pointer.
    reinterpret_cast<uint8_t*>(&entry.word4)[1] = 150;
    int32_t values[2] = {1, 1};
    int32_t percent = 0;
    // The skill's values are added to what the caller passes in, 1 + 3 and 1 + 4, while the
    // percent is written over the 0.
    EXPECT_TRUE(gFindFloorRulePassive(40, values, &percent));
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 5);
    EXPECT_EQ(percent, 150);
    EXPECT_FALSE(gFindFloorRulePassive(41, values, &percent));
}

TEST_F(SurvivalMode, SpecialEnemiesAreWorthPointsOrTime) {
    stcCharaRecord record;
    record.mClear();
    // Rank value 132 is worth something in both sub-modes, by a separate function for each: 5 from
    // the first in sub-mode 0 and 10 from the second in sub-mode 4. Each function gives 0 in the
    // other's sub-mode, and 135 is worth nothing to the second.
    record.rankValue = 132;
    StartRun(0);
    EXPECT_EQ(gSurvivalMoveBonus(&record), 5);
    EXPECT_EQ(gSurvivalMoveBonus4(&record), 0);
    StartRun(4);
    EXPECT_EQ(gSurvivalMoveBonus(&record), 0);
    EXPECT_EQ(gSurvivalMoveBonus4(&record), 10);
    record.rankValue = 135;
    EXPECT_EQ(gSurvivalMoveBonus4(&record), 0);
}

TEST_F(SurvivalMode, FloorEndRaisesTheItemLevelBonusToForty) {
    StartRun(0);
    // One below the cap, so the first floor end reaches 40 and the second shows that it stays
    // there.
    g_GameWork.g_ItemWorldItem.byte392 = 39;
    gSurvivalFloorEnd();
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.byte392, 40);
    gSurvivalFloorEnd();
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.byte392, 40);
}

TEST_F(SurvivalMode, TheBossQueueHandsOutItsFirstRecordAtTheGoal) {
    gSetGameFlag(2068);
    gSurvivalClearBossQueue();
    gSurvivalEnableBossQueue();
    stcCharaRecord a, b;
    a.mClear();
    b.mClear();
    a.classId = 10;
    b.classId = 20;
    ASSERT_TRUE(gSurvivalQueueBoss(1, &a));
    ASSERT_TRUE(gSurvivalQueueBoss(2, &b));
    EnterItem(0, 30, 10);
    // The counter is at 10 of 30, so the check hands nothing out.
    gSurvivalCheckBossGoal();
    EXPECT_EQ(gSurvivalBossRecord(), nullptr) << "below the goal floor";
    // The second half starts from a fresh queue. Clearing does not stop it from taking records, as
    // none of the calls here enables it again.
    gSurvivalClearBossQueue();
    ASSERT_TRUE(gSurvivalQueueBoss(1, &a));
    ASSERT_TRUE(gSurvivalQueueBoss(2, &b));
    EnterItem(0, 30, 30);
    gSurvivalCheckBossGoal();
    ASSERT_NE(gSurvivalBossRecord(), nullptr);
    EXPECT_EQ(gSurvivalBossRecord()->classId, 10);
    // Releasing the record in hand brings the next one forward, so b follows a in the order they
    // were queued and one record remains.
    gSurvivalReleaseBossRecord();
    EXPECT_EQ(gSurvivalBossRecord()->classId, 20);
    EXPECT_EQ(gSurvivalBossCount(), 1);
    // The queue is global and TearDown has no call for it, so the test empties it itself.
    gSurvivalClearBossQueue();
}

}  // namespace
