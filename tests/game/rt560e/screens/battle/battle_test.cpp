/*
 * Runs the battle task one call at a time and checks how its phases follow one another, which unit
 * the cursor picks, what the first frame sets up and which music a pirate battle plays.
 * BattleTask(0) is the first frame with its set-up, BattleTask(1) an ordinary frame. A test puts a
 * phase in place or pushes it on the phase stack, sets the counters that phase reads, runs frames
 * and reads the phase again. Nearly everything lives in globals such as g_BattleWork, the units,
 * game flags and hooks, so the fixture and the tests reset what they touch.
 */
#include "game/rt560e/screens/battle/pirate_battle.h"
#include "game/rt560e/screens/battle/battle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/event_cells.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/battle/battle_scene.h"
#include "game/rt560e/screens/battle/battle_standins.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace {

// The cell that cursor and units share. It covers world x from 240 up to 252, with its middle at
// 246.
constexpr int32_t kCell = 20;

class BattleTaskTest : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // Enough for the unit indices used with UnitAt, which run from 0 to 7.
        mRecords.resize(8);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        stcBattleWork& w = g_BattleWork;
        // An idle field with points or panel events waiting leaves phase 0 by itself, so these
        // counters and the event count below must start at zero.
        w.busyCountdown = w.effectBusy = 0;
        w.mCellCycleIndex = 0;
        w.frameTimer = 0;
        w.startKind = 0;
        g_GeoEventCount = 0;
        g_GeoBlockMode = 0;
        g_CameraFocus = 0;
        PutCursorOn(kCell, kCell);
        // The battle is the requested task, as when it runs in the game.
        gResetTasks();
        RegisterTask(TASK_BATTLE, BattleTask);
        ChangeTask(TASK_BATTLE);
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        // Units are global. One left active would be counted in the teams and found on the
        // cursor's cell by the next test.
        for (clsCharacter& unit : g_BattleUnits) {
            unit.mActive = 0;
            unit.mPirateFlag = 0;
        }
        gClearGameFlag(3437);
        g_PirateKindByte = 0;
        g_PirateMusicState = {0, 255, {0, 0}};
        g_GeoEventCount = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gResetTasks();
        CursorScene::TearDown();
    }
    // Writes the position itself and not a destination, so the cursor is there at once and the
    // next frame already looks at this cell.
    static void PutCursorOn(int32_t cx, int32_t cz) {
        g_Cursor.mPos[0] = static_cast<float>(cx * 12 + 6);
        g_Cursor.mPos[2] = static_cast<float>(cz * 12 + 6);
    }
    // A unit on the cell at height y, dx world units from the cell's left edge.
    clsCharacter* UnitAt(int32_t i, float y, float dx) {
        clsCharacter* u = Place(i, Record(i, 1010), 1010, kCell, kCell);
        u->mPos[0] = static_cast<float>(kCell * 12) + dx;
        u->mPos[1] = y;
        gSetUnitCellFromPosition(u);
        return u;
    }
    static void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) BattleTask(1);
    }
    // One frame with button 5, then release, so that each call makes one step of the cycle.
    static void PressCycle() {
        cursortest::SetButtons({}, {{5, 2}});
        BattleTask(1);
        cursortest::ReleaseButtons();
    }
};

