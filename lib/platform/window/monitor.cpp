// Monitors and their display modes, from SDL's displays or from a table
// that tests install.

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/os/containers.h"
#include "platform/window/display.h"
#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

// Guards g_table. Monitors() copies the table out under this lock, so every query works on its own
// snapshot and a table replaced meanwhile cannot change a list that is being searched.
std::mutex g_tableLock;
platform::Vector<MonitorDescription> g_table;  // empty: the real displays

Rect FromSdl(const SDL_Rect& rect) { return Rect{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h}; }

// A mode SDL fails to describe is left out, so later modes move up and their indexes here can be
// lower than SDL's. A negative count, SDL's failure result, skips the loop and gives an empty
// list.
platform::Vector<DisplaySettings> SdlModes(int display) {
    platform::Vector<DisplaySettings> modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        modes.push_back(DisplaySettings{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                        SDL_BITSPERPIXEL(mode.format), static_cast<uint32_t>(mode.refresh_rate)});
    }
    return modes;
}

// SDL lists the primary display first.
platform::Vector<MonitorDescription> SdlMonitors() {
    platform::Vector<MonitorDescription> monitors;
    if (!EnsureVideo()) return monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int display = 0; display < count; ++display) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display, &bounds) != 0) continue;
        SDL_Rect usable = bounds;
        // The fallback sets usable again because a failed call may have written to it.
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = bounds;
        // monitors.empty() is read before the entry goes in, so the first display that answers
        // becomes primary. The name keeps SDL's numbering: if display 0 gives no bounds, display 1
        // is still DISPLAY2, yet it comes first and is primary.
        monitors.push_back(MonitorDescription{"DISPLAY" + platform::ToString(display + 1), FromSdl(bounds),
                                              FromSdl(usable), monitors.empty(), SdlModes(display)});
    }
    return monitors;
}

// The table's lock is released before SDL is asked, so slow video start-up does not hold up
// SetMonitorTable.
platform::Vector<MonitorDescription> Monitors() {
    {
        std::lock_guard<std::mutex> guard(g_tableLock);
        if (!g_table.empty()) return g_table;
    }
    return SdlMonitors();
}

// Handles are list positions counted from 1, which leaves 0 outside the range GetMonitorInfo
// accepts. The list is built anew for each query, so a handle means the same monitor only while
// the order stays the same.
MonitorHandle HandleOf(size_t index) { return static_cast<MonitorHandle>(index + 1); }

// The first monitor marked primary, else the first one.
size_t PrimaryIndex(const platform::Vector<MonitorDescription>& monitors) {
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].primary) return i;
    }
    return 0;
}

