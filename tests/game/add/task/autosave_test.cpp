#include "game/add/task/savetask/autosave.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/pc/game_reset.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/savetask.h"
#include "game/add/task/savetask/system_tasks.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/sound_front_end.h"
#include "platform/os/signal.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/save_file_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace autosave_test {

using namespace std::chrono_literals;

// The save folder of the test's own, the game's hooks installed, the live
// system save at its defaults.
class SaveFolderTest : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        ASSERT_TRUE(system->setUserFolder("Company", "Title", 0));
        folder = Zant::Core::System::GetUserFolderUtf8(*system).c_str();
        std::filesystem::create_directories(saveFolder());
        texts = fixtures::MakeGameStringFile({{500007, 0, "Autosave"}, {500018, 0, "Autosaving"}});
        gLoadGameText(texts.data(), texts.size());
        gInstallGameHooks();
        g_OnlineSaveHookObserver = [] { ++OnlineCalls(); };
        OnlineCalls() = 0;
        savedSystemSave = g_SystemSaveData;
        g_SystemSaveData = stcSystemSaveData();
        gResetSoundLevels();
    }
    void TearDown() override {
        gEndAutoSaveTask();
        while (gPollSystemLoad() == 0) std::this_thread::sleep_for(100us);
        g_OnlineSaveHookObserver = nullptr;
        gSetSaveScreenHooks(nullptr);
        gSetSystemLoadHooks(nullptr);
        gSetSystemLoadMessageHook(nullptr);
        gLoadGameText(nullptr, 0);
        g_SystemSaveData = savedSystemSave;
        g_GameWork.money = 0;
        gResetSoundLevels();
        gStartFade(0, 0);
        PcScreenTest::TearDown();
    }
    static int32_t& OnlineCalls() {
        static int32_t count = 0;
        return count;
    }
    std::string saveFolder() const { return folder + "/SaveData"; }
    std::string autoSavePath() const { return saveFolder() + "/AutoSave.sav"; }
    std::string systemSavePath() const { return saveFolder() + "/SystemSave.sav"; }

    fixtures::TempFolder data;
    fixtures::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    std::string folder;
    std::vector<uint8_t> texts;
    stcSystemSaveData savedSystemSave;
};

// ---- the autosave, frame by frame as the field's autosave mode steps it

class AutoSave : public SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        savedController = g_AutoSave;
        g_AutoSave = &controller;
    }
    void TearDown() override {
        g_AutoSave = savedController;
        SaveFolderTest::TearDown();
    }
    // One frame of the field's autosave mode: the fade's frame, then the
    // step and the notice while no popup shows. Answers whether the notice was drawn.
    bool frame() {
        poll();
        gUpdateFade();
        bool noticed = false;
        if (!gIsEffectPopupActive()) {
            controller.mUpdate();
            noticed = controller.state == 1 || controller.state == 3;
            controller.mDrawNotice();
        }
        gRunDrawCallbacks();
        // The request ends only once the task has gone.
        if (!controller.mIsRequested()) {
            EXPECT_EQ(g_AutoSaveTask, nullptr);
        }
        return noticed;
    }
    // Frames until the request has ended; answers the frames with the notice.
    // Bounded by time, not by a count of frames: the save's worker thread
    // takes what the machine gives it (packing the game under a sanitizer on
    // a loaded machine outlasts any count of quick frames).
    int32_t runRequest() {
        int32_t noticed = 0;
        fixtures::WaitUntil(
            [&] {
                if (!controller.mIsRequested()) return true;
                if (frame()) ++noticed;
                std::this_thread::sleep_for(50us);
                return false;
            },
            fixtures::kSlowWorkLimit, 0ms);
        EXPECT_FALSE(controller.mIsRequested()) << "the request never ended";
        return noticed;
    }
    void request() {
        controller.pending = 1;
        controller.mRequest();
    }

    stcAutoSave controller;
    stcAutoSave* savedController = nullptr;
};

