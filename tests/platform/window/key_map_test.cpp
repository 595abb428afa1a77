/*
 * Checks MapKey, which turns an SDL scancode, an SDL keycode and the num lock state into a
 * Windows-style virtual key, a scan code and an extended flag. One test walks a table of
 * hand-written expectations, and the other computes the expected codes for the runs of letters and
 * function keys. MapKey is called with plain values, so no window or display is needed.
 */
#include "platform/window/key_map.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::window::KeyCode;
using platform::window::MapKey;

// One row: the three inputs of MapKey, then the three fields expected of its result. The name goes
// into the failure trace.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    // Matters to the keypad: keypad 1 gives 0x61 with num lock and 0x23 (End) without it, while
    // the scan code stays 0x4F.
    bool numLock;
    uint32_t virtualKey;
    uint32_t scanCode;
    // Tells apart keys that share both other codes: Enter and keypad Enter are both 0x0D with
    // 0x1C, and this flag alone differs.
    bool extended;
};

// The scan code follows the key's position and a letter's virtual key follows the layout, so
// SDL_SCANCODE_Q with SDLK_a expects 'A' with 0x10. The digit row falls back on the position when
// the layout has no digit there: SDL_SCANCODE_2 with 0xE9 still expects '2'.
const KeyCase kKeyCases[] = {
    {"letter", SDL_SCANCODE_A, SDLK_a, true, 'A', 0x1E, false},
    {"letter of another layout keeps its position's scan code", SDL_SCANCODE_Q, SDLK_a, true, 'A', 0x10, false},
    {"digit row", SDL_SCANCODE_1, SDLK_1, true, '1', 0x02, false},
    {"digit zero", SDL_SCANCODE_0, SDLK_0, true, '0', 0x0B, false},
    {"digit row of a layout without digits there", SDL_SCANCODE_2, 0xE9, true, '2', 0x03, false},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, true, 0x70, 0x3B, false},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, true, 0x7B, 0x58, false},
    {"F24", SDL_SCANCODE_F24, SDLK_F24, true, 0x87, 0x76, false},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, true, 0x0D, 0x1C, false},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, 0x0D, 0x1C, true},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, 0x1B, 0x01, false},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, true, 0x20, 0x39, false},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, true, 0x09, 0x0F, false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, 0x08, 0x0E, false},
    {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, true, 0x25, 0x4B, true},
    {"up arrow", SDL_SCANCODE_UP, SDLK_UP, true, 0x26, 0x48, true},
    {"right arrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, true, 0x27, 0x4D, true},
    {"down arrow", SDL_SCANCODE_DOWN, SDLK_DOWN, true, 0x28, 0x50, true},
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, 0x10, 0x2A, false},
    {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, 0x10, 0x36, false},
    {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, 0x11, 0x1D, false},
    {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, 0x11, 0x1D, true},
    {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, true, 0x12, 0x38, false},
    {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, true, 0x12, 0x38, true},
    {"keypad 1 with num lock", SDL_SCANCODE_KP_1, SDLK_KP_1, true, 0x61, 0x4F, false},
    {"keypad 1 without num lock is End", SDL_SCANCODE_KP_1, SDLK_KP_1, false, 0x23, 0x4F, false},
    {"keypad 0 with num lock", SDL_SCANCODE_KP_0, SDLK_KP_0, true, 0x60, 0x52, false},
    {"keypad point without num lock is Delete", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 0x2E, 0x53, false},
    {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, 0x6F, 0x35, true},
    {"keypad multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true, 0x6A, 0x37, false},
    {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, true, 0x22, 0x51, true},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, true, 0x2E, 0x53, true},
    {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, true, 0xBA, 0x27, false},
    {"unknown key", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, true, 0, 0, false},
};

TEST(KeyMap, MapsSdlKeysToVirtualKeysAndScanCodes) {
    for (const KeyCase& key : kKeyCases) {
        SCOPED_TRACE(key.name);
        const KeyCode mapped = MapKey(key.scancode, key.keycode, key.numLock);
        EXPECT_EQ(mapped.virtualKey, key.virtualKey);
        EXPECT_EQ(mapped.scanCode, key.scanCode);
        EXPECT_EQ(mapped.extended, key.extended);
    }
}

TEST(KeyMap, EveryLetterAndFunctionKeyHasItsOwnCode) {
    for (int i = 0; i < 26; ++i) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
        // SDL's letter keycodes are the lower-case characters while virtual keys are the
        // upper-case ones: i = 25 passes 'z' and expects 'Z'.
        EXPECT_EQ(MapKey(scancode, SDLK_a + i, true).virtualKey, static_cast<uint32_t>('A' + i)) << i;
    }
    for (int i = 0; i < 12; ++i) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
        EXPECT_EQ(MapKey(scancode, SDL_GetKeyFromScancode(scancode), true).virtualKey, 0x70u + i) << i;
    }
    // A loop of its own, because SDL's scancodes for F13 to F24 do not follow on from F12. The
    // virtual keys do: F12 is 0x70 + 11 = 0x7B and F13 is 0x7C.
    for (int i = 0; i < 12; ++i) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i);
        EXPECT_EQ(MapKey(scancode, SDL_GetKeyFromScancode(scancode), true).virtualKey, 0x7Cu + i) << i;
    }
}

}  // namespace
