// The map commands: the map change stepped over frames, its flag rules and
// the town map, the random floor builds bounded, the map colour and the two
// background grids.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "file/file_mgr.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/field/hexmap/eventarea.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_colour.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/commands/stage/map_object_layer.h"
#include "game/rt560e/commands/stage/map_commands.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/screens/battle/battle_map_load.h"
#include "game/rt560e/screens/battle/pirate_arrival.h"
#include "game/rt560e/field/mappack/mappack.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "stage_scene.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/randommap/tiny_part_set.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/map_pack_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace stage_test {
namespace {

// The marker command after the one under test: the map colour's second
// byte, which nothing else here writes.
constexpr int32_t kMarker = 0x5060;

void ResetTerrainColour() {
    for (float& c : g_HexMap.m_colour) c = 1.0f;
    for (float& s : g_HexMap.m_fadeStep) s = 0.0f;
    g_HexMap.m_fadeFrames = 0;
}

class MapCommands : public StageScene {
protected:
    void SetUp() override {
        StageScene::SetUp();
        g_MapColour = stcMapColour{};
        g_MapColourSwitchCopy = 0;
        ResetTerrainColour();
        ASSERT_TRUE(gStartupBindMapTextures());
        for (clsDimensionMap& grid : g_DimensionMaps) ResetGrid(&grid);
        g_GameWork.currentMap.mapId = 0;
        g_GameWork.g_MapType = 0;
    }
    void TearDown() override {
        for (clsDimensionMap& grid : g_DimensionMaps) ResetGrid(&grid);
        for (auto& slot : g_ScriptPositionSlots)
            for (float& v : slot) v = 0.0f;
        g_MapColour = stcMapColour{};
        ResetTerrainColour();
        g_GameWork.currentMap.mapId = 0;
        g_GameWork.g_MapType = 0;
        g_GameWork.mapRecords[3].mapId = 0;
        g_GameWork.g_ItemWorldItem = stcItemWork{};
        g_ItemDat.mClear();
        g_MapEditShopData.mClear();
        StageScene::TearDown();
    }
    static void ResetGrid(clsDimensionMap* grid) {
        gResetDimensionMap(grid);
        grid->mInUse = 0;
        grid->mVisible = 0;
        for (float& c : grid->mColour) c = 1.0f;
        grid->mFadeFrames = 0;
    }
    // Runs the command, then the marker: the frame (1 = the start) on which
    // the marker ran, or 0 when it had not after `frames` frames.
    int32_t RunUntilMarker(int32_t opcode, std::vector<fixtures::ScriptOperand> operands, int32_t frames = 20) {
        ScriptAssembler a;
        a.Op(opcode, operands).Op(kMarker, {Imm(7)});
        g_MapColour.mSecond = 0;
        Start(a);
        for (int32_t frame = 1; frame <= frames; ++frame) {
            if (g_MapColour.mSecond == 7) return frame;
            Frame();
        }
        return 0;
    }
    void Run(int32_t opcode, std::vector<fixtures::ScriptOperand> operands = {}) {
        ScriptAssembler a;
        a.Op(opcode, operands);
        Start(a);
    }
    std::vector<uint8_t> mShopBytes;
    std::vector<uint8_t> mItemBytes;
};

// The change takes one frame for each of its first three states and one
// for every call of the load; the next command runs on the frame the load
// answers. Here no map archive is open: the load fails, says so, and the
// change is given up without the new map's colours.
TEST_F(MapCommands, AMapThatCannotBeLoadedIsGivenUp) {
    g_GameWork.mapRecords[3].mapId = 30105;
    g_GameWork.currentMap.mapId = 0;
    testing::internal::CaptureStderr();
    EXPECT_GE(RunUntilMarker(0x5008, {Imm(30105), Imm(1)}), 4);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(err.empty()) << "the failed load is reported";
    EXPECT_TRUE(gBattleMapLoadFailed());
    EXPECT_EQ(script.mDecoder.mMapState, 0);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 30105) << "the record was chosen before the load";
    EXPECT_EQ(g_MapColour.mApply, 0) << "no colour mode for a map that is not there";
}

TEST_F(MapCommands, TheStatesAdvanceOncePerFrameAndTheMapKindFollowsTheArea) {
    const struct {
        uint16_t id;
        int8_t withUnits;
        uint8_t kind;
        int32_t strengthDraws;  // area 400 with units rolls the floor's strength
    } cases[] = {{30001, 1, 0, 0}, {40003, 1, 2, 1}, {40003, 0, 9, 0}, {1203, 1, 1, 0}, {1203, 0, 9, 0}};
    const stcRandState savedRand = gGetRandState();
    gSetRandClock([]() -> int64_t { return 123456; });
    for (const auto& c : cases) {
        g_GameWork.mapRecords[3].mapId = c.id;
        g_GameWork.g_MapType = 9;
        for (clsPirate* crew : {&g_FloorPirateCrewA, &g_FloorPirateCrewB}) {
            for (uint16_t& part : crew->mPartIds) part = 301;
        }
        ScriptAssembler a;
        a.Op(0x5008, {Imm(c.id), Imm(c.withUnits)});
        Start(a);
        EXPECT_EQ(script.mDecoder.mMapState, 1);
        Frame();
        EXPECT_EQ(script.mDecoder.mMapState, 2);
        EXPECT_EQ(g_FloorPirateCrewA.mPartIds[0], 301);
        const stcRandState before = gGetRandState();
        for (int32_t i = 0; i < c.strengthDraws; ++i) gRand(2);
        const stcRandState expected = gGetRandState();
        gSetRandState(before);
        Frame();
        EXPECT_EQ(script.mDecoder.mMapState, 3);
        const stcRandState after = gGetRandState();
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0) << "the set-up's draws, " << c.id << " " << int(c.withUnits);
        EXPECT_EQ(g_GameWork.g_MapType, c.kind) << c.id << " " << int(c.withUnits);
        // The set-up leaves both working crews without ship parts (-1).
        for (const clsPirate* crew : {&g_FloorPirateCrewA, &g_FloorPirateCrewB}) {
            for (uint16_t part : crew->mPartIds) EXPECT_EQ(part, 0xFFFF);
        }
        // The load holds state 3 until it finishes.
        for (int32_t frame = 0; frame < 20 && script.mDecoder.mMapState == 3; ++frame) Frame();
        EXPECT_EQ(script.mDecoder.mMapState, 0);
    }
    gSetRandClock(nullptr);
    gSetRandState(savedRand);
    g_FloorPirateCrewA.mReset();
    g_FloorPirateCrewB.mReset();
}