// A save writes slot 0 and the system save holding slot 0 at the head of
// its history, which the live record then also has; the online hooks run.
// A write the disk refuses (the file-size limit) leaves no AutoSave.sav,
// no history entry and no message, and runs no hook. Either way the notice
// shows for at least 60 frames and the request ends; the save trace tells
// how it ended.
TEST_F(AutoSave, ASaveWritesSlotZeroAndItsHistoryAFailedOneStaysSilent) {
    ASSERT_TRUE(platform::os::IgnoreFileSizeLimitSignal());
    fixtures::ScopedEnv trace("ZANT_TRACE_SAVES", "1");
    struct Case {
        const char* name;
        bool diskFull;
        const char* traced;
    };
    for (const Case& c : {Case{"written", false, "autosave: done, the notice shown "},
                          Case{"refused", true, "autosave: failed (code 1), the notice shown "}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(autoSavePath());
        std::filesystem::remove(systemSavePath());
        g_SystemSaveData = stcSystemSaveData();
        g_SystemSaveData.mRecentSlots[0] = 7;
        OnlineCalls() = 0;
        g_GameWork.money = 4321;
        // Noise that does not compress keeps the file far above the limit.
        const std::vector<uint8_t> noise = fixtures::PatternBytes(c.diskFull ? 300000 : 0, 9);
        if (!noise.empty()) {
            std::memcpy(g_GameWork.reserveA + 4096, noise.data(), noise.size());
        }
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        if (c.diskFull) {
            rlimit small = saved;
            small.rlim_cur = 100000;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        request();
        testing::internal::CaptureStderr();
        const int32_t noticed = runRequest();
        const std::string written = testing::internal::GetCapturedStderr();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::memset(g_GameWork.reserveA + 4096, 0, noise.size());
        EXPECT_NE(written.find(c.traced + std::to_string(noticed) + " frames\n"), std::string::npos) << written;
        EXPECT_EQ(written.find(c.diskFull ? "autosave: done" : "autosave: failed"), std::string::npos) << written;

        EXPECT_GE(noticed, 60);
        EXPECT_EQ(controller.noticeFrames, noticed) << "the count the trace writes is the frames drawn";
        EXPECT_FALSE(gIsEffectPopupActive()) << "no message";
        EXPECT_EQ(controller.pending, 0);
        EXPECT_EQ(std::filesystem::exists(autoSavePath()), !c.diskFull);
        EXPECT_EQ(g_SystemSaveData.mRecentSlots[0], c.diskFull ? 7 : 0);
        EXPECT_EQ(g_SystemSaveData.mRecentSlots[1], c.diskFull ? 0xFF : 7);
        EXPECT_EQ(OnlineCalls(), c.diskFull ? 0 : 1);
        if (c.diskFull) continue;
        auto work = std::make_unique<stcGameWork>();
        ASSERT_EQ(gReadSaveSlot(work.get(), 0), 0);
        EXPECT_EQ(work->money, 4321);
        const std::vector<uint8_t> body = fixtures::ReadSystemSaveBody(fixtures::ReadFileBytes(systemSavePath()));
        ASSERT_EQ(body.size(), 512u);
        EXPECT_EQ(body[64], 0) << "the system save written holds the autosave's entry";
        EXPECT_EQ(body[65], 7);
    }
}

// The task runs from the request's first frame; a fade still running or
// the screen held faded holds the notice (and its count) back until it has
// ended. The title and the game reset end a request and drop the flag.
TEST_F(AutoSave, AFadeHoldsTheNoticeBackAndTheTitleClearsBothBytes) {
    gStartFade(128, 0);
    request();
    frame();
    EXPECT_NE(g_AutoSaveTask, nullptr) << "the task starts with the request";
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(frame());
        std::this_thread::sleep_for(100us);
    }
    EXPECT_EQ(controller.state, 2);
    gStartFade(0, 10);
    int32_t held = 0;
    while (!frame()) ++held;
    EXPECT_EQ(held, 9) << "until the fade back has run its frames; the frame it ends shows the notice";
    EXPECT_GE(runRequest() + 1, 60);

    // The game reset's cancel (the title's is the same pair of stores).
    controller.pending = 1;
    controller.request = 1;
    gCancelPendingAutoSave();
    EXPECT_EQ(controller.pending, 0);
    EXPECT_FALSE(controller.mIsRequested());
}

// A request cancelled while its save still runs (the player went to the
// title) leaves that save to end; the next request waits for it and then
// writes the game as it is now.
TEST_F(AutoSave, AfterACancelDuringASaveTheNextRequestWritesAFreshOne) {
    g_GameWork.money = 100;
    request();
    frame();
    ASSERT_NE(g_AutoSaveTask, nullptr);
    gCancelPendingAutoSave();
    EXPECT_FALSE(controller.mIsRequested());

    g_GameWork.money = 900;
    request();
    runRequest();
    EXPECT_EQ(g_AutoSaveTask, nullptr);
    auto work = std::make_unique<stcGameWork>();
    ASSERT_EQ(gReadSaveSlot(work.get(), 0), 0);
    EXPECT_EQ(work->money, 900);
    EXPECT_EQ(OnlineCalls(), 2) << "both saves ran to their end";
}

// ---- the system save at start-up, through the poll the game installs

class SystemLoad : public SaveFolderTest {
protected:
    // The start-up's wait: polled once a frame until it answers done.
    int32_t framesUntilLoaded() {
        gRunSystemLoad(0);
        int32_t frames = 0;
        while (!gStartupWaitSystemLoad()) {
            ++frames;
            std::this_thread::sleep_for(100us);
        }
        return frames;
    }
};

// No file reads nothing; a valid one replaces all 512 bytes and its sound
// levels apply; a damaged one (short, wrong name, wrong size) is removed,
// the message shows and the values in memory stay, their levels applied.
TEST_F(SystemLoad, TheStartUpReadsTheFileOrReportsItDamaged) {
    std::vector<uint8_t> body(512);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7 + 1);
    const int8_t levels[4] = {3, 4, 5, 6};  // options 25-28
    for (int32_t i = 0; i < 4; ++i) body[25 + i] = static_cast<uint8_t>(levels[i]);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;  // empty: none
        bool read;
        bool damaged;
    };
    const Case cases[] = {
        {"no file", {}, false, false},
        {"valid", fixtures::SystemSaveFileBytes(body), true, false},
        {"short", fixtures::SystemSaveFileBytes(body, "SystemSave", 512, 100), false, true},
        {"wrong name", fixtures::SystemSaveFileBytes(body, "OtherSave"), false, true},
        {"wrong size", fixtures::SystemSaveFileBytes(body, "SystemSave", 511), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endPopups();
        gResetSoundLevels();
        g_SystemSaveData = stcSystemSaveData();
        const stcSystemSaveData defaults;
        std::filesystem::remove(systemSavePath());
        if (!c.file.empty()) fixtures::WriteFileBytes(systemSavePath(), c.file);

        framesUntilLoaded();
        EXPECT_EQ(g_SystemLoadTask, nullptr) << "released by the poll that saw its end";
        EXPECT_EQ(gPollSystemLoad(), 2) << "a poll without a task answers done";
        EXPECT_EQ(gIsEffectPopupActive(), c.damaged);
        EXPECT_EQ(std::filesystem::exists(systemSavePath()), c.read) << "a damaged file is removed";
        if (c.read) {
            EXPECT_EQ(std::memcmp(&g_SystemSaveData, body.data(), 512), 0);
        } else {
            EXPECT_EQ(std::memcmp(&g_SystemSaveData, &defaults, 512), 0);
        }
        const int32_t expected[4] = {c.read ? 3 : 8, c.read ? 4 : 8, c.read ? 5 : 8, c.read ? 6 : 8};
        EXPECT_EQ(gGetBgmLevel(), expected[0]);
        EXPECT_EQ(gGetBgmLevel2(), expected[0]);
        EXPECT_EQ(gGetSeLevel(), expected[1]);
        EXPECT_EQ(gGetMsgLevel(), expected[2]);
        EXPECT_EQ(gGetVoiceLevel(), expected[3]);
    }
}

