/*
 * Walks the X window tree down from the default root and collects the viewable windows whose name
 * equals the title. A window may vanish between two requests, so callers install IgnoreErrors
 * first; Xlib's default handler would end the process on the resulting BadWindow.
 */
#include "tests/tools/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace xtools {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

namespace {

bool ReadUtf8Name(Display* display, Window window, std::string& name) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 16384 bytes of the name are read.
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8String, &type, &format, &count,
                           &remaining, &data) != Success) {
        return false;
    }
    // A window without the property still returns Success, with type None, so the type decides
    // whether the legacy name is tried.
    const bool found = data && type == utf8String && format == 8;
    if (found) name.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return found;
}

std::string WindowName(Display* display, Window window) {
    std::string name;
    if (ReadUtf8Name(display, window, name)) return name;
    char* legacy = nullptr;
    if (XFetchName(display, window, &legacy) && legacy) {
        name = legacy;
        XFree(legacy);
    }
    return name;
}

bool IsShown(Display* display, Window window) {
    XWindowAttributes attributes;
    // IsViewable also requires every ancestor to be mapped.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Shown windows with the title, looking below the root's children too, where
// a reparenting window manager puts the clients inside its frames.
void FindWindows(Display* display, Window parent, const std::string& title, int depth, std::vector<Window>& found) {
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        const Window child = children[i];
        // A title match ends the descent, even when hidden, so a frame and its client sharing the
        // title count once.
        if (WindowName(display, child) == title) {
            if (IsShown(display, child)) found.push_back(child);
        } else if (depth > 1) {
            FindWindows(display, child, title, depth - 1, found);
        }
    }
    if (children) XFree(children);
}

}  // namespace

std::vector<Window> ShownWindows(Display* display, const std::string& title) {
    std::vector<Window> found;
    // Depth 3 reaches the root's children, grandchildren and great-grandchildren.
    FindWindows(display, DefaultRootWindow(display), title, 3, found);
    return found;
}

}  // namespace xtools