// The map clear of the change takes the old map's ship models and parts off
// the count: the new map places its own ship models again.
TEST_F(MapCommands, TheMapClearForgetsTheOldMapsShips) {
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mPlaceShipModel(100, 3);
    g_PirateShip.mPlaceShipModel(100, 4);
    ASSERT_EQ(g_PirateShip.mModelCount, 2);
    g_PirateShip.mModelActive[0] = g_PirateShip.mModelActive[1] = 1;
    g_PirateShip.mPartActive[0][2] = g_PirateShip.mPartActive[1][5] = 1;
    g_GameWork.mapRecords[3].mapId = 1203;
    ScriptAssembler a;
    a.Op(0x5008, {Imm(1203), Imm(0)});
    Start(a);
    Frame();
    Frame();
    ASSERT_EQ(script.mDecoder.mMapState, 3) << "the map clear ran";
    EXPECT_EQ(g_PirateShip.mModelCount, 0);
    for (int32_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(g_PirateShip.mModelActive[side], 0);
        for (int32_t kind = 0; kind < kShipKindCount; ++kind) EXPECT_EQ(g_PirateShip.mPartActive[side][kind], 0) << kind;
    }
    g_PirateShip.mPlaceShipModel(100, 3);
    EXPECT_EQ(g_PirateShip.mModelCount, 1) << "the new map's ship is placed as model 0";
    EXPECT_EQ(g_PirateShip.mSideModel[0], 0);
    for (int32_t frame = 0; frame < 20 && script.mDecoder.mMapState != 0; ++frame) Frame();
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mModelActive[0] = g_PirateShip.mModelActive[1] = 0;
    for (auto& side : g_PirateShip.mPartActive)
        for (int32_t& active : side) active = 0;
}

// A map whose pack the file manager delivers over frames: the change holds
// its script through the three set-up frames and every frame of the load,
// and the next command runs on the frame the load answers, with the new
// terrain in place.
TEST_F(MapCommands, TheCommandAfterAChangeRunsOnTheFrameTheLoadEnds) {
    const FileInitParams params = {64, 1, 4, 1, nullptr};
    InitFile(&params);
    g_FileRegistry = new clsFileRegistry;
    {
        fixtures::TempFolder folder;
        fixtures::CurrentFolder current{folder.path()};
        fixtures::HexEntry hex;
        hex.Resize(9, 5);
        for (fixtures::HexCorner& corner : hex.corners)
            for (float& v : corner.h) v = -24.0f;
        const std::vector<fixtures::MapPackEntryBytes> entries = {
            {fixtures::MapPackEntryName(12, 3, "hex"), fixtures::MakeHexEntry(hex)},
            {fixtures::MapPackEntryName(12, 3, "obf"), std::vector<uint8_t>(32, 0)}};
        fixtures::WriteFileBytes(folder.path() / kMapPackArchivePath,
                                 fixtures::MakeArchive({{"map01203.lzs", fixtures::MakeMapPackMember(
                                                                             fixtures::MakeMapPackImage(entries))}}));
        g_MapPack.mOpen();
        ASSERT_TRUE(g_MapPack.mIsOpen());
        g_LoadMapAsyncState = 0;
        g_GameWork.mapRecords[3].mapId = 1203;
        g_HexMap.mReset();
        ScriptAssembler a;
        a.Op(0x5008, {Imm(1203), Imm(0)}).Op(kMarker, {Imm(7)});
        g_MapColour.mSecond = 0;
        Start(a);
        int32_t frame = 1;
        int32_t loadFrames = 0;
        // The read runs on the file thread: on a loaded machine it may take
        // many frames, so the wait is bounded by time, not by a frame count.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (g_MapColour.mSecond != 7 && std::chrono::steady_clock::now() < giveUp) {
            EXPECT_NE(g_HexMap.m_width, 9) << "the new terrain comes with the frame the script goes on, not before: frame " << frame;
            if (script.mDecoder.mMapState == 3) ++loadFrames;
            UpdateFile();
            Frame();
            ++frame;
        }
        ASSERT_EQ(g_MapColour.mSecond, 7);
        EXPECT_FALSE(gBattleMapLoadFailed());
        EXPECT_EQ(script.mDecoder.mMapState, 0);
        EXPECT_EQ(g_HexMap.m_width, 9);
        EXPECT_EQ(g_HexMap.m_height, 5);
        // Frames 1-3 take the change's first three states; each later frame
        // makes one call of the load (its start, the entry name, the pack
        // number, the read over frames, the build), and the last call is
        // the frame the marker runs.
        EXPECT_GE(loadFrames, 5);
        EXPECT_EQ(frame, 3 + loadFrames) << "the marker ran on the frame the load answered";
        g_MapPack.mClose();
        g_HexMap.mReset();
    }
    delete g_FileRegistry;
    g_FileRegistry = nullptr;
    TermFile();
}

TEST_F(MapCommands, AnUnknownMapIdKeepsTheCurrentMap) {
    g_GameWork.currentMap.mapId = 1203;
    EXPECT_GE(RunUntilMarker(0x5008, {Imm(4444), Imm(1)}), 4);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 1203);
}

// Entering a map refreshes the class unlocks first (they begin by clearing
// the four extra-map flags).
TEST_F(MapCommands, EnteringAMapRefreshesTheClassUnlocks) {
    gSetGameFlag(8603);
    RunUntilMarker(0x5000, {Imm(4444)});
    EXPECT_EQ(gCheckGameFlag(8603), 0);
}

// The map set-up picks the window skin by the current map record's word:
// light (1) for 5301-5599, dark (0) otherwise.
TEST_F(MapCommands, TheWindowSkinFollowsTheMapRecordsWord) {
    g_GameWork.currentMap.mapId = 1203;
    for (const auto& [word, skin] : {std::pair{5301, 1}, std::pair{5599, 1}, std::pair{5300, 0}, std::pair{5600, 0}}) {
        g_GameWork.currentMap.value56 = static_cast<uint16_t>(word);
        gSetWindowSkin(1 - skin);
        RunUntilMarker(0x5008, {Imm(4444), Imm(1)});
        EXPECT_EQ(gGetWindowSkin(), skin) << word;
    }
    g_GameWork.currentMap.value56 = 0;
    gSetWindowSkin(0);
}

// A change that brings the units sets the team relations from the map
// record's relation-mode byte (byte 123); one without units leaves them.
TEST_F(MapCommands, AChangeWithUnitsTakesTheRecordsRelationMode) {
    g_GameWork.mapRecords[3].mapId = 1203;
    uint8_t* record = reinterpret_cast<uint8_t*>(&g_GameWork.mapRecords[3]);
    for (const auto& [withUnits, mode, expected] : {std::tuple{1, 2, 2}, std::tuple{1, 5, 5}, std::tuple{0, 2, 9}}) {
        record[kMapRecordRelationModeByte] = static_cast<uint8_t>(mode);
        gSetTeamRelations(9);
        RunUntilMarker(0x5008, {Imm(1203), Imm(withUnits)});
        EXPECT_EQ(g_TeamRelationMode, expected) << withUnits << " " << mode;
    }
    // Mode 2: sides 0, 2 and 3 against 1 only.
    record[kMapRecordRelationModeByte] = 2;
    RunUntilMarker(0x5008, {Imm(1203), Imm(1)});
    EXPECT_TRUE(gAreTeamsOpposed(0, 1));
    EXPECT_FALSE(gAreTeamsOpposed(0, 2));
    record[kMapRecordRelationModeByte] = 0;
}

