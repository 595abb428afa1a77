/*
 * Drives the opening phases of a battle frame by frame and checks how long each one lasts and
 * which phase follows. Each test places units or floor state, sets the shared timer in
 * g_BattleWork to -1, selects a phase and then steps frames. The results are read back from the
 * phase, the timer, the cursor's destination and a log of played sounds. The timer must be reset
 * before a phase is entered, because the expected frame counts all start from it. Floor, map and
 * ship state is global, so what a test changes has to be put back or set up afresh for the next
 * one.
 */
#include "game/rt560e/screens/battle/battle_intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/battle/battle_setup.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using commandtest::CommandScene;

// Sound numbers in the order played. The log is at file scope because the hook is a plain function
// that receives only the number and has no fixture to write to.
std::vector<int32_t> g_IntroSounds;
void LogIntroSound(int32_t number) { g_IntroSounds.push_back(number); }

// Starts each test with an empty sound log, no floor event and cleared sub-actions, so that a
// tour's end depends only on what the test itself sets.
class BattleIntro : public CommandScene {
protected:
    void SetUp() override {
        CommandScene::SetUp();
        mRecords.resize(48);  // the tours list up to 40 units
        g_IntroSounds.clear();
        gSetSePlayedHook(LogIntroSound);
        g_GameWork.g_MapType = 0;
        // A floor event or event area still set here would divert the end of the tour to an event
        // phase instead of BATTLE_PHASE_START_BASE.
        g_RandomFloorInfo.mInit();
        g_HexMap.m_eventAreaFlag = 0;
        g_MapGimmicks.mKind12.mPresent = 0;
        g_MapGimmicks.mStart.mX = g_MapGimmicks.mStart.mZ = 40 * 12;
        for (stcBattleAction& a : g_BattleSubActions) a.mClear();
    }
    void TearDown() override {
        // Pause and sound hook are global; a pause left on would freeze the intro timers of the
        // next test.
        gSetGamePaused(0);
        gSetSePlayedHook(nullptr);
        CommandScene::TearDown();
    }

    // Units 0..n-1 at cells (10 + 3i, 12), listed in index order.
    void ListUnits(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // Twenty units fill a row, then the next row starts: unit 25 stands at cell x 10 + 3 *
            // 5 = 25, z 12 + 1 = 13.
            Enemy(i, 10 + 3 * (i % 20), 12 + i / 20)->mPresent = 1;
            gAppendIntroUnit(i);
        }
        // Taken from the count rather than from n, since the list stops growing at 32: forty units
        // appended give a total of 32.
        g_BattleWork.introListTotal = g_BattleWork.introListCount;
        // The first frame raises the timer from -1 to 0, so frame f runs with timer f - 1.
        g_BattleWork.introTimer = -1;
        gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10010);
    }

    // The frames (1-based) on which the show sound played, over n frames.
    static std::vector<int32_t> ShowFrames(int32_t n, std::vector<float>* cursorTargets = nullptr) {
        std::vector<int32_t> frames;
        for (int32_t f = 1; f <= n; ++f) {
            // Counts only sound 730, as the log may hold others. Comparing the count before and
            // after a single frame ties the sound to that frame, and the cursor's destination is
            // read before another frame can change it.
            const size_t before = std::count(g_IntroSounds.begin(), g_IntroSounds.end(), 730);
            Frames(1);
            if (static_cast<size_t>(std::count(g_IntroSounds.begin(), g_IntroSounds.end(), 730)) != before) {
                frames.push_back(f);
                if (cursorTargets != nullptr) cursorTargets->push_back(g_Cursor.mDest[0]);
            }
        }
        return frames;
    }
};

// A tour takes 30 frames per unit and 40 more at the end: 3 * 30 + 40 = 130.
TEST_F(BattleIntro, ThreeUnitsShowAtZeroThirtySixtyLastFirstAndTheTourEndsAt130) {
    ListUnits(3);
    std::vector<float> targets;
    EXPECT_EQ(ShowFrames(130, &targets), (std::vector<int32_t>{1, 31, 61}));
    // The last listed unit first: cells x 16, 13, 10.
    EXPECT_EQ(targets, (std::vector<float>{16 * 12 + 6, 13 * 12 + 6, 10 * 12 + 6}));
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10010);
    Frames(1);  // timer 130
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_BASE);
}

