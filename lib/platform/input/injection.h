#pragma once
// For tests: real SDL events pushed into SDL's queue as the window system
// pushes them, and virtual pads that exist in SDL alone. What reaches the
// input back end and the window's message loop is then the same as for a
// person at the keyboard.

#include <cstdint>

#include "platform/window/window.h"

namespace platform::input {

// Keys by DirectInput key number; false when the key has no SDL scancode or
// the event could not be pushed.
bool InjectKey(platform::window::WindowHandle window, uint8_t directInputKey, bool down);
bool InjectFocus(platform::window::WindowHandle window, bool gained);
bool InjectMouseMotion(platform::window::WindowHandle window, int32_t dx, int32_t dy);
// 0 left, 1 right, 2 middle.
bool InjectMouseButton(platform::window::WindowHandle window, int button, bool down);
bool InjectMouseWheel(platform::window::WindowHandle window, int32_t notches);

// A virtual pad. A game controller has the controls of SDL's game-controller
// buttons (by their number: A, B, X, Y, back, guide, start, the stick
// presses, the shoulders, the direction pad up, down, left, right) and six
// axes (left X and Y, right X and Y, the triggers); another joystick has the
// counts given.
struct VirtualPad {
    uint16_t vendor;
    uint16_t product;
    const char* name;
    bool gameController;
    uint8_t axes, buttons, hats;
};
// A handle for the calls below, or -1 when SDL cannot make it.
int32_t AttachVirtualPad(const VirtualPad& pad);
bool SetVirtualPadAxis(int32_t pad, int axis, int16_t value);
bool SetVirtualPadButton(int32_t pad, int button, bool down);
// An SDL hat value: 1 up, 2 right, 4 down, 8 left, or their sums.
bool SetVirtualPadHat(int32_t pad, int hat, uint8_t value);
bool DetachVirtualPad(int32_t pad);

}  // namespace platform::input