TEST_F(MapCommands, TheReturnFlagRules) {
    gSetGameFlag(1400);
    gSetGameFlag(3799);
    EXPECT_GE(RunUntilMarker(0x5000, {Imm(30041)}), 4);
    EXPECT_EQ(gCheckGameFlag(3799), 0);
    EXPECT_EQ(gCheckGameFlag(3791), 1);
    EXPECT_EQ(gCheckGameFlag(3790), 1);
    // The next entry sets 3799 again; 30001 then is the town (built at once).
    EXPECT_EQ(RunUntilMarker(0x5000, {Imm(30001)}), 1);
    EXPECT_EQ(gCheckGameFlag(3791), 0);
    EXPECT_EQ(gCheckGameFlag(3799), 1);
}

TEST_F(MapCommands, TheTownMapIsBuiltInTheSameFrame) {
    // One shop object (category 1, class 1010) placed at (60, 0, 84).
    fixtures::RowBytes shop(88);
    shop.u16(0, 100).u16(2, 1010).u8(84, 1);
    mShopBytes = fixtures::MakePlainMember({shop});
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, mShopBytes.data(), mShopBytes.size(), "MapEditShop.dat"));
    uint8_t* town = reinterpret_cast<uint8_t*>(&g_GameWork) + 3203408;
    const int16_t entry[6] = {0, 60, 0, 84, 0, 90};
    std::memcpy(town + 2248, entry, sizeof entry);
    town[2248 + 8] = 2;  // the pile level
    const int16_t count = 1;
    std::memcpy(town + 2632, &count, sizeof count);
    gSetGameFlag(3799);
    EXPECT_EQ(RunUntilMarker(0x5000, {Imm(30011)}), 1);
    EXPECT_EQ(g_HexMap.m_width, 20);
    EXPECT_EQ(g_HexMap.m_height, 20);
    EXPECT_EQ(g_MapColour.mApply, 1);
    const clsCharacter& unit = g_BattleUnits[0];
    EXPECT_TRUE(unit.mIsActive()) << "the first free unit outside the reserved ones";
    EXPECT_EQ(unit.mCellX, 5);
    EXPECT_EQ(unit.mCellZ, 7);
    EXPECT_EQ(unit.mUnitIndex, 0);
    EXPECT_EQ(unit.mPlacement.pileLevel, 2) << "the entry's byte goes with the unit";
    std::memset(town + 2248, 0, sizeof entry);
    std::memset(town + 2632, 0, sizeof count);
}

// The stored town's objects are checked before use: a kind the shop lacks
// and a place off the terrain grid leave their entries out.
TEST_F(MapCommands, StoredTownObjectsOfUnknownKindsOrOffTheGridAreLeftOut) {
    fixtures::RowBytes shop(88);
    shop.u16(0, 100).u16(2, 1010).u8(84, 1);
    mShopBytes = fixtures::MakePlainMember({shop});
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, mShopBytes.data(), mShopBytes.size(), "MapEditShop.dat"));
    stcTownRecord& town = g_GameWork.TownRecord;
    const stcTownRecord saved = town;
    town.mObjects[0] = {5, 60, 0, 84, 0, 0};     // no such shop kind
    town.mObjects[1] = {0, 5000, 0, 84, 0, 0};   // off the grid
    town.mObjects[2] = {0, 60, 0, -30, 0, 0};    // off the grid
    town.mObjectCount = 3;
    gSetGameFlag(3799);
    EXPECT_EQ(RunUntilMarker(0x5000, {Imm(30011)}), 1);
    for (const clsCharacter& unit : g_BattleUnits) EXPECT_FALSE(unit.mIsActive()) << unit.mUnitIndex;
    town = saved;
}

TEST_F(MapCommands, AStoredTownMapLoadsLikeAMapChange) {
    uint8_t* town = reinterpret_cast<uint8_t*>(&g_GameWork) + 3203408;
    const int32_t id = 1203;
    std::memcpy(town + 2636, &id, sizeof id);
    g_GameWork.mapRecords[3].mapId = 1203;
    gSetGameFlag(3799);
    EXPECT_GE(RunUntilMarker(0x5000, {Imm(30021)}), 4);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 1203);
    std::memset(town + 2636, 0, sizeof id);
}

// A floor that never fits stops at the bound and the script goes on in
// the same frame. Here the terrain holds nothing (no part data is read,
// so the layout lays no part), so neither the start marker nor a route ever fits. (The layout's
// own tries are bounded by gRepeatRandomLayout, tested with the loading.)
TEST_F(MapCommands, FloorBuildsThatNeverFitEndAtTheirCap) {
    const struct {
        int8_t kind;
        int32_t flag;
        const char* what;
    } cases[] = {
        {-2, 0, "the start marker and the extra gimmick"},
        {-2, 3437, "the route between the ships"},
    };
    for (const auto& c : cases) {
        gClearGameFlags();
        if (c.flag != 0) gSetGameFlag(c.flag);
        g_HexMap.mReset();  // no terrain: no start marker and no route fit
        testing::internal::CaptureStderr();
        const int32_t frame = RunUntilMarker(0x5010, {Imm(c.kind)});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(frame, 1) << c.what;
        EXPECT_NE(log.find(c.what), std::string::npos) << log;
        EXPECT_NE(log.find("1000 tries"), std::string::npos) << log;
    }
}

// A random floor that fits is built in the same frame on the first try:
// the layout over the tiny part set (kind -1, then prepared as a plain
// floor), and the random floor with its start marker (kind -2).
TEST_F(MapCommands, ARandomFloorThatFitsIsBuiltInTheSameFrame) {
    ASSERT_TRUE(tinyparts::LoadTinyParts(0));
    const auto tables = tinyparts::BindTinyTables();
    const stcRandState savedRand = gGetRandState();
    gSetRandClock([]() -> int64_t { return 123456; });
    const struct {
        int8_t kind;
        int32_t flag;
    } cases[] = {{-1, 0}, {-2, 3431}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.kind));
        gClearGameFlags();
        if (c.flag != 0) gSetGameFlag(c.flag);
        g_GameWork.randomFloorLevel = 3;
        g_MapGimmicks.mStart.mPresent = 0;
        testing::internal::CaptureStderr();
        const int32_t frame = RunUntilMarker(0x5010, {Imm(c.kind)});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(frame, 1);
        EXPECT_EQ(log.find("did not fit"), std::string::npos) << log;
        EXPECT_GT(g_HexMap.m_partMeshCount, 0) << "the layout laid its parts";
        EXPECT_EQ(g_GameWork.g_MapType, 3);
        if (c.kind == -2) {
            EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 1) << "the start marker fitted";
        }
    }
    gSetRandClock(nullptr);
    gSetRandState(savedRand);
    gClearGameFlags();
    g_GameWork.randomFloorLevel = 0;
    g_HexMap.mReleasePartTextures();
    g_HexMap.mInit();
}

