#pragma once
// The engine's input layer: start-up, shut-down and the per-frame step of
// the pads (input/pad.h), the keyboard and the mouse (input/keyboard_mouse.h).

#include <cstdint>

#include "platform/window/window.h"

namespace platform::input {
class DirectInput;
}

struct InputInitParams {
    platform::window::InstanceHandle instance;
    platform::window::WindowHandle window;
};

// A null record or a zero field takes the system object's instance and
// window. 0 on success; 1 when DirectInput could not be had (after the
// start-up error box): pads, keyboard and mouse then stay without devices.
int InitInput(const InputInitParams* params);
// Stops what InitInput started, also after it gave up.
int TermInput();
// Once a frame on the main thread: the input script's events due
// (platform/input/input_script.h), the pads, then the mouse, then the
// keyboard. Returns 0.
int UpdateInput();

extern platform::input::DirectInput* g_DirectInput;

namespace Zant::Input {
// The window-message hook InitInput registers: learns the desktop's mouse
// button swap when the game window is activated. Never handles a message.
int OnInputWindowMessage(platform::window::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                         intptr_t& result);
// The window the devices were made for.
platform::window::WindowHandle GetInputWindow();
}  // namespace Zant::Input
