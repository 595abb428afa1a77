/*
 * Checks several separate field rules: who spawns behind the map cursor, how the geo object file
 * is loaded and freed, which model numbers a unit uses and which battle commands are blocked. The
 * follower tests swap the spawn call for a recorder and run on a roster of three characters. The
 * geo object tests build a small archive in a temporary folder and look at one row of the 3D
 * manager. The last two tests have no fixture: they write straight into global game state and put
 * it back by hand at their end, so a new step there needs its own clean-up.
 */
#include "game/rt560e/game/character/unit/field_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/wrap/tisk/archive_fixture.h"
#include "tests/game/rt560e/game/table_fixture.h"

using fixtures::MakePlainMember;
using game_test::BoundTable;

namespace {

// ---------------------------------------------------------------- followers

std::vector<uint16_t> g_Spawned;
// The ids are copied because the array belongs to the caller. Each call replaces the recorded
// list, so a test sees the latest spawn only, and no unit is created.
void Spawn(const uint16_t* classIds, stcCharaRecord* const*, int32_t count) {
    g_Spawned.assign(classIds, classIds + count);
}

// Roster: class 20 (number 2), class 50 (number 5), class 1010 (number 101).
// The spawn behind the map cursor is observed.
class Followers : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        gClearGameFlags();
        const uint16_t classes[3] = {20, 50, 1010};
        const int32_t numbers[3] = {2, 5, 101};
        for (int i = 0; i < 3; ++i) {
            g_GameWork.roster[i].mClear();
            g_GameWork.roster[i].classId = classes[i];
            g_GameWork.roster[i].charaNumber = numbers[i];
        }
        g_GameWork.rosterCount = 3;
        // A follower entry of -1 is empty; the entries hold character numbers, not class ids.
        for (int32_t& f : g_GameWork.followers) f = -1;
        g_Spawned.clear();
        // Starts from the current hooks and changes a single entry, so the other field rules keep
        // working as they did.
        mHooks = gFieldRuleHooks();
        mHooks.mSpawnFollowerUnits = Spawn;
        gSetFieldRuleHooks(&mHooks);
    }
    void TearDown() override {
        // Done while mHooks still exists, since the hooks in use were given as a pointer to this
        // member.
        gSetFieldRuleHooks(nullptr);
        for (int i = 0; i < 3; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = 0;
        gClearGameFlags();
        UnitScene::TearDown();
    }
    stcFieldRuleHooks mHooks{};
};

