// Cursors and icons. The program carries no resources: every cursor is the
// system arrow and every icon the default one.

#include <atomic>

#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

NativeCursor g_arrow{SDL_SYSTEM_CURSOR_ARROW, nullptr};
NativeIcon g_defaultIcon{0};
std::atomic<CursorHandle> g_current{&g_arrow};  // the window system starts with the arrow shown
std::mutex g_cursorLock;

void ShowSdlCursor(CursorHandle cursor) {
    std::lock_guard<std::mutex> guard(g_cursorLock);
    if (!cursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (!cursor->cursor) cursor->cursor = SDL_CreateSystemCursor(cursor->shape);
    if (cursor->cursor) SDL_SetCursor(cursor->cursor);
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace

CursorHandle LoadCursor(InstanceHandle, int) { return &g_arrow; }

IconHandle LoadIcon(InstanceHandle, int) { return &g_defaultIcon; }

CursorHandle SetCursor(CursorHandle cursor) {
    const CursorHandle previous = g_current.exchange(cursor);
    if (VideoReady()) ShowSdlCursor(cursor);
    return previous;
}

CursorHandle GetCursor() { return g_current.load(); }

bool GetCursorPos(Point* point) {
    if (!point || !VideoReady()) return false;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = Point{x, y};
    return true;
}

}  // namespace platform::window
