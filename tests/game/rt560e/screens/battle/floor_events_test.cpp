/*
 * Tests what the exit area, stage exit, survival exit and special floor marker do to a battle
 * floor. The first fixture lays a flat floor whose reserved rectangle needs two units; the tests
 * set thresholds, flags and units, then call the event function directly. Thresholds steer the
 * exit event towards prizes, a resident, a class-5222 enemy or the exit gimmick. Results are read
 * from shared globals: the floor event state, the map gimmicks, the first battle sub-action and
 * the unit table. The second fixture adds class rows and the game's hooks, so that placed units
 * can be found and inspected.
 */
#include "game/rt560e/screens/battle/floor_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/screens/battle/battle_intro.h"
#include "game/rt560e/screens/battle/pirate_arrival.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using commandtest::CommandScene;

// Stands in the first sub-action's mTargetX before each test. A prize's target is a cell centre,
// cell * 12 + 6, so at most 19 * 12 + 6 = 234 on this floor; 9999 still being there means no event
// has aimed a script.
constexpr int16_t kUntouched = 9999;

// A 20 x 20 floor (ground at height 10, nothing around it) with one
// reserved rectangle of 3 x 3 cells at (5, 5) that needs two units.
class FloorEvents : public CommandScene {
protected:
    void SetUp() override {
        CommandScene::SetUp();
        // The tests rewrite the item's habit slots and the map type in the global game work, so
        // both are saved here and put back in TearDown.
        mSavedItem = g_GameWork.g_ItemWorldItem;
        mSavedMapType = g_GameWork.g_MapType;
        // Height 0 counts as no ground. Only the 400 cells raised to 10 below can therefore become
        // candidates for a prize, a gimmick or a unit.
        cursortest::ResetHeights(0.0f);
        for (int32_t z = 0; z < 20; ++z)
            for (int32_t x = 0; x < 20; ++x) cursortest::SetCellHeight(x, z, 10.0f);
        g_GameWork.g_MapType = 3;
        // These flags choose which event a floor runs. One left set by an earlier test would send
        // gRunFloorEvents down another path.
        for (int32_t f : {3430, 3431, 3432, 3433, 3434, 3435}) gClearGameFlag(f);
        g_FloorEventState = {};
        gResetMapEffects();
        // The event thresholds are 0 after this, which leads the exit event to the exit gimmick. A
        // test that wants another outcome raises the threshold for it.
        g_RandomFloorInfo.mInit();
        g_MapGimmicks.mKind11.mPresent = g_MapGimmicks.mKind12.mPresent = 0;
        // The start marker sits on cell (0, 0), which takes that cell out of the candidates for
        // the special floor marker.
        g_MapGimmicks.mStart.mPresent = 1;
        g_MapGimmicks.mStart.mX = g_MapGimmicks.mStart.mZ = 0.0f;
        stcReservedAreaState& area = *gGetReservedAreaState();
        area = {};
        area.mEnabled = 1;
        area.mCount = 1;
        area.mRequired[0] = 2;
        // Covers cells 5 to 7 on both axes: (5, 5), (6, 6) and (6, 7) count as inside, (12, 12)
        // does not.
        g_ReservedRects[0] = {5, 5, 0, 3, 3};
        gResetCellMarkers();
        g_BattleSubActions[0].mClear();
        g_BattleSubActions[0].mTargetX = kUntouched;
    }
    void TearDown() override {
        *gGetReservedAreaState() = {};
        // The stage exit sets this to 1, and its test expects 0 at the start, so it must not carry
        // over.
        g_MapGimmicks.mFloorExitOpen = 0;
        g_GameWork.g_ItemWorldItem = mSavedItem;
        g_GameWork.g_MapType = mSavedMapType;
        cursortest::ResetHeights();
        CommandScene::TearDown();
    }
    // Puts a unit on the cell in move state 1, that of a unit which has moved once. The exit event
    // turns it into 2 for a unit in the rectangle.
    clsCharacter* Player(int32_t i, int32_t cx, int32_t cz) {
        clsCharacter* u = Actor(i, cx, cz, {});
        u->mMoveState = 1;
        return u;
    }
    bool Fired() const { return g_FloorEventState.mExitFired != 0; }
    // Tells a started script by its effect: the event has replaced the sentinel that SetUp put in
    // mTargetX.
    static bool ScriptStarted() { return g_BattleSubActions[0].mTargetX != kUntouched; }