TEST_F(BattleIntro, AFloorEventFollowsTheTourAt120) {
    struct Case {
        int32_t event;  // switch index, 4 the event area
        int32_t phase;
    };
    for (const Case& c : {Case{0, BATTLE_PHASE_INTRO_10013}, Case{1, BATTLE_PHASE_INTRO_10014},
                          Case{2, BATTLE_PHASE_INTRO_10015}, Case{3, BATTLE_PHASE_INTRO_10017},
                          Case{4, BATTLE_PHASE_INTRO_10018}}) {
        SCOPED_TRACE(c.event);
        g_RandomFloorInfo.mInit();
        g_HexMap.m_eventAreaFlag = c.event == 4 ? 1 : 0;
        if (c.event < 4) g_RandomFloorInfo.mFloorEvent[c.event] = 1;
        // ListUnits appends, so entries left from the previous case would lengthen this tour and
        // shift its end.
        g_BattleWork.introListCount = 0;
        ListUnits(3);
        Frames(120);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10010);
        // Frame 121 runs with timer 120, which is 3 * 30 + 30: ten frames earlier than a tour that
        // no event follows.
        Frames(1);
        EXPECT_EQ(gGetBattlePhase(), c.phase);
        EXPECT_EQ(g_BattleWork.introTimer, -1);
    }
}

TEST_F(BattleIntro, APausedGameFreezesTheIntroTimers) {
    ListUnits(2);
    Frames(5);
    const int32_t timer = g_BattleWork.introTimer;
    gSetGamePaused(1);
    // Without the pause these 50 frames would take the timer from 4 to 54, past 30 where the
    // second unit shows, and a second sound would be logged.
    Frames(50);
    EXPECT_EQ(g_BattleWork.introTimer, timer);
    EXPECT_EQ(std::count(g_IntroSounds.begin(), g_IntroSounds.end(), 730), 1);
    gSetGamePaused(0);
    Frames(1);
    EXPECT_EQ(g_BattleWork.introTimer, timer + 1);

    // The return phase stands still too.
    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10016);
    gSetGamePaused(1);
    Frames(30);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10016);
    gSetGamePaused(0);
    // Eleven frames bring the timer from -1 to 10, which ends the return phase; the 30 paused
    // frames before would have been more than enough.
    Frames(11);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_BASE);
}

TEST_F(BattleIntro, FortyUnitsShowTheFirstThirtyTwo) {
    ListUnits(40);
    EXPECT_EQ(g_BattleWork.introListTotal, 32);
    std::vector<float> targets;
    // The last of these 1001 frames has timer 1000 = 30 * 32 + 40, the end of a full tour. Unit 31
    // is in column 31 % 20 = 11, so the first target is (10 + 33) * 12 + 6 = 522.
    const std::vector<int32_t> frames = ShowFrames(30 * 32 + 41, &targets);
    ASSERT_EQ(frames.size(), 32u);
    EXPECT_EQ(frames.back(), 31 * 30 + 1);
    // Unit 31 (the last of the first 32) first, unit 0 last.
    EXPECT_EQ(targets.front(), (10 + 3 * 11) * 12 + 6);
    EXPECT_EQ(targets.back(), 10 * 12 + 6);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_BASE);
}

TEST_F(BattleIntro, AFloorWithoutAFreeCellSkipsItsEventToTheWayBack) {
    for (int32_t phase : {BATTLE_PHASE_INTRO_10013, BATTLE_PHASE_INTRO_10014, BATTLE_PHASE_INTRO_10015}) {
        SCOPED_TRACE(phase);
        // A nonzero attribute on every cell leaves nowhere to place anything, so the event gives
        // up on its first frame.
        std::fill(std::begin(g_HexMap.m_cellAttr), std::end(g_HexMap.m_cellAttr), uint8_t{1});
        g_BattleWork.introTimer = -1;
        gSetBattlePhaseClear(phase);
        Frames(1);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10016);
        EXPECT_EQ(g_BattleWork.introTimer, -1);
        std::fill(std::begin(g_HexMap.m_cellAttr), std::end(g_HexMap.m_cellAttr), uint8_t{0});
    }
}

TEST_F(BattleIntro, TheObjectEventWaitsBeyond161ForItsScript) {
    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10013);
    Frames(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10013);
    const int32_t unit = g_BattleSubActions[0].mGetTarget(0);
    // The target is used as an index into g_BattleUnits next, so a negative one must stop the test
    // here.
    ASSERT_GE(unit, 0);
    EXPECT_TRUE(g_BattleUnits[unit].mIsActive());
    // The script's point is the cell centre in world units, not the cell.
    EXPECT_EQ(g_BattleSubActions[0].mTargetX % 12, 6);
    EXPECT_EQ(g_BattleSubActions[0].mTargetZ % 12, 6);
    // Holds the script open by hand: the timer reaches 200, well past 161, and the phase may still
    // not change.
    g_BattleSubActions[0].mScriptDone = 0;
    Frames(200);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10013);
    g_BattleSubActions[0].mScriptDone = 1;
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10016);
}

TEST_F(BattleIntro, TheScriptEventEndsOnlyAfter115OnceItsScriptFinished) {
    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10017);
    Frames(12);  // timer 11: the record is cleared for the script
    // Set only after the clear at timer 11, which would wipe a flag set any earlier.
    g_BattleSubActions[0].mScriptDone = 1;
    // 12 + 104 = 116 frames put the timer at 115. The script is already done, yet the phase holds
    // until the next frame.
    Frames(104);  // timer 115
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10017);
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10016);
}

