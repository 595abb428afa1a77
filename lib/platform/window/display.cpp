// Display mode changes: the game window goes full screen at the mode's size.

#include <algorithm>

#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

constexpr int32_t kDispChangeSuccessful = 0;
constexpr int32_t kDispChangeFailed = -1;
constexpr int32_t kDispChangeBadMode = -2;

struct DisplayMode {
    bool fullScreen;
    int width;
    int height;
};

std::mutex g_modeLock;
DisplayMode g_mode{false, 0, 0};  // the mode in force

bool EnterFullScreen(SDL_Window* window, int width, int height) {
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    const SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, width, height, 0, nullptr};
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) && SDL_SetWindowDisplayMode(window, &closest) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
        return true;
    }
    // No such mode (a virtual display offers only its own): cover the desktop.
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool ApplyMode(NativeWindow& window, const DisplayMode& mode) {
    const bool done = mode.fullScreen ? EnterFullScreen(window.sdl, mode.width, mode.height)
                                      : SDL_SetWindowFullscreen(window.sdl, 0) == 0;
    RefreshWindowRect(window);
    return done;
}

}  // namespace

void ApplyDisplayModeToNewWindow(NativeWindow& window) {
    DisplayMode mode{};
    {
        std::lock_guard<std::mutex> guard(g_modeLock);
        mode = g_mode;
    }
    // A window made to the mode's size is the full-screen window of that mode.
    const Rect& rect = window.rect;
    if (mode.fullScreen && rect.right - rect.left == mode.width && rect.bottom - rect.top == mode.height) {
        ApplyMode(window, mode);
    }
}

int32_t ChangeDisplaySettings(int width, int height, int, bool fullScreen) {
    if (fullScreen && (width <= 0 || height <= 0)) return kDispChangeBadMode;
    if (!EnsureVideo()) return kDispChangeFailed;
    const DisplayMode mode{fullScreen, width, height};
    {
        std::lock_guard<std::mutex> guard(g_modeLock);
        g_mode = mode;
    }
    bool done = true;
    for (WindowHandle window : LiveWindows()) {
        done = RunOnWindowThread(window, [&](NativeWindow& record) { return ApplyMode(record, mode); }) && done;
    }
    return done ? kDispChangeSuccessful : kDispChangeFailed;
}

}  // namespace platform::window
