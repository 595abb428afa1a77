// The battle field's values of our own that the game work keeps (the base
// list's squad filter, the ship floor's state, a geo symbol record's geo
// class id) and the values it already held that the battle now reads (the ship battle
// side byte, the map record's permission value) go out with a save and come
// back with its load.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/flows/battle/base_list.h"
#include "game/rt560e/flows/battle/end_tests.h"
#include "game/rt560e/field/unit/geo_class.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/savedata/save_files.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "tests/game/rt560e/rules/savedata/save_folder_fixture.h"

namespace battle_field_values_save_test {

using save_folder_fixture::NewGameWork;

class BattleFieldValuesSave : public save_folder_fixture::SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        mKept = NewGameWork();
        std::memcpy(static_cast<void*>(mKept.get()), &g_GameWork, sizeof g_GameWork);
    }
    void TearDown() override {
        std::memcpy(static_cast<void*>(&g_GameWork), mKept.get(), sizeof g_GameWork);
        SaveFolderTest::TearDown();
    }
    std::unique_ptr<stcGameWork> mKept;
};

TEST_F(BattleFieldValuesSave, TheValuesSurviveASaveAndALoad) {
    g_BaseListSquadFilter = 2;
    gGetMemberIdList(2)[0] = 1234;
    g_ShipFloor.mPrizeCount = 5;
    g_ShipFloor.mCapturedCount = 4;
    g_ShipFloor.mCaptured[3] = 7;
    g_ShipFloor.mBoardingTally = 3;
    g_ShipFloor.mByteTally = 9;
    g_ShipFloor.mStats5222[1] = 123456;
    g_ShipFloor.mSideByte = 1;
    g_ShipFloor.mTurnLimit = -3;
    gShipBattleSide() = 2;
    const int16_t geoClass = 4815;
    std::memcpy(g_GameWork.roster[6].reserve + kRecordGeoClassReserveByte, &geoClass, sizeof geoClass);
    const uint32_t permission = 4;
    std::memcpy(reinterpret_cast<uint8_t*>(&g_GameWork.currentMap) + kMapRecordCaptureValueOffset, &permission,
                sizeof permission);

    stcSaveHeader header{};
    gSnapshotSaveHeader(&header, 4);
    ASSERT_EQ(gWriteSaveSlot(&header, g_GameWork, 4), 0);
    std::memset(static_cast<void*>(&g_GameWork), 0, sizeof g_GameWork);
    ASSERT_EQ(gReadSaveSlot(&g_GameWork, 4), 0);

    EXPECT_EQ(g_BaseListSquadFilter, 2);
    EXPECT_EQ(gGetMemberIdList(2)[0], 1234);
    EXPECT_EQ(g_ShipFloor.mPrizeCount, 5);
    EXPECT_EQ(g_ShipFloor.mCapturedCount, 4);
    EXPECT_EQ(g_ShipFloor.mCaptured[3], 7);
    EXPECT_EQ(g_ShipFloor.mBoardingTally, 3);
    EXPECT_EQ(g_ShipFloor.mByteTally, 9);
    EXPECT_EQ(g_ShipFloor.mStats5222[1], 123456u);
    EXPECT_EQ(g_ShipFloor.mSideByte, 1);
    EXPECT_EQ(g_ShipFloor.mTurnLimit, -3);
    EXPECT_EQ(gShipBattleSide(), 2);
    int16_t geoClassBack = 0;
    std::memcpy(&geoClassBack, g_GameWork.roster[6].reserve + kRecordGeoClassReserveByte, sizeof geoClassBack);
    EXPECT_EQ(geoClassBack, geoClass);
    EXPECT_EQ(gGetMapRecordCaptureValue(g_GameWork.currentMap), permission);
}

}  // namespace battle_field_values_save_test
