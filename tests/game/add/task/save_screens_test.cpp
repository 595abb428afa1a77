#include "game/add/task/savetask/save_screens.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/ui_part.h"
#include "platform/os/signal.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/save_file_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace save_screens_test {

using namespace std::chrono_literals;

// ---- the worker frame

// An operation that runs until the test lets it end is never joined before:
// the poll answers false frame after frame, then true once with its result.
TEST(SaveWorker, ASlowOperationIsNeverJoinedEarly) {
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    clsSaveWorker worker;
    ASSERT_TRUE(worker.mLaunch([&] {
        while (!release.load()) std::this_thread::sleep_for(1ms);
        finished.store(true);
        return 7;
    }));
    EXPECT_FALSE(worker.mLaunch([] { return 0; })) << "a second operation while one runs";
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(worker.mPoll());
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(worker.mIsRunning());
    EXPECT_FALSE(finished.load());
    release.store(true);
    bool done = false;
    for (int i = 0; i < 5000 && !done; ++i) {
        done = worker.mPoll();
        if (!done) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(worker.mGetResult(), 7);
    EXPECT_FALSE(worker.mIsRunning());
    EXPECT_FALSE(worker.mPoll()) << "seen done once";
    // A second operation in the same worker gets a thread of its own.
    ASSERT_TRUE(worker.mLaunch([] { return 3; }));
    while (!worker.mPoll()) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(worker.mGetResult(), 3);
}

// ---- the screens over a save folder of the test's own

constexpr int32_t kDecide = 8, kCancel = 7, kUp = 3, kDown = 1;

class SaveScreens : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        ASSERT_TRUE(system->setUserFolder("Company", "Title", 0));
        folder = Zant::Core::System::GetUserFolderUtf8(*system).c_str();
        std::filesystem::create_directories(saveFolder());
        texts = fixtures::MakeGameStringFile({
            {10003, 0, "Yes"},
            {10004, 0, "No"},
            {80743, 0, "Slot"},
            {111026, 0, "Deleting"},
            {111027, 0, "Deleted"},
            {500001, 0, "Save"},
            {500002, 0, "Load"},
            {500003, 0, "Delete"},
            {500004, 0, "%d/%d"},
            {500007, 0, "Autosave"},
            {500019, 0, "Save here?"},
            {500020, 0, "Overwrite?"},
            {500021, 0, "Delete this?"},
            {500022, 0, "Load this?"},
            {500032, 0, "No data"},
            {550038, 0, "Saved"},
            {600001, 0, "No.%03d"},
        });
        gLoadGameText(texts.data(), texts.size());
        gBindTextureInfoTable(&barPart, 1);
        g_WindowForms = forms.get();
        gInitWindowForms(g_WindowForms);
        gInstallGameHooks();
        // The installed hooks, with the messages written down on the way.
        installed = gSaveScreenHooks();
        observed = installed;
        observed.mMessageWindow = [](int32_t frames, const int32_t colour[4], const char* text) {
            Messages().push_back(text);
            Installed().mMessageWindow(frames, colour, text);
        };
        Installed() = installed;
        gSetSaveScreenHooks(&observed);
        Messages().clear();
        gSetSePlayedHook([](int32_t number) { Sounds().push_back(number); });
        Sounds().clear();
        g_OnlineSaveHookObserver = [] { ++OnlineCalls(); };
        OnlineCalls() = 0;
        savedSystemSave = g_SystemSaveData;
        g_SystemSaveData = stcSystemSaveData();
        g_GameWork.leaderLevel = 5;
        for (int32_t id : {23, 24, 25}) gCreateTaskEntryFor(id);
    }
    void TearDown() override {
        ChangeTask(TASK_TITLE);
        frame();
        gSetSaveScreenHooks(nullptr);
        g_OnlineSaveHookObserver = nullptr;
        gSetSePlayedHook(nullptr);
        gBindTextureInfoTable(nullptr, 0);
        gLoadGameText(nullptr, 0);
        g_WindowForms = nullptr;
        g_SystemSaveData = savedSystemSave;
        gClearGameFlag(2670);
        g_GameWork.leaderLevel = 0;
        g_GameWork.money = 0;
        PcScreenTest::TearDown();
    }

    static void gCreateTaskEntryFor(int32_t id) {
        RegisterTask(id, id == 23 ? gSaveTaskSaveEntry : id == 24 ? gSaveTaskLoadEntry : gSaveTaskDeleteEntry);
    }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> log;
        return log;
    }
    static std::vector<int32_t>& Sounds() {
        static std::vector<int32_t> log;
        return log;
    }
    static int32_t& OnlineCalls() {
        static int32_t count = 0;
        return count;
    }
    static stcSaveScreenHooks& Installed() {
        static stcSaveScreenHooks hooks;
        return hooks;
    }

    std::string saveFolder() const { return folder + "/SaveData"; }
    std::string slotPath(int32_t slot) const { return saveFolder() + "/" + fixtures::SaveSlotFileName(slot); }
    // A valid save in a slot whose game work has the leader at `level`.
    void writeSlot(int32_t slot, int32_t level) {
        fixtures::SaveSlotFields fields;
        fields.leaderLevel = level;
        fields.autoSave = slot == 0 ? 1 : 0;
        fields.image.assign(kGameWorkSize, 0);
        std::memcpy(fields.image.data() + 76, &level, sizeof level);
        fixtures::WriteFileBytes(slotPath(slot), fixtures::SaveSlotFileBytes(fields));
    }
    void writeBrokenSlot(int32_t slot) {
        fixtures::WriteFileBytes(slotPath(slot), fixtures::SaveSlotFileBytes({}, fixtures::SaveDamage::kNotAContainer));
    }

    // One frame of the game: the presses, the input poll, the task, and the
    // popups' own frame.
    void frame(std::initializer_list<int32_t> presses = {}) {
        for (int32_t b : presses) press(b);
        poll();
        RunTasks();
        gRunDrawCallbacks();
    }
    // Frames until the screen's phase is `phase` and no worker runs.
    template <class Task>
    bool frameUntilPhase(Task* const& task, int32_t phase) {
        return fixtures::WaitUntil(
            [&] {
                if (task && task->mCurrentPhase == phase && !task->mWorker.mIsRunning()) return true;
                frame();
                std::this_thread::sleep_for(200us);
                return false;
            },
            fixtures::kSlowWorkLimit, 0ms);
    }
    // Enters the task and waits for its list.
    template <class Task>
    Task* enter(int32_t id, Task* const& task) {
        ChangeTask(id);
        frame();
        EXPECT_TRUE(frameUntilPhase(task, 1));
        return task;
    }
    // The cursor onto the row of a slot, by the list's own items.
    template <class Task>
    void cursorTo(Task* task, int32_t slot) {
        for (int32_t i = 0; i < task->mList.mCount; ++i) {
            if (task->mList.mItems[i].mData->mSlot == slot) task->mList.mSetCursor(i);
        }
    }
    void waitPopups() {
        for (int i = 0; i < 500 && gIsEffectPopupActive(); ++i) frame();
    }

    fixtures::TempFolder data;
    fixtures::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    std::string folder;
    std::vector<uint8_t> texts;
    stcTextureInfo barPart{10815, 0, 0, 600, 150, 600, 150};
    std::unique_ptr<stcWindowFormArray> forms = std::make_unique<stcWindowFormArray>();
    stcSaveScreenHooks installed{};
    stcSaveScreenHooks observed{};
    stcSystemSaveData savedSystemSave;
};

