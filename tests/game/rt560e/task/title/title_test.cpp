#include "game/rt560e/task/title/title.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/add/pc/battle_panels.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/task/savetask/save_common.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/opening/opening.h"
#include "gramovie/movie.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/game/game_work_guard.h"

namespace title_test {

// A history ring whose newest entries are `entries` (the last is this
// frame's), the rest empty.
struct History {
    std::vector<uint32_t> ring = std::vector<uint32_t>(kInputHistoryLength, 0);
    stcInputHistory view{};
    explicit History(const std::vector<uint32_t>& entries, int32_t position = 5) {
        const int32_t n = static_cast<int32_t>(entries.size());
        for (int32_t i = 0; i < n; ++i) {
            ring[static_cast<size_t>((position - (n - 1 - i) + kInputHistoryLength) % kInputHistoryLength)] = entries[static_cast<size_t>(i)];
        }
        view = {ring.data(), position};
    }
};

// The key history in game-button bits, one entry per frame: each press held
// for two frames with an empty frame after it.
std::vector<uint32_t> Typed(const std::vector<int32_t>& buttons, int32_t gap = 1) {
    std::vector<uint32_t> entries;
    for (int32_t b : buttons) {
        entries.push_back(1u << b);
        entries.push_back(1u << b);
        for (int32_t i = 0; i < gap; ++i) entries.push_back(0);
    }
    if (!entries.empty()) entries.resize(entries.size() - static_cast<size_t>(gap));
    return entries;
}

// The hidden sequence over the key history: the seven presses in order with
// releases between them match on the frame of the last press, also when
// the presses lie apart and the ring wraps; a wrong or missing press, a
// press held through where a release is needed, or a last press that is no
// longer this frame's does not.
TEST(TitleSequenceTest, TheKeySequenceMatchesOnlyTheSevenPressesInOrder) {
    int32_t steps[kTitleSequenceSteps];
    gTitleKeySequence(steps);
    const std::vector<int32_t> right(kTitleSequenceButtons, kTitleSequenceButtons + 7);
    std::vector<int32_t> wrongOrder = right;
    std::swap(wrongOrder[1], wrongOrder[2]);
    std::vector<int32_t> short6(right.begin() + 1, right.end());
    std::vector<uint32_t> noRelease = Typed(right, 0);
    std::vector<uint32_t> stale = Typed(right);
    stale.push_back(0);
    stale.push_back(0);
    const struct {
        const char* name;
        std::vector<uint32_t> entries;
        int32_t position;
        bool match;
    } cases[] = {
        {"in order", Typed(right), 100, true},
        {"apart", Typed(right, 20), 200, true},
        {"wrapping the ring", Typed(right, 3), 4, true},
        {"out of order", Typed(wrongOrder), 100, false},
        {"one press short", Typed(short6), 100, false},
        {"held through", noRelease, 100, false},
        {"last press earlier", stale, 100, false},
    };
    for (const auto& c : cases) {
        History history(c.entries, c.position);
        EXPECT_EQ(gTitleMatchSequence(history.view, steps), c.match) << c.name;
    }
    // No history, a position outside the ring.
    EXPECT_FALSE(gTitleMatchSequence(stcInputHistory{nullptr, 0}, steps));
    History history(Typed(right));
    history.view.mPosition = kInputHistoryLength;
    EXPECT_FALSE(gTitleMatchSequence(history.view, steps));
}

// A release step asks only that its button be up; a press step that its
// bits be set (others may be held too).
TEST(TitleSequenceTest, OtherButtonsHeldBesideThePressesDoNotSpoilIt) {
    int32_t steps[kTitleSequenceSteps];
    gTitleKeySequence(steps);
    std::vector<uint32_t> entries = Typed(std::vector<int32_t>(kTitleSequenceButtons, kTitleSequenceButtons + 7));
    for (uint32_t& e : entries) e |= 1u << 2;
    History history(entries, 50);
    EXPECT_TRUE(gTitleMatchSequence(history.view, steps));
}

class TitleMenuTest : public testing::Test {
protected:
    void SetUp() override {
        cursortest::InstallFakeServices();
        mState = gTitleState();
        stcTitleState& t = gTitleState();
        t = {};
        t.mCursor = 1;
        t.mPreviousCursor = 1;
        t.mIntroFrame = 473;  // the intro over
    }
    void TearDown() override {
        gTitleState() = mState;
        cursortest::RemoveFakeServices();
    }
    stcTitleState mState{};
    // The title's entry starts a new game.
    gameworktest::GameWorkGuard savedWork;
};

// Holding down walks the rows and stops on the last one (landing there
// clears the held buttons, so the hold gives no more repeats); up stops on
// row 0 the same way.
TEST_F(TitleMenuTest, AHeldDirectionStopsOnTheEndRow) {
    stcTitleState& t = gTitleState();
    std::vector<int32_t> rows;
    for (int frame = 0; frame < 60; ++frame) {
        cursortest::PollButtons({1});
        gTitleMenuStep();
        if (rows.empty() || rows.back() != t.mCursor) rows.push_back(t.mCursor);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{2, 3})) << "down from Load: one row at the press, one at the first repeat";
    cursortest::PollButtons({});
    rows.clear();
    for (int frame = 0; frame < 60; ++frame) {
        cursortest::PollButtons({3});
        gTitleMenuStep();
        if (rows.empty() || rows.back() != t.mCursor) rows.push_back(t.mCursor);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(t.mCursor, 0);
}

// Decide during the intro skips it (the scene at its end four frames later)
// instead of choosing; after the intro, decide on Load asks for the load
// screen 21 frames later.
TEST_F(TitleMenuTest, DecideSkipsTheIntroThenChoosesLoadTwentyOneFramesLater) {
    stcTitleState& t = gTitleState();
    t.mIntroFrame = 100;
    cursortest::SetButtons({}, {{8, 2}});
    gTitleMenuStep();
    EXPECT_EQ(t.mSkipCountdown, 12);
    EXPECT_EQ(t.mState, kTitleMenu);
    cursortest::ReleaseButtons();
    for (int frame = 0; frame < 3; ++frame) gTitleMenuStep();
    EXPECT_EQ(t.mIntroFrame, 1000) << "the scene jumps to its end on the fourth frame";
    for (int frame = 0; frame < 10; ++frame) gTitleMenuStep();
    ASSERT_EQ(t.mSkipCountdown, 0);

    cursortest::SetButtons({}, {{8, 2}});
    gTitleMenuStep();
    cursortest::ReleaseButtons();
    int frames = 1;
    while (t.mState == kTitleMenu && frames < 100) {
        gTitleMenuStep();
        ++frames;
    }
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(t.mState, kTitleToLoad);
}

void CountingOpening(int32_t) {}

// Entering the title puts the cursor on Load and drops both bytes of the
// autosave; idle frames lead back to the
// opening (with the title as its next task) only while an opening movie
// could play: without the movie player's started flag the title stays.
TEST_F(TitleMenuTest, EntryChoosesLoadAndIdleFramesCountOnlyWithAPlayableMovie) {
    Zant::GraMovie::CGraMovie* saved = g_GraMovie;
    const int32_t savedNext = gGetOpeningNextTask();
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started);
        Zant::GraMovie::CGraMovie movie;
        movie.outputsReady.store(started ? 1 : 0);
        g_GraMovie = &movie;
        gResetTasks();
        RegisterTask(TASK_TITLE, TitleTask);
        RegisterTask(TASK_OPENING, CountingOpening);
        gSetOpeningNextTask(TASK_STARTUP_LOAD);
        // An autosave asked for, and the mark of a battle since the last.
        stcAutoSave autoSave;
        stcAutoSave* const savedAutoSave = g_AutoSave;
        g_AutoSave = &autoSave;
        autoSave.pending = 1;
        autoSave.mRequest();
        autoSave.pending = 1;
        ASSERT_EQ(StartTask(TASK_TITLE), 0);
        RunTasks();
        g_AutoSave = savedAutoSave;
        EXPECT_EQ(autoSave.pending, 0) << "the entry drops the battle's mark";
        EXPECT_FALSE(autoSave.mIsRequested()) << "and the autosave asked for";
        EXPECT_EQ(gTitleState().mCursor, 1);
        EXPECT_EQ(gTitleState().mState, kTitleMenu);
        int frames = 1;
        while (gGetCurrentTaskId() == TASK_TITLE && frames < 3700 + 60) {
            RunTasks();
            ++frames;
        }
        if (started) {
            EXPECT_EQ(gGetCurrentTaskId(), TASK_OPENING);
            EXPECT_EQ(frames, 3601 + 41) << "3600 idle frames, then a 40-frame fade";
            EXPECT_EQ(gGetOpeningNextTask(), TASK_TITLE);
        } else {
            EXPECT_EQ(gGetCurrentTaskId(), TASK_TITLE);
            EXPECT_EQ(gTitleState().mIdleFrames, 0);
        }
        g_GraMovie = saved;
    }
    gSetOpeningNextTask(savedNext);
    gResetTasks();
}

