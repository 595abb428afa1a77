#pragma once
// A window on a thread of its own with a running message loop, as the
// engine's window thread has it, recording every message its procedure sees.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/window.h"

// For comparing and printing rectangles in expectations (found by lookup in
// the rectangle's namespace).
namespace platform::window {
inline bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}
}  // namespace platform::window

namespace window_test {

namespace pw = platform::window;

// Window tests need an X display (CI runs them under xvfb-run).
bool HasDisplay();
#define SKIP_WITHOUT_DISPLAY()                                                 \
    do {                                                                       \
        if (!window_test::HasDisplay()) GTEST_SKIP() << "no display to use";   \
    } while (false)

// A title no other window (of this or a parallel test) has.
std::string UniqueTitle(const char* what);

struct Received {
    pw::WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Messages of the tests themselves.
inline constexpr uint32_t kRunOnThread = pw::kWmUser + 0x100;  // wParam: the work to run
inline constexpr uint32_t kMarker = pw::kWmUser + 0x101;

class WindowThread {
public:
    struct Options {
        uint32_t style = pw::kWsPopup | pw::kWsOverlappedWindow;
        int x = 32;
        int y = 32;
        int width = 320;
        int height = 200;
        bool show = true;
        // WM_CLOSE ends the loop as the engine's procedure does; otherwise it
        // goes to DefWindowProc, which destroys the window.
        bool closeQuits = true;
        // Sees every message on the window thread while the procedure runs,
        // for records that lParam points at only then.
        std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)> inspect;
    };

    WindowThread();
    explicit WindowThread(Options options);
    ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    pw::WindowHandle window() const { return window_; }
    const std::string& title() const { return title_; }

    std::vector<Received> received() const;
    std::vector<Received> received(uint32_t message) const;
    void clearReceived();
    // Wait (generously) until the messages seen so far satisfy done, or until
    // the procedure has seen `count` messages of that number.
    bool waitFor(const std::function<bool(const std::vector<Received>&)>& done);
    bool waitForMessage(uint32_t message, size_t count = 1);
    // Runs work on the window thread, inside its procedure, and waits for it.
    bool run(const std::function<void()>& work);
    // Waits until the message loop has ended and the thread is gone.
    bool join();
    int exitCode() const { return exitCode_; }  // the quit message's, after join()

private:
    static intptr_t Procedure(pw::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void threadMain();
    void record(const Received& message);
    bool waitUntil(const std::function<bool()>& done);

    Options options_;
    std::string title_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Received> received_;
    pw::WindowHandle window_ = nullptr;
    bool started_ = false;
    bool loopEnded_ = false;
    int exitCode_ = 0;
    std::thread thread_;
};

}  // namespace window_test
