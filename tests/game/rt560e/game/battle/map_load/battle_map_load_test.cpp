// The battle map set-up over a map archive in a temporary folder, read by the
// real file manager: loads in one call and over frames, the second version
// of a revisited map, packs without terrain, and the units placed from the
// "chr" entry on the unit tests' world.

#include "game/rt560e/task/battle/battle_map_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file/file_mgr.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/event_cells.h"
#include "game/rt560e/game/character/unit/thrown_objects.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/map_backdrop.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/map/mappack/mappack.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/chr_entry_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edited_map_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/game/hexmap/map_part_member.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/map_pack_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/rt560e/game/character/unit/spawn_scene.h"

// The entry layout the packs are written in.
static_assert(sizeof(stcUnitPlacement) == fixtures::kChrRecordSize);
static_assert(sizeof(stcChrEntryHeader) == fixtures::kChrHeaderSize);
// Equal sizes alone would not show two fields that changed places, so the offsets of fields early,
// midway and late in the record are pinned too. A mismatch stops the build instead of feeding
// shifted values to the placement tests.
static_assert(offsetof(stcUnitPlacement, x) == 6 && offsetof(stcUnitPlacement, actor) == 62);
static_assert(offsetof(stcUnitPlacement, equipment) == 128);

namespace {

using fixtures::MapPackEntryBytes;
using fixtures::MapPackEntryName;
using fixtures::UnitPlacementRecord;

constexpr uint16_t kFighter = 1010;

// A terrain of w x h cells, every corner at the height, the cells listed
// blocked.
std::vector<uint8_t> Hex(uint32_t w, uint32_t h, float height,
                         const std::vector<std::pair<int32_t, int32_t>>& blocked = {}) {
    fixtures::HexEntry hex;
    // The resize has to come before the loops: the first fills the corners it made, and the second
    // indexes the attribute grid. Because of the border row and column, blocked cell (9, 9) lands
    // on index 10 * kHexGridRows + 10.
    hex.Resize(w, h);
    for (fixtures::HexCorner& c : hex.corners)
        for (float& v : c.h) v = height;
    // The entry's grids hold the cells from (-1, -1), a row of each x.
    for (const auto& [x, z] : blocked) hex.attr[static_cast<size_t>((x + 1) * kHexGridRows + (z + 1))] = 1;
    return fixtures::MakeHexEntry(hex);
}

// The defaults describe a whole pack of 6 x 5 cells without units, so a test names just what
// matters to it. Switching off withHex or withObf leaves that entry out of the pack altogether,
// which is how the missing-terrain tests get their packs.
struct PackSpec {
    int32_t area, sub;
    uint32_t width = 6, height = 5;
    bool withObf = true, withHex = true;
    std::vector<uint8_t> chr = {};  // empty: no "chr" entry
    std::vector<std::pair<int32_t, int32_t>> blocked = {};
};

// The entries carry the map's number in their names, so the same area and sub have to be used here
// and for the member name. The ground is put at -24, the same y that Fighter gives, so placed
// units stand on it.
std::vector<uint8_t> PackMember(const PackSpec& spec) {
    std::vector<MapPackEntryBytes> entries;
    if (spec.withHex)
        entries.push_back({MapPackEntryName(spec.area, spec.sub, "hex"), Hex(spec.width, spec.height, -24, spec.blocked)});
    if (spec.withObf) entries.push_back({MapPackEntryName(spec.area, spec.sub, "obf"), std::vector<uint8_t>(32, 0)});
    if (!spec.chr.empty()) entries.push_back({MapPackEntryName(spec.area, spec.sub, "chr"), spec.chr});
    return fixtures::MakeMapPackMember(fixtures::MakeMapPackImage(entries));
}

// The area is padded to three digits and the sub number to two: 2 and 1 give map00201.lzs, 500 and
// 3 give map50003.lzs. This is the name the loader has to ask for, so a change on one side alone
// makes the load report a missing pack.
std::string MemberName(int32_t area, int32_t sub) {
    char name[32];
    std::snprintf(name, sizeof name, "map%03d%02d.lzs", area, sub);
    return name;
}

// The record holds world positions, not cells, so the cell is turned into its centre: cell 3 gives
// 42. Loading must turn that back into cell 3, which is what the tests read from mCellX and
// mCellZ. The casts bring the int result of the sum back to the record's 16 bits.
UnitPlacementRecord Fighter(int16_t cx, int16_t cz) {
    UnitPlacementRecord r;
    r.classId = kFighter;
    r.level = 10;
    r.x = static_cast<int16_t>(cx * 12 + 6);
    r.y = -24;
    r.z = static_cast<int16_t>(cz * 12 + 6);
    return r;
}

// Each test gets a running file manager, a new file registry and a temporary folder as current
// folder, and then writes its own archive with Archive. The battle work and the map records are
// global, so they are emptied first: a leftover record with a visit noted could send a load to
// another version of the map.
class BattleMapLoad : public unittest::SpawnScene {
protected:
    void SetUp() override {
        SpawnScene::SetUp();
        const FileInitParams params = {64, 1, 4, 1, nullptr};
        InitFile(&params);
        g_FileRegistry = new clsFileRegistry;
        g_MapBackdropTextureId = 0;
        g_LoadMapAsyncState = 0;
        std::memset(&g_BattleWork, 0, sizeof g_BattleWork);
        g_GameWork.currentMap = stcMapRecord{};
        for (stcMapRecord& r : g_GameWork.mapRecords) r = stcMapRecord{};
    }
    // The order matters: the pack is closed and the terrain reset while the registry and the file
    // manager still exist, then the registry goes, then the file manager, and the base scene last.
    // Level tests change the strength level and the stat boost, so those go back to 0 as well.
    void TearDown() override {
        g_MapPack.mClose();
        g_HexMap.mReset();
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        TermFile();
        for (int32_t flag : {3221, 8611, 1380}) gPutGameFlag(flag, 0);
        g_GameWork.strengthLevel = 0;
        g_GameWork.enemyStatBoost = 0;
        g_GameWork.currentMap = stcMapRecord{};
        for (stcMapRecord& r : g_GameWork.mapRecords) r = stcMapRecord{};
        g_LoadMapAsyncState = 0;
        SpawnScene::TearDown();
    }

    // The path is joined to the temporary folder, which is also the current folder, so mOpen finds
    // the file by its usual relative path. A second call in a test writes the file anew and opens
    // it again. The assertion ends this helper alone, not the test that called it.
    void Archive(const std::vector<PackSpec>& packs) {
        std::vector<fixtures::ArchiveEntryBytes> members;
        for (const PackSpec& p : packs) members.push_back({MemberName(p.area, p.sub), PackMember(p)});
        fixtures::WriteFileBytes(folder.path() / kMapPackArchivePath, fixtures::MakeArchive(members));
        g_MapPack.mOpen();
        ASSERT_TRUE(g_MapPack.mIsOpen());
    }

    // The answers of the stepped set-up, one a frame with the file
    // deliveries between, up to and with the first false.
    static std::vector<bool> StepLoad(int32_t area, int32_t sub, bool withUnits) {
        // UpdateFile runs before each step because the stepped load waits for file deliveries;
        // without it the answers would stay true. The last answer is false when the set-up has
        // ended, whether it worked or failed, so callers check the last answer and then
        // gBattleMapLoadFailed.
        std::vector<bool> answers;
        fixtures::WaitUntil([&] {
            UpdateFile();
            answers.push_back(gLoadBattleMapAsync(area, sub, withUnits));
            return !answers.back();
        });
        return answers;
    }

    // Both numbers start at -1, so a call that fills in nothing cannot be taken for a loaded map.
    static std::pair<int32_t, int32_t> LoadedNumber() {
        int32_t area = -1, sub = -1;
        g_MapPack.mGetMapNumber(&area, &sub);
        return {area, sub};
    }

    static int32_t ActiveUnits() {
        int32_t n = 0;
        for (const clsCharacter& u : g_BattleUnits) n += u.mIsActive() ? 1 : 0;
        return n;
    }

