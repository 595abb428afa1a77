#pragma once
// Maps SDL keys to the Windows virtual-key codes and set-1 scan codes that
// keyboard messages carry. The window layer's key messages and the input
// layer's key numbers (the scan code, with 0x80 for an extended key) both
// come from it.

#include <cstdint>

namespace platform::window {

struct KeyCode {
    uint32_t virtualKey;  // 0: no Windows equivalent, the key sends no message
    uint32_t scanCode;    // PC set-1 make code
    bool extended;        // the key's scan code has the 0xE0 prefix
};

// sdlScancode and sdlKeycode are SDL_Scancode and SDL_Keycode values. Letter
// keys follow the keyboard layout (the key code), as Windows does; the others
// follow the key's position. With num lock off the keypad sends the cursor
// keys, as Windows does.
KeyCode MapKey(int sdlScancode, int sdlKeycode, bool numLock);

}  // namespace platform::window
