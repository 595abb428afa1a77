#include "game/rt560e/screens/titlereload/title_reload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file/file_mgr.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/loading/startup_items.h"
#include "game/rt560e/flows/loading/startup_loader.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/menu/menu_screens.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/sample_data.h"

namespace {

class TitleReloadTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        g_LoadQueueMgr = new clsLoadQueueManager;
        g_LoadQueueMgr->mInit();
        g_PcTables = new stcPcTableSet;
        mLanguage = *gGetLanguageInfo();
        mOption = gGetOption(0);
        // The reload's own object, as the task makes it; the task's test
        // lets the task make its own.
        g_TitleReload = &mReload;
    }
    void TearDown() override {
        g_TitleReload = nullptr;
        gSetOption(0, mOption);
        *gGetLanguageInfo() = mLanguage;
        g_GameText.mRelease();
        g_LoadQueueMgr->mFreePool();
        delete g_LoadQueueMgr;
        g_LoadQueueMgr = nullptr;
        delete g_PcTables;
        g_PcTables = nullptr;
        gClearDatabaseTables();
        // The backdrop pack the reload opened is held by its global, which
        // the game gives up at its shut-down while the file system stands.
        gReleaseStartupSharedFiles();
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }

    // Runs frames until the queue is empty (the pack is read on the file
    // workers); false when it never empties.
    static bool runQueue() {
        return StepUntil([] {
            g_LoadQueueMgr->mUpdate();
            return !g_LoadQueueMgr->mIsAnyQueued();
        });
    }

    stcLanguageInfo mLanguage;
    int32_t mOption = 0;
    clsTitleReload mReload;
};

// The option chooses the language; the reload opens that language's
// archive, rebinds the tables from it, reads its texts and leaves the
// archive out of the registry afterwards.
TEST_F(TitleReloadTest, TheTextsAndTablesFollowTheTextLanguageOption) {
    const struct {
        int32_t option;
        const char* archive;
        const char* texts;
        uint8_t tag;
        const char* yes;
    } cases[] = {{0, "Data/DATA/EN/DATABASE_EN.dat", "Data/DATA/EN/EN_GameString.dat", 0xE1, "Yes"},
                 {2, "Data/DATA/FR/DATABASE_FR.dat", "Data/DATA/FR/FR_GameString.dat", 0xF2, "Oui"}};
    for (const auto& c : cases) {
        writeFile(c.archive, fixtures::MakeDatabaseArchive(c.tag));
        writeFile(c.texts, fixtures::MakeGameStringFile({{1, 0, c.yes}}));
    }
    for (const auto& c : cases) {
        gSetOption(0, c.option);
        ReloadStartupData();
        EXPECT_EQ(gGetLanguageInfo()->mTextLanguage, uint32_t(c.option));
        EXPECT_STREQ(gGetText(1), c.yes);
        ASSERT_TRUE(runQueue()) << c.option;
        ASSERT_NE(g_MagicDat.mRows, nullptr) << c.option;
        EXPECT_EQ(g_MagicDat.mRows[0].mBytes[0], c.tag) << c.option;
        ASSERT_NE(g_MagicLevelDataBase.mRows, nullptr) << c.option;
        EXPECT_EQ(g_MagicLevelDataBase.mRows[0], c.tag) << c.option;
        ASSERT_NE(g_RandomDungeonRoutes.mRecords, nullptr) << c.option;
        EXPECT_EQ(g_RandomDungeonRoutes.mRecords[0], c.tag) << c.option;
        EXPECT_FALSE(g_FileRegistry->mFind(c.archive)) << c.option;
        EXPECT_EQ(g_LoadQueueMgr->mSyncMode, 0);
    }
}

int32_t g_TitleCalls = 0;
void CountingTitle(int32_t) { ++g_TitleCalls; }

