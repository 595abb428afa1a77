// The battle menu, the end of the player's turn, the computer teams' turn
// flow with their move planning, and the change of turns, driven through the
// battle task frame by frame over the cursor tests' world: a flat 40 x 40
// map, the program's own game buttons over a filled input back end, the
// sounds recorded.

#include "game/rt560e/screens/battle/turn_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/pc/option_menu.h"
#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/rules/battle/planned_area_cells.h"
#include "game/rt560e/flows/battle/battle_small_ops.h"
#include "game/rt560e/flows/battle/end_tests.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/rules/character/chara_utils.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/savedata/save_counts.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "input/pad.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_menu.h"
#include "game/rt560e/screens/battle/battle_scene.h"
#include "game/rt560e/screens/battle/enemy_planning.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/field_phase.h"
#include "game/rt560e/screens/battle/pirate_arrival.h"
#include "game/rt560e/screens/battle/turn_change.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/relation_world.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/flows/script/effects/quad_probe.h"

namespace {

using fixtures::BattlePhaseDriver;

constexpr float kGround = -10.0f;
constexpr int32_t kRefused = 4;
constexpr int32_t kDecideButton = 8;
constexpr int32_t kDownButton = 1;

class TurnScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        mRecords.resize(12);
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kGround);
        gInitCellIndexTable();
        g_MapGimmicks.mClear();
        stcBattleWork& w = g_BattleWork;
        w.effectBusy = w.busyCountdown = 0;
        w.actionCount = w.actionPos = 0;
        w.busyCountdown = 0;
        w.effectBusy = 0;
        w.cameraDistance = 800;
        g_GameWork.battleTurn = 1;
        g_GameWork.g_MapType = 0;
        gSetTeamRelations(0);
        gClearTeamRecords(g_BattleTeams);
        g_TurnFlowState = 0;
        g_TurnFlowWork = {};
        g_TurnChangeWork.mState = 0;
        gClearUnitPlans();
        gClearReservedCells();
        gResetAiWork(&g_AiWork);
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        mDriver.reset();
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        for (int32_t flag : {3433, 3437, 3438, 3439, 8611}) gClearGameFlag(flag);
        g_SkillDat.mClear();
        g_GeoEffectDat.mClear();
        g_MapGimmicks.mClear();
        g_BattleWork.actionCount = 0;
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // A fighter of class 1010 of the team on the cell: move 3, jump 12.
    clsCharacter* Fighter(int32_t i, int32_t team, int32_t cx, int32_t cz, int64_t hp = 100) {
        stcCharaRecord* r = Record(i, 1010, hp, 100);
        r->origin = static_cast<uint8_t>(team);
        r->move = 3;
        r->param662 = 12;
        r->stat[1] = 50;
        r->sp = 10;
        r->level = 10;
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        u->mPos[1] = u->mGroundY = kGround;
        u->mSide = static_cast<uint8_t>(team);
        gRecountTeams(g_BattleTeams);
        return u;
    }
    // Passive skill values (mskill.dat rows).
    void Passives(std::initializer_list<std::pair<uint16_t, uint8_t>> values) {
        std::vector<fixtures::RowBytes> rows;
        for (const auto& [id, value] : values) rows.push_back(fixtures::SkillRow(id, value));
        mSkillBytes = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkillBytes.data(), mSkillBytes.size(), "mskill.dat"));
    }
    // GE.dat rows 0..80 with multiplier 1.
    void PlainGeoEffects() {
        std::vector<fixtures::RowBytes> rows;
        for (int32_t i = 0; i <= 80; ++i) rows.push_back(fixtures::GeoEffectRow("geo", 1));
        mGeoBytes = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_GeoEffectDat, mGeoBytes.data(), mGeoBytes.size(), "GE.dat"));
    }
    // One frame with the game buttons given newly pressed.
    void Press(std::initializer_list<int32_t> buttons) {
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        cursortest::SetButtons({}, pressed);
        mDriver->Frame();
        cursortest::ReleaseButtons();
    }
    // Runs the turn change until it reports finished (bounded).
    static int32_t RunTurnChange() {
        for (int32_t n = 1; n <= 400; ++n) {
            if (gTurnChangeStep(&g_TurnChangeWork) != 0) return n;
        }
        return -1;
    }
    // Opens the battle menu afresh on row 3 and moves the pointer from the
    // window's first line (above the rows, nothing chosen) onto the first row
    // of a menu whose window top is `top`.
    void pointAtTheMenusFirstRow(int32_t top) {
        cursortest::Input& in = cursortest::TheInput();
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        g_BattleMenuValues[0] = 3;
        in.mouseMoved = true;
        in.mouseX = 900;
        in.mouseY = top + 42 - 4;
        mDriver->Frame();
        EXPECT_EQ(g_BattleMenuValues[0], 3);
        in.mouseY = top + 42 + 4;
        mDriver->Frame();
        EXPECT_EQ(g_BattleMenuValues[0], 0) << "the first row";
    }
    std::unique_ptr<BattlePhaseDriver> mDriver;
    std::vector<uint8_t> mSkillBytes, mGeoBytes;
};

// ---------------------------------------------------------------- battle menu

TEST_F(TurnScene, MenuEntriesFollowTheirFlags) {
    const struct {
        const char* name;
        bool partyUnit;
        std::vector<int32_t> flags;
        int32_t queued;
        int32_t entry;
        bool usable;
        int32_t help;
    } cases[] = {
        {"execute with an empty queue", true, {}, 0, 0, false, 30037},
        {"execute with an order queued", true, {}, 1, 0, true, 30039},
        {"end turn with a party unit on the map", true, {}, 0, 1, true, 30022},
        {"end turn without party units", false, {}, 0, 1, false, 30028},
        {"end turn without party units under flag 3437", false, {3437}, 0, 1, true, 30028},
        {"end turn without party units in squad mode", false, {8611}, 0, 1, true, 30022},
        {"the talk greyed in survival mode", true, {3433}, 0, 5, false, 30051},
        {"the talk otherwise", true, {}, 0, 5, true, 30051},
        {"the bonus gauge greyed under flag 3437", true, {3437}, 0, 3, false, 30011},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        Fighter(1, 1, 20, 20);
        if (c.partyUnit) Fighter(0, 0, 10, 10);
        for (int32_t f : c.flags) gSetGameFlag(f);
        g_BattleWork.actionCount = c.queued;
        EXPECT_EQ(gBattleMenuEntryUsable(c.entry), c.usable);
        EXPECT_EQ(gBattleMenuHelp(c.entry), c.help);
        for (int32_t f : c.flags) gClearGameFlag(f);
    }
}

TEST_F(TurnScene, ExecuteWithAnEmptyQueueIsRefused) {
    Fighter(0, 0, 10, 10);
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
    g_BattleMenuValues[0] = 0;
    Press({kDecideButton});
    EXPECT_TRUE(mDriver->Played(kRefused));
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU);
}

// The battle menu by the pointer: over a row it moves the cursor there
// (sound 2), a left press decides that row, and the right button cancels.
TEST_F(TurnScene, ThePointerChoosesAMenuRowAndTheRightButtonCancels) {
    Fighter(0, 0, 10, 10);
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
    g_BattleMenuValues[0] = 3;
    // Map type 0: the window's top at 27, its rows 28 pixels high from 69.
    cursortest::Input& in = cursortest::TheInput();
    in.mouseMoved = true;
    in.mouseX = 900;
    in.mouseY = 69 + 28 * 2 + 10;
    mDriver->Frame();
    EXPECT_EQ(g_BattleMenuValues[0], 2);
    EXPECT_TRUE(mDriver->Played(2));
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU) << "hovering decides nothing";

    mDriver->ClearSounds();
    in.mouseMoved = false;
    in.mouseY = 69 + 5;
    in.mouseBits = 1;
    mDriver->Frame();
    in.mouseBits = 0;
    EXPECT_EQ(g_BattleMenuValues[0], 0);
    EXPECT_TRUE(mDriver->Played(kRefused)) << "the press decided execute, whose queue is empty";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU);

    in.mouseBits = 1024;
    mDriver->Frame();
    in.mouseBits = 0;
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_TRUE(mDriver->Played(3));
}

// The stage condition windows above the menu push it down: mode 1 with a
// turn limit to 67, mode 2 (the marked unit) to 95; mode 1 without a limit
// leaves it at 27. The pointer finds the rows where they are drawn.
TEST_F(TurnScene, TheStageConditionWindowsPushTheMenuDown) {
    Fighter(0, 0, 10, 10);
    const struct {
        uint8_t mode, limit;
        int32_t top;
    } cases[] = {{0, 0, 27}, {1, 9, 67}, {1, 0, 27}, {2, 0, 95}};
    cursortest::Input& in = cursortest::TheInput();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        g_BattleWork.g_ChrHeaderMode = c.mode;
        g_BattleWork.g_ChrHeaderParam = c.limit;
        pointAtTheMenusFirstRow(c.top);
    }
    in.mouseMoved = false;
    g_BattleWork.g_ChrHeaderMode = g_BattleWork.g_ChrHeaderParam = 0;
}

// On the random and character floors the start information window stands
// above the menu: the menu starts 28 pixels a row of it below 39, or below
// 107 while a battle challenge is active (its panel shows too); a ship floor
// (game flag 3430) has its own window and the menu at 151. Without an
// explored item the window has no rows.
TEST_F(TurnScene, TheStartInformationWindowPushesTheMenuDownByItsRows) {
    Fighter(0, 0, 10, 10);
    const stcItemWork savedItem = g_GameWork.g_ItemWorldItem;
    const stcShipFloorState savedShip = g_ShipFloor;
    g_ShipFloor.mTurnLimit = 9;  // the ship floor goes on
    const struct {
        const char* name;
        uint8_t mapType;
        uint16_t item;
        std::vector<int32_t> flags;
        bool challenge;
        int32_t top;
    } cases[] = {
        {"random floor without an explored item", 3, 0, {}, false, 39},
        {"random floor without an explored item, challenge active", 3, 0, {}, true, 107},
        {"random floor: two rows", 3, 12, {}, false, 28 * 2 + 39},
        {"random floor with a challenge active", 3, 12, {}, true, 28 * 2 + 107},
        {"pirate battle: four rows", 3, 12, {3439}, false, 28 * 4 + 39},
        {"character floor: two rows", 5, 12, {}, false, 28 * 2 + 39},
        {"ship floor", 3, 12, {3430}, false, 151},
        {"ship floor with a challenge active", 5, 12, {3430}, true, 151},
    };
    cursortest::Input& in = cursortest::TheInput();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.g_MapType = c.mapType;
        g_GameWork.g_ItemWorldItem.itemId = c.item;
        g_BattleChallenge = stcBattleChallenge{};
        g_BattleChallenge.mActive = c.challenge ? 1 : 0;
        for (int32_t f : c.flags) gSetGameFlag(f);
        pointAtTheMenusFirstRow(c.top);
        in.mouseY = c.top + 42 + 28 * 6 + 4;
        mDriver->Frame();
        EXPECT_EQ(g_BattleMenuValues[0], 6) << "the last row";
        for (int32_t f : c.flags) gClearGameFlag(f);
    }
    in.mouseMoved = false;
    g_BattleChallenge = stcBattleChallenge{};
    g_GameWork.g_ItemWorldItem = savedItem;
    g_ShipFloor = savedShip;
}

// The options entry opens the program's options screen afresh each time: on
// its first row and its save-icon list from the top, whatever the last
// opening left.
TEST_F(TurnScene, TheOptionsEntryStartsTheOptionsScreenAfreshEachTime) {
    constexpr int32_t kCancelButton = 7;
    constexpr int32_t kOptionsRow = 6;
    Fighter(0, 0, 10, 10);
    gInstallGameHooks();
    struct Removed {
        ~Removed() {
            gRemoveGameHooks();
            g_OptionMenuState = {};
            g_OptionMenuCursor = -1;
        }
    } removed;
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
    for (int32_t opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        g_BattleMenuValues[0] = kOptionsRow;
        Press({kDecideButton});
        ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_INFO_WINDOW);
        mDriver->Frame();
        EXPECT_EQ(g_OptionMenuCursor, 0) << "the first row";
        EXPECT_EQ(g_OptionMenuState.mListCursor, 0) << "the save-icon list from its top";
        Press({kDownButton});
        Press({kDownButton});
        EXPECT_EQ(g_OptionMenuCursor, 2);
        g_OptionMenuState.mListCursor = 4;  // as a browse of the list leaves it
        Press({kCancelButton});
        ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU) << "cancel closes the options";
        EXPECT_EQ(g_OptionMenuCursor, 2);
    }
}

