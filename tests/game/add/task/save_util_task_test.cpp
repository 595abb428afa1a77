#include "game/add/task/savetask/save_util_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file/cmp_buffer.h"
#include "file/file_mgr.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/task/savetask/convert_save_task.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "sysutil/sysutil.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace save_util_task_test {

using SaveList = Zant::SysUtil::CSaveUtilGeneric::CSaveList;
using SaveItem = Zant::SysUtil::CSaveUtilGeneric::CSaveListItem;

constexpr int32_t kDecide = 8, kCancel = 7, kUp = 3, kDown = 1, kPageUp = 11, kPageDown = 14;

// The game work as a stored block: one zlib layer over an image of the
// given size whose version is `version`.
std::vector<uint8_t> StoredBlock(uint32_t version, size_t size = kGameWorkSize,
                                 void (*edit)(uint8_t* image) = nullptr) {
    std::vector<uint8_t> image(size, 0);
    std::memcpy(image.data(), &version, sizeof version);
    if (edit) edit(image.data());
    void* layer = nullptr;
    uint32_t layerSize = 0;
    EXPECT_TRUE(PackCmpZlib(image.data(), static_cast<uint32_t>(size), &layer, &layerSize, 0));
    std::vector<uint8_t> block(static_cast<uint8_t*>(layer), static_cast<uint8_t*>(layer) + layerSize);
    MemFree(layer);
    return block;
}

// A description record as the task stores it.
stcSaveDescription Description(uint8_t autoSave, int32_t level) {
    stcSaveDescription d = {};
    d.mIcon = autoSave ? 100 : 3;
    d.mAutoSave = autoSave;
    d.mLeaderLevel = level;
    d.mChapter = 2;
    return d;
}

SaveItem Entry(uint32_t slot, const stcSaveDescription* record, uint32_t date = 0, uint32_t time = 0) {
    SaveItem item;
    item.slot = slot;
    item.date = date;
    item.time = time;
    if (record) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(record);
        item.userData.assign(bytes, bytes + sizeof *record);
    }
    return item;
}