// The cursor starts on the row of the most recent slot: the autosave row
// counts on the load and delete lists only, and the save list, which has
// none, takes the slot used before the autosave.
TEST_F(SaveScreens, TheCursorStartsOnTheMostRecentSlot) {
    struct Case {
        const char* what;
        int32_t task;
        bool autoSave;
        uint8_t recent[2];
        int32_t cursor;
        int32_t count;
    };
    const Case cases[] = {
        {"load with an autosave, slot 7", 24, true, {7, 0xFF}, 7, 101},
        {"load without an autosave, slot 7", 24, false, {7, 0xFF}, 6, 100},
        {"save, slot 7", 23, true, {7, 0xFF}, 6, 100},
        {"load, the autosave most recent", 24, true, {0, 4}, 0, 101},
        {"save, the autosave most recent: the slot before it", 23, true, {0, 4}, 3, 100},
        {"load, an empty history", 24, true, {0xFF, 0xFF}, 0, 101},
        {"delete keeps the first row", 25, true, {7, 0xFF}, 0, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(slotPath(0));
        if (c.autoSave) writeSlot(0, 3);
        writeSlot(7, 9);
        g_SystemSaveData.mRecentSlots[0] = c.recent[0];
        g_SystemSaveData.mRecentSlots[1] = c.recent[1];
        const clsSaveSlotScreen* screen = nullptr;
        if (c.task == 23) screen = enter(23, g_SaveTask);
        if (c.task == 24) screen = enter(24, g_LoadTask);
        if (c.task == 25) screen = enter(25, g_DeleteTask);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mList.mCursor, c.cursor);
        EXPECT_EQ(screen->mList.mCount, c.count);
        EXPECT_EQ(screen->mList.mTotal, c.count);
        ChangeTask(TASK_TITLE);
        frame();
    }
}