TEST_F(BattleTaskTest, UnitsOnTheCursorCellTopmostFirstAndButtonFiveCycles) {
    // The units stand in the air at the heights given: no task is requested,
    // so the scene update leaves them there.
    gResetTasks();
    UnitAt(3, 12.0f, 2.0f);
    UnitAt(5, 0.0f, 5.0f);
    UnitAt(7, 0.0f, 9.0f);
    UnitAt(1, 0.0f, 5.0f)->mPos[0] += 12.0f;  // the next cell
    // UnitAt worked out the cell before the shift. The unit now stands at x 240 + 5 + 12 = 257, in
    // cell 21, and must not be listed.
    gSetUnitCellFromPosition(&g_BattleUnits[1]);
    BattleTask(1);
    const stcBattleWork& w = g_BattleWork;
    ASSERT_EQ(w.mCellUnitCount, 3);
    // Units 5 and 7 at y 0 come before unit 3 at y 12, although 3 has the lowest index. Unit 1
    // next door is missing.
    EXPECT_EQ(std::vector<int16_t>(w.mCellUnits, w.mCellUnits + 3), (std::vector<int16_t>{5, 7, 3}));
    EXPECT_EQ(w.cursorUnit, 5);

    // From unit 5 the cycle goes to 7, to 3 and round to 5 again. The x values 249, 242 and 245
    // all lie in cell 20, so the cursor's small moves do not change which units are listed.
    const struct {
        int32_t unit;
        float x;
    } steps[] = {{7, kCell * 12 + 9.0f}, {3, kCell * 12 + 2.0f}, {5, kCell * 12 + 5.0f}};
    for (const auto& s : steps) {
        PressCycle();
        EXPECT_EQ(w.cursorUnit, s.unit);
        // The unit is held in two fields, and a step of the cycle has to change both.
        EXPECT_EQ(w.mCursorUnit16, s.unit);
        EXPECT_FLOAT_EQ(g_Cursor.mPos[0], s.x) << "the cursor moved over unit " << s.unit;
    }
}

TEST_F(BattleTaskTest, ButtonFiveNeedsTwoUnitsAndAnOpenPhase) {
    BattleTask(1);
    EXPECT_EQ(g_BattleWork.cursorUnit, -1) << "an empty cell";
    EXPECT_EQ(g_BattleWork.mCellUnits[0], -1);
    UnitAt(2, 0.0f, 4.0f);
    PressCycle();
    EXPECT_EQ(g_BattleWork.cursorUnit, 2) << "one unit: nothing to cycle";
    UnitAt(4, 0.0f, 8.0f);
    // Two units now share the cell, so the phase is the one thing left that can stop the cycle.
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_COMMAND);
    PressCycle();
    EXPECT_EQ(g_BattleWork.cursorUnit, 2) << "the command menu keeps the unit";
    EXPECT_EQ(g_BattleWork.mMarkedUnit, -1) << "outside phase 0";
}

// The phase, frame by frame, from a starting state.
struct Timing {
    const char* name;
    int32_t phase;
    int32_t setting;  // the counter the phase reads
    int32_t frames;   // frames in the phase before the change
    int32_t next;
};

// Keeps a unit on each side, since otherwise the end tests could change the phase while its frames
// are being counted.
class PhaseTimings : public BattleTaskTest, public ::testing::WithParamInterface<Timing> {
protected:
    void SetUp() override {
        BattleTaskTest::SetUp();
        cursortest::KeepBattleGoing();
    }
};