// The money box under the menu (at 724, top + 244), not while game flag
// 4093 is set.
std::vector<std::pair<int32_t, int32_t>> g_MoneyBoxes;
void ObserveMoneyBox(int32_t x, int32_t y, uint32_t) { g_MoneyBoxes.emplace_back(x, y); }

TEST_F(TurnScene, TheMenuShowsTheMoneyBoxUnlessFlag4093IsSet) {
    Fighter(0, 0, 10, 10);
    gSetBattleTaskHooks(nullptr);
    stcBattleTaskHooks hooks = gBattleTaskHooks();
    hooks.mDrawMoneyBox = ObserveMoneyBox;
    gSetBattleTaskHooks(&hooks);
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "flag 4093" : "plain");
        if (hidden) gSetGameFlag(4093);
        g_MoneyBoxes.clear();
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        mDriver->Frame();
        using Boxes = std::vector<std::pair<int32_t, int32_t>>;
        const Boxes expected = hidden ? Boxes{} : Boxes{{724, 27 + 244}};
        EXPECT_EQ(g_MoneyBoxes, expected);
        gClearGameFlag(4093);
    }
    gSetBattleTaskHooks(nullptr);
}

// The menu shows the pending actions; on a block map with geo symbols
// standing they move 50 pixels left and 10 down, out of the geo windows' way.
TEST_F(TurnScene, ThePendingActionsMakeRoomForABlockMapsSymbols) {
    Fighter(0, 0, 10, 10);
    const int32_t savedMode = g_GeoBlockMode;
    const struct {
        const char* name;
        int32_t blockMode;
        bool symbol, colourPanel;
        int32_t x, y;
    } cases[] = {
        {"a block map with a symbol", 1, true, false, -50, 10},
        {"a block map without one", 1, false, false, 0, 0},
        {"a panel map with a symbol", 0, true, false, 0, 0},
        {"a panel map with a coloured panel", 0, false, true, -50, 10},
        {"a block map's coloured cells do not count", 1, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GeoBlockMode = c.blockMode;
        unittest::PaintCell(15, 15, c.colourPanel ? 3 : 0);
        gRebuildCellOccupancy();
        clsCharacter* symbol = Fighter(5, 2, 20, 20);
        symbol->mRecord->classFamily = 481;
        symbol->mActive = c.symbol ? 1 : 0;
        g_BattleActions[0].mClear();
        g_BattleActions[0].mAddActor(0);
        g_BattleWork.actionCount = 1;
        gResetFieldHud();
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        for (int32_t frame = 0; frame < 40; ++frame) mDriver->Frame();
        EXPECT_NEAR(gFieldHudState().mStripX, c.x, 2);
        EXPECT_NEAR(gFieldHudState().mStripY, c.y, 2);
        g_BattleWork.actionCount = 0;
    }
    unittest::PaintCell(15, 15, 0);
    gRebuildCellOccupancy();
    g_GeoBlockMode = savedMode;
}

TEST_F(TurnScene, Button6TogglesTheFloorMapZoomOnlyOnARandomFloor) {
    Fighter(0, 0, 10, 10);
    const struct {
        const char* name;
        uint8_t mapType;
        int32_t extraFlag;  // set besides 3431 (0 none)
        bool toggles;
    } cases[] = {{"random floor", 3, 0, true},
                 {"map type 5", 5, 0, false},
                 {"flag 3430", 3, 3430, false},
                 {"flag 3437", 3, 3437, false},
                 {"flag 3416", 3, 3416, false}};
    const uint8_t savedType = g_GameWork.g_MapType;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetGameFlag(3431);
        gSetGameFlag(3433);  // the window itself is not drawn
        if (c.extraFlag != 0) gSetGameFlag(c.extraFlag);
        g_GameWork.g_MapType = c.mapType;
        g_RandomFloorInfo.mMapWindow.mZoomed = 0;
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        Press({6});
        EXPECT_EQ(g_RandomFloorInfo.mMapWindow.mIsZoomed() != 0, c.toggles);
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU);
        if (c.toggles) {
            EXPECT_TRUE(mDriver->Played(1));
            Press({6});
            EXPECT_EQ(g_RandomFloorInfo.mMapWindow.mIsZoomed(), 0) << "twice: back to the overview";
        }
        for (int32_t flag : {3431, 3433, c.extraFlag}) gClearGameFlag(flag);
    }
    g_RandomFloorInfo.mMapWindow.mZoomed = 0;
    g_GameWork.g_MapType = savedType;
}

// Executing the queue and ending the turn both start the action chain
// afresh: bonus level 1, no chain, no previous targets, the no-bonus flag
// clear.
TEST_F(TurnScene, ExecuteAndEndTurnStartTheActionChainAfresh) {
    for (const int32_t row : {0, 1}) {
        SCOPED_TRACE(row == 0 ? "execute" : "end turn");
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        Fighter(1, 1, 20, 20);
        Fighter(0, 0, 10, 10);
        g_BattleActions[0].mClear();
        g_BattleActions[0].mAddActor(0);
        stcBattleWork& w = g_BattleWork;
        w.actionCount = 1;
        w.mBonusLevel = 4;
        w.mChainCounter = 3;
        w.mPrevTargetCount = 2;
        w.mNoBonusChain = 1;
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        g_BattleMenuValues[0] = row;
        Press({kDecideButton});
        EXPECT_NE(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU) << "the entry was taken";
        EXPECT_EQ(w.mBonusLevel, 1);
        EXPECT_EQ(w.mChainCounter, 0);
        EXPECT_EQ(w.mPrevTargetCount, 0);
        EXPECT_EQ(w.mNoBonusChain, 0);
        w.actionCount = 0;
    }
}

TEST_F(TurnScene, EndTurnCountsDownIntoTheTurnFlow) {
    const struct {
        const char* name;
        bool partyUnit;
        uint16_t distance;
        bool ends;
        uint16_t distanceAfter;
    } cases[] = {
        {"a party unit on the map", true, 800, true, 800},
        {"from the overview the camera comes back to 1300", true, 1900, true, 1300},
        {"no party unit: refused", false, 800, false, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        Fighter(1, 1, 20, 20);
        if (c.partyUnit) Fighter(0, 0, 10, 10);
        g_BattleWork.cameraDistance = c.distance;
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        g_BattleMenuValues[0] = 0;
        g_TurnFlowState = 77;
        Press({kDownButton});
        Press({kDecideButton});
        EXPECT_EQ(g_BattleWork.cameraDistance, c.distanceAfter);
        if (!c.ends) {
            EXPECT_TRUE(mDriver->Played(kRefused));
            EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU);
            continue;
        }
        EXPECT_EQ(g_TurnFlowState, 0) << "every computer turn starts at state 0";
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_DELAYED_SWITCH);
        mDriver->Frames(9);
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_DELAYED_SWITCH) << "ten frames of countdown";
        mDriver->Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_TURN_FLOW);
        EXPECT_EQ(BattlePhaseDriver::Depth(), 0);
    }
}

// ---------------------------------------------------------------- special commands

TEST_F(TurnScene, ReturningAnAllyWithinRangeOnly) {
    Fighter(0, 0, 10, 10);
    Fighter(1, 0, 14, 10);
    Fighter(2, 0, 12, 10);
    EXPECT_EQ(gReturnAllyHelp(0, 14, 10), 30058) << "four cells away";
    EXPECT_EQ(gReturnAllyHelp(0, 12, 10), 30055);
    EXPECT_EQ(gReturnAllyHelp(0, 11, 10), 30056) << "nobody there";
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    g_BattleWork.activeUnit = 0;
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_MENU_1600);
    BattlePhaseDriver::PutCursorOn(14, 10);
    Press({kDecideButton});
    EXPECT_TRUE(mDriver->Played(kRefused));
    EXPECT_TRUE(g_BattleUnits[1].mIsActive()) << "still on the map";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_MENU_1600);
}

// The return and the swap commands show their reach of 3 cells while they
// run, and go back to the command menu on the right button too, with the
// cursor set on its cell's centre and the reach taken down.
TEST_F(TurnScene, TheAllyAndObjectCommandsCancelOnTheRightButton) {
    Fighter(0, 0, 10, 10);
    for (const int32_t phase : {BATTLE_PHASE_MENU_1600, BATTLE_PHASE_MENU_1610}) {
        SCOPED_TRACE(phase);
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        g_BattleWork.activeUnit = 0;
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        gPushBattlePhase(phase);
        BattlePhaseDriver::PutCursorOn(14, 10);
        mDriver->Frame();
        EXPECT_EQ(g_HexMap.m_rangeCount, 25) << "the cells within 3 of the acting unit are shown";
        g_Cursor.mPos[0] += 3.0f;
        cursortest::TheInput().mouseBits = 0x400;
        mDriver->Frame();
        cursortest::TheInput().mouseBits = 0;
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND);
        EXPECT_TRUE(mDriver->Played(3));
        EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 14 * 12 + 6) << "on the cell's centre";
        EXPECT_EQ(g_HexMap.m_rangeCount, 0) << "the range display is taken down";
    }
}

TEST_F(TurnScene, ReturningAnAllyCarryingTwoReturnsAllThree) {
    Fighter(0, 0, 10, 10);
    clsCharacter* bottom = Fighter(1, 0, 12, 10);
    clsCharacter* middle = Fighter(2, 0, 12, 10);
    clsCharacter* top = Fighter(3, 0, 12, 10);
    bottom->mCarrying = 2;
    middle->mCarriedBy = 1;
    middle->mCarrying = 3;
    top->mCarriedBy = 2;
    // The middle unit has acted (kept as used), the top one only moved once
    // (its saved states stay as they were); the bottom one takes its own.
    middle->mActionState = 2;
    top->mActionState = 1;
    top->mRecord->battleBytes[kEntryStateByteA] = 7;
    bottom->mActionState = 1;
    gSetDeployableCount(1);
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    g_BattleWork.activeUnit = 0;
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_MENU_1600);
    BattlePhaseDriver::PutCursorOn(12, 10);
    Press({kDecideButton});
    EXPECT_TRUE(mDriver->Played(1));
    for (clsCharacter* u : {bottom, middle, top}) EXPECT_FALSE(u->mIsActive());
    EXPECT_EQ(mRecords[2].battleBytes[kEntryStateByteA], 2);
    EXPECT_EQ(mRecords[3].battleBytes[kEntryStateByteA], 7) << "a carried unit keeps only a used turn";
    EXPECT_EQ(mRecords[1].battleBytes[kEntryStateByteA], 1);
    EXPECT_EQ(gGetDeployableCount(), 4) << "three more members may be deployed";
    EXPECT_EQ(g_BattleUnits[0].mActionState, 2) << "the acting unit has acted";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_MENU_1601);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 0);
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_WAIT_UNITS);
    gSetDeployableCount(0);
}

