#include "game/rt560e/task/battle/battle_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/character/unit/team_recount.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/task/battle/battle_scene.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/task/facility/squad_select.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/window_kit.h"
#include "tests/fixtures/chr_entry_writer.h"
#include "game/rt560e/task/battle/turn_flow.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/gamefuncs/scripted_rand.h"

namespace {

class BattleSetup : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        mRecords.resize(16);
        g_BattleWork.introListCount = 0;
    }
    void TearDown() override {
        g_InitialPositionDat.mClear();
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        // The arrivals' windows stay counted open with no frame left to
        // close them: a later battle's queue would wait on them.
        gResetEffectPopups();
        RestoreRoster();
        CursorScene::TearDown();
    }
    // Binds the rows as the table's.
    void BindRows(const std::vector<fixtures::RowBytes>& rows) {
        mTable.clear();
        for (const fixtures::RowBytes& r : rows) mTable.insert(mTable.end(), r.bytes().begin(), r.bytes().end());
        g_InitialPositionDat.mRows = reinterpret_cast<stcInitialPositionDat*>(mTable.data());
        g_InitialPositionDat.mCount = static_cast<uint16_t>(rows.size());
    }
    static int32_t UnitOnCell(int32_t x, int32_t z) {
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            const clsCharacter& u = g_BattleUnits[i];
            if (u.mIsActive() && static_cast<int32_t>(u.mPos[0]) / 12 == x && static_cast<int32_t>(u.mPos[2]) / 12 == z)
                return i;
        }
        return -1;
    }
    // Four roster characters of class 1010 with 10 HP, character numbers
    // 500 to 503, and the game work's crews reset; the roster as it was
    // comes back at the test's end.
    void FourRosterCharacters() {
        mSavedRoster.assign(reinterpret_cast<const uint8_t*>(g_GameWork.roster),
                            reinterpret_cast<const uint8_t*>(g_GameWork.roster) + sizeof g_GameWork.roster);
        mSavedRosterCount = g_GameWork.rosterCount;
        for (int32_t r = 0; r < 4; ++r) {
            stcCharaRecord& c = g_GameWork.roster[r];
            c.mClear();
            c.mMarkInUse();
            c.classId = 1010;
            c.hp = c.stat[0] = 10;
            c.charaNumber = 500 + r;
        }
        g_GameWork.rosterCount = 4;
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
    }
    void RestoreRoster() {
        if (mSavedRoster.empty()) return;
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        std::memcpy(static_cast<void*>(g_GameWork.roster), mSavedRoster.data(), mSavedRoster.size());
        g_GameWork.rosterCount = mSavedRosterCount;
        mSavedRoster.clear();
    }
    struct BoardedMember {
        int32_t roster, cx, cz, facing;
    };
    // The ship editor boards roster characters 1, 3 and 2 around its ship's
    // origin (cell 30), at cells (31, 32), (33, 30) and (29, 31) and height
    // 10 facing 2, 0 and 3, makes the third captain and stores the crew as
    // crew `slot` of the game work.
    static constexpr BoardedMember kBoarded[3] = {{1, 31, 32, 2}, {3, 33, 30, 0}, {2, 29, 31, 3}};
    static void StoreBoardedCrew(int32_t slot) {
        auto editor = std::make_unique<clsPirateEdit>();
        editor->mResetEditor();
        for (const BoardedMember& b : kBoarded) {
            ASSERT_TRUE(editor->mBoardRoster(b.roster, 12.0f * b.cx + 6, 10.0f, 12.0f * b.cz + 6));
        }
        for (int32_t i = 0; i < 3; ++i) editor->mDeckActors[i]->mFacing = static_cast<int16_t>(kBoarded[i].facing);
        editor->mCaptainIndex = 2;
        editor->mShipSlot = slot;
        editor->mStoreCrew();
        for (clsCharacter*& a : editor->mDeckActors) {
            if (a == nullptr) continue;
            gSetTownPlacedFlag(*a->mRecord, 0);
            a->mRelease();
            a = nullptr;
        }
    }
    std::vector<uint8_t> mTable;
    std::vector<uint8_t> mSavedRoster;
    int16_t mSavedRosterCount = 0;
};

TEST_F(BattleSetup, InitialPositionRowsAreFoundByMapId) {
    fixtures::InitialPositionFields a;
    a.mapId = 1201;
    a.leader[0] = 5;
    a.leader[1] = 6;
    a.leader[2] = 2;
    a.members = {{7, 8, 1}, {-3, 9, 3}};
    fixtures::InitialPositionFields b;
    b.mapId = 1302;
    b.members = {{0, 0, 0}, {0, 0, 0}, {40, 41, 2}};
    BindRows({fixtures::InitialPositionRow(a), fixtures::InitialPositionRow(b)});

    stcInitialPositionRow row{};
    ASSERT_TRUE(gFindInitialPosition(1201, &row));
    EXPECT_EQ(row.mLeaderX, 5);
    EXPECT_EQ(row.mLeaderZ, 6);
    EXPECT_EQ(row.mLeaderFacing, 2);
    EXPECT_EQ(row.mMemberX[1], -3);
    EXPECT_EQ(row.mMemberZ[1], 9);
    EXPECT_EQ(row.mMemberFacing[1], 3);
    ASSERT_TRUE(gFindInitialPosition(1302, &row));
    EXPECT_EQ(row.mMemberX[2], 40);
    EXPECT_EQ(row.mMemberFacing[2], 2);
    EXPECT_FALSE(gFindInitialPosition(999, &row));
}