TEST_P(PhaseTimings, ChangeOnTheirFrame) {
    const Timing& t = GetParam();
    stcBattleWork& w = g_BattleWork;
    gSetBattlePhaseClear(t.phase);
    w.mDelayFrames = t.setting;
    w.mDelayNextPhase = BATTLE_PHASE_TURN_FLOW;
    // The gauge fill waits for this counter first. With a setting of 2 that makes two frames of
    // waiting, one that fills and one that ends, the 4 in the table.
    w.effectBusy = t.phase == BATTLE_PHASE_GAUGE_FILL ? t.setting : 0;
    // Five points at five a frame: one frame fills them, the next ends.
    w.busyCountdown = t.phase == BATTLE_PHASE_GAUGE_FILL ? 5 : 0;
    w.stepSpeed = 5;
    // The second visit is for the short wait alone: it must again take its full number of frames,
    // which fails if its counter is not started afresh.
    for (int32_t visit = 0; visit < 2; ++visit) {
        // Checks the frames before the change. With 6 in the table, five frames must stay in the
        // phase and the sixth must leave it.
        for (int32_t f = 1; f < t.frames; ++f) {
            BattleTask(1);
            ASSERT_EQ(gGetBattlePhase(), t.phase) << "frame " << f << " of visit " << visit;
        }
        BattleTask(1);
        EXPECT_EQ(gGetBattlePhase(), t.next) << "visit " << visit;
        if (t.phase != BATTLE_PHASE_WAIT_5F) break;
        gSetBattlePhaseClear(t.phase);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Battle, PhaseTimings,
    ::testing::Values(Timing{"delayed switch", BATTLE_PHASE_DELAYED_SWITCH, 3, 3, BATTLE_PHASE_TURN_FLOW},
                      Timing{"short wait, twice", BATTLE_PHASE_WAIT_5F, 0, 6, BATTLE_PHASE_FIELD},
                      Timing{"gauge fill after the panel effect", BATTLE_PHASE_GAUGE_FILL, 2, 4, BATTLE_PHASE_FIELD},
                      Timing{"defeat wait", BATTLE_PHASE_SNAPSHOT_600, 0, 180, BATTLE_PHASE_SNAPSHOT_601}),
    [](const ::testing::TestParamInfo<Timing>& info) {
        // GoogleTest allows letters, digits and underscores in a parameter's name, so "short wait,
        // twice" becomes "short_wait__twice". The cast is there because isalnum is undefined for
        // negative char values.
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(BattleTaskTest, FadeBackStartsOnTheSixteenthFrameOfItsTable) {
    gSetBattlePhaseClear(BATTLE_PHASE_FADE_OUT);
    BattleTask(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_FADE_TABLE);
    // The first frame above just moved on to the table, so it does not count: fifteen frames stay
    // and the sixteenth leaves.
    Frames(15);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FADE_TABLE);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_EXIT);
}

TEST_F(BattleTaskTest, DelayedSwitchPopsAndPushesItsTarget) {
    stcBattleWork& w = g_BattleWork;
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_DELAYED_SWITCH);
    w.mDelayFrames = 1;
    w.mDelayNextPhase = BATTLE_PHASE_PANEL_EFFECT;
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_PANEL_EFFECT);
    // The waiting phase takes itself off before pushing its target. Had it stayed, the depth would
    // be 2 and the target would later return into the wait.
    ASSERT_EQ(w.phaseDepth, 1);
    EXPECT_EQ(w.phaseStack[0], BATTLE_PHASE_UNIT_COMMAND);
}

TEST_F(BattleTaskTest, IdleFieldFollowUps) {
    cursortest::KeepBattleGoing();
    stcBattleWork& w = g_BattleWork;
    // Block mode: 151 runs first, then 180, 190 and the field.
    g_GeoEventCount = 2;
    g_GeoBlockMode = 1;
    // The phases are pushed in the reverse of the order they run in: the last one pushed is
    // current, and the field lies at the bottom of the stack.
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_PANEL_CHAIN2);
    ASSERT_EQ(w.phaseDepth, 3);
    EXPECT_EQ(w.phaseStack[2], BATTLE_PHASE_WAIT_UNITS);
    EXPECT_EQ(w.phaseStack[1], BATTLE_PHASE_WAIT_SCRIPT);
    EXPECT_EQ(w.phaseStack[0], BATTLE_PHASE_FIELD);
    // The events are used up as the chain starts; a count left standing would start it again when
    // the field returns.
    EXPECT_EQ(g_GeoEventCount, 0);

    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    g_GeoEventCount = 1;
    g_GeoBlockMode = 0;
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_PANEL_CHAIN) << "panel mode";

    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    g_GeoEventCount = 0;
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD) << "no points, no events";
    // A single waiting point is enough to leave the idle field for the gauge.
    w.busyCountdown = 1;
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_GAUGE_FILL);
}