// An object within range gives way to the roster character of class 450,
// who stands on its cell ready for its turn: home there, one deployable
// place fewer.
TEST_F(TurnScene, SwappingAnObjectPutsTheRosterCharacterOnItsCell) {
    Fighter(0, 0, 10, 10);
    stcCharaRecord* objectRecord = Record(1, 1010);
    objectRecord->classGroup = 51;
    clsCharacter* object = Place(1, objectRecord, 1010, 12, 10);
    // Where the unit of that slot began some earlier turn.
    object->mOriginX = object->mOriginZ = 6.0f;
    object->mGroundY = 30.0f;
    stcCharaRecord* farRecord = Record(2, 1010);
    farRecord->classGroup = 51;
    Place(2, farRecord, 1010, 14, 10);
    const int32_t rosterCount = g_GameWork.rosterCount;
    stcCharaRecord& member = g_GameWork.roster[0];
    const auto saved = std::make_unique<stcCharaRecord>(member);
    member.mClear();
    member.mMarkInUse();
    member.classId = 450;
    member.classRow = 0;
    member.hp = member.stat[0] = 50;
    g_GameWork.rosterCount = 1;
    gSetDeployableCount(2);
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    g_BattleWork.activeUnit = 0;
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_MENU_1610);
    for (const int32_t cx : {14, 11}) {
        SCOPED_TRACE(cx);  // out of range, nobody there
        BattlePhaseDriver::PutCursorOn(cx, 10);
        Press({kDecideButton});
        EXPECT_TRUE(mDriver->Played(kRefused));
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_MENU_1610);
    }
    EXPECT_TRUE(g_BattleUnits[2].mIsActive());
    BattlePhaseDriver::PutCursorOn(12, 10);
    Press({kDecideButton});
    EXPECT_TRUE(mDriver->Played(1));
    const clsCharacter* swapped = nullptr;
    int32_t objects = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        if (u.mRecord == &member) swapped = &u;
        objects += u.mRecord == objectRecord ? 1 : 0;
    }
    EXPECT_EQ(objects, 0) << "the object is gone";
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->mCellX, 12);
    EXPECT_EQ(swapped->mCellZ, 10);
    EXPECT_FLOAT_EQ(swapped->mOriginX, swapped->mPos[0]) << "its turn starts where it stands";
    EXPECT_FLOAT_EQ(swapped->mOriginZ, swapped->mPos[2]);
    EXPECT_FLOAT_EQ(swapped->mGroundY, swapped->mPos[1]);
    EXPECT_EQ(gGetDeployableCount(), 1);
    EXPECT_EQ(g_BattleUnits[0].mActionState, 2) << "the acting unit has acted";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_MENU_1611);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 0);
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    member = *saved;
    g_GameWork.rosterCount = rosterCount;
    gSetDeployableCount(0);
}

TEST_F(TurnScene, TheGiveUpConfirmationOpensOnNo) {
    Fighter(0, 0, 10, 10);
    g_GameWork.g_MapType = 6;
    ASSERT_TRUE(gIsRetryRestricted());
    const uint32_t giveUps = gGetGiveUpRecord();
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    g_GiveUpChoice = 1;
    Press({kDecideButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU) << "no: back to the menu";
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    Press({3});
    EXPECT_EQ(g_GiveUpChoice, 0);
    Press({kDecideButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FADE_OUT2) << "yes on map type 6";
    EXPECT_EQ(g_GiveUpChoice, 1) << "the next confirmation opens on no again";
    EXPECT_EQ(gGetGiveUpRecord(), giveUps) << "map type 6 keeps no given-up record";
    g_GameWork.g_MapType = 7;
    gSetBattlePhaseClear(BATTLE_PHASE_RETRY_CHOICE);
    g_GiveUpChoice = 0;
    Press({kDecideButton});
    EXPECT_EQ(gGetGiveUpRecord(), giveUps + 1) << "a given-up battle on map type 7";
    g_GameWork.g_MapType = 0;
}

// The give-up confirmation by the mouse: the pointer over an option's row
// chooses it and a left press decides; the right button cancels.
TEST_F(TurnScene, TheGiveUpConfirmationAnswersThePointer) {
    Fighter(0, 0, 10, 10);
    g_GameWork.g_MapType = 6;
    const struct {
        const char* name;
        int32_t y;
        uint32_t bits;
        int32_t phase;
    } cases[] = {
        {"a left press on no", 238 + 10, 0x1, BATTLE_PHASE_BATTLE_MENU},
        {"a left press on yes", 210 + 10, 0x1, BATTLE_PHASE_FADE_OUT2},
        {"the right button", 210 + 10, 0x400, BATTLE_PHASE_BATTLE_MENU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
        g_GiveUpChoice = 1;
        cursortest::TheInput().mouseX = 470;
        cursortest::TheInput().mouseY = c.y;
        cursortest::TheInput().mouseBits = c.bits;
        mDriver->Frame();
        cursortest::TheInput().mouseBits = 0;
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
    }
    g_GiveUpChoice = 1;
    g_GameWork.g_MapType = 0;
}

// The reinforcement state, over the program's own spawn: an edited map's
// stored reinforcement arrives on a free point and one arrival window shows,
// red, for 120 frames at height 82; with the opposing side wiped out nothing
// comes.
int32_t g_ArrivalWindows = 0;
void CountArrivalWindow(const char*, const char*, int32_t, int32_t y, int32_t, int32_t frames, int32_t colour,
                        int32_t) {
    if (y == 82 && frames == 120 && colour == kNoticeRed) ++g_ArrivalWindows;
}

void ClearStoredReinforcements() {
    stcBattleWork& w = g_BattleWork;
    for (int32_t i = 0; i < kStoredReinforcements; ++i) {
        w.mStoredReinforcements[i] = nullptr;
        w.mStoredReinforcementTurn[i] = w.mStoredReinforcementKind[i] = w.mStoredReinforcementOut[i] = 0;
    }
}

TEST_F(TurnScene, ReinforcementsArriveUnderOneWindow) {
    stcCharaRecord stored;
    stored.mClear();
    stored.classId = 1010;
    stored.level = 10;
    stored.hp = 1;
    stcBattleWork& w = g_BattleWork;
    gInstallGameHooks();
    stcBattleNoticeHooks notices = gBattleNoticeHooks();
    notices.mWindow = CountArrivalWindow;
    gSetBattleNoticeHooks(&notices);
    struct Removed {
        ~Removed() {
            gRemoveGameHooks();
            ClearStoredReinforcements();
            g_MapGimmicks.mClear();
            g_GameWork.g_MapType = 0;
        }
    } removed;
    for (bool wipedOut : {false, true}) {
        SCOPED_TRACE(wipedOut ? "opposing side wiped out" : "an opponent stands");
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        Fighter(0, 0, 10, 10);
        if (!wipedOut) Fighter(1, 1, 20, 20);
        ClearStoredReinforcements();
        w.mStoredReinforcements[0] = &stored;
        w.mStoredReinforcementTurn[0] = 1;
        g_MapGimmicks.mClear();
        ASSERT_EQ(g_MapGimmicks.mPlaceSub(12 * 30, 12 * 31, 0), 1);
        g_MapGimmicks.mSubCount = 1;
        g_GameWork.g_MapType = 6;
        g_ArrivalWindows = 0;
        g_TurnFlowState = TURN_FLOW_REINFORCE;
        gTurnFlowReinforcements();
        EXPECT_EQ(g_TurnFlowState, TURN_FLOW_NEXT_TEAM);
        EXPECT_EQ(w.mStoredReinforcementOut[0], wipedOut ? 0 : 1);
        int32_t arrived = 0;
        for (const clsCharacter& u : g_BattleUnits) arrived += u.mIsActive() && u.mCellX == 30 && u.mCellZ == 31;
        EXPECT_EQ(arrived, wipedOut ? 0 : 1);
        EXPECT_EQ(g_ArrivalWindows, wipedOut ? 0 : 1);
    }
}

// The script command waits for its script, and then while any unit still
// walks or falls, before the field comes back.
TEST_F(TurnScene, TheScriptCommandWaitsForItsScriptAndForFallingUnits) {
    Fighter(0, 0, 10, 10);
    clsCharacter* falling = Fighter(2, 1, 20, 20);
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_EVENT_1621);
    gScriptCommandAction().mScriptDone = 0;
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_1621) << "the script runs";
    gScriptCommandAction().mScriptDone = 1;
    falling->mVel[1] = 2.0f;
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_1621) << "a unit still falls";
    falling->mVel[1] = 0.0f;
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
}

// ---------------------------------------------------------------- turn flow

TEST_F(TurnScene, ComputerTeamsActInTheOrderThreeTwoOne) {
    Fighter(0, 0, 5, 5);
    clsCharacter* one = Fighter(1, 1, 30, 30);
    clsCharacter* three = Fighter(2, 3, 32, 30);
    // Units that only wait: no plan moves them.
    one->mForceAiType(3);
    three->mForceAiType(3);
    g_TurnFlowWork.mTeamDone[0] = 1;
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
    gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowWork.mTeam, 3);
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
    gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowWork.mTeam, 1) << "team 2 has no living unit";
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
    gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowWork.mTeam, -1);
    EXPECT_EQ(g_TurnFlowState, TURN_FLOW_NO_TEAM);
}

TEST_F(TurnScene, AQueuedPanelEventOpensTheTurnBannerBeforeTheGeoState) {
    gTurnBanner(0, -1);
    gTurnBanner(1, 2);  // an earlier banner still showing
    g_GeoBlockMode = 0;
    g_GeoEventCount = 1;
    g_GeoEventPos = g_GeoStepState = 5;
    g_TurnFlowState = TURN_FLOW_START;
    for (int32_t i = 0; i < 100 && g_TurnFlowState == TURN_FLOW_START; ++i) gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowState, TURN_FLOW_GEO);
    EXPECT_EQ(g_GeoEventPos, 0);
    EXPECT_EQ(g_GeoStepState, 0);
    EXPECT_EQ(gTurnBannerMotion(), 0) << "the banner was opened afresh";
    g_GeoEventCount = g_GeoEventPos = g_GeoStepState = 0;
    gTurnBanner(3, 0);
}

TEST_F(TurnScene, NoComputerTeamGoesStraightToTheTurnChange) {
    // Only this test's units: the two that keep the battle going leave.
    for (int32_t keeper : {160, 161}) g_BattleUnits[keeper].mActive = 0;
    Fighter(0, 0, 5, 5);
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
    gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowState, TURN_FLOW_NO_TEAM);
}

TEST_F(TurnScene, AiType27HoldsItsOwnCellAsGoal) {
    Fighter(0, 0, 5, 5);
    clsCharacter* u = Fighter(1, 1, 12, 17);
    u->mForceAiType(27);
    u->mAiTargetCell[0] = u->mAiTargetCell[1] = -1;
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
    g_TurnFlowWork.mTeamDone[1] = 1;
    gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(u->mAiTargetCell[0], 12);
    EXPECT_EQ(u->mAiTargetCell[1], 17);
}

TEST_F(TurnScene, TheTurnCounterStopsAt999) {
    Fighter(0, 0, 5, 5);
    Fighter(1, 1, 30, 30);
    for (const auto& [before, after] : {std::pair<uint16_t, uint16_t>{1, 2}, {998, 999}, {999, 999}}) {
        g_GameWork.battleTurn = before;
        gTurnFlowNextTeam();
        EXPECT_EQ(g_GameWork.battleTurn, after);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    }
}

// State 103 on a panel map: each standing geo symbol with a colour counts
// down and shows its count; one that reaches 0 breaks: the object stacked on
// it comes down, it leaves in ten frames at 0 HP; the marker overlay is
// rebuilt at the overlay's alpha before the hand-back.
TEST_F(TurnScene, AGeoSymbolWhoseCountdownEndsBreaksAndLetsItsStackDown) {
    const int32_t savedMode = g_GeoBlockMode;
    const uint8_t savedAlpha = gGetCellMarkerAlpha();
    g_GeoBlockMode = 0;
    gSetCellMarkerAlpha(0);
    // A symbol as the map data sets it up: its colour and its countdown.
    const auto symbol = [this](int32_t i, int32_t cx, int32_t colour, int16_t countdown) {
        clsCharacter* s = Fighter(i, 2, cx, 20);
        s->mRecord->classFamily = 481;
        s->mGeoColour = static_cast<int16_t>(colour);
        s->mSetAiParams(0, countdown);
        return s;
    };
    clsCharacter* breaking = symbol(2, 20, 3, 1);
    clsCharacter* counting = symbol(3, 24, 2, 3);
    clsCharacter* white = symbol(4, 28, 7, 1);
    // A second symbol stands on the breaking one.
    clsCharacter* top = symbol(5, 20, 4, 0);
    breaking->mCarrying = 5;
    top->mCarriedBy = 2;
    g_TurnFlowState = TURN_FLOW_COUNTDOWNS;
    gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowState, TURN_FLOW_HAND_BACK);
    EXPECT_EQ(breaking->mAiParam1, 0);
    EXPECT_EQ(breaking->mRecord->hp, 0);
    EXPECT_EQ(breaking->mRemoveTimer, 10);
    EXPECT_EQ(breaking->mCarrying, -1);
    EXPECT_EQ(breaking->mCarriedBy, -1);
    EXPECT_EQ(top->mCarriedBy, -1) << "the stacked symbol comes down";
    EXPECT_GT(top->mRecord->hp, 0);
    EXPECT_EQ(counting->mAiParam1, 2);
    EXPECT_GT(counting->mRecord->hp, 0);
    EXPECT_EQ(white->mAiParam1, 1) << "colour 7 does not count";
    EXPECT_EQ(gGetCellMarkerAlpha(), gIsMarkerOverlayOn() ? 80 : 0);
    gSetCellMarkerAlpha(savedAlpha);
    g_GeoBlockMode = savedMode;
}