    // Members are built in the order they are declared and destroyed in reverse. The folder must
    // exist before it can become the current one, and the old current folder must be back before
    // this one is removed, so the two lines must not change places.
    fixtures::TempFolder folder;
    fixtures::CurrentFolder current{folder.path()};
};

// ------------------------------------------------------------------ loading

TEST_F(BattleMapLoad, OneCallBuildsTheTerrainAndPlacesTheUnits) {
    // The terrain is 7 x 4 instead of the default 6 x 5, so the size checks show that this pack
    // was read and not a default or a leftover.
    Archive({{.area = 2, .sub = 1, .width = 7, .height = 4, .chr = fixtures::MakeChrEntry({Fighter(1, 1), Fighter(3, 2)})}});
    gLoadBattleMap(2, 1, true);
    EXPECT_FALSE(gBattleMapLoadFailed());
    EXPECT_EQ(LoadedNumber(), std::make_pair(2, 1));
    EXPECT_EQ(g_HexMap.m_width, 7);
    EXPECT_EQ(g_HexMap.m_height, 4);
    EXPECT_EQ(ActiveUnits(), 2);
    EXPECT_EQ(g_MapDrawMode, 0);
}

TEST_F(BattleMapLoad, ARevisitedMapOfTheSixHundredsLoadsItsSecondVersion) {
    Archive({{.area = 6, .sub = 3, .width = 5}, {.area = 6, .sub = 53, .width = 9}});
    // The visit is found by the map number, area * 100 + sub, so 6/3 is 603; the index 4 has no
    // meaning of its own. With value48 at 0 the map itself loads, with 1 the version 50 sub
    // numbers further on, 6/53. The widths 5 and 9 tell which pack the terrain came from.
    stcMapRecord& record = g_GameWork.mapRecords[4];
    record.mapId = 603;
    record.active = 1;
    record.value48 = 0;
    gLoadBattleMap(6, 3, false);
    EXPECT_EQ(LoadedNumber(), std::make_pair(6, 3));
    EXPECT_EQ(g_HexMap.m_width, 5);

    record.value48 = 1;
    gLoadBattleMap(6, 3, false);
    EXPECT_EQ(LoadedNumber(), std::make_pair(6, 53));
    EXPECT_EQ(g_HexMap.m_width, 9);

    // The stepped form has to choose the second version too, since both forms are used to load
    // maps.
    ASSERT_EQ(StepLoad(6, 3, false).back(), false);
    EXPECT_EQ(LoadedNumber(), std::make_pair(6, 53));
}

TEST_F(BattleMapLoad, TheSteppedSetUpAnswersTrueUntilItsLastStepOnce) {
    Archive({{.area = 3, .sub = 2, .width = 8, .height = 6, .chr = fixtures::MakeChrEntry({Fighter(2, 2)})}});
    const std::vector<bool> answers = StepLoad(3, 2, true);
    // The exact number of frames depends on how fast the file arrives, so just a lower bound is
    // checked. What callers rely on is the shape of the answers: true up to the last one, then
    // false once with the step counter back at 0.
    ASSERT_GE(answers.size(), 5u);
    for (size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_TRUE(answers[i]) << i;
    EXPECT_FALSE(answers.back());
    EXPECT_EQ(g_LoadMapAsyncState, 0);
    EXPECT_FALSE(gBattleMapLoadFailed());
    EXPECT_EQ(g_HexMap.m_width, 8);
    EXPECT_EQ(g_HexMap.m_height, 6);
    EXPECT_EQ(ActiveUnits(), 1);
    // A second set-up starts again from the beginning.
    EXPECT_TRUE(gLoadBattleMapAsync(3, 2, true));
    EXPECT_EQ(g_LoadMapAsyncState, 1);
}

// The end-to-end road: the real file manager delivers the pack over frames
// and the map matches what its fixture wrote, corner heights and units.
TEST_F(BattleMapLoad, APackReadOverFramesMatchesItsFixture) {
    UnitPlacementRecord a = Fighter(1, 2), b = Fighter(4, 3);
    b.side = 2;
    b.facing = 1;
    Archive({{.area = 12, .sub = 4, .width = 6, .height = 5, .chr = fixtures::MakeChrEntry({a, b}, fixtures::kCountOfRecords, 1, 9)}});
    ASSERT_FALSE(StepLoad(12, 4, true).back());
    EXPECT_EQ(g_HexMap.m_width, 6);
    EXPECT_EQ(g_HexMap.m_height, 5);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(3, 3).h[0], -24.0f);
    EXPECT_EQ(g_BattleWork.g_ChrHeaderMode, 1);
    EXPECT_EQ(g_BattleWork.g_ChrHeaderParam, 9);
    ASSERT_EQ(ActiveUnits(), 2);
    // The cells are collected and searched because the check does not depend on which unit slot a
    // record was given.
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mIsActive()) cells.push_back({u.mCellX, u.mCellZ});
    EXPECT_NE(std::find(cells.begin(), cells.end(), std::make_pair(1, 2)), cells.end());
    EXPECT_NE(std::find(cells.begin(), cells.end(), std::make_pair(4, 3)), cells.end());
}

struct MissingCase {
    const char* name;
    bool withHex, withObf, inArchive;
};

class MissingTerrain : public BattleMapLoad, public ::testing::WithParamInterface<MissingCase> {};

// The pack may be there without one of its terrain entries, or not be there at all: in the last
// case the archive holds just 9/9, so the search for 4/1 finds nothing. The three must end alike,
// with the failure noted, the pack released, no unit placed even though a "chr" entry was at hand,
// and the map named in the log.
TEST_P(MissingTerrain, ReleasesThePackAndReportsInBothForms) {
    const MissingCase& c = GetParam();
    if (c.inArchive)
        Archive({{.area = 4, .sub = 1, .withObf = c.withObf, .withHex = c.withHex,
                  .chr = fixtures::MakeChrEntry({Fighter(1, 1)})}});
    else
        Archive({{.area = 9, .sub = 9}});
    testing::internal::CaptureStderr();
    gLoadBattleMap(4, 1, true);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gBattleMapLoadFailed());
    EXPECT_FALSE(g_MapPack.mIsLoaded());
    EXPECT_EQ(ActiveUnits(), 0);
    EXPECT_NE(log.find("battle map 4-1"), std::string::npos) << log;

    // Standard error can be captured once at a time, so the first capture was read before this one
    // starts. In the stepped form a failure also ends with false and step 0, just as success does,
    // so gBattleMapLoadFailed is what tells them apart.
    testing::internal::CaptureStderr();
    const std::vector<bool> answers = StepLoad(4, 1, true);
    log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answers.back());
    EXPECT_EQ(g_LoadMapAsyncState, 0);
    EXPECT_TRUE(gBattleMapLoadFailed());
    EXPECT_FALSE(g_MapPack.mIsLoaded());
    EXPECT_EQ(ActiveUnits(), 0);
    EXPECT_NE(log.find("battle map 4-1"), std::string::npos) << log;
}