TEST_F(Followers, TheLeaderAndTheListedCharactersSpawn) {
    const struct {
        const char* name;
        int flag;  // set before, 0 none
        // How many follower entries are walked. With 3 the walk passes the empty entry 0 and the
        // unknown 999 in entry 1 and reaches 101 in entry 2, which is class 1010. With 1 it ends
        // after entry 0, and the leader alone spawns.
        int32_t spawnCount;
        std::vector<uint16_t> spawned;
    } cases[] = {
        {"class 20 leads", 0, 3, {20, 1010}},
        {"class 50 leads after flag 1400", 1400, 3, {50, 1010}},
        {"class 50 leads after flag 1300", 1300, 3, {50, 1010}},
        {"the spawn count bounds the walk", 0, 1, {20}},
        {"flag 3413 stops after the release", 3413, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        if (c.flag != 0) gPutGameFlag(c.flag, 1);
        g_GameWork.followers[1] = 999;  // names no roster character
        g_GameWork.followers[2] = 101;
        g_GameWork.followerSpawnCount = c.spawnCount;
        // Needed for the case under flag 3413: if the spawn call is not made, the list of the
        // previous case would still be there.
        g_Spawned.clear();
        gSpawnFieldFollowers();
        EXPECT_EQ(g_Spawned, c.spawned);
    }
}

// The follower units already on the field are released before the spawn,
// with flag 3413 too; the unit they follow stays.
TEST_F(Followers, TheFollowersOnTheFieldAreReleasedFirst) {
    for (const int flag : {0, 3413}) {
        SCOPED_TRACE(flag);
        gClearGameFlags();
        if (flag != 0) gPutGameFlag(flag, 1);
        clsCharacter* leader = Place(0, Record(0, 1010), 1010, 5, 5);
        clsCharacter* follower = Place(1, Record(1, 1010), 1010, 6, 5);
        follower->mStartFollowing(leader, 2.0f, 1.0f, true);
        gSpawnFieldFollowers();
        EXPECT_EQ(follower->mActive, 0);
        EXPECT_FALSE(follower->mHasFollowTarget());
        EXPECT_EQ(leader->mActive, 1);
        // The leader is meant to survive the call, so it is released by hand before the next pass
        // places a unit in slot 0 again.
        leader->mRelease();
        leader->mActive = 0;
    }
}

// Taking 11 out of 10, 11, 12, 13 moves the later numbers down to give 10, 12, 13, -1. The result
// is 1, the place 11 had; a number that is not listed gives kFollowerCount, one past the last
// valid place, and leaves the count alone.
TEST_F(Followers, RemovingANumberClosesTheGap) {
    for (int i = 0; i < 4; ++i) g_GameWork.followers[i] = 10 + i;
    g_GameWork.followerCount = 4;
    stcCharaRecord record;
    record.mClear();
    record.charaNumber = 11;
    EXPECT_EQ(gRemoveFollowerUid(&record), 1);
    EXPECT_EQ(g_GameWork.followers[1], 12);
    EXPECT_EQ(g_GameWork.followers[2], 13);
    EXPECT_EQ(g_GameWork.followers[3], -1);
    EXPECT_EQ(g_GameWork.followers[9], -1);
    EXPECT_EQ(g_GameWork.followerCount, 3);
    EXPECT_EQ(gRemoveFollowerUid(&record), kFollowerCount) << "absent: nothing changes";
    EXPECT_EQ(g_GameWork.followerCount, 3);
}

// ---------------------------------------------------------------- classes of a unit

// ---------------------------------------------------------------- geo object file

// The start pack of a temporary Data folder, open in the file registry as
// the boot leaves it, and a 3D manager without a graphics device.
class GeoObjectFile : public tisktest::ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        // Only the file for mode 2 is packed. The file for mode 1, geo_default.obf, is left out on
        // purpose, because the failure test needs it to be missing.
        writeFile("Data/DATA/START.dat",
                  fixtures::MakeArchive({{"geo_edit_2.obf", fixtures::WriteObf(fixtures::SmallObfSpec())}}));
        // The texture pool is made before the manager and destroyed after it, so it is there for
        // as long as the manager is.
        tovCreateTexturePool();
        mManager = std::make_unique<clsTov3DManager>();
        mManager->mInit(nullptr, 0);
        gClearGeoObjectFile();
    }
    void TearDown() override {
        // The geo object file is given up first, while the manager that holds its row still
        // exists.
        gClearGeoObjectFile();
        mManager.reset();
        // Reset by hand so that no later test finds a pointer to the manager destroyed above.
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        ArchiveTest::TearDown();
    }
    // The row that receives the geo object model. A null modelData means nothing is loaded there.
    const stcObfFile* Row23() const { return mManager->mGetRow(23); }

    std::unique_ptr<clsTov3DManager> mManager;
};

TEST_F(GeoObjectFile, TheEditFileIsLoadedWholeFromTheOpenStartPackAndFreedOnTheWayBack) {
    // The pack has to be open beforehand: selecting a mode does not open it, as the first case of
    // the next test shows.
    ASSERT_TRUE(g_FileRegistry->mGetTovArchive("Data/DATA/START.dat"));
    gSelectGeoObjectFile(2);
    EXPECT_EQ(gGetGeoObjectFileMode(), 2);
    ASSERT_NE(Row23()->modelData, nullptr) << "one call loads the whole file";
    EXPECT_GT(Row23()->modelDataSize, 0u);
    // Going back to mode 0 frees the model, so the row must be empty again and not just unused.
    gSelectGeoObjectFile(0);
    EXPECT_EQ(gGetGeoObjectFileMode(), 0);
    EXPECT_EQ(Row23()->modelData, nullptr);
}

