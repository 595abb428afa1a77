#include "game/rt560e/screens/battle/field_hud.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "game/rt560e/rules/character/chara_utils.h"
#include "game/add/pc/battle_button_guide.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_menu.h"

namespace {

constexpr float kHudGround = -10.0f;

// What the HUD asked of the PC layer's windows in one frame.
struct HudCalls {
    struct Effects {
        int32_t y, cell;
    };
    std::vector<Effects> cellEffects, symbolEffects, singleEffects;
    std::vector<int32_t> guideUnits;
    std::vector<int32_t> cornerRows, survivalRows;
    int32_t helpBars = 0;
    std::vector<std::pair<int32_t, int32_t>> committeeIcons;
};
HudCalls g_HudCalls;

int32_t RecordCellEffects(int32_t, int32_t y, int32_t cell) {
    g_HudCalls.cellEffects.push_back({y, cell});
    return 68;
}
int32_t RecordSymbolEffects(int32_t, int32_t y, int32_t cell) {
    g_HudCalls.symbolEffects.push_back({y, cell});
    return 68;
}
int32_t RecordSingleEffect(int32_t, int32_t y, int32_t kind) {
    g_HudCalls.singleEffects.push_back({y, kind});
    return 68;
}
void RecordGuide(int32_t, int32_t, int32_t unit) { g_HudCalls.guideUnits.push_back(unit); }
void RecordCorner(int32_t y, int32_t) { g_HudCalls.cornerRows.push_back(y); }
void RecordSurvival(int32_t y) { g_HudCalls.survivalRows.push_back(y); }
void RecordHelpBar(const char*) { ++g_HudCalls.helpBars; }
void RecordIcons(int32_t, int32_t y, int32_t unit) { g_HudCalls.committeeIcons.push_back({y, unit}); }
const char* ClassHelp(int32_t classId) { return classId == 5100 ? "a barrel" : nullptr; }
const stcFieldHudHooks kRecordingHud = {RecordCellEffects, RecordSymbolEffects, RecordSingleEffect,
                                        RecordGuide,       RecordCorner,        RecordSurvival,
                                        RecordHelpBar,     RecordIcons,         ClassHelp};

using fixtures::BattlePhaseDriver;

class FieldHud : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        cursortest::KeepBattleGoing();
        mRecords.resize(8);
        // A 40 x 40 map with its ground at -10 (y grows downwards; 0 is no
        // ground), the terrain's cell index table made as at start-up.
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kHudGround);
        gInitCellIndexTable();
        g_MapGimmicks.mClear();
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        gResetFieldHud();
        g_HudCalls = {};
        gSetFieldHudHooks(&kRecordingHud);
    }
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_BattleWork.actionCount = 0;
        gResetFieldHud();
        gSetFieldHudHooks(nullptr);
        g_HexMap.mRandomFloor = 0;
        g_GameWork.g_MapType = 0;
        g_MapGimmicks.mClear();
        gClearGameFlag(3402);
        gClearReachMask();
        cursortest::ReleaseButtons();
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010);
        r->origin = static_cast<uint8_t>(side);
        r->move = 3;
        r->param662 = 12;
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        u->mPos[1] = u->mGroundY = kHudGround;
        return u;
    }
};

TEST_F(FieldHud, TheFacingMarkerGoesOffWhenTheCursorLeavesTheUnit) {
    BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    Fighter(2, 0, 10, 10);
    BattlePhaseDriver::PutCursorOn(10, 10);
    cursortest::SetButtons({6});
    driver.Frame();
    EXPECT_NE(gFacingMarker().mVisible, 0) << "button 6 shows the unit's facing";
    EXPECT_NE(gFieldHudState().mMarkerDirection, -1);
    EXPECT_EQ(gIsReachMaskSet(12, 10), 1) << "and its reach";
    cursortest::ReleaseButtons();
    BattlePhaseDriver::PutCursorOn(20, 20);
    driver.Frame();
    EXPECT_EQ(gFacingMarker().mVisible, 0);
    EXPECT_EQ(gFieldHudState().mLastHoveredUnit, -1);
}

