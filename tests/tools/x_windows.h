#pragma once
// Finding a shown window by its title, for the X tools of the end-to-end
// tests. Titles are compared with _NET_WM_NAME (UTF-8), else WM_NAME.

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace xtools {

// Windows may vanish while we look at them; such errors are not ours to report.
int IgnoreErrors(Display*, XErrorEvent*);

// The shown windows titled `title`, looking below the root's children too,
// where a reparenting window manager puts the clients inside its frames.
std::vector<Window> ShownWindows(Display* display, const std::string& title);

}  // namespace xtools
