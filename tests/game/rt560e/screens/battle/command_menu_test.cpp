/*
 * Drives the battle's command menu and its shortcut phase and checks what they leave in the shared
 * globals. Most tests put units on a flat scene, enter a phase, run frames or press keys, then
 * read the battle phase, the menu state and the battle work. The menu's first frame prepares its
 * rows and targets, so units, skills, flags and map changes have to be in place before it. A few
 * tests call the row, range, lift and SP rules directly. Flags, hooks and map data outlive a test,
 * so the tests that change them put them back.
 */
#include "game/rt560e/screens/battle/command_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/station_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_menu.h"
#include "game/rt560e/screens/battle/command_services.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "game/rt560e/screens/battle/unit_jump.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using namespace commandtest;


// ------------------------------------------------------------------ rows

TEST(CommandMenuRows, OptionalEntriesTakeRowsOnlyWhenShown) {
    // The first four fields are show flags. The marker flag brings in entry 1 and the object swap
    // flag entry 5; the ally and script flags together bring in entries 4 and 6.
    struct Case {
        int32_t marker, returnAlly, objectSwap, script;
        std::vector<int32_t> entries;  // entry of each visible row
    };
    // Entries 0, 2, 3 and 7 to 11 have a row in each case, so a menu without optional entries has
    // eight rows. Each flag adds one row and pushes the later ones down: in the fourth case row 3
    // is entry 4, row 4 is entry 6 and entry 7 moves from row 3 to row 5.
    const Case cases[] = {
        {0, 0, 0, 0, {0, 2, 3, 7, 8, 9, 10, 11}},
        {1, 1, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0, 0, 1, 0, {0, 2, 3, 5, 7, 8, 9, 10, 11}},
        {0, 1, 0, 1, {0, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
        {1, 0, 0, 0, {0, 1, 2, 3, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        stcCommandMenuState s{};
        s.mCanReturnToMarker = c.marker;
        s.mShowReturnAlly = c.returnAlly;
        s.mShowObjectSwap = c.objectSwap;
        s.mShowScriptCommand = c.script;
        // The count is asserted first, so the loop asks only for rows the menu has.
        ASSERT_EQ(gCommandMenuRowCount(s), static_cast<int32_t>(c.entries.size()));
        for (size_t r = 0; r < c.entries.size(); ++r)
            EXPECT_EQ(gCommandMenuEntryOfRow(s, static_cast<int32_t>(r)), c.entries[r]) << "row " << r;
    }
}

// With the flag clear the range is one more than the first argument: 9 gives 10 and 1 gives 2.
// With it set, 3 gives 2 while 4 and 9 both give 3, so the range no longer grows with each step.
// The flag is cleared at both ends because the game flags are shared with other tests.
TEST(TowerAttackRange, GrowsWithTheTowerAndFollowsFlag3609) {
    gClearGameFlag(3609);
    EXPECT_EQ(gGetTowerAttackRange(9, nullptr), 10);
    EXPECT_EQ(gGetTowerAttackRange(1, nullptr), 2);
    gSetGameFlag(3609);
    EXPECT_EQ(gGetTowerAttackRange(9, nullptr), 3);
    EXPECT_EQ(gGetTowerAttackRange(3, nullptr), 2);
    EXPECT_EQ(gGetTowerAttackRange(4, nullptr), 3);
    gClearGameFlag(3609);
}

// ------------------------------------------------------------------ the menu through the battle task

class CommandMenu : public CommandScene {
protected:
    // Runs after a failed ASSERT too, so hooks a test has installed do not reach the next one. It
    // also runs for tests that installed none, and after one that has already removed its own.
    void TearDown() override {
        gRemoveGameHooks();  // a test runs through the program's own wiring
        CommandScene::TearDown();
    }
    // Puts unit 0 on cell (20, 20) and runs the single frame that prepares the menu, which takes
    // the menu step from 0 to 1. Foes and bound skills must be there before the call. For a later
    // change to count, set the step back to 0 and run another frame.
    clsCharacter* Open(const std::vector<uint16_t>& skills = {}) {
        clsCharacter* u = Actor(0, 20, 20, skills);
        gResetCommandMenu();
        g_BattleWork.mMenuStep = 0;
        g_BattleWork.mShortcutKind = -1;
        Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_UNIT_COMMAND);
        Frames(1);
        return u;
    }
};

// Three passives add three optional rows to the eight fixed ones, which makes 11; on map 30001
// only the script command is left, which makes 9.
TEST_F(CommandMenu, PassiveSkillsShowTheirEntriesOnOrdinaryMaps) {
    const uint16_t passives[] = {867, 876, 881};
    // The unit is built by hand instead of through Open, because the passives must be on its
    // record before the preparing frame.
    stcCharaRecord* r = Record(0, 1020);
    for (uint16_t p : passives) GivePassive(r, p);
    clsCharacter* u = Place(0, r, 1020, 20, 20);
    u->mSide = 0;
    g_BattleWork.activeUnit = 0;
    gResetCommandMenu();
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_UNIT_COMMAND);
    Frames(1);
    EXPECT_EQ(g_BattleWork.mMenuStep, 1);
    EXPECT_EQ(g_CommandMenuState.mShowReturnAlly, 1);
    EXPECT_EQ(g_CommandMenuState.mShowObjectSwap, 1);
    EXPECT_EQ(g_CommandMenuState.mShowScriptCommand, 1);
    EXPECT_EQ(gCommandMenuRowCount(g_CommandMenuState), 11);

    // The base's maps 300xx show only the script command.
    const uint16_t mapId = g_GameWork.currentMap.mapId;
    g_GameWork.currentMap.mapId = 30001;
    // Step 0 makes the next frame prepare the menu again; otherwise the flags worked out for the
    // first map would still stand.
    g_BattleWork.mMenuStep = 0;
    Frames(1);
    // The map id goes back before the checks, since the game work is shared by the tests.
    g_GameWork.currentMap.mapId = mapId;
    EXPECT_EQ(g_CommandMenuState.mShowReturnAlly, 0);
    EXPECT_EQ(g_CommandMenuState.mShowObjectSwap, 0);
    EXPECT_EQ(g_CommandMenuState.mShowScriptCommand, 1);
    EXPECT_EQ(gCommandMenuRowCount(g_CommandMenuState), 9);
}

// A linked unit with a free second link slot, a first item that is not of
// the low category 4 and passive 210 is an unpaired link unit: its stock and
// merge windows show text 50060 rather than its count.
TEST_F(CommandMenu, AnUnpairedLinkUnitIsOneWithAFreeLinkSlot) {
    // The first case meets the conditions and each later one breaks a single one of them: the free
    // slot, the link or the passive. A partner of -1 marks a free slot.
    const struct {
        const char* name;
        uint8_t linked;
        int16_t secondPartner;
        bool passive210;
        bool unpaired;
    } cases[] = {
        {"linked, second slot free, passive 210", 1, -1, true, true},
        {"both slots taken", 1, 4, true, false},
        {"not linked", 0, -1, true, false},
        {"without passive 210", 1, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord* r = Record(0, 1020);
        r->linkActive = c.linked;
        r->linkPartner[0] = 2;
        r->linkPartner[1] = c.secondPartner;
        if (c.passive210) GivePassive(r, 210);
        clsCharacter* u = Place(0, r, 1020, 20, 20);
        EXPECT_EQ(gIsUnpairedLinkUnit(*u), c.unpaired);
        // The menu's rule and the unit's own method must give the same answer in each case.
        EXPECT_EQ(gIsUnpairedLinkUnit(*u), u->mHasFreeLinkSlot());
        // The links are undone on each pass so that no later scene finds unit 0's record still
        // linked.
        r->linkActive = 0;
        r->linkPartner[0] = r->linkPartner[1] = -1;
    }
}

// The foe is placed before Open because the preparing frame collects the attack targets. With
// entry 1 hidden, one step down lands on row 1, which is entry 2, the attack.
TEST_F(CommandMenu, SecondRowIsTheAttackWhenEntryOneIsHidden) {
    Enemy(1, 21, 20);
    Open();
    ASSERT_EQ(g_BattleWork.mAttackTargetCounts[0], 1);
    EXPECT_EQ(g_BattleWork.mAttackTargets[0][0], 1);
    Press(kDown);
    EXPECT_EQ(g_BattleMenuWork.mCursorRow, 1);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_ATTACK_TARGET);
    EXPECT_EQ(g_BattleWork.mPreviewUnit, -1);
}

// The foe stands ten cells away on both axes, so entry 2 has no target. Entry 11 is still usable,
// which shows that entries are greyed one by one. Deciding on the greyed row leaves the phase as
// it was.
TEST_F(CommandMenu, AGreyedEntryRefusesAndTheMenuStays) {
    Enemy(1, 30, 30);  // out of reach: no attack target
    Open();
    EXPECT_FALSE(gIsCommandEntryUsable(2));
    EXPECT_TRUE(gIsCommandEntryUsable(11));
    Press(kDown);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
}

// Without optional entries the rows run from 0 to 7, so up from 0 gives 7 and down from 7 gives 0.
TEST_F(CommandMenu, UpFromTheTopWrapsToTheLastRowAndDownWrapsBack) {
    Open();
    Press(kUp);
    EXPECT_EQ(g_BattleMenuWork.mCursorRow, 7);
    Press(kDown);
    EXPECT_EQ(g_BattleMenuWork.mCursorRow, 0);
}

TEST_F(CommandMenu, CancelPopsAndClearsTheMenuWork) {
    Open();
    // Moves the cursor off row 0 first, so that the 0 found after the cancel can only come from
    // the clearing.
    Press(kDown);
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_BattleMenuWork.mCursorRow, 0);
}

// Two steps down reach row 2, which is entry 3 while entry 1 is hidden. The origin that target
// selection starts from is the unit's world position with the fraction cut off, not its cell.
TEST_F(CommandMenu, SkillEntryOpensTheSkillListAndKeepsTheOrigin) {
    BindSkills({{10001, commandtest::kAreaCentre}});
    clsCharacter* u = Open({10001});
    ASSERT_EQ(g_CommandMenuState.mUsableSkillCount, 1);
    Press(kDown);
    Press(kDown);
    EXPECT_EQ(gCommandMenuEntryOfRow(g_CommandMenuState, g_BattleMenuWork.mCursorRow), 3);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
    EXPECT_EQ(g_TargetSelect.mOriginX, static_cast<int32_t>(u->mPos[0]));
    EXPECT_EQ(g_TargetSelect.mOriginZ, static_cast<int32_t>(u->mPos[2]));
}

// The move entry records which move the unit makes (0 the first, 1 a second
// one after it has moved once); ending the player's turn clears it on every
// unit.
TEST_F(CommandMenu, TheMoveEntryRecordsWhichMoveAndEndingTheTurnClearsIt) {
    // The start mode is the opposite of the expected one, so a decide that wrote nothing would
    // fail: a unit that has not moved starts at 1 and must end at 0, one that has moved once
    // starts at 0 and must end at 1.
    struct Case {
        uint8_t moveState;
        int32_t startMode;
        int32_t mode;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.moveState));
        clsCharacter* u = Open();
        u->mMoveState = c.moveState;
        u->mMoveMode = c.startMode;
        g_BattleUnits[5].mMoveMode = 1;  // another unit's, cleared at the turn's end
        g_BattleMenuWork.mCursorRow = 0;
        Press(kDecide);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_ANIM_20);
        EXPECT_EQ(u->mMoveMode, c.mode);
        gEndPlayerTurn();
        EXPECT_EQ(u->mMoveMode, 0);
        EXPECT_EQ(g_BattleUnits[5].mMoveMode, 0);
    }
}

