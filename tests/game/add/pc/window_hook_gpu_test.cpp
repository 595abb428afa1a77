// The window hooks on the real game window under the X server: the window is
// resized through the platform window (a real size change of the SDL window,
// which comes back as WM_SIZE on the window thread), and the viewport the
// main thread applies follows the 16:9 rule; a window dragged partly off its
// monitor comes back inside the work area when the drag ends (the desktop
// here sends no drag messages: the test gives the hook the drag's end).
// Each test runs on an X server of its own, where no other test's window
// moves or covers this one.

#include "game/add/pc/window_hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "gra/gra_post_effect.h"
#include "gra/gra_render_target.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "tests/fixtures/own_display.h"
#include "tests/gra/gra_fixture.h"

namespace win = platform::window;

namespace {

constexpr uint32_t kWmExitSizeMove = 0x0232;

// Posted after a message under test: once the window thread has seen it, it
// has handled the one before (posted messages keep their order).
constexpr uint32_t kWmAfter = win::kWmUser + 77;
std::atomic<int> g_afterSeen{0};
Zant::Core::System::CWinTargetSystem::EWinWmdCallbackReturn SeeAfter(void*, win::WindowHandle, uint32_t message,
                                                                     uintptr_t, intptr_t, intptr_t&) {
    if (message == kWmAfter) g_afterSeen.fetch_add(1);
    return Zant::Core::System::CWinTargetSystem::NotHandled;
}

// The exit box's handler: where the box was put, and Cancel.
int g_boxes = 0;
win::Rect g_boxRect{};
int PlacedBox(win::WindowHandle, const char*, const char*, uint32_t) {
    ++g_boxes;
    win::GetMessageBoxRect(&g_boxRect);
    return win::kIdCancel;
}

class WindowHookGpu : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        gResetWindowHookState();
        system->addMessageHook({&gWindowMessageHook, nullptr});
    }
    void TearDown() override {
        GraphicsTest::TearDown();
        gResetWindowHookState();
        win::SetMonitorTable({});
    }
    // The main thread's frame ends until the applied viewport is the one
    // expected.
    bool viewportBecomes(const stcViewportRect& expected) {
        return gra_test::WaitUntil([&] {
            gApplyPendingViewport();
            const stcViewportRect v = gGetViewport();
            return v.mLeft == expected.mLeft && v.mTop == expected.mTop && v.mRight == expected.mRight &&
                   v.mBottom == expected.mBottom;
        });
    }
    win::Rect windowRect() {
        win::Rect r{};
        win::GetWindowRect(system->hWnd, &r);
        return r;
    }
};

TEST_F(WindowHookGpu, ARealResizeReachesTheSixteenByNineViewport) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    const struct {
        const char* name;
        int32_t windowMode;
        int width, height;
        stcViewportRect viewport;
        int clientWidth, clientHeight;  // the client size a windowed window is asked for
    } cases[] = {
        {"windowed: the height follows the width", 0, 1000, 700, {0, 0, 1000, 562}, 1000, 562},
        {"windowed: never below 640 x 360", 0, 500, 500, {0, 0, 640, 360}, 640, 360},
        {"borderless and taller: letter-boxed", 2, 1000, 700, {0, 69, 1000, 631}, 0, 0},
        {"borderless and wider: pillar-boxed", 2, 1200, 500, {156, 0, 1044, 500}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system->windowMode = c.windowMode;
        ASSERT_TRUE(win::MoveWindow(system->hWnd, 0, 0, c.width, c.height, true));
        EXPECT_TRUE(viewportBecomes(c.viewport)) << gGetViewport().mLeft << " " << gGetViewport().mTop << " "
                                                 << gGetViewport().mRight << " " << gGetViewport().mBottom;
        // In the windowed mode the applied viewport asks the window for the
        // 16:9 client size.
        if (c.windowMode == 0) {
            EXPECT_EQ(system->requestedWidth, c.clientWidth);
            EXPECT_EQ(system->requestedHeight, c.clientHeight);
        }
    }
}