TEST_F(BattleTaskTest, TheUnitWaitEndsOnceEveryUnitIsIdleAndNoEventCellIsLeft) {
    // An event cell left by another test would hold the wait even with all the units idle.
    gClearEventCells();
    cursortest::KeepBattleGoing();
    clsCharacter* mover = UnitAt(0, 0.0f, 6.0f);
    mover->mMoveFramesLeft = 2;
    gPushBattlePhase(BATTLE_PHASE_WAIT_UNITS);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_WAIT_UNITS) << "a unit still walks";
    mover->mMoveFramesLeft = 0;
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD) << "idle, and no cell waits to fire";
}

// Phase 190 fires a ready event cell and waits in 191 for its script; 191
// then rebuilds the grids and leaves both. With no cell ready 190 pops at once.
TEST_F(BattleTaskTest, TheScriptWaitFiresAReadyEventCellAndWaitsForIt) {
    gClearEventCells();
    cursortest::KeepBattleGoing();
    clsCharacter* crate = UnitAt(2, 0.0f, 6.0f);
    // The cell is added while the crate is there and becomes ready through its absence. The grids
    // are built after that, so they no longer hold the crate.
    crate->mAddUnitEventCell();
    crate->mActive = 0;  // lifted away: the cell is ready
    gBuildReachCountGrids();
    ASSERT_EQ(g_EventCellCount, 1);
    gPushBattlePhase(BATTLE_PHASE_WAIT_SCRIPT);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_WAIT_191);
    // 191 lies on 190, which lies on the field. Both waits end together, so the next frame goes
    // from depth 2 to 0.
    EXPECT_EQ(g_BattleWork.phaseDepth, 2);
    EXPECT_EQ(g_EventCellCount, 0) << "the cell fired";
    BattleTask(1);  // no script runs here
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_BattleWork.phaseDepth, 0);

    gPushBattlePhase(BATTLE_PHASE_WAIT_SCRIPT);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD) << "no cell left to fire";
    gClearEventCells();
}

// Index and delay of each banner asked for, kept in a global because the hook is a plain function.
std::vector<std::pair<int32_t, int32_t>> g_OpeningBanners;
void RecordOpeningBanner(int32_t index, int32_t delay) { g_OpeningBanners.emplace_back(index, delay); }

// The opening wait of phase 10100 runs 120 frames, then shows banner 4
// after 30 frames and opens the field.
TEST_F(BattleTaskTest, TheOpeningWaitShowsItsBannerAfter120Frames) {
    cursortest::KeepBattleGoing();
    // Takes back hooks that may still be set, so the copy below starts from the standing ones.
    gSetBattleTaskHooks(nullptr);
    stcBattleTaskHooks hooks = gBattleTaskHooks();
    hooks.mEffectBanner = RecordOpeningBanner;
    gSetBattleTaskHooks(&hooks);
    g_OpeningBanners.clear();
    gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10100);
    // One frame short of the change. The 120th call must both show the banner and open the field,
    // so a count that is off by one fails on either side.
    Frames(119);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SETUP_10100);
    EXPECT_TRUE(g_OpeningBanners.empty());
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_OpeningBanners, (std::vector<std::pair<int32_t, int32_t>>{{4, 30}}));
    // The hooks are a local of this test and were passed by address, so they are taken back before
    // it returns.
    gSetBattleTaskHooks(nullptr);
}

// The battle menu's options entry: the screen runs a frame at a time until it
// answers that it has closed (without the PC layer it closes at once), and
// the free camera phase keeps the phase.
TEST_F(BattleTaskTest, TheOptionsScreenPopsOnceItHasClosed) {
    cursortest::KeepBattleGoing();
    gPushBattlePhase(BATTLE_PHASE_INFO_WINDOW);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_CAMERA);
    Frames(3);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_CAMERA);
}

