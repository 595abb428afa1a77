// The sliding slot list of the save menu task drawn under the X server
// through the program's interface hooks: panels, title plate, bars, icons
// and arrows at chosen pixels; only the page's rows drawn; rows that slid
// into the page after a scroll. The game gives the view no caller, so a
// harness fills and draws it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/add/pc/interface_hooks.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/add/task/savetask/save_task_list.h"
#include "game/add/task/savetask/save_util_task.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "tests/game/wrap/tisk/device_texture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace save_task_list_gpu_test {

using tisk_test::Rgb;

constexpr uint32_t kPanel = 0xFF20A040;
constexpr uint32_t kPlate = 0xFFC08020;
constexpr uint32_t kArrowDown = 0xFFE0E0E0;
constexpr uint32_t kArrowUp = 0xFF00E0E0;
constexpr uint32_t kCursorBar = 0xFFD02020;
constexpr uint32_t kRowBar = 0xFF2020D0;
constexpr uint32_t kSlotIcon = 0xFFF0F000;
constexpr uint32_t kOptionIcon = 0xFF00F0F0;
Rgb ToRgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }
Rgb Half(Rgb c) { return {c.r / 2, c.g / 2, c.b / 2}; }

class SaveTaskListGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        previousRegistry = g_ResourceRegistry;
        g_ResourceRegistry = &registry;
        registry.mSetTexture(26, strip({kPanel, kPlate, kArrowDown, kArrowUp}));
        registry.mSetTexture(31, strip({kCursorBar, kRowBar}));
        registry.mSetIcon(3, image(320, 176, kSlotIcon));
        registry.mSetIcon(5, image(320, 176, kOptionIcon));
        gInstallInterfaceHooks();
        gSetTextFont(nullptr);
        parts = {
            {10792, 0, 0, 16, 16, 115, 544},  {10795, 16, 0, 16, 16, 246, 50}, {10796, 32, 0, 16, 16, 78, 21},
            {10797, 48, 0, 16, 16, 78, 21},   {10815, 0, 0, 16, 16, 600, 130}, {10816, 16, 0, 16, 16, 600, 130},
        };
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        gSetOption(21, 5);
        g_PlayTime.mTotalFrames = 0;
        view = std::make_unique<clsSaveTaskListView>();
    }
    void TearDown() override {
        view.reset();
        gBindTextureInfoTable(nullptr, 0);
        gRemoveInterfaceHooks();
        g_ResourceRegistry = previousRegistry;
        textures.clear();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    clsTovTexture* upload(int w, int h, const std::vector<uint32_t>& argb) {
        return tisk_test::MakeDeviceTexture(textures, w, h, argb, "SaveTaskList");
    }
    clsTovTexture* image(int w, int h, uint32_t colour) { return upload(w, h, std::vector<uint32_t>(size_t(w) * h, colour)); }
    clsTovTexture* strip(const std::vector<uint32_t>& colours) {
        std::vector<uint32_t> texels(64 * 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 64; ++x) texels[size_t(y) * 64 + x] = colours[std::min<size_t>(x / 16, colours.size() - 1)];
        }
        return upload(64, 16, texels);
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

    struct Point {
        const char* what;
        int x, y;
        Rgb colour;
    };
    void expectPoints(const std::vector<std::array<float, 4>>& drawn, const std::vector<Point>& points) {
        for (const Point& p : points) {
            const Rgb got = at(drawn, p.x, p.y);
            EXPECT_NEAR(got.r, p.colour.r, 8) << p.what;
            EXPECT_NEAR(got.g, p.colour.g, 8) << p.what;
            EXPECT_NEAR(got.b, p.colour.b, 8) << p.what;
        }
    }

    clsResourceRegistry registry;
    clsResourceRegistry* previousRegistry = nullptr;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
    std::unique_ptr<clsSaveTaskListView> view;
};

// Rows are 130 high, 120 apart from y 106, centred at x 480: row i's bar
// spans x 180-780 from y 106 + 120 i, its icon 160 x 88 at (259, 126 + 120 i).
TEST_F(SaveTaskListGpu, ThePageShowsPanelsBarsIconsAndArrows) {
    fill();
    const Rgb background = {64, 64, 64};
    const Rgb arrow = {(ToRgb(kArrowDown).r * 124 + 64 * 4) / 128, (ToRgb(kArrowDown).g * 124 + 64 * 4) / 128,
                       (ToRgb(kArrowDown).b * 124 + 64 * 4) / 128};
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