TEST_F(GeoObjectFile, WithoutTheStartPackOrTheFileNothingIsLoadedButTheModeMoves) {
    struct Case {
        const char* what;
        bool packOpen;
        int32_t mode;
        const char* line;
    };
    // The order matters: the first case needs the pack closed, the second opens it, and nothing in
    // the loop closes it again.
    const Case cases[] = {
        {"pack not open", false, 2, "pack \"Data/DATA/START.dat\" is not open"},
        {"file not in the pack", true, 1, "\"geo_default.obf\" could not be loaded"},
    };
    for (const Case& c : cases) {
        if (c.packOpen) {
            ASSERT_TRUE(g_FileRegistry->mGetTovArchive("Data/DATA/START.dat"));
        }
        // Capturing covers just this one call, so the text searched below can only come from this
        // selection.
        testing::internal::CaptureStderr();
        gSelectGeoObjectFile(c.mode);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gGetGeoObjectFileMode(), c.mode) << c.what;
        EXPECT_EQ(Row23()->modelData, nullptr) << c.what;
        EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
        // Returns to mode 0 so that the next case starts from the same state.
        gSelectGeoObjectFile(0);
    }
}

// The list is built in a fixed order: the unit's own model 11, then the link partners' 12 and 13,
// then the merged member's 14.
TEST(UnitClasses, ModelNumbersOfTheUnitItsPartnersAndMembers) {
    // Each class gets a different model number at offset 442, so each output value tells which
    // class it came from.
    BoundTable<clsDataBase<stcCharacterDat>> classes(
        &g_CharacterDat,
        MakePlainMember({fixtures::ClassRow(1010).u16(442, 11).u8(671, 9), fixtures::ClassRow(1020).u16(442, 12),
                         fixtures::ClassRow(1030).u16(442, 13), fixtures::ClassRow(1040).u16(442, 14)}));
    stcCharaRecord& r = g_GameWork.roster[0];
    stcCharaRecord& member = g_GameWork.roster[4];
    r.mClear();
    member.mClear();
    r.classId = 1010;
    // Row 0 is the row of class 1010, the first one in the table above; the two fields have to
    // agree.
    r.classRow = 0;
    member.classId = 1040;
    clsCharacter& unit = g_BattleUnits[40];
    unit.mRecord = &r;
    unit.mClassId = 1010;
    int32_t out[8] = {};
    EXPECT_EQ(gListUnitModelNos(&unit, out, 8), 1);
    EXPECT_EQ(out[0], 11);
    r.linkActive = 4;
    r.linkClassId[0] = 1020;
    r.linkPartner[1] = 3;
    r.linkClassId[1] = 1030;
    r.merge.memberCount = 1;
    // A place in the roster, not a class: entry 4 holds class 1040, whose model is 14.
    r.merge.member[0] = 4;
    ASSERT_EQ(gListUnitModelNos(&unit, out, 8), 4);
    EXPECT_EQ(out[1], 12);
    EXPECT_EQ(out[2], 13);
    EXPECT_EQ(out[3], 14) << "the member's class, not its record number";
    // Four numbers are available but only two fit, so the result is the count written, not the
    // count found.
    EXPECT_EQ(gListUnitModelNos(&unit, out, 2), 2) << "never past the caller's room";
    EXPECT_EQ(gGetUnitClassFormParam(&unit), 9);
    // The unit's own mClassId is still 1010 here, so an empty list shows that the class of the
    // record decides.
    r.classId = 0;
    EXPECT_EQ(gListUnitModelNos(&unit, out, 8), 0);
    unit.mRecord = nullptr;
    unit.mClassId = 0;
    r.mClear();
    member.mClear();
}