// A decide on an empty row: the load and delete screens refuse it with
// sound 4 and no box; the save screen asks 500019, an occupied row 500020.
TEST_F(SaveScreens, EmptyRowsAreRefusedWhereNothingCanBeRead) {
    writeSlot(2, 4);
    struct Case {
        const char* what;
        int32_t task;
        int32_t slot;
        bool box;
        int32_t sound;
        uint8_t overwrite;
    };
    const Case cases[] = {
        {"load, empty", 24, 3, false, 4, 0}, {"delete, empty", 25, 3, false, 4, 0},
        {"load, a save", 24, 2, true, 1, 0}, {"save, empty", 23, 3, true, 1, 0},
        {"save, a save", 23, 2, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsSaveSlotScreen* screen = nullptr;
        if (c.task == 23) screen = enter(23, g_SaveTask);
        if (c.task == 24) screen = enter(24, g_LoadTask);
        if (c.task == 25) screen = enter(25, g_DeleteTask);
        ASSERT_NE(screen, nullptr);
        cursorTo(screen, c.slot);
        Sounds().clear();
        frame({kDecide});
        EXPECT_EQ(screen->mBoxOpen != 0, c.box);
        ASSERT_FALSE(Sounds().empty());
        EXPECT_EQ(Sounds().back(), c.sound);
        if (c.task == 23) {
            EXPECT_EQ(g_SaveTask->mOverwrite, c.overwrite);
        }
        ChangeTask(TASK_TITLE);
        frame();
    }
}

// The yes/no box: up and down flip the answer, both in one frame flip it
// twice; a no closes the box and the next one opens on no; cancel closes it
// and keeps the screen.
TEST_F(SaveScreens, TheBoxAnswersAndKeepsItsCursorWithinAVisit) {
    writeSlot(2, 4);
    clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
    cursorTo(load, 2);
    frame({kDecide});
    ASSERT_EQ(load->mBoxOpen, 1);
    EXPECT_EQ(load->mBoxCursor, 0);
    Sounds().clear();
    frame({kUp, kDown});
    EXPECT_EQ(load->mBoxCursor, 0);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{2, 2}));
    frame({kDown});
    EXPECT_EQ(load->mBoxCursor, 1);
    frame({kDecide});
    EXPECT_EQ(load->mBoxOpen, 0);
    EXPECT_EQ(load->mCurrentPhase, 1);
    frame({kDecide});
    ASSERT_EQ(load->mBoxOpen, 1);
    EXPECT_EQ(load->mBoxCursor, 1) << "the box opens on the last answer";
    frame({kCancel});
    EXPECT_EQ(load->mBoxOpen, 0);
    EXPECT_EQ(load->mResult, 0) << "cancel in the box keeps the screen";
}

