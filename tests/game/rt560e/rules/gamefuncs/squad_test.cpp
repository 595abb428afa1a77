#include "game/rt560e/rules/gamefuncs/squad.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/script/script_roster.h"

namespace squad_test {

// The first call of a run is seen in a program of its own (the death test's
// re-run of this test alone), where nothing has built the squad yet.
TEST(SquadDeathTest, TheFirstCallSwitchesSquadModeOnAndLaterCallsDoNot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gClearGameFlags();
            stcSquad* first = gGetSquad();
            const bool set = gCheckGameFlag(8611) != 0;
            gClearGameFlag(8611);
            const bool same = gGetSquad() == first;
            std::_Exit(set && same && gCheckGameFlag(8611) == 0 && first->mCategory == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Squad, TheResetClearsTheRecordsAndSetsSquadMode) {
    stcSquad* squad = gGetSquad();
    squad->mLeader[0].classId = 260;
    squad->mLeader[0].inUse = 1;
    squad->mMembers[4].inUse = 1;
    squad->mMembers[4].classId = 270;
    squad->mEnded = 1;
    squad->mState = kSquadChooseMembers;
    squad->mStageCursor = {3, 2};
    squad->mStageCount = 4;
    squad->mLeaderCandidateCount = 6;
    g_TempCharaRecords[7].classId = 44;
    stcCharaRecord* leaders[1] = {};
    stcCharaRecord* members[kSquadMemberCount] = {};
    EXPECT_EQ(squad->mGetLeaders(leaders, 1), 1);
    EXPECT_EQ(squad->mGetMembers(members, kSquadMemberCount), kSquadMemberCount);
    EXPECT_EQ(members[4], &squad->mMembers[4]);
    EXPECT_EQ(members[3], nullptr);
    gClearGameFlags();
    gSquadReset(squad);
    EXPECT_NE(gCheckGameFlag(8611), 0);
    EXPECT_EQ(squad->mLeader[0].classId, 0);
    EXPECT_EQ(squad->mMembers[4].classId, 0);
    EXPECT_EQ(squad->mEnded, 0);
    EXPECT_EQ(squad->mState, kSquadTopMenu);
    EXPECT_EQ(squad->mStageCursor.mRow, 0);
    EXPECT_EQ(squad->mStageCursor.mTop, 0);
    EXPECT_EQ(squad->mStageCount, 4) << "the lists and counts are not the reset's";
    EXPECT_EQ(squad->mLeaderCandidateCount, 6);
    EXPECT_EQ(g_TempCharaRecords[7].classId, 0);
    EXPECT_EQ(squad->mGetLeaders(leaders, 1), 0);
    squad->mStageCount = 0;
    squad->mLeaderCandidateCount = 0;
    gClearGameFlags();
}


// A roster character whose six battle stats add up to `total`.
void SetRosterTotal(int32_t index, int64_t total) {
    stcCharaRecord& r = g_GameWork.roster[index];
    r.mClear();
    r.inUse = 1;
    r.classId = 1020;
    r.level = 1;
    for (int32_t k = 2; k <= 7; ++k) r.stat[k] = total / 6;
    r.stat[2] += total % 6;
}

class SquadLists : public ::testing::Test {
protected:
    void SetUp() override {
        mSquad = gGetSquad();
        gClearGameFlags();
        for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
        for (stcMapRecord& m : g_GameWork.mapRecords) m = stcMapRecord{};
        g_GameWork.rosterCount = 0;
        mSquad->mCategory = 0;
        mSquad->mStageCount = 0;
    }
    void TearDown() override {
        for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
        for (stcMapRecord& m : g_GameWork.mapRecords) m = stcMapRecord{};
        g_GameWork.rosterCount = 0;
        g_GameWork.currentMap = stcMapRecord{};
        gClearGameFlags();
    }
    static void Stage(int32_t index, uint16_t mapId) {
        stcMapRecord& m = g_GameWork.mapRecords[index];
        m.mapId = mapId;
        m.active = 1;
        m.value56 = 1;
    }
    stcSquad* mSquad = nullptr;
};

// The strength bands by stat total: each edge belongs to the band above it.
TEST_F(SquadLists, TheCategoryOfAStatTotalAndWhoFitsIt) {
    const struct {
        int64_t total;
        int32_t category;
    } cases[] = {{49999, 0}, {50000, 1}, {119999, 1}, {120000, 2}, {500000, 3}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(gSquadCategoryOfTotal(c.total), c.category);
        SetRosterTotal(0, c.total);
        for (int32_t k = 0; k < kSquadCategoryCount; ++k) {
            EXPECT_EQ(gSquadFitsCategory(k, &g_GameWork.roster[0]), k == c.category) << "category " << k;
        }
    }
    g_GameWork.roster[0].mClear();
    EXPECT_FALSE(gSquadFitsCategory(0, &g_GameWork.roster[0])) << "a record not in use fits nowhere";
    EXPECT_EQ(gSquadCategoryText(2), 80757u);
    EXPECT_EQ(gSquadCategoryText(4), 0u);
}

// The stage number of the current map: 9101-9405 count 1-20 by fives; the
// battle's reward at stage 15 is 15 / 5 = 3 boosts.
TEST_F(SquadLists, TheStageNumberOfTheCurrentMap) {
    const struct {
        uint16_t mapId;
        int32_t stage;
    } cases[] = {{9101, 1}, {9305, 15}, {9405, 20}, {9000, 1}, {9106, 1}, {9501, 1}, {1201, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapId);
        g_GameWork.currentMap.mapId = c.mapId;
        EXPECT_EQ(gGetSquadBonus(mSquad), c.stage);
    }
    g_GameWork.currentMap.mapId = 9305;
    EXPECT_EQ(gGetSquadBonus(mSquad) / 5, 3);
}

// A stage is listed when its record is active and unlockable, its id lies
// in the 9000s and ends in 1; 9201, 9301 and 9401 wait for flags 2161-2163.
TEST_F(SquadLists, TheStageListTakesTheFirstStagesOfEachRow) {
    Stage(0, 9101);
    Stage(1, 9102);
    Stage(2, 9201);
    Stage(3, 9301);
    Stage(4, 8991);
    Stage(5, 9401);
    Stage(6, 9501);
    g_GameWork.mapRecords[6].active = 0;
    mSquad->mBuildStageList();
    ASSERT_EQ(mSquad->mStageCount, 1);
    EXPECT_EQ(mSquad->mStages[0], 0) << "9102 never; 9201 without flag 2161 not yet";
    gSetGameFlag(2161);
    gSetGameFlag(2163);
    mSquad->mBuildStageList();
    ASSERT_EQ(mSquad->mStageCount, 3);
    EXPECT_EQ(mSquad->mStages[1], 2);
    EXPECT_EQ(mSquad->mStages[2], 5) << "9301 waits for flag 2162";
}

// Every stage among the 400 records searched is listed: none is dropped
// after the 256th.
TEST_F(SquadLists, AStageListOfMoreThan256StagesKeepsThemAll) {
    for (int32_t i = 0; i < 399; ++i) Stage(i, 9011);
    Stage(399, 9101);
    Stage(400, 9101);  // beyond the search
    mSquad->mBuildStageList();
    ASSERT_EQ(mSquad->mStageCount, 400);
    EXPECT_EQ(mSquad->mStages[399], 399);
}

// The candidates: the roster characters of the category, marks cleared on
// a build; a marked character leaves the lists, and a chosen member still
// marked moves to the front of the chosen list.
TEST_F(SquadLists, TheCandidatesFollowTheCategoryAndTheMarks) {
    g_GameWork.rosterCount = 5;
    SetRosterTotal(0, 60000);
    SetRosterTotal(1, 10000);
    SetRosterTotal(2, 70000);
    SetRosterTotal(3, 80000);
    SetRosterTotal(4, 90000);
    g_GameWork.roster[2].facilityValue = 1;
    mSquad->mCategory = 1;
    mSquad->mBuildLeaderCandidates();
    ASSERT_EQ(mSquad->mLeaderCandidateCount, 4);
    EXPECT_EQ(g_GameWork.roster[2].facilityValue, 0) << "the build clears the marks";
    EXPECT_EQ(mSquad->mLeaderCount, 0);
    EXPECT_EQ(mSquad->mChosenLeader[0], -1);
    // The last candidate chosen: the cursor on the last row pulls back.
    mSquad->mLeaderCandidateCursor = {3, 0};
    g_GameWork.roster[4].facilityValue = 1;
    mSquad->mRefreshLeaderCandidates();
    EXPECT_EQ(mSquad->mLeaderCandidateCount, 3);
    EXPECT_EQ(mSquad->mLeaderCandidateCursor.mRow, 2);
    // The members: the leader (slot byte on the copy only; the mark on the
    // roster) stays out.
    mSquad->mBuildMemberCandidates();
    EXPECT_EQ(mSquad->mMemberCandidateCount, 3);
    EXPECT_EQ(mSquad->mMemberCandidates[2], 3);
    g_GameWork.roster[0].facilityValue = 1;
    g_GameWork.roster[2].facilityValue = 1;
    mSquad->mChosenMembers[0] = 0;
    mSquad->mChosenMembers[1] = 2;
    mSquad->mMemberCount = 2;
    g_GameWork.roster[0].facilityValue = 0;  // taken out again
    mSquad->mRefreshMemberCandidates();
    EXPECT_EQ(mSquad->mChosenMembers[0], 2);
    EXPECT_EQ(mSquad->mChosenMembers[1], -1);
    EXPECT_EQ(mSquad->mMemberCandidateCount, 2) << "0 and 3: 2 and 4 are marked";
}

}  // namespace squad_test