TEST_F(BattleSetup, SquadMembersUseTheirOwnSlotsAndSkipTheFallen) {
    stcInitialPositionRow row{};
    row.mLeaderX = 2;
    row.mLeaderZ = 2;
    const int8_t xs[] = {10, 11, 12, 13};
    for (int32_t i = 0; i < 4; ++i) {
        row.mMemberX[i] = xs[i];
        row.mMemberZ[i] = 20;
    }
    row.mMemberX[3] = 80;  // outside the map
    stcCharaRecord* leader = Record(0, 1010);
    stcCharaRecord* members[4] = {Record(1, 1010), Record(2, 1010, 0), Record(3, 1010), Record(4, 1010)};
    stcCharaRecord* leaders[1] = {leader};
    EXPECT_EQ(gPlaceSquadFromRow(row, leaders, 1, members, 4), 3);
    EXPECT_GE(UnitOnCell(2, 2), 0);
    EXPECT_GE(UnitOnCell(10, 20), 0) << "member 0 on slot 0";
    EXPECT_EQ(UnitOnCell(11, 20), -1) << "member 1 at 0 HP is skipped";
    EXPECT_GE(UnitOnCell(12, 20), 0) << "member 2 keeps slot 2";
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        if (g_BattleUnits[i].mIsActive()) {
            EXPECT_LT(g_BattleUnits[i].mPos[0], 80 * 12.0f);
        }
    }
}

// The squad's start flags its copies, which the defeat test counts: a squad
// placed on the map keeps its battle going, and would have lost it at once
// without the flag.
TEST_F(BattleSetup, AStartedSquadOnTheMapHasNotLost) {
    gSetGameFlag(8611);
    stcSquad* squad = gGetSquad();
    squad->mStageCount = 0;
    squad->mLeader[0] = *Record(0, 1010);
    squad->mLeaderCount = 1;
    squad->mMemberCount = 0;
    gSquadStart(squad);
    stcInitialPositionRow row{};
    row.mLeaderX = row.mLeaderZ = 2;
    stcCharaRecord* leaders[1] = {&squad->mLeader[0]};
    ASSERT_EQ(gPlaceSquadFromRow(row, leaders, 1, nullptr, 0), 1);
    EXPECT_EQ(gCheckPlayerDefeat(), 0) << "the squad's leader stands";
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mRecord != nullptr) unit.mRecord->squadFlag = 0;
    }
    EXPECT_EQ(gCheckPlayerDefeat(), 1) << "no flagged unit: lost";
    gSquadReset(squad);
    squad->mLeaderCount = 0;
    gClearGameFlag(8611);
}

TEST_F(BattleSetup, IntroListStopsAtItsCapacity) {
    const int32_t timer = g_BattleWork.introTimer = 1234;
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(gAppendIntroUnit(i), i < kIntroListSize);
    EXPECT_EQ(g_BattleWork.introListCount, kIntroListSize);
    EXPECT_EQ(g_BattleWork.introList[kIntroListSize - 1], kIntroListSize - 1);
    EXPECT_EQ(g_BattleWork.introTimer, timer) << "nothing written past the list";
}

TEST_F(BattleSetup, OpeningPhaseByMapTypeAndIntroUnits) {
    const struct {
        int32_t mapType;
        bool slot12;
        int32_t floors, intro, phase;
    } cases[] = {{3, true, 0, 0, BATTLE_PHASE_INTRO_10012}, {3, true, 0, 1, BATTLE_PHASE_INTRO_10010},
                 {3, false, 0, 0, 0},                       {3, false, 0, 2, BATTLE_PHASE_INTRO_10010},
                 {5, true, 8, 0, BATTLE_PHASE_INTRO_10012}, {5, true, 7, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(gChooseRandomFloorOpening(c.mapType, c.slot12, c.floors, c.intro), c.phase)
            << c.mapType << " " << c.slot12 << " " << c.floors << " " << c.intro;
    }
}

TEST_F(BattleSetup, EncounterCursorTakesTheHeightAtItsOwnPlace) {
    g_HexMap.mSetCellHeight(2, 2, -40.0f);
    g_HexMap.mSetCellHeight(30, 30, -20.0f);
    float at[3];
    gGetEncounterCursorStart(at);
    EXPECT_FLOAT_EQ(at[0], 360.0f);
    EXPECT_FLOAT_EQ(at[2], 360.0f);
    EXPECT_FLOAT_EQ(at[1], -20.0f);
}

TEST_F(BattleSetup, StartKindTwoLeavesTheViewAsItWas) {
    g_BattleWork.startKind = 2;
    g_CameraFocus = 5;
    g_GameWork.g_MapType = 0;
    gSetBattlePhaseClear(77);
    BattleTask(0);
    EXPECT_EQ(g_CameraFocus, 5);
    EXPECT_EQ(gGetBattlePhase(), 77);
}

}  // namespace

namespace battle_setup_test {

// A standard set-up under a window skin other than the dark one opens with
// the 120-frame wait of phase 10100; under the dark skin it goes on to the
// start phase. Either way the direction input is back in mode 1.
TEST_F(BattleSetup, AWindowSkinOpensWithTheWaitPhase) {
    const int32_t savedSkin = gGetWindowSkin();
    for (int32_t skin : {0, 1}) {
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        gSetWindowSkin(skin);
        gSetDirectionInputMode(0);
        g_BattleWork.frameTimer = 42;
        gSetupBattleStandard();
        if (skin != 0) {
            EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SETUP_10100);
            EXPECT_EQ(g_BattleWork.frameTimer, 0);
        } else {
            EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_BASE);
        }
        EXPECT_EQ(gGetDirectionInputMode(), 1) << "skin " << skin;
    }
    gSetWindowSkin(savedSkin);
}

// A story map (map type 1) brings no start marker in its pack: the base
// panel stands on its map record's start cell, whatever an earlier battle
// left, and the cursor is put on it; other map types keep their own.
TEST_F(BattleSetup, AStoryMapsBasePanelStandsOnItsRecordsStartCell) {
    const stcMapRecord savedMap = g_GameWork.currentMap;
    struct Case {
        uint8_t mapType;
        float expectedX, expectedZ;
    } cases[] = {{1, 4 * 12.0f, 7 * 12.0f}, {0, 2 * 12.0f, 3 * 12.0f}};
    for (const Case& c : cases) {
        gClearGameFlags();
        g_GameWork.g_MapType = c.mapType;
        g_GameWork.currentMap.bytes0[0] = 4;
        g_GameWork.currentMap.bytes0[1] = 7;
        g_MapGimmicks.mStart.mX = 2 * 12.0f;
        g_MapGimmicks.mStart.mZ = 3 * 12.0f;
        g_MapGimmicks.mStart.mPresent = 0;
        gSetupBattleStandard();
        EXPECT_EQ(g_MapGimmicks.mStart.mX, c.expectedX) << "map type " << int(c.mapType);
        EXPECT_EQ(g_MapGimmicks.mStart.mZ, c.expectedZ) << "map type " << int(c.mapType);
        EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 1) << "map type " << int(c.mapType);
        EXPECT_EQ(g_Cursor.mPos[0], c.expectedX + 6.0f) << "map type " << int(c.mapType);
        EXPECT_EQ(g_Cursor.mPos[2], c.expectedZ + 6.0f) << "map type " << int(c.mapType);
    }
    g_MapGimmicks.mClear();
    g_GameWork.currentMap = savedMap;
}

