#include "game/rt560e/game/battle/battle_state.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/game_work_writer.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

class BattleState : public ::testing::Test {
protected:
    void TearDown() override {
        const SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_RevivePermissionCount = 0;
    }
};

struct ReviveCase {
    const char* name;
    uint8_t mapType;
    int32_t flag;  // set, 0 none
    uint16_t mapId;
    int32_t permissions;
    bool allowed;
};

class Revive : public BattleState, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(Revive, FollowsTheMapAndItsPermissions) {
    const ReviveCase& c = GetParam();
    g_GameWork.g_MapType = c.mapType;
    g_GameWork.currentMap.mapId = c.mapId;
    if (c.flag != 0) gPutGameFlag(c.flag, 1);
    g_RevivePermissionCount = c.permissions;
    EXPECT_EQ(gIsReviveAllowed(), c.allowed);
}

const ReviveCase kReviveCases[] = {
    {"PlainMap", 1, 0, 101, 0, true},
    {"MapKind4", 4, 0, 101, 1, false},
    {"MapKind7", 7, 0, 101, 1, false},
    {"Flag3437", 1, 3437, 101, 1, false},
    {"Flag3416", 1, 3416, 101, 1, false},
    {"StoryMapWithoutPermission", 1, 0, 1206, 0, false},
    {"StoryMapWithPermission", 1, 0, 1206, 2, true},
};
INSTANTIATE_TEST_SUITE_P(Maps, Revive, ::testing::ValuesIn(kReviveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleState, ThePartySnapshotGivesTheArmyBackOutsideSquadMode) {
    g_GameWork.roster[3].hp = 40;
    g_GameWork.bag[0].itemId = 11;
    g_GameWork.guests[1].key = 100;
    gSavePartySnapshot();
    g_GameWork.roster[3].hp = 1;
    g_GameWork.bag[0].itemId = 0;
    g_GameWork.guests[1].key = 0;
    gRestorePartySnapshot();
    EXPECT_EQ(g_GameWork.roster[3].hp, 40);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 11);
    EXPECT_EQ(g_GameWork.guests[1].key, 100);

    gPutGameFlag(8611, 1);
    g_GameWork.roster[3].hp = 5;
    gSavePartySnapshot();  // skipped: the snapshot still holds 40
    gRestorePartySnapshot();
    EXPECT_EQ(g_GameWork.roster[3].hp, 5);
    gPutGameFlag(8611, 0);
    gRestorePartySnapshot();
    EXPECT_EQ(g_GameWork.roster[3].hp, 40);
}

struct FacingCase {
    const char* name;
    int32_t x0, z0, x1, z1;
    int32_t angle;
};

class Facing : public BattleState, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(Facing, FollowsTheLargerDistance) {
    const FacingCase& c = GetParam();
    EXPECT_EQ(gGetFacingAngle(c.x0, c.z0, c.x1, c.z1), c.angle);
}

const FacingCase kFacingCases[] = {
    {"EastOfTheTarget", 5, 0, 0, 1, 90},   {"WestOfTheTarget", 0, 1, 5, 0, -90},
    {"NorthOfTheTarget", 0, 5, 1, 0, 0},   {"SouthOfTheTarget", 1, 0, 0, 5, 180},
    {"DiagonalGoesByZ", 3, 3, 0, 0, 0},    {"SameCell", 2, 2, 2, 2, 180},
};
INSTANTIATE_TEST_SUITE_P(Cells, Facing, ::testing::ValuesIn(kFacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
