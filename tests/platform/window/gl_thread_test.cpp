// The graphics layer renders on the main thread into the window that the
// window thread made and pumps. This drives that split for real: a GL context
// on this thread, frames cleared, read back and swapped while the window
// thread resizes and then closes the window and ends.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/window/graphics_driver.h"
#include "tests/fixtures/environment.h"
#include "tests/platform/window/window_thread.h"

namespace {

namespace pw = platform::window;

constexpr unsigned kColorBufferBit = 0x4000;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

struct Gl {
    void (*clearColor)(float, float, float, float);
    void (*clear)(unsigned);
    void (*viewport)(int, int, int, int);
    void (*readPixels)(int, int, int, int, unsigned, unsigned, void*);

    bool load() {
        clearColor = reinterpret_cast<decltype(clearColor)>(SDL_GL_GetProcAddress("glClearColor"));
        clear = reinterpret_cast<decltype(clear)>(SDL_GL_GetProcAddress("glClear"));
        viewport = reinterpret_cast<decltype(viewport)>(SDL_GL_GetProcAddress("glViewport"));
        readPixels = reinterpret_cast<decltype(readPixels)>(SDL_GL_GetProcAddress("glReadPixels"));
        return clearColor && clear && viewport && readPixels;
    }
};

// Clears the back buffer to a colour of the frame and reads a pixel back.
bool RenderFrame(const Gl& gl, SDL_Window* window, int frame) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    gl.viewport(0, 0, width, height);
    const uint8_t red = static_cast<uint8_t>(frame * 10);
    gl.clearColor(red / 255.0f, 0.0f, 1.0f, 1.0f);
    gl.clear(kColorBufferBit);
    uint8_t pixel[4] = {};
    gl.readPixels(width / 2, height / 2, 1, 1, kRgba, kUnsignedByte, pixel);
    SDL_GL_SwapWindow(window);
    return pixel[0] == red && pixel[1] == 0 && pixel[2] == 255;
}

TEST(WindowAndGl, MainThreadRendersWhileTheWindowThreadPumpsAndCloses) {
    SKIP_WITHOUT_DISPLAY();
    window_test::WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    auto* window = static_cast<SDL_Window*>(pw::GetNativeWindow(thread.window()));
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    Gl gl{};
    ASSERT_TRUE(gl.load());

    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_TRUE(RenderFrame(gl, window, frame)) << "frame " << frame;
        if (frame == 5) {
            ASSERT_TRUE(pw::MoveWindow(thread.window(), 40, 40, 480, 270, true));
        }
        if (frame == 10) {
            ASSERT_TRUE(pw::PostMessage(thread.window(), pw::kWmClose, 0, 0));
        }
    }
    ASSERT_TRUE(thread.join());
    ASSERT_TRUE(thread.waitForMessage(pw::kWmSize));
    // The window thread has ended; the window is hidden but still there for
    // the renderer, which stops at its own pace.
    for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(RenderFrame(gl, window, frame)) << "late frame " << frame;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
}

// The driver loads on a thread of its own while the window is made at once:
// the window waits for it, and the context made on the window works. Asked
// for twice, it loads once.
TEST(WindowAndGl, WindowMadeWhileTheDriverLoadsGetsAWorkingContext) {
    SKIP_WITHOUT_DISPLAY();
    pw::PrepareGraphicsDriver();
    pw::PrepareGraphicsDriver();
    window_test::WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    auto* window = static_cast<SDL_Window*>(pw::GetNativeWindow(thread.window()));
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    Gl gl{};
    ASSERT_TRUE(gl.load());
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(RenderFrame(gl, window, frame)) << "frame " << frame;
    ASSERT_TRUE(pw::PostMessage(thread.window(), pw::kWmClose, 0, 0));
    ASSERT_TRUE(thread.join());
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
}

// The software driver rasterises on the drawing thread unless the
// environment says otherwise: its rasteriser threads free fences under each
// other (see PrepareGraphicsDriverOptions).
TEST(GraphicsDriverOptions, TheRasteriserRunsOnTheDrawingThreadUnlessTheEnvironmentChoosesOtherwise) {
    struct Case {
        const char* given;
        const char* set;
    };
    for (const Case& c : {Case{nullptr, "0"}, Case{"3", "3"}, Case{"0", "0"}}) {
        SCOPED_TRACE(c.given ? c.given : "unset");
        fixtures::ScopedEnv threads("LP_NUM_THREADS", c.given);
        pw::PrepareGraphicsDriverOptions();
        const char* now = std::getenv("LP_NUM_THREADS");
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, c.set);
    }
}

}  // namespace