// A story map's reinforcements: its set-up puts the reinforcement points
// where its map record gives their cells (a point at (0, 0) is none), and
// the turn flow's reinforcement step brings onto a free point the records
// of the point's reserve table ("chr2" for point 0) whose turn key names
// the coming turn, once and only while the point is free.
TEST_F(BattleSetup, AStoryMapsPointsBringTheirReserveRecordsInTheirTurn) {
    const stcMapRecord savedMap = g_GameWork.currentMap;
    const uint16_t savedTurn = g_GameWork.battleTurn;
    gInstallGameHooks();
    for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
    cursortest::KeepBattleGoing();
    gClearGameFlags();
    g_GameWork.g_MapType = 1;
    // The map's dungeon row gives point 0 at cell (30, 31), none at 1 and
    // point 2 at cell (20, 0); the map record takes them with the row.
    fixtures::DungeonListFields map;
    map.mapId = 901;
    map.pointCells = {{30, 31}, {0, 0}, {20, 0}};
    gCopyDungeonRowToMapRecord(fixtures::DungeonListRow(map).bytes().data(), &g_GameWork.currentMap);
    // The reserve table of point 0: one record for turn 2, two for turn 3,
    // one that never comes and an actor.
    std::vector<fixtures::UnitPlacementRecord> reserve(5);
    const int16_t levels[] = {7, 8, 9, 10, 11};
    const uint8_t keys[] = {2, 3, 3, 0, 2};
    for (int32_t i = 0; i < 5; ++i) {
        reserve[i].classId = 1010;
        reserve[i].level = levels[i];
        reserve[i].side = 1;
        reserve[i].turnKey = keys[i];
    }
    reserve[4].actor = 1;
    const std::vector<uint8_t> entry = fixtures::MakeChrEntry(reserve);
    g_HexMap.mClearPlacementTables();
    g_HexMap.mStorePlacementEntry(entry.data(), static_cast<uint32_t>(entry.size()), 2);

    gSetupBattleStandard();
    EXPECT_EQ(g_MapGimmicks.mSubCount, 3);
    EXPECT_EQ(g_MapGimmicks.mSub[0].mPresent, 1);
    EXPECT_EQ(g_MapGimmicks.mSub[1].mPresent, 0) << "a point at (0, 0) is none";
    EXPECT_EQ(g_MapGimmicks.mSub[2].mPresent, 1);
    EXPECT_TRUE(g_MapGimmicks.mIsSubNOnCell(30, 31, 0));
    EXPECT_TRUE(g_MapGimmicks.mIsSubNOnCell(20, 0, 2));

    const auto onPoint = [] {
        std::vector<clsCharacter*> found;
        for (clsCharacter& u : g_BattleUnits)
            if (u.mIsActive() && u.mRecord != nullptr && u.mCellX == 30 && u.mCellZ == 31) found.push_back(&u);
        return found;
    };
    // The team records as the battle task counts them each frame.
    const auto step = [] {
        gRecountTeams(g_BattleTeams);
        g_TurnFlowState = TURN_FLOW_REINFORCE;
        gTurnFlowReinforcements();
    };
    g_GameWork.battleTurn = 1;
    step();
    std::vector<clsCharacter*> arrived = onPoint();
    ASSERT_EQ(arrived.size(), 1u) << "the record keyed to turn 2";
    EXPECT_EQ(arrived[0]->mRecord->classId, 1010);
    EXPECT_EQ(arrived[0]->mSide, 1);
    EXPECT_EQ(arrived[0]->mRecord->hp, arrived[0]->mRecord->stat[0]);
    step();
    EXPECT_EQ(onPoint().size(), 1u) << "nothing more for turn 2";
    g_GameWork.battleTurn = 2;
    step();
    EXPECT_EQ(onPoint().size(), 1u) << "the point is taken";
    arrived[0]->mActive = 0;
    step();
    EXPECT_EQ(onPoint().size(), 2u) << "both records keyed to turn 3";
    for (clsCharacter* u : onPoint()) u->mActive = 0;
    for (uint16_t turn : {3, 4, 9}) {
        g_GameWork.battleTurn = turn;
        step();
    }
    EXPECT_TRUE(onPoint().empty()) << "a key of 0 never comes, an actor never as a unit";

    gRemoveGameHooks();
    g_HexMap.mClearPlacementTables();
    g_MapGimmicks.mClear();
    g_GameWork.currentMap = savedMap;
    g_GameWork.battleTurn = savedTurn;
    g_GameWork.g_MapType = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// A standard set-up starts its units without the marks an earlier battle
// left at their unit numbers: a level-up count that would be announced, a
// vanish mark that would burst the unit, a lock flag. (The defeater of a
// unit lives on the unit, set afresh when a unit is set up.)
TEST_F(BattleSetup, AStandardSetUpClearsTheMarksAnEarlierBattleLeftOnItsUnits) {
    gClearGameFlags();
    g_GameWork.g_MapType = 0;
    g_UnitDefeatInfo[3].levelUps = 2;
    gUnitActionFields(3).mVanishMark = 1;
    gUnitActionFields(3).mLockFlag = 1;
    gSetupBattleStandard();
    EXPECT_EQ(g_UnitDefeatInfo[3].levelUps, 0);
    EXPECT_EQ(gUnitActionFields(3).mVanishMark, 0);
    EXPECT_EQ(gUnitActionFields(3).mLockFlag, 0);
}

// A battle forgets the pirate music the last one applied, so that its own
// first leader starts the music again.
TEST_F(BattleSetup, ABattleStartsWithNoPirateMusicApplied) {
    g_PirateMusicState.mApplied = 1;
    gInitBattleCommon();
    EXPECT_EQ(g_PirateMusicState.mApplied, 255);
}

// Which crew sides of a random floor may appear is decided afresh by every
// set-up (what an earlier battle left is cleared): a raid (3437) brings
// both; with intro units under mode 3434 side 0; when no opening sequence
// runs, mode 3430 rolls side 1 below level x 5 / 20 + 5, mode 3434 opens
// side 0 except on every tenth floor, and game flag 4608 rolls side 0 below
// the floor's pirate rate plus 5 per member of layout group 715 and side 1
// below half of that.
class BattleSetupCrewSides : public BattleSetup {
protected:
    void SetUp() override {
        BattleSetup::SetUp();
        mSavedCrews = g_FloorCrews;
        mSavedRate = g_RandomFloorInfo.mBaseRate;
        mSavedId = g_RandomFloorInfo.mFloorPirateIds[0];
        mSavedLayout = std::make_unique<stcBaseLayout>(g_GameWork.baseLayout);
        mSavedEventArea = g_HexMap.m_eventAreaFlag;
        std::copy(std::begin(g_RandomFloorInfo.mFloorEvent), std::end(g_RandomFloorInfo.mFloorEvent), mSavedEvents);
        // No floor event opens the battle.
        g_HexMap.m_eventAreaFlag = 0;
        for (int32_t& e : g_RandomFloorInfo.mFloorEvent) e = 0;
    }
    void TearDown() override {
        gSetRandScript(nullptr);
        g_FloorCrews = mSavedCrews;
        g_RandomFloorInfo.mBaseRate = mSavedRate;
        g_RandomFloorInfo.mFloorPirateIds[0] = mSavedId;
        g_GameWork.baseLayout = *mSavedLayout;
        g_HexMap.m_eventAreaFlag = mSavedEventArea;
        std::copy(std::begin(mSavedEvents), std::end(mSavedEvents), g_RandomFloorInfo.mFloorEvent);
        g_PirateShip.mModelCount = 0;
        g_PirateShip.mSideModel[0] = -1;
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        g_BattleWork.introListCount = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        BattleSetup::TearDown();
    }
    // Layout group 715 with the given number of members, in key slot 0.
    static void SetLureGroup(int32_t members) {
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.groupCount = 1;
        layout.groups[0] = stcLayoutGroup{};
        layout.groups[0].id = 715;
        layout.groups[0].inUse = 1;
        layout.groups[0].memberCount = static_cast<uint8_t>(members);
        for (uint16_t& key : layout.keys) key = 0;
        layout.keys[0] = 715;
    }
    stcFloorCrews mSavedCrews{};
    int32_t mSavedRate = 0;
    int16_t mSavedId = 0;
    std::unique_ptr<stcBaseLayout> mSavedLayout;
    int32_t mSavedEventArea = 0;
    int32_t mSavedEvents[4] = {};
};

// A random floor's set-up opens both crew sides with none come yet: a crew
// drawn for side 0 can then arrive, even after an earlier floor where both
// had come. (Before, the side count stayed 0 and no crew ever arrived.)
// Mode 3434 lets side 0's crew appear.
TEST_F(BattleSetupCrewSides, ARandomFloorOpensBothCrewSides) {
    gClearGameFlags();
    gSetGameFlag(3434);
    g_GameWork.g_MapType = 3;
    g_GameWork.randomFloorLevel = 1;
    g_FloorCrews = {};
    g_FloorCrews.mPlaced = 2;
    g_RandomFloorInfo.mFloorPirateIds[0] = 7;
    gSetupBattleStandard();
    EXPECT_EQ(g_FloorCrews.mPlaced, 0);
    EXPECT_EQ(gTryPirateJoin(0), 7);
}

// Through the set-up, with chances of 0 or at least 100 (the set-up rolls
// for other things before).
TEST_F(BattleSetupCrewSides, EachSetUpDecidesWhichCrewSidesMayAppear) {
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        int32_t floor;
        bool introUnit;
        int32_t rate;
        uint8_t side0, side1;
    } cases[] = {
        {"no rule: what an earlier battle left is cleared", {}, 1, false, 200, 0, 0},
        {"a raid brings both crews", {3437}, 1, false, 0, 1, 1},
        {"mode 3434 opens side 0", {3434}, 1, false, 200, 1, 0},
        {"mode 3434 on a tenth floor", {3434}, 19, false, 200, 0, 0},
        {"mode 3434 with intro units, a tenth floor too", {3434}, 19, true, 200, 1, 0},
        {"mode 3430 on a level where the chance passes 100", {3430}, 400, false, 200, 0, 1},
        {"flag 4608 with a rate of 200", {4608}, 1, false, 200, 1, 1},
        {"flag 4608 with a rate of 0", {4608}, 1, false, 0, 0, 0},
        {"flag 4608 while intro units open the battle: no roll", {4608}, 1, true, 200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        for (int32_t f : c.flags) gSetGameFlag(f);
        g_GameWork.g_MapType = 3;
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.floor);
        g_RandomFloorInfo.mBaseRate = c.rate;
        SetLureGroup(0);
        g_BattleWork.introListCount = 0;
        g_PirateShip.mModelCount = 0;
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        if (c.introUnit) {
            clsCharacter* u = Place(3, Record(3, 1010), 1010, 20, 20);
            u->mPresent = 1;
            u->mRecord->byte9076 = 0;  // listed by its intro byte
        }
        g_FloorCrews.mPresent[0] = g_FloorCrews.mPresent[1] = 1;  // an earlier battle's
        gSetupBattleStandard();
        EXPECT_EQ(g_FloorCrews.mPresent[0], c.side0);
        EXPECT_EQ(g_FloorCrews.mPresent[1], c.side1);
    }
}

