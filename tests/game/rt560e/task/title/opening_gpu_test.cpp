// The opening's logos on the engine under the X server: the logo pack read
// through the file registry, the two pictures made into textures, each logo
// drawn over the whole screen while its fades run at their frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "file/file_mgr.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/opening/opening.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace opening_gpu_test {

int32_t g_LoaderCalls = 0;
void CountLoader(int32_t) { ++g_LoaderCalls; }

// A plain logo of one colour (B, G, R bytes at full alpha).
std::vector<uint8_t> Logo(uint8_t b, uint8_t g, uint8_t r) {
    fixtures::QbtexFile file;
    file.width = 8;
    file.height = 8;
    file.pitch = 32;
    for (int i = 0; i < 64; ++i) file.pixels.insert(file.pixels.end(), {b, g, r, 255});
    return fixtures::MakeQbtexFile(file);
}

// Where a fade was asked for: the logo counter before the frame, and the
// level it heads for.
struct FadeAt {
    int32_t counter;
    int32_t level;
    bool operator==(const FadeAt&) const = default;
};

class OpeningGpuTest : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        g_FileRegistry = new clsFileRegistry;
        cursortest::InstallFakeServices();
        gResetTasks();
        RegisterTask(TASK_OPENING, OpeningTask);
        RegisterTask(TASK_STARTUP_LOAD, CountLoader);
        gResetOpening();
        gSetOpeningNextTask(TASK_STARTUP_LOAD);
        g_LoaderCalls = 0;
    }
    void TearDown() override {
        if (started) {
            gResetOpening();
            gResetTasks();
            cursortest::RemoveFakeServices();
            delete g_FileRegistry;
            g_FileRegistry = nullptr;
            stopPresentation();
        }
        GraphicsTest::TearDown();
    }
    // Runs frames while the opening stays in `state`, noting each fade it
    // starts; decide is pressed when the counter reaches `skipAt`. The
    // counter of the last frame run is left in `endCounter`.
    static std::vector<FadeAt> runState(int32_t state, int32_t* endCounter, int32_t skipAt = -1) {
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
    bool started = false;
};

// The first run: the logos are read and shown over the whole screen; each
// fades in at counter 0, out at 300 and ends at 390, and a skip ends its
// logo 10 frames later after a 5-frame fade out while the second logo still
// shows. Both logos are released when the opening ends.
TEST_F(OpeningGpuTest, TheLogosShowWithTheirFadesAndASkipShortensOnlyItsLogo) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    fixtures::WriteFileBytes(folder.path() / "Data/DATA/LOGO.dat",
                             fixtures::MakeArchive({{"kelsar1.qbtx", Logo(0, 0, 255)}, {"TOVA.qbtx", Logo(255, 0, 0)}}));
    ASSERT_EQ(StartTask(TASK_OPENING), 0);
    RunTasks();
    stcOpeningView view = gGetOpeningView();
    ASSERT_EQ(view.mState, kOpeningFirstLogo);
    EXPECT_EQ(view.mLogoState, 1);
    ASSERT_NE(view.mLogos[0], nullptr);
    ASSERT_NE(view.mLogos[1], nullptr);
    EXPECT_EQ(gGetFadeTarget(), 255) << "black at once before the first logo";

    // The logo's frame as the game draws it: nothing else on the screen.
    tovFrameBegin();
    tovSceneBegin();
    RunTasks();
    tovFlushPackets();
    tovSceneFlush();
    const std::vector<gra_test::Texel> first = gra_test::SampleView(g_RenderContext->sceneTarget->shaderResourceView);
    tovFrameEnd();
    tovReleaseFrameDrawResources();
    const tisk_test::Rgb red = at(first, 480, 272);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.b, 40);
    const tisk_test::Rgb corner = at(first, 2, 541);
    EXPECT_GT(corner.r, 200) << "the logo covers the whole screen";

    int32_t end = 0;
    EXPECT_EQ(runState(kOpeningFirstLogo, &end, 100), (std::vector<FadeAt>{{400, 255}}));
    EXPECT_EQ(end, 410) << "the skipped logo ends 10 frames after the skip";
    EXPECT_EQ(runState(kOpeningSecondLogo, &end), (std::vector<FadeAt>{{0, 0}, {300, 255}}));
    EXPECT_EQ(end, 390);
    EXPECT_EQ(gGetOpeningView().mState, kOpeningStartMovie);
    for (int f = 0; f < 5 && g_LoaderCalls == 0; ++f) RunTasks();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_STARTUP_LOAD);
    view = gGetOpeningView();
    EXPECT_EQ(view.mLogoState, 2);
    EXPECT_EQ(view.mLogos[0], nullptr);
    EXPECT_EQ(view.mLogos[1], nullptr);

    // The attract loop's run shows no logos: the fade is cleared over one
    // frame and the movie follows.
    gSetOpeningNextTask(TASK_TITLE);
    RegisterTask(TASK_TITLE, CountLoader);
    ASSERT_EQ(ChangeTask(TASK_OPENING), 0);
    RunTasks();
    RunTasks();
    EXPECT_EQ(gGetOpeningView().mState, kOpeningClearFade);
    RunTasks();
    EXPECT_EQ(gGetFadeTarget(), 0);
    for (int f = 0; f < 5 && gGetCurrentTaskId() == TASK_OPENING; ++f) RunTasks();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_TITLE);
}

}  // namespace opening_gpu_test
