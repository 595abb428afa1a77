#include "gra_fixture.h"

#include "app/entry.h"
#include "platform/window/window.h"

namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;

namespace gra_test {

namespace {

std::mutex g_BoxLock;
std::vector<ShownBox> g_Boxes;

int RecordBox(win::WindowHandle, const char* text, const char* caption, uint32_t flags) {
    std::lock_guard<std::mutex> guard(g_BoxLock);
    g_Boxes.push_back({text, caption, flags});
    return win::kIdOk;
}

}  // namespace

std::vector<ShownBox> TakeShownBoxes() {
    std::lock_guard<std::mutex> guard(g_BoxLock);
    return std::exchange(g_Boxes, {});
}

GraInitParams EngineGraParams() {
    GraInitParams params;
    MakeEngineGraInitParams(&params);
    params.title = "Graphics Test";
    return params;
}

void GraphicsTest::SetUp() {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    win::SetMessageBoxHandler(&RecordBox);
    TakeShownBoxes();
    g_QuitRequested.store(false);
    g_QuitExitCode.store(0);
    system = new CWinTargetSystem(win::GetModuleHandle());
    g_WinTargetSystem = system;
    // The window class is named after the title; each test's window gets a
    // class of its own.
    static int windowClasses = 0;
    system->title = Zant::Core::CString::format("GraTest%d", ++windowClasses);
    if (!g_DelayDeleteMgr) {
        g_DelayDeleteMgr = new Zant::Core::Memory::CDelayDeleteMgr();
        mOwnsDelayDelete = true;
    }
}

void GraphicsTest::TearDown() {
    if (!system) return;
    TermGra();
    EXPECT_EQ(g_GraMgr, nullptr);
    // Every device made on the way, re-created ones among them, went with
    // the graphics: its GL context and its compiling thread too.
    EXPECT_EQ(platform::gpu::DebugLiveDeviceCount(), 0u) << "a device outlived the graphics";
    // A quit flag set without a window message leaves the window thread
    // waiting; a window whose thread has ended takes no message.
    if (system->hWnd) win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
    const win::WindowHandle window = system->hWnd;
    delete system;  // joins the window thread
    // The window layer lets go of the thread's windows (and of the video, for
    // the next test's window thread) only in the thread's last moments, after
    // the join has returned.
    EXPECT_TRUE(WaitUntil([window] { return !window || !win::IsWindow(window); }));
    g_WinTargetSystem = nullptr;
    g_QuitRequested.store(false);
    g_QuitExitCode.store(0);
    if (mOwnsDelayDelete) {
        delete g_DelayDeleteMgr;
        g_DelayDeleteMgr = nullptr;
    }
    platform::gpu::DebugClearInjectedFailures();
    win::SetMessageBoxHandler(nullptr);
}

testing::AssertionResult GraphicsTest::startGraphics() { return startGraphics(EngineGraParams()); }

testing::AssertionResult GraphicsTest::startGraphics(const GraInitParams& params) {
    const int status = InitGra(&params);
    const bool up = g_GraMgr && g_GraMgr->state == 1;
    EXPECT_EQ(status, up ? 0 : -1) << "InitGra tells whether the device manager came up";
    if (up) return testing::AssertionSuccess();
    testing::AssertionResult failed = testing::AssertionFailure() << "the device manager is not up;";
    std::lock_guard<std::mutex> guard(g_BoxLock);
    for (const ShownBox& box : g_Boxes) failed << " box [" << box.text << "]";
    return failed;
}

void GraphicsTest::presentColor(uint8_t blue, uint8_t green, uint8_t red) {
    const float color[4] = {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    g_GraMgr->immediateContext->clearRenderTargetView(g_GraMgr->mainColorTarget->renderTargetView, color);
    g_GraMgr->present();
}

bool GraphicsTest::requestPending() {
    Zant::Core::CScopedLock lock(g_GraMgr->requestLock);
    return g_GraMgr->screenModeRequest.pending || g_GraMgr->targetSizeRequest.pending ||
           g_GraMgr->bufferSizeRequest.pending;
}

void GraphicsTest::settle() {
    // The buffer-size message posted at start-up may still be on its way.
    for (int frame = 0; frame < 4; ++frame) g_GraMgr->present();
    ASSERT_FALSE(requestPending());
}

GraphicsTest::Presented GraphicsTest::readPresented() {
    Presented presented;
    platform::gpu::SwapChain* swapChain = g_GraMgr->swapChain;
    if (swapChain->debugReadPresented(&presented.width, &presented.height, nullptr, 0) != platform::gpu::kOk) {
        return {};
    }
    presented.pixels.resize(size_t{presented.width} * presented.height);
    swapChain->debugReadPresented(&presented.width, &presented.height, presented.pixels.data(),
                                  static_cast<uint32_t>(presented.pixels.size() * 4));
    return presented;
}

void GraphicsTest::postAndWait(uint32_t message, uintptr_t wParam, uint32_t width, uint32_t height) {
    using namespace Zant::Core::System;
    win::PostMessage(system->hWnd, message, wParam, PackSizeParam(width, height));
    const bool recorded = WaitUntil([&] {
        Zant::Core::CScopedLock lock(g_GraMgr->requestLock);
        const auto matches = [&](const auto& request) {
            return request.pending && request.width == width && request.height == height;
        };
        if (message == MsgScreenMode) return matches(g_GraMgr->screenModeRequest);
        if (message == MsgTargetSize) return matches(g_GraMgr->targetSizeRequest);
        return matches(g_GraMgr->bufferSizeRequest);
    });
    ASSERT_TRUE(recorded) << "the hook did not record message " << std::hex << message;
}

uint32_t GraphicsTest::clientWidth() {
    win::Rect rect{};
    win::GetClientRect(system->hWnd, &rect);
    return static_cast<uint32_t>(rect.right - rect.left);
}

uint32_t GraphicsTest::clientHeight() {
    win::Rect rect{};
    win::GetClientRect(system->hWnd, &rect);
    return static_cast<uint32_t>(rect.bottom - rect.top);
}

}  // namespace gra_test