const MissingCase kMissingCases[] = {
    {"NoObf", true, false, true},
    {"NoHex", false, true, true},
    {"NoPack", true, true, false},
};
INSTANTIATE_TEST_SUITE_P(Packs, MissingTerrain, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbers are exchanged. Before the call the pack is 2/1 and the battle work names 5/2; after
// it the pack is 5/2 and the battle work names 2/1. The unit placed with 2/1 stays on the board,
// because the stage load changes the terrain and places nobody.
TEST_F(BattleMapLoad, TheStageMapReloadsTheTerrainAndKeepsTheUnits) {
    Archive({{.area = 2, .sub = 1, .width = 7, .chr = fixtures::MakeChrEntry({Fighter(1, 1)})},
             {.area = 5, .sub = 2, .width = 11}});
    gLoadBattleMap(2, 1, true);
    ASSERT_EQ(ActiveUnits(), 1);
    g_BattleWork.mapArea = 5;
    g_BattleWork.mapSub = 2;
    gLoadStageBattleMap();
    EXPECT_FALSE(gBattleMapLoadFailed());
    EXPECT_EQ(g_HexMap.m_width, 11);
    EXPECT_EQ(LoadedNumber(), std::make_pair(5, 2));
    // The battle's map number took the pack that was loaded before.
    EXPECT_EQ(g_BattleWork.mapArea, 2);
    EXPECT_EQ(g_BattleWork.mapSub, 1);
    EXPECT_EQ(ActiveUnits(), 1);
}

TEST_F(BattleMapLoad, TheStartKindIsKeptForTheBattleTask) {
    gSetBattleStartKind(3);
    EXPECT_EQ(gGetBattleStartKind(), 3);
    EXPECT_EQ(g_BattleWork.startKind, 3);
}

// Values other than the expected ones are set first, so that the reset has something to undo: two
// flags, the window skin, the direction mode and two thrown objects, one of them far along the
// array.
TEST_F(BattleMapLoad, TheSceneResetTakesEveryUnitOff) {
    Archive({{.area = 2, .sub = 1, .chr = fixtures::MakeChrEntry({Fighter(1, 1), Fighter(2, 1)})}});
    gLoadBattleMap(2, 1, true);
    ASSERT_EQ(ActiveUnits(), 2);
    gPutGameFlag(2550, 1);
    gPutGameFlag(3796, 1);
    gSetWindowSkin(2);
    gSetDirectionInputMode(0);
    g_ThrownObjects[5].mActive = 1;
    g_ThrownObjects[127].mActive = 1;
    gResetBattleScene();
    EXPECT_EQ(g_ThrownObjects[5].mActive, 0);
    EXPECT_EQ(g_ThrownObjects[127].mActive, 0);
    EXPECT_EQ(gGetWindowSkin(), 0);
    EXPECT_EQ(gGetDirectionInputMode(), 1);
    EXPECT_EQ(ActiveUnits(), 0);
    EXPECT_EQ(gCheckGameFlag(2550), 0);
    EXPECT_EQ(gCheckGameFlag(3796), 0);
    // The record pointer is checked in every slot, not just in those that were in use: a unit
    // taken off the board must not keep pointing at a character record.
    for (const clsCharacter& u : g_BattleUnits) EXPECT_EQ(u.mRecord, nullptr);
}

// The lambdas below capture nothing, so the count they raise has to live outside the test. The
// test sets it back to 0 before each run.
int g_LayoutTries = 0;

TEST(RandomFloorTerrain, GivesUpAfterTheTriesAndSaysSo) {
    g_LayoutTries = 0;
    testing::internal::CaptureStderr();
    // The comma expression counts the try and then answers 0, which means no layout. After 200
    // such answers the repeat gives up, returns false and writes the number of tries to the log,
    // so a generator that finds nothing cannot hang the game.
    EXPECT_FALSE(gRepeatRandomLayout([] { return ++g_LayoutTries, 0; }, kRandomLayoutTries));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_LayoutTries, 200);
    EXPECT_NE(log.find("no layout after 200 tries"), std::string::npos) << log;

    g_LayoutTries = 0;
    // The third try answers 1 and the repeat stops right there: a count of 3 shows that no further
    // layout was made over the good one.
    EXPECT_TRUE(gRepeatRandomLayout([] { return ++g_LayoutTries == 3 ? 1 : 0; }, kRandomLayoutTries));
    EXPECT_EQ(g_LayoutTries, 3);
}

TEST_F(BattleMapLoad, ARandomFloorRequestsItsFloorGimmicks) {
    // Flag 3431 is on while both floors are built. Floor 12 requests gimmick 0 alone of those
    // checked; floor 14 requests 2 and 3 and takes request 0 back, so the requests are set anew
    // for a floor and do not pile up.
    gPutGameFlag(3431, 1);
    g_GameWork.randomFloorLevel = 12;
    // The overflow count and flag start above 0 so that the floor build has something to clear.
    g_CaptureOverflowCount = 4;
    g_CaptureOverflowFlag = 1;
    gBuildRandomFloorTerrain();
    EXPECT_EQ(g_MapGimmicks.mFloorRequests[0], 1);
    // The ship floor's capture overflow starts again with the floor.
    EXPECT_EQ(g_CaptureOverflowCount, 0);
    EXPECT_EQ(g_CaptureOverflowFlag, 0);
    g_GameWork.randomFloorLevel = 14;  // a special floor of mode 0
    gBuildRandomFloorTerrain();
    EXPECT_EQ(g_MapGimmicks.mFloorRequests[0], 0);
    EXPECT_EQ(g_MapGimmicks.mFloorRequests[2], 1);
    EXPECT_EQ(g_MapGimmicks.mFloorRequests[3], 1);
    // The flag and the floor level are put back by hand, because the TearDown of this fixture does
    // not touch either of them.
    gPutGameFlag(3431, 0);
    g_GameWork.randomFloorLevel = 0;
}

// ---------------------------------------------------------------- placement

TEST(ChrEntry, TheRecordCountIsHeldToTheCapacityAndTheEntry) {
    // The count in the header is not taken at its word. Of 200 records that are really there 160
    // are used, the capacity. A negative count gives 0. A count of 10 over the bytes of 2 records
    // gives 2. An entry of 15 bytes holds no whole record and gives 0, and so does a null entry
    // whatever size is passed with it.
    const std::vector<uint8_t> announced200 = fixtures::MakeChrEntry(std::vector<UnitPlacementRecord>(200), 200);
    EXPECT_EQ(gChrEntryRecordCount(announced200.data(), static_cast<uint32_t>(announced200.size())), 160);
    const std::vector<uint8_t> negative = fixtures::MakeChrEntry(std::vector<UnitPlacementRecord>(3), -5);
    EXPECT_EQ(gChrEntryRecordCount(negative.data(), static_cast<uint32_t>(negative.size())), 0);
    const std::vector<uint8_t> short10 = fixtures::MakeChrEntry(std::vector<UnitPlacementRecord>(2), 10);
    EXPECT_EQ(gChrEntryRecordCount(short10.data(), static_cast<uint32_t>(short10.size())), 2);
    EXPECT_EQ(gChrEntryRecordCount(short10.data(), 15), 0);
    EXPECT_EQ(gChrEntryRecordCount(nullptr, 400), 0);
}

TEST(ChrEntry, ARecordReadsBackInHostOrder) {
    UnitPlacementRecord r;
    r.classId = 1234;
    r.level = 9000;
    r.facing = 3;
    r.x = 300;
    r.y = -36;
    r.z = 7;
    r.objectNumber = 90;
    r.passives = {11, 12, 13, 14};
    r.magic[15] = 10501;
    r.equipment[3] = {.itemId = 360, .merge = 2, .classId = 110, .level = 77};
    r.actor = 1;
    const std::vector<uint8_t> bytes = fixtures::MakeUnitPlacementRecord(r);
    stcUnitPlacement p;
    // The bytes are copied into a real record instead of being read through a cast pointer, so
    // alignment does not matter. The swap then works in place on that copy. Level 9000 is 0x2328;
    // with its bytes the wrong way round it would read 0x2823, which is 10275.
    std::memcpy(&p, bytes.data(), sizeof p);
    gSwapPlacementRecord(&p);
    EXPECT_EQ(p.classId, 1234);
    EXPECT_EQ(p.level, 9000);
    EXPECT_EQ(p.facing, 3);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, -36);
    EXPECT_EQ(p.z, 7);
    EXPECT_EQ(p.objectNumber, 90);
    // From the arrays a high index is checked: passive 3, magic 15 and equipment 3. A swap loop
    // that stopped early, or a wrong element size, would show there first.
    EXPECT_EQ(p.passives[3], 14);
    EXPECT_EQ(p.magic[15].id, 10501);
    EXPECT_EQ(p.equipment[3].itemId, 360);
    EXPECT_EQ(p.equipment[3].merge, 2);
    EXPECT_EQ(p.equipment[3].classId, 110);
    EXPECT_EQ(p.equipment[3].level, 77);
    EXPECT_EQ(p.actor, 1);
}