    stcItemWork mSavedItem{};
    uint8_t mSavedMapType = 0;
};

// The moving unit is an enemy at (15, 15), far outside the rectangle, yet the event waits for it.
// The two players inside are counted during the wait, so the progress is already 2 when the event
// is held back.
TEST_F(FloorEvents, AMovingUnitAnywhereDelaysTheExitEvent) {
    Player(0, 5, 5);
    Player(1, 6, 6);
    clsCharacter* far = Enemy(2, 15, 15);
    far->mMoveFramesLeft = 3;
    g_RandomFloorInfo.mEventThresholdT0 = 100;  // always prizes
    fixtures::RuleDraws draws(5);
    gRunExitAreaEvent();
    EXPECT_FALSE(Fired());
    EXPECT_EQ(gGetReservedAreaState()->mProgress[0], 2);
    far->mMoveFramesLeft = 0;
    gRunExitAreaEvent();
    EXPECT_TRUE(Fired());
    EXPECT_EQ(g_BattleUnits[0].mMoveState, 2) << "a unit that moved once in the rectangle has used its move";
    EXPECT_TRUE(ScriptStarted());
    // Undoes the cell centre formula: a target of 66 gives (66 - 6) / 12 = 5, and the largest
    // valid one, 234, gives 19.
    const int32_t x = (g_BattleSubActions[0].mTargetX - 6) / 12;
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 20) << "the first prize's cell is on the floor";
}

TEST_F(FloorEvents, TooFewUnitsInTheRectangleOnlyUpdateTheCount) {
    Player(0, 5, 5);
    Player(1, 12, 12);
    // Three calls with one unit inside must leave the progress at 1. The count is taken afresh on
    // each call; a running sum would reach 3 and fire the event.
    for (int32_t frame = 0; frame < 3; ++frame) gRunExitAreaEvent();
    EXPECT_FALSE(Fired());
    EXPECT_EQ(gGetReservedAreaState()->mProgress[0], 1);
    // Moves the second unit to the centre of cell (6, 7), world (78, 90). The cell fields are
    // written as well, so that position and cell agree whichever one the count reads.
    g_BattleUnits[1].mSetPosition(6 * 12 + 6, 10.0f, 7 * 12 + 6);
    g_BattleUnits[1].mCellX = 6;
    g_BattleUnits[1].mCellZ = 7;
    gRunExitAreaEvent();
    EXPECT_TRUE(Fired());
}

TEST_F(FloorEvents, AFloorWhoseResidentsAreAllSubduedNeverYieldsTheResidentEvent) {
    Player(0, 5, 5);
    Player(1, 6, 6);
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.habitSlots = 2;
    for (int32_t i = 0; i < 2; ++i) {
        item.habit[i].habitId = static_cast<uint16_t>(30 + i);
        item.habit[i].multiplier = 1;  // subdued
    }
    // T2 at 100 asks for the resident. As no slot is left unsubdued, the choice has to pass on to
    // T3, which at 100 takes the class-5222 enemy.
    g_RandomFloorInfo.mEventThresholdT2 = 100;
    g_RandomFloorInfo.mEventThresholdT3 = 100;
    // Starts at 1 because a fresh state already holds 0; only then does the 0 expected below prove
    // that the event wrote it.
    g_FloorEventState.mSpawn5222 = 1;
    fixtures::RuleDraws draws(9);
    gRunExitAreaEvent();
    ASSERT_TRUE(Fired());
    EXPECT_EQ(item.habit[0].habitId, 30);
    EXPECT_EQ(item.habit[1].habitId, 31);
    EXPECT_EQ(g_FloorEventState.mSpawn5222, 0) << "the class-5222 enemy came instead";
}