// A load that fails leaves the game work as it was, plays sound 4 and
// scans again with the failed slot as the most recent; one that succeeds
// takes the slot's game work and ends with result 2.
TEST_F(SaveScreens, ALoadReplacesTheGameWorkOnlyWhenTheSlotReads) {
    writeBrokenSlot(3);
    writeSlot(4, 42);
    clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
    cursorTo(load, 3);
    frame({kDecide});
    frame({kDecide});
    ASSERT_TRUE(frameUntilPhase(g_LoadTask, 1));
    EXPECT_EQ(g_GameWork.leaderLevel, 5);
    EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), 4), Sounds().end());
    EXPECT_EQ(g_SystemSaveData.mRecentSlots[0], 3);
    EXPECT_EQ(load->mList.mGetSelected()->mSlot, 3) << "the rescan's cursor is on the failed slot";
    EXPECT_EQ(load->mBoxOpen, 0);

    cursorTo(load, 4);
    frame({kDecide});
    frame({kDecide});
    ASSERT_TRUE(frameUntilPhase(g_LoadTask, 3));
    frame();
    EXPECT_EQ(g_GameWork.leaderLevel, 42);
    EXPECT_EQ(load->mResult, 2);
    EXPECT_NE(gGetGameStartTime(g_GameWork), 0);
    EXPECT_EQ(gGetCurrentTaskId(), 24) << "the screen stays until talk 30 moves on";
}

// Flag 2670 set when the load screen opened is set again in the loaded
// game; without it the loaded game keeps its own.
TEST_F(SaveScreens, TheLoadCarriesFlag2670Over) {
    writeSlot(4, 42);
    for (const bool wasSet : {true, false}) {
        SCOPED_TRACE(wasSet);
        if (wasSet) gSetGameFlag(2670);
        else gClearGameFlag(2670);
        clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
        EXPECT_EQ(g_LoadFlag2670WasSet, wasSet ? 1 : 0);
        cursorTo(load, 4);
        frame({kDecide});
        frame({kDecide});
        ASSERT_TRUE(frameUntilPhase(g_LoadTask, 3));
        EXPECT_EQ(gCheckGameFlag(2670) != 0, wasSet);
        EXPECT_EQ(g_LoadFlag2670WasSet, 0);
        ChangeTask(TASK_TITLE);
        frame();
    }
}

// The content marks are made again for the loaded game, and a game holding
// content that fails its test (here the story condition of flag 1294) is
// loaded as it stands: no new start time, no flag 2670 carried over.
TEST_F(SaveScreens, ALoadedGameWithUnavailableContentKeepsItsStartTime) {
    for (const bool unavailable : {false, true}) {
        SCOPED_TRACE(unavailable);
        fixtures::SaveSlotFields fields;
        fields.leaderLevel = 42;
        fields.image.assign(kGameWorkSize, 0);
        const int32_t level = 42;
        std::memcpy(fields.image.data() + 76, &level, sizeof level);
        constexpr size_t kFlags = offsetof(stcGameWork, GameFlags);
        if (unavailable) fields.image[kFlags + 1294 / 8] |= static_cast<uint8_t>(1u << (1294 % 8));
        fixtures::WriteFileBytes(slotPath(4), fixtures::SaveSlotFileBytes(fields));
        gSetGameFlag(2670);
        g_ContentMarks.mKind4[1] = 0;
        clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
        cursorTo(load, 4);
        frame({kDecide});
        frame({kDecide});
        ASSERT_TRUE(frameUntilPhase(g_LoadTask, 3));
        EXPECT_EQ(g_GameWork.leaderLevel, 42);
        EXPECT_EQ(g_ContentMarks.mKind4[1], 1) << "the marks are made again for the loaded game";
        EXPECT_EQ(gGetGameStartTime(g_GameWork) != 0, !unavailable);
        EXPECT_EQ(gCheckGameFlag(2670) != 0, !unavailable);
        EXPECT_EQ(g_LoadFlag2670WasSet, unavailable ? 1 : 0) << "kept for a load that can carry it over";
        g_LoadFlag2670WasSet = 0;
        ChangeTask(TASK_TITLE);
        frame();
    }
}

