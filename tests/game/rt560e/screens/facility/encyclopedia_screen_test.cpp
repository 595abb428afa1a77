// The encyclopedia (task 46) run by the task framework as the game reaches
// it: a talk script's screen change to facility screen 230, then the top
// menu, the item book's levels, the record pages with their slide and wrap,
// the refused entry, and cancel through event script 10 back to the base.

#include <gtest/gtest.h>


#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/screens/facility/facility_task_fixture.h"

namespace encyclopedia_screen_test {

constexpr int32_t kDecide = 8, kCancel = 7, kDown = 1, kNextPage = 13, kPreviousPage = 10;

class EncyclopediaScreen : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        RegisterTask(TASK_ENCYCLOPEDIA, gEncyclopediaTask);
        RegisterTask(TASK_BASE_FIELD, [](int32_t first) {
            ++baseFrames;
            if (first == 0 && startFacility) gStartScript(20, nullptr);
        });
        baseFrames = 0;
        startFacility = true;
        // The base's talk script opens facility screen 230; event script 10,
        // which a facility starts when it is left, goes back to the base (55).
        LoadScripts({{20, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(230)}).End().Bytes()},
                     {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
        gRebuildEncyclopedia(1);
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }
    // From the base to the encyclopedia's top menu.
    static void Open() {
        ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
        Frame();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_ENCYCLOPEDIA) << "screen 230 is the encyclopedia";
        Frame();
        ASSERT_EQ(g_Encyclopedia.mState, 1) << "the first frame prepares the books and shows the top menu";
    }
    static inline int32_t baseFrames = 0;
    static inline bool startFacility = true;
};

TEST_F(EncyclopediaScreen, TheBasesScreenChangeOpensItAndCancelLeavesThroughScriptTen) {
    Open();
    Press(kDecide);
    EXPECT_EQ(g_Encyclopedia.mState, 2) << "entry 0 is the item book";
    EXPECT_EQ(g_Encyclopedia.mDepth, 1);
    Press(kDecide);
    EXPECT_EQ(g_Encyclopedia.mDepth, 2) << "a group opens its categories";
    Press(kCancel);
    Press(kCancel);
    EXPECT_EQ(g_Encyclopedia.mDepth, 0);
    Frame();
    EXPECT_EQ(g_Encyclopedia.mState, 1) << "depth 0 goes back to the top menu";
    startFacility = false;
    Press(kCancel);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "script 10's screen change leaves the encyclopedia";
}

// Entry 7 is refused and stays on the menu; entry 1 opens the record pages,
// whose page turn slides over two phases of seven frames and wraps.
TEST_F(EncyclopediaScreen, TheRecordPagesSlideAndWrap) {
    Open();
    for (int32_t i = 0; i < 7; ++i) Press(kDown);
    Press(kDecide);
    EXPECT_EQ(g_Encyclopedia.mState, 1) << "entry 7 is refused";
    for (int32_t i = 0; i < 3; ++i) Press(kDown);  // 8, then around to 0 and 1
    Press(kDecide);
    ASSERT_EQ(g_Encyclopedia.mState, 3);
    EXPECT_EQ(g_Encyclopedia.mCursor[1], 0) << "page 1 first";
    Press(kNextPage);
    EXPECT_EQ(g_Encyclopedia.mState, 11);
    EXPECT_EQ(g_Encyclopedia.mCursor[1], 1);
    int32_t frames = 0;
    while (g_Encyclopedia.mState == 11 && frames < 30) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 14) << "two phases of seven frames";
    EXPECT_EQ(g_Encyclopedia.mState, 3);
    Press(kPreviousPage);
    for (int32_t i = 0; i < 14; ++i) Frame();
    Press(kPreviousPage);
    EXPECT_EQ(g_Encyclopedia.mCursor[1], 6) << "previous from the first page is the last";
    for (int32_t i = 0; i < 14; ++i) Frame();
    Press(kCancel);
    EXPECT_EQ(g_Encyclopedia.mState, 1);
}

// Every entry to the encyclopedia counts the marks afresh.
TEST_F(EncyclopediaScreen, EachEntryPreparesTheBooks) {
    g_Encyclopedia.mItemTotal.mPointsRatio = 0.25f;
    Open();
    EXPECT_EQ(g_Encyclopedia.mItemTotal.mPointsRatio, 1.0f) << "an empty book is covered";
}

}  // namespace encyclopedia_screen_test
