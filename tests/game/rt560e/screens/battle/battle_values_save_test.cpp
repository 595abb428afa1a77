// The battle's own game-work values and the action bytes of a character
// record go into a save and come back from it: the unlock notices' shown
// indexes, skill 10901's once-per-battle mark and a roster character's
// counter and boost bytes; and the places the battle and the field read
// back: a ship floor's turn limit, a story map's reinforcement points in its
// map record and the followers' saved places.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/rt560e/flows/battle/end_tests.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/follower_positions.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "game/rt560e/screens/battle/battle_notices.h"
#include "game/rt560e/screens/battle/command_services.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "tests/game/rt560e/rules/savedata/save_folder_fixture.h"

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
    g_ShipFloor.mTurnLimit = 6;
    auto* current = reinterpret_cast<uint8_t*>(&g_GameWork.currentMap);
    auto* listed = reinterpret_cast<uint8_t*>(&g_GameWork.mapRecords[7]);
    const uint8_t points[8] = {30, 0, 20, 0, 31, 0, 0, 0};
    std::memcpy(current + 131, points, sizeof points);
    std::memcpy(listed + 131, points, sizeof points);
    gSavedFollowerPositions().mPlaces[4][0] = 150.0f;
    gSavedFollowerPositions().mPlaces[4][1] = -10.0f;
    gSavedFollowerPositions().mPlaces[4][2] = 162.5f;

    stcSaveHeader header{};
    gSnapshotSaveHeader(&header, 4);
    ASSERT_EQ(gWriteSaveSlot(&header, g_GameWork, 4), 0);
    g_UnlockNotices = {};
    g_BattleCommandSwitch = 0;
    bytes = {};
    g_ShipFloor.mTurnLimit = 0;
    std::memset(current + 131, 0, sizeof points);
    std::memset(listed + 131, 0, sizeof points);
    gSavedFollowerPositions() = stcSavedFollowerPositions{};
    ASSERT_EQ(gReadSaveSlot(&g_GameWork, 4), 0);

    EXPECT_EQ(g_UnlockNotices.mCharactersShown, 300);
    EXPECT_EQ(g_UnlockNotices.mClassesShown, 41);
    EXPECT_EQ(g_BattleCommandSwitch, 1);
    const stcRecordActionBytes& loaded = gRecordActionBytes(g_GameWork.roster[3]);
    EXPECT_EQ(loaded.mCounterStat, 4);
    EXPECT_EQ(loaded.mBoostCode, 23);
    EXPECT_EQ(loaded.mRepeatCounter, 99);
    EXPECT_EQ(gRecordActionBytes(g_GameWork.roster[2]).mCounterStat, 0) << "another character keeps its own";
    EXPECT_EQ(g_ShipFloor.mTurnLimit, 6);
    EXPECT_EQ(std::memcmp(current + 131, points, sizeof points), 0) << "the current map's points";
    EXPECT_EQ(std::memcmp(listed + 131, points, sizeof points), 0) << "a listed map's points";
    EXPECT_EQ(gSavedFollowerPositions().mPlaces[4][0], 150.0f);
    EXPECT_EQ(gSavedFollowerPositions().mPlaces[4][1], -10.0f);
    EXPECT_EQ(gSavedFollowerPositions().mPlaces[4][2], 162.5f);

    g_UnlockNotices = {};
    g_BattleCommandSwitch = 0;
    gRecordActionBytes(g_GameWork.roster[3]) = {};
    g_ShipFloor.mTurnLimit = 0;
    std::memset(current + 131, 0, sizeof points);
    std::memset(listed + 131, 0, sizeof points);
    gSavedFollowerPositions() = stcSavedFollowerPositions{};
}

}  // namespace battle_values_save_test