struct FilterCase {
    const char* name;
    uint16_t revisitWord;
    int32_t expectedUnits;  // of one record of each filter 0, 1, 2
};

class VersionFilter : public BattleMapLoad, public ::testing::WithParamInterface<FilterCase> {};

// Filter 0 is placed on every visit, 1 on the first and 2 on a later one. The three records stand
// on x 1, 2 and 3, so the cells tell which were taken: 1 and 2 on a first visit, 1 and 3 on a
// return.
TEST_P(VersionFilter, PlacesTheRecordsOfThisVisit) {
    UnitPlacementRecord always = Fighter(1, 1), first = Fighter(2, 1), revisit = Fighter(3, 1);
    first.versionFilter = 1;
    revisit.versionFilter = 2;
    Archive({{.area = 2, .sub = 2, .chr = fixtures::MakeChrEntry({always, first, revisit}, fixtures::kCountOfRecords, 1, 5)}});
    // Here the visit is read from the current map's value48, not from the stored map records that
    // choose the second version of a map in the six hundreds.
    g_GameWork.currentMap.value48 = GetParam().revisitWord;
    gLoadBattleMap(2, 2, true);
    std::vector<int32_t> cellsX;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mIsActive()) cellsX.push_back(u.mCellX);
    // Sorting makes the comparison independent of the unit slots the records were given.
    std::sort(cellsX.begin(), cellsX.end());
    if (GetParam().revisitWord == 0) {
        EXPECT_EQ(cellsX, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(g_BattleWork.g_ChrHeaderMode, 1);
        EXPECT_EQ(g_BattleWork.g_ChrHeaderParam, 5);
    } else {
        EXPECT_EQ(cellsX, (std::vector<int32_t>{1, 3}));
        // The header counts only on a first version.
        EXPECT_EQ(g_BattleWork.g_ChrHeaderMode, 0);
        EXPECT_EQ(g_BattleWork.g_ChrHeaderParam, 0);
    }
}

const FilterCase kFilterCases[] = {{"FirstVisit", 0, 2}, {"Revisit", 1, 2}};
INSTANTIATE_TEST_SUITE_P(Visits, VersionFilter, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleMapLoad, AnActorRecordTakesAPooledActorNotAUnit) {
    // The actor stands on (2, 2) and the plain fighter on (1, 1). The count of 1 shows that the
    // actor took no unit slot, and the cell shows that the unit which remains is the fighter.
    UnitPlacementRecord actor = Fighter(2, 2);
    actor.actor = 1;
    Archive({{.area = 2, .sub = 3, .chr = fixtures::MakeChrEntry({actor, Fighter(1, 1)})}});
    gLoadBattleMap(2, 3, true);
    EXPECT_EQ(ActiveUnits(), 1);
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mIsActive()) {
            EXPECT_EQ(u.mCellX, 1);
        }
}

TEST_F(BattleMapLoad, AnAnnouncedCountPastTheCapacityPlacesWhatTheEntryHolds) {
    // 200 announced, 3 written: the pack's bytes are never read past.
    Archive({{.area = 2, .sub = 4, .chr = fixtures::MakeChrEntry({Fighter(1, 1), Fighter(2, 1), Fighter(3, 1)}, 200)}});
    gLoadBattleMap(2, 4, true);
    EXPECT_EQ(ActiveUnits(), 3);
    // The negative count places nobody, and the three units of the first load must be gone as
    // well: a load with units begins with an empty board instead of adding to the one before.
    Archive({{.area = 2, .sub = 4, .chr = fixtures::MakeChrEntry({Fighter(1, 1), Fighter(2, 1)}, -5)}});
    gLoadBattleMap(2, 4, true);
    EXPECT_EQ(ActiveUnits(), 0);
}

// The three records change one thing at a time: an object with a number past the limit, an object
// with a number below it, and a fighter with the same number 90. The fighter's class 1010 is in
// group 10, so its number and its variant are ignored.
TEST_F(BattleMapLoad, AnEditorObjectNumberFrom81OnIsKeptAs82AndItsVariantShows) {
    // Class group 48 (classes 4800..4899) are the editor's placed objects.
    UnitPlacementRecord object90 = Fighter(1, 1), object50 = Fighter(2, 1), fighter90 = Fighter(3, 1);
    object90.classId = 4820;
    object90.objectNumber = 90;
    object90.objectVariant = 3;
    object90.stateParam = 5;
    object50.classId = 4820;
    object50.objectNumber = 50;
    object50.objectVariant = 1;
    fighter90.objectNumber = 90;
    fighter90.objectVariant = 3;
    Archive({{.area = 2, .sub = 6, .chr = fixtures::MakeChrEntry({object90, object50, fighter90})}});
    gLoadBattleMap(2, 6, true);
    ASSERT_EQ(ActiveUnits(), 3);
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        // The cell tells the records apart: x 1 is object 90, held to 82; x 2 is object 50, kept
        // as it is; x 3 is the fighter, which gets 0.
        const int32_t expected = u.mCellX == 1 ? 82 : u.mCellX == 2 ? 50 : 0;
        EXPECT_EQ(u.mPlacement.editorObject, expected) << u.mCellX;
        // An object's 2D animation shows its variant (stored less one) at
        // once; a fighter keeps no variant.
        ASSERT_TRUE(u.mHas2DAnimation());
        EXPECT_EQ(u.mPose, u.mCellX == 1 ? 2 : 0) << u.mCellX;
        // The variant is stored less one: 3 becomes 2 and 1 becomes 0. A fighter answers -1, which
        // keeps it apart from an object showing its first variant.
        EXPECT_EQ(u.mGetObjectVariant(), u.mCellX == 1 ? 2 : u.mCellX == 2 ? 0 : -1) << u.mCellX;
    }
}

// An equipment entry that names a class makes a unit of that class and
// absorbs it into the placed fighter: the made unit leaves the board, the
// fighter is merged with the absorption noted, and no item is made.
TEST_F(BattleMapLoad, AnEquipmentEntryWithAClassIsAbsorbedIntoTheFighter) {
    UnitPlacementRecord carrier = Fighter(1, 1);
    // An item id is given together with the class on purpose: the class decides, and the check at
    // the end finds item id 0 in the carrier's first equipment slot.
    carrier.equipment[0] = {.itemId = 1, .merge = 0, .classId = kFighter, .level = 5};
    Archive({{.area = 2, .sub = 7, .chr = fixtures::MakeChrEntry({carrier, Fighter(3, 1)})}});
    gLoadBattleMap(2, 7, true);
    // Three units are made: the two placed fighters and the one from the equipment entry. The last
    // is absorbed, which leaves two on the board.
    ASSERT_EQ(ActiveUnits(), 2) << "the absorbed unit left the board";
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        ASSERT_NE(u.mRecord, nullptr);
        const bool absorbing = u.mCellX == 1;
        EXPECT_EQ(u.mPlacement.absorbedUnit, absorbing ? 1 : 0) << u.mCellX;
        EXPECT_EQ(u.mRecord->merge.memberCount, absorbing ? 1 : 0) << u.mCellX;
        EXPECT_EQ(u.mRecord->equip[0].itemId, 0) << "a class entry gives no item";
    }
}

// The given level is held to 0 to 99 before it is stored: 140 gives 99 and -3 gives 0. The
// experience is set to match the level, so the two do not disagree afterwards. Entry 3 lies past
// magicCount and keeps its 5 in each case.
TEST(PlacementSkillLevel, EveryKnownMagicTakesTheRecordsLevelHeldToNinetyNine) {
    stcCharaRecord r{};
    r.magicCount = 3;
    r.magicLevel[3] = 5;  // past the count: not a known magic
    const struct {
        int32_t given, level;
    } cases[] = {{7, 7}, {140, 99}, {-3, 0}};
    for (const auto& c : cases) {
        gApplyPlacementSkillLevel(&r, c.given);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r.magicLevel[i], c.level) << c.given;
            EXPECT_EQ(r.magicExp[i], gMagicExpForLevel(c.level)) << c.given;
        }
        EXPECT_EQ(r.magicLevel[3], 5);
    }
    // A null record is accepted and nothing happens; the line passes simply by returning.
    gApplyPlacementSkillLevel(nullptr, 5);
}

