/*
 * Feeds window messages straight into gWindowMessageHook and reads back the exit question, the
 * posted destroy, the settings file, the system save and the viewport. Closing takes two steps: a
 * close message that may post a destroy, and a destroy that writes. The destroy hands the save to
 * the thread that calls gServiceSystemSaveRequest, a part played here by MainLoop. Viewport
 * changes also take two steps, set from the window side and applied at a frame end. The hook's
 * state is shared by the whole process, so the fixture resets it before and after a test.
 */
#include "game/add/pc/window_hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/system_frame.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/task.h"
#include "platform/window/window.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;

namespace {

// One client size and the rectangle it must give. The rectangle holds edges, not a width and
// height: at 2560 x 1080 the picture is 1920 wide, the spare 640 is halved, and that gives left
// 320 and right 2240.
struct ViewportCase {
    const char* name;
    int32_t width, height;
    stcViewportRect expected;
};

class ViewportRule : public testing::TestWithParam<ViewportCase> {};

TEST_P(ViewportRule, LetterOrPillarBoxesAwayFromSixteenByNine) {
    const ViewportCase& c = GetParam();
    const stcViewportRect v = gComputeViewport(c.width, c.height);
    EXPECT_EQ(v.mLeft, c.expected.mLeft);
    EXPECT_EQ(v.mTop, c.expected.mTop);
    EXPECT_EQ(v.mRight, c.expected.mRight);
    EXPECT_EQ(v.mBottom, c.expected.mBottom);
}

// 1920 x 1081 is close enough to 16:9 to be used whole, so no thin bar appears. The square shows
// the rounding: 500 * 9 / 16 gives 281, (500 - 281) / 2 gives 109, and the bottom edge is 109 +
// 281 = 390.
INSTANTIATE_TEST_SUITE_P(
    Clients, ViewportRule,
    testing::Values(ViewportCase{"Exact", 1920, 1080, {0, 0, 1920, 1080}},
                    ViewportCase{"WithinTolerance", 1920, 1081, {0, 0, 1920, 1081}},
                    ViewportCase{"TallerLetterBox", 1920, 1200, {0, 60, 1920, 1140}},
                    ViewportCase{"WiderPillarBox", 2560, 1080, {320, 0, 2240, 1080}},
                    ViewportCase{"SmallestWindow", 640, 360, {0, 0, 640, 360}},
                    ViewportCase{"Square", 500, 500, {0, 109, 500, 390}}),
    [](const testing::TestParamInfo<ViewportCase>& info) { return std::string(info.param.name); });

TEST(ExitDialogLanguage, FollowsTheLocaleTable) {
    // Several locales share one language, and a locale the table does not name, 0 included, falls
    // back to language 0.
    const struct {
        uint32_t locale;
        int32_t language;
    } cases[] = {{1041, 1}, {1036, 2}, {2060, 2}, {4108, 2}, {5132, 2}, {6156, 2}, {1042, 3}, {1028, 4},
                 {3076, 4}, {4100, 4}, {5124, 4}, {2052, 5}, {1033, 0}, {1031, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(gExitDialogLanguageFor(c.locale), c.language) << c.locale;
    EXPECT_STREQ(gExitDialogCaption(0), "Exit Game");
    EXPECT_STREQ(gExitDialogQuestion(2), "Souhaitez-vous quitter le jeu ?");
    EXPECT_STREQ(gExitDialogCaption(99), "Exit Game");
}

// The exit box's handler, counting its questions.
std::atomic<int> g_boxes{0};
std::atomic<int> g_boxAnswer{win::kIdOk};
// The flags are checked inside the handler, so a wrong button set or icon fails whichever test
// raised the question.
int AnswerBox(win::WindowHandle, const char*, const char*, uint32_t flags) {
    EXPECT_EQ(flags, win::kMbOkCancel | win::kMbIconInformation | win::kMbTopmost);
    ++g_boxes;
    return g_boxAnswer.load();
}

// Takes the messages posted to this thread (the system object has no window
// here, so the hook's posts land on the calling thread).
int CountPosted(uint32_t message) {
    // Removes each waiting message, matching or not, so the next call starts from an empty queue.
    // It must run on the thread that called the hook.
    int count = 0;
    win::Message m{};
    while (win::PeekMessage(&m, true)) count += m.message == message ? 1 : 0;
    return count;
}

class WindowHookTest : public settings_test::SettingsTest {
protected:
    // The exit box must reach the handler below, not the end-to-end switch
    // that sends every box to standard error.
    fixtures::ScopedEnv boxesToHandler_{"ZANT_MESSAGEBOX", nullptr};

    void SetUp() override {
        SettingsTest::SetUp();
        gResetWindowHookState();
        // The count is thrown away; the call is made to empty the queue of anything an earlier
        // test posted.
        CountPosted(0);
        g_boxes = 0;
        g_boxAnswer = win::kIdOk;
        win::SetMessageBoxHandler(&AnswerBox);
    }
    void TearDown() override {
        // These switches are process-wide and would outlive the fixture. The wait limit goes back
        // to 5000 because one test lowers it to 20.
        win::SetMessageBoxHandler(nullptr);
        gSetSystemSaveWriter(nullptr);
        gSetSystemOptionsLoaded(false);
        gSetSystemSaveWaitLimit(5000);
        gResetWindowHookState();
        SettingsTest::TearDown();
    }
    intptr_t send(uint32_t message, uintptr_t wParam = 0) {
        // The tests expect 0 or 1, so starting at -1 makes a message whose result was never set
        // fail the check.
        intptr_t result = -1;
        gWindowMessageHook(nullptr, system->hWnd, message, wParam, 0, result);
        return result;
    }
};

TEST_F(WindowHookTest, CloseAsksAndOnlyOkPostsTheDestroy) {
    // The last two rows answer Cancel and still expect a destroy, which shows that the question
    // was skipped, not asked and accepted.
    const struct {
        const char* name;
        int32_t windowMode;
        bool altF4;
        int answer;
        int asked;
        int destroys;
    } cases[] = {
        {"close button, ok", 0, false, win::kIdOk, 1, 1},
        {"close button, cancel", 0, false, win::kIdCancel, 1, 0},
        {"alt+f4", 0, true, win::kIdCancel, 0, 1},
        {"borderless", 2, false, win::kIdCancel, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the key press of the Alt+F4 row could still count in the borderless
        // row and hide whether that mode skips the question by itself.
        gResetWindowHookState();
        g_boxes = 0;
        g_boxAnswer = c.answer;
        system->windowMode = c.windowMode;
        if (c.altF4) send(win::kWmSysKeyDown, 0x73);
        EXPECT_EQ(send(win::kWmClose), 1);
        EXPECT_EQ(g_boxes.load(), c.asked);
        EXPECT_EQ(CountPosted(win::kWmDestroy), c.destroys);
    }
}

TEST_F(WindowHookTest, ACancelledCloseAsksAgainNextTime) {
    g_boxAnswer = win::kIdCancel;
    send(win::kWmClose);
    send(win::kWmClose);
    EXPECT_EQ(g_boxes.load(), 2);
    EXPECT_EQ(CountPosted(win::kWmDestroy), 0);
}

TEST_F(WindowHookTest, DestroyWritesTheSettingsAndTheBindingsFirst) {
    config->mReadKeySettings();
    config->mSetKey1(9, 46);  // C
    EXPECT_EQ(send(win::kWmDestroy), 0);
    clsConfigManager reread;
    // The second manager starts without the new binding, so finding 46 in it proves that the value
    // went through the files.
    g_ConfigManager = &reread;
    reread.mReadKeySettings();
    EXPECT_EQ(reread.mGetKey1(9), 46u);
    // The global must leave the local manager before that goes out of scope.
    g_ConfigManager = config.get();
    EXPECT_NE(readText("config.ini").find("ConfigSettings"), std::string::npos);
}

int g_saves = 0;
int32_t CountSave(const stcSystemSaveData*) {
    ++g_saves;
    return 0;
}

// The main loop of a test: answers the save request once a frame with the
// current task as the test sets it.
class MainLoop {
public:
    // Members are initialised in the order they are declared, so stop is ready before the thread
    // that reads it starts. Keep stop declared above thread.
    MainLoop() : thread([this] {
        while (!stop.load()) {
            gServiceSystemSaveRequest();
            std::this_thread::yield();
        }
    }) {}
    // Joining needs a running thread here. A test that joins the thread itself has to put a new
    // one in its place before the loop is destroyed.
    ~MainLoop() {
        stop = true;
        thread.join();
    }
    std::atomic<bool> stop{false};
    std::thread thread;
};

// With a main loop running in both rows, the number of saves depends on the loaded switch alone:
// options that never came from a save must not overwrite one.
TEST_F(WindowHookTest, TheSystemSaveIsWrittenByTheMainLoopAfterLoadingAndOnlyFromLoadedOptions) {
    const struct {
        const char* name;
        bool optionsLoaded;
        int saves;
    } cases[] = {{"loaded", true, 1}, {"never loaded", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_saves = 0;
        gSetSystemSaveWriter(&CountSave);
        gSetSystemOptionsLoaded(c.optionsLoaded);
        {
            MainLoop loop;
            send(win::kWmDestroy);
        }
        // Read after the loop's scope has closed, because the join in its destructor makes the
        // plain counter safe to read from this thread.
        EXPECT_EQ(g_saves, c.saves);
    }
}

// The main loop goes on changing an option while the window closes: the
// settings are written by the main loop, between its own changes, never from
// the window thread beside them (the thread sanitizer sees the race on the
// old hand-over).
TEST_F(WindowHookTest, TheMainLoopWritesTheSettingsBetweenItsOwnChanges) {
    g_saves = 0;
    gSetSystemSaveWriter(&CountSave);
    gSetSystemOptionsLoaded(true);
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        for (int32_t pass = 0; !stop.load(); ++pass) {
            // The value alternates between 0 and 1, so the option really changes on each pass and
            // a write from another thread would collide with it.
            config->mSetTextLanguage(pass % 2);
            gServiceSystemSaveRequest();
            std::this_thread::yield();
        }
    });
    send(win::kWmDestroy);
    // The loop is stopped after the destroy has returned, as it has to be alive to answer the
    // request.
    stop = true;
    loop.join();
    EXPECT_EQ(g_saves, 1);
    EXPECT_NE(readText("config.ini").find("ConfigSettings"), std::string::npos);
}

void LoadingTask(int32_t) {}
void IdleTask(int32_t) {}

TEST_F(WindowHookTest, TheSystemSaveWaitsForTheStartUpLoadToEnd) {
    gResetTasks();
    RegisterTask(TASK_STARTUP_LOAD, &LoadingTask);
    RegisterTask(TASK_IDLE, &IdleTask);
    // Makes the loading task the current one, which is what holds the save back until the task
    // changes.
    StartTask(TASK_STARTUP_LOAD);
    g_saves = 0;
    gSetSystemSaveWriter(&CountSave);
    gSetSystemOptionsLoaded(true);
    std::atomic<bool> destroyed{false};
    {
        MainLoop loop;
        std::thread window([&] {
            send(win::kWmDestroy);
            destroyed = true;
        });
        // The loading task goes on: no save, and the window thread waits;
        // the settings are written before that wait.
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        EXPECT_EQ(g_saves, 0);
        // Polls for up to 2000 sleeps of a millisecond, since the file is written by another
        // thread at a moment the test can't know.
        for (int i = 0; i < 2000 && readText("config.ini").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_NE(readText("config.ini").find("ConfigSettings"), std::string::npos);
        // The task is changed while no loop thread runs, so the service call never looks at the
        // task list in the middle of the switch. The window thread goes on waiting meanwhile.
        loop.stop = true;
        loop.thread.join();
        // Cleared before the new thread starts, or its loop would end at once and leave the
        // request unanswered.
        loop.stop = false;
        ChangeTask(TASK_IDLE);
        RunTasks();
        loop.thread = std::thread([&loop] {
            while (!loop.stop.load()) {
                gServiceSystemSaveRequest();
                std::this_thread::yield();
            }
        });
        window.join();
    }
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(g_saves, 1);
    gResetTasks();
}

TEST_F(WindowHookTest, WithoutAMainLoopTheSaveIsLeftOutAndTheWindowThreadGoesOn) {
    g_saves = 0;
    gSetSystemSaveWriter(&CountSave);
    gSetSystemOptionsLoaded(true);
    // A short limit keeps the test quick, because nobody will answer and the destroy has to wait
    // the limit out.
    gSetSystemSaveWaitLimit(20);
    send(win::kWmDestroy);
    EXPECT_EQ(g_saves, 0);
    // The settings are written from the window thread then.
    EXPECT_NE(readText("config.ini").find("ConfigSettings"), std::string::npos);
}

TEST_F(WindowHookTest, AnAppliedViewportReachesTheMouse) {
    clsPcMouse mouse;
    // The applied viewport is passed on through this global, so it must point at the local mouse
    // now and be cleared before the test ends.
    g_PcMouse = &mouse;
    gSetViewportForClient(2560, 1080, 1, 0);
    EXPECT_TRUE(gIsWindowChangePending());
    EXPECT_EQ(gGetViewport().mRight, 0);  // not before the frame end
    gApplyPendingViewport();
    EXPECT_FALSE(gIsWindowChangePending());
    EXPECT_EQ(gGetViewport().mLeft, 320);
    EXPECT_EQ(mouse.mViewLeft, 320);
    EXPECT_EQ(mouse.mViewWidth, 1920);
    EXPECT_EQ(mouse.mViewHeight, 1080);
    EXPECT_EQ(gGetClientSize().mWidth, 2560);
    g_PcMouse = nullptr;
}

// The window thread may write a change while the main thread applies the
// one before: the frame ends that follow apply the last size, never leave
// the older one standing.
TEST_F(WindowHookTest, ResizesFromAnotherThreadBetweenFrameEndsEndOnTheLastSize) {
    for (int trial = 0; trial < 300; ++trial) {
        // Widths run from 1280 to 2240 in steps of 160. Trial 0 sends 1280 x 720 and then 1380 x
        // 720, and the second size must win.
        const int32_t width = 1280 + (trial % 7) * 160;
        std::atomic<bool> written{false};
        std::thread window([&] {
            gSetViewportForClient(width, width * 9 / 16, 0, 0);
            gSetViewportForClient(width + 100, 720, 0, 0);
            written.store(true);
        });
        while (!written.load()) gApplyPendingViewport();
        // Joined before the first ASSERT: a fatal failure returns from the test, and destroying a
        // thread that is still joinable ends the program.
        window.join();
        // A change written during an apply may still be pending, so a few more frame ends are
        // allowed, but the loop is bounded so that a flag that never clears fails.
        for (int frame = 0; frame < 3 && gIsWindowChangePending(); ++frame) gApplyPendingViewport();
        ASSERT_FALSE(gIsWindowChangePending());
        const stcViewportRect expected = gComputeViewport(width + 100, 720);
        const stcViewportRect applied = gGetViewport();
        ASSERT_EQ(applied.mLeft, expected.mLeft) << "trial " << trial;
        ASSERT_EQ(applied.mRight, expected.mRight) << "trial " << trial;
        ASSERT_EQ(applied.mBottom, expected.mBottom) << "trial " << trial;
        ASSERT_EQ(gGetClientSize().mWidth, width + 100);
    }
}

TEST_F(WindowHookTest, ResizesAreIgnoredWithoutAGraphicsDevice) {
    EXPECT_EQ(send(win::kWmSize, win::kSizeRestored), 0);
    EXPECT_FALSE(gIsWindowChangePending());
}

}  // namespace