TEST_F(CommandMenu, EquipmentAndStatusEntriesPushTheirPhases) {
    Open();
    g_BattleMenuWork.mCursorRow = 7;  // entry 11
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_STATUS_VIEW2);
}

// The equipment entry puts the item screen's cursors back at their first
// column and row before the screen opens, through the start-up's wiring.
TEST_F(CommandMenu, TheEquipmentEntryOpensTheItemScreenWithItsCursorsReset) {
    gInstallGameHooks();
    // The column, cursors and list tops start away from 0, so the zeros checked after the decide
    // show a real reset.
    g_FieldMenuState.mColumn = 1;
    g_FieldMenuState.mListCursor[0] = g_FieldMenuState.mListCursor[1] = 3;
    g_FieldMenuState.mListTop[0] = g_FieldMenuState.mListTop[1] = 2;
    Open();
    g_BattleMenuWork.mCursorRow = 6;  // entry 10
    ASSERT_EQ(gCommandMenuEntryOfRow(g_CommandMenuState, 6), 10);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_REFRESH);
    EXPECT_EQ(g_FieldMenuState.mColumn, 0);
    for (int32_t list = 0; list < 2; ++list) {
        EXPECT_EQ(g_FieldMenuState.mListCursor[list], 0) << list;
        EXPECT_EQ(g_FieldMenuState.mListTop[list], 0) << list;
    }
}

