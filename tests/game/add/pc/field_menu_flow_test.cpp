// The base menu driven by the game buttons and the PC mouse: its entry count
// by the story flags, closing by cancel or a right click, the options entry,
// the status viewer's roster stepping, and the save path's popup, fade and
// task switch.

#include "game/add/pc/field_menu_flow.h"

#include <gtest/gtest.h>

#include <vector>

#include "anm/anm_play.h"
#include "game/add/pc/option_menu.h"
#include "game/rt560e/screens/facility/menu_preview.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/task.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace {

class FieldMenu : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        for (int32_t flag : {3413, 3799, 3221}) gClearGameFlag(flag);
        g_FieldMenuState = {};
        gFieldMenuReset(0);
        RegisterTask(23, [](int32_t) {});
        RegisterTask(25, [](int32_t) {});
        savedRoster = g_GameWork.rosterCount;
    }
    void TearDown() override {
        for (int32_t flag : {3413, 3799, 3221}) gClearGameFlag(flag);
        g_GameWork.rosterCount = savedRoster;
        g_FieldMenuState = {};
        PcScreenTest::TearDown();
    }
    int32_t frame(int32_t button = -1) {
        if (button >= 0) press(button);
        poll();
        return gFieldMenuFlow();
    }
    int16_t savedRoster = 0;
};

TEST_F(FieldMenu, TheStoryFlagsGiveNineTenOrElevenEntries) {
    struct Case {
        bool f3413, f3799, f3221;
        int32_t count;
    };
    const Case cases[] = {{false, false, false, 10}, {true, false, false, 9}, {true, true, false, 9},
                          {false, true, false, 11},  {false, true, true, 10}};
    for (const Case& c : cases) {
        gPutGameFlag(3413, c.f3413);
        gPutGameFlag(3799, c.f3799);
        gPutGameFlag(3221, c.f3221);
        EXPECT_EQ(gFieldMainListCount(), c.count) << c.f3413 << c.f3799 << c.f3221;
        // Up from the first row lands on the last.
        g_FieldMenuState.mMainCursor = 0;
        frame(3);
        EXPECT_EQ(g_FieldMenuState.mMainCursor, c.count - 1);
    }
}

TEST_F(FieldMenu, CancelAndARightClickCloseTheMenuAlike) {
    EXPECT_EQ(frame(g_CancelButton), 1);
    gFieldMenuReset(0);
    mouseAt(100, 100, kMouseRightPress, false);
    EXPECT_EQ(gFieldMenuFlow(), 1);
    mouseIdle();
}

TEST_F(FieldMenu, TheOptionsEntryOpensTheOptionsOnTheFirstRowAndCancelComesBack) {
    g_OptionMenuCursor = 17;
    g_FieldMenuState.mMainCursor = 7;
    frame(g_DecideButton);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_OPTIONS);
    EXPECT_EQ(g_OptionMenuCursor, -1);
    frame();
    EXPECT_EQ(g_OptionMenuCursor, 0);
    EXPECT_EQ(frame(g_CancelButton), 0);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_MAIN);
}

TEST_F(FieldMenu, TheStatusViewerStepsThroughTheRosterWithWrapAround) {
    g_GameWork.rosterCount = 4;
    g_FieldMenuState.mState = FIELD_MENU_STATUS;
    g_FieldMenuChara = 0;
    frame(10);
    EXPECT_EQ(g_FieldMenuChara, 3);
    frame(13);
    EXPECT_EQ(g_FieldMenuChara, 0);
    frame(g_CancelButton);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    EXPECT_EQ(g_FieldMenuState.mCharaCursor, 0);
}

// The status viewer takes the menu preview's player on its first step and
// gives it back when cancel returns to the character list.
TEST_F(FieldMenu, TheStatusViewerOpensTheMenuPreviewAndCancelClosesIt) {
    if (g_AnmTableControl.managers.mCapacity == 0) {
        ASSERT_TRUE(g_AnmTableControl.mInit());
    }
    g_GameWork.rosterCount = 2;
    g_FieldMenuState.mState = FIELD_MENU_STATUS;
    g_FieldMenuChara = 0;
    frame();
    ASSERT_NE(g_MenuPreview, nullptr);
    EXPECT_NE(g_MenuPreview->mPlayer, nullptr);
    EXPECT_EQ(g_FieldMenuState.mPreviewOpen, 1);
    frame(g_CancelButton);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_CHARA_SELECT);
    EXPECT_EQ(g_MenuPreview->mPlayer, nullptr);
    EXPECT_EQ(g_FieldMenuState.mPreviewOpen, 0);
}