// A slot with habitId 0 is empty. With only slot 1 filled the answer is 0, with slots 0 and 1
// filled it is 2, and with all four filled it is -1. Taking the number of filled slots as the
// index would hit the occupied slot 1 in the first case.
TEST(FloorEventResidents, ANewResidentTakesTheFirstEmptySlotAndOverwritesNone) {
    stcItemWork item{};
    item.habitSlots = 4;
    item.habit[1].habitId = 40;
    // One slot filled: its count (1) names the filled slot 1.
    EXPECT_EQ(gFirstEmptyResidentSlot(item), 0);
    item.habit[0].habitId = 41;
    EXPECT_EQ(gFirstEmptyResidentSlot(item), 2);
    item.habit[2].habitId = 42;
    item.habit[3].habitId = 43;
    EXPECT_EQ(gFirstEmptyResidentSlot(item), -1);
}

// The exit gimmick needs a cell without a marker, and here every cell has one. The event must then
// fall back to prizes, which still find a place, instead of ending with nothing placed.
TEST_F(FloorEvents, WhenNoUnmarkedCellTakesTheExitGimmickPrizesComeInstead) {
    Player(0, 5, 5);
    Player(1, 6, 6);
    for (int32_t z = 0; z < 20; ++z)
        for (int32_t x = 0; x < 20; ++x) gSetCellMarker(x, z, 1);
    fixtures::RuleDraws draws(11);
    g_BattleWork.roomEventKind = 2;
    gRunExitAreaEvent();  // thresholds 0: the exit gimmick
    ASSERT_TRUE(Fired());
    EXPECT_EQ(g_MapGimmicks.mKind12.mPresent, 0);
    EXPECT_EQ(g_BattleWork.roomEventKind, 2);
    EXPECT_TRUE(ScriptStarted());
    EXPECT_NE(g_BattleSubActions[0].mTargetX, 0) << "a prize's cell, not the gimmick's 0, 0";
}

// The ground is removed after SetUp, so the prize list comes out empty. The event still counts as
// fired, which keeps later frames from trying again, but no script target is written.
TEST_F(FloorEvents, AnEmptyCandidateListSkipsThePlacementWithoutDrawing) {
    Player(0, 5, 5);
    Player(1, 6, 6);
    cursortest::ResetHeights(0.0f);  // no ground anywhere
    g_RandomFloorInfo.mEventThresholdT0 = 100;
    fixtures::RuleDraws draws(13);
    gRunExitAreaEvent();
    EXPECT_TRUE(Fired()) << "the event is spent for the floor";
    EXPECT_FALSE(ScriptStarted());
    // The choice and the prize count were drawn, nothing from the list.
    for (int32_t range : draws.asked()) EXPECT_LE(range, 101);
}

// The draw is repeated until it hits an unused entry, at most 1000 times. A count of 0 returns
// before the first draw, since there is no range to draw from; four used entries cost all 1000
// draws and give -1.
TEST(FloorEventDraws, AnEmptyOrUsedUpListGivesNothingWithin1000Draws) {
    fixtures::RuleDraws draws(3);
    bool used[4] = {true, true, true, true};
    EXPECT_EQ(gDrawUnusedCell(0, used), -1);
    EXPECT_EQ(draws.count(), 0);
    EXPECT_EQ(gDrawUnusedCell(4, used), -1);
    EXPECT_EQ(draws.count(), 1000);
    used[2] = false;
    draws.restart();
    EXPECT_EQ(gDrawUnusedCell(4, used), 2);
    // The function marks the entry it returns, so a caller placing several things from one list
    // does not get the same cell twice.
    EXPECT_TRUE(used[2]);
}