// The rolls themselves: one gRand (100) per side rolled, compared with the
// chance as the rules give it.
TEST_F(BattleSetupCrewSides, TheAppearanceRollsCompareWithTheirChances) {
    const struct {
        const char* name;
        int32_t flag, level, rate, lureMembers, sides;
        std::vector<int32_t> rolls;
        uint8_t side0, side1;
        std::vector<int32_t> asked;
    } cases[] = {
        {"mode 3430: side 1 below level 40 x 5 / 20 + 5", 3430, 40, 0, 0, 2, {14}, 0, 1, {100}},
        {"mode 3430: not at it", 3430, 40, 0, 0, 2, {15}, 0, 0, {100}},
        {"4608: side 0 below 30 + 5 x 2", 4608, 1, 30, 2, 2, {39, 20}, 1, 0, {100, 100}},
        {"4608: side 1 below half of 40", 4608, 1, 30, 2, 2, {40, 19}, 0, 1, {100, 100}},
        {"4608: without the group's members the chance is the rate", 4608, 1, 30, 0, 2, {35, 14}, 0, 1, {100, 100}},
        {"4608: a side count of 1 rolls side 0 only", 4608, 1, 30, 0, 1, {0, 0}, 1, 0, {100}},
        {"no mode: no roll", 0, 1, 30, 0, 2, {0, 0}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        if (c.flag != 0) gSetGameFlag(c.flag);
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.level);
        g_RandomFloorInfo.mBaseRate = c.rate;
        SetLureGroup(c.lureMembers);
        g_FloorCrews.mSlotCount = static_cast<uint8_t>(c.sides);
        g_FloorCrews.mPresent[0] = g_FloorCrews.mPresent[1] = 0;
        item_tests::ScriptedRand rand(c.rolls);
        gRollCrewAppearance();
        EXPECT_EQ(g_FloorCrews.mPresent[0], c.side0);
        EXPECT_EQ(g_FloorCrews.mPresent[1], c.side1);
        EXPECT_EQ(rand.asked(), c.asked);
    }
}