TEST_F(BattleIntro, TheShipTourListsAtMost32Units) {
    for (int32_t i = 0; i < 40; ++i) Enemy(i, 5 + (i % 30), 5 + i / 30)->mPresent = 1;
    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10011);
    // The ship tour builds its own list on its first frame, in index order, so nothing is appended
    // beforehand.
    Frames(1);
    EXPECT_EQ(g_BattleWork.introListTotal, 32);
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(g_BattleWork.introList[i], i);
    // This tour spends 15 frames per unit and 30 at the end, 510 in all for a full list.
    Frames(15 * 32 + 30);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCRIPT_WAIT_9001);
}

TEST_F(BattleIntro, TheShipTourEndsByTellingWhoStandsAboard) {
    gSetGameFlag(3430);
    const int8_t savedModel = g_PirateShip.mSideModel[0];
    g_PirateShip.mSideModel[0] = 3;
    std::fill(std::begin(g_ShipPartGrid), std::end(g_ShipPartGrid), uint8_t{0});
    // The grid is indexed by row times side plus column. The value 3 matches mSideModel[0] above,
    // which makes this cell part of the ship; unit 0 stands on it, while unit 1 at x 30 is on an
    // empty cell.
    g_ShipPartGrid[20 * kShipGridSide + 20] = 3;
    // Two residents that may board: one on the ship's own part, one off it.
    for (int32_t i = 0; i < 2; ++i) {
        clsCharacter* u = Enemy(i, i == 0 ? 20 : 30, 20);
        ASSERT_NE(u, nullptr);
        u->mPresent = 1;
        u->mRecord->byte4439 = 0;
        u->mRecord->rankValue = 0;
        u->mAboard = 0;
        u->mAboardMarker = 0;
    }
    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10011);
    Frames(1);
    // The total is known only after the first frame has filled the list, hence the separate step
    // before; two listed units would give 60 frames.
    Frames(15 * g_BattleWork.introListTotal + 30);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCRIPT_WAIT_9001);
    EXPECT_EQ(g_BattleUnits[0].mAboard, 1);
    EXPECT_EQ(g_BattleUnits[0].mAboardMarker, 0);
    EXPECT_EQ(g_BattleUnits[1].mAboard, 0);
    EXPECT_EQ(g_BattleUnits[1].mAboardMarker, 3) << "off the ship";
    std::fill(std::begin(g_ShipPartGrid), std::end(g_ShipPartGrid), uint8_t{0});
    g_PirateShip.mSideModel[0] = savedModel;
    gClearGameFlag(3430);
}

// Phase 10014 in the running program's wiring: the random floors' placement
// puts the floor item's resident on the event cell, and a row placed once is
// not placed again, so a second event on the floor finds none and goes on to
// the way back.
TEST_F(BattleIntro, TheHabitEventPlacesTheFloorItemsResidentOnce) {
    gInstallGameHooks();
    game_test::BoundTable<clsDataBase<stcRandomDungeonEnemyData>> enemies(
        &g_RandomDungeonEnemyData, fixtures::MakePlainMember({fixtures::EnemyRow(10, 1010, 1)}));
    // Picks from an earlier floor could mark the table's only row as used, and the first event
    // would then find nothing.
    gClearRandomFloorPicks();
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    // mItem will point at the global item itself, so its contents are kept here and written back
    // at the end.
    const stcItemWork savedItem = item;
    // One resident in one slot: no free slot, so the event adds none.
    item.habitSlots = 1;
    item.habit[0] = {12, 77, 3, 1};
    g_RandomFloorInfo.mItem = &item;
    g_BattleWork.newHabitCount = 0;

    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10014);
    Frames(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10014);
    const int32_t unit = g_BattleSubActions[0].mGetTarget(0);
    ASSERT_GE(unit, 0);
    const clsCharacter& u = g_BattleUnits[unit];
    EXPECT_TRUE(u.mIsActive());
    ASSERT_NE(u.mRecord, nullptr);
    EXPECT_EQ(u.mRecord->classId, 1010);
    EXPECT_EQ(u.mRecord->rankValue, 77) << "the resident's habit";
    EXPECT_EQ(u.mRecord->byte4439, 0) << "the item's slot";
    EXPECT_EQ(g_BattleWork.newHabitCount, 0);

    // Restarts the phase without clearing the picks, which stands for a second event on the same
    // floor.
    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10014);
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_INTRO_10016) << "the only row is out already";

    item = savedItem;
    g_RandomFloorInfo.mItem = nullptr;
    gClearRandomFloorPicks();
    gRemoveGameHooks();
}

}  // namespace