// This exit needs no units in the rectangle: one call places the kind-12 gimmick and sets
// mStageEventDone, and that mark keeps the second call from placing another.
TEST_F(FloorEvents, TheStageExitPlacesTheGimmickOncePerBattle) {
    g_GameWork.g_MapType = 5;
    fixtures::RuleDraws draws(17);
    EXPECT_EQ(g_MapGimmicks.mFloorExitOpen, 0);
    gRunStageExitEvent();
    EXPECT_EQ(g_MapGimmicks.mKind12.mPresent, 1);
    EXPECT_EQ(g_BattleWork.roomEventKind, 2);
    EXPECT_EQ(g_FloorEventState.mStageEventDone, 1);
    EXPECT_EQ(g_MapGimmicks.mFloorExitOpen, 1) << "the floor exit is open: no more geo symbols respawn";
    // The gimmick is taken away by hand, so a second placement would show as mPresent going back
    // to 1.
    g_MapGimmicks.mKind12.mPresent = 0;
    gRunStageExitEvent();
    EXPECT_EQ(g_MapGimmicks.mKind12.mPresent, 0);
}

// The boss exit of a survival floor (game flags 3431 and 3433): the kind-11
// exit gimmick is placed and the random floors place the floor boss with
// kind 3 at cell (0, 0) and position kind 0 (observed).
std::vector<std::vector<int32_t>> g_BossRequests;
// Replaces the boss placement hook: it notes the four arguments in call order and puts no unit on
// the map.
int32_t ObserveFloorBoss(int32_t cx, int32_t cz, int32_t kind, int32_t positionKind) {
    g_BossRequests.push_back({cx, cz, kind, positionKind});
    return 1;
}

TEST_F(FloorEvents, TheBossExitPlacesItsGimmickAndAsksForTheFloorBoss) {
    Player(0, 5, 5);
    Player(1, 6, 6);
    gPutGameFlag(3431, 1);
    gPutGameFlag(3433, 1);
    // Starts from a copy of the current hooks and changes one entry, so the other placements keep
    // working as before.
    stcIntroPlacementHooks hooks = gIntroPlacementHooks();
    hooks.mPlaceFloorBoss = ObserveFloorBoss;
    gSetIntroPlacementHooks(&hooks);
    g_BossRequests.clear();
    // The survival floor's event cells are those its layout flagged.
    std::memset(g_HexMap.m_cellFlags2, 0, sizeof g_HexMap.m_cellFlags2);
    // With (12, 14) as the single flagged cell, the gimmick's place is known whatever the draws
    // give.
    g_HexMap.m_cellFlags2[g_HexMap.mCellIndex(12, 14)] = 1;
    fixtures::RuleDraws draws(5);
    gRunSurvivalExitEvent();
    // Done before the checks, so the shared map is whole again for later tests even if one of them
    // fails.
    std::memset(g_HexMap.m_cellFlags2, 1, sizeof g_HexMap.m_cellFlags2);  // as a map reset leaves it
    EXPECT_TRUE(Fired());
    EXPECT_EQ(g_MapGimmicks.mKind11.mPresent, 1);
    // A gimmick stands at its cell's corner, cell * 12, without the 6 that script targets add:
    // (12, 14) gives 144 and 168.
    EXPECT_FLOAT_EQ(g_MapGimmicks.mKind11.mX, 12 * 12.0f);
    EXPECT_FLOAT_EQ(g_MapGimmicks.mKind11.mZ, 14 * 12.0f);
    EXPECT_EQ(g_BossRequests, (std::vector<std::vector<int32_t>>{{0, 0, 3, 0}}));
    EXPECT_EQ(g_BattleWork.roomEventKind, 0);
    gSetIntroPlacementHooks(nullptr);
    g_MapGimmicks.mKind11.mPresent = 0;
}

