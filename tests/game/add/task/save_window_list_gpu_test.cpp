// The slot list window drawn under the X server through the program's
// interface hooks: side panels, title plate, cursor bars, row icons and the
// down arrow at chosen pixels, and nothing at all while the list holds no
// window form.

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/save_window_list.h"
#include "tests/game/add/task/save_list_gpu_fixture.h"
#include "tests/game/add/task/slot_list_fixture.h"

namespace save_window_list_gpu_test {

using namespace save_list_gpu;

class SaveListGpu : public SaveListGpuTest {
protected:
    void SetUp() override {
        if (!startLists(130)) return;
        g_WindowForms = pool.get();
        gInitWindowForms(g_WindowForms);
    }
    void TearDown() override {
        list.mClose();
        g_WindowForms = nullptr;
        stopLists();
    }

    // The list as the load screen opens it over five slots: the autosave
    // (icon 3), slot 1 empty, the rest filled; the cursor on row 1.
    void open(int32_t count = 5) {
        slot_list_test::OpenSlotList(list, records, count, kSaveListModeLoad);
        for (stcSaveListData& record : records) {
            record.mHeader.mSaveIcon = 3;
            record.mHeader.mChapter = 1;
        }
        records[0].mHeader.mAutoSave = 1;
        records[1].mStatus = 1;
        list.mSetCursor(1);
    }

    std::unique_ptr<stcWindowFormArray> pool = std::make_unique<stcWindowFormArray>();
    stcSaveListData records[5] = {};
    clsSaveWindowList list;
};

TEST_F(SaveListGpu, PanelsBarsIconsAndArrowShowOnlyWhileTheListHoldsAForm) {
    open();
    ASSERT_NE(list.mForm, nullptr);
    const Rgb background = {64, 64, 64};
    // The arrow at alpha 124 over the background, 3 pixels above its place.
    const Rgb arrow = ArrowOverBackground();
    const Point points[] = {
        {"left panel below the rows", 50, 530, ToRgb(kPanel)},
        {"right panel, mirrored", 910, 530, ToRgb(kPanel)},
        {"title plate", 480, 30, ToRgb(kPlate)},
        {"row 0 bar", 500, 200, ToRgb(kRowBar)},
        {"cursor bar on row 1", 500, 330, ToRgb(kCursorBar)},
        {"row 2 bar", 560, 470, ToRgb(kRowBar)},
        {"autosave icon on row 0", 150, 170, ToRgb(kSlotIcon)},
        {"empty slot: the chosen icon dimmed", 150, 310, Half(ToRgb(kOptionIcon))},
        {"slot 2 icon", 150, 450, ToRgb(kSlotIcon)},
        {"down arrow", 480, 463, arrow},
        {"no up arrow on the first page", 480, 100, background},
    };
    const auto drawn = frame([&] { list.mDraw(); });
    for (const Point& p : points) {
        const Rgb got = at(drawn, p.x, p.y);
        EXPECT_NEAR(got.r, p.colour.r, 8) << p.what;
        EXPECT_NEAR(got.g, p.colour.g, 8) << p.what;
        EXPECT_NEAR(got.b, p.colour.b, 8) << p.what;
    }
    // The form's closing does not change the picture; losing the form does.
    list.mFadeOut(1, 0, 4);
    for (int i = 0; i < 6; ++i) gUpdateWindowForms(g_WindowForms);
    EXPECT_EQ(list.mForm->mState, kWindowFormClosed);
    const auto closed = frame([&] { list.mDraw(); });
    const Rgb left = at(closed, 50, 530);
    EXPECT_NEAR(left.g, ToRgb(kPanel).g, 8);
    list.mClose();
    const auto gone = frame([&] { list.mDraw(); });
    for (const Point& p : points) {
        const Rgb got = at(gone, p.x, p.y);
        EXPECT_NEAR(got.r, background.r, 8) << p.what << " without a form";
        EXPECT_NEAR(got.g, background.g, 8) << p.what << " without a form";
        EXPECT_NEAR(got.b, background.b, 8) << p.what << " without a form";
    }
}

// An empty list shows one cursor bar and the placeholder icon; neither an
// empty list nor a one-item list shows arrows.
TEST_F(SaveListGpu, EmptyAndSingleItemListsShowNoArrows) {
    const Rgb background = {64, 64, 64};
    struct Case {
        int32_t count;
        Rgb row0Bar, row1Bar, row0Icon;
    };
    const Case cases[] = {
        {0, ToRgb(kCursorBar), background, ToRgb(kPlaceholderIcon)},
        {1, ToRgb(kCursorBar), background, ToRgb(kSlotIcon)},
    };
    for (const Case& c : cases) {
        open(c.count);
        const auto drawn = frame([&] { list.mDraw(); });
        const Point points[] = {
            {"row 0 bar", 500, 200, c.row0Bar},
            {"row 1 bar", 500, 330, c.row1Bar},
            {"row 0 icon", 150, 170, c.row0Icon},
            {"no down arrow", 480, 463, background},
        };
        for (const Point& p : points) {
            const Rgb got = at(drawn, p.x, p.y);
            EXPECT_NEAR(got.r, p.colour.r, 8) << p.what << " of " << c.count;
            EXPECT_NEAR(got.g, p.colour.g, 8) << p.what << " of " << c.count;
            EXPECT_NEAR(got.b, p.colour.b, 8) << p.what << " of " << c.count;
        }
        list.mClose();
    }
}

// The save screen as its task draws it once the scan is done: the black
// background under the whole screen, the side panels, the cursor bar on the
// first row (no recent slot), the other rows' bars and an empty slot's
// dimmed icon.
TEST_F(SaveListGpu, TheSaveScreenDrawsItsListOverBlack) {
    gCreateSaveTask();
    for (int i = 0; i < 5000 && g_SaveTask->mCurrentPhase != 1; ++i) {
        gStepSaveTask();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(g_SaveTask->mCurrentPhase, 1);
    gStepSaveTask();
    const Rgb black = {0, 0, 0};
    const Point points[] = {
        {"black between the title plate and the rows", 480, 100, black},
        {"black right of the rows", 700, 300, black},
        {"left panel", 50, 530, ToRgb(kPanel)},
        {"cursor bar on row 0", 500, 200, ToRgb(kCursorBar)},
        {"row 1 bar", 500, 330, ToRgb(kRowBar)},
        {"empty slot: the chosen icon dimmed", 150, 170, Half(ToRgb(kOptionIcon))},
    };
    const auto drawn = frame([&] { gDrawSaveTask(); });
    gEndSaveTask(0);
    for (const Point& p : points) {
        const Rgb got = at(drawn, p.x, p.y);
        EXPECT_NEAR(got.r, p.colour.r, 8) << p.what;
        EXPECT_NEAR(got.g, p.colour.g, 8) << p.what;
        EXPECT_NEAR(got.b, p.colour.b, 8) << p.what;
    }
}

}  // namespace save_window_list_gpu_test