TEST_F(FieldHud, TheQueueStripEasesTowardItsPlaceAndRestsWhenEmpty) {
    Fighter(2, 0, 10, 10);
    Fighter(3, 0, 11, 10);
    gDrawActionQueueStrip(206, 10, 0);
    EXPECT_EQ(gFieldHudState().mStripX, 0) << "nothing queued: the strip stays";
    for (int32_t unit : {2, 3}) {
        stcBattleAction* a = gNextActionSlot();
        a->mClear();
        a->mAddActor(unit);
        gAppendActionSlot();
    }
    const int32_t expected[][3] = {{72, 3, 89}, {118, 5, 64}, {148, 6, 48}};
    for (const auto& e : expected) {
        gDrawActionQueueStrip(206, 10, 0);
        EXPECT_EQ(gFieldHudState().mStripX, e[0]);
        EXPECT_EQ(gFieldHudState().mStripY, e[1]);
        EXPECT_EQ(gFieldHudState().mStripAlpha, e[2]) << "the alpha follows the distance left";
    }
    g_BattleWork.actionCount = 0;
    gDrawActionQueueStrip(0, 0, 0);
    EXPECT_EQ(gFieldHudState().mStripX, 148);
}

TEST_F(FieldHud, TheMoveRangeIsBuiltOncePerUnitAndPlace) {
    clsCharacter* u = Fighter(2, 0, 10, 10);
    g_BattleWork.cursorUnit = 2;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gDrawFieldHud(0);
    gDrawFieldHud(0);
    EXPECT_EQ(gFieldHudState().mMoveRangeBuilds, 1);
    u->mPos[0] += 12.0f;
    gDrawFieldHud(0);
    EXPECT_EQ(gFieldHudState().mMoveRangeBuilds, 2) << "the unit moved";
    EXPECT_EQ(gDrawFieldHud(1), 1) << "a unit under the cursor without the chooser";
}

// A link, joint or merge decision changes units without moving them: the
// HUD's refresh has the panel unit's move range built again on the next
// frame.
TEST_F(FieldHud, TheRefreshRebuildsTheMoveRangeOfAUnitThatDidNotMove) {
    Fighter(2, 0, 10, 10);
    g_BattleWork.cursorUnit = 2;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gDrawFieldHud(0);
    gHudRefresh();
    gDrawFieldHud(0);
    EXPECT_EQ(gFieldHudState().mMoveRangeBuilds, 2);
    gDrawFieldHud(0);
    EXPECT_EQ(gFieldHudState().mMoveRangeBuilds, 2) << "once per refresh";
}

// The help line at the top names what marks the cursor's cell: the base
// panel under an empty cursor, the gimmicks, and on map kind 3 the floor
// gimmicks.
TEST_F(FieldHud, TheHelpLineNamesWhatMarksTheCell) {
    struct Case {
        const char* what;
        int32_t mapType;
        void (*place)();
        int32_t text;
    };
    const Case cases[] = {
        {"base panel", 0, [] { g_MapGimmicks.mPlaceStartMarker(10 * 12, 10 * 12); }, 30027},
        {"kind-12 gimmick", 0, [] { g_MapGimmicks.mPlaceKind12(10 * 12, 10 * 12); }, 30061},
        {"sub marker", 0, [] { g_MapGimmicks.mPlaceSub(10 * 12, 10 * 12, 2); }, 30057},
        {"floor gimmick 1 on map kind 3", 3, [] { g_MapGimmicks.mPlaceFloorGimmick1(10 * 12, 10 * 12); }, 30066},
        {"floor gimmick 3 on map kind 3", 3, [] { g_MapGimmicks.mPlaceFloorGimmick3(10 * 12, 10 * 12); }, 30067},
        {"floor gimmick 1 elsewhere", 0, [] { g_MapGimmicks.mPlaceFloorGimmick1(10 * 12, 10 * 12); }, 0},
        {"nothing", 0, [] {}, 0},
    };
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    for (const Case& c : cases) {
        g_MapGimmicks.mClear();
        g_GameWork.g_MapType = c.mapType;
        c.place();
        BattlePhaseDriver::PutCursorOn(10, 10);
        g_BattleWork.cursorUnit = -1;
        g_HudCalls = {};
        gDrawFieldHud(0);
        EXPECT_EQ(gFieldHudState().mHelpText, c.text) << c.what;
        EXPECT_EQ(g_HudCalls.helpBars, c.text != 0 ? 1 : 0) << c.what;
    }
}

