#include "game/rt560e/screens/battle/crew_arrival.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/flows/battle/end_tests.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_records.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/pirate_arrival.h"
#include "game/rt560e/screens/battle/turn_flow.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using commandtest::CommandScene;

class CrewArrival : public CommandScene {
protected:
    void SetUp() override {
        CommandScene::SetUp();
        g_FloorCrews = {};
        g_CrewPlacement = {};
        g_BattleWork.pirateSetupByte = 0;
        g_MapGimmicks.mStart.mPresent = 1;
        g_MapGimmicks.mStart.mX = g_MapGimmicks.mStart.mZ = 0.0f;
        for (int32_t f : {3437, 3995, 4608}) gClearGameFlag(f);
        mSavedMapType = g_GameWork.g_MapType;
        g_GameWork.g_MapType = 3;
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        g_PirateDat.mClear();
        gClearGameFlag(3995);
        g_GameWork.g_MapType = mSavedMapType;
        CommandScene::TearDown();
    }
    uint8_t mSavedMapType = 0;
};

TEST_F(CrewArrival, NoMoreThan32UnitsJoinOneCrew) {
    // Only this test's units: the two that keep the battle going leave.
    for (int32_t keeper : {160, 161}) g_BattleUnits[keeper].mActive = 0;
    fixtures::PirateRowDesc d;
    d.key = 5;
    d.objects = 40;
    d.extraClasses = {1020, 1020};
    mTables.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakePlainMember({fixtures::PirateRow(d)})));
    ASSERT_TRUE(gBindDataBase(&g_PirateDat, mTables.back()->data(), mTables.back()->size(), "pirate.dat"));
    g_FloorCrews.mCrewId[0] = 5;
    g_FloorCrews.mShipPart[0] = kNoShipPart;
    fixtures::RuleDraws draws(21);
    EXPECT_EQ(gPlaceCrewUnits(0), 0);
    EXPECT_LE(g_CrewPlacement.mUnitCount, kCrewUnitCapacity);
    int32_t active = 0;
    for (const clsCharacter& u : g_BattleUnits) active += u.mIsActive() ? 1 : 0;
    EXPECT_LE(active, kCrewUnitCapacity);
    EXPECT_EQ(g_BattleSubActions[0].mGetTargetCount(), g_CrewPlacement.mUnitCount);
    // No talk can start in the scene: the placement ends on its next step.
    EXPECT_EQ(gPlaceCrewUnits(0), 1);
    EXPECT_EQ(g_FloorCrews.mPlaced, 1);
    EXPECT_EQ(g_BattleWork.pirateSetupByte, 0);
}

TEST_F(CrewArrival, ARaidCrewWithNothingToWaitForFinishesOnTheNextStep) {
    gPutGameFlag(3437, 1);
    g_FloorCrews.mCrewId[0] = 7;
    g_FloorCrews.mShipPart[0] = kNoShipPart;
    fixtures::RuleDraws draws(2);
    EXPECT_EQ(gPlaceCrewUnits(0), 0);
    EXPECT_EQ(gPlaceCrewUnits(0), 1);
    gClearGameFlag(3437);
}

// A crew arriving on a floor is built in a record of the placement's own:
// the crews the player designed and stored in the game work stay whole.
TEST_F(CrewArrival, AnArrivingCrewLeavesThePlayersStoredCrewsAlone) {
    for (clsPirate& p : g_GameWork.pirates) p.mReset();
    clsPirate& stored = g_GameWork.pirates[0];
    stored.mKind = kPirateStoredCrewMark;
    stored.mMemberCount = 2;
    stored.mMembers[0].classId = 1020;
    stored.mMembers[0].charaNumber = 77;
    stored.mCrewSkills[0] = 12;
    std::snprintf(stored.mName, sizeof stored.mName, "Tern");
    gPutGameFlag(3437, 1);
    g_FloorCrews.mCrewId[0] = 7;
    g_FloorCrews.mShipPart[0] = kNoShipPart;
    fixtures::RuleDraws draws(2);
    EXPECT_EQ(gPlaceCrewUnits(0), 0);
    EXPECT_EQ(gPlaceCrewUnits(0), 1);
    gClearGameFlag(3437);
    EXPECT_EQ(stored.mKind, kPirateStoredCrewMark);
    EXPECT_EQ(stored.mMemberCount, 2);
    EXPECT_EQ(stored.mMembers[0].charaNumber, 77);
    EXPECT_EQ(stored.mCrewSkills[0], 12);
    EXPECT_STREQ(stored.mName, "Tern");
    for (clsPirate& p : g_GameWork.pirates) p.mReset();
}

