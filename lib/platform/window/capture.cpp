// The picture of a window's client area, read back from the X server.

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstring>

#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

// The X display the windows are on, as SDL opened it. Written once, when the
// first window is made.
char gDisplayName[256];
std::atomic<bool> gDisplayNameSet{false};

// The capture runs while the program may be broken: errors of its own
// connection (a window that went meanwhile) are only failures.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One colour channel of a pixel value, scaled to 8 bits.
struct Channel {
    unsigned long mask;
    int shift;
    int bits;
};

Channel ChannelOf(unsigned long mask) {
    Channel channel{mask, 0, 0};
    if (mask == 0) return channel;
    while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
    while (((mask >> (channel.shift + channel.bits)) & 1) != 0) ++channel.bits;
    return channel;
}

uint8_t Extract(unsigned long pixel, const Channel& channel) {
    if (channel.bits == 0) return 0;
    const unsigned long value = (pixel & channel.mask) >> channel.shift;
    if (channel.bits >= 8) return static_cast<uint8_t>(value >> (channel.bits - 8));
    const unsigned long top = (1ul << channel.bits) - 1;
    return static_cast<uint8_t>(value * 255 / top);
}

}  // namespace

void NoteX11Window(NativeWindow& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window.sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
    window.x11Window.store(info.info.x11.window);
    if (gDisplayNameSet.load()) return;
    const char* name = DisplayString(info.info.x11.display);
    if (name == nullptr) return;
    std::strncpy(gDisplayName, name, sizeof gDisplayName - 1);
    gDisplayNameSet.store(true);
}

bool CaptureClientArea(WindowHandle window, WindowImage* image) {
    if (window == nullptr || image == nullptr || !gDisplayNameSet.load()) return false;
    *image = WindowImage{};
    const Window x11Window = window->x11Window.load();
    if (x11Window == 0) return false;
    Display* display = XOpenDisplay(gDisplayName);
    if (display == nullptr) return false;
    XErrorHandler previous = XSetErrorHandler(&IgnoreXError);
    XImage* picture = nullptr;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, x11Window, &attributes) && attributes.map_state == IsViewable &&
        attributes.width > 0 && attributes.height > 0) {
        picture = XGetImage(display, x11Window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    if (picture == nullptr) {
        XCloseDisplay(display);
        return false;
    }
    *image = WindowImage{display, picture, attributes.width, attributes.height};
    return true;
}

void ReadWindowImageRow(const WindowImage& image, int32_t row, int32_t column, int32_t count, uint8_t* bgr) {
    auto* picture = static_cast<XImage*>(image.image);
    if (picture == nullptr) return;
    const Channel red = ChannelOf(picture->red_mask);
    const Channel green = ChannelOf(picture->green_mask);
    const Channel blue = ChannelOf(picture->blue_mask);
    for (int32_t i = 0; i < count; ++i) {
        const unsigned long pixel = XGetPixel(picture, column + i, row);
        bgr[3 * i + 0] = Extract(pixel, blue);
        bgr[3 * i + 1] = Extract(pixel, green);
        bgr[3 * i + 2] = Extract(pixel, red);
    }
}

void ReleaseWindowImage(WindowImage* image) {
    if (image == nullptr) return;
    if (image->image) XDestroyImage(static_cast<XImage*>(image->image));
    if (image->connection) XCloseDisplay(static_cast<Display*>(image->connection));
    *image = WindowImage{};
}

}  // namespace platform::window