// A random floor with an encounter asks its layout for one event area,
// takes the placed one as its reserved rectangle and raises it: over a run
// of floors some are raised, each with its requirement counter, the raised
// block's cells open and the block's size that of the last rectangle.
TEST_F(MapCommands, ARandomFloorRaisesItsEventAreas) {
    ASSERT_TRUE(tinyparts::LoadTinyParts(0));
    const auto tables = tinyparts::BindTinyTables();
    const stcRandState savedRand = gGetRandState();
    gSetRandClock([]() -> int64_t { return 123456; });
    int32_t raisedFloors = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        gClearGameFlags();
        gSetGameFlag(3431);
        gSeedRand(seed);
        g_GameWork.randomFloorLevel = 3;
        // A ship pending in slot 0: pirates appear, and their encounter
        // gives the floor one event area.
        g_FloorCrews.mShipPart[0] = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunUntilMarker(0x5010, {Imm(-2)}), 1);
        testing::internal::GetCapturedStderr();
        const stcReservedAreaState* state = gGetReservedAreaState();
        const int32_t count = gGetReservedRectCount();
        ASSERT_LE(count, g_HexMap.m_eventAreaSwitch != 0 ? g_HexMap.m_eventAreaCount : 0);
        if (count == 0) continue;
        ++raisedFloors;
        EXPECT_EQ(state->mEnabled, 1);
        for (int32_t i = 0; i < count; ++i) {
            const stcReservedRect& rect = g_ReservedRects[i];
            EXPECT_GE(state->mRequired[i], 3);
            EXPECT_LE(state->mRequired[i], 6);
            EXPECT_EQ(state->mProgress[i], 0);
            EXPECT_TRUE(gIsCellInReservedRect(rect.mX, rect.mZ, i));
            EXPECT_LE(rect.mHeight, 0) << "an event area's height value never lowers it";
        }
        const stcReservedRect& last = g_ReservedRects[count - 1];
        EXPECT_EQ(g_EventArea.mWidth, last.mWidth);
        EXPECT_EQ(g_EventArea.mDepth, last.mDepth);
        EXPECT_LE(g_EventArea.mBaseHeight, -36) << "raised by at least three levels";
        for (int32_t x = last.mX; x < last.mX + last.mWidth; ++x)
            for (int32_t z = last.mZ; z < last.mZ + last.mDepth; ++z) EXPECT_EQ(g_HexMap.mGetCellAttr(x, z), 0);
    }
    EXPECT_GT(raisedFloors, 0) << "no floor of the run raised an event area";
    g_FloorCrews = stcFloorCrews{};
    gSetRandClock(nullptr);
    gSetRandState(savedRand);
    gClearGameFlags();
    g_GameWork.randomFloorLevel = 0;
    gResetEventAreaMesh(&g_EventArea);
    g_HexMap.mReleasePartTextures();
    g_HexMap.mInit();
}

// The random floor sets the team relations and the pirate kind byte by its
// mode: a plain random floor (3431) fights the pirates (2, kind 1), an
// item world (3430) relation mode 4 and kind 0, other map kinds 4 and 0.
TEST_F(MapCommands, TheRandomFloorSetsTheRelationsAndThePirateKind) {
    const struct {
        std::vector<int32_t> flags;
        uint8_t mapType;
        int32_t relations, pirateKind;
        // The crews drawn for the two ship slots (no pirate.dat here: none
        // comes, 0; 77 where no draw was made).
        int16_t crews[2];
    } cases[] = {
        {{3431}, 3, 2, 1, {0, 0}},
        {{3431, 3430}, 3, 4, 0, {77, 0}},
        {{3432}, 5, 4, 0, {77, 77}},
    };
    for (const auto& c : cases) {
        gClearGameFlags();
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        gSetTeamRelations(9);
        g_PirateKindByte = 7;
        g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 77;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunUntilMarker(0x5010, {Imm(-2)}), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_GameWork.g_MapType, c.mapType);
        EXPECT_EQ(g_TeamRelationMode, c.relations) << c.flags.size();
        EXPECT_EQ(g_PirateKindByte, c.pirateKind) << c.flags.size();
        EXPECT_EQ(g_RandomFloorInfo.mFloorPirateIds[0], c.crews[0]) << c.flags.size();
        EXPECT_EQ(g_RandomFloorInfo.mFloorPirateIds[1], c.crews[1]) << c.flags.size();
    }
    g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 0;
    g_PirateKindByte = 0;
}

// On the ship floors (3437) the saved crew joins the working crews: as the
// second crew in a pirate battle (kind 2), else as the first with the old
// first moved to the second (kind 1); both slots then hold a ship.
TEST_F(MapCommands, TheShipFloorsTakeTheSavedCrewIntoTheWorkingCrews) {
    const struct {
        const char* name;
        bool pirateBattle;
        int32_t draw;  // gRand(100) for the pirate kind
        uint8_t pirateKind;
        uint16_t first, second;  // the working crews' kinds afterwards
    } cases[] = {
        {"a pirate battle", true, 0, 2, 11, 30},
        {"a draw of 49", false, 49, 2, 11, 30},
        {"a draw of 50", false, 50, 1, 30, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        gSetGameFlag(3431);
        gSetGameFlag(3437);
        if (c.pirateBattle) gSetGameFlag(3439);
        g_FloorPirateCrewA.mKind = 11;
        g_FloorPirateCrewB.mKind = 12;
        g_SelectedCrewIndex = 1;
        g_GameWork.pirates[1].mKind = 30;
        stcRandScript draws;
        draws.values = &c.draw;
        draws.count = c.pirateBattle ? 0 : 1;
        gSetRandScript(&draws);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunUntilMarker(0x5010, {Imm(-2)}), 1);
        testing::internal::GetCapturedStderr();
        gSetRandScript(nullptr);
        EXPECT_EQ(g_PirateKindByte, c.pirateKind);
        EXPECT_EQ(g_FloorPirateCrewA.mKind, c.first);
        EXPECT_EQ(g_FloorPirateCrewB.mKind, c.second);
        for (int32_t slot : {0, 1}) {
            EXPECT_EQ(g_FloorCrews.mShipPart[slot], 100) << slot;
            EXPECT_EQ(g_PirateShip.mGetSideShipId(slot), 100) << slot;
        }
    }
    gClearGameFlags();
    g_SelectedCrewIndex = 0;
    g_GameWork.pirates[1].mKind = 0;
    g_FloorPirateCrewA.mReset();
    g_FloorPirateCrewB.mReset();
    g_PirateKindByte = 0;
    g_FloorCrews = stcFloorCrews{};
    for (int32_t slot : {0, 1}) g_PirateShip.mSetSideShipId(slot, 0);
}