// The resumed and the kept-units set-ups let no crew side appear.
TEST_F(BattleSetupCrewSides, ResumedAndKeptBattlesLetNoCrewSideAppear) {
    g_GameWork.g_MapType = 3;
    for (void (*setUp)() : {gSetupBattleResume, gSetupBattleKeepUnits}) {
        g_FloorCrews.mPresent[0] = g_FloorCrews.mPresent[1] = 1;
        setUp();
        EXPECT_EQ(g_FloorCrews.mPresent[0], 0);
        EXPECT_EQ(g_FloorCrews.mPresent[1], 0);
    }
}

// In random-floor mode 3430 the set-up places side 0's ship model at once.
TEST_F(BattleSetup, ModeThreeFourThreeZeroPlacesSideZerosShip) {
    gClearGameFlags();
    gSetGameFlag(3430);
    g_GameWork.g_MapType = 3;
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = -1;
    gSetupBattleStandard();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10011);
    EXPECT_EQ(g_PirateShip.mModelCount, 1);
    EXPECT_EQ(g_PirateShip.mSideModel[0], 0);
    g_PirateShip.mModelCount = 0;
    gClearGameFlags();
    g_GameWork.g_MapType = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// A survival run (game flag 3433) opens with the run's own crew and ship on
// side 0: the start marker is gone, the cursor stands at once on the crew's
// start cell of the ship, and phase 10120 waits under 9001; once no script
// runs, 10120 hands over to the start phase, again under 9001, while the
// run's script plays.
TEST_F(BattleSetup, ASurvivalRunOpensOnItsOwnShip) {
    const stcFloorCrews savedCrews = g_FloorCrews;
    gClearGameFlags();
    gSetGameFlag(3433);
    cursortest::KeepBattleGoing();
    g_GameWork.g_MapType = 3;
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = -1;
    g_SelectedCrewIndex = 0;
    clsPirate& crew = g_GameWork.pirates[0];
    crew.mStartColumn = 2;
    crew.mStartRow = 3;
    crew.mStartHeight = 24;
    g_MapGimmicks.mStart.mPresent = 1;
    g_FloorCrews.mCrewId[0] = 7;
    gSetupBattleStandard();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCRIPT_WAIT_9001);
    ASSERT_EQ(g_BattleWork.phaseDepth, 1);
    EXPECT_EQ(g_BattleWork.phaseStack[0], BATTLE_PHASE_SETUP_10120);
    EXPECT_EQ(g_PirateShip.mGetSideShipId(0), 100) << "the own ship";
    EXPECT_EQ(g_FloorCrews.mCrewId[0], kOwnCrew);
    EXPECT_EQ(g_FloorCrews.mPlaced, 0);
    EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 0);
    ASSERT_EQ(g_PirateShip.mSideModel[0], 0);
    const float* ship = g_PirateShip.mModels[0].mPosition;
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], ship[0] + 24.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], ship[1] + 24.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], ship[2] + 36.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mGravity, 0.163f);

    BattleTask(1);  // no script runs: 9001 gives way to 10120
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SETUP_10120);
    g_BattleSubActions[0].mAddTarget(0, 5);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCRIPT_WAIT_9001);
    ASSERT_EQ(g_BattleWork.phaseDepth, 1);
    EXPECT_EQ(g_BattleWork.phaseStack[0], BATTLE_PHASE_START_BASE);
    EXPECT_EQ(g_BattleSubActions[0].mGetTargetCount(), 0) << "the event record starts afresh";

    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = -1;
    g_PirateShip.mSetSideShipId(0, -1);
    g_FloorCrews = savedCrews;
    gClearGameFlags();
    g_GameWork.g_MapType = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// The crew the ship editor stored comes aboard when a survival run opens:
// each member whose character is in the roster with HP left stands at its
// stored place on the ship with its stored facing and is listed, captain
// first, in the event record the run's script starts with; a member whose
// character has fallen stays ashore. The record's point is the crew's start
// cell of the ship.
TEST_F(BattleSetup, ASurvivalRunPlacesTheStoredCrewOnItsShip) {
    const stcFloorCrews savedCrews = g_FloorCrews;
    FourRosterCharacters();
    StoreBoardedCrew(0);
    clsPirate& crew = g_GameWork.pirates[0];
    ASSERT_EQ(crew.mMemberCount, 3);
    crew.mStartColumn = 1;
    crew.mStartRow = 2;
    crew.mStartHeight = 10;
    g_GameWork.roster[3].hp = 0;  // fell after the crew was stored

    gClearGameFlags();
    gSetGameFlag(3433);
    cursortest::KeepBattleGoing();
    g_GameWork.g_MapType = 3;
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = -1;
    g_SelectedCrewIndex = 0;
    gSetupBattleStandard();
    ASSERT_EQ(g_PirateShip.mSideModel[0], 0);
    const float* ship = g_PirateShip.mModels[0].mPosition;
    BattleTask(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SETUP_10120);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCRIPT_WAIT_9001);

    const stcBattleAction& a = g_BattleSubActions[0];
    ASSERT_EQ(a.mGetTargetCount(), 2) << "the fallen member stays ashore";
    const struct {
        int32_t roster, cx, cz, facing;
    } expected[] = {{2, 29, 31, 3}, {1, 31, 32, 2}};
    for (int32_t i = 0; i < 2; ++i) {
        const clsCharacter* unit = gGetBattleUnit(a.mGetTarget(i));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->mRecord, &g_GameWork.roster[expected[i].roster]) << "target " << i;
        EXPECT_FLOAT_EQ(unit->mPos[0], ship[0] + 12.0f * expected[i].cx + 6 - 360) << "target " << i;
        EXPECT_FLOAT_EQ(unit->mPos[1], ship[1] + 10.0f) << "target " << i;
        EXPECT_FLOAT_EQ(unit->mPos[2], ship[2] + 12.0f * expected[i].cz + 6 - 360) << "target " << i;
        EXPECT_EQ(unit->mFacing, expected[i].facing) << "target " << i;
        EXPECT_TRUE(unit->mIsActive());
    }
    const int32_t deckX = static_cast<int32_t>(ship[0]) / 12 + 1, deckZ = static_cast<int32_t>(ship[2]) / 12 + 2;
    EXPECT_EQ(a.mTargetX, deckX * 12 + 6);
    EXPECT_EQ(a.mTargetZ, deckZ * 12 + 6);
    EXPECT_EQ(a.mTargetY, static_cast<int16_t>(ship[1] + 10.0f));

    RestoreRoster();
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = -1;
    g_PirateShip.mSetSideShipId(0, -1);
    g_FloorCrews = savedCrews;
    gClearGameFlags();
    g_GameWork.g_MapType = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// A pirate battle brings the player's saved crew, the one the crew index
// selects, onto the deck of its own ship through the battle's own phases:
// the set-up opens both crew sides, the first side joins as the player's
// crew and its placement takes the saved crew's members with HP left, each a
// copy of its stored record at the ship model's place plus the offsets the
// ship editor stored, on the side the player commands, as crew members of
// slot 0.
TEST_F(BattleSetupCrewSides, APirateBattlePlacesTheSavedCrewOnItsDeck) {
    FourRosterCharacters();
    StoreBoardedCrew(1);
    clsPirate& crew = g_GameWork.pirates[1];
    ASSERT_EQ(crew.mMemberCount, 3);
    for (stcCharaRecord& m : crew.mMembers) {
        if (m.charaNumber == 503) m.hp = 0;  // fell after the crew was stored
    }

    gClearGameFlags();
    gSetGameFlag(3439);
    g_GameWork.g_MapType = 0;
    g_GameWork.randomFloorLevel = 1;
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = g_PirateShip.mSideModel[1] = -1;
    g_SelectedCrewIndex = 1;
    g_FloorCrews = {};
    for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
    cursortest::KeepBattleGoing();
    gSetupBattleStandard();
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SETUP_10050);
    for (int32_t frame = 0; frame < 20 && gGetBattlePhase() != BATTLE_PHASE_START_10003; ++frame) BattleTask(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_10003);
    ASSERT_GE(g_PirateShip.mSideModel[0], 0);
    const float* ship = g_PirateShip.mModels[g_PirateShip.mSideModel[0]].mPosition;

    std::vector<const clsCharacter*> placed;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mRecord != nullptr && gRecordCrewFlagOf(*u.mRecord) != 0) placed.push_back(&u);
    }
    ASSERT_EQ(placed.size(), 2u) << "the fallen member stays ashore";
    const struct {
        int32_t chara, cx, cz, facing;
    } expected[] = {{502, 29, 31, 3}, {501, 31, 32, 2}};
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const clsCharacter& unit = *placed[i];
        EXPECT_EQ(unit.mRecord->charaNumber, expected[i].chara);
        EXPECT_NE(unit.mRecord, &g_GameWork.roster[expected[i].chara - 500]) << "a copy of the stored member";
        EXPECT_FLOAT_EQ(unit.mPos[0], static_cast<float>(static_cast<int32_t>(ship[0]) + 12 * expected[i].cx + 6 - 360));
        EXPECT_FLOAT_EQ(unit.mPos[1], static_cast<float>(static_cast<int32_t>(ship[1]) + 10));
        EXPECT_FLOAT_EQ(unit.mPos[2], static_cast<float>(static_cast<int32_t>(ship[2]) + 12 * expected[i].cz + 6 - 360));
        EXPECT_EQ(unit.mFacing, expected[i].facing);
        EXPECT_EQ(unit.mSide, 2) << "the side the player commands in a pirate battle";
        EXPECT_EQ(gRecordCrewSlot(*unit.mRecord), 0);
        EXPECT_EQ(unit.mRecord->hp, 10);
    }
    EXPECT_EQ(g_FloorCrews.mCrewId[0], kOwnCrew);
    EXPECT_EQ(g_FloorCrews.mPlaced, 2);

    RestoreRoster();
    g_SelectedCrewIndex = 0;
    g_PirateShip.mSideModel[1] = -1;
    g_PirateShip.mSetSideShipId(0, -1);
}