// The load checks the game work it takes once, before anything reads it: a
// roster count past the roster's 64 records (or below 0) comes back held to
// them, so no reader walks past the roster.
TEST_F(SaveScreens, ALoadedRosterCountIsHeldToTheRoster) {
    for (const auto& [stored, held] : {std::pair<int16_t, int16_t>{70, 64}, {-3, 0}, {12, 12}}) {
        SCOPED_TRACE(stored);
        fixtures::SaveSlotFields fields;
        fields.image.assign(kGameWorkSize, 0);
        std::memcpy(fields.image.data() + offsetof(stcGameWork, rosterCount), &stored, sizeof stored);
        fixtures::WriteFileBytes(slotPath(4), fixtures::SaveSlotFileBytes(fields));
        clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
        cursorTo(load, 4);
        frame({kDecide});
        frame({kDecide});
        ASSERT_TRUE(frameUntilPhase(g_LoadTask, 3));
        EXPECT_EQ(g_GameWork.rosterCount, held);
        ChangeTask(TASK_TITLE);
        frame();
    }
}

// Cancel on the load screen resets the game and switches to the title,
// which releases the screen.
TEST_F(SaveScreens, CancellingTheLoadReturnsToTheTitle) {
    enter(24, g_LoadTask);
    Sounds().clear();
    frame({kCancel});
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{3}));
    frame();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_TITLE);
    EXPECT_EQ(g_LoadTask, nullptr);
}

// A save writes the snapshot taken when the player said yes: changes to the
// live game work and system save after that are not in the files. 550038
// shows, the list is scanned again, and leaving runs the online hooks once;
// leaving without a save runs none.
TEST_F(SaveScreens, ASaveWritesTheSnapshotAndLeavingRunsTheOnlineHooksOnce) {
    g_GameWork.money = 500;
    clsTask_SaveLoad_Save* save = enter(23, g_SaveTask);
    cursorTo(save, 2);
    frame({kDecide});
    frame({kDecide});
    // The frame of the yes took the copies; the live game goes on.
    g_GameWork.money = 77;
    g_SystemSaveData.mRecentSlots[5] = 9;
    ASSERT_TRUE(frameUntilPhase(g_SaveTask, 1));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Saved"}));
    EXPECT_EQ(save->mSaved, 1);
    auto work = std::unique_ptr<stcGameWork>(new stcGameWork());
    ASSERT_EQ(gReadSaveSlot(work.get(), 2), 0);
    EXPECT_EQ(work->money, 500);
    const std::vector<uint8_t> body =
        fixtures::ReadSystemSaveBody(fixtures::ReadFileBytes(saveFolder() + "/SystemSave.sav"));
    ASSERT_EQ(body.size(), 512u);
    EXPECT_EQ(body[64], 2) << "the history entry of this save";
    EXPECT_EQ(body[64 + 5], 0xFF) << "a later change of the live record";
    EXPECT_EQ(save->mSlots[2].mStatus, 0) << "the rescan lists the new save";

    waitPopups();
    frame({kCancel});
    EXPECT_EQ(save->mResult, 1);
    EXPECT_EQ(OnlineCalls(), 1);

    ChangeTask(TASK_TITLE);
    frame();
    OnlineCalls() = 0;
    enter(23, g_SaveTask);
    frame({kCancel});
    EXPECT_EQ(g_SaveTask->mResult, 1);
    EXPECT_EQ(OnlineCalls(), 0);
}