// The entry leaves nothing of a game before it: the battle's return mark
// and the battle panel's display toggle are cleared; the camera is set up
// at the title's span, and its rotation step runs at the set-up and every
// frame after it (a turn under way goes on from the title's angles).
TEST_F(TitleMenuTest, TheEntryClearsTheBattlesMarksAndTurnsTheCameraEveryFrame) {
    gInstallGameHooks();
    gResetTasks();
    RegisterTask(TASK_TITLE, TitleTask);
    g_PostBattleFlag = 1;
    g_BonusPanelMode = 1;
    g_GameCamera.mSetLens(2000.0f, 0.0f);
    g_CameraTurnFrames = 5;
    g_CameraTurnStep = 0.125f;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    RunTasks();
    EXPECT_EQ(g_PostBattleFlag, 0);
    EXPECT_EQ(g_BonusPanelMode, 0);
    EXPECT_FLOAT_EQ(g_GameCamera.mLensUsed, 5120.0f);
    EXPECT_EQ(g_CameraTurnFrames, 3) << "the set-up's step and the frame's";
    EXPECT_FLOAT_EQ(g_GameCamera.mGetYaw(), 0.25f) << "two steps from the title's yaw 0";
    RunTasks();
    EXPECT_EQ(g_CameraTurnFrames, 2);
    EXPECT_FLOAT_EQ(g_GameCamera.mGetYaw(), 0.375f);
    // A re-entry's set-up alone, after a scene of another span.
    g_GameCamera.mSetLens(2000.0f, 0.0f);
    gTitleSetup();
    EXPECT_FLOAT_EQ(g_GameCamera.mLensUsed, 5120.0f);
    EXPECT_EQ(g_CameraTurnFrames, 1);
    gResetCameraRotation();
    gResetTasks();
    gRemoveGameHooks();
}