// The hand-back to the player: a crew whose turn has come joins (its
// placement phase follows, no banner); the cursor and the camera glide back
// over 10 frames to where the turn was ended.
TEST_F(TurnScene, TheHandBackBringsInAJoiningCrewAndGlidesBackToTheSavedCursor) {
    Fighter(0, 0, 5, 5);
    Fighter(1, 1, 30, 30);
    const stcFloorCrews savedCrews = g_FloorCrews;
    const int16_t savedDrawn = g_RandomFloorInfo.mFloorPirateIds[0];
    const uint16_t savedFloor = g_GameWork.randomFloorLevel;
    g_GameWork.randomFloorLevel = 3;
    g_TurnFlowSavedCursor[0] = 20 * 12 + 6;
    g_TurnFlowSavedCursor[1] = kGround;
    g_TurnFlowSavedCursor[2] = 22 * 12 + 6;
    const struct {
        const char* name;
        uint8_t present;
        int32_t phase;
    } cases[] = {{"a crew joins", 1, BATTLE_PHASE_SETUP_UNITS}, {"no crew is there", 0, BATTLE_PHASE_FIELD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_FloorCrews = {};
        g_FloorCrews.mSlotCount = 2;
        g_FloorCrews.mPresent[0] = c.present;
        g_RandomFloorInfo.mFloorPirateIds[0] = 5;
        g_GameWork.g_MapType = 3;
        gTurnFlowNextTeam();
        EXPECT_EQ(gGetBattlePhase(), c.phase);
        EXPECT_EQ(g_FloorCrews.mJoined[0], c.present);
        EXPECT_FLOAT_EQ(g_Cursor.mDest[0], 20 * 12 + 6);
        EXPECT_FLOAT_EQ(g_Cursor.mDest[2], 22 * 12 + 6);
        EXPECT_NE(g_Cursor.mPos[0], 20 * 12 + 6) << "it glides, it does not jump";
    }
    g_FloorCrews = savedCrews;
    g_RandomFloorInfo.mFloorPirateIds[0] = savedDrawn;
    g_GameWork.randomFloorLevel = savedFloor;
    g_GameWork.g_MapType = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// The raid's two switches (game flags 3437 and 3438): the computer teams'
// turn arms the automatic end of the next player turn unless the player
// asked to play it; button 9 during their turn asks for that; the hand-back
// shows the player's raid banner only when the turn will be played.
std::vector<int32_t> g_FlowBanners;
void ObserveFlowBanner(int32_t index, int32_t) { g_FlowBanners.push_back(index); }

TEST_F(TurnScene, TheRaidSwitchesDecideWhetherThePlayersTurnEndsByItself) {
    Fighter(0, 0, 5, 5);
    Fighter(1, 1, 30, 30);
    gSetBattleTaskHooks(nullptr);
    stcBattleTaskHooks hooks = gBattleTaskHooks();
    hooks.mEffectBanner = ObserveFlowBanner;
    gSetBattleTaskHooks(&hooks);
    gSetGameFlag(3437);
    gSetGameFlag(3438);
    const struct {
        const char* name;
        int32_t asked;  // the second switch
        int32_t armed;  // the first switch after the preparation
    } cases[] = {{"nobody asked", 0, 1}, {"the player asked to play", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetAutoEndTurn(0);
        gSetAutoEndTurn2(c.asked);
        g_TurnFlowState = TURN_FLOW_PREPARE;
        gBattleTurnFlow(&g_TurnFlowWork);
        EXPECT_EQ(gGetAutoEndTurn(), c.armed);
        g_FlowBanners.clear();
        gTurnFlowNextTeam();
        EXPECT_EQ(g_FlowBanners, c.armed != 0 ? std::vector<int32_t>{} : std::vector<int32_t>{11});
    }
    // Button 9 while the computer teams plan: the next turn is played.
    gSetAutoEndTurn(1);
    gSetAutoEndTurn2(0);
    // The switch reads the pad directly, as the engine's key query does.
    Zant::Input::CPad& pad = Zant::Input::g_InputPadSlots[0];
    const uint64_t savedPressed = pad.pressed;
    pad.pressed = gPadBitToMask(gPadAssignToBit(9));
    g_TurnFlowState = TURN_FLOW_PLAN;
    gBattleTurnFlow(&g_TurnFlowWork);
    pad.pressed = savedPressed;
    EXPECT_EQ(gGetAutoEndTurn(), 0);
    EXPECT_EQ(gGetAutoEndTurn2(), 1);
    gSetAutoEndTurn(0);
    gSetAutoEndTurn2(0);
    gSetBattleTaskHooks(nullptr);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// While a computer unit walks, the cursor glides after it over 10 frames.
TEST_F(TurnScene, TheCursorGlidesAfterTheWalkingComputerUnit) {
    Fighter(0, 0, 5, 5);
    clsCharacter* walker = Fighter(1, 1, 30, 30);
    walker->mMoveFramesLeft = 5;
    fixtures::BattlePhaseDriver::PutCursorOn(5, 5);
    const float before = g_Cursor.mPos[0];
    gTurnFlowMoveUnits(&g_TurnFlowWork);
    EXPECT_FLOAT_EQ(g_Cursor.mDest[0], walker->mPos[0]);
    EXPECT_FLOAT_EQ(g_Cursor.mDest[2], walker->mPos[2]);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], before) << "it glides, it does not jump";
    walker->mMoveFramesLeft = 0;
}

// A class-4811 stack that arrives leaves the cell it started from and the
// cell it reached standing as high as what is on them.
TEST_F(TurnScene, AnArrivedStackSetsTheHeightsOfTheCellsItLeftAndReached) {
    Fighter(0, 0, 5, 5);
    clsCharacter* stack = Fighter(1, 1, 12, 12);
    stack->mClassId = 4811;
    stcUnitPlan& plan = g_UnitPlans[1];
    plan.mArrived = 0;
    plan.mStartX = 10;
    plan.mStartZ = 10;
    gSetCellStandHeight(10, 10, -50.0f);
    gSetCellStandHeight(12, 12, -50.0f);
    gTurnFlowMoveUnits(&g_TurnFlowWork);
    EXPECT_EQ(plan.mArrived, 1);
    EXPECT_FLOAT_EQ(gGetCellStandHeight(10, 10), gGetStandHeightOnUnits(10 * 12 + 6, 10 * 12 + 6));
    EXPECT_FLOAT_EQ(gGetCellStandHeight(12, 12),
                    static_cast<float>(static_cast<int32_t>(gGetStandHeightOnUnits(12 * 12 + 6, 12 * 12 + 6))));
    EXPECT_NE(gGetCellStandHeight(10, 10), -50.0f);
}

TEST_F(TurnScene, RepeatCountAndExtraAttackQueueOneRecordEach) {
    const struct {
        const char* name;
        bool extra;
        int32_t records;
    } cases[] = {
        {"repeat count 3", false, 3},
        {"repeat count 3 and the extra attack of passive 883", true, 4},
    };
    std::vector<fixtures::RowBytes> magic = {fixtures::MagicRow(120, 1, 1)};
    std::vector<uint8_t> magicBytes = fixtures::MakePlainMember(magic);
    ASSERT_TRUE(gBindDataBase(&g_MagicDat, magicBytes.data(), magicBytes.size(), "magic.dat"));
    Passives({{636, 2}, {883, 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter* target = Fighter(0, 0, 10, 11);
        clsCharacter* u = Fighter(1, 1, 10, 10);
        GivePassive(u->mRecord, 636);
        if (c.extra) GivePassive(u->mRecord, 883);
        target->mRecord->effectiveElementValue[0] = -10;
        g_TurnFlowWork.mTeam = 1;
        gClearPlannedUnits(&g_TurnFlowWork);
        g_TurnFlowWork.mPlannedUnits[0] = 1;
        g_TurnFlowWork.mPlannedCount = 1;
        gClearUnitPlans();
        stcUnitPlan& plan = g_UnitPlans[1];
        plan.mPlanned = plan.mAttackAfterMove = plan.mArrived = 1;
        plan.mTargetCount = 1;
        plan.mTargets[0] = 0;
        plan.mSkillId = 120;
        plan.mAimX = 10;
        plan.mAimZ = 11;
        g_BattleWork.actionCount = 0;
        g_TurnFlowState = TURN_FLOW_MOVE;
        gTurnFlowMoveUnits(&g_TurnFlowWork);
        ASSERT_EQ(g_TurnFlowState, TURN_FLOW_QUEUE);
        ASSERT_EQ(g_BattleWork.actionCount, c.records);
        for (int32_t k = 0; k < c.records; ++k) {
            EXPECT_EQ(g_BattleActions[k].mGetActor(0), 1);
            EXPECT_EQ(g_BattleActions[k].mGetTargetCount(), 1);
            EXPECT_EQ(g_BattleActions[k].mGetTarget(0), 0);
        }
        g_SkillDat.mClear();
        Passives({{636, 2}, {883, 1}});
    }
    g_MagicDat.mClear();
}

TEST_F(TurnScene, APlanWithoutAttackAfterMoveQueuesNothing) {
    Fighter(0, 0, 10, 11);
    Fighter(1, 1, 10, 10);
    g_TurnFlowWork.mTeam = 1;
    gClearPlannedUnits(&g_TurnFlowWork);
    g_TurnFlowWork.mPlannedUnits[0] = 1;
    g_TurnFlowWork.mPlannedCount = 1;
    stcUnitPlan& plan = g_UnitPlans[1];
    plan.mPlanned = plan.mArrived = 1;
    plan.mAttackAfterMove = 0;
    plan.mTargetCount = 1;
    plan.mTargets[0] = 0;
    gTurnFlowMoveUnits(&g_TurnFlowWork);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_EQ(g_TurnFlowState, TURN_FLOW_QUEUE);
}

// A computer unit that walks its route and queues nothing rests where it
// arrived: once no unit walks, the rest positions are settled before the
// records are built.
TEST_F(TurnScene, AComputerUnitThatWalksAndQueuesNothingRestsWhereItArrived) {
    Fighter(0, 0, 5, 5);
    clsCharacter* walker = Fighter(1, 1, 10, 10);
    const int16_t route[3][2] = {{10, 10}, {11, 10}, {12, 10}};
    for (int32_t n = 0; n < 3; ++n) {
        walker->mRouteX[n] = route[n][0];
        walker->mRouteZ[n] = route[n][1];
    }
    walker->mRouteLength = 2;
    walker->mRouteStep = 0;
    for (int32_t k = 0; k < 3; ++k) walker->mRestPos[k] = walker->mPos[k];  // settled on its start cell
    g_TurnFlowWork.mTeam = 1;
    gClearPlannedUnits(&g_TurnFlowWork);
    g_TurnFlowWork.mPlannedUnits[0] = 1;
    g_TurnFlowWork.mPlannedCount = 1;
    stcUnitPlan& plan = g_UnitPlans[1];
    plan.mPlanned = 1;
    plan.mArrived = 0;
    plan.mAttackAfterMove = 0;
    plan.mStartX = 10;
    plan.mStartZ = 10;
    g_TurnFlowState = TURN_FLOW_MOVE;
    for (int32_t frame = 0; frame < 400 && g_TurnFlowState == TURN_FLOW_MOVE; ++frame) {
        gTurnFlowMoveUnits(&g_TurnFlowWork);
        walker->mStepMotion();
    }
    ASSERT_EQ(g_TurnFlowState, TURN_FLOW_QUEUE);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_EQ(walker->mCellX, 12);
    EXPECT_FLOAT_EQ(walker->mPos[0], 12 * 12 + 6.0f);
    for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(walker->mRestPos[k], walker->mPos[k]) << k;
}

// ---------------------------------------------------------------- planning

class Planning : public TurnScene {
protected:
    // A candidate of the AI work for the unit: stand cell, score, kind.
    static int32_t Candidate(int32_t unit, int32_t x, int32_t z, int32_t score, int32_t kind, int32_t target = -1) {
        const int32_t n = gNewAiCandidate(&g_AiWork);
        g_AiWork.mActor[n] = static_cast<uint8_t>(unit);
        g_AiWork.mStandX[n] = static_cast<uint8_t>(x);
        g_AiWork.mStandZ[n] = static_cast<uint8_t>(z);
        g_AiWork.mScore[n] = score;
        g_AiWork.mKind[n] = kind;
        if (target >= 0) {
            g_AiWork.mTargets[n][0] = static_cast<uint8_t>(target);
            g_AiWork.mTargetCount[n] = 1;
        }
        return n;
    }
    void Prepare(int32_t team) {
        g_TurnFlowWork.mTeam = team;
        gClearPlannedUnits(&g_TurnFlowWork);
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive()) u.mStartRoute();
        }
    }
};

TEST_F(Planning, ARouteBlockedBackToItsFirstStepLeavesTheUnitAndTriesTheNextPlan) {
    Fighter(0, 0, 20, 20);
    clsCharacter* a = Fighter(1, 1, 5, 5);
    clsCharacter* b = Fighter(2, 1, 5, 8);
    Prepare(1);
    Candidate(1, 8, 5, 50, kAiActFromStand, 0);
    Candidate(2, 6, 8, 10, kAiActFromStand, 0);
    for (int32_t x = 6; x <= 8; ++x) gReserveCell(x, 5);
    EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 0);
    EXPECT_EQ(g_UnitPlans[1].mPlanned, 0) << "the blocked unit has no plan";
    EXPECT_EQ(a->mRouteLength, 0) << "it stays where it is";
    EXPECT_EQ(g_UnitPlans[2].mPlanned, 1);
    EXPECT_EQ(b->mRouteX[b->mRouteLength], 6);
    ASSERT_EQ(g_TurnFlowWork.mPlannedCount, 1);
    EXPECT_EQ(g_TurnFlowWork.mPlannedUnits[0], 2);
}

TEST_F(Planning, AMoveOnlyPlanGoesOnToTheNextPlanInTheSameStep) {
    Fighter(0, 0, 20, 20);
    Fighter(1, 1, 5, 5);
    Fighter(2, 1, 5, 8);
    Prepare(1);
    Candidate(1, 7, 5, 50, kAiWait);
    Candidate(2, 6, 8, 10, kAiActFromStand, 0);
    EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 0);
    EXPECT_EQ(g_UnitPlans[1].mPlanned, 1);
    EXPECT_EQ(g_UnitPlans[1].mAttackAfterMove, 0) << "it moves without an attack";
    EXPECT_EQ(g_UnitPlans[2].mPlanned, 1);
    EXPECT_EQ(g_UnitPlans[2].mAttackAfterMove, 1);
    EXPECT_EQ(g_TurnFlowWork.mPlannedCount, 2);
    EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 1) << "no plan left";
    EXPECT_EQ(g_TurnFlowState, TURN_FLOW_MOVE);
}

