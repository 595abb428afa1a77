/*
 * Checks how the system object lists a monitor's display modes, picks among them, and turns window
 * modes into size requests. The first fixture publishes the object in g_WinTargetSystem and works
 * on a monitor table, without a window. The second adds a made-up window handle and calls the
 * window procedure directly on the test's thread. The third creates a real window with its own
 * thread and reads the posted requests back through a message hook. The monitor table and the g_
 * variables are global, so each fixture's teardown has to put back what it set.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/system/win_target_system.h"
#include "platform/window/display.h"
#include "tests/fixtures/wait.h"

namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;
using Zant::Core::System::DisplayModeSize;
using Zant::Core::System::MsgBufferSize;
using Zant::Core::System::MsgScreenMode;
using Zant::Core::System::MsgTargetSize;
using Zant::Core::System::PackSizeParam;
using Zant::Core::System::Rect;

namespace {

using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;

// Keeps the order of the modes but drops their other fields, so comparisons show sizes and
// sequence alone.
Sizes SizesOf(const Zant::Core::CEngineVector<DisplayModeSize>& modes) {
    Sizes sizes;
    for (const DisplayModeSize& mode : modes) sizes.emplace_back(mode.width, mode.height);
    return sizes;
}

// The work area starts equal to the monitor rectangle, and each mode gets the same last two
// fields, 32 and 60. A test that needs a different work area or modes of equal size fills those in
// itself afterwards.
win::MonitorDescription Monitor(const char* device, win::Rect rect, const Sizes& sizes, bool primary = false) {
    win::MonitorDescription monitor{device, rect, rect, primary, {}};
    for (const auto& [width, height] : sizes) monitor.modes.push_back({width, height, 32, 60});
    return monitor;
}

// The system object over a table of monitors, without a window.
class DisplayModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = new CWinTargetSystem(win::GetModuleHandle());
        // WndProc is static and gets no object as an argument, so the object under test has to be
        // published here.
        g_WinTargetSystem = system;
    }
    void TearDown() override {
        // Deleting comes first because with a real window it joins the window thread; the global
        // is cleared only after that.
        delete system;
        g_WinTargetSystem = nullptr;
        // The table outlives the fixture, so it is emptied to keep one test's monitors out of the
        // next.
        win::SetMonitorTable({});
    }
    // Takes the monitor at that point as the window's monitor.
    void selectMonitorAt(int32_t x, int32_t y) { system->updateMonitorFromRect(Rect{x, y, x + 1, y + 1}); }

    // Owned by the fixture. It stays null when a derived SetUp skips before calling the base one.
    CWinTargetSystem* system = nullptr;
};

TEST_F(DisplayModesTest, KeepsDistinctSizesOfAtLeast640x360InEnumerationOrder) {
    win::MonitorDescription main = Monitor("MAIN", {0, 0, 1920, 1080}, {}, true);
    // 639 x 480 fails on width alone and 640 x 359 on height alone, while 640 x 360 just passes.
    // The second 1920 x 1080 and the second 1280 x 720 differ only in their last fields, so they
    // count as duplicates. 800 x 600 after 640 x 360 shows that this list is not sorted.
    main.modes = {{1920, 1080, 32, 60}, {639, 480, 32, 60}, {1280, 720, 32, 60}, {1920, 1080, 32, 144},
                  {640, 359, 32, 60},   {640, 360, 32, 60}, {1280, 720, 16, 60}, {800, 600, 32, 60}};
    win::SetMonitorTable({main});
    selectMonitorAt(10, 10);

    EXPECT_EQ(SizesOf(system->displayModes), (Sizes{{1920, 1080}, {1280, 720}, {640, 360}, {800, 600}}));
    EXPECT_STREQ(system->monitorInfo.device, "MAIN");
    EXPECT_EQ(system->monitorInfo.size, win::kMonitorInfoExSize);
    EXPECT_EQ(system->monitorInfo.monitor.right, 1920);
    EXPECT_EQ(system->monitorInfo.flags, win::kMonitorInfoPrimary);
}

TEST_F(DisplayModesTest, RebuildsTheListOnlyWhenTheMonitorRecordChanges) {
    const win::MonitorDescription main = Monitor("MAIN", {0, 0, 1920, 1080}, {{1920, 1080}}, true);
    win::MonitorDescription side = Monitor("SIDE", {1920, 0, 3200, 1024}, {{1280, 1024}, {1024, 768}});
    win::SetMonitorTable({main, side});
    // x = 2000 lies in SIDE, which spans 1920 to 3200.
    selectMonitorAt(2000, 10);
    EXPECT_STREQ(system->monitorInfo.device, "SIDE");
    EXPECT_EQ(SizesOf(system->displayModes), (Sizes{{1280, 1024}, {1024, 768}}));

    // Same record, other modes: nothing is rebuilt.
    side.modes.push_back({800, 600, 32, 60});
    win::SetMonitorTable({main, side});
    selectMonitorAt(2000, 10);
    EXPECT_EQ(SizesOf(system->displayModes), (Sizes{{1280, 1024}, {1024, 768}}));

    // A changed work area is another record.
    side.work.bottom = 984;
    win::SetMonitorTable({main, side});
    selectMonitorAt(2000, 10);
    // 800 x 600 was added to the table one step earlier but shows up only now, which proves that
    // the changed record caused the rebuild.
    EXPECT_EQ(SizesOf(system->displayModes), (Sizes{{1280, 1024}, {1024, 768}, {800, 600}}));

    selectMonitorAt(10, 10);
    EXPECT_STREQ(system->monitorInfo.device, "MAIN");
    EXPECT_EQ(SizesOf(system->displayModes), (Sizes{{1920, 1080}}));
}

// 640 x 359 is one row short and 639 x 360 one column short. The monitor record is still filled
// in, so an empty mode list does not mean that no monitor was found.
TEST_F(DisplayModesTest, MonitorWithOnlySmallModesGivesNoModes) {
    win::SetMonitorTable({Monitor("TINY", {0, 0, 800, 600}, {{640, 359}, {639, 360}, {320, 240}}, true)});
    selectMonitorAt(0, 0);
    EXPECT_STREQ(system->monitorInfo.device, "TINY");
    EXPECT_TRUE(system->displayModes.empty());
    EXPECT_TRUE(system->getDisplayModes(0, 0, false, false).empty());
}

TEST_F(DisplayModesTest, SelectableModesPassTheAspectAndFitTestsInSizeOrder) {
    // |9w - 16h|: 657x368 is 25 off 16:9, 648x363 24, 1366x768 6, 1360x768 48.
    win::SetMonitorTable({Monitor("MAIN", {0, 0, 1920, 1080},
                                  {{2560, 1440}, {1920, 1080}, {1366, 768}, {1360, 768}, {1280, 1024}, {1280, 720},
                                   {1024, 768}, {1600, 900}, {1280, 800}, {657, 368}, {648, 363}},
                                  true)});
    selectMonitorAt(0, 0);
    // Set by hand, as no window has reported its largest size here. With these limits 1600 x 900
    // is the largest 16:9 mode that fits the client, while 1920 x 1080 still fits the monitor and
    // 2560 x 1440 fits neither.
    system->maxClientWidth = 1600;
    system->maxClientHeight = 900;

    struct Case {
        uint32_t aspectWidth, aspectHeight;
        bool fitMonitor, fitClient;
        Sizes expected;
    };
    // Sorted by width first, then by height, not by area: 1280 x 1024 comes before 1360 x 768
    // although it has more pixels.
    const Sizes all{{648, 363},  {657, 368},  {1024, 768}, {1280, 720},  {1280, 800},  {1280, 1024},
                    {1360, 768}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};
    // A zero in either aspect number turns off the aspect test and both fit flags. With 16:9 the
    // limit falls between 648 x 363, which is 24 off and stays, and 657 x 368, which is 25 off and
    // goes.
    const Case cases[] = {
        {0, 0, true, true, all},  // no aspect: no fit tests either
        {0, 9, true, true, all},
        {16, 0, false, false, all},
        {16, 9, false, false, {{648, 363}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}}},
        {16, 9, true, false, {{648, 363}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}}},
        {16, 9, false, true, {{648, 363}, {1280, 720}, {1366, 768}, {1600, 900}}},
        {4, 3, false, false, {{1024, 768}}},
        {16, 10, true, true, {{1280, 800}}},
    };
    for (const Case& c : cases) {
        const auto& modes =
            system->getDisplayModes(c.aspectWidth, c.aspectHeight, c.fitMonitor, c.fitClient);
        // The result is a reference to a member that each call refills, so a caller must use or
        // copy it before asking again.
        EXPECT_EQ(&modes, &system->selectableModes);
        EXPECT_EQ(SizesOf(modes), c.expected)
            << c.aspectWidth << ":" << c.aspectHeight << " monitor " << c.fitMonitor << " client " << c.fitClient;
    }
}

TEST_F(DisplayModesTest, SelectableModesAreTheThirtyLargest) {
    Sizes sizes;
    // (1040 - 700) / 10 + 1 = 35 sizes. All of them pass the 640 x 360 minimum, so the cut to
    // thirty is made by getDisplayModes and not while the list is built.
    for (uint32_t width = 1040; width >= 700; width -= 10) sizes.emplace_back(width, 400);  // 35 modes, descending
    win::SetMonitorTable({Monitor("MAIN", {0, 0, 1920, 1080}, sizes, true)});
    selectMonitorAt(0, 0);
    ASSERT_EQ(system->displayModes.size(), 35u);

    // A zero aspect lets these wide, low modes through, leaving the count as the only limit.
    const Sizes modes = SizesOf(system->getDisplayModes(0, 0, false, false));
    ASSERT_EQ(modes.size(), 30u);
    // The five smallest, 700 to 740, are dropped, and the rest are in ascending order although
    // they were listed descending.
    EXPECT_EQ(modes.front(), std::make_pair(750u, 400u));
    EXPECT_EQ(modes.back(), std::make_pair(1040u, 400u));
}

TEST_F(DisplayModesTest, FindDisplayModeWithoutAWindowLeavesItsOutputs) {
    win::SetMonitorTable({Monitor("MAIN", {0, 0, 1920, 1080}, {{1920, 1080}}, true)});
    // 7 is neither a mode size nor zero, so an output that was written to would show. With a
    // window but no fitting mode the outputs become zero instead.
    uint32_t width = 7, height = 7;
    EXPECT_FALSE(system->findDisplayMode(width, height, 1920, 1080));
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(height, 7u);
    EXPECT_FALSE(system->isOutsideMonitor());
}

// The window-procedure cases run on this thread with a handle that stands
// for the game window: only its identity matters to them.
win::WindowHandle const kGameWindow = reinterpret_cast<win::WindowHandle>(uintptr_t{0x5A00});
win::WindowHandle const kOtherWindow = reinterpret_cast<win::WindowHandle>(uintptr_t{0x5B00});

// The window procedure edits the rectangle through the pointer in lParam. Taking it by value gives
// each call its own copy, so the caller's proposed rectangle stays as it was.
win::Rect Sizing(win::WindowHandle window, uintptr_t edge, win::Rect rect) {
    CWinTargetSystem::WndProc(window, win::kWmSizing, edge, reinterpret_cast<intptr_t>(&rect));
    return rect;
}

// Gives the system a handle and an aspect without creating a window, so messages can be sent by
// plain calls and no second thread is involved.
class WindowProcedureTest : public DisplayModesTest {
protected:
    void SetUp() override {
        DisplayModesTest::SetUp();
        system->hWnd = kGameWindow;
        // The aspect is height over width. 9 / 16 = 0.5625 is exact in a float, so the expected
        // edges carry no rounding error from it.
        g_WindowAspect = 9.0f / 16.0f;
    }
    void TearDown() override {
        // Cleared before the base teardown deletes the system, since the handle names no real
        // window.
        system->hWnd = nullptr;
        g_WindowAspect = 0.0f;
        DisplayModesTest::TearDown();
    }
};

TEST_F(WindowProcedureTest, SizingKeepsTheClientAspectForEveryEdge) {
    struct Case {
        uintptr_t edge;
        win::Rect proposed;
        win::Rect expected;
    };
    // The side that follows moves by the new length minus the old, cut to an integer. For the
    // first case 450 / 0.5625 - 640 = 160, so right goes from 740 to 900. The cut is toward zero
    // for shrinking too: -462.2 becomes -462 and gives 278, where rounding down would give 277.
    const Case cases[] = {
        // Top and bottom: the right edge follows (450 / 0.5625 = 800).
        {win::kWmszBottom, {100, 100, 740, 550}, {100, 100, 900, 550}},
        {win::kWmszTop, {100, 10, 740, 460}, {100, 10, 900, 460}},
        // 100 / 0.5625 - 640 = -462.2, truncated toward zero.
        {win::kWmszBottom, {100, 100, 740, 200}, {100, 100, 278, 200}},
        // Sides and bottom corners: the bottom edge follows (801 * 0.5625 - 360 = 90.6).
        {win::kWmszRight, {100, 100, 901, 460}, {100, 100, 901, 550}},
        {win::kWmszLeft, {0, 100, 801, 460}, {0, 100, 801, 550}},
        {win::kWmszBottomRight, {100, 100, 900, 460}, {100, 100, 900, 550}},
        // 500 * 0.5625 - 360 = -78.75.
        {win::kWmszBottomLeft, {100, 100, 600, 460}, {100, 100, 600, 382}},
        // Top corners: the top edge follows.
        {win::kWmszTopLeft, {100, 100, 900, 460}, {100, 10, 900, 460}},
        {win::kWmszTopRight, {100, 100, 900, 460}, {100, 10, 900, 460}},
    };
    for (const Case& c : cases) {
        const win::Rect result = Sizing(kGameWindow, c.edge, c.proposed);
        EXPECT_EQ(result.left, c.expected.left) << "edge " << c.edge;
        EXPECT_EQ(result.top, c.expected.top) << "edge " << c.edge;
        EXPECT_EQ(result.right, c.expected.right) << "edge " << c.edge;
        EXPECT_EQ(result.bottom, c.expected.bottom) << "edge " << c.edge;
    }
}

TEST_F(WindowProcedureTest, SizingIsLeftAloneOutsideResizeMode2OrWithoutAnAspect) {
    const win::Rect proposed{100, 100, 740, 550};
    auto unchanged = [&](win::WindowHandle window) {
        const win::Rect result = Sizing(window, win::kWmszBottom, proposed);
        return result.left == proposed.left && result.top == proposed.top && result.right == proposed.right &&
               result.bottom == proposed.bottom;
    };
    EXPECT_TRUE(unchanged(kOtherWindow));
    // The control case: this same rectangle is changed for the game window in the default mode, so
    // the unchanged results below come from the setting under test.
    EXPECT_FALSE(unchanged(kGameWindow));

    for (uint8_t mode : {0, 1, 3}) {
        system->resizeMode = mode;
        // The cast to int matters for the message, because a uint8_t would be printed as a
        // character.
        EXPECT_TRUE(unchanged(kGameWindow)) << "resize mode " << int{mode};
    }
    // Back to the mode that does adjust the rectangle; otherwise the aspect cases below would pass
    // for the wrong reason.
    system->resizeMode = 2;

    // A window made with a zero width or height has no aspect to keep.
    for (float aspect : {0.0f, INFINITY, NAN}) {
        // With height over width, a zero height gives 0, a zero width gives infinity, and both
        // zero give NaN. Each has to be caught before it is used to work out an edge.
        g_WindowAspect = aspect;
        EXPECT_TRUE(unchanged(kGameWindow)) << "aspect " << aspect;
    }
}

TEST_F(WindowProcedureTest, MinMaxInfoGivesTheLargestClientOfAWindowedWindow) {
    win::MinMaxInfo info{};
    info.maxTrackSize = {3200, 1280};
    // In these window modes the message leaves the stored maximum at its initial zero.
    for (int32_t mode : {1, 2, 3}) {
        system->windowMode = mode;
        CWinTargetSystem::WndProc(kGameWindow, win::kWmGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
        EXPECT_EQ(system->maxClientWidth, 0) << "window mode " << mode;
    }
    system->windowMode = 0;
    // Sent with a handle other than hWnd on purpose: unlike sizing, this message is not matched
    // against the game window. On Windows it can arrive while the window is still being created,
    // before its handle is known.
    CWinTargetSystem::WndProc(kOtherWindow, win::kWmGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
    // Windows here have no frame: the client may be as large as the window.
    EXPECT_EQ(system->maxClientWidth, 3200);
    EXPECT_EQ(system->maxClientHeight, 1280);
}

// ---- With a window ----

struct PostedSize {
    uint32_t message;
    uintptr_t wParam;
    // Width in the low 16 bits, height above them: 1600 x 900 is 900 * 65536 + 1600 = 58984000.
    intptr_t lParam;
    // Compares all three fields, and lets whole vectors of requests be compared in order.
    bool operator==(const PostedSize&) const = default;
};
// GoogleTest finds this by its name and argument type, and failures then show the size as width x
// height instead of raw bytes.
void PrintTo(const PostedSize& posted, std::ostream* out) {
    *out << std::hex << "{0x" << posted.message << ", " << posted.wParam << ", " << std::dec << (posted.lParam & 0xFFFF)
         << "x" << (posted.lParam >> 16) << "}";
}
PostedSize Posted(uint32_t message, uintptr_t wParam, uint32_t width, uint32_t height) {
    return {message, wParam, PackSizeParam(width, height)};
}

// Must differ from the three request messages: the recorder tests for it first and would count
// such a request as a marker.
constexpr uint32_t kMarker = win::kWmUser + 0x77;

// Records the three display requests as the device manager's hook does.
struct RequestRecorder {
    // Guards both fields below. The hook writes them on the window's thread while the test reads
    // them on its own.
    std::mutex lock;
    std::vector<PostedSize> requests;
    int markers = 0;

    // Registered as a plain function, so the recorder comes back through the context pointer.
    // Requests and markers end here as Handled; everything else is passed on, so creation, sizing
    // and destruction still reach the window procedure.
    static CWinTargetSystem::EWinWmdCallbackReturn Call(void* context, win::WindowHandle, uint32_t message,
                                                        uintptr_t wParam, intptr_t lParam, intptr_t& result) {
        auto* self = static_cast<RequestRecorder*>(context);
        std::lock_guard<std::mutex> guard(self->lock);
        if (message == kMarker) {
            ++self->markers;
        } else if (message == MsgScreenMode || message == MsgTargetSize || message == MsgBufferSize) {
            self->requests.push_back({message, wParam, lParam});
        } else {
            return CWinTargetSystem::NotHandled;
        }
        result = 0;
        return CWinTargetSystem::Handled;
    }
};

// Two monitors: the primary one, 1366 x 768, and one beside it with no
// 16:9 mode at all.
platform::Vector<win::MonitorDescription> TwoMonitors() {
    // Side by side they span 1366 + 1280 = 2646 by 1024. MAIN also lists modes larger than itself,
    // and two near misses of 16:9: 1360 x 768 is 48 off and 657 x 368 is 25 off.
    return {Monitor("MAIN", {0, 0, 1366, 768},
                    {{1920, 1080}, {1366, 768}, {1360, 768}, {1280, 1024}, {1600, 900}, {1280, 720}, {657, 368}},
                    true),
            Monitor("SIDE", {1366, 0, 2646, 1024}, {{1280, 1024}, {1024, 768}})};
}

class WindowedSystemTest : public DisplayModesTest {
protected:
    void SetUp() override {
        // Skipping before the base SetUp leaves system null, which TearDown relies on to know that
        // there is nothing to undo.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
        DisplayModesTest::SetUp();
        g_QuitRequested.store(false);
        // The monitors, the hook and the position must be in place before createWindow: the
        // largest client size is recorded while the window is made, and the window appears at
        // windowX, windowY.
        win::SetMonitorTable(TwoMonitors());
        system->addMessageHook({&RequestRecorder::Call, &recorder});
        system->windowX = 40;
        system->windowY = 50;
        system->createWindow(nullptr, 320, 180, "Display Modes Test", 0, 0);
        ASSERT_NE(system->hWnd, nullptr);
    }
    void TearDown() override {
        if (!system) return;
        // Posted rather than called directly, because the window belongs to another thread. The
        // base teardown then waits for that thread to end.
        if (system->hWnd) win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
        DisplayModesTest::TearDown();  // joins the window thread
        g_QuitRequested.store(false);
    }

    // The requests posted so far, once the window thread has seen them all.
    std::vector<PostedSize> takeRequests() {
        int markers = 0;
        {
            std::lock_guard<std::mutex> guard(recorder.lock);
            markers = recorder.markers;
        }
        // Posted messages are handled in order, so once this marker has been counted, every
        // request posted before it has been recorded.
        win::PostMessage(system->hWnd, kMarker, 0, 0);
        // The predicate takes the lock anew on each poll. Holding it across the wait would block
        // the hook, and the count could not rise.
        fixtures::WaitUntil([&] {
            std::lock_guard<std::mutex> guard(recorder.lock);
            return recorder.markers > markers;
        });
        std::lock_guard<std::mutex> guard(recorder.lock);
        // Leaves the list empty, so the next call returns only what was posted since.
        return std::exchange(recorder.requests, {});
    }
    win::Rect windowRect() {
        win::Rect rect{};
        win::GetWindowRect(system->hWnd, &rect);
        return rect;
    }
    // Takes edges, not a size: 40, 50, 360, 230 is a 320 x 180 window at 40, 50.
    void expectWindowAt(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const win::Rect rect = windowRect();
        EXPECT_EQ(rect.left, left);
        EXPECT_EQ(rect.top, top);
        EXPECT_EQ(rect.right, right);
        EXPECT_EQ(rect.bottom, bottom);
    }

    // The hook keeps its address, so it must outlive the window thread. It does, because TearDown
    // joins that thread before the fixture's members are destroyed.
    RequestRecorder recorder;
};

// Depends on the default windowed mode, since the other modes do not record a maximum. The 320 x
// 180 given to createWindow plays no part.
TEST_F(WindowedSystemTest, CreatingTheWindowRecordsTheLargestClientSize) {
    // The rectangle around both monitors.
    EXPECT_EQ(system->maxClientWidth, 2646);
    EXPECT_EQ(system->maxClientHeight, 1024);
}

TEST_F(WindowedSystemTest, FindDisplayModeTakesTheEqualOrNearest16By9Mode) {
    struct Case {
        uint32_t width, height;
        bool exact;
        uint32_t foundWidth, foundHeight;
    };
    // True means an equal 16:9 mode exists; otherwise the outputs get the mode with the smallest
    // sum of width and height differences. 1300 x 740 is 20 + 20 = 40 from 1280 x 720 but 66 + 28
    // = 94 from 1366 x 768. The tolerance is wider than in getDisplayModes: 657 x 368, 25 off, is
    // rejected there and accepted here.
    const Case cases[] = {
        {1280, 720, true, 1280, 720},
        {1366, 768, true, 1366, 768},
        {1360, 768, false, 1366, 768},  // not 16:9 itself
        {1300, 740, false, 1280, 720},
        {1323, 744, false, 1366, 768},  // 67 from both: the earlier mode
        {600, 340, false, 657, 368},    // 25 off 16:9 still counts
        {4000, 3000, false, 1920, 1080},
    };
    for (const Case& c : cases) {
        uint32_t width = 7, height = 7;
        EXPECT_EQ(system->findDisplayMode(width, height, c.width, c.height), c.exact) << c.width << "x" << c.height;
        EXPECT_EQ(width, c.foundWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.foundHeight) << c.width << "x" << c.height;
    }

    // On the monitor without a 16:9 mode.
    ASSERT_TRUE(win::MoveWindow(system->hWnd, 1500, 100, 320, 180, true));
    uint32_t width = 7, height = 7;
    // SIDE does list 1280 x 1024, but an equal size does not help when it is not 16:9. The outputs
    // are set to zero, so a caller must not take them as a usable size.
    EXPECT_FALSE(system->findDisplayMode(width, height, 1280, 1024));
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
}

TEST_F(WindowedSystemTest, WindowSizeChangesPostWhatEachModeNeeds) {
    struct Case {
        const char* what;
        int32_t windowMode;
        bool fixedBufferSize;
        std::vector<PostedSize> posted;
        int32_t requestedWidth, requestedHeight;
        int32_t clientWidth, clientHeight;
    };
    // One MsgScreenMode is enough where target and buffer share a size; its wParam is 1 for full
    // screen and 0 otherwise, and the requested size takes the new value. Borderless and
    // fixed-buffer windows need two requests, because the buffer keeps the requested 1280 x 720
    // while the target follows the monitor or the new size.
    const Case cases[] = {
        {"full screen", 1, false, {Posted(MsgScreenMode, 1, 1600, 900)}, 1600, 900, 1600, 900},
        {"borderless",
         2,
         false,
         {Posted(MsgTargetSize, 0, 1366, 768), Posted(MsgBufferSize, 0, 1280, 720)},
         1280,
         720,
         1600,
         900},
        {"windowed, fixed buffer",
         0,
         true,
         {Posted(MsgTargetSize, 0, 1600, 900), Posted(MsgBufferSize, 0, 1280, 720)},
         1280,
         720,
         320,
         180},
        {"windowed", 0, false, {Posted(MsgScreenMode, 0, 1600, 900)}, 1600, 900, 320, 180},
        {"child", 3, false, {Posted(MsgScreenMode, 0, 1600, 900)}, 1600, 900, 320, 180},
    };
    for (const Case& c : cases) {
        system->windowMode = c.windowMode;
        system->fixedBufferSize = c.fixedBufferSize;
        // setWindowSize overwrites these and clientRect in some modes, so they are set again for
        // each case.
        system->requestedWidth = 1280;
        system->requestedHeight = 720;
        system->clientRect = Rect{0, 0, 320, 180};
        system->setWindowSize(1600, 900);
        EXPECT_EQ(takeRequests(), c.posted) << c.what;
        EXPECT_EQ(system->requestedWidth, c.requestedWidth) << c.what;
        EXPECT_EQ(system->requestedHeight, c.requestedHeight) << c.what;
        EXPECT_EQ(system->clientRect.right, c.clientWidth) << c.what;
        EXPECT_EQ(system->clientRect.bottom, c.clientHeight) << c.what;
    }
    EXPECT_STREQ(system->monitorInfo.device, "MAIN");  // borderless looked the monitor up
}

TEST_F(WindowedSystemTest, BorderlessCoversTheMonitorAndWindowedRestoresTheWindow) {
    system->requestedWidth = 1280;
    system->requestedHeight = 720;

    system->windowMode = 2;
    system->applyWindowRect();
    EXPECT_EQ(takeRequests(),
              (std::vector<PostedSize>{Posted(MsgTargetSize, 0, 1366, 768), Posted(MsgBufferSize, 0, 1280, 720)}));
    EXPECT_EQ(win::GetWindowLong(system->hWnd, win::kGwlStyle), win::kWsPopup | win::kWsVisible);
    expectWindowAt(0, 0, 1366, 768);
    EXPECT_STREQ(system->monitorInfo.device, "MAIN");
    // Borderless leaves the stored client size and window position alone. They are what the switch
    // back to windowed uses: 40 + 320 = 360 and 50 + 180 = 230.
    EXPECT_EQ(system->clientRect.right, 320);
    EXPECT_EQ(system->windowRect.left, 40);

    system->windowMode = 0;
    system->applyWindowRect();
    // The size comes from the stored client rectangle, not from the requested 1280 x 720.
    EXPECT_EQ(takeRequests(), (std::vector<PostedSize>{Posted(MsgScreenMode, 0, 320, 180)}));
    EXPECT_EQ(win::GetWindowLong(system->hWnd, win::kGwlStyle), win::kWsVisible | win::kWsOverlappedWindow);
    expectWindowAt(40, 50, 360, 230);
}

TEST_F(WindowedSystemTest, BorderlessTakesTheMonitorUnderTheWindow) {
    system->requestedWidth = 640;
    system->requestedHeight = 360;
    // From x = 1400 the whole window lies on SIDE, which starts at 1366. The target then takes
    // that monitor's size, while the buffer keeps the requested 640 x 360.
    ASSERT_TRUE(win::MoveWindow(system->hWnd, 1400, 30, 320, 180, true));
    system->windowMode = 2;
    system->applyWindowRect();
    EXPECT_EQ(takeRequests(),
              (std::vector<PostedSize>{Posted(MsgTargetSize, 0, 1280, 1024), Posted(MsgBufferSize, 0, 640, 360)}));
    EXPECT_STREQ(system->monitorInfo.device, "SIDE");
    expectWindowAt(1366, 0, 2646, 1024);
}

TEST_F(WindowedSystemTest, FullScreenAsksForTheNearest16By9Mode) {
    system->windowMode = 1;
    system->requestedWidth = 1300;
    system->requestedHeight = 740;
    system->applyWindowRect();
    EXPECT_EQ(takeRequests(), (std::vector<PostedSize>{Posted(MsgScreenMode, 1, 1280, 720)}));
    // Asking for full screen does not touch the windowed size and position, so they remain for a
    // later return.
    EXPECT_EQ(system->clientRect.right, 320);
    EXPECT_EQ(system->windowRect.top, 50);

    // No 16:9 mode on this monitor: the request carries no size, which the
    // device manager ignores.
    ASSERT_TRUE(win::MoveWindow(system->hWnd, 1500, 100, 320, 180, true));
    system->applyWindowRect();
    EXPECT_EQ(takeRequests(), (std::vector<PostedSize>{Posted(MsgScreenMode, 1, 0, 0)}));
}

TEST_F(WindowedSystemTest, CenteringTakesThePrimaryMonitor) {
    // Odd sizes on purpose, as they show the rounding: 683 - 160 = 523, whereas (1366 - 321) / 2
    // would give 522.
    ASSERT_TRUE(win::MoveWindow(system->hWnd, 2000, 100, 321, 181, true));
    system->refreshMonitor();
    EXPECT_STREQ(system->monitorInfo.device, "SIDE");
    EXPECT_EQ(SizesOf(system->displayModes), (Sizes{{1280, 1024}, {1024, 768}}));

    system->centerWindow();
    // 1366 / 2 - 321 / 2 and 768 / 2 - 181 / 2, in integers.
    expectWindowAt(523, 294, 844, 475);
    EXPECT_STREQ(system->monitorInfo.device, "MAIN");
    // Centering replaced SIDE's record with the primary monitor's, and the mode list was rebuilt
    // along with it.
    EXPECT_EQ(system->displayModes.size(), 7u);
    EXPECT_FALSE(system->isOutsideMonitor());

    struct Case {
        int32_t x, y, width, height;
        bool outside;
    };
    // A window that only touches the edge is still inside: 1046 + 320 = 1366 and 588 + 180 = 768.
    // One pixel more on any side makes it count as outside, even though most of it is still on the
    // monitor.
    const Case cases[] = {
        {0, 0, 1366, 768, false}, {-1, 0, 320, 180, true},    {0, -1, 320, 180, true},
        {1047, 0, 320, 180, true}, {0, 589, 320, 180, true}, {1046, 588, 320, 180, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(win::MoveWindow(system->hWnd, c.x, c.y, c.width, c.height, true));
        EXPECT_EQ(system->isOutsideMonitor(), c.outside) << c.x << ", " << c.y;
    }
}

}  // namespace
