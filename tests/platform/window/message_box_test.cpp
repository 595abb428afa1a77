/*
 * Drives MessageBox down its different ways out: the ZANT_MESSAGEBOX switch, an installed handler,
 * a handler that fails, and no display at all. The handlers and the activation hook leave what
 * they saw in globals, which the tests read after the box returns. The fixture clears the
 * handler's records before a test and takes the handler away after it. Text written to standard
 * error is captured around the call and compared whole.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/display.h"
#include "platform/window/window.h"
#include "tests/fixtures/environment.h"
#include "tests/platform/window/window_thread.h"

namespace {

namespace pw = platform::window;

using fixtures::ScopedEnv;

// Holds the strings by value, so that a test can compare them after MessageBox has returned.
struct HandlerCall {
    std::string text;
    std::string caption;
    uint32_t flags;
};

int g_handlerCalls = 0;
std::vector<HandlerCall> g_calls;

// Answers Cancel, which the standard error path does not give for these boxes, so the return value
// shows who answered. The caption must not be null here, since it is made into a std::string.
int RecordingHandler(pw::WindowHandle, const char* text, const char* caption, uint32_t flags) {
    ++g_handlerCalls;
    g_calls.push_back(HandlerCall{text, caption, flags});
    return pw::kIdCancel;
}

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        g_handlerCalls = 0;
        g_calls.clear();
    }
    // The handler outlives the test that set it, so without this the next test would start with it
    // still installed.
    void TearDown() override { pw::SetMessageBoxHandler(nullptr); }
};

TEST_F(MessageBoxTest, EnvironmentSwitchWinsOverTheHandler) {
    ScopedEnv toStderr("ZANT_MESSAGEBOX", "stderr");
    pw::SetMessageBoxHandler(&RecordingHandler);
    testing::internal::CaptureStderr();
    const int pressed = pw::MessageBox(nullptr, "Failed to initialize the window.", "Error",
                                       pw::kMbTopmost | pw::kMbIconError);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pressed, pw::kIdOk);
    // The caption, a colon, the text and a newline. The flags leave no trace in the output.
    EXPECT_EQ(written, "Error: Failed to initialize the window.\n");
    EXPECT_EQ(g_handlerCalls, 0);
}

TEST_F(MessageBoxTest, InstalledHandlerShowsTheBox) {
    ScopedEnv noSwitch("ZANT_MESSAGEBOX", nullptr);
    // The call returns the handler it replaces, which is null here because TearDown removed the
    // previous test's.
    EXPECT_EQ(pw::SetMessageBoxHandler(&RecordingHandler), nullptr);
    EXPECT_EQ(pw::MessageBox(nullptr, "Game is already running.", "Error", pw::kMbIconInformation), pw::kIdCancel);
    ASSERT_EQ(g_handlerCalls, 1);
    EXPECT_EQ(g_calls[0].text, "Game is already running.");
    EXPECT_EQ(g_calls[0].caption, "Error");
    EXPECT_EQ(g_calls[0].flags, pw::kMbIconInformation);
    // Setting null gives back the handler and restores the default.
    EXPECT_EQ(pw::SetMessageBoxHandler(nullptr), &RecordingHandler);
}

// The activation hook: called once a box with the box's window, which it
// can read and move only then; one hook a thread, of the one kind offered.
int g_activations = 0;
// Kept after the hook returns, so that the test can show that the handle stops working once the
// activation is over.
pw::WindowHandle g_box = nullptr;
// Runs inside MessageBox, with the box's handle in wParam. It passes a size of 0 by 0 without
// kSwpNoSize, yet the test finds the box still 400 wide: moving a box leaves its size alone.
intptr_t MoveBoxTo100(int code, uintptr_t wParam, intptr_t) {
    EXPECT_EQ(code, pw::kHcbtActivate);
    ++g_activations;
    g_box = reinterpret_cast<pw::WindowHandle>(wParam);
    pw::Rect r{};
    EXPECT_TRUE(pw::GetWindowRect(g_box, &r));
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_TRUE(pw::SetWindowPos(g_box, nullptr, 100, 120, 0, 0, 0));
    return 0;
}

TEST_F(MessageBoxTest, TheActivationHookPlacesTheBoxBeforeTheHandlerShowsIt) {
    ScopedEnv noSwitch("ZANT_MESSAGEBOX", nullptr);
    pw::SetMessageBoxHandler(&RecordingHandler);
    // Both refusals come before the accepted call, so the hook counted below is the one installed
    // with thread id 0.
    EXPECT_EQ(pw::SetWindowsHookEx(pw::kWhCbt + 1, &MoveBoxTo100, nullptr, 0), nullptr) << "another kind";
    EXPECT_EQ(pw::SetWindowsHookEx(pw::kWhCbt, &MoveBoxTo100, nullptr, 1234), nullptr) << "another thread";
    pw::HookHandle hook = pw::SetWindowsHookEx(pw::kWhCbt, &MoveBoxTo100, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    // SetUp does not reset this counter, so the test does it here.
    g_activations = 0;
    pw::MessageBox(nullptr, "text", "caption", pw::kMbOk);
    EXPECT_EQ(g_activations, 1);
    pw::Rect placed{};
    ASSERT_TRUE(pw::GetMessageBoxRect(&placed));
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 120);
    // The size is unchanged by the move: 100 + 400 = 500 across and 120 + 150 = 270 down.
    EXPECT_EQ(placed.right, 500);
    EXPECT_EQ(placed.bottom, 270);
    // Outside its activation the box is no window.
    pw::Rect r{};
    EXPECT_FALSE(pw::GetWindowRect(g_box, &r));
    EXPECT_FALSE(pw::SetWindowPos(g_box, nullptr, 0, 0, 0, 0, 0));
    EXPECT_TRUE(pw::UnhookWindowsHookEx(hook));
    // A hook can be removed once; the second try fails. The box after it must then leave the count
    // at 1.
    EXPECT_FALSE(pw::UnhookWindowsHookEx(hook));
    pw::MessageBox(nullptr, "text", "caption", pw::kMbOk);
    EXPECT_EQ(g_activations, 1);
}

// A handler that cannot show its box, as SDL's cannot under an X server
// without a window manager or fonts.
int RefusingHandler(pw::WindowHandle, const char*, const char*, uint32_t) {
    // Counted before refusing, so the test can tell that MessageBox did ask the handler before
    // falling back.
    ++g_handlerCalls;
    return -1;
}

// When the handler returns -1, the text goes to standard error and the answer depends on the
// buttons: a box with a Cancel button is answered Cancel, a plain notice OK. A notice also puts
// its caption and first line into the window title, where a question leaves the title alone.
TEST_F(MessageBoxTest, ABoxThatCannotBeShownIsNeverAYes) {
    SKIP_WITHOUT_DISPLAY();
    ScopedEnv noSwitch("ZANT_MESSAGEBOX", nullptr);
    pw::SetMessageBoxHandler(&RefusingHandler);
    struct Case {
        const char* name;
        bool owned;  // the box names the window as its owner
        uint32_t flags;
        int answer;
        const char* title;  // the window's title after the box; null: unchanged
        const char* written;
    };
    // The last case names no owner but still expects the title of the existing window to change.
    const Case cases[] = {
        {"the close question", true, pw::kMbOkCancel | pw::kMbIconInformation | pw::kMbTopmost, pw::kIdCancel,
         nullptr, "Quit: End the game?\nFor good.\n(the question could not be shown: it is answered Cancel)\n"},
        {"an owned notice", true, pw::kMbOk, pw::kIdOk, "Quit: End the game?", "Quit: End the game?\nFor good.\n"},
        {"a notice of no window", false, pw::kMbIconInformation, pw::kIdOk, "Quit: End the game?",
         "Quit: End the game?\nFor good.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that a title changed by one does not carry over into the
        // next.
        window_test::WindowThread thread;
        ASSERT_NE(thread.window(), nullptr);
        g_handlerCalls = 0;
        testing::internal::CaptureStderr();
        const int answer = pw::MessageBox(c.owned ? thread.window() : nullptr, "End the game?\nFor good.", "Quit",
                                          c.flags);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(g_handlerCalls, 1);
        std::string title;
        // Read on the window thread, which owns the SDL window. The result is copied into a
        // std::string there, so it does not depend on SDL's buffer afterwards.
        thread.run([&] { title = SDL_GetWindowTitle(static_cast<SDL_Window*>(pw::GetNativeWindow(thread.window()))); });
        EXPECT_EQ(title, c.title ? c.title : thread.title());
    }
}

// Both display variables are unset for the test, so neither X11 nor Wayland can be reached, and
// with no handler either the text is all that is left.
TEST_F(MessageBoxTest, WithoutDisplayOrHandlerTheTextGoesToStandardError) {
    ScopedEnv noSwitch("ZANT_MESSAGEBOX", nullptr);
    ScopedEnv noDisplay("DISPLAY", nullptr);
    ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    const int pressed = pw::MessageBox(nullptr, "text", nullptr, pw::kMbOk);
    EXPECT_EQ(pressed, pw::kIdOk);
    // A box without a caption is titled "Error", as on Windows.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: text\n");
}

}  // namespace