// Game flag 8658 names the save once (the chapter name of the header) and
// is then cleared in the live game only: the saved game keeps it, so that a
// load of the slot has it set again.
TEST_F(SaveScreens, TheChapterNameFlagStaysSetInTheSavedGame) {
    gSetGameFlag(8658);
    clsTask_SaveLoad_Save* save = enter(23, g_SaveTask);
    cursorTo(save, 2);
    frame({kDecide});
    frame({kDecide});
    ASSERT_TRUE(frameUntilPhase(g_SaveTask, 1));
    EXPECT_EQ(gCheckGameFlag(8658), 0) << "cleared in the live game";
    auto work = std::unique_ptr<stcGameWork>(new stcGameWork());
    ASSERT_EQ(gReadSaveSlot(work.get(), 2), 0);
    EXPECT_NE(work->GameFlags[8658 / 8] & (1u << (8658 % 8)), 0) << "kept in the saved game";
    waitPopups();
    frame({kCancel});
    ChangeTask(TASK_TITLE);
    frame();

    clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
    cursorTo(load, 2);
    frame({kDecide});
    frame({kDecide});
    ASSERT_TRUE(frameUntilPhase(g_LoadTask, 3));
    EXPECT_NE(gCheckGameFlag(8658), 0) << "set again in the loaded game";
    gClearGameFlag(8658);
}

// A save the disk refuses (here the file-size limit) plays sound 4 with a
// refusal line, keeps the slot's previous file and lets the player go on.
TEST_F(SaveScreens, AFailedSaveIsRefusedAndKeepsThePreviousFile) {
    ASSERT_TRUE(platform::os::IgnoreFileSizeLimitSignal());
    writeSlot(2, 4);
    const std::vector<uint8_t> before = fixtures::ReadFileBytes(slotPath(2));
    // Noise that does not compress, so the new file is far above the limit.
    const std::vector<uint8_t> noise = fixtures::PatternBytes(300000, 5);
    std::memcpy(g_GameWork.reserveA + 4096, noise.data(), noise.size());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    clsTask_SaveLoad_Save* save = enter(23, g_SaveTask);
    cursorTo(save, 2);
    frame({kDecide});
    Sounds().clear();
    frame({kDecide});
    // Until the screen has taken the worker's answer, however the worker and
    // the screen's phases interleave (packing 3 MiB takes long under a
    // sanitizer).
    for (int i = 0; i < 100000 && save->mFileResult == 0 && save->mSaved == 0; ++i) {
        frame();
        std::this_thread::sleep_for(200us);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::memset(g_GameWork.reserveA + 4096, 0, noise.size());
    EXPECT_EQ(save->mFileResult, 1);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{gSaveFailedText()}));
    EXPECT_EQ(save->mSaved, 0);
    EXPECT_EQ(fixtures::ReadFileBytes(slotPath(2)), before);
    ASSERT_TRUE(frameUntilPhase(g_SaveTask, 1)) << "back to the list once the line has gone";
}

// The delete screen confirms with 111027 only when the file went; a file
// gone before the removal is refused with sound 4 and a line of its own.
// Either way the list is scanned again and the cursor stays.
TEST_F(SaveScreens, TheDeleteScreenConfirmsOnlyARemoval) {
    writeSlot(2, 4);
    writeSlot(5, 4);
    clsTask_SaveLoad_Delete* del = enter(25, g_DeleteTask);
    cursorTo(del, 2);
    const int32_t cursor = del->mList.mCursor;
    frame({kDecide});
    frame({kDecide});
    ASSERT_TRUE(frameUntilPhase(g_DeleteTask, 1));
    EXPECT_FALSE(std::filesystem::exists(slotPath(2)));
    EXPECT_TRUE(std::filesystem::exists(slotPath(5)));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Deleted"}));
    EXPECT_EQ(del->mList.mCursor, cursor);
    EXPECT_EQ(del->mSlots[2].mStatus, 1);
    // Input waits for the message to go.
    frame({kDecide});
    EXPECT_EQ(del->mBoxOpen, 0);
    waitPopups();

    cursorTo(del, 5);
    frame({kDecide});
    std::filesystem::remove(slotPath(5));
    Sounds().clear();
    Messages().clear();
    frame({kDecide});
    ASSERT_TRUE(frameUntilPhase(g_DeleteTask, 1));
    EXPECT_EQ(Messages(), (std::vector<std::string>{gDeleteFailedText()}));
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 4}));
}