TEST_F(BattleMapLoad, PlacedMagicIsGrantedByItsLearnedIdWithItsTableLevel) {
    std::vector<uint16_t> thresholds(32, 0);
    thresholds[0] = 5;
    thresholds[1] = 20;
    std::vector<uint8_t> table = fixtures::MakeMagicLevelTable(thresholds, {{300, {4, 3}}});
    ASSERT_TRUE(gBindDataBase(&g_MagicLevelDataBase, table.data(), table.size(), "test member"));
    // The fighter's class grants four magic slots for this test.
    uint8_t* grantedCapacity = nullptr;
    // The class id is compared byte by byte, low byte first: 1010 is 0x3F2, so the row must hold
    // F2 and then 03. The capacity byte found this way belongs to the table the placement code
    // reads, so changing it changes what the fighter's class grants.
    for (int32_t k = 0; k < g_CharacterDat.mCount; ++k) {
        uint8_t* row = g_CharacterDat.mRows[k].mBytes;
        if (row[kCharDatClassId] == (kFighter & 0xFF) && row[kCharDatClassId + 1] == (kFighter >> 8))
            grantedCapacity = row + kClassRowGrantedCapacity;
    }
    ASSERT_NE(grantedCapacity, nullptr);
    *grantedCapacity = 4;
    UnitPlacementRecord fighter = Fighter(1, 1);
    fighter.magic[0] = 300;
    // The record's own skill level is set far from the expected result. The granted magic still
    // gets 4 from the table row, so this level, held to 99, does not reach granted magic.
    fighter.skillLevel = 140;
    Archive({{.area = 2, .sub = 7, .chr = fixtures::MakeChrEntry({fighter})}});
    gLoadBattleMap(2, 7, true);
    const clsCharacter* unit = nullptr;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mIsActive()) unit = &u;
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->mRecord, nullptr);
    const stcCharaRecord& r = *unit->mRecord;
    // The slot is looked up with the skill id 300, while the slot itself holds the learned id that
    // gLearnIdFromSkillId gives for it. Comparing classMagic with 300 directly would mix up the
    // two kinds of id.
    const int32_t slot = r.mFindGrantedMagicSlot(300);
    ASSERT_GE(slot, 0) << "granted by its learned-skill id";
    EXPECT_EQ(r.classMagic[slot], gLearnIdFromSkillId(300));
    // Level 10 reaches the second threshold (20): the row's first byte.
    EXPECT_EQ(r.classMagicLevel[slot], 4);
    *grantedCapacity = 0;
    // The table binding is global, so it is cleared here before other tests look up magic levels.
    g_MagicLevelDataBase.mClear();
}

TEST_F(BattleMapLoad, MapFortyThousandTwentyGivesAnEventCellAHabitForTheExploredItem) {
    const std::vector<uint8_t> entry = fixtures::MakeChrEntry({Fighter(1, 1)});
    // The two maps get the same event cell, the same item and the same entry, so the map number
    // alone makes the difference. On 40020 the habit goes from -1, none, to 0; on 40021 it stays
    // -1.
    for (uint16_t map : {40020, 40021}) {
        gClearEventCells();
        g_EventCells[0].kind = 5;
        g_EventCells[0].habit = -1;
        g_EventCellCount = 1;
        g_GameWork.currentMap.mapId = map;
        g_GameWork.g_ItemWorldItem.habitSlots = 2;
        gPlaceChrEntry(entry.data(), static_cast<uint32_t>(entry.size()));
        // Without habit rows the draw gives habit 0.
        EXPECT_EQ(g_EventCells[0].habit, map == 40020 ? 0 : -1) << map;
        // gPlaceChrEntry is called directly here, without a map load around it, so the units are
        // released by hand and the next pass places its fighter on an empty board.
        for (clsCharacter& u : g_BattleUnits) u.mRelease();
    }
    // An item without a free habit slot gives none.
    g_EventCells[0].habit = -1;
    g_GameWork.currentMap.mapId = 40020;
    g_GameWork.g_ItemWorldItem.habitSlots = 0;
    gPlaceChrEntry(entry.data(), static_cast<uint32_t>(entry.size()));
    EXPECT_EQ(g_EventCells[0].habit, -1);
    gClearEventCells();
    g_GameWork.g_ItemWorldItem = stcItemWork{};
}

TEST_F(BattleMapLoad, AMapWithoutUnitRecordsAnswersOne) {
    Archive({{.area = 2, .sub = 5}});
    // The map is loaded without units and the placement is then called by itself. Its pack has no
    // "chr" entry, and that is not a failure: the answer is 1 and no unit is active.
    gLoadBattleMap(2, 5, false);
    EXPECT_EQ(gPlaceChrUnits(), 1);
    EXPECT_EQ(ActiveUnits(), 0);
}

struct LevelCase {
    const char* name;
    bool flag3221;
    int8_t difficulty;
    int32_t classId, level;
    int32_t excess;
};

class PlacementLevel : public BattleMapLoad, public ::testing::WithParamInterface<LevelCase> {};

// The level that was asked for comes back unchanged in every case, and what lies past the top goes
// into enemyStatBoost. With a level of 9000 the excess of 4407 puts the top at 4593 for this
// difficulty. Class 5405 gets twice that, 8814.
TEST_P(PlacementLevel, KeepsTheLevelsPastTheTopAsExcess) {
    const LevelCase& c = GetParam();
    gPutGameFlag(3221, c.flag3221 ? 1 : 0);
    g_GameWork.strengthLevel = static_cast<uint8_t>(c.difficulty);
    // 77 is none of the expected values, so the cases with 0 show that the call writes the boost
    // even when there is no excess. A boost left from an earlier unit would otherwise stay in
    // force.
    g_GameWork.enemyStatBoost = 77;
    EXPECT_EQ(gPlacementLevel(c.classId, c.level), c.level);
    EXPECT_EQ(g_GameWork.enemyStatBoost, c.excess);
}

const LevelCase kLevelCases[] = {
    {"Flag3221Difficulty3Level9000", true, 3, 1010, 9000, 4407},
    {"Class5405Doubles", true, 3, 5405, 9000, 8814},
    {"BelowTheTop", true, 3, 1010, 100, 0},
    {"WithoutTheFlag", false, 3, 1010, 9000, 0},
};
INSTANTIATE_TEST_SUITE_P(Levels, PlacementLevel, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleMapLoad, TheSpecialLevelModesTakeTheExtraModesLevel) {
    const stcExtraModeBonuses saved = g_ExtraModeBonuses;
    // The step is set to 400, which makes the sum easy to read: class 1010 goes from 100 to 500
    // and class 370 keeps its 100. The bonuses are global, so the saved copy goes back at the end.
    g_ExtraModeBonuses.mFlag1380 = 400;
    gPutGameFlag(1380, 1);
    // Flag 1380 adds its step to every class but the two it leaves alone.
    EXPECT_EQ(gPlacementLevel(1010, 100), 500);
    EXPECT_EQ(gPlacementLevel(370, 100), 100);
    gPutGameFlag(1380, 0);
    g_ExtraModeBonuses = saved;
}

// -------------------------------------------------------------- edited maps

std::vector<uint8_t> CharaBytes(uint16_t classId, int16_t level) {
    fixtures::SavedRecordBytes chara(fixtures::SavedRecord::kChara);
    chara.set("classId", classId).set("level", level).set("inUse", 1).set("hp", 50);
    return chara.bytes();
}

// ------------------------------------------------------- the map editor's load