// The screen task itself: its first call runs the reload, and the title
// comes back only after the database program has bound the tables.
TEST_F(TitleReloadTest, TheTaskRunsTheReloadAndReturnsToTheTitleOnceTheQueueEmpties) {
    writeFile("Data/DATA/FR/DATABASE_FR.dat", fixtures::MakeDatabaseArchive(0xF2));
    writeFile("Data/DATA/FR/FR_GameString.dat", fixtures::MakeGameStringFile({{1, 0, "Oui"}}));
    gSetOption(0, 2);
    g_TitleReload = nullptr;
    gResetTasks();
    ASSERT_EQ(RegisterTask(TASK_TITLE, CountingTitle), 0);
    ASSERT_EQ(RegisterTask(TASK_TITLE_RELOAD, TitleReloadTask), 0);
    ASSERT_EQ(StartTask(TASK_TITLE_RELOAD), 0);
    g_TitleCalls = 0;
    gReleaseStartupItems();  // the loading indicator from its start

    RunTasks();
    EXPECT_EQ(gGetLoadingIndicatorAlpha(), 64) << "the loading indicator is drawn from the first call";
    // The loading screen shows for a dozen frames before anything is dropped.
    for (int frame = 1; frame <= 12; ++frame) {
        EXPECT_EQ(gGetTitleReloadPhase(), 0) << frame;
        RunTasks();
    }
    EXPECT_EQ(gGetTitleReloadPhase(), 1);
    EXPECT_STREQ(gGetText(1), "Oui") << "the texts are read as the reload begins";
    EXPECT_TRUE(g_LoadQueueMgr->mIsAnyQueued()) << "the database program is queued";
    EXPECT_EQ(gGetCurrentTaskId(), TASK_TITLE_RELOAD);

    bool sawTitleEarly = false;
    const bool done = StepUntil([&] {
        g_LoadQueueMgr->mUpdate();
        const bool busy = g_LoadQueueMgr->mIsAnyQueued();
        RunTasks();
        if (busy && gGetCurrentTaskId() == TASK_TITLE) sawTitleEarly = true;
        return gGetCurrentTaskId() == TASK_TITLE;
    });
    ASSERT_TRUE(done);
    EXPECT_FALSE(sawTitleEarly) << "the title waits for the queue";
    ASSERT_NE(g_MagicDat.mRows, nullptr);
    EXPECT_EQ(g_MagicDat.mRows[0].mBytes[0], 0xF2);
    EXPECT_EQ(g_TitleReload, nullptr) << "the switch to the title destroyed the reload's object";
    RunTasks();
    EXPECT_EQ(g_TitleCalls, 1);
    gResetTasks();
}

// A language whose files are missing: the texts loaded before stay, every
// pack, texture and font that cannot be opened is named and ends its item,
// and the reload still ends (the title follows).
TEST_F(TitleReloadTest, MissingFilesOfTheNewLanguageStillEndTheReload) {
    writeFile("Data/DATA/FR/DATABASE_FR.dat", fixtures::MakeDatabaseArchive(0xF2));
    writeFile("Data/DATA/FR/FR_GameString.dat", fixtures::MakeGameStringFile({{1, 0, "Oui"}}));
    gSetOption(0, 2);
    ReloadStartupData();
    ASSERT_TRUE(runQueue());
    ASSERT_STREQ(gGetText(1), "Oui");

    gSetOption(0, 1);  // nothing of Japanese is there
    testing::internal::CaptureStderr();
    ReloadStartupData();
    EXPECT_STREQ(gGetText(1), "Oui") << "an unreadable game-string file keeps the texts loaded before";
    const bool ended = StepUntil([] {
        if (g_LoadQueueMgr != nullptr) g_LoadQueueMgr->mUpdate();
        return gTitleReloadPoll();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended) << err;
    EXPECT_NE(err.find("JP_GameString.dat"), std::string::npos) << err;
    EXPECT_NE(err.find("the texts loaded before stay"), std::string::npos) << err;
    EXPECT_FALSE(g_LoadQueueMgr->mIsAnyQueued());
}

// Over the sample Data/ folder the reload finds every file of each text
// language the options screen reaches: nothing is named as missing, left out
// or unreadable, and the reload ends.
TEST_F(TitleReloadTest, EachLanguageOfTheSampleDataReloadsWithNothingLeftOut) {
    ASSERT_TRUE(fixtures::WriteSampleData(std::filesystem::current_path()));
    for (int32_t language : {1, 2, 3, 4, 5}) {
        gSetOption(0, language);
        testing::internal::CaptureStderr();
        ReloadStartupData();
        const bool ended = StepUntil([] {
            g_LoadQueueMgr->mUpdate();
            return gTitleReloadPoll();
        });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended) << language;
        for (const char* words : {"could not be opened", "cannot be read", "is not open", "left out"}) {
            EXPECT_EQ(err.find(words), std::string::npos) << language << ": " << err;
        }
    }
    // The animation archives of the sample data go with this test's folder.
    gReleaseAnmHiTables();
}

}  // namespace