// Damaged saves on the load screen, beside a sound one and one of the
// format before the checksum: a file whose header cannot be taken is listed
// as damaged at once and refused with sound 4; one whose header reads well
// is listed as a save, and a load of it that is refused (sound 4, the game
// work kept) lists it as damaged from then on. The save screen asks before
// it writes over any file that is there, a damaged one too.
TEST_F(SaveScreens, DamagedSavesAreRefusedAndListedWithALineOfTheirOwn) {
    const int32_t level = 42;
    std::vector<uint8_t> image(kGameWorkSize, 0);
    std::memcpy(image.data() + 76, &level, sizeof level);
    // The same game with one bit of its bag flipped: what a flipped bit in
    // the compressed payload decodes to.
    std::vector<uint8_t> flipped = image;
    flipped[offsetof(stcGameWork, bag) + 2] ^= 0x20;
    enum class Outcome { kLoaded, kRefusedOnLoad, kRefusedInTheList };
    struct Case {
        const char* name;
        const std::vector<uint8_t>* payload;
        uint32_t crc;
        fixtures::SaveDamage damage;
        Outcome outcome;
    };
    const uint32_t crc = fixtures::GameWorkCrc(image);
    const Case cases[] = {
        {"sound, with its checksum", &image, crc, fixtures::SaveDamage::kNone, Outcome::kLoaded},
        {"the earlier format, no checksum", &image, 0, fixtures::SaveDamage::kNone, Outcome::kLoaded},
        {"a flipped bit, with its checksum", &flipped, crc, fixtures::SaveDamage::kNone, Outcome::kRefusedOnLoad},
        {"a flipped bit in the earlier format, taken as before", &flipped, 0, fixtures::SaveDamage::kNone,
         Outcome::kLoaded},
        {"truncated", &image, crc, fixtures::SaveDamage::kCutPayload, Outcome::kRefusedOnLoad},
        {"undecodable", &image, crc, fixtures::SaveDamage::kNotAContainer, Outcome::kRefusedOnLoad},
        {"header damaged", &image, crc, fixtures::SaveDamage::kBadMagic, Outcome::kRefusedInTheList},
        {"header cut", &image, crc, fixtures::SaveDamage::kShortHeader, Outcome::kRefusedInTheList},
    };
    const auto rowLine = [](const clsSaveSlotScreen* screen) {
        stcSaveSlotRowTexts texts;
        EXPECT_TRUE(gComposeSaveSlotRow(screen->mList, screen->mList.mCursor, &texts));
        return std::string(texts.mChapter);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::SaveSlotFields fields;
        fields.leaderLevel = level;
        fields.image = *c.payload;
        fields.gameWorkCrc = c.crc;
        fixtures::WriteFileBytes(slotPath(3), fixtures::SaveSlotFileBytes(fields, c.damage));
        g_GameWork.leaderLevel = 5;

        clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
        cursorTo(load, 3);
        ASSERT_EQ(load->mList.mGetSelected()->mSlot, 3);
        const bool listedDamaged = c.outcome == Outcome::kRefusedInTheList;
        EXPECT_EQ(rowLine(load) == gSaveDamagedText(), listedDamaged) << rowLine(load);
        Sounds().clear();
        frame({kDecide});
        if (listedDamaged) {
            EXPECT_EQ(load->mBoxOpen, 0);
            EXPECT_EQ(Sounds(), (std::vector<int32_t>{4}));
        } else {
            ASSERT_EQ(load->mBoxOpen, 1);
            frame({kDecide});
            ASSERT_TRUE(fixtures::WaitUntil(
                [&] {
                    frame();
                    return load->mCurrentPhase == 3 || (load->mCurrentPhase == 1 && !load->mWorker.mIsRunning());
                },
                fixtures::kSlowWorkLimit, 0ms));
        }
        const bool loaded = c.outcome == Outcome::kLoaded;
        EXPECT_EQ(g_GameWork.leaderLevel, loaded ? level : 5);
        if (c.outcome == Outcome::kRefusedOnLoad) {
            EXPECT_EQ(Sounds().back(), 4);
            cursorTo(load, 3);
            EXPECT_EQ(rowLine(load), gSaveDamagedText()) << "the rescan lists the refused file as damaged";
            Sounds().clear();
            frame({kDecide});
            EXPECT_EQ(load->mBoxOpen, 0) << "and refuses it at once";
            EXPECT_EQ(Sounds(), (std::vector<int32_t>{4}));
        }
        ChangeTask(TASK_TITLE);
        frame();

        clsTask_SaveLoad_Save* save = enter(23, g_SaveTask);
        cursorTo(save, 3);
        frame({kDecide});
        ASSERT_EQ(save->mBoxOpen, 1);
        EXPECT_EQ(save->mOverwrite, 1) << "a file is there to be written over";
        ChangeTask(TASK_TITLE);
        frame();
    }
}

