/*
 * Exercises the window layer against a real display and checks it from several sides: the answers
 * of the pw calls, SDL's own view of the native window, and the xclose tool, which looks from
 * another process. In most tests a WindowThread owns the window while the test thread calls in
 * from outside. Its constructor returns only when the window has been made or has failed, so
 * window() can be read at once. What has to happen on the owning thread goes through run(), and
 * join() is needed before a test may rely on the window being gone.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/platform/window/window_thread.h"

namespace window_test {

namespace {

namespace pw = platform::window;
using window_test::WindowThread;

SDL_Window* SdlWindow(pw::WindowHandle window) { return static_cast<SDL_Window*>(pw::GetNativeWindow(window)); }

// Width in the low 16 bits and height above them, as the size message's lParam is compared here:
// 400 by 240 gives 0x00F00190. A width of 65536 or more would run into the height.
intptr_t PackSize(int width, int height) { return static_cast<intptr_t>(width | height << 16); }

// Runs the xclose tool and gives its exit status and what it printed.
struct ToolResult {
    // -1 when the pipe could not be opened or the tool did not exit by itself; otherwise the
    // tool's own exit code.
    int status;
    std::string output;
};

ToolResult RunXclose(const std::string& arguments) {
    // popen hands this line to a shell, so callers put titles in single quotes, and a title must
    // not contain one.
    const std::string command = std::string(ZANT_XCLOSE_PATH) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The output is read to its end first, so the tool cannot block on a full pipe. pclose then
    // waits for it and gives a wait status, which still has to be unpacked into an exit code.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The text keeps its newline, so callers compare with "1\n". If the pipe cannot be opened the
// result is empty and matches no count.
std::string CountWindows(const std::string& title) { return RunXclose("--count '" + title + "'").output; }

// Enough for the registration tests below, where no window of such a class is expected to come
// into being.
intptr_t NothingProcedure(pw::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(Window, CreatedWindowHasItsPlaceAndSize) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread::Options options;
    options.x = 50;
    options.y = 60;
    options.width = 300;
    options.height = 200;
    WindowThread thread(options);
    const pw::WindowHandle window = thread.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pw::IsWindow(window));

    pw::Rect rect{};
    ASSERT_TRUE(pw::GetClientRect(window, &rect));
    EXPECT_EQ(rect, (pw::Rect{0, 0, 300, 200}));
    ASSERT_TRUE(pw::GetWindowRect(window, &rect));
    // Right and bottom are position plus size: 50 + 300 = 350 and 60 + 200 = 260.
    EXPECT_EQ(rect, (pw::Rect{50, 60, 350, 260}));
    // No frame: the outer rectangle is the client's.
    pw::Rect adjusted{0, 0, 1280, 720};
    EXPECT_TRUE(pw::AdjustWindowRect(&adjusted, 0x80CF0000u, false));
    EXPECT_EQ(adjusted, (pw::Rect{0, 0, 1280, 720}));

    SDL_Window* sdl = SdlWindow(window);
    ASSERT_NE(sdl, nullptr);
    // The default style joins the popup and overlapped bits, so the popup bit alone must not make
    // the window borderless. The next test has popup without the rest.
    const Uint32 flags = SDL_GetWindowFlags(sdl);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);  // the overlapped style has a sizing border
    EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), thread.title().c_str());
}

TEST(Window, PopupWithoutCaptionIsBorderlessAndHiddenUntilShown) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread::Options options;
    options.style = pw::kWsPopup;
    options.show = false;
    WindowThread thread(options);
    ASSERT_NE(thread.window(), nullptr);
    SDL_Window* sdl = SdlWindow(thread.window());
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    // The tool's count leaves out a window that exists but is hidden, which is why it can confirm
    // the showing below.
    EXPECT_EQ(CountWindows(thread.title()), "0\n");
    // The window system refuses the focus to a hidden window: no error for it.
    pw::SetFocus(thread.window());

    EXPECT_FALSE(pw::ShowWindow(thread.window(), pw::kSwShow));  // it was hidden
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(CountWindows(thread.title()), "1\n");
    // The answer is the state before the call, so hiding a shown window gives true.
    EXPECT_TRUE(pw::ShowWindow(thread.window(), pw::kSwHide));
}

TEST(Window, PlacementFromAnotherThreadRunsOnTheWindowThread) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    const pw::WindowHandle window = thread.window();
    ASSERT_NE(window, nullptr);

    // Called from the test thread. The rectangle is read straight afterwards, so the move must be
    // complete when the call returns: 70 + 400 = 470 and 80 + 240 = 320.
    ASSERT_TRUE(pw::MoveWindow(window, 70, 80, 400, 240, true));
    pw::Rect rect{};
    ASSERT_TRUE(pw::GetWindowRect(window, &rect));
    EXPECT_EQ(rect, (pw::Rect{70, 80, 470, 320}));
    // Matching the size as well as the message number keeps an earlier size message, for the
    // window's first 320 by 200, from ending the wait.
    ASSERT_TRUE(thread.waitFor([&](const std::vector<window_test::Received>& received) {
        for (const auto& one : received) {
            if (one.message == pw::kWmSize && one.lParam == PackSize(400, 240)) return true;
        }
        return false;
    }));
    for (const auto& one : thread.received(pw::kWmSize)) EXPECT_EQ(one.wParam, pw::kSizeRestored);

    ASSERT_TRUE(pw::SetWindowText(window, "renamed"));
    EXPECT_STREQ(SDL_GetWindowTitle(SdlWindow(window)), "renamed");
}

// SDL's subsystems are started where its events are pumped: on the thread
// that owns the windows while it has one, else on the caller.
TEST(Window, VideoThreadWorkRunsOnTheThreadThatOwnsTheWindows) {
    SKIP_WITHOUT_DISPLAY();
    // Filled in on whichever thread does the work and read here without a lock, which relies on
    // RunOnVideoThread returning only after the work is done.
    struct Seen {
        std::thread::id thread;
        int calls = 0;
    };
    const auto record = [](void* context) {
        Seen& seen = *static_cast<Seen*>(context);
        seen.thread = std::this_thread::get_id();
        ++seen.calls;
        // True the first time and false the second, so a fixed answer from RunOnVideoThread would
        // fail one of the two calls.
        return seen.calls == 1;  // the answer is passed back
    };
    Seen seen;
    {
        WindowThread thread;
        ASSERT_NE(thread.window(), nullptr);
        // The id is asked for on the window thread itself, through run(), to have something
        // independent to compare with.
        std::thread::id windowThread;
        ASSERT_TRUE(thread.run([&] { windowThread = std::this_thread::get_id(); }));
        EXPECT_TRUE(pw::RunOnVideoThread(record, &seen));
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.thread, windowThread);
        EXPECT_FALSE(pw::RunOnVideoThread(record, &seen));
        EXPECT_EQ(seen.calls, 2);
        // The owner has to be gone before the last part, or the work would still be sent to its
        // thread.
        ASSERT_TRUE(pw::PostMessage(thread.window(), pw::kWmClose, 0, 0));
        ASSERT_TRUE(thread.join());
    }
    // Clears the call count too; otherwise this would be the third call and record would answer
    // false.
    seen = Seen{};
    EXPECT_TRUE(pw::RunOnVideoThread(record, &seen));
    EXPECT_EQ(seen.thread, std::this_thread::get_id()) << "no window: on the caller";
}

TEST(Window, CloseFromTheWindowSystemReachesTheProcedure) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    EXPECT_EQ(CountWindows(thread.title()), "1\n");

    // As a window manager does when the user clicks the close button.
    const ToolResult closed = RunXclose("'" + thread.title() + "' 10");
    EXPECT_EQ(closed.status, 0);
    // With closeQuits left on, the procedure answers the close with a quit message and does not
    // destroy the window itself. The loop ends, and the window is taken down as the thread ends.
    ASSERT_TRUE(thread.join());
    EXPECT_EQ(thread.received(pw::kWmClose).size(), 1u);

    // The window went with its thread.
    EXPECT_FALSE(pw::IsWindow(thread.window()));
    EXPECT_EQ(CountWindows(thread.title()), "0\n");
}

TEST(Window, XcloseGivesUpWhenNoWindowAppears) {
    SKIP_WITHOUT_DISPLAY();
    // The tool's exit codes as the tests rely on them: 0 for a window it closed, 1 when none with
    // the title appeared, 2 when called without arguments.
    EXPECT_EQ(RunXclose("'" + window_test::UniqueTitle("absent") + "' 0.2").status, 1);
    EXPECT_EQ(RunXclose("").status, 2);
}

TEST(Window, DefaultProcedureDestroysTheWindowOnClose) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread::Options options;
    // The close now falls through to DefWindowProc, which destroys the window. The destroy message
    // then posts the quit that ends the loop; without it join() would run out of patience.
    options.closeQuits = false;
    WindowThread thread(options);
    const pw::WindowHandle window = thread.window();
    ASSERT_NE(window, nullptr);

    ASSERT_TRUE(pw::PostMessage(window, pw::kWmClose, 0, 0));
    ASSERT_TRUE(thread.join());
    std::vector<uint32_t> order;
    // Other messages may come before, between and after these two, so only their order relative to
    // each other is compared.
    for (const auto& one : thread.received()) {
        if (one.message == pw::kWmClose || one.message == pw::kWmDestroy) order.push_back(one.message);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{pw::kWmClose, pw::kWmDestroy}));
    EXPECT_FALSE(pw::IsWindow(window));
    EXPECT_EQ(pw::GetNativeWindow(window), nullptr);
    // The old handle value is still held here, and each call must recognise that it no longer
    // names a window.
    EXPECT_FALSE(pw::PostMessage(window, pw::kWmUser, 0, 0));
    pw::Rect rect{};
    EXPECT_FALSE(pw::GetWindowRect(window, &rect));
}

TEST(Window, OnlyTheOwningThreadDestroysAWindow) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    // This is the test thread, not the owner, so the call is refused and the window stays.
    EXPECT_FALSE(pw::DestroyWindow(thread.window()));
    EXPECT_TRUE(pw::IsWindow(thread.window()));

    bool destroyed = false;
    const pw::WindowHandle window = thread.window();
    ASSERT_TRUE(thread.run([&] { destroyed = pw::DestroyWindow(window); }));
    EXPECT_TRUE(destroyed);
    // Read right after run(), so the destroy message must reach the procedure while DestroyWindow
    // is still running, not through the queue later.
    EXPECT_EQ(thread.received(pw::kWmDestroy).size(), 1u);
    EXPECT_TRUE(thread.join());
}

TEST(Window, OneThreadAtATimeOwnsTheWindows) {
    SKIP_WITHOUT_DISPLAY();
    const std::string className = window_test::UniqueTitle("class");
    const pw::WindowClass windowClass{0, &NothingProcedure, pw::GetModuleHandle(), nullptr, nullptr, nullptr,
                                      className.c_str()};
    // Registered beforehand, so that an unknown class cannot be the reason why the second window
    // is refused.
    ASSERT_TRUE(pw::RegisterClass(windowClass));
    {
        WindowThread owner;
        ASSERT_NE(owner.window(), nullptr);
        std::thread([&] {
            EXPECT_EQ(pw::CreateWindow(0, className.c_str(), "second", 0, 0, 0, 100, 100, nullptr, nullptr),
                      nullptr);
        }).join();
        // Both steps are needed before the next window: the close ends the loop, and join() makes
        // sure that the owning thread has ended.
        ASSERT_TRUE(pw::PostMessage(owner.window(), pw::kWmClose, 0, 0));
        ASSERT_TRUE(owner.join());
    }
    // Its thread gone, another thread may make windows.
    WindowThread next;
    EXPECT_NE(next.window(), nullptr);
}

// Runs without a display as well, since every CreateWindow here names an unregistered class and
// must fail.
TEST(Window, ClassRegistrationAndBadHandles) {
    const std::string name = window_test::UniqueTitle("class");
    pw::WindowClass windowClass{0, &NothingProcedure, nullptr, nullptr, nullptr, nullptr, name.c_str()};
    EXPECT_TRUE(pw::RegisterClass(windowClass));
    EXPECT_FALSE(pw::RegisterClass(windowClass));  // already registered
    // Given up, the name can be registered again (a second start-up).
    EXPECT_TRUE(pw::UnregisterClass(name.c_str(), nullptr));
    EXPECT_FALSE(pw::UnregisterClass(name.c_str(), nullptr));
    // Giving up the class also takes it away from CreateWindow, not just from the list of taken
    // names.
    EXPECT_EQ(pw::CreateWindow(0, name.c_str(), "", 0, 0, 0, 10, 10, nullptr, nullptr), nullptr);
    EXPECT_TRUE(pw::RegisterClass(windowClass));
    EXPECT_FALSE(pw::UnregisterClass(nullptr, nullptr));
    EXPECT_FALSE(pw::UnregisterClass("never registered", nullptr));
    windowClass.className = "";
    EXPECT_FALSE(pw::RegisterClass(windowClass));
    // The name is valid again, so only the null procedure can cause the next refusal.
    windowClass.className = "no procedure";
    windowClass.procedure = nullptr;
    EXPECT_FALSE(pw::RegisterClass(windowClass));
    EXPECT_EQ(pw::CreateWindow(0, "never registered", "", 0, 0, 0, 10, 10, nullptr, nullptr), nullptr);

    // A valid address that is no window: a null check alone would let it through, so handles have
    // to be compared with the known windows.
    int notAWindow = 0;
    const auto bogus = reinterpret_cast<pw::WindowHandle>(&notAWindow);
    pw::Rect rect{};
    EXPECT_FALSE(pw::IsWindow(nullptr));
    EXPECT_FALSE(pw::IsWindow(bogus));
    EXPECT_FALSE(pw::GetWindowRect(bogus, &rect));
    EXPECT_FALSE(pw::MoveWindow(bogus, 0, 0, 10, 10, false));
    EXPECT_FALSE(pw::ShowWindow(bogus, pw::kSwShow));
    EXPECT_EQ(pw::ImmGetContext(bogus), nullptr);
    EXPECT_NE(pw::GetModuleHandle(), nullptr);
}

TEST(Window, InputMethodSwitchesTextInput) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    pw::InputContext* context = pw::ImmGetContext(thread.window());
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(pw::ImmGetOpenStatus(context));
    EXPECT_FALSE(SDL_IsTextInputActive());

    // Called from this thread, carried out on the window thread.
    ASSERT_TRUE(pw::ImmSetOpenStatus(context, true));
    EXPECT_TRUE(pw::ImmGetOpenStatus(context));
    EXPECT_TRUE(SDL_IsTextInputActive());

    // Start at 99 so that a call which reports success but leaves the outputs alone is noticed.
    uint32_t conversion = 99, sentence = 99;
    ASSERT_TRUE(pw::ImmGetConversionStatus(context, &conversion, &sentence));
    EXPECT_EQ(conversion, 0u);
    EXPECT_EQ(sentence, 0u);
    // The two values are kept and given back as they are: 1 | 8 is read back as 9, and 4 as 4.
    ASSERT_TRUE(pw::ImmSetConversionStatus(context, 1 | 8, 4));
    ASSERT_TRUE(pw::ImmGetConversionStatus(context, &conversion, &sentence));
    EXPECT_EQ(conversion, 9u);
    EXPECT_EQ(sentence, 4u);

    ASSERT_TRUE(pw::ImmSetOpenStatus(context, false));
    EXPECT_FALSE(pw::ImmGetOpenStatus(context));
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_TRUE(pw::ImmReleaseContext(thread.window(), context));
    EXPECT_FALSE(pw::ImmSetOpenStatus(nullptr, true));
}

TEST(Window, CursorIsShownAndHidden) {
    SKIP_WITHOUT_DISPLAY();
    const pw::CursorHandle arrow = pw::LoadCursor(nullptr, pw::kIdcArrow);
    ASSERT_NE(arrow, nullptr);
    // No resources here: a resource number gives the arrow too.
    EXPECT_EQ(pw::LoadCursor(pw::GetModuleHandle(), 102), arrow);
    EXPECT_NE(pw::LoadIcon(nullptr, pw::kIdiWinLogo), nullptr);
    EXPECT_NE(pw::LoadIcon(pw::GetModuleHandle(), 101), nullptr);

    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    pw::CursorHandle beforeHide = nullptr, beforeShow = nullptr;
    // -1 is neither SDL_DISABLE nor SDL_ENABLE, so a step that did not run cannot pass for a
    // result.
    int shownAfterHide = -1, shownAfterShow = -1;
    ASSERT_TRUE(thread.run([&] {
        pw::SetCursor(arrow);
        // SetCursor returns the cursor set before: the arrow here, and null at the next call. A
        // null cursor hides the pointer.
        beforeHide = pw::SetCursor(nullptr);
        shownAfterHide = SDL_ShowCursor(SDL_QUERY);
        beforeShow = pw::SetCursor(arrow);
        shownAfterShow = SDL_ShowCursor(SDL_QUERY);
    }));
    EXPECT_EQ(beforeHide, arrow);
    EXPECT_EQ(shownAfterHide, SDL_DISABLE);
    EXPECT_EQ(beforeShow, nullptr);
    EXPECT_EQ(shownAfterShow, SDL_ENABLE);
    EXPECT_EQ(pw::GetCursor(), arrow);
}

TEST(Window, DisplayChangeMakesTheWindowFullScreenAndBack) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    SDL_Window* sdl = SdlWindow(thread.window());
    // Either kind of full screen will do, so the tests ask whether the flags share a bit with this
    // mask.
    const Uint32 fullScreen = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;

    EXPECT_EQ(pw::ChangeDisplaySettings(640, 480, 32, true), 0);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & fullScreen);
    EXPECT_EQ(pw::ChangeDisplaySettings(0, 0, 0, false), 0);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & fullScreen);
    // A full-screen request without a size is refused; zeros are accepted only together with
    // false, which goes back to the desktop.
    EXPECT_NE(pw::ChangeDisplaySettings(0, 0, 32, true), 0);
}

TEST(Window, WindowMadeAtTheFullScreenModeSizeIsFullScreen) {
    SKIP_WITHOUT_DISPLAY();
    // As the engine starts in full-screen mode: the mode first, then the window.
    ASSERT_EQ(pw::ChangeDisplaySettings(400, 300, 32, true), 0);
    WindowThread::Options options;
    options.style = pw::kWsPopup;
    options.x = 0;
    options.y = 0;
    options.width = 400;
    options.height = 300;
    WindowThread thread(options);
    ASSERT_NE(thread.window(), nullptr);
    // Taken while the mode is still in force, because ending it takes the window out of full
    // screen, as the test above shows.
    const Uint32 flags = SDL_GetWindowFlags(SdlWindow(thread.window()));
    EXPECT_EQ(pw::ChangeDisplaySettings(0, 0, 0, false), 0);
    EXPECT_TRUE(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

}  // namespace

}  // namespace window_test