// With the wait flag a damaged file's task ends only once its message has
// gone; the system save task writes the live record and leaves it as it is.
TEST_F(SystemLoad, TheWaitFlagHoldsTheEndUntilTheMessageHasGoneAndTheSaveTaskWrites) {
    fixtures::WriteFileBytes(systemSavePath(), fixtures::SystemSaveFileBytes(std::vector<uint8_t>(512), "Bad"));
    gRunSystemLoad(1);
    while (g_SystemLoadTask->mCurrentPhase != 1) {
        ASSERT_EQ(gPollSystemLoad(), 0);
        std::this_thread::sleep_for(100us);
    }
    ASSERT_TRUE(gIsEffectPopupActive());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(gPollSystemLoad(), 0);
    endPopups();
    EXPECT_EQ(gPollSystemLoad(), 2);
    EXPECT_EQ(g_SystemLoadTask, nullptr);

    g_SystemSaveData.mOption(22) = 0;
    gRunSystemSave();
    g_SystemSaveData.mOption(23) = 5;  // a change while the write runs
    while (gPollSystemSave() == 0) std::this_thread::sleep_for(100us);
    EXPECT_EQ(g_SystemSaveTask, nullptr);
    EXPECT_EQ(g_SystemSaveData.mOption(23), 5) << "the live record keeps a later change";
    const std::vector<uint8_t> written = fixtures::ReadSystemSaveBody(fixtures::ReadFileBytes(systemSavePath()));
    ASSERT_EQ(written.size(), 512u);
    EXPECT_EQ(written[22], 0);
    EXPECT_EQ(written[23], 0) << "the record as it was when the task started";
}

}  // namespace autosave_test