class SaveUtilTask : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        texts = fixtures::MakeGameStringFile({
            {10003, 0, "Yes"},        {10004, 0, "No"},         {80743, 0, "Slot"},
            {80753, 0, "%d:%02d:%02d"}, {111030, 0, "Lv%d"},   {500001, 0, "Save"},
            {500002, 0, "Load"},      {500003, 0, "Delete"},    {500004, 0, "%d/%d"},
            {500007, 0, "Autosave"},  {500032, 0, "No data"},   {600001, 0, "No.%03d"},
        });
        gLoadGameText(texts.data(), texts.size());
        gBindTextureInfoTable(bars, 2);
        gInstallGameHooks();
        InitFile(nullptr);
        InitSysUtil(nullptr);
        gSetSePlayedHook([](int32_t number) { Sounds().push_back(number); });
        Sounds().clear();
        gStartFade(0, 0);
        gCreateSaveUtilTask();
        task = g_SaveUtilTask;
    }
    void TearDown() override {
        gDestroySaveUtilTask();
        controller.mRelease();
        TermSysUtil();
        TermFile();
        gSetSePlayedHook(nullptr);
        gBindTextureInfoTable(nullptr, 0);
        gLoadGameText(nullptr, 0);
        for (int32_t flag : {2001, 2670, 8658, 9800, 10001, 10002, 10003, 10004}) gClearGameFlag(flag);
        g_GameWork.rosterCount = 0;
        g_GameWork.roster[0].level = 0;
        g_GameWork.storyState = 0;
        g_GameWork.version = 0;
        g_GameWork.leaderLevel = 0;
        g_GameWork.word1505814.mSet(0);
        PcScreenTest::TearDown();
    }

    static std::vector<int32_t>& Sounds() {
        static std::vector<int32_t> log;
        return log;
    }

    // Starts the task in a mode, as its owner would; scripted input stays
    // on so that the test's presses reach it.
    void start(int32_t mode) {
        task->mMode = mode;
        task->mReset();
        gSetScriptedInputMode(1);
    }
    // One frame of the game as the task sees it: the presses, the input,
    // the file and utility steps, the fade, the task.
    void frame(std::initializer_list<int32_t> presses = {}) {
        for (int32_t b : presses) press(b);
        poll();
        UpdateFile();
        UpdateSysUtil();
        gUpdateFade();
        task->mStep();
        task->mDrawStep();
    }
    template <class Condition>
    bool frameUntil(Condition condition) {
        // The utility's worker packs and writes 5 MiB: a pause each frame
        // gives it the processor on a loaded machine, where frames that only
        // spin would run out before it ends.
        for (int i = 0; i < 100000; ++i) {
            if (condition()) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
    }
    // Frames until the list takes input (its fade in ended).
    bool untilListInput() {
        return frameUntil([this] { return g_SaveUtil->isWaiting() && task->mSubState == 2 && !gIsFading(); });
    }
    // Decide on the cursor row, move to yes, decide, and run the job out.
    bool confirmCursorRow() {
        if (!untilListInput()) return false;
        frame({kDecide});
        if (!task->mBoxOpen || task->mBoxCursor != 1) return false;
        frame({kUp});
        frame({kDecide});
        return frameUntil([this] { return task->mCurrentPhase == 2; });
    }
    // Runs a started utility request out and ends it; its result.
    int32_t finishRequest() {
        EXPECT_TRUE(frameUntil([] { return g_SaveUtil->isFinished(); }));
        const int32_t result = g_SaveUtil->getResult();
        g_SaveUtil->endRequest();
        return result;
    }
    // The autosave through the utility, with the game work as it stands.
    void autoSave() {
        ASSERT_TRUE(controller.mStartUtilSave());
        EXPECT_EQ(finishRequest(), 1);
    }
    // A slot save through the task on the cursor row moved down `rows`.
    void saveOnRow(int32_t rows) {
        start(clsSaveTask::kModeSave);
        ASSERT_TRUE(untilListInput());
        for (int32_t i = 0; i < rows; ++i) frame({kDown});
        ASSERT_TRUE(confirmCursorRow());
        frame();
    }

    fixtures::TempFolder folder;
    fixtures::CurrentFolder here{folder.path()};
    std::vector<uint8_t> texts;
    stcTextureInfo bars[2] = {{10815, 0, 0, 600, 150, 600, 150}, {10816, 0, 0, 600, 150, 600, 150}};
    clsSaveTask* task = nullptr;
    // The leader the save summary takes the level from.
    static void leader(int32_t level) {
        g_GameWork.rosterCount = 1;
        g_GameWork.roster[0].level = static_cast<decltype(g_GameWork.roster[0].level)>(level);
    }
    // The description stored with the utility's entry of a slot, none
    // without one.
    static const stcSaveDescription* storedRecord(uint32_t slot) {
        for (const SaveItem& item : g_SaveUtil->getList().entries) {
            if (item.slot == slot) return gEntryDescription(item);
        }
        return nullptr;
    }

    // An autosave controller of the test's own, as the game keeps one.
    stcAutoSave controller;
};

// ---- the migration and the load path

