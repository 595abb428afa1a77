#pragma once
// The input back end under the DirectInput, XInput and device-query calls of
// input.h: what the hardware says, without DirectInput's rules (data formats,
// acquisition, axis ranges). The SDL2 back end is the default; tests put
// their own in place with SetBackend. A back end is called from the main
// thread and from the controller-check thread and guards itself.

#include <cstddef>
#include <cstdint>

#include "platform/input/input.h"
#include "platform/window/window.h"

namespace platform::input {

inline constexpr size_t kMaxPads = 32;

// An attached pad.
struct PadInfo {
    uint32_t id;         // unique while attached, never 0
    uint16_t vendor;     // USB vendor and product ids
    uint16_t product;
    uint16_t instance;   // 1 for the first attached pad of its vendor and product, 2 for the next ...
    uint8_t axisCount;   // in the DirectInput layout (input.h): at most 8
    uint8_t buttonCount; // at most 32
    uint8_t hatCount;    // at most 4
    bool xinput;         // an Xbox-style pad: XInput reads it
    int32_t xinputUser;  // its user slot 0-3 when xinput, else -1
    char name[128];
};

// A pad in the DirectInput layout: axes lX, lY, lZ, lRx, lRy, lRz and the two
// sliders, each -32768 to 32767 (positive right and down; triggers rest at
// -32768); hats as points of view in hundredths of a degree (kPovCentred);
// buttons 0 or 1.
struct PadReading {
    int32_t axes[8];
    uint32_t hats[4];
    uint8_t buttons[32];
};

struct MouseReading {
    int32_t x, y;    // motion since the last read
    int32_t wheel;   // steps of 120 a notch, positive away from the user
    uint8_t buttons[8];  // 1 while down: left, right, middle, then the side buttons
};

class Backend {
public:
    virtual ~Backend() = default;

    // False when input cannot be had at all.
    virtual bool start() = 0;
    virtual void stop() = 0;

    // The attached pads, at most `capacity` of them; returns the count.
    virtual size_t listPads(PadInfo* pads, size_t capacity) = 0;
    virtual bool openPad(uint32_t id) = 0;
    virtual void closePad(uint32_t id) = 0;
    // False once the pad is gone.
    virtual bool readPad(uint32_t id, PadReading* reading) = 0;
    // The XInput pad in that user slot (XInput's own record); false when the
    // slot is empty.
    virtual bool readGamepad(uint32_t user, XInputGamepad* gamepad) = 0;

    // Keys by DirectInput key number: 0x80 while down.
    virtual void readKeyboard(uint8_t keys[256]) = 0;
    // Takes the mouse motion gathered since the last call.
    virtual void readMouse(MouseReading* reading) = 0;
    // The window that has the keyboard focus.
    virtual platform::window::WindowHandle foregroundWindow() = 0;
};

// Puts a back end in place (null: the SDL2 one) and returns the previous one
// (null when it was the SDL2 one). Change it only while no device is open.
Backend* SetBackend(Backend* backend);
Backend& CurrentBackend();

// The DirectInput key number of an SDL scancode (0 for none) and back.
uint8_t DirectInputKeyFromScancode(int sdlScancode);
int ScancodeFromDirectInputKey(uint8_t key);

}  // namespace platform::input