// New game stores the calendar time it starts at as the game's start time.
TEST_F(TitleMenuTest, NewGameStoresItsStartTime) {
    gSetGameStartTime(g_GameWork, 0);
    gTitleState().mCursor = 0;
    const int64_t before = gSaveCalendarSeconds();
    cursortest::SetButtons({}, {{8, 2}});
    gTitleMenuStep();
    cursortest::ReleaseButtons();
    ASSERT_NE(gCheckGameFlag(9040), 0) << "new game was chosen";
    EXPECT_GE(gGetGameStartTime(g_GameWork), before);
    EXPECT_LE(gGetGameStartTime(g_GameWork), gSaveCalendarSeconds());
}

// The start-up notice: shown once a run, at the title's set-up, while the
// last content-mark pass found entries that the content level withholds;
// never with the shipped content level.
TEST_F(TitleMenuTest, TheStartUpNoticeShowsOnceWhileContentIsWithheld) {
    static std::vector<int32_t> shownAt;
    shownAt.clear();
    const stcTitleScreenHooks saved = gTitleScreenHooks();
    stcTitleScreenHooks hooks = saved;
    hooks.mNoticePopup = [](int32_t y, const int32_t*, const char*, const char*) { shownAt.push_back(y); };
    gSetTitleScreenHooks(&hooks);
    const int32_t savedLevel = g_ContentLevel;
    const struct {
        int32_t level;
        std::vector<int32_t> shown;
    } cases[] = {{200, {}}, {150, {246}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        shownAt.clear();
        gTitleState().mNoticeShown = 0;
        g_ContentLevel = c.level;
        gUpdateContentMarks();
        gTitleSetup();
        gTitleSetup();  // a second entry in the same run
        EXPECT_EQ(shownAt, c.shown);
        EXPECT_EQ(gTitleState().mNoticeShown, c.shown.empty() ? 0 : 1);
    }
    g_ContentLevel = savedLevel;
    gUpdateContentMarks();
    gSetTitleScreenHooks(&saved);
}

}  // namespace title_test
