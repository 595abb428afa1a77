/*
 * Tests monitor lookup, display modes, window style, window placement and the size limits sent
 * before a resize. Most monitor tests install a made-up table through SetMonitorTable, so their
 * numbers do not depend on the machine; an empty table brings back the real display. The window
 * tests make a real window on a WindowThread, change it from the test's thread and compare the
 * result with SDL's own flags. The monitor table outlasts a test, so it is cleared again when the
 * object that set it goes.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/display.h"
#include "tests/platform/window/window_thread.h"

namespace {

namespace pw = platform::window;
using window_test::WindowThread;

// Three monitors side by side; the primary one in the middle, the right one
// lower down, so there is an empty corner above it.
platform::Vector<pw::MonitorDescription> ThreeMonitors() {
    // Rectangles are left, top, right, bottom: first the whole monitor, then its work area, which
    // ends 40 short of the bottom on LEFT and MAIN and fills RIGHT. The empty corner runs from x
    // 1920 to 3840 and y 0 to 200. Two of MAIN's modes differ in frequency alone, so merging them
    // would show.
    return {
        {"LEFT", {-1280, 0, 0, 1024}, {-1280, 0, 0, 984}, false, {{1280, 1024, 32, 60}, {1024, 768, 16, 60}}},
        {"MAIN",
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1040},
         true,
         {{1920, 1080, 32, 60}, {1920, 1080, 32, 144}, {1280, 720, 32, 60}}},
        {"RIGHT", {1920, 200, 3840, 1280}, {1920, 200, 3840, 1280}, false, {{1920, 1080, 32, 75}}},
    };
}

// Offers a table of monitors for the life of the object.
struct ScopedMonitorTable {
    explicit ScopedMonitorTable(platform::Vector<pw::MonitorDescription> table) {
        pw::SetMonitorTable(std::move(table));
    }
    // Clears the table instead of restoring an earlier one, so these objects do not nest.
    ~ScopedMonitorTable() { pw::SetMonitorTable({}); }
};

class MonitorTable : public ::testing::Test {
protected:
    // Made anew for each test, so a test may replace the table without affecting the next.
    ScopedMonitorTable table{ThreeMonitors()};

    // Turns a handle into a name that is easy to compare. A handle that GetMonitorInfo refuses,
    // kNoMonitor among them, becomes "none".
    static std::string DeviceOf(pw::MonitorHandle monitor) {
        pw::MonitorInfo info{};
        // The device name is filled in for the extended size alone; with the basic size it would
        // stay empty.
        info.size = pw::kMonitorInfoExSize;
        return pw::GetMonitorInfo(monitor, &info) ? info.device : "none";
    }
};

TEST_F(MonitorTable, LooksUpTheMonitorByRectangleOrPoint) {
    struct Case {
        const char* what;
        pw::Rect rect;
        uint32_t flags;
        const char* device;
    };
    // A rectangle across two monitors goes to the one it covers more: from -300 to 100 is 300 wide
    // on LEFT and 100 on MAIN, and from -100 to 300 is the reverse. The flags count when the
    // rectangle touches no monitor.
    const Case cases[] = {
        {"inside", {100, 100, 500, 400}, pw::kMonitorDefaultToNull, "MAIN"},
        {"mostly left", {-300, 10, 100, 200}, pw::kMonitorDefaultToNull, "LEFT"},
        {"mostly main", {-100, 10, 300, 200}, pw::kMonitorDefaultToNull, "MAIN"},
        {"empty, as its corner", {2000, 300, 2000, 300}, pw::kMonitorDefaultToNull, "RIGHT"},
        {"nowhere, null", {2500, 0, 2600, 50}, pw::kMonitorDefaultToNull, "none"},
        {"nowhere, primary", {2500, 0, 2600, 50}, pw::kMonitorDefaultToPrimary, "MAIN"},
        // 150 below the corner to RIGHT, 580 across to MAIN.
        {"nowhere, nearest", {2500, 0, 2600, 50}, pw::kMonitorDefaultToNearest, "RIGHT"},
        {"far below, nearest", {-900, 5000, -800, 5100}, pw::kMonitorDefaultToNearest, "LEFT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceOf(pw::MonitorFromRect(c.rect, c.flags)), c.device) << c.what;
    }
    EXPECT_EQ(DeviceOf(pw::MonitorFromPoint(0, 0, pw::kMonitorDefaultToNull)), "MAIN");
    // A monitor owns its left edge but not its right one: x = 0 is MAIN, and x = -1 is the last
    // column of LEFT.
    EXPECT_EQ(DeviceOf(pw::MonitorFromPoint(-1, 0, pw::kMonitorDefaultToNull)), "LEFT");
    EXPECT_EQ(DeviceOf(pw::MonitorFromPoint(1960, 195, pw::kMonitorDefaultToNull)), "none");
    // 5 above RIGHT, 40 beside MAIN.
    EXPECT_EQ(DeviceOf(pw::MonitorFromPoint(1960, 195, pw::kMonitorDefaultToNearest)), "RIGHT");
    // A handle that is no window gives what the flags ask for.
    EXPECT_EQ(DeviceOf(pw::MonitorFromWindow(nullptr, pw::kMonitorDefaultToNearest)), "MAIN");
    // Compared as a handle, since DeviceOf would give "none" for a bad handle of another value as
    // well.
    EXPECT_EQ(pw::MonitorFromWindow(nullptr, pw::kMonitorDefaultToNull), pw::kNoMonitor);
}

TEST_F(MonitorTable, MonitorRecordHasRectanglesFlagsAndDeviceName) {
    pw::MonitorInfo info{};
    info.size = pw::kMonitorInfoExSize;
    ASSERT_TRUE(pw::GetMonitorInfo(pw::MonitorFromPoint(5, 5, pw::kMonitorDefaultToNull), &info));
    EXPECT_EQ(info.monitor, (pw::Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(info.work, (pw::Rect{0, 0, 1920, 1040}));
    EXPECT_EQ(info.flags, pw::kMonitorInfoPrimary);
    EXPECT_STREQ(info.device, "MAIN");

    // The basic record leaves the name alone.
    pw::MonitorInfo basic{};
    basic.size = pw::kMonitorInfoSize;
    // Filled with a marker, so that any write to the name under the basic size would be seen.
    std::memset(basic.device, 'x', sizeof basic.device);
    ASSERT_TRUE(pw::GetMonitorInfo(pw::MonitorFromPoint(-5, 5, pw::kMonitorDefaultToNull), &basic));
    EXPECT_EQ(basic.monitor, (pw::Rect{-1280, 0, 0, 1024}));
    EXPECT_EQ(basic.flags, 0u);
    EXPECT_EQ(basic.device[0], 'x');

    // The size field says which record the caller has, and the zero left here matches neither, so
    // the call is refused.
    pw::MonitorInfo unsized{};
    EXPECT_FALSE(pw::GetMonitorInfo(pw::MonitorFromPoint(5, 5, pw::kMonitorDefaultToNull), &unsized));
    EXPECT_FALSE(pw::GetMonitorInfo(pw::kNoMonitor, &info));
    // The table holds three monitors, so this handle belongs to none of them.
    EXPECT_FALSE(pw::GetMonitorInfo(static_cast<pw::MonitorHandle>(4), &info));
}

TEST_F(MonitorTable, LongDeviceNamesAreCutToFitTheRecord) {
    platform::Vector<pw::MonitorDescription> table = ThreeMonitors();
    // Entry 1 is MAIN, the monitor under the point (5, 5) looked up below. Of the 40 characters 31
    // are kept, followed by the terminating zero.
    table[1].device = std::string(40, 'n');
    pw::SetMonitorTable(table);
    pw::MonitorInfo info{};
    info.size = pw::kMonitorInfoExSize;
    ASSERT_TRUE(pw::GetMonitorInfo(pw::MonitorFromPoint(5, 5, pw::kMonitorDefaultToNull), &info));
    EXPECT_EQ(std::string(info.device), std::string(31, 'n'));
}

TEST_F(MonitorTable, EnumeratesTheModesOfANamedDeviceOrThePrimaryOne) {
    auto modesOf = [](const char* device) {
        std::vector<std::string> modes;
        pw::DisplaySettings mode{};
        // Counts up from mode 0 until the call fails, which is how a caller learns the number of
        // modes. An unknown device fails at once and gives an empty list.
        for (uint32_t i = 0; pw::EnumDisplaySettings(device, i, &mode); ++i) {
            modes.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                            std::to_string(mode.bitsPerPixel) + "@" + std::to_string(mode.frequency));
        }
        return modes;
    };
    const std::vector<std::string> primary{"1920x1080x32@60", "1920x1080x32@144", "1280x720x32@60"};
    EXPECT_EQ(modesOf(nullptr), primary);
    EXPECT_EQ(modesOf(""), primary);
    EXPECT_EQ(modesOf("MAIN"), primary);
    EXPECT_EQ(modesOf("LEFT"), (std::vector<std::string>{"1280x1024x32@60", "1024x768x16@60"}));
    EXPECT_TRUE(modesOf("DISPLAY9").empty());
    pw::DisplaySettings mode{};
    // MAIN has modes 0 to 2, so 3 is the first index past the end.
    EXPECT_FALSE(pw::EnumDisplaySettings("MAIN", 3, &mode));
}

TEST_F(MonitorTable, ScreenMetricsAreThePrimaryMonitorsSize) {
    EXPECT_EQ(pw::GetSystemMetrics(pw::kSmCxScreen), 1920);
    EXPECT_EQ(pw::GetSystemMetrics(pw::kSmCyScreen), 1080);
    // An index that is not supported gives 0.
    EXPECT_EQ(pw::GetSystemMetrics(2), 0);

    // With none marked primary, the first monitor is.
    platform::Vector<pw::MonitorDescription> table = ThreeMonitors();
    table[1].primary = false;
    pw::SetMonitorTable(table);
    // LEFT comes first in the table and is 0 - (-1280) = 1280 wide.
    EXPECT_EQ(pw::GetSystemMetrics(pw::kSmCxScreen), 1280);
    // The rectangle lies off every monitor, so the answer comes from the choice of primary monitor
    // and not from overlap.
    EXPECT_EQ(DeviceOf(pw::MonitorFromRect({5000, 5000, 5001, 5001}, pw::kMonitorDefaultToPrimary)), "LEFT");
}

TEST(Monitors, TheRealDisplayIsDescribedAsSdlSeesIt) {
    SKIP_WITHOUT_DISPLAY();
    // With an empty table the monitors come from SDL.
    pw::SetMonitorTable({});
    const int width = pw::GetSystemMetrics(pw::kSmCxScreen);  // starts the video
    ASSERT_GT(SDL_GetNumVideoDisplays(), 0);
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    EXPECT_EQ(width, bounds.w);
    EXPECT_EQ(pw::GetSystemMetrics(pw::kSmCyScreen), bounds.h);

    pw::MonitorInfo info{};
    info.size = pw::kMonitorInfoExSize;
    ASSERT_TRUE(pw::GetMonitorInfo(pw::MonitorFromPoint(bounds.x, bounds.y, pw::kMonitorDefaultToNull), &info));
    EXPECT_STREQ(info.device, "DISPLAY1");
    EXPECT_EQ(info.flags, pw::kMonitorInfoPrimary);
    // SDL gives a corner and a size while Rect holds edges, so the right and bottom edges are
    // sums.
    EXPECT_EQ(info.monitor, (pw::Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}));

    SDL_DisplayMode first{};
    ASSERT_EQ(SDL_GetDisplayMode(0, 0, &first), 0);
    pw::DisplaySettings mode{};
    ASSERT_TRUE(pw::EnumDisplaySettings("DISPLAY1", 0, &mode));
    EXPECT_EQ(mode.width, static_cast<uint32_t>(first.w));
    EXPECT_EQ(mode.height, static_cast<uint32_t>(first.h));
    // Bits per pixel as SDL counts them: a format such as XRGB8888 counts 24, although its pixels
    // take up 32.
    EXPECT_EQ(mode.bitsPerPixel, SDL_BITSPERPIXEL(first.format));
    // Modes count from 0, so their number is the first index past the end.
    EXPECT_FALSE(pw::EnumDisplaySettings("DISPLAY1", static_cast<uint32_t>(SDL_GetNumDisplayModes(0)), &mode));
}

SDL_Window* SdlWindow(pw::WindowHandle window) { return static_cast<SDL_Window*>(pw::GetNativeWindow(window)); }

// The style word and the SDL window must agree in both directions: SetWindowLong changes border,
// sizing and visibility, and ShowWindow changes the visible bit of the style. The SDL flags are
// read straight after each call, so the change must be done by the time the call returns.
TEST(WindowStyle, FollowsShowWindowAndSetsBorderSizingAndVisibility) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    const pw::WindowHandle window = thread.window();
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = SdlWindow(window);
    const uint32_t overlapped = pw::kWsPopup | pw::kWsOverlappedWindow;
    EXPECT_EQ(pw::GetWindowLong(window, pw::kGwlStyle), overlapped | pw::kWsVisible);
    EXPECT_EQ(pw::GetWindowLong(window, -20), 0u);  // other indices are not kept

    // From this thread: carried out on the window thread.
    EXPECT_EQ(pw::SetWindowLong(window, pw::kGwlStyle, pw::kWsPopup | pw::kWsVisible), overlapped | pw::kWsVisible);
    EXPECT_EQ(pw::GetWindowLong(window, pw::kGwlStyle), pw::kWsPopup | pw::kWsVisible);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);

    pw::SetWindowLong(window, pw::kGwlStyle, pw::kWsVisible | pw::kWsOverlappedWindow);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);

    // Leaving out kWsVisible hides the window. Showing and hiding it afterwards sets and clears
    // that one bit and keeps the rest of the style.
    pw::SetWindowLong(window, pw::kGwlStyle, pw::kWsOverlappedWindow);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    pw::ShowWindow(window, pw::kSwShow);
    EXPECT_EQ(pw::GetWindowLong(window, pw::kGwlStyle), pw::kWsVisible | pw::kWsOverlappedWindow);
    pw::ShowWindow(window, pw::kSwHide);
    EXPECT_EQ(pw::GetWindowLong(window, pw::kGwlStyle), pw::kWsOverlappedWindow);

    // Without a window both calls give 0, which is also what an unsupported index gives.
    EXPECT_EQ(pw::SetWindowLong(nullptr, pw::kGwlStyle, pw::kWsPopup), 0u);
    EXPECT_EQ(pw::GetWindowLong(nullptr, pw::kGwlStyle), 0u);
}

TEST(SetWindowPos, PlacesTheWindowAsItsFlagsAllow) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    const pw::WindowHandle window = thread.window();
    ASSERT_NE(window, nullptr);
    struct Case {
        int x, y, width, height;
        uint32_t flags;
        pw::Rect expected;
    };
    // The cases build on each other, so their order matters. The second keeps the corner (100,
    // 120) and ends at 100 + 640 = 740 and 120 + 360 = 480. The third keeps that size and moves to
    // (30, 40), ending at 670 and 400. The last ignores both and changes nothing.
    const Case cases[] = {
        {100, 120, 400, 300, 0, {100, 120, 500, 420}},
        {10, 20, 640, 360, pw::kSwpNoMove, {100, 120, 740, 480}},
        {30, 40, 1, 1, pw::kSwpNoSize, {30, 40, 670, 400}},
        {50, 60, 0, 0, pw::kSwpNoMove | pw::kSwpNoSize, {30, 40, 670, 400}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pw::SetWindowPos(window, pw::kHwndNoTopmost, c.x, c.y, c.width, c.height, c.flags));
        pw::Rect rect{};
        ASSERT_TRUE(pw::GetWindowRect(window, &rect));
        EXPECT_EQ(rect, c.expected) << "flags " << c.flags;
    }

    SDL_Window* sdl = SdlWindow(window);
    ASSERT_TRUE(pw::SetWindowPos(window, pw::kHwndTopmost, 0, 0, 0, 0, pw::kSwpNoMove | pw::kSwpNoSize));
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP);
    // kSwpNoZOrder makes the call ignore kHwndNoTopmost, so the window stays on top. The same call
    // without that flag then takes it down.
    ASSERT_TRUE(pw::SetWindowPos(window, pw::kHwndNoTopmost, 0, 0, 0, 0,
                                 pw::kSwpNoMove | pw::kSwpNoSize | pw::kSwpNoZOrder));
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP);
    ASSERT_TRUE(pw::SetWindowPos(window, pw::kHwndNoTopmost, 0, 0, 0, 0, pw::kSwpNoMove | pw::kSwpNoSize));
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP);

    EXPECT_FALSE(pw::SetWindowPos(nullptr, pw::kHwndNoTopmost, 0, 0, 10, 10, 0));
}

TEST(MinMaxInfo, TheProcedureSeesItBeforeEverySizeChange) {
    SKIP_WITHOUT_DISPLAY();
    // Declared before the window thread, so the table is in place when the window is made and is
    // cleared after the thread object is gone. SIDE starts above MAIN and its work area begins 40
    // further right than the monitor, which keeps the two rectangles apart in the checks.
    const ScopedMonitorTable table(
        {{"MAIN", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, {}},
         {"SIDE", {1920, -200, 3200, 824}, {1960, -200, 3200, 824}, false, {}}});
    // The window procedure runs on the window thread and the checks on this one, so the list is
    // guarded. Both are declared ahead of the thread object and so outlive it.
    std::mutex lock;
    std::vector<pw::MinMaxInfo> seen;
    WindowThread::Options options;
    options.inspect = [&](uint32_t message, uintptr_t, intptr_t lParam) {
        if (message != pw::kWmGetMinMaxInfo) return;
        std::lock_guard<std::mutex> guard(lock);
        // Copies the record itself, because the pointer in lParam is good for the duration of the
        // message.
        seen.push_back(*reinterpret_cast<const pw::MinMaxInfo*>(lParam));
    };
    WindowThread thread(options);
    ASSERT_NE(thread.window(), nullptr);
    // Returns a copy taken under the lock, so the checks do not read the list while it may grow.
    auto records = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    };

    ASSERT_TRUE(pw::MoveWindow(thread.window(), 2000, 100, 400, 300, true));
    // Exactly one: making the window sent none, and the resize had sent its own by the time
    // MoveWindow returned.
    ASSERT_EQ(records().size(), 1u);
    const pw::MinMaxInfo info = records()[0];
    // Before the change the window sat on MAIN: its work area is the maximum.
    EXPECT_EQ(info.maxSize.x, 1920);
    EXPECT_EQ(info.maxSize.y, 1040);
    EXPECT_EQ(info.maxPosition.x, 0);
    EXPECT_EQ(info.minTrackSize.x, 1);
    // The rectangle around both monitors: (0, -200) to (3200, 1080).
    EXPECT_EQ(info.maxTrackSize.x, 3200);
    // 1080 - (-200) = 1280, taller than either monitor.
    EXPECT_EQ(info.maxTrackSize.y, 1280);

    ASSERT_TRUE(pw::SetWindowPos(thread.window(), pw::kHwndNoTopmost, 2100, 0, 200, 100, 0));
    ASSERT_EQ(records().size(), 2u);
    // The width of SIDE's work area, 3200 - 1960 = 1240, not the monitor's 1280. The position is
    // the corner of that area in desktop coordinates, so its top is -200.
    EXPECT_EQ(records()[1].maxSize.x, 1240);  // now on SIDE
    EXPECT_EQ(records()[1].maxPosition.x, 1960);
    EXPECT_EQ(records()[1].maxPosition.y, -200);

    // A move alone asks for nothing.
    ASSERT_TRUE(pw::SetWindowPos(thread.window(), pw::kHwndNoTopmost, 40, 40, 0, 0, pw::kSwpNoSize));
    EXPECT_EQ(records().size(), 2u);
}

}  // namespace
