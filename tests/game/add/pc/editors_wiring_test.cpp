// The town and ship editors as the program reaches them: the open-facility
// command's type 240 enters task 47 through the program's task table (the
// ship part models load behind the loading screen, then the editor's main
// menu), type 250 enters the map editor (task 48), from which task 49 is
// entered and whose leave sequence returns to task 48.

#include <gtest/gtest.h>

#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "game/add/pc/game_main.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/sample_data.h"
#include "tests/game/add/pc/game_settings_scope.h"

namespace editors_wiring_test {

int64_t g_WiringNow = 0;
int64_t WiringClock() { return g_WiringNow; }

class EditorsWiring : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::WriteSampleData(folder.path()));
        const FileInitParams params = {64, 1, 4, 1, nullptr};
        InitFile(&params);
        g_QuitRequested.store(false);
        g_WiringNow = 1000000;
        gSetGameFrameClock(WiringClock);
        gClearGameFlags();
        gBgSetLoading(false);
        gSetGamePaused(0);
        gGameInit();
    }
    void TearDown() override {
        gGameTerm();
        gStartFade(0, 0);
        g_Bg.mEnabled = 0;
        g_GameText.mRelease();
        gClearDatabaseTables();
        gSetGameFrameClock(nullptr);
        gClearGameFlags();
        g_QuitRequested.store(false);
        TermFile();
    }
    static void Frame() {
        g_WiringNow += kGameFrameBudgetMicroseconds;
        gGameLoopPass();
    }
    fixtures::TempFolder folder;
    fixtures::CurrentFolder current{folder.path()};
    pc_test::GameSettingsScope settings;
};

TEST_F(EditorsWiring, TheShipFacilityEntersTask47WhichLoadsItsModelsBeforeTheMenu) {
    EXPECT_EQ(FacilityTaskId(240), kPirateEditTaskId);
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, 240), 1);
    Frame();
    EXPECT_EQ(gGetCurrentTaskId(), kPirateEditTaskId);
    // The switch is latched at the end of the frame that asked for it; the
    // task's first call starts the load (an editor entered before in this
    // run still reads as loaded until then).
    Frame();
    EXPECT_EQ(gPirateEditSceneLoaded(), 0) << "the loading screen first";
    EXPECT_EQ(g_PirateEdit.mBgmId, 56);
    int32_t frames = 0;
    while (gPirateEditSceneLoaded() == 0 && frames < 200) {
        Frame();
        ++frames;
    }
    // 45 frames: the sample archive holds no ship model, each fails at once
    // and counts as done, and the top's 45 models end the load.
    EXPECT_EQ(frames, 45);
    EXPECT_EQ(g_PirateEdit.mState, 0);
    EXPECT_EQ(gGetCurrentTaskId(), kPirateEditTaskId);
}

TEST_F(EditorsWiring, TheTownEditorIsEnteredFromTheMapEditorAndLeavesBackToIt) {
    EXPECT_EQ(FacilityTaskId(250), kMapEditTaskId);
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, 250), 1);
    Frame();
    ASSERT_EQ(gGetCurrentTaskId(), kMapEditTaskId);
    ASSERT_NE(g_TownEdit, nullptr) << "made by the game's start-up";
    ASSERT_EQ(ChangeTask(kTownEditTaskId), 0);
    Frame();  // the switch
    ASSERT_EQ(gGetCurrentTaskId(), kTownEditTaskId);
    Frame();  // the task's first call
    EXPECT_EQ(g_TownEdit->mState, kTownEditView);
    EXPECT_EQ(g_TownEdit->mNeedsSetup, 0) << "the town built from the game work's record";
    EXPECT_EQ(g_HexMap.m_width, 20);
    g_TownEdit->mModified = 0;
    g_TownEdit->mState = kTownEditQuit;
    int32_t frames = 0;
    while (gGetCurrentTaskId() == kTownEditTaskId && frames < 40) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(gGetCurrentTaskId(), kMapEditTaskId);
    EXPECT_EQ(frames, 17) << "the quit, then sixteen frames of leaving";
}

// The base's town editor facility (screen 270) enters task 49 straight from
// the base, in the mode of the stored town: one whole map when the record
// names one, map parts otherwise.
TEST_F(EditorsWiring, TheTownFacilityEntersTask49InTheStoredTownsMode) {
    EXPECT_EQ(FacilityTaskId(270), kTownEditTaskId);
    ASSERT_NE(g_TownEdit, nullptr) << "made by the game's start-up";
    for (const int32_t mapId : {30004, 0}) {
        SCOPED_TRACE(mapId);
        g_TaskTable.mCurrentFunction = nullptr;
        ASSERT_EQ(StartTask(TASK_TITLE), 0);
        Frame();
        g_GameWork.TownRecord = stcTownRecord{};
        g_GameWork.TownRecord.mMapId = mapId;
        g_TownEdit->mWholeMapMode = mapId != 0 ? 0 : 1;  // what an earlier visit left
        EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, 270), 1);
        Frame();
        ASSERT_EQ(gGetCurrentTaskId(), kTownEditTaskId);
        Frame();  // the task's first call
        EXPECT_EQ(g_TownEdit->mWholeMapMode, mapId != 0 ? 1 : 0);
    }
    g_GameWork.TownRecord = stcTownRecord{};
}

}  // namespace editors_wiring_test