// An object under the cursor on map kinds 6 and 7 is named by its class:
// texts of their own for classes 5200, 5201, 5296 and 5298, else its class's
// help text; on other maps it has no line.
TEST_F(FieldHud, AnObjectOnMapsSixAndSevenIsNamedByItsClass) {
    struct Case {
        int32_t mapType;
        uint16_t classId;
        int32_t text;
    };
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    for (const Case& c : {Case{6, 5200, 30036}, Case{7, 5296, 30026}, Case{6, 5298, 30049}, Case{6, 5100, -1},
                          Case{6, 5110, 0}, Case{0, 5296, 0}}) {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_GameWork.g_MapType = c.mapType;
        stcCharaRecord* r = Record(3, c.classId);
        clsCharacter* u = Place(3, r, c.classId, 12, 12);
        u->mPos[1] = u->mGroundY = kHudGround;
        BattlePhaseDriver::PutCursorOn(12, 12);
        g_BattleWork.cursorUnit = 3;
        gDrawFieldHud(0);
        EXPECT_EQ(gFieldHudState().mHelpText, c.text) << c.mapType << " " << c.classId;
    }
}

// The windows under the help line move down for a talk unit, an object or a
// placed symbol; the gauge's survival count follows them. On a random floor
// the plain cell's list is shown; on a story map a cell without ground and
// without area shows nothing.
TEST_F(FieldHud, TheCellWindowsAndTheCountersTakeTheirRows) {
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    g_HexMap.mRandomFloor = 1;
    BattlePhaseDriver::PutCursorOn(7, 9);
    g_BattleWork.cursorUnit = -1;
    gDrawFieldHud(0);
    ASSERT_EQ(g_HudCalls.symbolEffects.size(), 1u);
    EXPECT_EQ(g_HudCalls.symbolEffects[0].y, 27);
    EXPECT_EQ(g_HudCalls.symbolEffects[0].cell, 7 + 80 * 9) << "the plain cell index";
    ASSERT_EQ(g_HudCalls.cornerRows.size(), 1u);
    EXPECT_EQ(g_HudCalls.cornerRows[0], 27);
    ASSERT_EQ(g_HudCalls.survivalRows.size(), 1u);
    EXPECT_EQ(g_HudCalls.survivalRows[0], 207) << "below the gauge at 107";
    EXPECT_EQ(g_HudCalls.guideUnits, std::vector<int32_t>{-1}) << "the guide without a unit";

    clsCharacter* talker = Fighter(2, 2, 7, 9);
    talker->mRecord->classId = 5222;
    g_BattleWork.cursorUnit = 2;
    g_HudCalls = {};
    gDrawFieldHud(0);
    ASSERT_EQ(g_HudCalls.symbolEffects.size(), 1u);
    EXPECT_EQ(g_HudCalls.symbolEffects[0].y, 67) << "a talk unit lowers the windows";
    EXPECT_EQ(g_HudCalls.survivalRows, std::vector<int32_t>{247});
    EXPECT_EQ(gFieldHudState().mHelpText, 50209);
    EXPECT_EQ(g_HudCalls.guideUnits, std::vector<int32_t>{2});

    g_HudCalls = {};
    gDrawFieldHud(1);
    EXPECT_TRUE(g_HudCalls.guideUnits.empty()) << "the guide is the field phase's, in mode 0";

    // The committee icons beside the summary, lower while button 6 shows the
    // reach.
    g_HudCalls = {};
    gDrawFieldHud(0);
    EXPECT_EQ(g_HudCalls.committeeIcons, (std::vector<std::pair<int32_t, int32_t>>{{281, 2}}));
    cursortest::SetButtons({6});
    g_HudCalls = {};
    gDrawFieldHud(0);
    EXPECT_EQ(g_HudCalls.committeeIcons, (std::vector<std::pair<int32_t, int32_t>>{{461, 2}}));
    cursortest::ReleaseButtons();

    g_HexMap.mRandomFloor = 0;
    talker->mActive = 0;
    g_BattleWork.cursorUnit = -1;
    cursortest::SetCellHeight(7, 9, 0.0f);
    g_HudCalls = {};
    gDrawFieldHud(0);
    EXPECT_TRUE(g_HudCalls.cellEffects.empty() && g_HudCalls.singleEffects.empty() && g_HudCalls.symbolEffects.empty())
        << "no ground: no window";
}