// The applied viewport sizes the presentation layer's picture: its main
// targets and the anti-aliasing work targets take the viewport's size, so
// that the frame is drawn (and anti-aliased) at the size it is shown at; the
// same size applied again makes nothing anew.
TEST_F(WindowHookGpu, TheAppliedViewportSizesThePresentationLayersPicture) {
    tovGraphicsInit();
    ASSERT_NE(g_RenderContext, nullptr);
    ASSERT_NE(g_RenderContext->mainColorTarget, nullptr);
    struct Down {
        ~Down() { tovGraphicsTerm(); }
    } down;
    const struct {
        int clientWidth, clientHeight;
        uint32_t width, height;
    } cases[] = {{960, 544, 960, 540}, {1280, 1024, 1280, 720}, {1920, 1080, 1920, 1080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        gSetViewportForClient(c.clientWidth, c.clientHeight, 0, 0);
        gApplyPendingViewport();
        EXPECT_EQ(g_RenderContext->mainColorTarget->width, c.width);
        EXPECT_EQ(g_RenderContext->mainColorTarget->height, c.height);
        EXPECT_EQ(g_RenderContext->mainDepthTarget->width, c.width);
        EXPECT_EQ(g_RenderContext->mainDepthTarget->height, c.height);
        ASSERT_NE(g_RenderContext->postEffectWork, nullptr);
        EXPECT_EQ(g_RenderContext->postEffectWork->slots[1].target.width, c.width);
        EXPECT_EQ(g_RenderContext->postEffectWork->slots[1].target.height, c.height);
        EXPECT_EQ(g_RenderContext->sceneTarget, g_RenderContext->mainColorTarget);
    }
    const Zant::Gra::CGraPostEffectWork* work = g_RenderContext->postEffectWork;
    gSetViewportForClient(1920, 1080, 0, 0);
    gApplyPendingViewport();
    EXPECT_EQ(g_RenderContext->postEffectWork, work) << "the same size made the targets anew";
}

TEST_F(WindowHookGpu, TheEndOfADragBringsTheWindowBackInsideTheWorkArea) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    win::MonitorDescription monitor;
    monitor.device = "\\\\.\\DISPLAY1";
    monitor.monitor = {0, 0, 1920, 1080};
    monitor.work = {0, 0, 1920, 1040};
    monitor.primary = true;
    monitor.modes = {{1920, 1080, 32, 60}};
    win::SetMonitorTable({monitor});
    system->windowMode = 0;
    system->addMessageHook({&SeeAfter, nullptr});
    const struct {
        const char* name;
        int x, y;
        int expectedX, expectedY;
    } cases[] = {
        {"inside stays", 100, 100, 100, 100},
        {"over the right and bottom edges", 1700, 900, 1920 - 640, 1040 - 360},
        {"above and left of the area", -50, -20, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(win::MoveWindow(system->hWnd, c.x, c.y, 640, 360, true));
        ASSERT_TRUE(gra_test::WaitUntil([&] { return windowRect().left == c.x && windowRect().top == c.y; }));
        // The hook runs on the window thread, as in the game: the viewport
        // state it writes is that thread's. The next case moves the window
        // only once it has run (else a late run could bring that move back).
        const int seen = g_afterSeen.load();
        ASSERT_TRUE(win::PostMessage(system->hWnd, kWmExitSizeMove, 0, 0));
        ASSERT_TRUE(win::PostMessage(system->hWnd, kWmAfter, 0, 0));
        ASSERT_TRUE(gra_test::WaitUntil([&] { return g_afterSeen.load() > seen; }));
        EXPECT_TRUE(gra_test::WaitUntil([&] {
            const win::Rect r = windowRect();
            return r.left == c.expectedX && r.top == c.expectedY;
        })) << windowRect().left << ", " << windowRect().top;
        EXPECT_EQ(windowRect().right - windowRect().left, 640);
    }
}

TEST_F(WindowHookGpu, TheExitBoxComesUpCentredOnTheWindowAndTheHookGoesWithIt) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    system->windowMode = 0;
    win::SetMessageBoxHandler(&PlacedBox);
    const struct {
        int x, y, width, height;
        win::Rect box;
    } cases[] = {
        {100, 50, 960, 540, {380, 245, 780, 395}},
        {700, 300, 640, 360, {820, 405, 1220, 555}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(win::MoveWindow(system->hWnd, c.x, c.y, c.width, c.height, true));
        ASSERT_TRUE(gra_test::WaitUntil([&] { return windowRect().left == c.x && windowRect().top == c.y; }));
        g_boxes = 0;
        intptr_t result = 0;
        gWindowMessageHook(nullptr, system->hWnd, win::kWmClose, 0, 0, result);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(g_boxes, 1);
        EXPECT_EQ(g_boxRect.left, c.box.left);
        EXPECT_EQ(g_boxRect.top, c.box.top);
        EXPECT_EQ(g_boxRect.right, c.box.right);
        EXPECT_EQ(g_boxRect.bottom, c.box.bottom);
    }
    // The next box of the thread is not the exit box's: it stays where boxes
    // come up, on the middle of the screen.
    win::MessageBox(system->hWnd, "other", "Other", win::kMbOk);
    const int left = (win::GetSystemMetrics(win::kSmCxScreen) - 400) / 2;
    const int top = (win::GetSystemMetrics(win::kSmCyScreen) - 150) / 2;
    EXPECT_EQ(g_boxRect.left, left);
    EXPECT_EQ(g_boxRect.top, top);
}

}  // namespace