// The events through the program's own wiring: the class rows of the units
// they place, the game's hooks; what an event leaves running (its script,
// its notice popup) is ended before the hooks come out.
class FloorEventsWired : public FloorEvents {
protected:
    void SetUp() override {
        FloorEvents::SetUp();
        std::vector<fixtures::RowBytes> rows;
        for (const uint16_t id : {1010, 1020, 5222}) {
            fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, id == 1010 ? 1 : 0);
            row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            rows.push_back(row);
        }
        // Held by a member, because a local table would be unbound at the end of SetUp, before the
        // events look up their classes.
        mClasses = std::make_unique<game_test::BoundTable<clsDataBase<stcCharacterDat>>>(
            &g_CharacterDat, fixtures::MakePlainMember(rows));
        gInstallGameHooks();
    }
    // Scripts and popups end while the hooks are still in, and the units are released before the
    // class rows they were built from go away. The base TearDown comes last.
    void TearDown() override {
        gResetScripts();
        gResetEffectPopups();
        gRemoveGameHooks();
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mActive != 0) u.mRelease();
            u.mActive = 0;
        }
        mClasses.reset();
        gClearGameFlag(3430);
        g_GameWork.randomFloorLevel = 0;
        FloorEvents::TearDown();
    }
    std::unique_ptr<game_test::BoundTable<clsDataBase<stcCharacterDat>>> mClasses;
};

// The exit event's class-5222 enemy is the random floors' own: on a ship
// floor (flag 3430) its level is raised to 2.5 - 5 times the floor's enemy
// level, on another floor it keeps that level; it stands on the event's
// cell.
TEST_F(FloorEventsWired, TheClass5222EnemyOfAShipFloorIsRaisedAsTheRandomFloorsPlaceIt) {
    g_GameWork.randomFloorLevel = 40;
    // The expected level comes from the same functions the game uses, so this test checks the ship
    // factor and not the level formula.
    const int32_t level = gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel());
    for (const bool ship : {false, true}) {
        SCOPED_TRACE(ship ? "ship floor" : "plain floor");
        // Clears out the units of the previous pass; otherwise the search below could find the
        // first pass's enemy and judge the second by it.
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mActive != 0) u.mRelease();
            u.mActive = 0;
        }
        // The event rebuilt the stand heights from the terrain: the floor
        // is laid again.
        for (int32_t z = 0; z < 20; ++z)
            for (int32_t x = 0; x < 20; ++x) cursortest::SetCellHeight(x, z, 10.0f);
        g_FloorEventState = {};
        gPutGameFlag(3430, ship ? 1 : 0);
        Player(0, 5, 5);
        Player(1, 6, 6);
        // No draw reaches -1, so the outcome is ruled out, just as 100 makes one certain.
        g_RandomFloorInfo.mEventThresholdT0 = -1;  // no prizes
        g_RandomFloorInfo.mEventThresholdT2 = -1;  // no resident
        g_RandomFloorInfo.mEventThresholdT3 = 100;
        fixtures::RuleDraws draws(7);
        gRunExitAreaEvent();
        ASSERT_TRUE(Fired());
        const clsCharacter* enemy = nullptr;
        for (const clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0 && u.mRecord != nullptr && u.mRecord->classId == 5222) enemy = &u;
        ASSERT_NE(enemy, nullptr);
        if (ship) {
            // The factor is a whole percentage from 250 to 499, and the division drops the
            // remainder: a base level of 40 would allow 100 to 199.
            EXPECT_GE(enemy->mRecord->level, level * 250 / 100);
            EXPECT_LE(enemy->mRecord->level, level * 499 / 100);
        } else {
            EXPECT_EQ(enemy->mRecord->level, level);
        }
        EXPECT_EQ(enemy->mCellX * 12 + 6, g_BattleSubActions[0].mTargetX) << "on the event's cell";
    }
}

