// Xlib's headers define macros (None, Bool, Status, ...) that would reach the
// next source of a unity batch: this file is compiled alone.
#include "platform/gpu/glx_no_drawable.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>

namespace platform::gpu {

std::atomic<void (*)(bool drawableCurrent)> g_ProgramThreadCurrent{nullptr};

void* GlxDisplayWithoutDrawable(void* sdlWindow, void* current) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (window == nullptr || current == nullptr) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // SDL may draw an X11 window through EGL instead: then its contexts are
    // no GLX contexts, and GLX's current one is not the one given.
    if (glXGetCurrentContext() != static_cast<GLXContext>(current)) return nullptr;
    return info.info.x11.display;
}

bool MakeCurrentWithoutDrawable(void* display, void* context) {
    if (display == nullptr) return false;
    return glXMakeContextCurrent(static_cast<Display*>(display), None, None, static_cast<GLXContext>(context)) == True;
}

bool DrawableCurrentOnThisThread() { return glXGetCurrentContext() != nullptr && glXGetCurrentDrawable() != None; }

}  // namespace platform::gpu