TEST_F(Planning, APlainAttackAimsAtItsLastTarget) {
    Fighter(0, 0, 6, 6);
    Fighter(1, 1, 5, 5);
    Prepare(1);
    Candidate(1, 6, 5, 50, kAiActFromStand, 0);
    EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 0);
    EXPECT_EQ(g_UnitPlans[1].mAimX, 6);
    EXPECT_EQ(g_UnitPlans[1].mAimZ, 6);
}

// The cell a unit ends its walk on limits its targets by its area's
// restriction flags: effect 22 drops a target one cell away, effect 23 keeps
// only those at most one cell away.
TEST_F(Planning, TheStandCellsRestrictionFlagsDropTargetsByDistance) {
    const struct {
        const char* name;
        int32_t effect;  // -1 none
        int32_t targetZ;
        int32_t kept;
    } cases[] = {
        {"no flag", -1, 6, 1},
        {"effect 22, one cell away", 22, 6, 0},
        {"effect 23, one cell away", 23, 6, 1},
        {"effect 23, two cells away", 23, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearUnitPlans();
        gResetAiWork(&g_AiWork);
        for (int32_t kind : {22, 23}) unittest::SetAreaEffect(1, kind, 0);
        if (c.effect >= 0) unittest::SetAreaEffect(1, c.effect, 1);
        unittest::PaintCell(6, 5, 1);
        Fighter(0, 0, 6, c.targetZ);
        Fighter(1, 1, 6, 5);
        Prepare(1);
        Candidate(1, 6, 5, 50, kAiActFromStand, 0);
        EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 0);
        EXPECT_EQ(g_UnitPlans[1].mTargetCount, c.kept);
    }
    for (int32_t kind : {22, 23}) unittest::SetAreaEffect(1, kind, 0);
    unittest::PaintCell(6, 5, 0);
}

TEST_F(Planning, TeamTwoPlansNothingInAPirateBattle) {
    Fighter(0, 0, 20, 20);
    Fighter(1, 2, 5, 5);
    gSetGameFlag(3439);
    gSetGameFlag(3437);
    gSetGameFlag(3438);
    gSetAutoEndTurn(1);
    Prepare(2);
    g_TurnFlowState = TURN_FLOW_PLAN;
    gPlanEnemyMoves(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowState, TURN_FLOW_CARRY_OUT);
    EXPECT_EQ(g_AiWork.mCount, 0) << "the action choice did not run";
    EXPECT_EQ(gGetAutoEndTurn(), 0) << "the player's next turn is not ended by itself";
    for (int32_t flag : {3437, 3438, 3439}) gClearGameFlag(flag);
    g_TurnFlowState = TURN_FLOW_PLAN;
    gPlanEnemyMoves(&g_TurnFlowWork);
    EXPECT_GT(g_AiWork.mCount, 0) << "outside a pirate battle team 2 plans";
}

// In a pirate battle an acting unit whose once trigger fires leaves its
// target's predicted HP share at 1; the trigger is used up, so the next
// plan lowers the share as usual. Outside a pirate battle it is not asked.
TEST_F(Planning, APirateBattlesOnceTriggerLeavesTheTargetsShareAtOne) {
    for (const bool pirate : {true, false}) {
        SCOPED_TRACE(pirate ? "pirate battle" : "ordinary battle");
        gClearUnitPlans();
        gResetAiWork(&g_AiWork);
        Fighter(0, 0, 6, 6);
        clsCharacter* a = Fighter(1, 1, 5, 5);
        a->mOnceFlags[0] = a->mOnceFlags[1] = 0;
        stcCharaRecord& r = *a->mRecord;
        r.equippedPassive[0] = 617;
        r.equippedPassiveSlots = r.equippedPassiveCount = 1;
        if (pirate) gSetGameFlag(3439);
        gBuildAiTurnSummary(&g_AiWork);
        g_AiWork.mSummary[0].mHpRatio = 120;
        Prepare(1);
        const int32_t n = Candidate(1, 6, 5, 50, kAiActFromStand, 0);
        g_AiWork.mTargetValues[n][0] = 40;
        EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 0);
        EXPECT_EQ(g_AiWork.mSummary[0].mHpRatio, pirate ? 1 : 100);
        EXPECT_EQ(a->mOnceFlags[0], pirate ? 1 : 0);
        gClearGameFlag(3439);
    }
}

// A unit that plans its link onto a target marks the target's flag at its
// own slot byte, the one the link choice of the next linking unit reads;
// its side plays no part, and a slot byte past the table marks nothing.
TEST_F(Planning, ALinkPlanMarksTheTargetsFlagAtTheLinkersSlot) {
    const struct {
        int32_t side, slot;
    } cases[] = {{1, 3}, {2, 3}, {1, 0}, {3, 11}, {1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " slot " << c.slot);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearUnitPlans();
        gResetAiWork(&g_AiWork);
        Fighter(0, 0, 6, 6);
        clsCharacter* linker = Fighter(1, c.side, 5, 5);
        linker->mFormParam = static_cast<uint8_t>(c.slot);
        std::memset(g_AiWork.mSummary[0].mSlotFlags, 0, sizeof g_AiWork.mSummary[0].mSlotFlags);
        Prepare(c.side);
        const int32_t n = Candidate(1, 6, 5, 50, kAiActFromStand, 0);
        g_AiWork.mSkillId[n] = 911;
        EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 0);
        ASSERT_EQ(g_UnitPlans[1].mAttackAfterMove, 1);
        for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(g_AiWork.mSummary[0].mSlotFlags[k], k == c.slot ? 1 : 0) << k;
        EXPECT_EQ(g_UnitPlans[0].mExclusion[0], 1);
    }
}

// A support position holds the unit where it ends (its plan is the step's
// only one); so does an action whose stand cell lies next to an opponent
// carrying the hold aura (passive 115), unless the action links or lifts or
// the character is exempt. A held unit is one no other unit may link onto:
// its next turn summary marks every slot taken.
TEST_F(Planning, SupportPositionsAndTheHoldAuraHoldTheUnit) {
    Passives({{115, 1}});
    const struct {
        const char* name;
        int32_t kind, skill;
        bool aura, exempt;
        int32_t held;
    } cases[] = {
        {"an action beside the aura", kAiActFromStand, 0, true, false, 1},
        {"an action without the aura", kAiActFromStand, 0, false, false, 0},
        {"a link beside the aura", kAiActFromStand, 911, true, false, 0},
        {"a lift beside the aura", kAiActFromStand, 915, true, false, 0},
        {"an exempt character beside the aura", kAiActFromStand, 0, true, true, 0},
        {"a support position", kAiSupportPosition, 0, false, false, 1},
        {"a wait", kAiWait, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearUnitPlans();
        gResetAiWork(&g_AiWork);
        clsCharacter* foe = Fighter(0, 0, 6, 6);
        foe->mRecord->equippedPassive[0] = c.aura ? 115 : 0;
        foe->mRecord->equippedPassiveSlots = foe->mRecord->equippedPassiveCount = 1;
        clsCharacter* u = Fighter(1, 1, 5, 5);
        gRecordAuraExempt(*u->mRecord) = c.exempt ? 1 : 0;
        gSetRecordSlotWord(*u->mRecord, 1);
        gRecordSlotByte(*u->mRecord) = 0;
        Prepare(1);
        const int32_t n = Candidate(1, 6, 5, 50, c.kind, c.kind == kAiActFromStand ? 0 : -1);
        g_AiWork.mSkillId[n] = static_cast<int16_t>(c.skill);
        EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), c.kind == kAiWait ? 1 : 0);
        ASSERT_EQ(g_UnitPlans[1].mPlanned, 1);
        EXPECT_EQ(u->mHoldByte, c.held);
        gBuildAiTurnSummary(&g_AiWork);
        EXPECT_EQ(g_AiWork.mSummary[1].mSlotFlags[0], c.held) << "the slot is taken while held";
        gRecordAuraExempt(*u->mRecord) = 0;
        gSetRecordSlotWord(*u->mRecord, 0);
    }
    gClearUnitPlans();
    EXPECT_EQ(g_BattleUnits[1].mHoldByte, 0) << "the next team turn's plans start unheld";
}