// Every battle takes the backdrop gradient of its map (not on map types 6
// and 7 nor maps 1800-1899, which keep the reset one) and hides the
// sub-cursors.
TEST_F(BattleSetup, ABattleTakesItsMapsGradientAndHidesTheSubCursors) {
    const stcBgState savedBg = g_Bg;
    const stcMapRecord savedMap = g_GameWork.currentMap;
    for (uint8_t i = 0; i < 16; ++i) g_GameWork.currentMap.cornerColours[i] = static_cast<uint8_t>(10 + i);
    int32_t own[4][4];
    gBgGetGradientColours(own);
    const struct {
        uint8_t mapType;
        uint16_t mapId;
        bool own;
    } cases[] = {{0, 1201, true}, {6, 1201, false}, {7, 1201, false}, {0, 1805, false}};
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.mapType;
        g_GameWork.currentMap.mapId = c.mapId;
        g_Bg.mGradient[0][0] = 99;
        g_SubCursors[3].mVisible = 1;
        gInitBattleCommon();
        EXPECT_EQ(g_Bg.mGradient[0][0], c.own ? own[0][0] : 0) << "map type " << int(c.mapType) << " id " << c.mapId;
        EXPECT_EQ(g_Bg.mGradient[3][2], c.own ? own[3][2] : 0) << "map type " << int(c.mapType) << " id " << c.mapId;
        EXPECT_EQ(g_SubCursors[3].mVisible, 0);
    }
    for (clsCursor& sub : g_SubCursors) sub.mReset();
    g_GameWork.currentMap = savedMap;
    g_GameWork.g_MapType = 0;
    g_Bg = savedBg;
}

// Gimmick actors placed, observed through the actor hooks.
struct PlacedActor {
    int32_t n;
    float x, z;
};
std::vector<PlacedActor> g_SetupPlaced;
void RecordSetupPlace(int32_t n, int32_t, float x, float z, bool, bool) { g_SetupPlaced.push_back({n, x, z}); }
void SetupNoActor(int32_t) {}
void SetupNoUpdate(int32_t, bool) {}
bool SetupNotRising(int32_t) { return false; }

// On the online and editor maps (types 6 and 7) the standard set-up places
// the slot-11 gimmick set for the battle and shows every unit with its HP
// gauge at its current HP; other maps leave both alone.
TEST_F(BattleSetup, OnlineAndEditorMapsPlaceTheSlot11GimmickAndShowTheUnits) {
    const stcGimmickActorHooks hooks = {SetupNoActor, RecordSetupPlace, SetupNoActor, SetupNoUpdate, SetupNotRising};
    gSetGimmickActorHooks(&hooks);
    clsCharacter* u = Place(4, Record(4, 1010, 40), 1010, 10, 10);
    for (uint8_t mapType : {0, 6, 7}) {
        SCOPED_TRACE(int(mapType));
        g_SetupPlaced.clear();
        gClearGameFlags();
        g_GameWork.g_MapType = mapType;
        g_MapGimmicks.mClear();
        g_MapGimmicks.mKind11 = {240.0f, 120.0f, 1};
        u->mSetVisible(0);
        u->mSetHpGauge(100, 30);
        gSetupBattleStandard();
        const bool shown = mapType != 0;
        EXPECT_EQ(u->mVisible, shown ? 1 : 0);
        EXPECT_EQ(u->mGaugeHp, shown ? 40 : 100);
        bool kind11 = false;
        for (const PlacedActor& a : g_SetupPlaced) {
            if (a.n != kGimmickKind11) continue;
            kind11 = true;
            EXPECT_FLOAT_EQ(a.x, 240.0f);
            EXPECT_FLOAT_EQ(a.z, 120.0f);
        }
        EXPECT_EQ(kind11, shown);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_BASE);
    }
    // An unset gimmick stays away.
    g_SetupPlaced.clear();
    g_MapGimmicks.mClear();
    gSetupBattleStandard();
    for (const PlacedActor& a : g_SetupPlaced) EXPECT_NE(a.n, kGimmickKind11);
    g_MapGimmicks.mClear();
    g_GameWork.g_MapType = 0;
    gSetGimmickActorHooks(nullptr);
}

// Keeping the units: the battle runs in game mode type 1 with direction
// input mode 1, and every kept unit stands at its cell's centre.
TEST_F(BattleSetup, KeptUnitsStandAtTheirCellCentresInGameModeOne) {
    const int32_t savedMode = gGetGameModeType();
    gSetGameModeType(0);
    gSetDirectionInputMode(0);
    g_GameWork.g_MapType = 0;
    clsCharacter* u = Place(4, Record(4, 1010), 1010, 10, 10);
    u->mMoveTo(125.0f, u->mPos[1], 133.5f, 0.0f);
    u->mKeepFlag = 1;
    // A unit without the keep flag stays where it stands.
    clsCharacter* other = Place(5, Record(5, 1010), 1010, 20, 20);
    other->mMoveTo(245.0f, other->mPos[1], 250.0f, 0.0f);
    gSetupBattleKeepUnits();
    EXPECT_EQ(gGetGameModeType(), 1);
    EXPECT_EQ(gGetDirectionInputMode(), 1);
    EXPECT_EQ(u->mCellX, 10);
    EXPECT_EQ(u->mCellZ, 11);
    EXPECT_FLOAT_EQ(u->mPos[0], 126.0f);
    EXPECT_FLOAT_EQ(u->mPos[2], 138.0f);
    EXPECT_FLOAT_EQ(other->mPos[0], 245.0f);
    EXPECT_FLOAT_EQ(other->mPos[2], 250.0f);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_BASE);
    gSetGameModeType(savedMode);
}