// A loaded game whose stored map, town or crew has a count outside its array
// leaves that record out (the map's slot empty, no town, no crew), names it
// and the file on standard error, and keeps the rest: the sound map beside
// it, the party.
TEST_F(SaveScreens, ALoadLeavesADamagedStoredMapTownOrCrewOutAlone) {
    auto work = std::make_unique<stcGameWork>();
    work->leaderLevel = 42;
    work->editedMaps[0].partCount = 3;
    work->editedMaps[0].markers[0][2] = 1;
    std::memcpy(work->editedMaps[0].name, "Kept", 5);
    work->editedMaps[2].partCount = 300;
    work->editedMaps[2].markers[0][2] = 1;
    work->TownRecord.mStored = 1;
    work->TownRecord.mObjectCount = 99;
    work->pirates[1].mMemberCount = 40;
    work->pirates[1].mKind = kPirateStoredCrewMark;
    fixtures::SaveSlotFields fields;
    fields.leaderLevel = 42;
    const auto* bytes = reinterpret_cast<const uint8_t*>(work.get());
    fields.image.assign(bytes, bytes + kGameWorkSize);
    fixtures::WriteFileBytes(slotPath(4), fixtures::SaveSlotFileBytes(fields));

    clsTask_SaveLoad_Load* load = enter(24, g_LoadTask);
    cursorTo(load, 4);
    frame({kDecide});
    testing::internal::CaptureStderr();
    frame({kDecide});
    ASSERT_TRUE(frameUntilPhase(g_LoadTask, 3));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_GameWork.leaderLevel, 42);
    EXPECT_EQ(g_GameWork.editedMaps[0].partCount, 3) << "the sound map stays";
    EXPECT_STREQ(g_GameWork.editedMaps[0].name, "Kept");
    EXPECT_EQ(g_GameWork.editedMaps[2].partCount, 0);
    EXPECT_FALSE(g_GameWork.editedMaps[2].mHoldsMap());
    EXPECT_EQ(g_GameWork.editedMaps[2].bgm, 56) << "the editor's empty slot";
    EXPECT_EQ(g_GameWork.TownRecord.mStored, 0);
    EXPECT_EQ(g_GameWork.pirates[1].mMemberCount, 0);
    for (const char* named : {"stored map 3 is damaged (its part count 300 is outside 0-64)",
                              "stored town 1 is damaged (its object count 99 is outside 0-32)",
                              "stored crew 2 is damaged (its member count 40 is outside 0-15)"}) {
        EXPECT_NE(written.find(named), std::string::npos) << named << " in: " << written;
    }
    EXPECT_NE(written.find("Save_004.sav"), std::string::npos) << written;
    for (stcEditedMap& map : g_GameWork.editedMaps) map.mClearSlot();
}

}  // namespace save_screens_test
