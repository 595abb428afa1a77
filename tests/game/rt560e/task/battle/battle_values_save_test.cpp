// The battle's own game-work values and the action bytes of a character
// record go into a save and come back from it: the unlock notices' shown
// indexes, skill 10901's once-per-battle mark and a roster character's
// counter and boost bytes.

#include <gtest/gtest.h>

#include <memory>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/savedata/save_files.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "tests/game/rt560e/game/savedata/save_folder_fixture.h"

namespace battle_values_save_test {

class BattleValuesSave : public save_folder_fixture::SaveFolderTest {};

TEST_F(BattleValuesSave, TheBattlesValuesSurviveASaveAndALoad) {
    g_UnlockNotices.mCharactersShown = 300;
    g_UnlockNotices.mClassesShown = 41;
    g_BattleCommandSwitch = 1;
    stcRecordActionBytes& bytes = gRecordActionBytes(g_GameWork.roster[3]);
    bytes.mCounterStat = 4;
    bytes.mBoostCode = 23;
    bytes.mRepeatCounter = 99;

    stcSaveHeader header{};
    gSnapshotSaveHeader(&header, 4);
    ASSERT_EQ(gWriteSaveSlot(&header, g_GameWork, 4), 0);
    g_UnlockNotices = {};
    g_BattleCommandSwitch = 0;
    bytes = {};
    ASSERT_EQ(gReadSaveSlot(&g_GameWork, 4), 0);

    EXPECT_EQ(g_UnlockNotices.mCharactersShown, 300);
    EXPECT_EQ(g_UnlockNotices.mClassesShown, 41);
    EXPECT_EQ(g_BattleCommandSwitch, 1);
    const stcRecordActionBytes& loaded = gRecordActionBytes(g_GameWork.roster[3]);
    EXPECT_EQ(loaded.mCounterStat, 4);
    EXPECT_EQ(loaded.mBoostCode, 23);
    EXPECT_EQ(loaded.mRepeatCounter, 99);
    EXPECT_EQ(gRecordActionBytes(g_GameWork.roster[2]).mCounterStat, 0) << "another character keeps its own";

    g_UnlockNotices = {};
    g_BattleCommandSwitch = 0;
    gRecordActionBytes(g_GameWork.roster[3]) = {};
}

}  // namespace battle_values_save_test
