// xkeys TITLE STEP...   Types into the shown window titled TITLE as a person
//                       at its keyboard and mouse would, one step after the
//                       other. The window is given the input focus first.
//   press KEY [MS]      presses KEY, holds it MS milliseconds (default 150,
//                       long enough for a frame's poll to see it), releases it
//   down KEY | up KEY   presses or releases KEY alone
//   wait MS             waits
//   move X Y            puts the pointer at X, Y of the game's 960 x 544 screen,
//                       scaled to the window's size
//   click X Y [BUTTON]  moves there and clicks BUTTON (1 left, 2 middle,
//                       3 right; default 1), held 150 ms
//   wheel N             turns the wheel N notches (negative: towards the user)
// KEY is an X key name: Return, Escape, Up, Down, Left, Right, space, z ...
// Exit 0 when every step was sent, 1 when no such window appeared within 10 s,
// 2 on bad use or an unknown key.
//
// Titles are compared with _NET_WM_NAME (UTF-8), else WM_NAME.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cctype>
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

constexpr int kHoldMs = 150;

struct Target {
    Display* display;
    Window window;
    Window root;
    int width;
    int height;
};

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool Key(const Target& target, const char* name, bool down) {
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(target.display, symbol);
    if (code == 0) {
        std::fprintf(stderr, "xkeys: unknown key %s\n", name);
        return false;
    }
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.type = down ? KeyPress : KeyRelease;
    key.display = target.display;
    key.window = target.window;
    key.root = target.root;
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = code;
    XSendEvent(target.display, target.window, True, down ? KeyPressMask : KeyReleaseMask, &event);
    XSync(target.display, False);
    return true;
}

void Move(const Target& target, int x, int y) {
    const int wx = x * target.width / 960;
    const int wy = y * target.height / 544;
    XWarpPointer(target.display, None, target.window, 0, 0, 0, 0, wx, wy);
    XSync(target.display, False);
}

void Button(const Target& target, unsigned button, bool down) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(target.display, target.window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    XEvent event{};
    XButtonEvent& press = event.xbutton;
    press.type = down ? ButtonPress : ButtonRelease;
    press.display = target.display;
    press.window = target.window;
    press.root = target.root;
    press.time = CurrentTime;
    press.x = x;
    press.y = y;
    press.x_root = rootX;
    press.y_root = rootY;
    press.button = button;
    press.same_screen = True;
    XSendEvent(target.display, target.window, True, down ? ButtonPressMask : ButtonReleaseMask, &event);
    XSync(target.display, False);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: xkeys TITLE STEP...\n"
                 "  press KEY [MS] | down KEY | up KEY | wait MS | move X Y | click X Y [BUTTON] | wheel N\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xkeys: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    std::vector<Window> windows;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((windows = ShownWindows(display, argv[1])).empty()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            XCloseDisplay(display);
            return 1;
        }
        Sleep(50);
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, windows.front(), &attributes);
    const Target target{display, windows.front(), attributes.root, attributes.width, attributes.height};
    XSetInputFocus(display, target.window, RevertToParent, CurrentTime);
    XSync(display, False);

    const std::vector<std::string> steps(argv + 2, argv + argc);
    auto arg = [&](size_t i) -> const char* { return i < steps.size() ? steps[i].c_str() : nullptr; };
    auto number = [&](size_t i, int fallback) {
        const char* text = arg(i);
        return text ? std::atoi(text) : fallback;
    };
    auto isNumber = [&](size_t i) {
        const char* text = arg(i);
        return text && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
    };
    int result = 0;
    for (size_t i = 0; i < steps.size() && result == 0;) {
        const std::string& step = steps[i];
        if (step == "press" && arg(i + 1)) {
            const int hold = isNumber(i + 2) ? number(i + 2, kHoldMs) : kHoldMs;
            if (!Key(target, arg(i + 1), true)) result = 2;
            Sleep(hold);
            if (result == 0) Key(target, arg(i + 1), false);
            i += isNumber(i + 2) ? 3 : 2;
        } else if ((step == "down" || step == "up") && arg(i + 1)) {
            if (!Key(target, arg(i + 1), step == "down")) result = 2;
            i += 2;
        } else if (step == "wait" && isNumber(i + 1)) {
            Sleep(number(i + 1, 0));
            i += 2;
        } else if (step == "move" && isNumber(i + 1) && isNumber(i + 2)) {
            Move(target, number(i + 1, 0), number(i + 2, 0));
            i += 3;
        } else if (step == "click" && isNumber(i + 1) && isNumber(i + 2)) {
            const bool withButton = isNumber(i + 3);
            const auto button = static_cast<unsigned>(withButton ? number(i + 3, 1) : 1);
            Move(target, number(i + 1, 0), number(i + 2, 0));
            Sleep(50);
            Button(target, button, true);
            Sleep(kHoldMs);
            Button(target, button, false);
            i += withButton ? 4 : 3;
        } else if (step == "wheel" && isNumber(i + 1)) {
            const int notches = number(i + 1, 0);
            // X reports a wheel notch as a press and release of button 4 (away) or 5.
            for (int n = 0; n < std::abs(notches); ++n) {
                Button(target, notches > 0 ? 4u : 5u, true);
                Button(target, notches > 0 ? 4u : 5u, false);
                Sleep(30);
            }
            i += 2;
        } else {
            result = Usage();
        }
    }
    XCloseDisplay(display);
    return result;
}
