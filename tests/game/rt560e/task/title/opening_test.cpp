#include "game/rt560e/task/opening/opening.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/add/settings/configmanager.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace opening_test {

int32_t g_NextCalls = 0;
void CountNext(int32_t) { ++g_NextCalls; }

std::vector<uint8_t> Logo() {
    fixtures::QbtexFile file;
    file.width = 4;
    file.height = 4;
    file.pitch = 16;
    file.pixels.assign(64, 0x80);
    return fixtures::MakeQbtexFile(file);
}

// Where a fade was asked for: the logo counter before the frame, and the
// level it heads for.
struct FadeAt {
    int32_t counter;
    int32_t level;
    bool operator==(const FadeAt&) const = default;
};

class OpeningTest : public filetest::FileSystemTest {
protected:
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
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    void writeLogos() {
        writeFile("Data/DATA/LOGO.dat", fixtures::MakeArchive({{"kelsar1.qbtx", Logo()}, {"TOVA.qbtx", Logo()}}));
    }
    // Runs frames while the opening stays in `state`, noting each fade it
    // starts; a skip is pressed when the counter reaches `skipAt`.
    std::vector<FadeAt> runState(int32_t state, int32_t* endCounter, int32_t skipAt = -1) {
        std::vector<FadeAt> fades;
        for (int frame = 0; frame < 1000 && gGetOpeningView().mState == state; ++frame) {
            const int32_t before = gGetOpeningView().mFrame;
            if (before == skipAt) {
                cursortest::SetButtons({}, {{8, 2}});
            } else {
                cursortest::ReleaseButtons();
            }
            const int32_t target = gGetFadeTarget();
            RunTasks();
            if (gGetFadeTarget() != target) fades.push_back({before, gGetFadeTarget()});
            *endCounter = before;
        }
        return fades;
    }
    stcLanguageInfo mLanguage{};
};

// The first run: each logo fades in at counter 0, out at 300 and ends at
// 390; a skip ends the logo 10 frames after it, after a 5-frame fade out,
// and the second logo still shows. The movie then starts (none plays here),
// the logos are released and the start-up loader follows.
TEST_F(OpeningTest, TheLogosFadeAtTheirFramesAndASkipShortensOnlyItsLogo) {
    writeLogos();
    ASSERT_EQ(StartTask(TASK_OPENING), 0);
    RunTasks();
    stcOpeningView view = gGetOpeningView();
    ASSERT_EQ(view.mState, kOpeningFirstLogo);
    EXPECT_EQ(view.mLogoState, 1);
    ASSERT_NE(view.mLogos[0], nullptr);
    ASSERT_NE(view.mLogos[1], nullptr);
    EXPECT_EQ(gGetFadeTarget(), 255) << "black at once before the first logo";

    int32_t end = 0;
    EXPECT_EQ(runState(kOpeningFirstLogo, &end, 100), (std::vector<FadeAt>{{0, 0}, {400, 255}}));
    EXPECT_EQ(end, 410) << "the skipped logo ends 10 frames after the skip";
    EXPECT_EQ(runState(kOpeningSecondLogo, &end), (std::vector<FadeAt>{{0, 0}, {300, 255}}));
    EXPECT_EQ(end, 390);
    EXPECT_EQ(gGetOpeningView().mState, kOpeningStartMovie);
    for (int frame = 0; frame < 5 && g_NextCalls == 0; ++frame) RunTasks();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_STARTUP_LOAD);
    view = gGetOpeningView();
    EXPECT_EQ(view.mLogoState, 2) << "the logos are released at the end of the first opening";
    EXPECT_EQ(view.mLogos[0], nullptr);

    // The attract loop's run shows no logos and clears the fade at once.
    gSetOpeningNextTask(TASK_TITLE);
    ASSERT_EQ(ChangeTask(TASK_OPENING), 0);
    RunTasks();
    RunTasks();
    EXPECT_EQ(gGetOpeningView().mState, kOpeningClearFade);
    RunTasks();
    EXPECT_EQ(gGetFadeTarget(), 0);
    for (int frame = 0; frame < 5 && gGetCurrentTaskId() == TASK_OPENING; ++frame) RunTasks();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_TITLE);
}

// Logos that cannot be read are named and left out: the opening goes on to
// the movie and its end.
TEST_F(OpeningTest, MissingLogosAreLeftOut) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(StartTask(TASK_OPENING), 0);
    RunTasks();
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
        gResetOpening();
        gGetLanguageInfo()->mTextLanguage = c.language;
        ASSERT_EQ(StartTask(TASK_OPENING), 0);
        RunTasks();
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
    static int32_t* s_Switches = nullptr;
    s_Switches = &switches;
    stcOpeningWindowHooks hooks{};
    hooks.mApplyWindowMode = [] { ++*s_Switches; };
    gSetOpeningWindowHooks(&hooks);
    ASSERT_EQ(StartTask(TASK_OPENING), 0);
    RunTasks();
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
    EXPECT_LE(frames, 62);
    // "MovieSkip": no movie and no switch.
    gResetOpening();
    config.mMovieSkip = 1;
    switches = 0;
    ASSERT_EQ(StartTask(TASK_OPENING), 0);
    for (int frame = 0; frame < 5 && gGetCurrentTaskId() == TASK_OPENING; ++frame) RunTasks();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_STARTUP_LOAD);
    EXPECT_EQ(switches, 0);
    gSetOpeningWindowHooks(nullptr);
    g_ConfigManager = saved;
}

}  // namespace opening_test