// The exit event's resident is the random floors' own placement of the
// floor item's habit entry: the entry of its unsubdued slot stands on the
// event's cell at the floor's enemy level.
TEST_F(FloorEventsWired, TheResidentStandsOnTheEventCellAtTheFloorsEnemyLevel) {
    // The only enemy row names class 1010, so the resident's class is settled without knowing the
    // draws.
    game_test::BoundTable<clsDataBase<stcRandomDungeonEnemyData>> enemies(
        &g_RandomDungeonEnemyData, fixtures::MakePlainMember({fixtures::EnemyRow(10, 1010, 1)}));
    gClearRandomFloorPicks();
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.habitSlots = 1;
    item.habit[0] = {12, 77, 3, 0};  // not subdued
    g_RandomFloorInfo.mItem = &item;
    g_RandomFloorInfo.mEnemyLevel = 33;
    Player(0, 5, 5);
    Player(1, 6, 6);
    g_RandomFloorInfo.mEventThresholdT0 = -1;  // no prizes
    g_RandomFloorInfo.mEventThresholdT2 = 100;
    fixtures::RuleDraws draws(7);
    gRunExitAreaEvent();
    ASSERT_TRUE(Fired());
    const clsCharacter* resident = nullptr;
    // The two players are active and have records too; a side other than 0 sets the resident apart
    // from them.
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mRecord != nullptr && u.mSide != 0) resident = &u;
    ASSERT_NE(resident, nullptr);
    EXPECT_EQ(resident->mRecord->classId, 1010);
    EXPECT_EQ(resident->mRecord->rankValue, 77) << "the slot's habit";
    EXPECT_EQ(resident->mRecord->level, 33) << "the floor's enemy level";
    EXPECT_EQ(resident->mCellX * 12 + 6, g_BattleSubActions[0].mTargetX) << "on the event's cell";
    EXPECT_EQ(resident->mCellZ * 12 + 6, g_BattleSubActions[0].mTargetZ);
    g_RandomFloorInfo.mItem = nullptr;
    gClearRandomFloorPicks();
}

// The units stay in the rectangle and prizes are certain throughout, so the flags alone decide:
// 3435 blocks the event, 3435 with 3434 still blocks it, and 3434 alone lets it fire.
TEST_F(FloorEvents, TheModeFlagsChooseTheEvents) {
    Player(0, 5, 5);
    Player(1, 6, 6);
    g_RandomFloorInfo.mEventThresholdT0 = 100;
    gPutGameFlag(3435, 1);
    gRunFloorEvents();
    EXPECT_FALSE(Fired()) << "no event in the 3435 mode";
    gPutGameFlag(3434, 1);
    gRunFloorEvents();
    EXPECT_FALSE(Fired()) << "3435 wins over the mode points";
    gClearGameFlag(3435);
    gRunFloorEvents();
    EXPECT_TRUE(Fired());
    gClearGameFlag(3434);
}

// The special floor's marker at the battle set-up (map type 5, the pending
// item level 8): only cells with ground are candidates; the start marker's
// cell and a unit's cell are not, though both have ground.
TEST_F(FloorEvents, TheSpecialFloorMarkerGoesOnlyOnACellWithGround) {
    // The fixture does not save this global, so the test puts it back itself, right after the call
    // and before any check.
    const int32_t savedGain = g_PendingLevelGain;
    g_GameWork.g_MapType = 5;
    g_PendingLevelGain = 8;
    g_BattleWork.roomEventKind = 0;
    cursortest::ResetHeights(0.0f);
    // Of the three cells with ground, (0, 0) has the start marker and (5, 5) gets the unit, which
    // leaves (7, 9).
    for (const auto& [x, z] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{7, 9}})
        cursortest::SetCellHeight(x, z, 10.0f);
    Player(0, 5, 5);
    fixtures::RuleDraws draws(3, {0});
    gPlaceFloorMarker();
    g_PendingLevelGain = savedGain;
    // The range asked for is the length of the candidate list, so a single draw with range 1
    // proves that both occupied cells were dropped.
    EXPECT_EQ(draws.asked(), std::vector<int32_t>{1}) << "one candidate cell";
    EXPECT_EQ(g_MapGimmicks.mKind12.mPresent, 1);
    EXPECT_FLOAT_EQ(g_MapGimmicks.mKind12.mX, 7 * 12.0f);
    EXPECT_FLOAT_EQ(g_MapGimmicks.mKind12.mZ, 9 * 12.0f);
    EXPECT_EQ(g_BattleWork.roomEventKind, 2);
    g_MapGimmicks.mKind12.mPresent = 0;
}

}  // namespace
