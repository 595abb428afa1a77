// The process entry: hands over to the engine's Windows-style entry point,
// which ignores its command line.
#include "app/entry.h"
#include "platform/os/memory.h"
#include "platform/window/graphics_driver.h"

namespace {

// The graphics driver starts loading before the program's globals are made,
// so that its loading overlaps their construction (the game's work records
// among them) instead of the engine start-up: a thread cannot be made while
// a library is being loaded (both take the dynamic loader's locks), and the
// start-up's first threads would otherwise wait for the whole load. The
// engine's own request to load it (EngineInit) then finds it started.
// The C library's heap is set up for the driver's textures before the
// driver or anything else allocates from it (see PrepareLibraryHeap), and
// the driver's options before any thread runs (PrepareGraphicsDriverOptions).
__attribute__((constructor(101))) void StartLoadingGraphicsDriver() {
    platform::window::PrepareGraphicsDriverOptions();
    platform::os::PrepareLibraryHeap();
    platform::window::PrepareGraphicsDriver();
}

}  // namespace

int main() {
    const int code = WinMain(platform::window::GetModuleHandle(), nullptr, "", 0);
    // A run that ends before its first window (a second instance turned
    // away) may end while the driver is still loading (see
    // AwaitGraphicsDriver).
    platform::window::AwaitGraphicsDriver();
    return code;
}