// An area-effect object standing outside any area shows its single effect 40
// below its help line, and the help line counts as shown.
TEST_F(FieldHud, AnAreaEffectObjectOutsideAnAreaShowsItsEffect) {
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    clsCharacter* symbol = Fighter(3, 1, 12, 12);
    symbol->mRecord->classFamily = 481;
    symbol->mObjectVariant = 5 + 1;
    BattlePhaseDriver::PutCursorOn(12, 12);
    g_BattleWork.cursorUnit = 3;
    ASSERT_EQ(gGetCursorUnitObject(), symbol);
    gDrawFieldHud(0);
    ASSERT_EQ(g_HudCalls.singleEffects.size(), 1u);
    EXPECT_EQ(g_HudCalls.singleEffects[0].y, 67 + 40);
    EXPECT_EQ(g_HudCalls.singleEffects[0].cell, 5) << "the object's effect";
    EXPECT_EQ(gFieldHudState().mCellHelp, 1);
    EXPECT_EQ(g_HudCalls.helpBars, 1) << "one help line only";
}

// The crew skill window shows the skills of the crew whose ship part covers
// the cursor's cell; cells outside 0..78 and crews without skills show none.
TEST_F(FieldHud, TheCrewSkillWindowFollowsTheShipPart) {
    const auto partAt = [](int32_t cx, int32_t cz) -> uint8_t& { return g_ShipPartGrid[cx * kShipGridSide + cz]; };
    const uint8_t saved[2] = {partAt(5, 6), partAt(79, 6)};
    int16_t entries[2][6];
    std::memcpy(entries, g_CrewSkillEntries, sizeof entries);
    std::memset(g_CrewSkillEntries, 0, sizeof g_CrewSkillEntries);
    g_CrewSkillEntries[1][3] = 120;
    partAt(5, 6) = 1;
    BattlePhaseDriver::PutCursorOn(5, 6);
    EXPECT_EQ(gDrawCrewSkillWindow(100), 1);
    partAt(5, 6) = 0;
    EXPECT_EQ(gDrawCrewSkillWindow(100), 0) << "crew 0 has no skills";
    partAt(79, 6) = 1;
    BattlePhaseDriver::PutCursorOn(79, 6);
    EXPECT_EQ(gDrawCrewSkillWindow(100), 0) << "column 79 is off every ship";
    partAt(5, 6) = saved[0];
    partAt(79, 6) = saved[1];
    std::memcpy(g_CrewSkillEntries, entries, sizeof entries);
}

// In mode 1 the running action's partners rise from 100 k below to their
// place at 60 % a frame, and the next action slides in from (95, 30) at 75 %
// a frame, standing still once an offset falls under 5.
TEST_F(FieldHud, TheRunningActionsPartnersRiseAndTheNextSlidesIn) {
    Fighter(2, 0, 10, 10);
    Fighter(3, 0, 11, 10);
    Fighter(4, 0, 12, 10);
    stcBattleAction* combo = gNextActionSlot();
    combo->mClear();
    combo->mAddActor(2);
    combo->mAddActor(3);
    combo->mAddActor(4);
    gAppendActionSlot();
    stcBattleAction* next = gNextActionSlot();
    next->mClear();
    next->mAddActor(4);
    next->mAddActor(2);
    gAppendActionSlot();
    const int32_t rise[][2] = {{60, 120}, {36, 72}, {21, 43}};
    const int32_t slide[][2] = {{71, 22}, {53, 16}, {39, 12}};
    for (int32_t f = 0; f < 3; ++f) {
        gDrawActionQueueStrip(0, 0, 1);
        EXPECT_EQ(gFieldHudState().mRiseOffset[0], rise[f][0]) << f;
        EXPECT_EQ(gFieldHudState().mRiseOffset[1], rise[f][1]) << f;
        EXPECT_EQ(gFieldHudState().mSlideOffset[0], slide[f][0]) << f;
        EXPECT_EQ(gFieldHudState().mSlideOffset[1], slide[f][1]) << f;
    }
    for (int32_t f = 0; f < 20; ++f) gDrawActionQueueStrip(0, 0, 1);
    EXPECT_EQ(gFieldHudState().mSlideOffset[0], 0);
    EXPECT_EQ(gFieldHudState().mSlideOffset[1], 0);
    g_BattleWork.actionPos = 1;
    gDrawActionQueueStrip(0, 0, 1);
    EXPECT_EQ(gFieldHudState().mRiseOffset[0], 60) << "a new running action rises anew";
    g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
}