// A loaded work of another version is brought to 110: an old one loses the
// word at 1,505,814 and flags 10001-10004, anything older than 110 gets the
// version-110 data reset (which sets flag 9800).
TEST_F(SaveUtilTask, TheLoadPathMigratesEveryVersionTo110) {
    struct Case {
        uint32_t version;
        bool oldCleared;
        bool v110Reset;
    };
    const Case cases[] = {
        {50, true, true}, {100050, true, true}, {105, false, true}, {110, false, false}, {111, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> block = StoredBlock(c.version, kGameWorkSize, [](uint8_t* image) {
            const int32_t word = 77;
            std::memcpy(image + 1505814, &word, sizeof word);
            // Flags 10001-10004 set in the stored image.
            for (int32_t flag = 10001; flag <= 10004; ++flag) image[210 + flag / 8] |= uint8_t(1u << (flag % 8));
        });
        gClearGameFlag(9800);
        ASSERT_TRUE(gLoadSaveUtilBlock(block.data(), static_cast<uint32_t>(block.size())));
        EXPECT_EQ(g_GameWork.version, 110u);
        EXPECT_EQ(g_GameWork.word1505814.mGet(), c.oldCleared ? 0 : 77);
        for (int32_t flag = 10001; flag <= 10004; ++flag) EXPECT_EQ(gCheckGameFlag(flag) != 0, !c.oldCleared) << flag;
        EXPECT_EQ(gCheckGameFlag(9800) != 0, c.v110Reset);
    }
}

// A block that does not unpack to a whole game work is refused and the
// running game stays as it was.
TEST_F(SaveUtilTask, ABlockThatIsNoWholeGameWorkIsRefused) {
    g_GameWork.leaderLevel = 31;
    const std::vector<uint8_t> shortImage = StoredBlock(110, 4096);
    std::vector<uint8_t> damaged = StoredBlock(110);
    damaged.resize(damaged.size() / 2);
    const std::vector<uint8_t> garbage(300, 0x5A);
    for (const std::vector<uint8_t>* block : {&shortImage, &std::as_const(damaged), &garbage}) {
        EXPECT_FALSE(gLoadSaveUtilBlock(block->data(), static_cast<uint32_t>(block->size())));
        EXPECT_EQ(g_GameWork.leaderLevel, 31);
    }
    EXPECT_FALSE(gLoadSaveUtilBlock(nullptr, 0));
}

// A loaded block passes the saved records' image check before it replaces
// the game work: a stored count past its array is held to it.
TEST_F(SaveUtilTask, ALoadedBlockIsCheckedAsASavedImage) {
    const std::vector<uint8_t> block = StoredBlock(110, kGameWorkSize, [](uint8_t* image) {
        const int16_t count = 30000;
        std::memcpy(image + offsetof(stcGameWork, rosterCount), &count, sizeof count);
    });
    ASSERT_TRUE(gLoadSaveUtilBlock(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_GE(g_GameWork.rosterCount, 0);
    EXPECT_LE(g_GameWork.rosterCount, 64);
}

// ---- saves and loads through the utility

// A save hands the utility the game work in one zlib layer with the
// description as the entry's user data; loading it back restores the work.
TEST_F(SaveUtilTask, ASaveStoresThePackedWorkAndItsDescription) {
    leader(42);
    gSetGameFlag(2001);  // the story state the summary takes: 1
    g_GameWork.playHours = 3;
    g_GameWork.playMinutes = 4;
    g_GameWork.playSeconds = 5;
    g_GameWork.cycleCount = 2;
    g_GameWork.optionBytes[21] = 6;
    g_GameWork.version = 110;
    saveOnRow(1);
    EXPECT_EQ(task->mFailed, 0);
    ASSERT_NE(task->mPackedWork, nullptr);
    uint32_t type = 0;
    std::memcpy(&type, static_cast<const uint8_t*>(task->mPackedWork) + 8, sizeof type);
    EXPECT_EQ(type, 7u) << "one zlib layer";
    // Row 1 is entry 2, slot 3.
    EXPECT_EQ(task->mLastSlot, 3);
    const stcSaveDescription* stored = storedRecord(3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->mIcon, 6);
    EXPECT_STREQ(stored->mTitle, "Slot");
    EXPECT_STREQ(stored->mDetail, "3:04:05 Lv42");
    EXPECT_EQ(stored->mRepeatCount, 2);
    EXPECT_EQ(stored->mAutoSave, 0);
    EXPECT_EQ(stored->mStoryFlag, 1);
    EXPECT_EQ(stored->mPlayHours, 3);
    EXPECT_EQ(stored->mLeaderLevel, 42);

    // Loaded back over a changed game: the cursor starts on the newest.
    g_GameWork.leaderLevel = 1;
    leader(1);
    start(clsSaveTask::kModeLoad);
    ASSERT_TRUE(confirmCursorRow());
    EXPECT_EQ(task->mFailed, 0);
    EXPECT_EQ(task->mCancelled, 0);
    EXPECT_EQ(g_GameWork.leaderLevel, 42);
}

// Entry 0 is the autosave's place: the load list shows it only when its
// record is an autosave, and numbers the rows from it then.
TEST_F(SaveUtilTask, TheLoadListShowsEntryZeroOnlyForAnAutosave) {
    struct Case {
        const char* what;
        bool entryZero;
        uint8_t autoSave;
        int32_t count;
        const char* firstTitle;
    };
    const Case cases[] = {
        {"an autosave in entry 0", true, 1, 5, "Autosave"},
        {"a slot record in entry 0", true, 0, 4, "Slot No.002"},
        {"nothing in entry 0", false, 0, 4, "Slot No.002"},
    };
    const stcSaveDescription slot = Description(0, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stcSaveDescription zero = Description(c.autoSave, 4);
        SaveList list;
        list.slotCount = 5;
        list.entries.push_back(Entry(1, c.entryZero ? &zero : nullptr, 20260101, 100));
        list.entries.push_back(Entry(2, nullptr));
        list.entries.push_back(Entry(3, &slot, 20260102, 5));
        list.entries.push_back(Entry(4, nullptr));
        list.entries.push_back(Entry(5, nullptr));
        start(clsSaveTask::kModeLoad);
        EXPECT_FALSE(task->mOnListInput(list));
        EXPECT_EQ(task->mList.mCount, c.count);
        const int32_t first = c.autoSave ? 0 : 1;
        // The newest record is entry 2.
        EXPECT_EQ(task->mList.mCursor, 2 - first);
        EXPECT_STREQ(task->mList.mRow(task->mList.mCursor).mTitle, "Slot No.002");
        // An empty row is numbered by its place in the list.
        EXPECT_STREQ(task->mList.mRow(0).mTitle, c.autoSave ? "Autosave" : "Slot No.001");
        EXPECT_EQ(task->mList.mRow(0).mHasData, c.autoSave);
        // The decided row's entry.
        EXPECT_EQ(task->mList.mCursor + (c.autoSave ? 0 : 1), 2);
    }
}

// A cancel in the list sets the utility's result to 2; a load that was
// cancelled, or that failed on a damaged slot file, resets the game and
// goes back to the title.
TEST_F(SaveUtilTask, ACancelledOrFailedLoadReachesTheTitle) {
    g_GameWork.version = 110;
    saveOnRow(0);
    ASSERT_EQ(task->mFailed, 0);
    struct Case {
        const char* what;
        bool damage;
        uint8_t cancelled;
        uint8_t failed;
    };
    const Case cases[] = {{"cancelled", false, 1, 0}, {"damaged slot file", true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.damage) fixtures::WriteFileBytes(folder.path() / "save.002", std::vector<uint8_t>(64, 0x11));
        ChangeTask(TASK_TITLE + 1);
        RunTasks();
        start(clsSaveTask::kModeLoad);
        ASSERT_TRUE(untilListInput());
        if (c.cancelled) {
            frame({kCancel});
        } else {
            frame({kDecide});
            frame({kUp});
            frame({kDecide});
        }
        ASSERT_TRUE(frameUntil([this] { return task->mCurrentPhase == 2; }));
        EXPECT_EQ(task->mCancelled, c.cancelled);
        EXPECT_EQ(task->mFailed, c.failed);
        frameUntil([] { return !gIsFading(); });
        frame();
        RunTasks();
        EXPECT_EQ(gGetCurrentTaskId(), TASK_TITLE);
    }
}

// A request the utility refuses while another runs waits for that one,
// ends it and counts as failed.
TEST_F(SaveUtilTask, ARefusedRequestWaitsForTheCurrentOne) {
    Zant::SysUtil::stcSaveRequest other;
    std::memset(&other, 0, sizeof other);
    other.kind = Zant::SysUtil::kSaveKindSave;
    std::snprintf(other.name, sizeof other.name, "other");
    ASSERT_TRUE(g_SaveUtil->startRequest(other));
    start(clsSaveTask::kModeDelete);
    frame();
    EXPECT_EQ(task->mCurrentPhase, 0);
    EXPECT_EQ(task->mSubState, 1) << "refused";
    ASSERT_TRUE(frameUntil([this] { return task->mCurrentPhase == 2; }));
    EXPECT_EQ(task->mFailed, 1);
    EXPECT_EQ(task->mRefused, 1);
    EXPECT_EQ(g_SaveUtil->getState(), 0) << "the other request was ended";
}

// The autosave's request takes entry 0 at once and marks its record.
TEST_F(SaveUtilTask, TheAutosaveTakesEntryZero) {
    leader(12);
    autoSave();
    const stcSaveDescription* stored = storedRecord(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->mIcon, 100);
    EXPECT_EQ(stored->mAutoSave, 1);
    EXPECT_EQ(stored->mLeaderLevel, 12);
}

// ---- the list view

// A row whose target lies 224 pixels below halves the way each update and
// takes its target at the eighth.
TEST_F(SaveUtilTask, ARowSlidesHalfTheWayEachUpdate) {
    stcSaveTaskRowView row;
    row.mTarget[1] = 224;
    const float moves[] = {112, 56, 28, 14, 7, 3.5f, 1.75f};
    for (float move : moves) {
        const float before = row.mPosition[1];
        row.mSlide();
        EXPECT_FLOAT_EQ(row.mPosition[1] - before, move);
    }
    row.mSlide();
    EXPECT_EQ(row.mPosition[1], 224.0f);
}

// After set-up only the page's rows are visible; rows below it lie further
// down and slide up when the page scrolls.
TEST_F(SaveUtilTask, OnlyThePageIsVisibleAndRowsSlideIntoIt) {
    clsSaveTaskListView& view = task->mList;
    view.mSetUpRows();
    view.mCount = 10;
    view.mSetCursor(0, 0);
    for (int32_t i = 0; i < kSaveTaskRowCount; ++i) EXPECT_EQ(view.mRow(i).mVisible, i < 3 ? 1 : 0) << i;
    EXPECT_FLOAT_EQ(view.mRow(3).mPosition[1], 75 + 3 * 140 + 106);
    view.mTop = 1;
    view.mUpdate();
    EXPECT_EQ(view.mRow(3).mVisible, 1);
    EXPECT_EQ(view.mRow(0).mVisible, 0);
    EXPECT_FLOAT_EQ(view.mRow(3).mPosition[1], 75 + 2.5f * 140 + 106) << "half way up";
}

// The view's own input: buttons, page buttons and the wheel, with the
// cursor kept within the count and the page within count - 3.
TEST_F(SaveUtilTask, TheListInputKeepsCursorAndPageInRange) {
    struct Case {
        const char* what;
        int32_t count, cursor, top;
        int32_t button;  // 0: the wheel
        int32_t wheel;
        int32_t cursorAfter, topAfter;
    };
    const Case cases[] = {
        {"down within the page", 10, 0, 0, kDown, 0, 1, 0},
        {"down from the page's last row", 10, 2, 0, kDown, 0, 3, 1},
        {"down on the last of 101", 101, 100, 98, kDown, 0, 100, 98},
        {"up from the page's first row", 10, 4, 4, kUp, 0, 3, 3},
        {"up on the first row", 10, 0, 0, kUp, 0, 0, 0},
        {"page down on the last of 101", 101, 100, 98, kPageDown, 0, 100, 98},
        {"page down", 10, 1, 0, kPageDown, 0, 4, 3},
        {"page down past the count", 10, 8, 6, kPageDown, 0, 8, 7},
        {"page up", 10, 5, 4, kPageUp, 0, 2, 1},
        {"wheel down", 10, 0, 0, 0, -1, 1, 1},
        {"wheel down on the last row still scrolls", 10, 9, 6, 0, -1, 9, 7},
        {"wheel up", 10, 5, 4, 0, 1, 4, 3},
    };
    clsSaveTaskListView& view = task->mList;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.mSetUpRows();
        view.mCount = c.count;
        view.mSetCursor(c.cursor, c.top);
        ASSERT_EQ(view.mCursor, c.cursor);
        ASSERT_EQ(view.mTop, c.top);
        view.mInputOn = 1;
        Sounds().clear();
        if (c.button) {
            press(c.button);
        } else {
            mouseAt(2000, 2000, c.wheel > 0 ? kMouseWheelUp : kMouseWheelDown, false);
        }
        poll();
        view.mUpdate();
        mouseIdle();
        EXPECT_EQ(view.mCursor, c.cursorAfter);
        EXPECT_EQ(view.mTop, c.topAfter);
        EXPECT_EQ(view.mRow(c.cursorAfter).mSelected, 1);
        EXPECT_EQ(Sounds() == std::vector<int32_t>{2}, c.cursorAfter != c.cursor);
    }
}

// ---- the conversion question

// No (the answer the box opens on) ends the task at once without touching
// the utility; yes waits for the utility's request and ends it.
TEST_F(SaveUtilTask, TheConversionQuestionAnswers) {
    struct Case {
        const char* what;
        bool yes;
    };
    for (const Case& c : {Case{"no", false}, Case{"yes", true}}) {
        SCOPED_TRACE(c.what);
        gCreateConvertSaveTask();
        gStartConvertSaveTask();
        const auto step = [this](std::initializer_list<int32_t> presses) {
            for (int32_t b : presses) press(b);
            poll();
            UpdateSysUtil();
            gStepConvertSaveTask();
        };
        step({});
        EXPECT_EQ(g_ConvertSaveTask->mBoxCursor, 1);
        if (c.yes) step({kUp});
        step({kDecide});
        for (int i = 0; i < 20; ++i) step({});
        if (c.yes) {
            EXPECT_FALSE(gIsConvertSaveFinished()) << "waits while no request runs";
            Zant::SysUtil::stcSaveRequest request;
            std::memset(&request, 0, sizeof request);
            request.kind = Zant::SysUtil::kSaveKindSave;
            std::snprintf(request.name, sizeof request.name, "convert");
            ASSERT_TRUE(g_SaveUtil->startRequest(request));
            for (int i = 0; i < 20000 && !gIsConvertSaveFinished(); ++i) {
                UpdateFile();
                step({});
            }
            EXPECT_EQ(g_SaveUtil->getState(), 0) << "the request was ended";
        }
        EXPECT_TRUE(gIsConvertSaveFinished());
        EXPECT_FALSE(gIsConvertSaveRunning());
        EXPECT_EQ(g_SaveUtil->getState(), 0);
        gDestroyConvertSaveTask();
        EXPECT_EQ(g_ConvertSaveTask, nullptr);
    }
}

}  // namespace save_util_task_test