// The editor's loader: a pack lacking "hex" or "obf" (or none at all)
// leaves the terrain empty and the pack released; a whole pack stands
// loaded with its part slots free; map 500/1 moves its five models.
TEST_F(BattleMapLoad, TheMapEditorLoadsAGameMapOrLeavesTheTerrainEmpty) {
    Archive({{.area = 3, .sub = 1, .width = 7, .height = 4},
             {.area = 3, .sub = 2, .withHex = false},
             {.area = 3, .sub = 3, .withObf = false},
             {.area = 500, .sub = 1, .width = 20, .height = 20}});
    const struct {
        const char* name;
        int32_t area, sub;
        int32_t loaded, width;
    } cases[] = {
        {"a whole pack", 3, 1, 1, 7},
        {"no \"hex\"", 3, 2, 0, -1},
        {"no \"obf\"", 3, 3, 0, -1},
        {"no pack", 3, 4, 0, -1},
        {"map 500/1", 500, 1, 1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers are put in before each case: a used part slot, a mesh count and a moved ground
        // model. The slot and the count must be cleared even when the load fails, or the editor
        // would go on with parts of the map it had before.
        g_HexMap.m_partSlots[5].record = 4;
        g_HexMap.m_partMeshCount = 3;
        g_HexMap.m_groundModel.mPosition[1] = 7.0f;
        EXPECT_EQ(gMapEditLoadMap(nullptr, c.area, c.sub, 0), c.loaded);
        // An empty terrain has width -1, so a failed load cannot be taken for the 7-wide map of
        // the case before.
        EXPECT_EQ(g_HexMap.m_width, c.width);
        EXPECT_EQ(g_MapPack.mIsLoaded(), c.loaded == 1);
        EXPECT_EQ(g_HexMap.m_partSlots[5].record, -1);
        EXPECT_EQ(g_HexMap.m_partMeshCount, 0);
        if (c.area == 500) {
            for (const C_TovModel* model : {&g_HexMap.m_groundModel, &g_HexMap.m_sideModels[0], &g_HexMap.m_sideModels[3]}) {
                EXPECT_FLOAT_EQ(model->mPosition[0], 0.0f);
                EXPECT_FLOAT_EQ(model->mPosition[1], -35.94f);
                EXPECT_FLOAT_EQ(model->mPosition[2], -240.0f);
            }
        } else {
            EXPECT_NE(g_HexMap.m_groundModel.mPosition[1], -35.94f);
        }
    }
}

// The game map under a stored slot: a map built from parts stands on
// 500/3 once flag 3797 is set, else on 500/2; any other its own map.
TEST(MapEditStoredTerrain, AMapOfPartsStandsOnMapFiveHundred) {
    // Of these maps 1801 is the one built from parts, so it does not go to 18/1 but to the base
    // map, and the flag chooses which. Other numbers split into hundreds and rest: 1203 is 12/3
    // and 101 is 1/1. 1203 runs with the flag set to show that the flag does not touch such maps.
    const struct {
        uint32_t mapId;
        bool flag;
        int32_t area, sub;
    } cases[] = {{1801, false, 500, 2}, {1801, true, 500, 3}, {1203, true, 12, 3}, {101, false, 1, 1}};
    for (const auto& c : cases) {
        gPutGameFlag(3797, c.flag ? 1 : 0);
        int32_t area = -1, sub = -1;
        gMapEditStoredTerrainMap(c.mapId, &area, &sub);
        EXPECT_EQ(area, c.area) << c.mapId;
        EXPECT_EQ(sub, c.sub) << c.mapId;
    }
    gPutGameFlag(3797, 0);
}

// Nothing is copied: the pointer looks into the vector's own bytes. The vector must therefore
// outlive it and must not be resized meanwhile, which is why the tests keep the bytes in a named
// variable instead of passing a temporary.
const stcEditedMap* AsEditedMap(const std::vector<uint8_t>& bytes) {
    static_assert(sizeof(stcEditedMap) == fixtures::kEditedMapSize);
    return reinterpret_cast<const stcEditedMap*>(bytes.data());
}

TEST(EditedMapCounts, AreHeldToTheirArrays) {
    fixtures::EditedMapRecord r;
    // Claimed counts past the arrays come back as the array sizes: 64 parts, 32 objects, 15
    // characters, 50 geo symbols and 512 panels. The placement loops run up to these counts, so an
    // unlimited one would read past the stored record.
    r.partCount = 300;
    r.objectCount = 99;
    r.characterCount = 200;
    r.geoSymbolCount = 255;
    r.panelCount = 9999;
    const std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(r);
    const stcEditedMapCounts counts = gGetEditedMapCounts(AsEditedMap(bytes));
    EXPECT_EQ(counts.parts, 64);
    EXPECT_EQ(counts.objects, 32);
    EXPECT_EQ(counts.characters, 15);
    EXPECT_EQ(counts.geoSymbols, 50);
    EXPECT_EQ(counts.geoPanels, 512);

    r.partCount = r.objectCount = r.characterCount = r.geoSymbolCount = r.panelCount = -1;
    // With -1 in the counts the result matches what the lists hold: no parts, no characters and
    // three panels.
    r.panels.resize(3);
    const std::vector<uint8_t> small = fixtures::MakeEditedMapRecord(r);
    const stcEditedMapCounts none = gGetEditedMapCounts(AsEditedMap(small));
    EXPECT_EQ(none.parts, 0);
    EXPECT_EQ(none.characters, 0);
    EXPECT_EQ(none.geoPanels, 3);
}

TEST_F(BattleMapLoad, AnEditedMapPlacesItsCharactersGeoSymbolsAndPanels) {
    fixtures::EditedMapRecord r;
    // The four things to place stand on four different x, 2, 5, 7 and 8, because the checks below
    // tell the units apart by mCellX alone. The levels 10 and 30 give a mean of 20, which the geo
    // symbols are measured by.
    r.characters.push_back({.record = CharaBytes(kFighter, 10), .cx = 2, .y = -24, .cz = 3, .status = 13, .facing = 90});
    r.characters.push_back({.record = CharaBytes(kFighter, 30), .cx = 5, .y = -24, .cz = 3, .status = 3, .facing = 180});
    r.geoSymbols.push_back({.cx = 7, .cz = 7, .y = -24, .code = 5});
    // The larger code carries more than a number. A plain 5 gives class 4810 with object 5, while
    // 10205 gives class 4811 with object 5 and a state parameter of 2.
    r.geoSymbols.push_back({.cx = 8, .cz = 7, .y = -24, .code = 10205});
    r.panels.push_back({.cx = 1, .cz = 1, .colour = 3});
    r.panels.push_back({.cx = 2, .cz = 1, .colour = 5});
    r.layoutByte = 10;  // layout kind 0, geo symbols at 50 % of the mean level
    // The leader is an index into the characters counted from 0, so 1 means the second one, on x
    // 5. That one alone gets the start flag.
    r.leader = 1;
    r.markers[0] = {4, 4, 1};
    // Counts claimed past what the lists hold read zeroed entries only.
    r.characterCount = 2;
    const std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(r);
    gPlaceEditedMapUnits(AsEditedMap(bytes));

    ASSERT_EQ(ActiveUnits(), 4);
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        ASSERT_NE(u.mRecord, nullptr);
        if (u.mCellX == 2) {
            EXPECT_EQ(u.mFacing, 90);
            EXPECT_EQ(u.mPlacement.startFlag, 0);
            EXPECT_EQ(u.mAiType, 13);  // the status the editor set
            EXPECT_EQ(u.mSide, 1);
        } else if (u.mCellX == 5) {
            EXPECT_EQ(u.mPlacement.startFlag, 1);  // the leader
            EXPECT_EQ(u.mAiType, 3);
        } else if (u.mCellX == 7) {
            EXPECT_EQ(u.mRecord->classId, 4810);
            // Half of the mean level: (10 + 30) / 2 is 20, and 50 % of that is 10.
            EXPECT_EQ(u.mRecord->level, 10);
            EXPECT_EQ(u.mPlacement.editorObject, 5);
            EXPECT_EQ(u.mPlacement.panelValue, 4700000);
            EXPECT_EQ(u.mPlacement.panelWord, 3);
        } else {
            EXPECT_EQ(u.mCellX, 8);
            EXPECT_EQ(u.mRecord->classId, 4811);
            EXPECT_EQ(u.mStateKind1, 8);
            EXPECT_EQ(u.mStateParam, 2);
            EXPECT_EQ(u.mPlacement.editorObject, 5);
        }
    }
    // The panels are no units. Each becomes a cell marker with its colour as the value, so they do
    // not count among the four units above.
    EXPECT_EQ(gGetCellMarker(1, 1), 3);
    EXPECT_EQ(gGetCellMarker(2, 1), 5);
}