// The button guide: its rows for no unit, for the player's unit while button
// 6 is held, for an enemy, and nothing for an enemy while button 6 is held.
TEST_F(FieldHud, TheButtonGuideListsTheRowsOfTheCursorsUnit) {
    Fighter(2, 0, 10, 10);
    Fighter(3, 1, 12, 10);
    struct Case {
        const char* what;
        int32_t unit;
        bool held;
        bool flag3402;
        std::vector<int32_t> rows;
        int32_t height;
        int32_t shadedRow;  // -1 none
    };
    const Case cases[] = {
        {"no unit", -1, false, false, {10122, 110975, 10121}, 96, -1},
        // Class 1010 is of kind 1: its link and lift line, greyed without a
        // partner.
        {"own unit, button 6", 2, true, false, {10117, 80906, 10119, 10121}, 124, 1},
        {"own unit under flag 3402", 2, true, true, {10117, 10009, 10119, 10121}, 124, 1},
        {"enemy", 3, false, false, {10122, 10123, 10120, 80203, 10121}, 124, -1},
        {"enemy, button 6", 3, true, false, {}, 0, -1},
    };
    g_GameCamera.mLayoutValue = 0;
    for (const Case& c : cases) {
        if (c.held) {
            cursortest::SetButtons({6});
        } else {
            cursortest::ReleaseButtons();
        }
        if (c.flag3402) {
            gSetGameFlag(3402);
        } else {
            gClearGameFlag(3402);
        }
        const stcButtonGuideLayout g = gLayoutBattleButtonGuide(0, 0, c.unit);
        EXPECT_EQ(g.mShown, !c.rows.empty()) << c.what;
        EXPECT_EQ(std::vector<int32_t>(g.mRows, g.mRows + g.mRowCount), c.rows) << c.what;
        if (c.rows.empty()) continue;
        EXPECT_EQ(g.mHeight, c.height) << c.what;
        EXPECT_EQ(g.mY + g.mHeight, 507) << c.what << ": position 0 ends at 507";
        EXPECT_EQ(g.mX + g.mWidth, 912) << c.what;
        for (int32_t k = 0; k < g.mRowCount; ++k) EXPECT_EQ(g.mShaded[k], k == c.shadedRow) << c.what << " row " << k;
    }
    cursortest::ReleaseButtons();
    gClearGameFlag(3402);
    const stcButtonGuideLayout turnEnd = gLayoutBattleButtonGuide(1, 1, 1);
    EXPECT_EQ(std::vector<int32_t>(turnEnd.mRows, turnEnd.mRows + turnEnd.mRowCount), std::vector<int32_t>{10126});
    EXPECT_EQ(turnEnd.mY, 437);
}

// The caption banner keeps at most 62 characters, and the class icon band is
// the sheet's row for every class.
TEST_F(FieldHud, TheCaptionAndTheIconBand) {
    const std::string longText(200, 'x');
    gDrawActionCaption(longText.c_str(), 0);
    gDrawActionCaption(longText.c_str(), 2);
    gDrawActionCaption(nullptr, 2);
    EXPECT_FLOAT_EQ(gClassIconRow(1010) * 3.2f, 120.0f);
}

// The battle's frame hook shows the caption of the action being carried out
// while its text is not empty, on the battle screen only.
TEST_F(FieldHud, TheFrameHookShowsTheActionCaption) {
    gResetTasks();
    RegisterTask(TASK_BATTLE, [](int32_t) {});
    StartTask(TASK_BATTLE);
    ChangeTask(TASK_BATTLE);
    const int32_t before = gFieldHudState().mCaptionsDrawn;
    g_BattleWork.captionText[0] = '\0';
    gBattleFrameHook();
    EXPECT_EQ(gFieldHudState().mCaptionsDrawn, before) << "no caption";
    std::snprintf(g_BattleWork.captionText, sizeof g_BattleWork.captionText, "%s", "Blade");
    g_BattleWork.captionTimer = 2;
    gBattleFrameHook();
    EXPECT_EQ(gFieldHudState().mCaptionsDrawn, before + 1);
    g_BattleWork.captionText[0] = '\0';
    gResetTasks();
}