// The placed crew's six passive skills reach its slot's entry: only the
// positive ids; the rest leave no skill there, not even one of an earlier crew.
TEST_F(CrewArrival, TheCrewsPositiveSkillsReplaceItsSlotsEntry) {
    int16_t saved[2][6];
    std::copy(&g_CrewSkillEntries[0][0], &g_CrewSkillEntries[0][0] + 12, &saved[0][0]);
    std::fill(std::begin(g_CrewSkillEntries[1]), std::end(g_CrewSkillEntries[1]), int16_t{99});
    gPutGameFlag(3437, 1);
    g_FloorCrews.mCrewId[1] = 7;
    g_FloorCrews.mShipPart[1] = kNoShipPart;
    fixtures::RuleDraws draws(2);
    EXPECT_EQ(gPlaceCrewUnits(1), 0);
    const int32_t skills[6] = {12, -3, 0, 40, 0, 0};
    std::copy(std::begin(skills), std::end(skills), gArrivingCrewRecord().mCrewSkills);
    EXPECT_EQ(gPlaceCrewUnits(1), 1);
    gClearGameFlag(3437);
    EXPECT_EQ(std::vector<int16_t>(std::begin(g_CrewSkillEntries[1]), std::end(g_CrewSkillEntries[1])),
              (std::vector<int16_t>{12, 0, 0, 40, 0, 0}));
    std::copy(&saved[0][0], &saved[0][0] + 12, &g_CrewSkillEntries[0][0]);
}

TEST_F(CrewArrival, TheShipScriptGathersTheCrewStandingOnItsOwnShipPart) {
    for (int32_t keeper : {160, 161}) g_BattleUnits[keeper].mActive = 0;
    g_FloorCrews.mCrewId[1] = 9;
    // Side 1's deck covers cells (10..12, 10) and, past the map's last
    // usable column, (79, 10); every other cell is side 0's.
    std::fill(std::begin(g_ShipPartGrid), std::end(g_ShipPartGrid), uint8_t{0});
    for (int32_t x : {10, 11, 12, 79}) g_ShipPartGrid[x * kShipGridSide + 10] = 1;
    const struct {
        int32_t cx, cz;
        uint16_t crew;
    } units[] = {{10, 10, 9}, {11, 10, 4}, {20, 20, 9}, {79, 10, 9}, {12, 10, 9}};
    for (int32_t i = 0; i < 5; ++i) {
        clsCharacter* u = Enemy(i, units[i].cx, units[i].cz);
        ASSERT_NE(u, nullptr);
        u->mPirateFlag = 1;
        u->mPirateId = units[i].crew;
    }
    stcBattleAction& a = g_BattleSubActions[0];
    EXPECT_EQ(gRunShipScript(1), 0);
    EXPECT_EQ(g_ActiveShipIndex, 1);
    ASSERT_EQ(a.mGetTargetCount(), 2) << "crew 9 on side 1's deck, inside the map";
    EXPECT_EQ(a.mGetTarget(0), 0);
    EXPECT_EQ(a.mGetTarget(1), 4);
    EXPECT_EQ(gRunShipScript(1), 0) << "the script has not finished";
    a.mScriptDone = 1;
    EXPECT_EQ(gRunShipScript(1), 1);
    EXPECT_EQ(g_CrewPlacement.mShipStep, 0);
    std::fill(std::begin(g_ShipPartGrid), std::end(g_ShipPartGrid), uint8_t{0});
}

// The banners the battle asks for (observed).
std::vector<int32_t> g_CrewBanners;
void RecordCrewBanner(int32_t index, int32_t) { g_CrewBanners.push_back(index); }

// The own crew's countdown runs out at a team change: the turn flow hands
// over to phase 10040, which runs that slot's ship script and shows the turn
// banner once the script is over.
TEST_F(CrewArrival, TheOwnCrewBoardsAtTheTeamChangeAndItsShipScriptRuns) {
    g_FloorCrews.mPresent[1] = 1;
    g_FloorCrews.mCrewId[1] = kOwnCrew;
    g_BattleWork.pirateCountdown[1] = 1;
    std::fill(std::begin(g_ShipPartGrid), std::end(g_ShipPartGrid), uint8_t{0});
    g_ShipPartGrid[10 * kShipGridSide + 10] = 1;
    clsCharacter* u = Enemy(0, 10, 10);
    ASSERT_NE(u, nullptr);
    u->mPirateFlag = 1;
    u->mPirateId = kOwnCrew;
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gSetBattleTaskHooks(nullptr);
    stcBattleTaskHooks hooks = gBattleTaskHooks();
    hooks.mEffectBanner = RecordCrewBanner;
    gSetBattleTaskHooks(&hooks);
    g_CrewBanners.clear();
    // The team records as the battle task counts them each frame: the
    // keepers are on the field.
    gRecountTeams(g_BattleTeams);

    gTurnFlowNextTeam();
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10040);
    EXPECT_EQ(g_CrewPlacement.mBoardingSlot, 1);
    EXPECT_EQ(g_FloorCrews.mArrived[1], 1);
    EXPECT_TRUE(g_CrewBanners.empty()) << "the banner waits for the ship script";
    driver.Frame();
    EXPECT_EQ(g_ActiveShipIndex, 1);
    EXPECT_EQ(g_BattleSubActions[0].mGetTargetCount(), 1) << "the crew on its own deck";
    g_BattleSubActions[0].mScriptDone = 0;
    driver.Frame();
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10040) << "the script has not finished";
    g_BattleSubActions[0].mScriptDone = 1;
    driver.Frame();
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_CrewBanners, std::vector<int32_t>{1});
    gSetBattleTaskHooks(nullptr);
    std::fill(std::begin(g_ShipPartGrid), std::end(g_ShipPartGrid), uint8_t{0});
}

