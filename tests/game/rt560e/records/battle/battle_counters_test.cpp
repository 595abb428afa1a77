/*
 * Raises the battle counters through their free functions and reads them back from the global
 * statistics, directly or through getters. The checks centre on what happens at the edges:
 * counters that stop at a limit, sums clamped at both ends, lists that fill up, and side numbers
 * out of range. Since the state is global, the fixture resets it before and after each of its
 * tests. The team record tests run without that fixture and use a separate global array, which
 * they clear themselves.
 */
#include "game/rt560e/records/battle/battle_counters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "game/rt560e/records/game/game_work.h"

namespace {

class BattleCounters : public ::testing::Test {
protected:
    void SetUp() override { gResetBattleStats(); }
    // The statistics reset does not cover the three game-work fields that the special map test
    // writes, so they are put back to 0 here for whatever runs next.
    void TearDown() override {
        gResetBattleStats();
        g_GameWork.g_MapType = 0;
        g_GameWork.currentMap.mapId = 0;
        g_GameWork.currentMap.value56 = 0;
    }
};

TEST(BattleTeamRecord, LayoutOfTheRecord) {
    // Pins byte positions, so a field added, removed or resized ahead of them fails here. The last
    // checked field starts at 288 in a record of 292 bytes, which leaves exactly four bytes for
    // it.
    EXPECT_EQ(sizeof(stcBattleTeam), 292u);
    EXPECT_EQ(offsetof(stcBattleTeam, mMarkedCount), 28u);
    EXPECT_EQ(offsetof(stcBattleTeam, mPassive669Count), 288u);
}

TEST(BattleTeamRecord, LookupAndClear) {
    // Writes to the last record and to the last array element of the first one, so a clear that
    // stopped short at either end would be noticed. Teams 0 to 3 exist; 4 and -1 give null and no
    // neighbouring memory.
    g_BattleTeams[3].mUnitCount = 4;
    g_BattleTeams[0].mPirateCount[63] = 2;
    EXPECT_EQ(gGetTeamRecord(g_BattleTeams, 3), &g_BattleTeams[3]);
    EXPECT_EQ(gGetTeamRecord(g_BattleTeams, 4), nullptr);
    EXPECT_EQ(gGetTeamRecord(g_BattleTeams, -1), nullptr);
    gClearTeamRecords(g_BattleTeams);
    EXPECT_EQ(g_BattleTeams[3].mUnitCount, 0);
    EXPECT_EQ(g_BattleTeams[0].mPirateCount[63], 0);
}

// Every counter that adds one stops at its limit, however often it is
// raised.
TEST_F(BattleCounters, CountersStopAtTheirLimits) {
    // Each row pairs an action with a way to read its result, so one loop can test counters of
    // different types. Those without a getter are read from the field and widened to int32_t.
    const struct {
        const char* name;
        std::function<void()> count;
        std::function<int32_t()> read;
        int32_t limit;
    } cases[] = {
        {"throws", gCountThrow, [] { return int32_t{g_BattleStats.mThrowCount}; }, 99},
        {"throw stacks", gCountThrowStack, [] { return int32_t{g_BattleStats.mThrowStackCount}; }, 99},
        {"put downs", gCountPutDown, [] { return int32_t{g_BattleStats.mPutDownCount}; }, 99},
        {"item summons", gCountConfirmEvent, gGetConfirmEventCount, 99},
        {"battle-kind throws", gCountBattleKindThrow, [] { return int32_t{g_BattleStats.mBattleKindThrowCount}; }, 99},
        {"attacks", gCountAttack, [] { return int32_t{g_BattleStats.mAttackCount}; }, 99},
        {"skill uses", gCountSkillUse, [] { return int32_t{g_BattleStats.mSkillUseCount}; }, 99},
        {"defeats of side 2", [] { gCountDefeat(2); }, [] { return gGetDefeats(2); }, 99},
        {"losses of side 3", [] { gCountLoss(3); }, [] { return gGetLosses(3); }, 99},
        {"family 207 defeats", gCountFamily207Defeat, gGetFamily207Defeats, 99},
        {"hits of side 1", [] { gCountHit(1); }, [] { return gGetHits(1); }, 255},
        {"cell picks", gCountCellPick, [] { return int32_t{g_BattleStats.mCellPickCount}; }, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gResetBattleStats();
        // One call short of the limit must read exactly limit - 1, which shows that each call adds
        // one. The 300 further calls are more than an 8-bit value can hold: a hit counter that
        // wrapped would show 554 - 512 = 42 and not 255.
        for (int32_t i = 0; i < c.limit - 1; ++i) c.count();
        EXPECT_EQ(c.read(), c.limit - 1);
        for (int32_t i = 0; i < 300; ++i) c.count();
        EXPECT_EQ(c.read(), c.limit);
    }
}

TEST_F(BattleCounters, PerSideCountsKeepToTheirSide) {
    gCountDefeat(1);
    gCountLoss(0);
    gCountHit(3);
    // Sides run from 0 to 3. A count for 4 or -1 must leave the real sides alone, and reading such
    // a side gives 0.
    gCountDefeat(4);  // no side: counted nowhere
    gCountLoss(-1);
    EXPECT_EQ(gGetDefeats(1), 1);
    EXPECT_EQ(gGetDefeats(0), 0);
    EXPECT_EQ(gGetLosses(0), 1);
    EXPECT_EQ(gGetHits(3), 1);
    EXPECT_EQ(gGetDefeats(4), 0);
    EXPECT_EQ(gGetLosses(-1), 0);
}

// The 33rd value after a clear and every later one overwrite entry 31.
TEST_F(BattleCounters, StatValuesHoldTheirLastIndex) {
    // The index is where the next value goes and never passes 31. It still reads 31 after the 32nd
    // value, so 33 and 34 both land in the last entry while entry 30 keeps its 31. Clearing
    // returns the index to 0, and the 7 goes to the front.
    for (uint64_t v = 1; v <= 32; ++v) gAddStatValue(v);
    EXPECT_EQ(g_BattleStats.mValues[0], 1u);
    EXPECT_EQ(g_BattleStats.mValues[31], 32u);
    EXPECT_EQ(g_BattleStats.mValueIndex, 31);
    gAddStatValue(33);
    EXPECT_EQ(g_BattleStats.mValues[31], 33u);
    EXPECT_EQ(g_BattleStats.mValues[30], 31u);
    gAddStatValue(34);
    EXPECT_EQ(g_BattleStats.mValues[31], 34u);
    gClearStatValues();
    EXPECT_EQ(g_BattleStats.mValueIndex, 0);
    EXPECT_EQ(g_BattleStats.mValues[31], 0u);
    gAddStatValue(7);
    EXPECT_EQ(g_BattleStats.mValues[0], 7u);
}

TEST_F(BattleCounters, ClampedSumsStayWithinTheirRange) {
    // A pointer to member names the sum to inspect, so both totals go through the same steps.
    const struct {
        const char* name;
        void (*add)(int32_t);
        int16_t stcBattleStats::*sum;
    } sums[] = {{"moves", gAddMoveTotal, &stcBattleStats::mMoveTotal},
                {"geo chains", gAddGeoChain, &stcBattleStats::mGeoChainTotal}};
    for (const auto& s : sums) {
        SCOPED_TRACE(s.name);
        gResetBattleStats();
        // The clamp applies to the stored sum after every addition: 5 - 8 is held as 0, and 9990 +
        // 20 as 9999, so taking 9 away leaves 9990. Clamping only when reading would leave 9998.
        s.add(5);
        s.add(-8);
        EXPECT_EQ(g_BattleStats.*s.sum, 0) << "never below 0";
        s.add(9990);
        s.add(20);
        EXPECT_EQ(g_BattleStats.*s.sum, 9999);
        s.add(-9);
        EXPECT_EQ(g_BattleStats.*s.sum, 9990);
    }
}

TEST_F(BattleCounters, IdListsHoldDistinctIdsUpToTheirSize) {
    gAddIdA(823);
    gAddIdA(823);
    EXPECT_EQ(g_BattleStats.mIdListA.mCount, 1);
    EXPECT_TRUE(gHasIdA(823));
    EXPECT_FALSE(gHasIdB(823));
    // Of 1100 distinct ids the first 1024 are kept, 0 among them as an ordinary id, and the rest
    // are dropped without displacing earlier ones. Id 1023 is the last one in and 1024 the first
    // one refused.
    for (int32_t id = 0; id < 1100; ++id) gAddIdB(id);
    EXPECT_EQ(g_BattleStats.mIdListB.mCount, 1024);
    EXPECT_TRUE(gHasIdB(1023));
    EXPECT_FALSE(gHasIdB(1024));
}

TEST_F(BattleCounters, DamageLandingHeightAndReset) {
    gAddDamageTaken(40);
    // A negative amount lowers the total, 40 - 10 = 30, whereas the landing height is simply
    // stored, sign included.
    gAddDamageTaken(-10);
    gSetLandingHeight(-24.5f);
    EXPECT_EQ(g_BattleStats.mDamageTaken, 30);
    EXPECT_FLOAT_EQ(g_BattleStats.mLandingHeight, -24.5f);
    gResetBattleStats();
    EXPECT_EQ(g_BattleStats.mDamageTaken, 0);
    EXPECT_EQ(g_BattleStats.mLandingHeight, 0.0f);
}

TEST_F(BattleCounters, SpecialMapIsMapTypeOneOfMap1006) {
    const struct {
        uint8_t type;
        uint16_t map;
        uint16_t second;
        int32_t flag;
    } cases[] = {{1, 1006, 0, 1}, {2, 1006, 0, 0}, {1, 1005, 0, 0}, {1, 1006, 3, 0}};
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.type;
        g_GameWork.currentMap.mapId = c.map;
        g_GameWork.currentMap.value56 = c.second;
        gCheckSpecialMap();
        EXPECT_EQ(gGetSpecialMapFlag(), c.flag) << int{c.type} << " " << c.map << " " << c.second;
    }
}

}  // namespace
