/*
 * Checks that the squad is built on first use with flag 8611 set, and that a reset clears the
 * leader, the members, the header and the temporary character records. The squad and those records
 * are shared for the whole run, so the first-use check needs a process of its own, and the reset
 * test cleans up what it leaves behind.
 */
#include "game/rt560e/game/gamefuncs/squad.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_roster.h"

namespace {

// The first call of a run is seen in a program of its own (the death test's
// re-run of this test alone), where nothing has built the squad yet.
TEST(SquadDeathTest, TheFirstCallSwitchesSquadModeOnAndLaterCallsDoNot) {
    // The threadsafe style starts the program anew for the child instead of only forking it, so no
    // squad exists there yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gClearGameFlags();
            stcSquad* first = gGetSquad();
            const bool set = gCheckGameFlag(8611) != 0;
            gClearGameFlag(8611);
            const bool same = gGetSquad() == first;
            std::_Exit(set && same && gCheckGameFlag(8611) == 0 && first->mMode == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Squad, TheResetClearsTheRecordsAndSetsSquadMode) {
    stcSquad* squad = gGetSquad();
    squad->mLeader[0].classId = 260;
    squad->mLeader[0].inUse = 1;
    squad->mMembers[4].inUse = 1;
    squad->mMembers[4].classId = 270;
    squad->mWorkRecord.classId = 33;
    squad->mEnded = 1;
    squad->mHeader64[2] = 5;
    g_TempCharaRecords[7].classId = 44;
    stcCharaRecord* leaders[1] = {};
    stcCharaRecord* members[kSquadMemberCount] = {};
    EXPECT_EQ(squad->mGetLeaders(leaders, 1), 1);
    // The answer counts the slots written, not the members in use: unused ones such as 3 come back
    // as null.
    EXPECT_EQ(squad->mGetMembers(members, kSquadMemberCount), kSquadMemberCount);
    EXPECT_EQ(members[4], &squad->mMembers[4]);
    EXPECT_EQ(members[3], nullptr);
    gClearGameFlags();
    gSquadReset(squad);
    EXPECT_NE(gCheckGameFlag(8611), 0);
    EXPECT_EQ(squad->mLeader[0].classId, 0);
    EXPECT_EQ(squad->mMembers[4].classId, 0);
    EXPECT_EQ(squad->mWorkRecord.classId, 33);  // not the reset's
    EXPECT_EQ(squad->mEnded, 0);
    EXPECT_EQ(squad->mHeader64[2], 0);
    EXPECT_EQ(g_TempCharaRecords[7].classId, 0);
    EXPECT_EQ(squad->mGetLeaders(leaders, 1), 0);
    // The reset leaves the work record alone, so the 33 is taken out by hand.
    squad->mWorkRecord.classId = 0;
    gClearGameFlags();
}

}  // namespace
