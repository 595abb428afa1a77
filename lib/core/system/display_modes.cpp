// The window's monitor and its display modes, the resolutions a settings
// screen offers, and the changes of window mode and size. Nothing here
// touches the graphics device: swap-chain changes go to the window as private
// messages, which the device manager's hook records for the next present.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/system/win_target_system.h"
#include "platform/window/display.h"

namespace win = platform::window;

namespace Zant::Core::System {

namespace {

constexpr uint32_t kMinModeWidth = 640;
constexpr uint32_t kMinModeHeight = 360;
constexpr size_t kMaxSelectableModes = 30;
// WS_POPUP | WS_OVERLAPPEDWINDOW: the frame a windowed client is grown by.
constexpr uint32_t kWindowedFrameStyle = win::kWsPopup | win::kWsOverlappedWindow;
constexpr uint32_t kWindowedStyle = win::kWsVisible | win::kWsOverlappedWindow;
constexpr uint32_t kBorderlessStyle = win::kWsPopup | win::kWsVisible;

int32_t WidthOf(const Rect& rect) { return rect.right - rect.left; }
int32_t HeightOf(const Rect& rect) { return rect.bottom - rect.top; }

bool EqualRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The device name as a terminated text, whatever the record holds.
std::string DeviceName(const MonitorInfo& record) {
    return std::string(record.device, strnlen(record.device, sizeof record.device));
}

// Any difference counts as another monitor. A resolution change on the same device alters the
// monitor rectangle, so it also causes the mode list to be read again.
bool SameMonitor(const MonitorInfo& a, const MonitorInfo& b) {
    return DeviceName(a) == DeviceName(b) && a.size == b.size && a.flags == b.flags &&
           EqualRect(a.monitor, b.monitor) && EqualRect(a.work, b.work);
}

// The monitor's extended record; false when there is no such monitor.
bool ReadMonitor(win::MonitorHandle monitor, MonitorInfo& record) {
    MonitorInfo info{};
    // The size has to be set before the call: it tells the system that the record is the extended
    // one with room for the device name.
    info.size = win::kMonitorInfoExSize;
    if (!win::GetMonitorInfo(monitor, &info)) return false;
    record = info;
    return true;
}

// Close enough to 16:9: within 25 of the exact ratio.
bool IsSixteenByNine(uint32_t width, uint32_t height) {
    // 1366x768 passes, as 12288 - 12294 is 6 away from 0; 1280x800 fails with 1280. The 64-bit
    // products keep the difference signed.
    return std::llabs(16 * int64_t{height} - 9 * int64_t{width}) <= 25;
}

int64_t DistanceBetween(uint32_t width, uint32_t height, uint32_t otherWidth, uint32_t otherHeight) {
    // Sum of the width and height differences: 1280x720 against 1920x1080 gives 640 + 360 = 1000.
    // Widening the first operand keeps the unsigned subtraction from wrapping.
    return std::llabs(int64_t{width} - otherWidth) + std::llabs(int64_t{height} - otherHeight);
}

// The mode's aspect is within A + B of A:B (cross products, in single
// precision).
bool HasAspect(const DisplayModeSize& mode, uint32_t aspectWidth, uint32_t aspectHeight) {
    // For 16:9 the limit is 25: 1366x768 gives 12294 - 12288 = 6 and passes, 1360x768 gives 12240
    // - 12288 = -48 and fails. A difference equal to the limit fails here, whereas IsSixteenByNine
    // accepts it.
    const float crossDifference = static_cast<float>(mode.width) * static_cast<float>(aspectHeight) -
                                  static_cast<float>(mode.height) * static_cast<float>(aspectWidth);
    return static_cast<float>(aspectWidth + aspectHeight) > std::fabs(crossDifference);
}

bool SmallerMode(const DisplayModeSize& a, const DisplayModeSize& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
}

// The frame thickness of a window of that style: left and top as negative
// offsets, right and bottom as positive ones.
win::Rect FrameOf(uint32_t style) {
    // Grows a 100x100 client area at the origin and takes the 100 off again. A frame of 8 at the
    // sides and bottom and 31 at the top gives (-8, -31, 8, 8), so right - left is the total added
    // width, 16.
    win::Rect frame{0, 0, 100, 100};
    win::AdjustWindowRect(&frame, style, false);
    frame.right -= 100;
    frame.bottom -= 100;
    return frame;
}

}  // namespace

// Replaces the cached monitor record and its mode list together under displayModeLock, so a reader
// holding the lock sees a list that belongs to the record. An unchanged monitor returns early and
// saves the enumeration.
void CWinTargetSystem::updateMonitor(const MonitorInfo& record) {
    CScopedLock lock(displayModeLock);
    if (SameMonitor(record, monitorInfo)) return;
    monitorInfo = record;
    displayModes.clear();
    const std::string device = DeviceName(record);
    win::DisplaySettings mode{};
    for (uint32_t i = 0; win::EnumDisplaySettings(device.c_str(), i, &mode); ++i) {
        if (mode.width < kMinModeWidth || mode.height < kMinModeHeight) continue;
        // The system lists one size several times, for instance once per refresh rate; only the
        // first is kept.
        const bool known = std::any_of(displayModes.begin(), displayModes.end(), [&](const DisplayModeSize& one) {
            return one.width == mode.width && one.height == mode.height;
        });
        if (!known) displayModes.push_back(DisplayModeSize{mode.width, mode.height});
    }
}

// A rectangle outside every monitor still resolves to the nearest one. If its record cannot be
// read, the cached monitor stays.
void CWinTargetSystem::updateMonitorFromRect(const Rect& rect) {
    MonitorInfo record{};
    if (ReadMonitor(win::MonitorFromRect(rect, win::kMonitorDefaultToNearest), record)) updateMonitor(record);
}

void CWinTargetSystem::refreshMonitor() {
    win::Rect rect{};
    if (hWnd && win::GetWindowRect(hWnd, &rect)) updateMonitorFromRect(rect);
}

// Compares with the cached monitor, which is not refreshed here. A window flush with an edge
// counts as inside, and a missing or unreadable window gives false.
bool CWinTargetSystem::isOutsideMonitor() {
    win::Rect rect{};
    if (!hWnd || !win::GetWindowRect(hWnd, &rect)) return false;
    CScopedLock lock(displayModeLock);
    const Rect& monitor = monitorInfo.monitor;
    return rect.left < monitor.left || rect.top < monitor.top || rect.right > monitor.right ||
           rect.bottom > monitor.bottom;
}

void CWinTargetSystem::clampToWorkArea() {
    win::Rect rect{};
    if (!hWnd || !win::GetWindowRect(hWnd, &rect)) return;
    MonitorInfo record{};
    if (!ReadMonitor(win::MonitorFromRect(rect, win::kMonitorDefaultToNearest), record)) return;
    updateMonitor(record);
    const Rect& work = record.work;
    int32_t x = rect.left;
    int32_t y = rect.top;
    // Right and bottom are corrected before left and top, so a window larger than the work area
    // ends at its top left corner. With a work area from 0 to 1920, a 2000 wide window at 100
    // first moves to -80, then to 0.
    if (x + WidthOf(rect) > work.right) x = work.right - WidthOf(rect);
    if (y + HeightOf(rect) > work.bottom) y = work.bottom - HeightOf(rect);
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    if (x == rect.left && y == rect.top) return;
    win::SetWindowPos(hWnd, nullptr, x, y, 0, 0, win::kSwpNoSize | win::kSwpNoZOrder);
}

void CWinTargetSystem::centerWindow() {
    const int screenWidth = win::GetSystemMetrics(win::kSmCxScreen);
    const int screenHeight = win::GetSystemMetrics(win::kSmCyScreen);
    win::Rect rect{};
    win::GetWindowRect(hWnd, &rect);
    const int windowWidth = WidthOf(rect);
    const int windowHeight = HeightOf(rect);
    win::MoveWindow(hWnd, screenWidth / 2 - windowWidth / 2, screenHeight / 2 - windowHeight / 2, windowWidth,
                    windowHeight, true);
    MonitorInfo record{};
    // The point (0, 0) is the primary monitor's top left corner, so the cache follows the window
    // to the screen it was centred on.
    if (ReadMonitor(win::MonitorFromPoint(0, 0, win::kMonitorDefaultToPrimary), record)) updateMonitor(record);
}

// True for an exact match; otherwise false, with the nearest mode close to 16:9 in the outputs.
// When the client area cannot be read the outputs stay untouched. The wanted size is passed by
// value, so a caller may use the same variables for both.
bool CWinTargetSystem::findDisplayMode(uint32_t& outWidth, uint32_t& outHeight, uint32_t wantedWidth,
                                       uint32_t wantedHeight) {
    win::Rect client{};
    if (!win::GetClientRect(hWnd, &client)) return false;
    MonitorInfo monitor{};
    ReadMonitor(win::MonitorFromWindow(hWnd, win::kMonitorDefaultToNearest), monitor);
    const std::string device = DeviceName(monitor);

    uint32_t bestWidth = 0;
    uint32_t bestHeight = 0;
    win::DisplaySettings mode{};
    for (uint32_t i = 0; win::EnumDisplaySettings(device.c_str(), i, &mode); ++i) {
        if (!IsSixteenByNine(mode.width, mode.height)) continue;
        if (mode.width == wantedWidth && mode.height == wantedHeight) {
            outWidth = wantedWidth;
            outHeight = wantedHeight;
            return true;
        }
        // On a tie the earlier mode stays.
        if (bestWidth == 0 || bestHeight == 0 ||
            DistanceBetween(mode.width, mode.height, wantedWidth, wantedHeight) <
                DistanceBetween(bestWidth, bestHeight, wantedWidth, wantedHeight)) {
            bestWidth = mode.width;
            bestHeight = mode.height;
        }
    }
    // For a wanted 1600x1000, 1600x900 at distance 100 beats 1920x1080 at 400. Both outputs are 0
    // when no mode is close to 16:9.
    outWidth = bestWidth;
    outHeight = bestHeight;
    return false;
}

// Rebuilds a member list and returns a reference to it, so the next call changes what an earlier
// caller still refers to.
const CEngineVector<DisplayModeSize>& CWinTargetSystem::getDisplayModes(uint32_t aspectWidth, uint32_t aspectHeight,
                                                                      bool fitMonitor, bool fitClient) {
    CScopedLock lock(displayModeLock);
    selectableModes.clear();
    // A zero in either aspect value selects the whole cached list and also bypasses both fit
    // filters.
    if (aspectWidth == 0 || aspectHeight == 0) {
        selectableModes = displayModes;
    } else {
        const int64_t monitorWidth = WidthOf(monitorInfo.monitor);
        const int64_t monitorHeight = HeightOf(monitorInfo.monitor);
        for (const DisplayModeSize& mode : displayModes) {
            if (fitMonitor && (mode.width > monitorWidth || mode.height > monitorHeight)) continue;
            // The limits are compared as signed 64-bit values; in 32 bits a negative limit would
            // turn into a huge unsigned one and let each mode through.
            if (fitClient && (mode.width > int64_t{maxClientWidth} || mode.height > int64_t{maxClientHeight})) continue;
            if (HasAspect(mode, aspectWidth, aspectHeight)) selectableModes.push_back(mode);
        }
    }
    std::sort(selectableModes.begin(), selectableModes.end(), SmallerMode);
    // A settings screen shows at most the 30 largest.
    if (selectableModes.size() > kMaxSelectableModes) {
        // The ascending sort has put the smallest modes in front: of 35 modes the first 5 go.
        selectableModes.erase(selectableModes.begin(), selectableModes.end() - kMaxSelectableModes);
    }
    return selectableModes;
}

// Remembers the placement that the windowed branch of applyWindowRect later restores. Each
// rectangle keeps its old value when its query fails.
void CWinTargetSystem::readPlacement() {
    win::Rect rect{};
    if (win::GetClientRect(hWnd, &rect)) clientRect = rect;
    if (win::GetWindowRect(hWnd, &rect)) windowRect = rect;
}

void CWinTargetSystem::postSize(uint32_t message, uintptr_t wParam, int32_t sizeWidth, int32_t sizeHeight) {
    win::PostMessage(hWnd, message, wParam,
                     PackSizeParam(static_cast<uint32_t>(sizeWidth), static_cast<uint32_t>(sizeHeight)));
}

void CWinTargetSystem::applyWindowRect() {
    switch (windowMode) {
    case 1: {
        // The placement must be read before the mode changes, since it is what a return to
        // windowed mode uses.
        readPlacement();
        // Without a readable window the requested size itself is asked for.
        uint32_t modeWidth = static_cast<uint32_t>(requestedWidth);
        uint32_t modeHeight = static_cast<uint32_t>(requestedHeight);
        findDisplayMode(modeWidth, modeHeight, modeWidth, modeHeight);
        postSize(MsgScreenMode, 1, static_cast<int32_t>(modeWidth), static_cast<int32_t>(modeHeight));
        break;
    }
    case 2: {
        readPlacement();
        // The monitor is chosen from the window's corner and the client size: a window at (100,
        // 50) with a 1280x720 client gives (100, 50, 1380, 770).
        updateMonitorFromRect(Rect{windowRect.left, windowRect.top, windowRect.left + WidthOf(clientRect),
                                   windowRect.top + HeightOf(clientRect)});
        Rect monitor{};
        {
            // Only the copy is made under the lock. The window calls below can run the window
            // procedure before they return, so the lock is not held across them.
            CScopedLock lock(displayModeLock);
            monitor = monitorInfo.monitor;
        }
        win::SetWindowLong(hWnd, win::kGwlStyle, kBorderlessStyle);
        win::SetWindowPos(hWnd, win::kHwndNoTopmost, monitor.left, monitor.top, WidthOf(monitor), HeightOf(monitor),
                          0);
        // The two messages may carry different sizes: a 1280x720 request on a 1920x1080 monitor
        // posts 1920x1080 for the target and 1280x720 for the buffer.
        postSize(MsgTargetSize, 0, WidthOf(monitor), HeightOf(monitor));
        postSize(MsgBufferSize, 0, requestedWidth, requestedHeight);
        break;
    }
    default: {
        // Back to the window that was there before the last mode change.
        win::Rect grown = clientRect;
        // SetWindowPos takes the outer size, so the frame is added to the client first. With a
        // frame of 8 at the sides and bottom and 31 at the top, 1280x720 becomes 1296x759.
        win::AdjustWindowRect(&grown, kWindowedFrameStyle, false);
        win::SetWindowLong(hWnd, win::kGwlStyle, kWindowedStyle);
        win::SetWindowPos(hWnd, win::kHwndNoTopmost, windowRect.left, windowRect.top, WidthOf(grown),
                          HeightOf(grown), 0);
        postSize(MsgScreenMode, 0, WidthOf(clientRect), HeightOf(clientRect));
        break;
    }
    }
}

void CWinTargetSystem::setWindowSize(uint32_t newWidth, uint32_t newHeight) {
    const auto sizeWidth = static_cast<int32_t>(newWidth);
    const auto sizeHeight = static_cast<int32_t>(newHeight);
    switch (windowMode) {
    case 1:
        postSize(MsgScreenMode, 1, sizeWidth, sizeHeight);
        clientRect = Rect{0, 0, sizeWidth, sizeHeight};
        requestedWidth = sizeWidth;
        requestedHeight = sizeHeight;
        break;
    case 2: {
        // The window keeps covering the monitor and the back buffer its size.
        refreshMonitor();
        Rect monitor{};
        {
            CScopedLock lock(displayModeLock);
            monitor = monitorInfo.monitor;
        }
        postSize(MsgTargetSize, 0, WidthOf(monitor), HeightOf(monitor));
        postSize(MsgBufferSize, 0, requestedWidth, requestedHeight);
        // The window does not take this size now; it is kept for the windowed branch of
        // applyWindowRect.
        clientRect = Rect{0, 0, sizeWidth, sizeHeight};
        break;
    }
    default:
        // With a fixed buffer only the target follows the window. The requested size is left alone
        // because it remains the buffer's size.
        if (fixedBufferSize) {
            postSize(MsgTargetSize, 0, sizeWidth, sizeHeight);
            postSize(MsgBufferSize, 0, requestedWidth, requestedHeight);
        } else {
            postSize(MsgScreenMode, 0, sizeWidth, sizeHeight);
            requestedWidth = sizeWidth;
            requestedHeight = sizeHeight;
        }
        break;
    }
}

void CWinTargetSystem::recordMaxClientSize(WindowHandle window, intptr_t minMaxInfo) {
    const auto* info = reinterpret_cast<const win::MinMaxInfo*>(minMaxInfo);
    if (!info) return;
    const win::Rect frame = FrameOf(win::GetWindowLong(window, win::kGwlStyle));
    // The tracking limit is an outer size, so the frame comes off: 1936x1119 with a frame of 16 by
    // 39 leaves 1920x1080. getDisplayModes uses the result when fitClient is set.
    maxClientWidth = info->maxTrackSize.x - (frame.right - frame.left);
    maxClientHeight = info->maxTrackSize.y - (frame.bottom - frame.top);
}

// Edits the proposed outer rectangle in place while the user drags an edge. The aspect is height
// divided by width, 0.5625 for 16:9, and applies to the client area, so the frame is taken off
// before comparing.
void CWinTargetSystem::keepAspectWhileSizing(WindowHandle window, uintptr_t edge, intptr_t windowRectangle) {
    auto* rect = reinterpret_cast<win::Rect*>(windowRectangle);
    // A window made with no width or height has no aspect to keep.
    if (!rect || !std::isfinite(g_WindowAspect) || g_WindowAspect <= 0.0f) return;
    const win::Rect frame = FrameOf(win::GetWindowLong(window, win::kGwlStyle));
    const int32_t clientWidth = WidthOf(*rect) - (frame.right - frame.left);
    const int32_t clientHeight = HeightOf(*rect) - (frame.bottom - frame.top);

    // Edge codes 3 and 6 are top and bottom. At aspect 0.5625 a 1000x540 client needs a width of
    // 960, so the right edge moves in by 40.
    if (edge % 3 == 0) {
        // Top or bottom edge: the width follows the height.
        rect->right += static_cast<int32_t>(static_cast<float>(clientHeight) / g_WindowAspect -
                                            static_cast<float>(clientWidth));
        return;
    }
    // A side or corner: the height follows the width.
    const auto change =
        static_cast<int32_t>(static_cast<float>(clientWidth) * g_WindowAspect - static_cast<float>(clientHeight));
    // Only codes 4 and 5, the top corners, get here with a quotient of 1, and there the top edge
    // moves. Sides and bottom corners move the bottom edge. A 1600x800 client at 0.5625 needs a
    // height of 900, a change of 100.
    if (edge / 3 == 1) {
        rect->top -= change;
    } else {
        rect->bottom += change;
    }
}

}  // namespace Zant::Core::System