// ---------------------------------------------------------------- the battle menu

TEST(BattleMenu, BlockedCommands) {
    gClearGameFlags();
    // Most commands appear with a row on each side of a rule. For example, 10903 is open on map 3
    // and blocked on map 2, and under flag 3434 it is blocked for kind 4 but open for kind 3. A
    // flag of 0 means none is set.
    const struct {
        const char* name;
        uint16_t command;
        uint8_t kind;
        uint8_t mapType;
        int flag;
        int32_t deployable;
        bool blocked;
    } cases[] = {
        {"10903 on map 3", 10903, 0, 3, 0, 1, false},
        {"10903 elsewhere", 10903, 0, 2, 0, 1, true},
        {"10903 of kind 4 under flag 3434", 10903, 4, 3, 3434, 1, true},
        {"10903 of kind 3 under flag 3434", 10903, 3, 3, 3434, 1, false},
        {"10905 on map 5", 10905, 0, 5, 0, 1, false},
        {"10901 under flag 3430", 10901, 0, 3, 3430, 1, true},
        {"13081 on map 7", 13081, 0, 7, 0, 1, true},
        {"13132 under flag 3433", 13132, 0, 2, 3433, 1, true},
        {"13191 with nobody to deploy", 13191, 0, 2, 0, 0, true},
        {"13191 under flag 8611", 13191, 0, 2, 8611, 1, true},
        {"13212 with someone to deploy", 13212, 0, 2, 0, 1, false},
        {"960 under flag 3433", 960, 0, 2, 3433, 1, true},
        {"960 on map 1 with its map word 0", 960, 0, 1, 0, 1, true},
        {"960 on map 2", 960, 0, 2, 0, 1, false},
        {"another command", 1234, 0, 2, 0, 1, false},
    };
    g_MapGimmicks.mStart = stcGimmickPos{30.0f, 30.0f, 1};  // the base panel: special point 0
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags from the previous row would block commands in this one, so each row starts with
        // none.
        gClearGameFlags();
        if (c.flag != 0) gPutGameFlag(c.flag, 1);
        g_GameWork.g_MapType = c.mapType;
        gSetDeployableCount(c.deployable);
        const stcBattleMenuEntry entry{c.command, c.kind};
        EXPECT_EQ(gIsBattleCommandBlocked(&entry), c.blocked);
    }
    // From here on the conditions are ones the rows cannot express. On map 2 command 960 is open,
    // so each single change below is what blocks it.
    g_GameWork.g_MapType = 2;
    g_Station.unit.mActive = 1;
    const stcBattleMenuEntry call{960, 0};
    EXPECT_TRUE(gIsBattleCommandBlocked(&call)) << "960 while the station unit is placed";
    g_Station.unit.mActive = 0;
    EXPECT_FALSE(gIsBattleCommandBlocked(&call));
    g_MapGimmicks.mStart.mPresent = 0;
    EXPECT_TRUE(gIsBattleCommandBlocked(&call)) << "960 on a map without a base panel";
    g_MapGimmicks.mClear();
    // On map 3 without flags command 10901 is open, until the switch below marks it as used.
    g_GameWork.g_MapType = 3;
    const stcBattleMenuEntry reroll{10901, 0};
    EXPECT_FALSE(gIsBattleCommandBlocked(&reroll));
    g_BattleCommandSwitch = 1;
    EXPECT_TRUE(gIsBattleCommandBlocked(&reroll)) << "10901 after its use in this battle";
    g_BattleCommandSwitch = 0;
    // There is no fixture to restore these globals, so later tests depend on these last lines.
    g_GameWork.g_MapType = 0;
    gSetDeployableCount(0);
    gClearGameFlags();
}

}  // namespace