// Entry 1 (back to the start marker) shows only while the station stands,
// the start marker is on the unit's cell, the pirate battle flag is clear
// and the unit fits on the station's cell, through the start-up's wiring.
TEST_F(CommandMenu, TheStartMarkerEntryShowsWhereTheStationTakesTheUnitBack) {
    gInstallGameHooks();
    // The first case meets the conditions and each later one breaks one. The unit's cell 20 has
    // its centre at 20 * 12 + 6 = 246; 258 is the centre of cell 21, one cell off.
    const struct {
        const char* name;
        float markerX;  // the marker's world x; its z is the unit's cell's
        bool station;
        int flag8611;
        int32_t shown;
    } cases[] = {
        {"on the marker", 246.0f, true, 0, 1},
        {"no station", 246.0f, false, 0, 0},
        {"marker a cell away", 258.0f, true, 0, 0},
        {"pirate battle", 246.0f, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clearing comes before the marker is set, as it would wipe the marker otherwise.
        // Marker, station and flag must all be in place before Open prepares the rows.
        g_MapGimmicks.mClear();
        g_MapGimmicks.mStart = {c.markerX, 246.0f, 1};
        Station::clsStationUnit::mResetStation();
        if (c.station) Station::clsStationUnit::mMoveTo(25, 25);
        gPutGameFlag(8611, c.flag8611);
        Open();
        EXPECT_EQ(g_CommandMenuState.mCanReturnToMarker, c.shown);
        // When entry 1 is hidden, row 1 falls to entry 2.
        EXPECT_EQ(gCommandMenuEntryOfRow(g_CommandMenuState, 1), c.shown != 0 ? 1 : 2);
        gPutGameFlag(8611, 0);
        Station::clsStationUnit::mReleaseStation();
    }
    g_MapGimmicks.mClear();
    gRemoveGameHooks();
}

// Beside the menu: the corner counter with the stand height under the map
// cursor at row 27, and, unless flag 4093, the acting unit's summary at
// (48, 281).
struct MenuSideSeen {
    // The -1 values mean that nothing was drawn; the summary's unit is still -1 after a frame that
    // leaves the summary out.
    int32_t counterY = -1, counterValue = 0;
    int32_t summaryX = -1, summaryY = -1, summaryUnit = -1;
};
// The two recorders below receive only the drawn values, so they leave them here for the test to
// read.
MenuSideSeen g_MenuSide;
void SeeCornerCounter(int32_t y, int32_t value) {
    g_MenuSide.counterY = y;
    g_MenuSide.counterValue = value;
}
void SeeSummary(int32_t x, int32_t y, int32_t unit, int32_t) {
    g_MenuSide.summaryX = x;
    g_MenuSide.summaryY = y;
    g_MenuSide.summaryUnit = unit;
}

TEST_F(CommandMenu, TheMenuShowsTheCornerCounterAndTheActingUnitsSummary) {
    // The current hooks are copied and one member is replaced, so the rest of the drawing goes on
    // as before. The task hooks below are handled the same way.
    stcFieldHudHooks hud = gFieldHudHooks();
    hud.mDrawCornerCounter = SeeCornerCounter;
    gSetFieldHudHooks(&hud);
    stcBattleTaskHooks task = gBattleTaskHooks();
    task.mDrawUnitSummary = SeeSummary;
    gSetBattleTaskHooks(&task);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "flag 4093" : "plain");
        gPutGameFlag(4093, hidden ? 1 : 0);
        // Emptied on each pass; otherwise the hidden pass would still see the unit recorded by the
        // plain one.
        g_MenuSide = {};
        clsCharacter* u = Open();
        Frames(1);
        EXPECT_EQ(g_MenuSide.counterY, 27);
        // The expected height is taken at the map cursor, not at the unit, and cut to a whole
        // number. The counter is drawn under flag 4093 as well; only the summary goes.
        EXPECT_EQ(g_MenuSide.counterValue, static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2])));
        EXPECT_EQ(g_MenuSide.summaryUnit, hidden ? -1 : u->mUnitIndex);
        if (!hidden) {
            EXPECT_EQ(g_MenuSide.summaryX, 48);
            EXPECT_EQ(g_MenuSide.summaryY, 281);
        }
    }
    gPutGameFlag(4093, 0);
    gSetBattleTaskHooks(nullptr);
    gSetFieldHudHooks(nullptr);
}