// The ship archive as the part builds ask it: every name asked is kept and
// none is held, so no model is loaded.
class ShipPartNames : public clsFileBase {
public:
    std::vector<std::string> asked;
    int32_t mGetSize(const char* name) override {
        asked.emplace_back(name);
        return -1;
    }
    bool mRead(const char*, void*, uint32_t, int32_t) override { return false; }
};

// The ship slots of a random floor: each takes a part byte (the floor crews'
// slot byte: 255 none, 100 the own ship) and a ship id on the pirate ship
// (-1 none, 100 the own ship), which the earlier floors and the battle
// leave there. A slot whose part byte is 1 becomes pending (2) and brings
// the pirates; a slot 0 that holds the own ship is built from the saved
// crew's parts on the survival (3433) and item-world (3430) floors.
TEST_F(MapCommands, TheShipSlotsOfARandomFloor) {
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        uint8_t partsBefore[2];
        int32_t idsBefore[2];
        uint8_t partsAfter[2];
        int32_t idsAfter[2];
        int32_t layerMode;  // 1: the pirates appear
        std::vector<std::string> built;
    } cases[] = {
        {"a plain floor draws both slots", {3431}, {100, 100}, {100, 100}, {255, 255}, {-1, -1}, 0, {}},
        {"a pending slot brings the pirates", {3431}, {1, 0}, {-1, -1}, {255, 255}, {-1, -1}, 1, {}},
        {"a part byte of 2 is no longer pending", {3431}, {2, 2}, {-1, -1}, {255, 255}, {-1, -1}, 0, {}},
        {"the item world keeps slot 0 and draws slot 1", {3431, 3430}, {1, 1}, {-1, 100}, {2, 255}, {-1, -1}, 1, {}},
        {"the item world builds the own ship of slot 0",
         {3431, 3430}, {100, 100}, {100, 100}, {100, 255}, {100, -1}, 1,
         {"ship_body_01.lzs", "ship_top_02.lzs"}},
        {"the survival run builds the own ship of slot 0",
         {3431, 3433}, {100, 100}, {100, 100}, {100, 255}, {100, -1}, 1,
         {"ship_body_01.lzs", "ship_top_02.lzs"}},
        {"the survival run without a ship in slot 0", {3431, 3433}, {7, 7}, {5, 100}, {255, 255}, {-1, -1}, 1, {}},
        {"other map kinds clear both ship ids", {3432}, {100, 100}, {100, 100}, {100, 100}, {-1, -1}, 0, {}},
    };
    std::unique_ptr<clsTov3DManager> manager;
    clsTov3DManager* const savedManager = g_Tov3DManager;
    if (g_Tov3DManager == nullptr) {
        manager = std::make_unique<clsTov3DManager>();
        g_Tov3DManager = manager.get();
    }
    const Zant::Core::intrusive_ptr<ShipPartNames> archive(new ShipPartNames);
    clsFileBase* const savedArchive = g_PirateShip.mArchive;
    g_PirateShip.mArchive = archive.get();
    // The saved crew's ship: a body (part 100, row 30) and a top (part 601,
    // row 230); the other kinds have none.
    g_SelectedCrewIndex = 1;
    uint16_t savedParts[std::size(g_GameWork.pirates[1].mPartIds)];
    std::copy(std::begin(g_GameWork.pirates[1].mPartIds), std::end(g_GameWork.pirates[1].mPartIds), savedParts);
    for (uint16_t& part : g_GameWork.pirates[1].mPartIds) part = 0xFFFF;
    g_GameWork.pirates[1].mPartIds[0] = 100;
    g_GameWork.pirates[1].mPartIds[5] = 601;
    g_GameWork.randomFloorLevel = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        for (int32_t slot : {0, 1}) {
            g_FloorCrews.mShipPart[slot] = c.partsBefore[slot];
            g_PirateShip.mSetSideShipId(slot, c.idsBefore[slot]);
        }
        archive->asked.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunUntilMarker(0x5010, {Imm(-2)}), 1);
        testing::internal::GetCapturedStderr();
        for (int32_t slot : {0, 1}) {
            EXPECT_EQ(g_FloorCrews.mShipPart[slot], c.partsAfter[slot]) << slot;
            EXPECT_EQ(g_PirateShip.mGetSideShipId(slot), c.idsAfter[slot]) << slot;
        }
        EXPECT_EQ(g_HexMap.m_eventAreaCount, c.layerMode);
        EXPECT_EQ(archive->asked, c.built);
    }
    g_PirateShip.mArchive = savedArchive;
    g_Tov3DManager = savedManager;
    manager.reset();
    gClearGameFlags();
    g_GameWork.randomFloorLevel = 0;
    g_SelectedCrewIndex = 0;
    std::copy(std::begin(savedParts), std::end(savedParts), g_GameWork.pirates[1].mPartIds);
    g_FloorCrews = stcFloorCrews{};
    for (int32_t slot : {0, 1}) g_PirateShip.mSetSideShipId(slot, 0);
    g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 0;
    g_PirateKindByte = 0;
    gSetMapLayerMode(&g_MapObjectLayer, 0);
}

TEST_F(MapCommands, APlainFloorKindPreparesAndCreatesItsItem) {
    mItemBytes = fixtures::MakePlainMember({fixtures::ItemRow(5, 1, 1)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, mItemBytes.data(), mItemBytes.size(), "mitem.dat"));
    gSetGameFlag(4221);
    EXPECT_EQ(RunUntilMarker(0x5010, {Imm(5)}), 1);
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.itemId, 5);
    EXPECT_EQ(gCheckGameFlag(4221), 0);
    g_GameWork.g_ItemWorldItem = stcItemWork{};
    EXPECT_EQ(RunUntilMarker(0x5010, {Imm(6)}), 1);
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.itemId, 0) << "no row: no item";
    EXPECT_EQ(RunUntilMarker(0x5010, {Imm(0)}), 1);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 30001);
}

// The plain floor (kind 0) builds the terrain again from the loaded map
// pack; without a loaded pack the terrain stays and the build says so.
TEST_F(MapCommands, APlainFloorBuildsTheTerrainOfTheLoadedPack) {
    const FileInitParams params = {64, 1, 4, 1, nullptr};
    InitFile(&params);
    g_FileRegistry = new clsFileRegistry;
    {
        fixtures::TempFolder folder;
        fixtures::CurrentFolder current{folder.path()};
        fixtures::HexEntry hex;
        hex.Resize(7, 4);
        for (fixtures::HexCorner& corner : hex.corners)
            for (float& v : corner.h) v = -24.0f;
        const std::vector<fixtures::MapPackEntryBytes> entries = {
            {fixtures::MapPackEntryName(300, 1, "hex"), fixtures::MakeHexEntry(hex)},
            {fixtures::MapPackEntryName(300, 1, "obf"), std::vector<uint8_t>(32, 0)}};
        fixtures::WriteFileBytes(folder.path() / kMapPackArchivePath,
                                 fixtures::MakeArchive({{"map30001.lzs", fixtures::MakeMapPackMember(
                                                                             fixtures::MakeMapPackImage(entries))}}));
        g_MapPack.mOpen();
        ASSERT_TRUE(g_MapPack.mIsOpen());
        ASSERT_FALSE(g_MapPack.mLoad(300, 1));
        g_HexMap.mReset();
        EXPECT_EQ(RunUntilMarker(0x5010, {Imm(0)}), 1);
        EXPECT_EQ(g_HexMap.m_width, 7);
        EXPECT_EQ(g_HexMap.m_height, 4);

        g_MapPack.mClose();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunUntilMarker(0x5010, {Imm(0)}), 1);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("the terrain stays"), std::string::npos) << log;
        EXPECT_EQ(g_HexMap.m_width, 7);
        g_HexMap.mReset();
    }
    delete g_FileRegistry;
    g_FileRegistry = nullptr;
    TermFile();
}

