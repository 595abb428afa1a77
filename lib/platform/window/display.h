#pragma once
// Monitors, their display modes and the placement calls that go with them,
// shaped like the Windows calls the engine's window code makes: monitor
// look-ups by window, rectangle or point, the monitor record, display-mode
// enumeration, the primary screen's size, window styles, SetWindowPos and the
// record that WM_GETMINMAXINFO carries.
//
// Monitors and modes come from SDL's view of the displays. Tests install a
// fixed table of monitors instead (a virtual X server offers one mode only).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/containers.h"
#include "platform/window/window.h"

namespace platform::window {

// A monitor, by its place in the list of monitors; kNoMonitor is none.
enum class MonitorHandle : uint32_t { kNoMonitor = 0 };
inline constexpr MonitorHandle kNoMonitor = MonitorHandle::kNoMonitor;

// What the look-ups give when nothing matches.
inline constexpr uint32_t kMonitorDefaultToNull = 0;
inline constexpr uint32_t kMonitorDefaultToPrimary = 1;
inline constexpr uint32_t kMonitorDefaultToNearest = 2;

// The monitor record: its rectangle and work rectangle on the virtual
// screen, flags and device name. `size` is set by the caller: the basic
// record (kMonitorInfoSize) leaves the device name alone, the extended one
// (kMonitorInfoExSize) fills it too.
inline constexpr uint32_t kMonitorInfoPrimary = 1;
inline constexpr uint32_t kMonitorInfoSize = 40;
inline constexpr uint32_t kMonitorInfoExSize = 72;
struct MonitorInfo {
    uint32_t size;
    Rect monitor;
    Rect work;
    uint32_t flags;
    char device[32];
};

struct DisplaySettings {
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t frequency;  // refresh rate in hertz, 0 when unknown
};

// One monitor as the display reports it.
struct MonitorDescription {
    platform::String device;  // at most 31 characters are kept
    Rect monitor;
    Rect work;
    bool primary;  // the first one marked is; with none marked, the first monitor
    platform::Vector<DisplaySettings> modes;  // in enumeration order
};

// Offers the table in place of the real displays' monitors; an empty table
// goes back to the real ones.
void SetMonitorTable(platform::Vector<MonitorDescription> table);

MonitorHandle MonitorFromWindow(WindowHandle window, uint32_t flags);
MonitorHandle MonitorFromRect(const Rect& rect, uint32_t flags);
MonitorHandle MonitorFromPoint(int32_t x, int32_t y, uint32_t flags);
bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* info);

// The index-th mode of the device (null or empty: the primary monitor);
// false past the last one or for an unknown device.
bool EnumDisplaySettings(const char* device, uint32_t index, DisplaySettings* mode);

// The primary monitor's width and height; 0 for other metrics, among them
// the swapped-mouse-buttons switch, which the desktop here does not offer.
inline constexpr int kSmCxScreen = 0;
inline constexpr int kSmCyScreen = 1;
inline constexpr int kSmSwapButton = 23;
int GetSystemMetrics(int index);

// Window styles. kWsVisible follows ShowWindow; setting a style also sets
// the border (a pop-up without a caption has none), the sizing border and
// the visibility it names.
inline constexpr uint32_t kWsVisible = 0x10000000u;
inline constexpr int kGwlStyle = -16;
// 0 for a gone window or another index.
uint32_t GetWindowLong(WindowHandle window, int index);
// Returns the previous value.
uint32_t SetWindowLong(WindowHandle window, int index, uint32_t value);

// SetWindowPos: the insert-after values that keep a window above all others
// or take that away, and the flags that keep the size, position or order.
inline const WindowHandle kHwndTopmost = reinterpret_cast<WindowHandle>(-1);
inline const WindowHandle kHwndNoTopmost = reinterpret_cast<WindowHandle>(-2);
inline constexpr uint32_t kSwpNoSize = 0x0001;
inline constexpr uint32_t kSwpNoMove = 0x0002;
inline constexpr uint32_t kSwpNoZOrder = 0x0004;
inline constexpr uint32_t kSwpNoActivate = 0x0010;
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                  uint32_t flags);

// The record WM_GETMINMAXINFO points at (lParam). The window procedure sees
// it when the window is made and before MoveWindow or SetWindowPos change
// its size: the size and place of a maximised window (the work area of the
// window's monitor) and the smallest and largest size it may be given (1 x 1
// up to the rectangle around all monitors). It is there to be read: the
// window is not held to limits the procedure writes into it.
struct Point {
    int32_t x, y;
};

// The mouse cursor on the virtual screen; false when there is no display.
bool GetCursorPos(Point* point);
// A point on the virtual screen into the window's client coordinates.
bool ScreenToClient(WindowHandle window, Point* point);
struct MinMaxInfo {
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

// WM_SIZING: wParam is the edge being dragged, lParam points at the
// proposed window rectangle, which the procedure may change.
inline constexpr uintptr_t kWmszLeft = 1;
inline constexpr uintptr_t kWmszRight = 2;
inline constexpr uintptr_t kWmszTop = 3;
inline constexpr uintptr_t kWmszTopLeft = 4;
inline constexpr uintptr_t kWmszTopRight = 5;
inline constexpr uintptr_t kWmszBottom = 6;
inline constexpr uintptr_t kWmszBottomLeft = 7;
inline constexpr uintptr_t kWmszBottomRight = 8;

}  // namespace platform::window