// Kind 2 is the one case here that skips the standard set-up; 4, -1 and 0 all run it. The resets
// checked first belong to each first frame, whichever kind it is.
TEST_F(BattleTaskTest, StartKindsChooseTheSetUp) {
    const struct {
        int32_t kind;
        bool setUp;
    } cases[] = {{2, false}, {4, true}, {-1, true}, {0, true}};
    const stcBgState savedBg = g_Bg;
    gSetBattleTaskHooks(nullptr);
    stcBattleTaskHooks hooks = gBattleTaskHooks();
    hooks.mEffectBanner = RecordOpeningBanner;
    gSetBattleTaskHooks(&hooks);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        g_BattleWork.startKind = c.kind;
        // This and the next values are planted so that a reset shows. A turn of 7 becomes 1 when
        // the set-up runs and stays 7 when it does not, and 77 does the same for the phase.
        g_GameWork.battleTurn = 7;
        g_BattleStats.mThrowCount = 3;
        g_Bg.mLayerImage[0] = 2;
        g_Bg.mLayerImage[1] = 1;
        g_BattleTrackedActor = 7;
        gSetBattlePhaseClear(77);
        g_OpeningBanners.clear();
        BattleTask(0);
        EXPECT_EQ(g_BattleStats.mThrowCount, 0) << "every first frame resets the statistics";
        EXPECT_EQ(g_BattleTrackedActor, -1) << "every battle starts with no tracked actor";
        EXPECT_EQ(g_Bg.mLayerImage[0], -1) << "every first frame leaves the first background slot empty";
        // The second slot keeps its planted value, so the first frame empties one slot and not the
        // whole table.
        EXPECT_EQ(g_Bg.mLayerImage[1], 1);
        if (c.setUp) {
            EXPECT_EQ(g_GameWork.battleTurn, 1) << "the standard set-up enters the battle";
            EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_START_10003) << "10001 ran: no talk, map type 0";
            EXPECT_EQ(g_OpeningBanners, (std::vector<std::pair<int32_t, int32_t>>{{4, 30}})) << "10001's banner";
        } else {
            EXPECT_EQ(g_GameWork.battleTurn, 7);
            EXPECT_EQ(gGetBattlePhase(), 77);
        }
    }
    g_Bg = savedBg;
    gSetBattleTaskHooks(nullptr);
}

TEST_F(BattleTaskTest, TheTaskRecountsTheTeams) {
    UnitAt(2, 0.0f, 4.0f)->mSide = 1;
    // A wrong count is planted. Counting anew from the units gives 1, while adding to the old
    // value would give 10.
    g_BattleTeams[1].mUnitCount = 9;
    BattleTask(1);
    EXPECT_EQ(g_BattleTeams[1].mUnitCount, 1);
}

// Side 1 leads; without a crew on side 1 the music stays.
TEST_F(BattleTaskTest, PirateMusicWithoutACrewOnSideOneStays) {
    gSetGameFlag(3437);
    g_PirateKindByte = 1;
    clsCharacter* mine = UnitAt(2, 0.0f, 4.0f);
    clsCharacter* theirs = UnitAt(4, 0.0f, 8.0f);
    mine->mSide = 0;
    theirs->mSide = 1;
    mine->mPirateFlag = theirs->mPirateFlag = 1;
    mine->mRecord->hp = 100;
    theirs->mRecord->hp = 100;
    // The plain music plays (no sound system here to start it again).
    g_PirateMusicState.mApplied = 0;
    // A planted id: it is still there at the end if no music was started.
    g_LastBgmId = 55;
    // Outside a pirate battle a side value other than 1 or 2 names no crew
    // (and is reported).
    g_PirateSideValue = 0;
    BattleTask(1);
    EXPECT_EQ(g_PirateMusicState.mLeader, 0) << "level sides";
    // Now 1000 against 100. The leader is stored as side + 1, so side 1 is 2, and 0 stands for
    // level sides.
    theirs->mRecord->hp = 1000;
    BattleTask(1);
    EXPECT_EQ(g_PirateMusicState.mLeader, 2);
    EXPECT_EQ(g_PirateMusicState.mSums[1], 1000);
    EXPECT_EQ(g_LastBgmId, 55) << "no music of a missing crew";
    g_PirateSideValue = 1;
}

