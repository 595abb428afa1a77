// The options screen driven by the game buttons: page wrapping, the text
// language only on the title, the wait row's cycle, the volumes held, the
// defaults dialog, the save-icon list (also empty), the resolution row with
// an empty list, and the files written only when the key assignment ends.

#include "game/add/pc/option_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/system/win_target_system.h"
#include "game/add/pc/key_config.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/task.h"
#include "gra/gra_mgr.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace {

std::vector<int32_t> g_Writes;

class OptionMenu : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        g_OptionMenuState = {};
        g_OptionMenuCursor = -1;
        for (int32_t i = 0; i <= 32; ++i) saved[i] = gGetOption(i);
        g_Writes.clear();
        gSetOptionMenuWriteObserver([](int32_t file) { g_Writes.push_back(file); });
        frame();
    }
    void TearDown() override {
        gSetOptionMenuWriteObserver(nullptr);
        for (int32_t i = 0; i <= 32; ++i) gSetOption(i, saved[i]);
        for (uint8_t& owned : g_GameWork.state1506439) owned = 0;
        g_OptionMenuState = {};
        PcScreenTest::TearDown();
    }
    // One frame with the given button newly pressed (-1 none).
    int32_t frame(int32_t button = -1) {
        if (button >= 0) press(button);
        poll();
        return gOptionMenu(220, 27);
    }
    int32_t saved[33] = {};
    // The settings files go to a folder of the test's own.
    fixtures::TempFolder data;
    fixtures::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
};

TEST_F(OptionMenu, TheCursorWrapsWithinItsPage) {
    struct Case {
        int32_t from;
        int32_t button;
        int32_t to;
    };
    const Case cases[] = {{28, 1, 21}, {21, 3, 28}, {11, 3, 20}, {20, 1, 11}, {10, 1, 0}, {0, 3, 10}, {5, 1, 6}};
    for (const Case& c : cases) {
        g_OptionMenuCursor = c.from;
        frame(c.button);
        EXPECT_EQ(g_OptionMenuCursor, c.to) << c.from << " button " << c.button;
    }
}

TEST_F(OptionMenu, TheTextLanguageChangesOnlyOnTheTitleAndWrapsOverSix) {
    g_OptionMenuCursor = 0;
    gSetOption(0, 5);
    frame(2);
    EXPECT_EQ(gGetOption(0), 5) << "changed outside the title";
    StartTask(TASK_TITLE);
    frame(2);
    EXPECT_EQ(gGetOption(0), 0);
    frame(0);
    EXPECT_EQ(gGetOption(0), 5);
}

TEST_F(OptionMenu, TheWaitRowCyclesAsItsTableSays) {
    struct Case {
        int32_t from;
        int32_t button;
        int32_t to;
    };
    for (const Case& c : {Case{120, 2, 60}, Case{15, 2, 0}, Case{0, 0, 15}, Case{120, 0, 0}}) {
        g_OptionMenuCursor = 18;
        gSetOption(18, c.from);
        frame(c.button);
        EXPECT_EQ(gGetOption(18), c.to) << c.from;
    }
}

TEST_F(OptionMenu, HoldingRightOnAVolumeRowStopsAtTen) {
    g_OptionMenuCursor = 26;
    gSetOption(26, 7);
    for (int32_t i = 0; i < 6; ++i) frame(2);
    EXPECT_EQ(gGetOption(26), 10);
    for (int32_t i = 0; i < 12; ++i) frame(0);
    EXPECT_EQ(gGetOption(26), 0);
}

TEST_F(OptionMenu, CancelLeavesWritingNothingAndAFinishedKeyAssignmentWritesThreeFilesInOrder) {
    g_OptionMenuCursor = 3;
    EXPECT_EQ(frame(g_CancelButton), 1);
    EXPECT_TRUE(g_Writes.empty());

    g_OptionMenuCursor = 9;
    EXPECT_EQ(frame(g_DecideButton), 0);
    ASSERT_EQ(g_OptionMenuState.mKeyboardConfigOpen, 1);
    frame();
    EXPECT_TRUE(g_Writes.empty()) << "written while the key assignment runs";
    // The key assignment screen gone reports itself finished.
    gCloseKeyConfig();
    frame();
    EXPECT_EQ(g_OptionMenuState.mKeyboardConfigOpen, 0);
    EXPECT_EQ(g_Writes, (std::vector<int32_t>{0, 1, 2}));
}

