// SDL video start-up, once per process, and the clock that stamps messages.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "platform/os/clock.h"
#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

std::mutex g_videoLock;
std::atomic<bool> g_videoReady{false};
uint32_t g_firstEventType = 0;

void SetVideoHints() {
    // The crash layer owns the signal handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A full-screen game window stays up when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing a window is the window procedure's business, not a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Xlib is made thread-safe by SDL (and by libX11 itself since 1.8), so the
    // graphics layer may use the window's GL context on another thread.
}

// SDL falls back to drivers that draw nowhere when no display answers. A game
// window nobody can see, with no way to close it, is worse than an error, so
// they are taken only when SDL_VIDEODRIVER names them.
bool DrawsNowhere(const char* driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, name) == 0) return true;
    }
    return false;
}

// SDL_VIDEODRIVER holds one driver name or a comma-separated list.
bool DriverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const size_t length = std::strlen(driver);
    while (asked != nullptr && *asked != '\0') {
        const char* end = std::strchr(asked, ',');
        const size_t itemLength = end != nullptr ? static_cast<size_t>(end - asked) : std::strlen(asked);
        if (itemLength == length && SDL_strncasecmp(asked, driver, length) == 0) return true;
        asked = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

// One try at SDL's video start-up; false with SDL's error set.
bool StartVideo() {
    SetVideoHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (DrawsNowhere(driver) && !DriverAskedFor(driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("No display could be opened (check DISPLAY or WAYLAND_DISPLAY)");
        return false;
    }
    const Uint32 first = SDL_RegisterEvents(2);
    if (first == static_cast<Uint32>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    g_firstEventType = first;
    // SDL starts with text input on; input methods start closed here and
    // ImmSetOpenStatus opens them.
    SDL_StopTextInput();
    return true;
}

bool DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

bool EnsureVideo() {
    std::lock_guard<std::mutex> guard(g_videoLock);
    if (g_videoReady.load()) return true;
    // A display server that is named but busy can refuse a connection for a
    // moment (seen with a virtual X server under load); a few more tries a
    // fifth of a second apart ride that out. With no display named there is
    // nothing to wait for.
    constexpr int kTries = 5;
    for (int tried = 1;; ++tried) {
        if (StartVideo()) break;
        if (tried == kTries || !DisplayNamed()) return false;
        std::fprintf(stderr, "video start-up failed (%s); trying again\n", SDL_GetError());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    g_videoReady.store(true);
    return true;
}

bool VideoReady() { return g_videoReady.load(); }

uint32_t PostedEventType() { return g_firstEventType; }

uint32_t WakeEventType() { return g_firstEventType + 1; }

uint32_t TickFromSdl(uint32_t sdlTimestamp) {
    // Both clocks count milliseconds: shift the event's age onto our clock.
    return platform::os::GetTickCount() - (SDL_GetTicks() - sdlTimestamp);
}

}  // namespace platform::window