// A crew that joins at the turn start brings its side's ship model: slot 1's
// comes in by placement mode 2, which is side 1's (mode 0 would have taken
// side 0's model).
TEST_F(CrewArrival, ACrewJoiningAtTheTurnStartBringsItsSidesShipModel) {
    const int16_t savedId = g_RandomFloorInfo.mFloorPirateIds[1];
    g_FloorCrews.mSlotCount = 2;
    g_FloorCrews.mPlaced = 1;
    g_FloorCrews.mPresent[1] = 1;
    g_RandomFloorInfo.mFloorPirateIds[1] = 7;
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = g_PirateShip.mSideModel[1] = -1;
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_START_10003);
    g_BattleWork.frameTimer = 0;
    driver.Frame();
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_UNITS);
    EXPECT_EQ(g_FloorCrews.mJoined[1], 1);
    EXPECT_EQ(g_PirateShip.mModelCount, 1);
    EXPECT_EQ(g_PirateShip.mSideModel[1], 0) << "side 1's model";
    EXPECT_EQ(g_PirateShip.mSideModel[0], -1);
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mSideModel[0] = g_PirateShip.mSideModel[1] = -1;
    g_RandomFloorInfo.mFloorPirateIds[1] = savedId;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// Once the banner has gone the turn start moves on at once, even with frames
// of its window's time left.
TEST_F(CrewArrival, TheTurnStartMovesOnOnceNoPopupShows) {
    g_FloorCrews.mSlotCount = 0;
    g_FloorCrews.mPlaced = 0;
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_START_10003);
    g_BattleWork.frameTimer = 60;
    driver.Frame();
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// How the crews' placement phases end: 10030 on the field with the turn
// banner, which game flag 4220 holds back once (and is cleared); 10053 at
// the turn start with banner 4 after 30 frames, none in a pirate battle.
std::vector<std::pair<int32_t, int32_t>> g_PlacementBanners;
void RecordPlacementBanner(int32_t index, int32_t delay) { g_PlacementBanners.emplace_back(index, delay); }

TEST_F(CrewArrival, ThePlacementPhasesEndWithTheirBanners) {
    using Banners = std::vector<std::pair<int32_t, int32_t>>;
    const struct {
        const char* name;
        int32_t phase;
        int32_t slot;
        int32_t flag;  // 0 none
        int32_t next;
        Banners banners;
    } cases[] = {
        {"the first crew", BATTLE_PHASE_SETUP_UNITS, 0, 0, BATTLE_PHASE_FIELD, {{1, 0}}},
        {"the first crew under flag 4220", BATTLE_PHASE_SETUP_UNITS, 0, 4220, BATTLE_PHASE_FIELD, {}},
        {"the second crew", BATTLE_PHASE_SETUP_10053, 1, 0, BATTLE_PHASE_START_10003, {{4, 30}}},
        {"the second crew of a pirate battle", BATTLE_PHASE_SETUP_10053, 1, 3439, BATTLE_PHASE_START_10003, {}},
    };
    gSetBattleTaskHooks(nullptr);
    stcBattleTaskHooks hooks = gBattleTaskHooks();
    hooks.mEffectBanner = RecordPlacementBanner;
    gSetBattleTaskHooks(&hooks);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_FloorCrews = {};
        g_CrewPlacement = {};
        g_PlacementBanners.clear();
        // A raid crew with nothing to wait for: placed on the phase's second frame.
        gPutGameFlag(3437, 1);
        if (c.flag != 0) gSetGameFlag(c.flag);
        g_FloorCrews.mPlaced = static_cast<uint8_t>(c.slot);
        g_FloorCrews.mCrewId[c.slot] = 7;
        g_FloorCrews.mShipPart[c.slot] = kNoShipPart;
        fixtures::RuleDraws draws(2);
        fixtures::BattlePhaseDriver driver(c.phase);
        driver.Frame();
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), c.phase);
        EXPECT_TRUE(g_PlacementBanners.empty());
        driver.Frame();
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), c.next);
        EXPECT_EQ(g_PlacementBanners, c.banners);
        if (c.flag == 4220) {
            EXPECT_EQ(gCheckGameFlag(4220), 0) << "the flag holds back one banner";
        }
        for (int32_t f : {3437, 3439, 4220}) gClearGameFlag(f);
    }
    gSetBattleTaskHooks(nullptr);
}

}  // namespace
