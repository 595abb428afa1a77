// xclose TITLE [SECONDS]   Waits up to SECONDS (default 10) for a shown
//                          top-level window titled TITLE and asks it to close
//                          with WM_DELETE_WINDOW, as a window manager does when
//                          the user clicks its close button. Exit 0 when sent,
//                          1 when no such window appeared, 2 on bad use.
// xclose --count TITLE     Prints how many shown windows have that title.
// xclose --wait TITLE [SECONDS]
//                          Waits as above for the window to be shown, without
//                          closing it. Exit 0 when shown, 1 when not.
//
// Titles are compared with _NET_WM_NAME (UTF-8), else WM_NAME.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/x_windows.h"

namespace {

using xtools::IgnoreErrors;
using xtools::ShownWindows;

void SendDelete(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

int WhenShown(Display* display, const std::string& title, double seconds, bool close) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const std::vector<Window> windows = ShownWindows(display, title);
        if (!windows.empty()) {
            if (close) SendDelete(display, windows.front());
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int Usage() {
    std::fprintf(stderr, "usage: xclose TITLE [SECONDS] | xclose --wait TITLE [SECONDS] | xclose --count TITLE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    const bool count = mode == "--count";
    const bool wait = mode == "--wait";
    if (wait) {
        --argc;
        ++argv;
    }
    if (count ? argc != 3 : (argc < 2 || argc > 3)) return Usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclose: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    int result = 0;
    if (count) {
        std::printf("%zu\n", ShownWindows(display, argv[2]).size());
    } else {
        const double seconds = argc == 3 ? std::atof(argv[2]) : 10.0;
        result = WhenShown(display, argv[1], seconds, !wait);
    }
    XCloseDisplay(display);
    return result;
}
