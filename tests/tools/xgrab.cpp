// xgrab TITLE X Y W H   Reads the shown window titled TITLE and prints the
//                       mean colour of a rectangle given in the game's
//                       960 x 544 screen, scaled to the window's size, and
//                       the mean colour of the rest of the window:
//                       "region R G B rest R G B". Exit 0 when read, 1 when
//                       no such window is shown, 2 on bad use.
//
// Titles are compared with _NET_WM_NAME (UTF-8), else WM_NAME.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/x_windows.h"

using xtools::IgnoreErrors;
using xtools::ShownWindows;

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: xgrab TITLE X Y W H\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xgrab: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::vector<Window> windows = ShownWindows(display, argv[1]);
    XWindowAttributes attributes;
    if (windows.empty() || !XGetWindowAttributes(display, windows.front(), &attributes) || attributes.width <= 0 ||
        attributes.height <= 0) {
        XCloseDisplay(display);
        return 1;
    }
    XImage* image = XGetImage(display, windows.front(), 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return 1;
    }
    const double sx = attributes.width / 960.0;
    const double sy = attributes.height / 544.0;
    const int x0 = static_cast<int>(std::atoi(argv[2]) * sx);
    const int y0 = static_cast<int>(std::atoi(argv[3]) * sy);
    const int x1 = static_cast<int>((std::atoi(argv[2]) + std::atoi(argv[4])) * sx);
    const int y1 = static_cast<int>((std::atoi(argv[3]) + std::atoi(argv[5])) * sy);
    double in[3] = {0, 0, 0};
    double out[3] = {0, 0, 0};
    long inCount = 0;
    long outCount = 0;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const double rgb[3] = {static_cast<double>((pixel & image->red_mask) * 255.0 / image->red_mask),
                                   static_cast<double>((pixel & image->green_mask) * 255.0 / image->green_mask),
                                   static_cast<double>((pixel & image->blue_mask) * 255.0 / image->blue_mask)};
            // A margin of two pixels keeps the region's scaled edges out of both sums.
            const bool inside = x >= x0 + 2 && x < x1 - 2 && y >= y0 + 2 && y < y1 - 2;
            const bool outside = x < x0 - 2 || x >= x1 + 2 || y < y0 - 2 || y >= y1 + 2;
            if (inside) {
                for (int c = 0; c < 3; ++c) in[c] += rgb[c];
                ++inCount;
            } else if (outside) {
                for (int c = 0; c < 3; ++c) out[c] += rgb[c];
                ++outCount;
            }
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (inCount == 0 || outCount == 0) return 2;
    std::printf("region %.0f %.0f %.0f rest %.0f %.0f %.0f\n", in[0] / inCount, in[1] / inCount, in[2] / inCount,
                out[0] / outCount, out[1] / outCount, out[2] / outCount);
    return 0;
}