// Widening to 64 bits before subtracting keeps extreme coordinates from overflowing. Both sides
// must be positive, since two negative ones would multiply to a false area. Spans 0..1920 and
// 1900..2000 share 20 columns; rectangles that only touch share nothing.
int64_t OverlapArea(const Rect& a, const Rect& b) {
    const int64_t width = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const int64_t height = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// On each axis at most one difference is positive, and overlap gives 0. From a 1920x1080 monitor
// at the origin to a rectangle starting at 2000,1200 the gaps are 80 and 120, so the result is
// 6400 + 14400 = 20800.
int64_t SquaredGap(const Rect& a, const Rect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// The monitor that shares the most of the rectangle; when none does, what
// the flags ask for: none, the primary or the nearest monitor.
size_t IndexForRect(const platform::Vector<MonitorDescription>& monitors, Rect rect, uint32_t flags) {
    if (monitors.empty()) return kNone;
    // An empty rectangle stands for the point at its corner.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        rect = Rect{rect.left, rect.top, rect.left + 1, rect.top + 1};
    }

    size_t best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t area = OverlapArea(monitors[i].monitor, rect);
        // Strictly greater, so a rectangle split evenly between two monitors goes to the one
        // listed first.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (bestArea > 0) return best;
    if (flags == kMonitorDefaultToPrimary) return PrimaryIndex(monitors);
    if (flags != kMonitorDefaultToNearest) return kNone;

    // No area beat 0, so best is still 0 here, and equal gaps again keep the earlier monitor.
    int64_t bestGap = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t gap = SquaredGap(monitors[i].monitor, rect);
        if (gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

MonitorHandle MonitorForRect(const Rect& rect, uint32_t flags) {
    const size_t index = IndexForRect(Monitors(), rect, flags);
    return index == kNone ? kNoMonitor : HandleOf(index);
}

// The list must not be empty, because front() supplies the starting bounds. Monitors spanning
// -1280..0 and 0..1920 give a width of 3200.
Rect VirtualScreen(const platform::Vector<MonitorDescription>& monitors) {
    Rect bounds = monitors.front().monitor;
    for (const MonitorDescription& monitor : monitors) {
        bounds.left = std::min(bounds.left, monitor.monitor.left);
        bounds.top = std::min(bounds.top, monitor.monitor.top);
        bounds.right = std::max(bounds.right, monitor.monitor.right);
        bounds.bottom = std::max(bounds.bottom, monitor.monitor.bottom);
    }
    return bounds;
}

}  // namespace

// An empty table brings the real displays back.
void SetMonitorTable(platform::Vector<MonitorDescription> table) {
    std::lock_guard<std::mutex> guard(g_tableLock);
    g_table = std::move(table);
}

MonitorHandle MonitorFromWindow(WindowHandle window, uint32_t flags) {
    Rect rect{};
    // Without a rectangle there is nothing to measure from, so every flag but
    // kMonitorDefaultToNull gets the primary monitor, nearest included.
    if (!GetWindowRect(window, &rect)) {
        if (flags == kMonitorDefaultToNull) return kNoMonitor;
        const platform::Vector<MonitorDescription> monitors = Monitors();
        return monitors.empty() ? kNoMonitor : HandleOf(PrimaryIndex(monitors));
    }
    return MonitorForRect(rect, flags);
}

MonitorHandle MonitorFromRect(const Rect& rect, uint32_t flags) { return MonitorForRect(rect, flags); }

MonitorHandle MonitorFromPoint(int32_t x, int32_t y, uint32_t flags) {
    // Right and bottom edges are exclusive, so one pixel is the smallest rectangle that can
    // overlap a monitor.
    return MonitorForRect(Rect{x, y, x + 1, y + 1}, flags);
}

// The caller sets info->size first; it selects the form with or without the device name. On
// failure info is left untouched.
bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* info) {
    if (!info || (info->size != kMonitorInfoSize && info->size != kMonitorInfoExSize)) return false;
    const platform::Vector<MonitorDescription> monitors = Monitors();
    const auto index = static_cast<size_t>(monitor);
    if (index < 1 || index > monitors.size()) return false;
    const MonitorDescription* found = &monitors[index - 1];
    info->monitor = found->monitor;
    info->work = found->work;
    // Compared with PrimaryIndex instead of the entry's own mark, so exactly one monitor is
    // reported primary even if a table marks none or several.
    info->flags = index - 1 == PrimaryIndex(monitors) ? kMonitorInfoPrimary : 0;
    if (info->size == kMonitorInfoExSize) {
        std::memset(info->device, 0, sizeof info->device);
        // copy() adds no terminator; the zeroed last byte ends a name that had to be cut.
        found->device.copy(info->device, sizeof info->device - 1);
    }
    return true;
}

// Callers can count index up from 0 until false comes back. A null or empty device means the
// primary monitor, while an unknown name fails.
bool EnumDisplaySettings(const char* device, uint32_t index, DisplaySettings* mode) {
    if (!mode) return false;
    const platform::Vector<MonitorDescription> monitors = Monitors();
    if (monitors.empty()) return false;
    const MonitorDescription* found = &monitors[PrimaryIndex(monitors)];
    if (device && *device) {
        const auto named = std::find_if(monitors.begin(), monitors.end(),
                                        [device](const MonitorDescription& one) { return one.device == device; });
        if (named == monitors.end()) return false;
        found = &*named;
    }
    if (index >= found->modes.size()) return false;
    *mode = found->modes[index];
    return true;
}

int GetSystemMetrics(int index) {
    if (index != kSmCxScreen && index != kSmCyScreen) return 0;
    const platform::Vector<MonitorDescription> monitors = Monitors();
    if (monitors.empty()) return 0;
    const Rect& primary = monitors[PrimaryIndex(monitors)].monitor;
    return index == kSmCxScreen ? primary.right - primary.left : primary.bottom - primary.top;
}

MinMaxInfo DefaultMinMaxInfo(const Rect& windowRect) {
    const platform::Vector<MonitorDescription> monitors = Monitors();
    if (monitors.empty()) return MinMaxInfo{};
    // With a non-empty list and the nearest flag, IndexForRect cannot return kNone, so the index
    // needs no check.
    const Rect& work = monitors[IndexForRect(monitors, windowRect, kMonitorDefaultToNearest)].work;
    const Rect all = VirtualScreen(monitors);
    return MinMaxInfo{{0, 0},
                      {work.right - work.left, work.bottom - work.top},
                      {work.left, work.top},
                      {1, 1},
                      {all.right - all.left, all.bottom - all.top}};
}

}  // namespace platform::window
