// The sliding slot list of the save menu task drawn under the X server
// through the program's interface hooks: panels, title plate, bars, icons
// and arrows at chosen pixels; only the page's rows drawn; rows that slid
// into the page after a scroll. The game gives the view no caller, so a
// harness fills and draws it.

#include <memory>

#include "game/add/task/savetask/save_task_list.h"
#include "game/add/task/savetask/save_util_task.h"
#include "tests/game/add/task/save_list_gpu_fixture.h"

namespace save_task_list_gpu_test {

using namespace save_list_gpu;

class SaveTaskListGpu : public SaveListGpuTest {
protected:
    void SetUp() override {
        if (!startLists(130)) return;
        view = std::make_unique<clsSaveTaskListView>();
    }
    void TearDown() override {
        view.reset();
        stopLists();
    }

    // Five rows as the load list fills them: saves in rows 0, 2 and 3
    // (icon 3), row 1 empty; the cursor on row 1.
    void fill() {
        stcSaveDescription record = {};
        record.mIcon = 3;
        record.mChapter = 1;
        view->mSetUpRows();
        view->mCount = 5;
        for (int32_t row = 0; row < 5; ++row) view->mFillRow(row, row, row == 1 ? nullptr : &record, 0);
        view->mSetCursor(1, 0);
    }

    std::unique_ptr<clsSaveTaskListView> view;
};

// Rows are 130 high, 120 apart from y 106, centred at x 480: row i's bar
// spans x 180-780 from y 106 + 120 i, its icon 160 x 88 at (259, 126 + 120 i).
TEST_F(SaveTaskListGpu, ThePageShowsPanelsBarsIconsAndArrows) {
    fill();
    const Rgb background = {64, 64, 64};
    const Rgb arrow = ArrowOverBackground();
    const auto drawn = frame([&] { view->mDraw(); });
    expectPoints(drawn, {
                            {"left panel", 50, 530, ToRgb(kPanel)},
                            {"right panel, mirrored", 910, 530, ToRgb(kPanel)},
                            {"title plate", 480, 30, ToRgb(kPlate)},
                            {"row 0 bar", 700, 130, ToRgb(kRowBar)},
                            {"cursor bar on row 1", 700, 250, ToRgb(kCursorBar)},
                            {"row 2 bar", 700, 400, ToRgb(kRowBar)},
                            {"row 0 icon", 300, 170, ToRgb(kSlotIcon)},
                            {"empty row 1: the chosen icon dimmed", 300, 290, Half(ToRgb(kOptionIcon))},
                            {"row 2 icon", 300, 410, ToRgb(kSlotIcon)},
                            {"row 3 lies below the page and is not drawn", 300, 520, background},
                            {"down arrow below the last bar", 480, 480, arrow},
                            {"no up arrow on the first page", 480, 100, background},
                        });
}

// After the page scrolls by one and the rows have slid (eight updates),
// row 1 is the first row of the page and row 3 the last.
TEST_F(SaveTaskListGpu, RowsSlideIntoTheScrolledPage) {
    fill();
    view->mTop = 1;
    for (int i = 0; i < 8; ++i) view->mUpdate();
    const Rgb background = {64, 64, 64};
    const auto drawn = frame([&] { view->mDraw(); });
    expectPoints(drawn, {
                            {"cursor bar on row 1, now first", 700, 130, ToRgb(kCursorBar)},
                            {"row 1's dimmed icon", 300, 170, Half(ToRgb(kOptionIcon))},
                            {"row 3 bar, now last", 700, 400, ToRgb(kRowBar)},
                            {"row 3 icon", 300, 410, ToRgb(kSlotIcon)},
                            {"row 0 left the page", 300, 60, background},
                        });
}

}  // namespace save_task_list_gpu_test