// The bag entry opens the menu preview: the bag's cursor item shows in it,
// an empty entry hides it, and cancel back to the menu closes it.
TEST_F(FieldMenu, TheBagEntryOpensThePreviewOfTheCursorItemAndCancelClosesIt) {
    if (g_AnmTableControl.managers.mCapacity == 0) {
        ASSERT_TRUE(g_AnmTableControl.mInit());
    }
    std::vector<uint8_t> items = fixtures::MakePlainMember({fixtures::ItemRow(3000, 1, 2)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    const stcItemWork kept[2] = {g_Bag[0], g_Bag[1]};
    g_Bag[0] = stcItemWork();
    g_Bag[0].itemId = 3000;
    g_Bag[0].iconOverride = 4321;  // its picture's anime id
    g_Bag[1] = stcItemWork();
    g_FieldMenuState.mMainCursor = 0;
    frame(g_DecideButton);
    ASSERT_EQ(g_FieldMenuState.mState, FIELD_MENU_BAG);
    ASSERT_NE(g_MenuPreview, nullptr);
    ASSERT_NE(g_MenuPreview->mPlayer, nullptr) << "the bag entry opens the preview";
    frame();
    EXPECT_EQ(g_MenuPreview->mShownId, 4321) << "the cursor item's picture";
    EXPECT_TRUE(g_MenuPreview->mPlayer->mIsVisible());
    frame(1);
    EXPECT_EQ(g_FieldMenuState.mListCursor[0], 1);
    EXPECT_FALSE(g_MenuPreview->mPlayer->mIsVisible()) << "an empty entry hides it";
    frame(g_CancelButton);
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_MAIN);
    EXPECT_EQ(g_MenuPreview->mPlayer, nullptr) << "cancel closes it";
    g_Bag[0] = kept[0];
    g_Bag[1] = kept[1];
    g_ItemDat.mClear();
}

TEST_F(FieldMenu, SaveShowsItsPopupFadesAndSwitchesOnThe121stFrame) {
    g_FieldMenuState.mMainCursor = 9;
    frame(g_DecideButton);
    ASSERT_EQ(g_FieldMenuState.mSubOpen, 1);
    frame(g_DecideButton);  // the decision: kind 3, save
    ASSERT_EQ(g_FieldMenuState.mCountdown, 90);
    EXPECT_GT(g_EffectMessageCount, 0);
    int32_t switched = -1;
    int32_t fadeStart = -1;
    for (int32_t f = 1; f <= 130 && switched < 0; ++f) {
        EXPECT_EQ(frame(g_CancelButton), 0) << "cancel must not close the menu during the countdown";
        if (fadeStart < 0 && g_FieldMenuState.mPending != 3) fadeStart = f;
        if (gGetPendingTaskId() == 23) switched = f;
    }
    EXPECT_EQ(fadeStart, 90);
    EXPECT_EQ(switched, 121);
}

// Without the save screens' tasks in the table, the system window's save
// and delete-save entries are shaded and refused: no popup, no fade, no
// switch, and the menu goes on.
TEST_F(FieldMenu, WithoutTheSaveScreensTheSaveAndDeleteEntriesAreRefused) {
    gResetTasks();
    std::vector<int32_t> sounds;
    static std::vector<int32_t>* s_Sounds = nullptr;
    s_Sounds = &sounds;
    gSetSePlayedHook([](int32_t n) { s_Sounds->push_back(n); });
    for (int32_t entry : {0, 1}) {
        g_FieldMenuState = {};
        gFieldMenuReset(0);
        g_FieldMenuState.mMainCursor = 9;
        frame(g_DecideButton);
        ASSERT_EQ(g_FieldMenuState.mSubOpen, 1);
        EXPECT_EQ(g_FieldMenuState.mSubEnabled[entry], 0) << entry;
        g_FieldMenuState.mSubCursor2 = entry;
        sounds.clear();
        const int32_t messages = g_EffectMessageCount;
        frame(g_DecideButton);
        EXPECT_EQ(sounds, std::vector<int32_t>{4}) << entry;
        EXPECT_EQ(g_FieldMenuState.mCountdown, 0) << entry;
        EXPECT_EQ(g_EffectMessageCount, messages) << entry;
        for (int32_t f = 0; f < 130; ++f) frame();
        EXPECT_EQ(gGetPendingTaskId(), -1) << entry;
        EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_MAIN) << entry;
        // Cancel closes the window and then the menu, as ever.
        frame(g_CancelButton);
        EXPECT_EQ(frame(g_CancelButton), 1) << entry;
    }
    gSetSePlayedHook(nullptr);
    s_Sounds = nullptr;
}

}  // namespace