// The clean-up after the score window leaves the pirate battle's flags and
// background gradient behind.
TEST_F(BattleTaskTest, TheScoreWindowsCleanUpResetsTheGradient) {
    const stcBgState savedBg = g_Bg;
    // 77 differs from both values expected after the reset, 0 and 128, so a corner left alone is
    // noticed.
    for (auto& corner : g_Bg.mGradient) corner[0] = corner[1] = corner[2] = corner[3] = 77;
    gSetGameFlag(3437);
    g_BattleEndTimer = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_SCORE_RESULT2);
    BattleTask(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_END_1002);
    EXPECT_EQ(gCheckGameFlag(3437), 0);
    for (const auto& corner : g_Bg.mGradient) {
        EXPECT_EQ(corner[0], 0);
        EXPECT_EQ(corner[3], 128);
    }
    g_Bg = savedBg;
}

// Side 0 leads: the music is that of the crew the game work has chosen.
TEST_F(BattleTaskTest, PirateMusicOfTheLeadingSide0IsTheSelectedCrews) {
    gSetGameFlag(3437);
    g_PirateKindByte = 1;
    clsCharacter* mine = UnitAt(2, 0.0f, 4.0f);
    clsCharacter* theirs = UnitAt(4, 0.0f, 8.0f);
    mine->mSide = 0;
    theirs->mSide = 1;
    mine->mPirateFlag = theirs->mPirateFlag = 1;
    mine->mRecord->hp = 1000;
    theirs->mRecord->hp = 100;
    const uint8_t savedIndex = g_SelectedCrewIndex;
    const uint8_t savedBgm[2] = {g_GameWork.pirates[0].mBgm, g_GameWork.pirates[1].mBgm};
    // Index 1 must pick the second crew. The two crews get different music, so reading the wrong
    // one would give 41 instead of 42.
    g_SelectedCrewIndex = 1;
    g_GameWork.pirates[0].mBgm = 41;
    g_GameWork.pirates[1].mBgm = 42;
    // Records the plain music as the one playing, so the lead of side 0 calls for a change.
    g_PirateMusicState.mApplied = 0;
    BattleTask(1);
    EXPECT_EQ(g_PirateMusicState.mLeader, 1);
    EXPECT_EQ(g_LastBgmId, 42);
    // The selected crew and the music ids belong to the game work and are not covered by the
    // fixture, so the test puts them back itself.
    g_SelectedCrewIndex = savedIndex;
    g_GameWork.pirates[0].mBgm = savedBgm[0];
    g_GameWork.pirates[1].mBgm = savedBgm[1];
}

// The party is beaten in phase 0: before the defeat route starts, a crew
// with no member left on the map is marked gone.
TEST_F(BattleTaskTest, ADefeatInPhaseZeroUpdatesTheCrewsAliveFlagsFirst) {
    g_BattleTeams[0].mFighterCount = 0;
    // Both crews are marked alive although no unit is placed, so each has to be found without
    // members.
    g_PirateSideState.mCrewAlive[0] = g_PirateSideState.mCrewAlive[1] = 1;
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    gUpdateBattleScene();
    EXPECT_NE(gGetBattlePhase(), BATTLE_PHASE_FIELD) << "the defeat route started";
    EXPECT_EQ(g_PirateSideState.mCrewAlive[0], 0);
    EXPECT_EQ(g_PirateSideState.mCrewAlive[1], 0);
    // The flags are already 0 when the checks above pass. This matters when one fails, because
    // EXPECT lets the test go on and a 1 would stay behind.
    g_PirateSideState.mCrewAlive[0] = g_PirateSideState.mCrewAlive[1] = 0;
}

}  // namespace
