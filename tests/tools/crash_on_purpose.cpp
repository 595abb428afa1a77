// crash_on_purpose KIND [WIDTH HEIGHT]
//     Installs the engine's crash handler as the program entry does, opens the
//     game window through the system object with a client area of WIDTH x
//     HEIGHT (default 323 x 200), clears it to the colour below through the
//     graphics device and presents it, waits until the window system shows
//     that colour, then crashes in the way KIND says:
//
//     access-violation   writes through a null pointer
//     cpp-exception      throws an exception that nobody catches
//     divide-by-zero     divides an integer by zero
//     abort              calls abort
//     stack-overflow     recurses until the stack runs out
//     worker-thread      writes through a null pointer on an engine thread
//     heap-corruption    frees a block of the C library's heap twice, with a
//                        second thread running: the library aborts while it
//                        holds its heap's lock, which the filter's window
//                        picture then waits for until the filter's time
//                        (set to 8 seconds) is up
//     no-window          writes through a null pointer before any window exists
//
// Exit 2 on bad use, 3 when the window could not be shown; otherwise the
// process ends by the crash.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/crash.h"
#include "core/system/win_target_system.h"
#include "core/thread.h"
#include "platform/crash/crash.h"
#include "platform/gpu/gpu.h"
#include "platform/os/thread.h"
#include "platform/window/window.h"

namespace {

namespace gpu = platform::gpu;
namespace win = platform::window;

// The colour the window shows when it crashes (red, green, blue).
constexpr float kClearColour[4] = {32 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1.0f};
constexpr uint8_t kShownBgr[3] = {192, 128, 32};

template <class T>
void Release(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// Clears the back buffer and presents it until the window shows the colour.
bool ShowColour(win::WindowHandle window, uint32_t width, uint32_t height) {
    gpu::Factory* factory = nullptr;
    gpu::Device* device = nullptr;
    gpu::DeviceContext* context = nullptr;
    gpu::SwapChain* swapChain = nullptr;
    gpu::Texture2D* backBuffer = nullptr;
    gpu::RenderTargetView* target = nullptr;
    const gpu::FeatureLevel levels[] = {gpu::FeatureLevel::Level11_0};
    gpu::FeatureLevel created{};
    const gpu::SwapChainDesc desc{width,
                                  height,
                                  gpu::Format::B8G8R8A8_UNORM,
                                  false,
                                  gpu::SampleDesc{1, 0},
                                  gpu::kUsageRenderTargetOutput | gpu::kUsageBackBuffer,
                                  3,
                                  gpu::Scaling::Stretch,
                                  gpu::SwapEffect::Discard,
                                  gpu::AlphaMode::Ignore,
                                  0};
    bool shown = gpu::CreateFactory(&factory) == gpu::kOk &&
                 gpu::CreateDevice(nullptr, gpu::DriverType::Hardware, 0, levels, 1, &device, &created, &context) ==
                     gpu::kOk &&
                 factory->createSwapChainForWindow(device, window, desc, nullptr, nullptr, &swapChain) == gpu::kOk &&
                 swapChain->getBuffer(0, &backBuffer) == gpu::kOk &&
                 device->createRenderTargetView(backBuffer, nullptr, &target) == gpu::kOk;
    if (shown) {
        shown = false;
        // Up to half a minute: on a loaded machine the software rasteriser
        // and the X server may take a while to show the first frames.
        for (int attempt = 0; attempt < 3000 && !shown; ++attempt) {
            context->clearRenderTargetView(target, kClearColour);
            swapChain->present(0, 0);
            win::WindowImage image{};
            if (win::CaptureClientArea(window, &image)) {
                uint8_t pixel[3];
                win::ReadWindowImageRow(image, image.height / 2, image.width / 2, 1, pixel);
                shown = std::memcmp(pixel, kShownBgr, 3) == 0;
                win::ReleaseWindowImage(&image);
            }
            if (!shown) platform::os::Sleep(10);
        }
    }
    // The device stays: the window keeps showing what it presented.
    Release(target);
    Release(backBuffer);
    return shown;
}

// The undefined-behaviour sanitizer would stop these itself, before the
// processor faults.
__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull() {
    // Both volatile: the compiler can neither tell that the pointer is null
    // nor drop the store.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

volatile bool gKeepRecursing = true;

__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (!gKeepRecursing) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

uint32_t WorkerCrashes(void*) {
    WriteThroughNull();
    return 0;
}

uint32_t SleepsOn(void*) {
    for (;;) platform::os::Sleep(1000);
    return 0;
}

// Too large for the library's per-thread caches, and kept from the heap's
// top by its neighbour: the second free reaches the check that runs under
// the heap's lock (taken once the process has a second thread).
__attribute__((noinline)) void FreeTwice() {
    Zant::Core::CThread sleeper(&SleepsOn, nullptr, 0, true, "Sleeper");
    void* volatile block = std::malloc(4096);
    void* volatile neighbour = std::malloc(4096);
    std::free(block);
    std::free(block);
    std::free(neighbour);
}

__attribute__((noinline, no_sanitize("undefined"))) void DivideByZero() {
    // Both read at run time: 1 / x alone compiles to a comparison.
    volatile int seven = 7;
    volatile int zero = 0;
    volatile int result = seven / zero;
    (void)result;
}

__attribute__((noinline)) void CrashOnPurpose(const std::string& kind) {
    if (kind == "access-violation" || kind == "no-window") {
        WriteThroughNull();
    } else if (kind == "cpp-exception") {
        throw std::runtime_error("nobody catches this");
    } else if (kind == "divide-by-zero") {
        DivideByZero();
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "stack-overflow") {
        Recurse(0);
    } else if (kind == "heap-corruption") {
        platform::crash::SetFilterTimeLimit(8);
        FreeTwice();
    } else if (kind == "worker-thread") {
        Zant::Core::CThread worker(&WorkerCrashes, nullptr, 0, true, "CrashingWorker");
        for (;;) platform::os::Sleep(1000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::crash::SetUnhandledExceptionFilter(CrashFilter);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: crash_on_purpose KIND [WIDTH HEIGHT]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const uint32_t width = argc == 4 ? static_cast<uint32_t>(std::atoi(argv[2])) : 323;
    const uint32_t height = argc == 4 ? static_cast<uint32_t>(std::atoi(argv[3])) : 200;
    if (kind != "no-window") {
        g_WinTargetSystem = new Zant::Core::System::CWinTargetSystem(win::GetModuleHandle());
        g_WinTargetSystem->createWindow(nullptr, width, height, "Crash On Purpose", 0, 0);
        if (!g_WinTargetSystem->hWnd || !ShowColour(g_WinTargetSystem->hWnd, width, height)) {
            std::fprintf(stderr, "crash_on_purpose: the window could not be shown\n");
            return 3;
        }
    }
    CrashOnPurpose(kind);
    std::fprintf(stderr, "crash_on_purpose: unknown kind %s\n", kind.c_str());
    return 2;
}