// Deciding on entry 8 raises the guard turns from 1 to 3 and keeps the old 1 as the saved count,
// from which the undo can restore it. The guard counter becomes 2, or stays 0 with passive 615.
TEST_F(CommandMenu, TheStanceKeepsItsTurnCountAndTheUndoGivesItBack) {
    const struct {
        const char* name;
        bool passive615;
        int16_t counter;
    } cases[] = {{"plain", false, 2}, {"passive 615", true, 0}};
    for (const auto& c : cases) {
        clsCharacter* u = Open();
        if (c.passive615) {
            GivePassive(u->mRecord, 615);
            // The passive is given after Open has prepared the menu, so the step goes back to 0
            // and one more frame prepares it again.
            g_BattleWork.mMenuStep = 0;
            Frames(1);
        }
        u->mGuardTurns = 1;
        u->mGuardCounter = 0;
        // The row of entry 8 is searched for, since optional entries above it would shift it. The
        // -1 for a missing entry is caught by the ASSERT before it can become the cursor row.
        int32_t row = -1;
        for (int32_t r = 0; r < gCommandMenuRowCount(g_CommandMenuState); ++r) {
            if (gCommandMenuEntryOfRow(g_CommandMenuState, r) == 8) row = r;
        }
        ASSERT_GE(row, 0) << c.name;
        ASSERT_TRUE(gIsCommandEntryUsable(8)) << c.name;
        g_BattleMenuWork.mCursorRow = row;
        Press(kDecide);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD) << c.name;
        EXPECT_EQ(u->mGuarding, 1) << c.name;
        EXPECT_EQ(u->mTurnState, 1) << c.name << ": the full test spends the action";
        EXPECT_EQ(u->mGuardTurns, 3) << c.name;
        EXPECT_EQ(u->mSavedGuardTurns, 1) << c.name;
        EXPECT_EQ(u->mGuardCounter, c.counter) << c.name;

        // The undo's lift step gives the stance back.
        gUndoLift(0, nullptr);
        EXPECT_EQ(u->mGuarding, 0) << c.name;
        EXPECT_EQ(u->mGuardTurns, 1) << c.name;
    }
}