// 0x5070 reads the terrain of map id / 100, id % 100 again and 0x5074 that
// of the battle's own map (game flag 3799 clear); the units stay on the
// board with their records and stand on the new ground, and the script goes
// on in the same frame. A map the pack lacks is reported and leaves the
// terrain as it was.
TEST_F(MapCommands, TheBattleMapTerrainIsReadAgainUnderTheUnits) {
    const FileInitParams params = {64, 1, 4, 1, nullptr};
    InitFile(&params);
    g_FileRegistry = new clsFileRegistry;
    const int32_t savedArea = g_BattleWork.mapArea, savedSub = g_BattleWork.mapSub;
    {
        fixtures::TempFolder folder;
        fixtures::CurrentFolder current{folder.path()};
        const auto member = [](int32_t area, int32_t sub, uint32_t w, uint32_t h, float height) {
            fixtures::HexEntry hex;
            hex.Resize(w, h);
            for (fixtures::HexCorner& corner : hex.corners)
                for (float& v : corner.h) v = height;
            return fixtures::MakeMapPackMember(fixtures::MakeMapPackImage(
                {{fixtures::MapPackEntryName(area, sub, "hex"), fixtures::MakeHexEntry(hex)},
                 {fixtures::MapPackEntryName(area, sub, "obf"), std::vector<uint8_t>(32, 0)}}));
        };
        fixtures::WriteFileBytes(folder.path() / kMapPackArchivePath,
                                 fixtures::MakeArchive({{"map00201.lzs", member(2, 1, 7, 4, -24.0f)},
                                                        {"map00502.lzs", member(5, 2, 11, 6, -36.0f)}}));
        g_MapPack.mOpen();
        ASSERT_TRUE(g_MapPack.mIsOpen());
        stcCharaRecord* record = Record(2, 1010, 70, 100);
        clsCharacter* unit = Place(2, record, 1010, 1, 1);
        const struct {
            const char* name;
            int32_t opcode;
            std::vector<fixtures::ScriptOperand> operands;
            int32_t width;
            float ground;
            bool reported;
        } cases[] = {
            {"0x5070 map 201", 0x5070, {Imm(201)}, 7, -24.0f, false},
            {"0x5074 the battle's map 5-2", 0x5074, {}, 11, -36.0f, false},
            {"0x5070 a map the pack lacks", 0x5070, {Imm(909)}, 11, -36.0f, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The battle's map (each reload hands it the number of the pack
            // loaded before).
            g_BattleWork.mapArea = 5;
            g_BattleWork.mapSub = 2;
            testing::internal::CaptureStderr();
            EXPECT_EQ(RunUntilMarker(c.opcode, c.operands), 1) << "the next command runs in the same frame";
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(!log.empty(), c.reported) << log;
            EXPECT_EQ(g_HexMap.m_width, c.width);
            EXPECT_TRUE(unit->mIsActive());
            EXPECT_EQ(unit->mRecord, record);
            EXPECT_EQ(record->hp, 70);
            EXPECT_FLOAT_EQ(unit->mPos[1], c.ground) << "on the new ground";
        }
        g_MapPack.mClose();
        g_HexMap.mReset();
    }
    g_BattleWork.mapArea = savedArea;
    g_BattleWork.mapSub = savedSub;
    delete g_FileRegistry;
    g_FileRegistry = nullptr;
    TermFile();
}

TEST_F(MapCommands, MapColourAtOnceAndOverFrames) {
    g_DimensionMaps[1].mInUse = 1;
    Run(0x5020, {Imm(50), Imm(50), Imm(50), Imm(0)});
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(g_HexMap.m_colour[i], 0.5f);
    EXPECT_FLOAT_EQ(g_HexMap.m_colour[3], 1.0f);
    EXPECT_EQ(g_HexMap.m_fadeFrames, 0);
    EXPECT_FLOAT_EQ(g_DimensionMaps[0].mColour[0], 0.5f);
    EXPECT_FLOAT_EQ(g_DimensionMaps[1].mColour[2], 0.5f);
    Run(0x5020, {Imm(100), Imm(0), Imm(150), Imm(10)});
    EXPECT_FLOAT_EQ(g_HexMap.m_colour[0], 0.5f) << "a fade starts";
    EXPECT_EQ(g_HexMap.m_fadeFrames, 10);
    // The terrain keeps its steps as A, R, B, G.
    EXPECT_FLOAT_EQ(g_HexMap.m_fadeStep[0], 0.0f);
    EXPECT_FLOAT_EQ(g_HexMap.m_fadeStep[1], 0.05f);
    EXPECT_FLOAT_EQ(g_HexMap.m_fadeStep[2], 0.1f);
    EXPECT_FLOAT_EQ(g_HexMap.m_fadeStep[3], -0.05f);
    EXPECT_EQ(g_DimensionMaps[0].mFadeFrames, 10);
    EXPECT_FLOAT_EQ(g_DimensionMaps[0].mColourStep[2], 0.1f);
    // The terrain's frame update carries the fade to the script's colour,
    // the blue held at full.
    for (int32_t frame = 0; frame < 12; ++frame) g_HexMap.mUpdate();
    EXPECT_EQ(g_HexMap.m_fadeFrames, 0);
    EXPECT_NEAR(g_HexMap.m_colour[0], 1.0f, 1e-5f);
    EXPECT_NEAR(g_HexMap.m_colour[1], 0.0f, 1e-5f);
    EXPECT_NEAR(g_HexMap.m_colour[2], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(g_HexMap.m_colour[3], 1.0f);
}

TEST_F(MapCommands, TheApplySwitchColoursTheUnitsOutsideTheAction) {
    stcCharaRecord* r = Record(0, 5100);
    clsCharacter* unit = Place(3, r, 5100, 4, 4);
    ASSERT_TRUE(unit->mHas3DModel());
    Run(0x5030, {Imm(0), Imm(1)});
    EXPECT_EQ(g_MapColour.mApply, 1);
    EXPECT_EQ(g_MapColourSwitchCopy, 1);
    Run(0x5020, {Imm(50), Imm(50), Imm(50), Imm(0)});
    // (64, 64, 64, 128) of 128.
    EXPECT_FLOAT_EQ(unit->mModelSlot->mColour.mTarget[0], 0.5f);
    EXPECT_FLOAT_EQ(unit->mModelSlot->mColour.mTarget[3], 1.0f);
    Run(0x5030, {Imm(0), Imm(0)});
    EXPECT_EQ(g_MapColour.mApply, 0);
    EXPECT_FLOAT_EQ(unit->mModelSlot->mColour.mTarget[0], 0.0f);
    EXPECT_FLOAT_EQ(unit->mModelSlot->mColour.mTarget[3], 0.0f);
}

// On the base field the field's objects follow the colour mode: their four
// follow words take the switch and the objects take the map colour, or lose
// it; on another task they are left alone.
TEST_F(MapCommands, TheBaseFieldObjectsFollowTheColourModeOnTheBaseField) {
    ChrAnmObj& piece = g_BaseFieldObjects.pieceObjects[0];
    piece.mInitDisplay();
    ASSERT_GE(piece.mAttachClassModel(5100, 0), 0);
    ASSERT_NE(piece.mModelSlot, nullptr);
    g_BaseFieldObjects.pieceObjectCount = 1;
    g_HexMap.m_colour[0] = 0.5f;
    const int32_t task = g_TaskTable.mCurrentId;

    g_TaskTable.mCurrentId = TASK_TITLE;
    Run(0x5030, {Imm(0), Imm(1)});
    EXPECT_EQ(g_BaseFieldObjects.colourFollow[0], 0) << "not on the base field";

    g_TaskTable.mCurrentId = kBaseFieldTaskId;
    Run(0x5030, {Imm(0), Imm(1)});
    for (int32_t word : g_BaseFieldObjects.colourFollow) EXPECT_EQ(word, 1);
    EXPECT_FLOAT_EQ(piece.mModelSlot->mColour.mTarget[0], 0.5f);
    EXPECT_FLOAT_EQ(piece.mModelSlot->mColour.mTarget[3], 1.0f);
    Run(0x5030, {Imm(0), Imm(0)});
    for (int32_t word : g_BaseFieldObjects.colourFollow) EXPECT_EQ(word, 0);
    EXPECT_FLOAT_EQ(piece.mModelSlot->mColour.mTarget[0], 0.0f);
    EXPECT_FLOAT_EQ(piece.mModelSlot->mColour.mTarget[3], 0.0f);

    g_TaskTable.mCurrentId = task;
    piece.mReset();
    g_BaseFieldObjects.pieceObjectCount = 0;
}

// The map's extra actors (the event actors in use) follow the map colour
// with the units; those not in use are left alone.
TEST_F(MapCommands, TheExtraActorsTakeTheMapColour) {
    ChrAnmObj& shown = g_EventActors[5];
    ChrAnmObj& idle = g_EventActors[6];
    for (ChrAnmObj* actor : {&shown, &idle}) {
        actor->mInitDisplay();
        ASSERT_GE(actor->mAttachClassModel(5100, 0), 0);
        ASSERT_NE(actor->mModelSlot, nullptr);
        actor->mModelSlot->mColour.mTarget[0] = 0.25f;
    }
    shown.mActive = 1;
    idle.mActive = 0;
    Run(0x5030, {Imm(0), Imm(1)});
    Run(0x5020, {Imm(50), Imm(50), Imm(50), Imm(0)});
    EXPECT_FLOAT_EQ(shown.mModelSlot->mColour.mTarget[0], 0.5f);
    EXPECT_FLOAT_EQ(shown.mModelSlot->mColour.mTarget[3], 1.0f);
    EXPECT_FLOAT_EQ(idle.mModelSlot->mColour.mTarget[0], 0.25f);
    Run(0x5030, {Imm(0), Imm(0)});
    EXPECT_FLOAT_EQ(shown.mModelSlot->mColour.mTarget[3], 0.0f);
    for (ChrAnmObj* actor : {&shown, &idle}) actor->mReset();
}

// The part colour entries of the ship slots in use (any part in-use word set
// on the pirate ship): the colour mode switches them on and off, and a map
// change clears them; a slot not in use is left.
TEST_F(MapCommands, TheShipSlotsInUseFollowTheColourMode) {
    const auto entries = [](int32_t slot) {
        return std::vector<uint8_t>(std::begin(g_ShipSlotState.mPartColour[slot]),
                                    std::end(g_ShipSlotState.mPartColour[slot]));
    };
    const std::vector<uint8_t> on(6, 1), off(6, 0);
    g_ShipSlotState = stcShipSlotState{};
    g_PirateShip.mPartActive[0][3] = 1;
    Run(0x5030, {Imm(0), Imm(1)});
    EXPECT_EQ(entries(0), on) << "in use";
    EXPECT_EQ(entries(1), off) << "not in use";
    Run(0x5030, {Imm(0), Imm(0)});
    EXPECT_EQ(entries(0), off);

    for (auto& slot : g_ShipSlotState.mPartColour)
        for (uint8_t& entry : slot) entry = 1;
    g_GameWork.mapRecords[3].mapId = 30105;
    ScriptAssembler a;
    a.Op(0x5008, {Imm(30105), Imm(0)});
    Start(a);
    ASSERT_EQ(script.mDecoder.mMapState, 1) << "the change's first state ran";
    EXPECT_EQ(entries(0), off) << "in use: cleared by the change";
    EXPECT_EQ(entries(1), on) << "not in use: left";

    g_PirateShip.mPartActive[0][3] = 0;
    g_ShipSlotState = stcShipSlotState{};
}

// The map object layer is the event area's block: a pending reset runs with
// the map change and the floor build (a block built for the last map is
// gone), the floor's encounter gives the map one event area, the floor's
// preparation count and layout mode 0, and the map colour fades the block
// with the grids.
TEST_F(MapCommands, TheMapObjectLayerFollowsTheMapCommands) {
    clsEventArea& layer = g_MapObjectLayer;
    ASSERT_EQ(&layer, &g_EventArea);
    gInitEventAreaMesh(&layer);
    layer.mWidth = 7;
    layer.mHeightsB[100].h[0] = 9.0f;
    RunUntilMarker(0x5008, {Imm(4444), Imm(1)});
    EXPECT_EQ(layer.mWidth, -1);
    EXPECT_EQ(layer.mHeightsB[100].h[0], 0.0f);

    g_HexMap.m_eventAreaCount = 3;
    g_HexMap.m_eventAreaMode = 5;
    EXPECT_EQ(RunUntilMarker(0x5010, {Imm(5)}), 1);
    EXPECT_EQ(g_HexMap.m_eventAreaCount, 0);
    EXPECT_EQ(g_HexMap.m_eventAreaMode, 0);
    gSetGameFlag(3431);
    gSetGameFlag(3430);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunUntilMarker(0x5010, {Imm(-2)}), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_HexMap.m_eventAreaCount, 1) << "the item world's encounter";
    EXPECT_EQ(g_HexMap.m_eventAreaMode, 0);

    Run(0x5020, {Imm(50), Imm(40), Imm(30), Imm(10)});
    EXPECT_EQ(layer.mFadeFrames, 10);
    EXPECT_FLOAT_EQ(layer.mColourStep[0], -0.05f);
    Run(0x5020, {Imm(50), Imm(40), Imm(30), Imm(0)});
    EXPECT_FLOAT_EQ(layer.mColour[1], 0.4f);
    gSetEventAreaColour(&layer, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    g_HexMap.m_eventAreaCount = g_HexMap.m_eventAreaMode = 0;
}

TEST_F(MapCommands, GridsShownOnlyWhileInUseAndFreedTogether) {
    g_DimensionMaps[0].mInUse = 1;
    Run(0x5030, {Imm(1), Imm(3)});
    EXPECT_EQ(g_DimensionMaps[0].mVisible, 3);
    EXPECT_EQ(g_DimensionMaps[1].mVisible, 0);
    Run(0x5030, {Imm(1), Imm(0)});
    for (const clsDimensionMap& grid : g_DimensionMaps) {
        EXPECT_EQ(grid.mVisible, 0);
        EXPECT_EQ(grid.mInUse, 0);
    }
}

TEST_F(MapCommands, AGridAtAPositionTable) {
    g_ScriptPositionSlots[0][0] = 100.0f;
    g_ScriptPositionSlots[0][1] = 20.0f;
    g_ScriptPositionSlots[0][2] = 200.0f;
    const struct {
        int32_t grid, width, depth;
        bool built;
        int32_t columns, rows;
    } cases[] = {
        {0, 10, 20, true, 10, 20},
        {1, 63, 1, true, 63, 1},
        // 81 is held to 79 and 80 stays: both too large, the grid stays free.
        {0, 81, 80, false, 0, 0},
        {0, 64, 5, false, 0, 0},
        // Only grids 0 and 1 exist.
        {2, 10, 10, false, 0, 0},
    };
    for (const auto& c : cases) {
        for (clsDimensionMap& grid : g_DimensionMaps) ResetGrid(&grid);
        Run(0x5048, {Imm(c.grid), Imm(300), Imm(c.width), Imm(5), Imm(c.depth), Imm(2)});
        for (int32_t g = 0; g < 2; ++g) {
            const clsDimensionMap& grid = g_DimensionMaps[g];
            const bool expected = c.built && g == c.grid;
            EXPECT_EQ(grid.mInUse, expected ? 1 : 0) << c.grid << " " << c.width << " grid " << g;
            if (!expected) continue;
            EXPECT_EQ(grid.mWidth, c.columns);
            EXPECT_EQ(grid.mHeight, c.rows);
            EXPECT_EQ(grid.mMesh.mTexture, g_DimensionTextures[2]);
            EXPECT_EQ(grid.mBaseHeight, -5);
            EXPECT_FLOAT_EQ(grid.mMesh.mPosition[0], 101.0f - 6.0f * c.columns);
            EXPECT_FLOAT_EQ(grid.mMesh.mPosition[1], 25.0f);
            EXPECT_FLOAT_EQ(grid.mMesh.mPosition[2], 201.0f - 6.0f * c.rows);
        }
    }
    // A grid in use is left alone.
    for (clsDimensionMap& grid : g_DimensionMaps) ResetGrid(&grid);
    g_DimensionMaps[0].mInUse = 1;
    Run(0x5048, {Imm(0), Imm(300), Imm(10), Imm(5), Imm(10), Imm(2)});
    EXPECT_EQ(g_DimensionMaps[0].mWidth, -1);
}

TEST_F(MapCommands, AGridAroundAnActorTable) {
    stcCharaRecord* r = Record(0, 1010);
    clsCharacter* unit = Place(3, r, 1010, 4, 6);
    unit->mSetPosition(54.5f, 10.0f, 78.5f);  // x, z + 1 truncate to 55, 79
    const struct {
        uint8_t shape;
        int32_t columns, rows;
        float x, z;
    } cases[] = {
        {11, 11, 3, 55 - 66, 79 - 18}, {13, 3, 11, 55 - 18, 79 - 66}, {2, 3, 3, 55 - 18, 79 - 18},
    };
    for (const auto& c : cases) {
        for (clsDimensionMap& grid : g_DimensionMaps) ResetGrid(&grid);
        g_DimensionMaps[0].mInUse = 1;  // the second grid is taken
        Run(0x5040, {Imm(3), Imm(c.shape), Imm(1), Imm(4)});
        const clsDimensionMap& grid = g_DimensionMaps[1];
        EXPECT_EQ(grid.mInUse, 1) << int(c.shape);
        EXPECT_EQ(grid.mWidth, c.columns) << int(c.shape);
        EXPECT_EQ(grid.mHeight, c.rows) << int(c.shape);
        EXPECT_FLOAT_EQ(grid.mMesh.mPosition[0], c.x) << int(c.shape);
        EXPECT_FLOAT_EQ(grid.mMesh.mPosition[1], 14.0f) << int(c.shape);
        EXPECT_FLOAT_EQ(grid.mMesh.mPosition[2], c.z) << int(c.shape);
    }
    // A shape of 63 cells a side or more is refused: the grid stays free.
    for (clsDimensionMap& grid : g_DimensionMaps) ResetGrid(&grid);
    Run(0x5040, {Imm(3), Imm(63), Imm(1), Imm(4)});
    EXPECT_EQ(g_DimensionMaps[0].mInUse, 0);
    // No free grid, or no actor: nothing.
    g_DimensionMaps[0].mInUse = g_DimensionMaps[1].mInUse = 1;
    Run(0x5040, {Imm(3), Imm(2), Imm(1), Imm(4)});
    EXPECT_EQ(g_DimensionMaps[0].mWidth, -1);
    g_DimensionMaps[0].mInUse = 0;
    Run(0x5040, {Imm(1099), Imm(2), Imm(1), Imm(4)});
    EXPECT_EQ(g_DimensionMaps[0].mInUse, 0);
}

TEST_F(MapCommands, GridClearFreesBoth) {
    Run(0x5048, {Imm(0), Imm(300), Imm(4), Imm(0), Imm(4), Imm(1)});
    ASSERT_EQ(g_DimensionMaps[0].mInUse, 1);
    g_DimensionMaps[0].mVisible = 1;
    Run(0x5050);
    for (const clsDimensionMap& grid : g_DimensionMaps) {
        EXPECT_EQ(grid.mInUse, 0);
        EXPECT_EQ(grid.mVisible, 0);
        EXPECT_EQ(grid.mWidth, -1);
    }
}

TEST_F(MapCommands, FreeingTheMapAndTheColourByte) {
    ASSERT_TRUE(g_HexMap.mIsLoaded());
    Run(0x5018);
    EXPECT_FALSE(g_HexMap.mIsLoaded());
    Run(0x5060, {Imm(-3)});
    EXPECT_EQ(g_MapColour.mSecond, 253);
}

}  // namespace
}  // namespace stage_test