// The battle's frame hook steps the background dimension maps' colour fades
// once a frame; off the battle screen it leaves them.
TEST_F(FieldHud, TheFrameHookStepsTheDimensionMapsFades) {
    gResetTasks();
    for (clsDimensionMap& map : g_DimensionMaps) {
        map.mColour[1] = 1.0f;
        map.mColourStep[1] = -0.5f;
        map.mFadeFrames = 2;
    }
    gBattleFrameHook();
    EXPECT_EQ(g_DimensionMaps[0].mFadeFrames, 2) << "not the battle screen";
    RegisterTask(TASK_BATTLE, [](int32_t) {});
    StartTask(TASK_BATTLE);
    ChangeTask(TASK_BATTLE);
    gBattleFrameHook();
    for (clsDimensionMap& map : g_DimensionMaps) {
        EXPECT_FLOAT_EQ(map.mColour[1], 0.5f);
        EXPECT_EQ(map.mFadeFrames, 1);
        map.mColour[1] = 1.0f;
        map.mColourStep[1] = 0.0f;
        map.mFadeFrames = 0;
    }
    gResetTasks();
}

}  // namespace

namespace field_hud_test {

// The frame hook shows the bonus gauge window beside the tracked event
// actor while game flag 3660 is set: the window, in its own mode, takes a
// cancel press and pops the phase that shows it; with no actor tracked, or
// without the flag, no window takes the press.
TEST_F(FieldHud, TheFrameHookShowsTheBonusGaugeBesideTheTrackedActor) {
    gResetTasks();
    RegisterTask(TASK_BATTLE, [](int32_t) {});
    StartTask(TASK_BATTLE);
    ChangeTask(TASK_BATTLE);
    const struct {
        bool flag;
        int16_t actor;
        int32_t phase;
    } cases[] = {{false, 5, BATTLE_PHASE_NOTICE_90}, {true, -1, BATTLE_PHASE_NOTICE_90}, {true, 5, BATTLE_PHASE_FIELD}};
    for (const auto& c : cases) {
        if (c.flag) gSetGameFlag(3660);
        else gClearGameFlag(3660);
        g_BattleTrackedActor = c.actor;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_NOTICE_90);
        cursortest::SetButtons({}, {{g_CancelButton, 2}});
        gBattleFrameHook();
        cursortest::ReleaseButtons();
        EXPECT_EQ(gGetBattlePhase(), c.phase) << "flag " << c.flag << " actor " << c.actor;
    }
    gClearGameFlag(3660);
    g_BattleTrackedActor = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gResetTasks();
}

// The frame hook steps the pirate ship once a frame on the battle screen:
// its colour fade advances there and nowhere else.
TEST_F(FieldHud, TheFrameHookStepsThePirateShip) {
    gResetTasks();
    g_PirateShip.mFadeFrames = 2;
    for (float& step : g_PirateShip.mFadeStep) step = 0.0f;
    gBattleFrameHook();
    EXPECT_EQ(g_PirateShip.mFadeFrames, 2) << "not the battle screen";
    RegisterTask(TASK_BATTLE, [](int32_t) {});
    StartTask(TASK_BATTLE);
    ChangeTask(TASK_BATTLE);
    gBattleFrameHook();
    EXPECT_EQ(g_PirateShip.mFadeFrames, 1);
    g_PirateShip.mFadeFrames = 0;
    gResetTasks();
}

// Phase 90 shows the corner counter, the survival count window in survival
// mode only, and the bonus gauge window, which pops the phase on cancel.
TEST_F(FieldHud, TheBonusGaugePhaseShowsItsWindowsAndItsWindowPopsIt) {
    for (bool survival : {false, true}) {
        if (survival) gSetGameFlag(3433);
        g_HudCalls = {};
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_NOTICE_90);
        gBonusGaugePhase();
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_NOTICE_90) << "no press";
        EXPECT_EQ(g_HudCalls.cornerRows, std::vector<int32_t>{27});
        EXPECT_EQ(g_HudCalls.survivalRows, survival ? std::vector<int32_t>{207} : std::vector<int32_t>{});
        cursortest::SetButtons({}, {{g_CancelButton, 2}});
        gBonusGaugePhase();
        cursortest::ReleaseButtons();
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD) << "survival " << survival;
    }
    gClearGameFlag(3433);
}

}  // namespace field_hud_test