// The foe has index 2 and the ally index 1, yet the foe is listed first, so the order goes by side
// and not by unit index. The foe five cells away is left out, and so is the lifting unit itself.
TEST_F(CommandMenu, LiftCandidatesListOtherSidesFirst) {
    clsCharacter* actor = Actor(0, 20, 20, {});
    stcCharaRecord* ally = Record(1, 1020);
    clsCharacter* a = Place(1, ally, 1020, 21, 20);
    a->mSide = 0;
    Enemy(2, 19, 20);
    Enemy(3, 25, 20);  // too far
    gCollectLiftCandidates(actor->mUnitIndex);
    ASSERT_EQ(g_BattleWork.mLiftCandidateCount, 2);
    EXPECT_EQ(g_BattleWork.mLiftCandidates[0], 2);
    EXPECT_EQ(g_BattleWork.mLiftCandidates[1], 1);
}

TEST_F(CommandMenu, UnitsTheLiftRulesKeepOutAreNoCandidates) {
    const struct {
        const char* name;
        // A plain function pointer, so the cases' lambdas capture nothing and call the scene's
        // passive helper by its class name. Each one changes unit 2 before the candidates are
        // collected; unit 1, just as near, must remain the only one.
        void (*make)(clsCharacter& u);
    } cases[] = {
        {"passive 135", [](clsCharacter& u) { unittest::UnitScene::GivePassive(u.mRecord, 135); }},
        {"class family 523", [](clsCharacter& u) { u.mRecord->classFamily = 523; }},
        {"an object with a stack", [](clsCharacter& u) { u.mRecord->classGroup = 48, u.mStackCount = 1; }},
    };
    for (const auto& c : cases) {
        clsCharacter* actor = Actor(0, 20, 20, {});
        Enemy(1, 21, 20);
        clsCharacter* kept = Enemy(2, 19, 20);
        c.make(*kept);
        gCollectLiftCandidates(actor->mUnitIndex);
        ASSERT_EQ(g_BattleWork.mLiftCandidateCount, 1) << c.name;
        EXPECT_EQ(g_BattleWork.mLiftCandidates[0], 1) << c.name;
    }
}

