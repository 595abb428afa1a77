// The driver is loaded by initialising an EGL display on the surfaceless
// platform: it needs no display server connection, so it cannot disturb the
// X11 connection the windows use, and it loads the same driver objects that
// the GL-capable window loads through GLX. The display is kept initialised
// for the process's life: terminating it would unload the driver again
// before the window could use it.

#include "platform/window/graphics_driver.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

// From the EGL registry; declared here so that no EGL headers are needed.
using EglDisplay = void*;
using EglGetProcAddress = void* (*)(const char* name);
using EglQueryString = const char* (*)(EglDisplay display, int name);
using EglGetPlatformDisplay = EglDisplay (*)(unsigned platform, void* nativeDisplay, const int* attributes);
using EglInitialize = unsigned (*)(EglDisplay display, int* major, int* minor);
constexpr int kEglExtensions = 0x3055;
constexpr unsigned kEglPlatformSurfaceless = 0x31DD;

bool HasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
}

void LoadDriver() {
    // Kept open for good, as the display is.
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    const auto getProc = reinterpret_cast<EglGetProcAddress>(dlsym(library, "eglGetProcAddress"));
    const auto queryString = reinterpret_cast<EglQueryString>(dlsym(library, "eglQueryString"));
    const auto initialize = reinterpret_cast<EglInitialize>(dlsym(library, "eglInitialize"));
    if (!getProc || !queryString || !initialize) return;
    // Without the surfaceless platform the default display would be the
    // display server's: nothing is loaded then.
    const char* clientExtensions = queryString(nullptr, kEglExtensions);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) return;
    auto getDisplay = reinterpret_cast<EglGetPlatformDisplay>(getProc("eglGetPlatformDisplayEXT"));
    if (!getDisplay || !HasExtension(clientExtensions, "EGL_EXT_platform_base")) {
        getDisplay = reinterpret_cast<EglGetPlatformDisplay>(getProc("eglGetPlatformDisplay"));
    }
    if (!getDisplay) return;
    EglDisplay display = getDisplay(kEglPlatformSurfaceless, nullptr, nullptr);
    int major = 0, minor = 0;
    if (display) initialize(display, &major, &minor);
}

struct Loader {
    std::mutex lock;
    std::thread thread;
    bool started = false;

    // A program that ends before it made a window still lets the driver
    // finish loading. This runs after the handlers the driver registered
    // while loading, so it only covers an exit that began after the loading
    // ended; the program waits itself before it ends (AwaitGraphicsDriver).
    ~Loader() { await(); }

    void await() {
        std::lock_guard<std::mutex> guard(lock);
        if (thread.joinable()) thread.join();
    }
};

Loader& TheLoader() {
    static Loader loader;
    return loader;
}

}  // namespace

void PrepareGraphicsDriverOptions() { setenv("LP_NUM_THREADS", "0", 0); }

void PrepareGraphicsDriver() {
    Loader& loader = TheLoader();
    std::lock_guard<std::mutex> guard(loader.lock);
    if (loader.started) return;
    loader.started = true;
    try {
        loader.thread = std::thread(LoadDriver);
    } catch (...) {
        // Without a thread the window loads the driver itself.
    }
}

void AwaitGraphicsDriver() { TheLoader().await(); }

}  // namespace platform::window
