/*
 * Runs the opening through the real task system and checks where it goes when logos are missing,
 * which movie each text language selects, and how long it waits for the window to settle. Every
 * test enters by enterOpening and then calls RunTasks once per frame, with a limit on the frames
 * so that a stuck state fails instead of hanging. The tasks that may follow are replaced by a
 * counter function, so leaving the opening shows as a change of the current task id.
 */
#include "game/rt560e/screens/opening/opening.h"

#include <gtest/gtest.h>

#include <string>

#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/file/file_system_fixture.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace opening_test {

int32_t g_NextCalls = 0;
void CountNext(int32_t) { ++g_NextCalls; }

class OpeningTest : public filetest::FileSystemTest {
protected:
    // Tasks are registered after gResetTasks, which would drop them. The language info is copied
    // because a test changes it in place, and TearDown writes the copy back.
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        cursortest::InstallFakeServices();
        gResetTasks();
        RegisterTask(TASK_OPENING, OpeningTask);
        RegisterTask(TASK_STARTUP_LOAD, CountNext);
        RegisterTask(TASK_TITLE, CountNext);
        gResetOpening();
        gSetOpeningNextTask(TASK_STARTUP_LOAD);
        g_NextCalls = 0;
        mLanguage = *gGetLanguageInfo();
    }
    void TearDown() override {
        *gGetLanguageInfo() = mLanguage;
        gResetOpening();
        gResetTasks();
        cursortest::RemoveFakeServices();
        // The fixture owns the registry, and deletes it while the file system from start() is
        // still up.
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    // The opening entered again: switched to (or started when no task is
    // current) and given its first call.
    static void enterOpening() {
        // Starting needs one RunTasks for the first call. Switching needs two, because ChangeTask
        // takes effect in the next run.
        if (gGetCurrentTaskId() == -1) {
            ASSERT_EQ(StartTask(TASK_OPENING), 0);
        } else {
            ASSERT_EQ(ChangeTask(TASK_OPENING), 0);
            RunTasks();
        }
        RunTasks();
    }
    stcLanguageInfo mLanguage{};
};

// Logos that cannot be read are named and left out: the opening goes on to
// the movie and its end.
TEST_F(OpeningTest, MissingLogosAreLeftOut) {
    testing::internal::CaptureStderr();
    enterOpening();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("LOGO.dat"), std::string::npos) << err;
    EXPECT_EQ(gGetOpeningView().mState, kOpeningStartMovie);
    for (int frame = 0; frame < 5 && gGetCurrentTaskId() == TASK_OPENING; ++frame) RunTasks();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_STARTUP_LOAD);
}

// The movie by text language: French plays the English one.
TEST_F(OpeningTest, TheMovieFollowsTheTextLanguage) {
    const struct {
        uint32_t language;
        const char* movie;
    } cases[] = {{0, "Data/DATA/EN/op_movie_EN.mp4"}, {1, "Data/DATA/JP/op_movie_JP.mp4"},
                 {2, "Data/DATA/EN/op_movie_EN.mp4"}, {3, "Data/DATA/KO/op_movie_KO.mp4"},
                 {4, "Data/DATA/TW/op_movie_TW.mp4"}, {5, "Data/DATA/CN/op_movie_CN.mp4"}};
    for (const auto& c : cases) {
        // From the second language on the opening is already the current task, so its state is
        // reset before it is entered again.
        gResetOpening();
        gGetLanguageInfo()->mTextLanguage = c.language;
        enterOpening();
        EXPECT_STREQ(gGetOpeningView().mMoviePath, c.movie) << c.language;
    }
}

// The settle wait: true at once without a wait; started, it answers true on
// its 60th call and ends.
TEST_F(OpeningTest, TheSettleWaitLastsSixtyFrames) {
    EXPECT_TRUE(gOpeningSettleWait());
    clsConfigManager config;
    clsConfigManager* saved = g_ConfigManager;
    g_ConfigManager = &config;
    config.mWindowMode = 2;
    config.mMovieSkip = 0;
    int32_t switches = 0;
    // The hook lambda captures nothing, so it reaches the local counter through this static
    // pointer.
    static int32_t* s_Switches = nullptr;
    s_Switches = &switches;
    stcOpeningWindowHooks hooks{};
    hooks.mApplyWindowMode = [] { ++*s_Switches; };
    gSetOpeningWindowHooks(&hooks);
    enterOpening();
    int frames = 0;
    while (gGetOpeningView().mState == kOpeningStartMovie && frames < 200) {
        RunTasks();
        ++frames;
    }
    EXPECT_EQ(frames, 60) << "the movie starts after the window has settled";
    EXPECT_EQ(switches, 1);
    frames = 0;
    while (gGetCurrentTaskId() == TASK_OPENING && frames < 200) {
        RunTasks();
        ++frames;
    }
    EXPECT_EQ(switches, 2) << "the window mode is put back after the movie";
    EXPECT_GE(frames, 60);
    // The second wait takes 60 frames; the range leaves up to two more for the steps around the
    // movie.
    EXPECT_LE(frames, 62);
    // "MovieSkip": no movie and no switch.
    gResetOpening();
    // Leaving within 5 frames also shows that neither 60-frame wait was started.
    config.mMovieSkip = 1;
    switches = 0;
    enterOpening();
    for (int frame = 0; frame < 5 && gGetCurrentTaskId() == TASK_OPENING; ++frame) RunTasks();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_STARTUP_LOAD);
    EXPECT_EQ(switches, 0);
    // Both the hooks and the config are locals, so the globals must let go of them before the test
    // returns.
    gSetOpeningWindowHooks(nullptr);
    g_ConfigManager = saved;
}

}  // namespace opening_test