// A character the editor made a link type (13, 14, 18) learns the link
// skill with its learned id 10911, a lift type (15, 16, 17, 21) the lift
// skill 10915; any other type learns neither.
TEST_F(BattleMapLoad, AnEditedMapsLinkAndLiftCharactersLearnTheirSkills) {
    const struct {
        int8_t status;
        bool link, lift;
    } cases[] = {{13, true, false}, {14, true, false}, {18, true, false}, {15, false, true},
                 {17, false, true}, {21, false, true}, {3, false, false}, {2, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        // Units of the case before are switched off first. Each case puts its fighter on x 2, and
        // the search below would otherwise also match an older one that had learned another skill.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        fixtures::EditedMapRecord r;
        fixtures::SavedRecordBytes chara(fixtures::SavedRecord::kChara);
        // The saved character is given four class magic slots so that a learned skill has a place
        // to go.
        chara.set("classId", kFighter).set("level", 10).set("inUse", 1).set("hp", 50).set("classMagicSlots", 4);
        r.characters.push_back({.record = chara.bytes(), .cx = 2, .y = -24, .cz = 3, .status = c.status});
        r.characterCount = 1;
        const std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(r);
        gPlaceEditedMapUnits(AsEditedMap(bytes));
        const clsCharacter* fighter = nullptr;
        for (const clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive() && u.mCellX == 2) fighter = &u;
        }
        ASSERT_NE(fighter, nullptr);
        // Both skills are looked up in every case, so a link type that also learned the lift skill
        // would fail, and the other way round. A negative answer means that the skill is not
        // there.
        EXPECT_EQ(gFindSkillId(1, 0, fighter->mRecord, 10911) >= 0, c.link);
        EXPECT_EQ(gFindSkillId(1, 0, fighter->mRecord, 10915) >= 0, c.lift);
    }
}

// The panel is the same as in the test that does show it, colour 3 on (1, 1). The layout byte is
// what differs: 10 there is kind 0, while 1 here is kind 1, and the cell stays without a marker.
TEST_F(BattleMapLoad, AnEditedMapOfLayoutKindOneShowsNoPanels) {
    fixtures::EditedMapRecord r;
    r.panels.push_back({.cx = 1, .cz = 1, .colour = 3});
    r.layoutByte = 1;
    const std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(r);
    gPlaceEditedMapUnits(AsEditedMap(bytes));
    EXPECT_EQ(gGetCellMarker(1, 1), kCellMarkerNone);
}

// The stored parts are placed into slots 0, 1, ... as the map editor
// places them (the second overlaps the first and is refused, yet keeps its
// slot, its top and its rotation), their terrain stamped, and the meshes of
// all of them rebuilt.
TEST_F(BattleMapLoad, AnEditedMapPlacesItsStoredParts) {
    fixtures::CubePak pak;
    pak.parts = {fixtures::FlatMapPart(41, 0, 2, 3), fixtures::FlatMapPart(42, 0, 1, 1)};
    ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
    parttest::PartTables tables({fixtures::PartTableRow(41, 0), fixtures::PartTableRow(42, 0)}, {});
    std::vector<fixtures::RowBytes> rows;
    // The keys are listed in reverse on purpose, so that a row number and a part number are not
    // the same: row 1 leads to part 41, the first one read, and row 0 to part 42, the second.
    // Using one in place of the other would put down the wrong part.
    for (uint16_t key : {42, 41}) {
        fixtures::RowBytes row(74);
        row.u16(2, key);
        rows.push_back(row);
    }
    std::vector<uint8_t> categories = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat"));
    // The slots are freed before the build, so parts of an earlier test do not get in the way of
    // the overlap check.
    g_HexMap.mResetPartSlots();

    fixtures::EditedMapRecord r;
    // Part 41 is 2 wide and 3 deep. Turned by 90 it takes three cells along x and two along z: x 4
    // to 6 and z 5 to 6, so its ends are 7 and 7. The second part, on (5, 5), falls inside that
    // area. The third, on (10, 10), is clear of it.
    r.parts.push_back({.cx = 4, .height = 24, .cz = 5, .row = 1, .rotation = 90});
    r.parts.push_back({.cx = 5, .height = 0, .cz = 5, .row = 0, .rotation = 0});
    r.parts.push_back({.cx = 10, .height = 12, .cz = 10, .row = 0, .rotation = 0});
    const std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(r);
    gBuildEditedMapTerrain(AsEditedMap(bytes));

    // The count is 3 although one part was refused, because meshes follow the slots and the
    // refused part keeps its slot.
    EXPECT_EQ(g_HexMap.m_partMeshCount, 3);
    const stcMapPartSlot& turned = g_HexMap.m_partSlots[0];
    EXPECT_EQ(turned.firstX, 4);
    EXPECT_EQ(turned.endX, 7) << "turned: its depth along x";
    EXPECT_EQ(turned.endZ, 7);
    EXPECT_EQ(turned.step, 36);
    EXPECT_EQ(turned.rotation, 90);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(4, 5).h[0], 12.0f);
    EXPECT_EQ(g_HexMap.m_partSlots[1].record, -1) << "refused over the first";
    // The top is the stored height plus 12: 24 gives 36 for the first part, and 0 gives 12 here.
    // It is set even for the refused part, whose record stays -1.
    EXPECT_EQ(g_HexMap.m_partSlots[1].step, 12);
    EXPECT_EQ(g_HexMap.m_partSlots[2].firstX, 10);
    EXPECT_EQ(g_HexMap.m_partSlots[2].record, 1);
    // The mesh stands at the start of its cell, 10 * 12 = 120, moved by 0.1, and not at the cell's
    // centre as units do.
    EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[2].mPosition[0], 120.1f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(g_HexMap.m_partMeshes[i].mTextures, &g_HexMap.m_partTextures[29][0])
            << "mesh " << i << " takes the texture of map texture id 358";

    g_MapEditCategoryData.mClear();
    g_HexMap.mReleasePartTextures();
}