// A unit left in motion state 1 rises again when the battle starts: motion
// 100 and the turning flag. Keeping the units moves it on to state 2 with a
// cleared sub-state, and only for the kept units; other states stay as they
// are.
TEST_F(BattleSetup, UnitsInMotionStateOneRiseWhenTheBattleStarts) {
    const int32_t savedMode = gGetGameModeType();
    const struct {
        bool keepUnits;
        uint8_t keep, state;
        bool rises;
        uint8_t stateAfter;
    } cases[] = {
        {false, 0, 1, true, 1}, {false, 0, 0, false, 0}, {false, 0, 2, false, 2},
        {true, 1, 1, true, 2},  {true, 1, 0, false, 0},  {true, 0, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.keepUnits << " keep " << int(c.keep) << " state " << int(c.state));
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        clsCharacter* u = Place(4, Record(4, 1010), 1010, 10, 10);
        u->mKeepFlag = c.keep;
        u->mMotionState = c.state;
        u->mMotionSubState = 5;
        u->mTurningFlag = 0;
        u->mRequestMotion(0);
        if (c.keepUnits) gSetupBattleKeepUnits();
        else gSetupBattleStandard();
        EXPECT_EQ(u->mMotionCode, c.rises ? 100 : 0);
        EXPECT_EQ(u->mTurningFlag, c.rises ? 1 : 0);
        EXPECT_EQ(u->mMotionState, c.stateAfter);
        EXPECT_EQ(u->mMotionSubState, c.keepUnits && c.rises ? 0 : 5);
    }
    gSetGameModeType(savedMode);
}

// A resumed battle on a map whose second id (the record's word at 56, not
// its map id) lies in 5301..5599 opens with the wait phase under window
// skin 1; the map id alone in that range does not.
TEST_F(BattleSetup, AResumedBattleWaitsByTheMapsSecondId) {
    const int32_t savedSkin = gGetWindowSkin();
    const stcMapRecord savedMap = g_GameWork.currentMap;
    const struct {
        uint16_t mapId, second;
        bool waits;
    } cases[] = {
        {100, 5301, true}, {100, 5599, true}, {100, 5300, false}, {100, 5600, false}, {5301, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "map " << c.mapId << " second " << c.second);
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        gSetWindowSkin(0);
        g_GameWork.currentMap.mapId = c.mapId;
        g_GameWork.currentMap.value56 = c.second;
        g_BattleWork.frameTimer = 42;
        gSetupBattleResume();
        EXPECT_EQ(gGetBattlePhase(), c.waits ? BATTLE_PHASE_SETUP_10100 : BATTLE_PHASE_START_BASE);
        EXPECT_EQ(gGetWindowSkin(), c.waits ? 1 : 0);
        if (c.waits) {
            EXPECT_EQ(g_BattleWork.frameTimer, 0);
        }
    }
    g_GameWork.currentMap = savedMap;
    gSetWindowSkin(savedSkin);
}

// The talks that open a battle, and the slot-11 gimmick a survival run on a
// mode-3431 floor takes away (every tenth floor keeps it).
TEST_F(BattleSetup, BattleTalksAndTheSurvivalSlot11Gimmick) {
    const stcMapRecord savedMap = g_GameWork.currentMap;
    const uint16_t savedLevel = g_GameWork.randomFloorLevel;
    const std::vector<uint8_t> talk = fixtures::WriteTalkDat({
        {2002031, 100, 0, {}, {}, fixtures::TalkStream().Line("floor four").EndWait().Bytes()},
        {2002119, 100, 0, {}, {}, fixtures::TalkStream().Line("island").EndWait().Bytes()},
        {2002299, 100, 0, {}, {}, fixtures::TalkStream().Line("tower").EndWait().Bytes()},
        {3500001, 100, 0, {}, {}, fixtures::TalkStream().Line("harbour").EndWait().Bytes()},
    });
    const std::vector<uint8_t> dat = fixtures::WriteScriptDat({});
    ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
    std::memcpy(script.mScriptData, dat.data(), dat.size());
    std::memcpy(script.mTalkData, talk.data(), talk.size());
    script.mLoadData();
    const struct {
        uint8_t mapType;
        std::vector<int32_t> flags;
        uint16_t level;
        uint16_t mapId, second;
        int32_t talk;  // 0: none
        bool slot11Kept;
    } cases[] = {
        // The survival run's slot-11 gimmick.
        {0, {3433, 3431}, 5, 100, 0, 0, false},
        {0, {3433, 3431}, 19, 100, 0, 0, true},
        {0, {3433}, 5, 100, 0, 0, true},
        {0, {3431}, 5, 100, 0, 0, true},
        {0, {3433, 3431, 3432}, 5, 100, 0, 0, true},
        {0, {3433, 3431, 3430}, 5, 100, 0, 0, true},
        {0, {3433, 3431, 3437}, 5, 100, 0, 0, true},
        // Map type 3 under 3431 alone.
        {3, {3431}, 2, 100, 0, 2002119, true},
        {3, {3431}, 4, 100, 0, 2002119, true},
        {3, {3431, 3221}, 2, 100, 0, 0, true},
        {5, {3431}, 2, 100, 0, 0, true},
        // Map type 5 under 3432 alone.
        {5, {3432}, 2, 100, 0, 2002299, true},
        {5, {3432, 3435}, 2, 100, 0, 0, true},
        {3, {3432}, 2, 100, 0, 0, true},
        // The map's second id 6001 without flag 5252.
        {0, {}, 0, 100, 6001, 3500001, true},
        {0, {5252}, 0, 100, 6001, 0, true},
        {0, {}, 0, 6001, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.mapType) << " level " << c.level << " map " << c.mapId
                                          << " second " << c.second << " flags " << c.flags.size());
        gResetScripts();
        gClearGameFlags();
        for (int32_t f : c.flags) gSetGameFlag(f);
        g_GameWork.g_MapType = c.mapType;
        g_GameWork.randomFloorLevel = c.level;
        g_GameWork.currentMap.mapId = c.mapId;
        g_GameWork.currentMap.value56 = c.second;
        g_MapGimmicks.mKind11.mPresent = 1;
        gStartBattleTalks();
        EXPECT_EQ(script.mIsTalkActive(), c.talk != 0);
        if (c.talk != 0) {
            EXPECT_EQ(script.mGetTalkKey(), c.talk);
        }
        EXPECT_EQ(g_MapGimmicks.mKind11.mPresent, c.slot11Kept ? 1 : 0);
    }
    gResetScripts();
    script.mFreeData();
    gClearGameFlags();
    g_MapGimmicks.mKind11.mPresent = 0;
    g_GameWork.randomFloorLevel = savedLevel;
    g_GameWork.currentMap = savedMap;
}

}  // namespace battle_setup_test