// A skill plan keeps its candidate's shape as its level, and in a pirate
// battle records the cells of its area (the shape turned by the plan's
// direction round the aim cell), which later plans may not stop on; the next
// team's turn starts with none. A plain attack's level is 0.
TEST_F(Planning, APirateBattlesSkillPlansRecordTheirAreaUntilTheNextTeamsTurn) {
    constexpr int16_t kShape = 7;
    constexpr int16_t kSkill = 300;
    std::vector<uint8_t> shapes = fixtures::MakeAttackMapMember(
        {fixtures::AttackAreaEntry(kShape, 0, 3)},
        {fixtures::AttackCell(0, 0, 1), fixtures::AttackCell(2, 0, 1), fixtures::AttackCell(0, 1, 1)});
    std::vector<uint8_t> skills = fixtures::MakePlainMember({fixtures::MagicRow(kSkill)});
    ASSERT_TRUE(gBindDataBase(&g_AttackMapDataBase, shapes.data(), shapes.size(), "AttackMap.dat"));
    ASSERT_TRUE(gBindDataBase(&g_MagicDat, skills.data(), skills.size(), "magic.dat"));
    const struct {
        const char* name;
        bool pirate;
        int32_t skill;
        int32_t level, cells;
    } cases[] = {
        {"a skill in a pirate battle", true, kSkill, kShape, 3},
        {"a skill elsewhere", false, kSkill, kShape, 0},
        {"a plain attack in a pirate battle", true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearUnitPlans();
        gClearPlannedAreaCells();
        gResetAiWork(&g_AiWork);
        gPutGameFlag(3439, c.pirate ? 1 : 0);
        Fighter(0, 0, 6, 6);
        Fighter(1, 1, 5, 5);
        Prepare(1);
        const int32_t n = Candidate(1, 6, 5, 50, kAiActFromStand, 0);
        g_AiWork.mSkillId[n] = static_cast<int16_t>(c.skill);
        g_AiWork.mShape[n] = kShape;
        g_AiWork.mCentreX[n] = 10;
        g_AiWork.mCentreZ[n] = 10;
        g_AiWork.mRotation[n] = 1;
        EXPECT_EQ(gPlanEnemyMovesStep(&g_TurnFlowWork), 0);
        EXPECT_EQ(g_UnitPlans[1].mLevel, c.level);
        ASSERT_EQ(g_PlannedAreaCellCount, c.cells);
        if (c.cells == 3) {
            EXPECT_EQ(g_PlannedAreaCells[1][0], 10);
            EXPECT_EQ(g_PlannedAreaCells[1][1], 8) << "the shape turned a quarter";
        }
    }
    Fighter(2, 2, 30, 30);
    g_TurnFlowWork.mTeamDone[0] = g_TurnFlowWork.mTeamDone[1] = 1;
    gPutGameFlag(3439, 1);
    g_PlannedAreaCellCount = 3;
    g_TurnFlowState = TURN_FLOW_NEXT_TEAM;
    gBattleTurnFlow(&g_TurnFlowWork);
    EXPECT_EQ(g_TurnFlowWork.mTeam, 2);
    EXPECT_EQ(g_PlannedAreaCellCount, 0);
    gPutGameFlag(3439, 0);
    g_AttackMapDataBase.mClear();
    g_MagicDat.mClear();
}

TEST_F(Planning, OnlyPassiveTypesStillPlan) {
    Fighter(0, 0, 20, 20);
    clsCharacter* u = Fighter(1, 1, 5, 5);
    for (int32_t type : {19, 20, 26}) {
        u->mForceAiType(static_cast<int16_t>(type));
        EXPECT_TRUE(gIsPlanEligible(*u, 1, 1, false)) << type;
        EXPECT_FALSE(gIsPlanEligible(*u, 1, 1, true)) << type;
    }
}

// ---------------------------------------------------------------- turn change

class TurnChange : public TurnScene {
protected:
    // The unit on area 1 of the cell, the area carrying the effects given.
    clsCharacter* OnArea(int32_t i, int32_t team, std::initializer_list<std::pair<int32_t, int32_t>> effects,
                         int64_t hp = 50) {
        clsCharacter* u = Fighter(i, team, 10 + i, 10, hp);
        unittest::PaintCell(10 + i, 10, 1);
        for (const auto& [kind, count] : effects) unittest::SetAreaEffect(1, kind, count);
        u->mRefreshAreas(true);
        return u;
    }
    // A geo symbol of the effect kind on the cell, painted into area 1.
    static void GeoSymbol(int32_t i, int32_t kind, int32_t cx, int32_t cz) {
        clsCharacter& s = g_BattleUnits[i];
        s.mRecord = nullptr;
        s.mActive = 1;
        s.mUnitIndex = static_cast<int16_t>(i);
        s.mObjectVariant = static_cast<int16_t>(kind + 1);
        s.mCarriedBy = s.mCarrying = -1;
        s.mFootprintCount = 1;
        s.mFootprint[0] = {0, 0};
        s.mSetPosition(static_cast<float>(cx * 12 + 6), kGround, static_cast<float>(cz * 12 + 6));
        gSetUnitCellFromPosition(&s);
        unittest::PaintCell(cx, cz, 1);
    }
    void TearDown() override {
        for (int32_t kind = 0; kind < 81; ++kind) unittest::SetAreaEffect(1, kind, 0);
        TurnScene::TearDown();
    }
};

TEST_F(TurnChange, HpGeoAreasHealDamageAndStopAtTheMaximum) {
    PlainGeoEffects();
    const struct {
        const char* name;
        std::initializer_list<std::pair<int32_t, int32_t>> effects;
        bool passive800;
        int64_t hp;
        int64_t after;
    } cases[] = {
        {"effect 0 damages 10 %", {{0, 10}}, false, 50, 40},
        {"effect 1 heals 10 %", {{1, 10}}, false, 50, 60},
        {"effect 37 turns the damage into healing", {{0, 10}, {37, 1}}, false, 50, 60},
        {"effect 37 turns the healing into damage", {{1, 10}, {37, 1}}, false, 50, 40},
        {"passive 800 takes no damage", {{0, 10}}, true, 50, 50},
        {"passive 800 also cancels the healing", {{1, 10}}, true, 50, 50},
        {"a heal stops at the maximum", {{1, 30}}, false, 95, 100},
    };
    Passives({{800, 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t kind = 0; kind < 81; ++kind) unittest::SetAreaEffect(1, kind, 0);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        clsCharacter* u = OnArea(1, 0, c.effects, c.hp);
        if (c.passive800) GivePassive(u->mRecord, 800);
        g_TurnChangeWork.mState = 0;
        ASSERT_GT(RunTurnChange(), 0);
        EXPECT_EQ(u->mRecord->hp, c.after);
    }
}

TEST_F(TurnChange, RegenerationNeverPassesTheMaximum) {
    const struct {
        const char* name;
        int64_t hp;
        int64_t after;
    } cases[] = {
        {"below the maximum: 50 % of 100", 20, 70},
        {"close to the maximum: stops at 100", 95, 100},
        {"at the maximum: nothing", 100, 100},
    };
    Passives({{421, 50}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        clsCharacter* u = Fighter(1, 0, 10, 10, c.hp);
        GivePassive(u->mRecord, 421);
        g_TurnChangeWork.mState = 0;
        ASSERT_GT(RunTurnChange(), 0);
        EXPECT_EQ(u->mRecord->hp, c.after);
    }
}

// An established regeneration relation (effect kind 1) adds its row value
// to the regeneration while the partner's unit stands next to the unit.
TEST_F(TurnChange, APartnerStandingAlongsideAddsTheRelationsRegeneration) {
    relationtest::ScopedRelations relations({{.id = 1, .effectKind = 1, .value = 30, .progressKind = 1}});
    const struct {
        const char* name;
        int32_t partnerX;
        bool established;
        int64_t after;
    } cases[] = {
        {"partner alongside: 30 % of 100", 11, true, 50},
        {"partner two cells away", 12, true, 20},
        {"the relation still pending", 11, false, 20},
    };
    stcCharaRecord& partner = g_GameWork.roster[0];
    g_GameWork.rosterCount = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        partner.mClear();
        partner.classId = 1010;
        partner.charaNumber = 500;
        partner.hp = partner.stat[0] = 100;
        clsCharacter* p = Place(2, &partner, 1010, c.partnerX, 10);
        p->mPos[1] = p->mGroundY = kGround;
        clsCharacter* u = Fighter(1, 0, 10, 10, 20);
        relationtest::ScopedRelations::Start(*u->mRecord, 0, partner);
        if (c.established) u->mRecord->relation.mEstablishSlot(0);
        g_TurnChangeWork.mState = 0;
        ASSERT_GT(RunTurnChange(), 0);
        EXPECT_EQ(u->mRecord->hp, c.after);
    }
    partner.mClear();
    g_GameWork.rosterCount = 0;
}

TEST_F(TurnChange, SpAreasAndTeamRegenerationStopAtTheMaximum) {
    Passives({{871, 50}});
    clsCharacter* healer = Fighter(1, 1, 10, 10, 20);
    GivePassive(healer->mRecord, 871);
    clsCharacter* ally = Fighter(2, 1, 14, 10, 90);
    ally->mRecord->sp = 45;
    g_TurnChangeWork.mState = 0;
    ASSERT_GT(RunTurnChange(), 0);
    EXPECT_EQ(ally->mRecord->hp, 100);
    EXPECT_EQ(ally->mRecord->sp, 50);
    EXPECT_EQ(healer->mRecord->hp, 70);
}

TEST_F(TurnChange, ExactlyOnePairMergesPerTurnChange) {
    // The merge area's effect comes from a geo symbol of kind 36 standing in
    // the area, as the units' recount finds it.
    GeoSymbol(20, 36, 20, 20);
    OnArea(1, 1, {{36, 1}});
    for (int32_t i = 2; i <= 4; ++i) {
        clsCharacter* u = Fighter(i, 1, 10 + i, 10);
        unittest::PaintCell(10 + i, 10, 1);
        u->mRefreshAreas(true);
    }
    Fighter(5, 1, 30, 30);
    g_TurnChangeWork.mState = 0;
    ASSERT_GT(RunTurnChange(), 0);
    int32_t left = 0, merged = 0;
    for (int32_t i = 1; i <= 4; ++i) {
        // The absorbed unit is defeated and vanishes with its defeat motion.
        const bool stays = g_BattleUnits[i].mIsActive() && !gIsUnitDefeated(g_BattleUnits[i]);
        left += stays ? 1 : 0;
        merged += stays && g_BattleUnits[i].mIsMerged() ? 1 : 0;
    }
    EXPECT_EQ(left, 3) << "one unit of the four joined another";
    EXPECT_EQ(merged, 1);
    EXPECT_TRUE(g_BattleUnits[5].mIsActive()) << "a unit off the area stays";
    EXPECT_EQ(g_PairingFlag, 1);
}

TEST_F(TurnChange, AVariant13ObjectClonesAUnitOfItsArea) {
    // Only this test's units: the two that keep the battle going leave.
    for (int32_t keeper : {160, 161}) g_BattleUnits[keeper].mActive = 0;
    // The object is a geo symbol of kind 13: its area carries effect 13.
    GeoSymbol(20, 13, 20, 20);
    clsCharacter* source = OnArea(1, 1, {});
    source->mRecord->level = 7;
    for (int32_t x = 30; x < 34; ++x) unittest::PaintCell(x, 30, 2);
    Fighter(0, 0, 5, 5);
    g_TurnChangeWork.mState = 0;
    ASSERT_GT(RunTurnChange(), 0);
    int32_t clones = 0;
    for (int32_t i = 2; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (i == 20 || !u.mIsActive() || u.mRecord == nullptr) continue;
        ++clones;
        EXPECT_EQ(u.mRecord->classId, 1010);
        EXPECT_EQ(u.mRecord->level, 7);
        EXPECT_EQ(u.mCellZ, 30) << "on a free spawn cell";
    }
    EXPECT_EQ(clones, 1);
}

TEST_F(TurnChange, LevelAreaGainsStopAt9999) {
    const struct {
        int32_t level, value, gain;
    } cases[] = {{10, 1, 1}, {100, 2, 20}, {9990, 5, 9}, {9999, 5, 0}, {1, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(gLevelAreaGain(c.level, c.value), c.gain) << c.level << " " << c.value;
    }
}

TEST_F(TurnChange, TheLinkedFormCostsFifteenPercentRoundedUp) {
    const struct {
        int64_t maxSp, sp, after;
    } cases[] = {{100, 50, 35}, {10, 5, 3}, {1, 1, 0}, {101, 100, 84}, {100, 5, 0}};
    for (const auto& c : cases) {
        clsCharacter* u = Fighter(1, 0, 10, 10);
        u->mRecord->stat[1] = c.maxSp;
        u->mRecord->sp = c.sp;
        u->mRecord->linkActive = 1;
        gDrainLinkedForm(&g_TurnChangeWork, u);
        EXPECT_EQ(u->mRecord->sp, c.after) << c.maxSp << " " << c.sp;
    }
    clsCharacter* enemy = Fighter(2, 1, 12, 10);
    enemy->mRecord->linkActive = 1;
    enemy->mRecord->stat[1] = 100;
    enemy->mRecord->sp = 50;
    gDrainLinkedForm(&g_TurnChangeWork, enemy);
    EXPECT_EQ(enemy->mRecord->sp, 50) << "only the player's side pays";
}

// A linked form whose SP runs out: outside a pirate battle the unit is
// taken off and placed again as itself where it stood, facing as it did;
// in a pirate battle it stays as it is. Either way its cell follows its
// position.
TEST_F(TurnChange, ALinkedFormOutOfSpStandsAgainWhereItStood) {
    for (const bool pirate : {false, true}) {
        SCOPED_TRACE(pirate ? "pirate battle" : "plain battle");
        gPutGameFlag(3439, pirate ? 1 : 0);
        clsCharacter* u = Fighter(1, 0, 10, 10);
        u->mRecord->stat[1] = 100;
        u->mRecord->sp = 5;
        u->mRecord->linkActive = 1;
        u->mSetPosition(12 * 12 + 6, kGround, 10 * 12 + 6);  // moved; its cell not yet
        u->mTurnTarget = 90;
        u->mActionCount = 1;
        gDrainLinkedForm(&g_TurnChangeWork, u);
        EXPECT_EQ(u->mRecord->sp, 0);
        EXPECT_TRUE(u->mIsActive());
        EXPECT_EQ(u->mRecord, &mRecords[1]) << "the same character";
        EXPECT_EQ(u->mRecord->linkActive, pirate ? 1 : 0);
        EXPECT_EQ(u->mActionCount, pirate ? 1 : 0) << "a released unit starts afresh";
        EXPECT_FLOAT_EQ(u->mPos[0], 12 * 12 + 6);
        EXPECT_EQ(u->mTurnTarget, 90);
        EXPECT_EQ(u->mCellX, 12);
        EXPECT_EQ(u->mCellZ, 10);
    }
    gClearGameFlag(3439);
}

// The linked form ends with the SP: the weapon link gives the slot its own
// equipment back and frees the partner, and the turn change notes the form
// that changed back. A unit linked to no partner changes nothing.
TEST_F(TurnChange, ALinkedFormOutOfSpFreesItsPartner) {
    for (const bool partnered : {true, false}) {
        SCOPED_TRACE(partnered ? "with a partner" : "without a partner");
        stcCharaRecord& partner = g_GameWork.roster[3];
        partner.mClear();
        partner.inUse = 1;
        partner.hp = 40;
        partner.flag6129 = 1;
        clsCharacter* u = Fighter(1, 0, 10, 10);
        stcCharaRecord& r = *u->mRecord;
        r.stat[1] = 100;
        r.sp = 5;
        r.linkActive = 1;
        r.linkPartner[0] = partnered ? 3 : -1;
        r.linkPartner[1] = -1;
        r.equip[0].itemId = 900;
        r.savedEquip[0].itemId = partnered ? 41 : 900;
        g_TurnChangeWork.mRevertNotice = 0;
        gDrainLinkedForm(&g_TurnChangeWork, u);
        EXPECT_EQ(r.sp, 0);
        EXPECT_EQ(r.linkPartner[0], -1);
        EXPECT_EQ(r.equip[0].itemId, partnered ? 41 : 900) << "the slot's own weapon back";
        EXPECT_EQ(partner.flag6129, partnered ? 0 : 1) << "the partner is free again";
        EXPECT_EQ(g_TurnChangeWork.mRevertNotice, partnered ? 1 : 0);
        partner.mClear();
    }
    g_TurnChangeWork.mRevertNotice = 0;
}

// A unit carrying a tower bears half the maximum HP of the units on it,
// which take its place as their rest position.
TEST_F(TurnChange, ATowerWeighsHalfTheMaximumHpOfItsUnitsOnItsBearer) {
    clsCharacter* bearer = Fighter(1, 0, 10, 10);
    clsCharacter* middle = Fighter(2, 0, 10, 10, 40);
    clsCharacter* top = Fighter(3, 0, 10, 10, 60);
    middle->mRecord->stat[0] = 40;
    top->mRecord->stat[0] = 60;
    bearer->mCarrying = 2;
    middle->mCarriedBy = 1;
    middle->mCarrying = 3;
    top->mCarriedBy = 2;
    for (clsCharacter* u : {middle, top}) u->mRestPos[0] = u->mRestPos[2] = 0.0f;
    g_TurnChangeWork.mState = 0;
    ASSERT_GT(RunTurnChange(), 0);
    EXPECT_EQ(bearer->mRecord->hp, 50) << "100 - (40 + 60) / 2";
    EXPECT_EQ(middle->mRecord->hp, 40) << "a lifted unit bears nothing";
    for (const clsCharacter* u : {middle, top}) {
        EXPECT_FLOAT_EQ(u->mRestPos[0], bearer->mPos[0]);
        EXPECT_FLOAT_EQ(u->mRestPos[2], bearer->mPos[2]);
    }
}

// The mode-points battles (game flag 3434): a class-5222 unit held up by a
// tower whose bottom stands on the party's side earns 100 points at the end
// of the turn change; one held by anyone else earns nothing.
TEST_F(TurnChange, AClass5222UnitHeldByThePartyEarnsModePoints) {
    const struct {
        const char* name;
        int32_t bottomTeam;
        int32_t points;
    } cases[] = {{"the party's tower", 0, 100}, {"another team's tower", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gPutGameFlag(3434, 1);
        clsCharacter* bottom = Fighter(1, c.bottomTeam, 10, 10);
        clsCharacter* middle = Fighter(2, c.bottomTeam, 10, 10);
        clsCharacter* held = Fighter(3, 2, 10, 10);
        held->mRecord->classId = 5222;
        bottom->mCarrying = 2;
        middle->mCarriedBy = 1;
        middle->mCarrying = 3;
        held->mCarriedBy = 2;
        const int32_t before = gGetModePointValue();
        g_TurnChangeWork.mState = 8;
        EXPECT_EQ(gTurnChangeStep(&g_TurnChangeWork), 1);
        EXPECT_EQ(gGetModePointValue() - before, c.points);
        gAddModePoints(before - gGetModePointValue());
        gClearGameFlag(3434);
    }
}

// The end of the turn change empties the battle work's eight-entry table:
// every entry -1 and no count, whatever the turn left there.
TEST_F(TurnChange, TheEndOfTheTurnChangeEmptiesTheEightEntryTable) {
    for (int32_t k = 0; k < 8; ++k) g_BattleWork.mTurnTable[k] = 100 + k;
    g_BattleWork.mTurnTableCount = 5;
    g_TurnChangeWork.mState = 8;
    EXPECT_EQ(gTurnChangeStep(&g_TurnChangeWork), 1);
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(g_BattleWork.mTurnTable[k], -1) << "entry " << k;
    EXPECT_EQ(g_BattleWork.mTurnTableCount, 0);
}

// Area 45 defeats every unit on it at once; the first twenty show the
// defeat's quad.
TEST_F(TurnChange, TheInstantDefeatAreaFellsEveryUnitOnItAndShowsTwentyQuads) {
    mRecords.resize(32);
    std::vector<clsCharacter*> felled;
    for (int32_t i = 1; i <= 22; ++i) felled.push_back(OnArea(i, 1, {{45, 1}}));
    clsCharacter* away = Fighter(30, 1, 5, 30);
    const int32_t quads =
        quadprobe::QuadsOfEffectMadeBy([] { gInstantDefeatAreas(&g_TurnChangeWork); }, 32);
    EXPECT_EQ(quads, 20);
    for (const clsCharacter* u : felled) EXPECT_EQ(u->mRecord->hp, 0);
    EXPECT_GT(away->mRecord->hp, 0);
    EXPECT_EQ(g_TurnChangeWork.mState, 5);
    g_BattleWork.effectBusy = 0;
}

// Passive 820 summons one unit a turn change next to its holder: on the
// holder's team, of AI type 2, recomputed to full HP and SP, with its quad.
TEST_F(TurnChange, ASummonerCallsOneUnitAtFullStrength) {
    Passives({{820, 1}});
    clsCharacter* summoner = Fighter(1, 1, 10, 10);
    summoner->mRecord->level = 50;
    GivePassive(summoner->mRecord, 820);
    Fighter(2, 0, 20, 20);
    std::vector<bool> before;
    for (const clsCharacter& u : g_BattleUnits) before.push_back(u.mIsActive());
    g_SpawnCells.mCount = 0;
    const int32_t quads = quadprobe::QuadsOfEffectMadeBy([] { gSummonAndClone(&g_TurnChangeWork); }, 32);
    EXPECT_EQ(quads, 1);
    const clsCharacter* summoned = nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        if (before[static_cast<size_t>(i)] || !g_BattleUnits[i].mIsActive()) continue;
        summoned = &g_BattleUnits[i];
        ++count;
    }
    ASSERT_EQ(count, 1) << "one summon a turn change";
    ASSERT_NE(summoned->mRecord, nullptr);
    EXPECT_EQ(summoned->mSide, 1);
    EXPECT_EQ(summoned->mAiType, 2);
    EXPECT_GE(summoned->mRecord->classId, 5330);
    EXPECT_LE(summoned->mRecord->classId, 5368);
    EXPECT_EQ(summoned->mRecord->hp, summoned->mRecord->stat[0]);
    EXPECT_EQ(summoned->mRecord->sp, summoned->mRecord->stat[1]);
}

// Passive 803 costs a tenth of the maximum SP every turn change while the
// SP last.
TEST_F(TurnChange, Passive803CostsATenthOfTheMaximumSpWhileItLasts) {
    Passives({{803, 1}});
    const struct {
        int64_t sp, after;
    } cases[] = {{30, 25}, {5, 0}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sp);
        clsCharacter* u = Fighter(1, 0, 10, 10);
        GivePassive(u->mRecord, 803);
        u->mRecord->sp = c.sp;
        g_TurnChangeWork.mState = 0;
        ASSERT_GT(RunTurnChange(), 0);
        EXPECT_EQ(u->mRecord->sp, c.after);
    }
}

TEST_F(TurnChange, ASummonWithFifteenUnsummonableRowsStillPicksAClass) {
    int32_t rows[15];
    for (int32_t& r : rows) r = -1;
    for (int32_t n = 0; n < 50; ++n) {
        const int32_t id = gPickSummonClass(rows, 15);
        EXPECT_GE(id, 5330);
        EXPECT_LE(id, 5368);
    }
    rows[7] = 5340;
    for (int32_t n = 0; n < 20; ++n) EXPECT_EQ(gPickSummonClass(rows, 15), 5340);
    for (int32_t n = 0; n < 20; ++n) {
        const int32_t id = gPickSummonClass(rows, 3);
        EXPECT_GE(id, 5330);
        EXPECT_LE(id, 5368);
    }
}

TEST_F(TurnChange, RelocationWithEveryUsedCellTakenStillMovesWithoutOverrunning) {
    g_RelocationCells.mCount = 100;
    for (int32_t k = 0; k < 100; ++k) {
        g_RelocationCells.mX[k] = static_cast<int16_t>(k % 20 + 5);
        g_RelocationCells.mZ[k] = static_cast<int16_t>(k / 20 + 20);
        unittest::PaintCell(k % 20 + 5, k / 20 + 20, 1);
    }
    clsCharacter* u = OnArea(1, 1, {{14, 1}});
    g_TurnChangeWork.mUsedCount = kTurnChangeUsedCells;
    for (int32_t k = 0; k < kTurnChangeUsedCells; ++k) g_TurnChangeWork.mUsedCells[k] = k;
    const int32_t guard = g_TurnChangeWork.mUsedCount;
    gRelocateByArea(&g_TurnChangeWork, u);
    EXPECT_EQ(g_TurnChangeWork.mUsedCount, kTurnChangeUsedCells);
    EXPECT_EQ(guard, kTurnChangeUsedCells);
    EXPECT_GE(u->mCellZ, 20) << "the unit moved to a cell of the list";
    bool onUsed = false;
    for (int32_t k = 0; k < kTurnChangeUsedCells; ++k) {
        onUsed = onUsed || (u->mCellX == g_RelocationCells.mX[k] && u->mCellZ == g_RelocationCells.mZ[k]);
    }
    EXPECT_FALSE(onUsed) << "not onto a cell taken before";
    g_RelocationCells.mCount = 0;
}

// The passes over the neighbours: passive 865 cures the ailments of the
// allies next to it, passive 866 poisons the opponents next to it; neither
// reaches further than one cell.
TEST_F(TurnChange, NeighbourPassivesCureAlliesAndPoisonOpponentsNextToThem) {
    Passives({{865, 1}, {866, 1}});
    clsCharacter* holder = Fighter(1, 0, 10, 10);
    GivePassive(holder->mRecord, 865);
    GivePassive(holder->mRecord, 866);
    clsCharacter* ally = Fighter(2, 0, 11, 10);
    clsCharacter* farAlly = Fighter(3, 0, 14, 10);
    clsCharacter* foe = Fighter(4, 1, 10, 11);
    clsCharacter* farFoe = Fighter(5, 1, 10, 14);
    for (clsCharacter* u : {ally, farAlly, foe}) {
        u->mRecord->statusValue[3] = 2;
        u->mRecord->statusTurns[3] = 3;
    }
    g_TurnChangeWork.mState = 0;
    ASSERT_GT(RunTurnChange(), 0);
    EXPECT_EQ(ally->mRecord->statusValue[3], 0) << "cured";
    EXPECT_EQ(ally->mRecord->statusTurns[3], 0);
    EXPECT_EQ(farAlly->mRecord->statusValue[3], 2) << "out of reach";
    EXPECT_EQ(foe->mRecord->statusValue[3], 2) << "only allies are cured";
    EXPECT_EQ(foe->mRecord->statusValue[0], 1) << "poisoned";
    EXPECT_EQ(farFoe->mRecord->statusValue[0], 0);
    EXPECT_EQ(ally->mRecord->statusValue[0], 0) << "no ally is poisoned";
}

// The HP drains of passive 682: the unit next to a drainer loses its share
// and the drainer heals by it; a unit immune to status 5 neither loses HP
// nor feeds the drainer.
TEST_F(TurnChange, AUnitImmuneToStatusFiveEscapesTheDrains) {
    Passives({{682, 10}});
    for (bool immune : {false, true}) {
        SCOPED_TRACE(immune ? "immune" : "not immune");
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        clsCharacter* drainer = Fighter(1, 1, 20, 10, 50);
        GivePassive(drainer->mRecord, 682);
        clsCharacter* victim = Fighter(2, 0, 21, 10, 100);
        if (immune) victim->mRecord->mSetImmune(4);  // status 5
        g_TurnChangeWork.mState = 0;
        ASSERT_GT(RunTurnChange(), 0);
        EXPECT_EQ(victim->mRecord->hp, immune ? 100 : 90);
        EXPECT_EQ(drainer->mRecord->hp, immune ? 50 : 60);
        victim->mRecord->classValue = 0;
    }
}

// The survival attack's unit points go into its score at every turn change.
TEST_F(TurnChange, TheUnitPointsOfTheSurvivalAttackAreCommitted) {
    const stcSurvivalWork saved = g_SurvivalWork;
    g_SurvivalWork.mScore = 100;
    g_SurvivalWork.mUnitPointsA = 20;
    g_SurvivalWork.mUnitPointsB = 5;
    Fighter(1, 0, 10, 10);
    g_TurnChangeWork.mState = 0;
    ASSERT_GT(RunTurnChange(), 0);
    EXPECT_EQ(g_SurvivalWork.mScore, 125);
    g_SurvivalWork = saved;
}

// The AI countdown runs down one per turn change; at 0 the unit takes its
// next AI type, and a goal-switching type heads for the second goal.
TEST_F(TurnChange, TheAiCountdownSwitchesToTheNextTypeAndGoal) {
    const struct {
        const char* name;
        int16_t countdown, nextType;
        int16_t classFamily;
        int16_t countdownAfter, typeAfter;
        uint8_t goalXAfter;
    } cases[] = {
        {"two turns left: one left, nothing switches", 2, 5, 0, 1, 7, 3},
        {"the last turn: goal-switching type 5 takes the second goal", 1, 5, 0, 0, 5, 30},
        {"the last turn: type 27 also switches goals", 1, 27, 0, 0, 27, 30},
        {"the last turn: type 4 keeps the goal", 1, 4, 0, 0, 4, 3},
        {"no countdown: nothing", 0, 5, 0, 0, 7, 3},
        {"class family 481 keeps its countdown", 1, 5, 481, 1, 7, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        clsCharacter* u = Fighter(1, 1, 10, 10);
        u->mRecord->classFamily = c.classFamily;
        u->mAiType = 7;
        u->mAiCountdown = c.countdown;
        u->mNextAiType = c.nextType;
        u->mGoalCell[0] = 3;
        u->mGoalCell[1] = 4;
        u->mSecondGoalCell[0] = 30;
        u->mSecondGoalCell[1] = 40;
        g_TurnChangeWork.mState = 0;
        ASSERT_GT(RunTurnChange(), 0);
        EXPECT_EQ(u->mAiCountdown, c.countdownAfter);
        EXPECT_EQ(u->mAiType, c.typeAfter);
        EXPECT_EQ(u->mGoalCell[0], c.goalXAfter);
        EXPECT_EQ(u->mGoalCell[1], c.goalXAfter == 30 ? 40 : 4);
    }
}

TEST_F(TurnChange, FinishesAndCountsTheStatusTurns) {
    clsCharacter* u = Fighter(1, 0, 10, 10);
    u->mRecord->statusTurns[3] = 2;
    u->mRecord->statusValue[3] = 5;
    g_TurnChangeWork.mState = 0;
    EXPECT_GT(RunTurnChange(), 0);
    EXPECT_EQ(g_TurnChangeWork.mState, 0);
    EXPECT_LT(u->mRecord->statusTurns[3], 2) << "one turn of the status counters";
}

// The turn change raises the random floor's buried objects by the terrain
// of their columns, through the game's own start-up wiring, whether or not
// the sinking terrain runs.
class BuriedRaise : public TurnChange {
protected:
    void SetUp() override {
        TurnChange::SetUp();
        mSaved = g_RandomFloorWork;
        g_RandomFloorWork.mReset();
        g_RandomFloorWork.mOwedSpheres = 0;
        g_RandomFloorWork.mOwedColoured = 0;
        gInstallGameHooks();
    }
    void TearDown() override {
        gRemoveGameHooks();
        g_RandomFloorWork = mSaved;
        g_GameWork.g_MapType = 0;
        TurnChange::TearDown();
    }
    stcRandomFloorWork mSaved;
};

TEST_F(BuriedRaise, StateFiveRaisesEveryColumnTheTerrainReaches) {
    // Column (30, 30) at -10 reaches level 0, column (31, 30) reaches
    // trunc(height / 12); the sinking terrain's column stays above -24 so
    // that no cell of it is sunk.
    const struct {
        const char* name;
        int16_t mapType;
        float deepHeight;
        int32_t nextState;
        int16_t levelOfLower, levelOfUpper;
    } cases[] = {
        {"plain terrain: -40 reaches -3, the entry at -2 stays", 0, -40.0f, 8, -2, -2},
        {"sinking terrain: -22 reaches -1, both rise one level", 5, -22.0f, 6, -2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_RandomFloorWork.mReset();
        g_RandomFloorWork.mOwedSpheres = g_RandomFloorWork.mOwedColoured = 0;
        g_GameWork.g_MapType = c.mapType;
        cursortest::SetCellHeight(30, 30, -10.0f);
        cursortest::SetCellHeight(31, 30, c.deepHeight);
        ASSERT_TRUE(g_RandomFloorWork.mPushBuried(30 * 12, -1 * 12, 30 * 12, kSkillSphereClass));
        ASSERT_TRUE(g_RandomFloorWork.mPushBuried(31 * 12, -3 * 12, 30 * 12, kColouredClassFirst + 2));
        ASSERT_TRUE(g_RandomFloorWork.mPushBuried(31 * 12, -2 * 12, 30 * 12, kColouredClassFirst));
        g_TurnChangeWork.mState = 5;
        EXPECT_EQ(gTurnChangeStep(&g_TurnChangeWork), 0);
        EXPECT_EQ(g_TurnChangeWork.mState, c.nextState);
        const stcRandomFloorWork& w = g_RandomFloorWork;
        EXPECT_EQ(w.mOwedSpheres, 1) << "the sphere reached the surface and is owed again";
        EXPECT_EQ(w.mOwedColoured, 0);
        ASSERT_EQ(w.mBuriedCount, 2);
        EXPECT_EQ(w.mBuried[0].mKind, kColouredClassFirst + 2);
        EXPECT_EQ(w.mBuried[0].mLevel, c.levelOfLower) << "one level per turn change";
        EXPECT_EQ(w.mBuried[1].mKind, kColouredClassFirst);
        EXPECT_EQ(w.mBuried[1].mLevel, c.levelOfUpper);
    }
}

// ---------------------------------------------------------------- a whole turn

TEST_F(TurnScene, AWholeComputerTurnWalksAttacksAndHandsBack) {
    clsCharacter* party = Fighter(0, 0, 10, 10);
    clsCharacter* enemy = Fighter(1, 1, 10, 14);
    for (clsCharacter* u : {party, enemy}) {
        u->mRecord->attackRange = 1;
        for (int32_t k = 2; k <= 7; ++k) u->mRecord->stat[k] = 100;
    }
    enemy->mForceAiType(2);
    enemy->mSavedAiType = -1;
    g_GameWork.battleTurn = 4;
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    gEndPlayerTurn();
    int32_t queued = 0;
    bool sawTurnFlow = false;
    for (int32_t n = 0; n < 2000 && !(sawTurnFlow && BattlePhaseDriver::Phase() == BATTLE_PHASE_FIELD); ++n) {
        mDriver->Frame();
        sawTurnFlow = sawTurnFlow || BattlePhaseDriver::Phase() == BATTLE_PHASE_TURN_FLOW;
        if (g_TurnFlowState == TURN_FLOW_QUEUE && g_BattleWork.actionCount > queued) queued = g_BattleWork.actionCount;
    }
    EXPECT_TRUE(sawTurnFlow);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_GameWork.battleTurn, 5);
    EXPECT_EQ(enemy->mCellZ, 11) << "the computer unit walked up to the party";
    EXPECT_GT(queued, 0) << "and queued its attack";
}

}  // namespace

// The opposing side is the one the game work's side byte names, the same
// byte the battle's end test reads and a saved game keeps.
TEST(OpposingSide, TheShipFloorsSideByteNamesTheTeamThatMustFall) {
    struct Case {
        uint8_t side;
        int16_t team1, team3;
        bool wiped;
    };
    const Case cases[] = {
        {0, 0, 2, true}, {0, 1, 0, false}, {1, 0, 2, false}, {1, 3, 0, true},
    };
    const uint8_t savedSide = g_ShipFloor.mSideByte;
    const stcBattleTeam saved1 = g_BattleTeams[1], saved3 = g_BattleTeams[3];
    for (const Case& c : cases) {
        g_ShipFloor.mSideByte = c.side;
        g_BattleTeams[1].mUnitCount = c.team1;
        g_BattleTeams[3].mUnitCount = c.team3;
        EXPECT_EQ(gIsOpposingSideWipedOut(), c.wiped) << "side " << int(c.side) << ", team 1: " << c.team1
                                                     << ", team 3: " << c.team3;
    }
    g_ShipFloor.mSideByte = savedSide;
    g_BattleTeams[1] = saved1;
    g_BattleTeams[3] = saved3;
}