// The part meshes take the texture entry of the record's map texture id:
// two ids to a set, the odd one on entry 2. An id outside the part texture
// table leaves them bare rather than pointing past it.
TEST_F(BattleMapLoad, AnEditedMapsPartsTakeTheTextureOfItsMapTextureId) {
    fixtures::CubePak pak;
    pak.parts = {fixtures::FlatMapPart(41, 0, 2, 3)};
    ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
    parttest::PartTables tables({fixtures::PartTableRow(41, 0)}, {});
    fixtures::RowBytes row(74);
    row.u16(2, 41);
    std::vector<uint8_t> categories = fixtures::MakePlainMember({row});
    ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat"));
    // The set is (id - 300) / 2 and an odd id takes entry 2: 359 gives 59 / 2 = 29 with a rest,
    // and 363 gives set 31. 364 would be set 32, past the table. 299 needs a check of its own,
    // because -1 / 2 is 0 in C++ and would pass for set 0.
    const struct {
        uint16_t id;
        int32_t set, entry;  // -1: no texture
    } cases[] = {{358, 29, 0}, {359, 29, 2}, {300, 0, 0}, {363, 31, 2}, {364, -1, -1}, {299, -1, -1},
                 {0, -1, -1},  {65535, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The slots are freed in each case, since the part goes to the same cell every time and
        // would be refused over the one from the case before.
        g_HexMap.mResetPartSlots();
        fixtures::EditedMapRecord r;
        r.parts.push_back({.cx = 4, .height = 0, .cz = 5, .row = 0, .rotation = 0});
        r.textureId = c.id;
        const std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(r);
        gBuildEditedMapTerrain(AsEditedMap(bytes));
        ASSERT_EQ(g_HexMap.m_partMeshCount, 1);
        EXPECT_EQ(g_HexMap.m_partMeshes[0].mTextures,
                  c.set < 0 ? nullptr : &g_HexMap.m_partTextures[c.set][c.entry]);
    }
    g_MapEditCategoryData.mClear();
    g_HexMap.mReleasePartTextures();
}

// No archive is written in this test, so the 20 x 20 size comes from the builder itself and not
// from a pack. The build also places the stored character, which the unit count shows.
TEST_F(BattleMapLoad, AnEditedMapTerrainIsTwentyCellsSquare) {
    fixtures::EditedMapRecord r;
    r.characters.push_back({.record = CharaBytes(kFighter, 10), .cx = 2, .y = -24, .cz = 3});
    const std::vector<uint8_t> bytes = fixtures::MakeEditedMapRecord(r);
    gBuildEditedMapTerrain(AsEditedMap(bytes));
    EXPECT_EQ(g_HexMap.m_width, 20);
    EXPECT_EQ(g_HexMap.m_height, 20);
    EXPECT_EQ(ActiveUnits(), 1);
}

// A whole-map town: battle set-up puts its stored map on the terrain (map
// number x 100 + sub number), and the town editor's ground clearing loads
// the plain base map 500 (sub 2, or 3 once game flag 3797 is set) while its
// part entries stay.
TEST_F(BattleMapLoad, AWholeMapTownLoadsItsStoredMapAndClearsToTheBaseMap) {
    // The archive holds 500/2 but not 500/3, so the last step of this test can tell which of the
    // two base maps was asked for.
    Archive({{.area = 12, .sub = 3, .width = 9, .height = 7}, {.area = 500, .sub = 2, .width = 20, .height = 20}});
    const stcTownRecord savedTown = g_GameWork.TownRecord;
    g_GameWork.TownRecord = stcTownRecord{};
    g_GameWork.TownRecord.mMapId = 1203;
    g_GameWork.TownRecord.mStored = 1;
    // The battle work names map 1/1, which the archive lacks. A loaded pack of 9 x 7 therefore
    // shows that flag 3799 made the stage load take the town's stored map, 1203 split into 12/3,
    // instead of this number.
    g_BattleWork.mapArea = 1;
    g_BattleWork.mapSub = 1;
    gPutGameFlag(3799, 1);
    gLoadStageBattleMap();
    EXPECT_TRUE(g_MapPack.mIsLoaded());
    EXPECT_EQ(g_HexMap.m_width, 9);
    EXPECT_EQ(g_HexMap.m_height, 7);
    gPutGameFlag(3799, 0);
    g_GameWork.TownRecord = savedTown;

    auto editor = std::make_unique<clsTownEdit>();
    editor->mWholeMapMode = 1;
    // The part entry is filled so that its later survival can be seen: clearing the ground loads
    // the base map but leaves the entry's values, of which the row 17 is checked.
    editor->mRecord.mParts[0] = {3, 6, 4, 17, 90};
    editor->mRecord.mMapId = 1203;
    editor->mRemoveKind(0);
    EXPECT_TRUE(g_MapPack.mIsLoaded()) << "map 500/2 loaded";
    EXPECT_EQ(g_HexMap.m_width, 20);
    EXPECT_EQ(editor->mRecord.mParts[0].mRow, 17) << "the part entries stay";
    EXPECT_EQ(editor->mRecord.mPartCount, 0);
    EXPECT_EQ(editor->mRecord.mTextureId, kTownDefaultTexture);
    // With the flag set the same call asks for 500/3. The load fails and the old pack is released
    // too, so the map cannot be mistaken for the 500/2 loaded before.
    gPutGameFlag(3797, 1);
    editor->mRemoveKind(0);
    EXPECT_FALSE(g_MapPack.mIsLoaded()) << "map 500/3, which the archive lacks";
    gPutGameFlag(3797, 0);
    EXPECT_EQ(g_HexMap.m_width, 20) << "the town's 20 x 20 area whatever the load gave";
}

// The town editor's edit view over a whole-map town opens on the stored map
// (its ship shown as the editors show it); when cell (9, 9) cannot be stood
// on, blocked or outside a small map, the cursor goes to the first free
// cell, x by x and within each x z by z; a map without a free cell keeps it
// on (9, 9).
TEST_F(BattleMapLoad, AWholeMapTownsEditViewPutsTheCursorOnTheFirstFreeCell) {
    std::vector<std::pair<int32_t, int32_t>> firstColumns = {{9, 9}}, everyCell;
    for (int32_t x = 0; x < 20; ++x) {
        for (int32_t z = 0; z < 20; ++z) {
            // The first list blocks columns 0 to 3 in addition to (9, 9), so the first free cell
            // is (4, 0). Its centre is 4 * 12 + 6 = 54 in x and 6 in z. The second list blocks all
            // 400 cells.
            if (x < 4) firstColumns.push_back({x, z});
            everyCell.push_back({x, z});
        }
    }
    // The expected positions are cell centres: cell 9 gives 9 * 12 + 6 = 114. On the 9 x 7 map the
    // last column is 8 and the last row 6, so (9, 9) is outside and the cursor goes to (0, 0), at
    // 6 and 6.
    const struct {
        const char* what;
        uint32_t width, height;
        std::vector<std::pair<int32_t, int32_t>> blocked;
        float x, z;
    } cases[] = {
        {"(9, 9) free", 20, 20, {}, 114.0f, 114.0f},
        {"(9, 9) and the first four columns blocked", 20, 20, firstColumns, 54.0f, 6.0f},
        {"(9, 9) outside a 9 x 7 map", 9, 7, {}, 6.0f, 6.0f},
        {"no free cell", 20, 20, everyCell, 114.0f, 114.0f},
    };
    // One archive: case i is map 12 / (i + 1).
    std::vector<PackSpec> packs;
    for (const auto& c : cases) {
        // The sub number is worked out before the pack is added, so the first case gets 1 and the
        // last 4. The loop below counts the map numbers 1201 to 1204 in the same order, so neither
        // loop may skip a case.
        packs.push_back({.area = 12, .sub = static_cast<int32_t>(packs.size()) + 1, .width = c.width,
                         .height = c.height, .blocked = c.blocked});
    }
    Archive(packs);
    const stcTownRecord savedTown = g_GameWork.TownRecord;
    int32_t sub = 0;
    for (const auto& c : cases) {
        g_GameWork.TownRecord = stcTownRecord{};
        g_GameWork.TownRecord.mMapId = 1200 + ++sub;
        g_GameWork.TownRecord.mStored = 1;
        // The value is put back to 0 in each case, so the 2 found afterwards was written by this
        // call of mSetupEditView and not by the one before.
        g_PirateShipShown = 0;
        auto editor = std::make_unique<clsTownEdit>();
        editor->mWholeMapMode = 1;  // as the map editor's town row enters a stored whole map
        editor->mSetupEditView();
        EXPECT_EQ(g_HexMap.m_width, static_cast<int32_t>(c.width)) << c.what << ": the stored map loaded";
        EXPECT_EQ(editor->mWholeMapMode, 1) << c.what << ": the entry's mode kept";
        EXPECT_EQ(g_PirateShipShown, 2) << c.what;
        EXPECT_FLOAT_EQ(g_Cursor.mPos[0], c.x) << c.what;
        EXPECT_FLOAT_EQ(g_Cursor.mPos[2], c.z) << c.what;
    }
    g_GameWork.TownRecord = savedTown;
    g_PirateShipShown = 0;
}

}  // namespace