// Split-size resolution is switched in the configuration and the window
// system together; switched off in a window, the resolution becomes the size
// drawn at now.
TEST_F(OptionMenu, SplitSizeResolutionSwitchesTheWindowSystemToo) {
    ASSERT_NE(g_WinTargetSystem, nullptr);
    g_OptionMenuCursor = 3;
    gSetOption(4, 0);
    gSetOption(3, 0);
    g_WinTargetSystem->fixedBufferSize = false;
    frame(2);
    EXPECT_EQ(gGetOption(3), 1);
    EXPECT_TRUE(g_WinTargetSystem->fixedBufferSize);

    config.mResolutionWidth = 1;
    config.mResolutionHeight = 1;
    frame(0);
    EXPECT_EQ(gGetOption(3), 0);
    EXPECT_FALSE(g_WinTargetSystem->fixedBufferSize);
    if (g_GraMgr != nullptr) {
        EXPECT_EQ(config.mResolutionWidth, static_cast<int32_t>(g_GraMgr->windowWidth));
        EXPECT_EQ(config.mResolutionHeight, static_cast<int32_t>(g_GraMgr->windowHeight));
    }
}

// The window mode changes only when decided; leaving full screen for a
// window waits until the window has the chosen size.
TEST_F(OptionMenu, TheWindowModeChangesOnDecideAndAWindowWaitsForItsSize) {
    g_OptionMenuCursor = 4;
    gSetOption(4, 1);
    g_OptionMenuState.mPendingWindowMode = 1;
    config.mSelectedWidth = 1280;
    config.mSelectedHeight = 720;
    frame(0);
    EXPECT_EQ(g_OptionMenuState.mPendingWindowMode, 0);
    EXPECT_EQ(gGetOption(4), 1) << "changed before decide";
    frame(g_DecideButton);
    EXPECT_EQ(gGetOption(4), 0);
    EXPECT_EQ(g_OptionMenuState.mResizePending, 1);
    EXPECT_EQ(config.mResolutionWidth, config.mSelectedWidth);
    EXPECT_EQ(config.mResolutionHeight, config.mSelectedHeight);
}

// A click on the Apply button decides as the decide button does; a click
// beside it does not.
TEST_F(OptionMenu, AClickOnTheApplyButtonAppliesTheWindowMode) {
    g_OptionMenuCursor = 4;
    gSetOption(4, 1);
    g_OptionMenuState.mPendingWindowMode = 0;
    mouseAt(870, 180, kMouseLeftPress, true);
    frame();
    EXPECT_EQ(gGetOption(4), 1) << "a click beside the button applied";
    mouseAt(800, 180, kMouseLeftPress, true);
    frame();
    mouseIdle();
    EXPECT_EQ(gGetOption(4), 0);
}

TEST_F(OptionMenu, AnEmptyResolutionListChangesNothing) {
    g_OptionMenuCursor = 2;
    config.mResolutionList.clear();
    config.mSelectedIndex = 3;
    frame(2);
    frame(0);
    frame(g_DecideButton);
    EXPECT_EQ(config.mSelectedIndex, 3);
}

TEST_F(OptionMenu, WithNoOwnedIconTheListOpensEmptyAndDecideKeepsTheOption) {
    g_OptionMenuCursor = 21;
    gSetOption(21, 7);
    frame(g_DecideButton);
    ASSERT_EQ(g_OptionMenuState.mListOpen, 1);
    EXPECT_EQ(g_OptionMenuState.mIconCount, 0);
    mouseAt(835, 100, kMouseLeftPress | kMouseLeftHold, true);
    frame();
    mouseIdle();
    frame(g_DecideButton);
    EXPECT_EQ(g_OptionMenuState.mListOpen, 0);
    EXPECT_EQ(gGetOption(21), 7);
}

TEST_F(OptionMenu, TheIconListOffersTheOwnedIconsAndDecideTakesTheOneUnderTheCursor) {
    g_GameWork.state1506439[2] = 1;
    g_GameWork.state1506439[9] = 1;
    g_OptionMenuCursor = 21;
    frame(g_DecideButton);
    ASSERT_EQ(g_OptionMenuState.mIconCount, 2);
    frame(1);
    frame(g_DecideButton);
    EXPECT_EQ(gGetOption(21), 9);
}

TEST_F(OptionMenu, RestoringDefaultsKeepsTheLanguagesAndSetsOptions29To32) {
    gSetOption(0, 2);
    gSetOption(1, 1);
    gSetOption(25, 3);
    gSetOption(32, 1);
    frame(6);
    ASSERT_EQ(g_OptionMenuState.mDefaultsOpen, 1);
    frame(g_DecideButton);
    EXPECT_EQ(g_OptionMenuState.mDefaultsOpen, 0);
    EXPECT_EQ(gGetOption(0), 2);
    EXPECT_EQ(gGetOption(1), 1);
    EXPECT_EQ(gGetOption(25), 8);
    EXPECT_EQ(gGetOption(29), 1);
    EXPECT_EQ(gGetOption(31), 1);
    EXPECT_EQ(gGetOption(32), 0);
}

}  // namespace