// The attack targets are judged by the battle field's reach rules: a foe
// beside the unit but far above it is out of reach.
TEST_F(CommandMenu, AFoeFarAboveIsNoAttackTarget) {
    Enemy(1, 21, 20);
    Enemy(2, 20, 21);
    // Negative heights are upward here. The cell is raised before Open, whose first frame judges
    // the reach; both foes are one cell away, so only the height can rule out unit 2.
    cursortest::SetCellHeight(20, 21, -60.0f);
    Open();
    // Reset before the ASSERT, which would leave the test on failure with the cell still raised.
    cursortest::ResetHeights();
    ASSERT_EQ(g_BattleWork.mAttackTargetCounts[0], 1);
    EXPECT_EQ(g_BattleWork.mAttackTargets[0][0], 1);
}

TEST_F(CommandMenu, AUnitPinnedByAGimmickCannotBeLifted) {
    clsCharacter* actor = Actor(0, 20, 20, {});
    Enemy(1, 21, 20);
    Enemy(2, 19, 20);
    stcGimmickPos& kind12 = g_MapGimmicks.mKind12;
    const stcGimmickPos saved = kind12;
    kind12.mPresent = 1;
    // The centre of cell (19, 20), at 234 and 246, which is where unit 2 stands. The gimmick is
    // restored straight after the collecting, before an ASSERT can end the test.
    kind12.mX = 19 * 12 + 6;
    kind12.mZ = 20 * 12 + 6;
    gCollectLiftCandidates(actor->mUnitIndex);
    kind12 = saved;
    ASSERT_EQ(g_BattleWork.mLiftCandidateCount, 1);
    EXPECT_EQ(g_BattleWork.mLiftCandidates[0], 1);
}

// ------------------------------------------------------------------ the shortcut

class CommandShortcut : public CommandScene {};

// Shortcut kind 0 asks for the skills. The phase holds for two frames and hands over on the third,
// so the check after two frames fixes the timing as well as the result.
TEST_F(CommandShortcut, SkillShortcutOpensTheListOnTheThirdFrame) {
    BindSkills({{10001, commandtest::kAreaCentre}});
    Actor(0, 20, 20, {10001});
    g_BattleWork.mMenuStep = 0;
    g_BattleWork.mShortcutKind = 0;
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_COMMAND_SHORTCUT);
    Frames(2);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_COMMAND_SHORTCUT);
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
}

// The same three frames as when the skills are open, but the foe with passive 115 on the next cell
// locks them, so the phase pops back to the field instead of opening the list.
TEST_F(CommandShortcut, SkillsLockedByAnAdjacentOpponentPopOnTheThirdFrame) {
    BindSkills({{10001, commandtest::kAreaCentre}});
    Actor(0, 20, 20, {10001});
    clsCharacter* foe = Enemy(1, 21, 20);
    GivePassive(foe->mRecord, 115);
    g_BattleWork.mMenuStep = 0;
    g_BattleWork.mShortcutKind = 0;
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_COMMAND_SHORTCUT);
    Frames(2);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_COMMAND_SHORTCUT);
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_ShortcutMenuState.mSkillsUsable, 0);
}

// One step is 15 percent of the maximum plus 0.99, cut to a whole number, and the count of steps
// is rounded up. For 31 of 200 the step is 30.99 cut to 30, and 31 / 30 rounds up to 2. For 100 of
// 100 the step is 15, and 6.67 becomes 7. A maximum of 0 must not lead to a division by 0.
TEST(CommandMenuWindows, TheMergedWindowCountsSpInStepsOfFifteenPercent) {
    const struct {
        int64_t sp, maxSp, steps;
    } cases[] = {
        {100, 100, 7},  // steps of 15
        {30, 200, 1},   // steps of 30
        {31, 200, 2},
        {3, 5, 3},      // 0.75 + 0.99 gives steps of 1
        {4, 0, 4},      // no maximum: steps of 1
        {0, 100, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gMergedSpSteps(c.sp, c.maxSp), c.steps) << c.sp << " of " << c.maxSp;
}

}  // namespace
