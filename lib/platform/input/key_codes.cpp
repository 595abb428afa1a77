// DirectInput key numbers from SDL scancodes, by way of the window layer's
// key map (the key's set-1 scan code, 0x80 added for an extended key), and
// the Windows virtual-key codes of GetKeyboardState.

#include <SDL_scancode.h>

#include <array>

#include "platform/input/backend.h"
#include "platform/input/input.h"
#include "platform/window/key_map.h"

namespace platform::input {
namespace {

constexpr uint8_t kExtended = 0x80;
// Keys whose DirectInput numbers do not follow from their message scan
// codes: Num Lock and Pause swap the extended bit, and the keypad's equals
// sign has a number of its own.
constexpr uint8_t kDikNumLock = 0x45;
constexpr uint8_t kDikPause = 0xC5;
constexpr uint8_t kDikNumpadEquals = 0x8D;
// Left and right forms of the modifier virtual keys.
constexpr uint8_t kVkLeftShift = 0xA0, kVkRightShift = 0xA1, kVkLeftControl = 0xA2, kVkRightControl = 0xA3,
                  kVkLeftMenu = 0xA4, kVkRightMenu = 0xA5;

struct Tables {
    std::array<uint8_t, SDL_NUM_SCANCODES> keyOfScancode{};
    std::array<int, 256> scancodeOfKey{};
    std::array<uint8_t, 256> virtualKeyOfKey{};

    Tables() {
        for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
            const window::KeyCode code = window::MapKey(scancode, 0, true);
            if (code.virtualKey == 0 || code.scanCode == 0) continue;
            uint8_t key = static_cast<uint8_t>((code.scanCode & 0x7F) | (code.extended ? kExtended : 0));
            if (scancode == SDL_SCANCODE_NUMLOCKCLEAR) key = kDikNumLock;
            if (scancode == SDL_SCANCODE_PAUSE) key = kDikPause;
            if (scancode == SDL_SCANCODE_KP_EQUALS) key = kDikNumpadEquals;
            keyOfScancode[scancode] = key;
            if (scancodeOfKey[key] == 0) scancodeOfKey[key] = scancode;
            if (virtualKeyOfKey[key] == 0) virtualKeyOfKey[key] = static_cast<uint8_t>(code.virtualKey);
        }
    }
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

void SetSideKey(const uint8_t keys[256], uint8_t out[256], int scancode, uint8_t virtualKey) {
    const uint8_t key = TheTables().keyOfScancode[static_cast<size_t>(scancode)];
    if (key != 0 && (keys[key] & 0x80)) out[virtualKey] = 0x80;
}

}  // namespace

uint8_t DirectInputKeyFromScancode(int sdlScancode) {
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return TheTables().keyOfScancode[static_cast<size_t>(sdlScancode)];
}

int ScancodeFromDirectInputKey(uint8_t key) { return TheTables().scancodeOfKey[key]; }

bool GetKeyboardState(uint8_t keys[256]) {
    if (keys == nullptr) return false;
    uint8_t byKey[256] = {};
    CurrentBackend().readKeyboard(byKey);
    for (int i = 0; i < 256; ++i) keys[i] = 0;
    for (int key = 1; key < 256; ++key) {
        const uint8_t virtualKey = TheTables().virtualKeyOfKey[static_cast<size_t>(key)];
        if (virtualKey != 0 && (byKey[key] & 0x80)) keys[virtualKey] = 0x80;
    }
    SetSideKey(byKey, keys, SDL_SCANCODE_LSHIFT, kVkLeftShift);
    SetSideKey(byKey, keys, SDL_SCANCODE_RSHIFT, kVkRightShift);
    SetSideKey(byKey, keys, SDL_SCANCODE_LCTRL, kVkLeftControl);
    SetSideKey(byKey, keys, SDL_SCANCODE_RCTRL, kVkRightControl);
    SetSideKey(byKey, keys, SDL_SCANCODE_LALT, kVkLeftMenu);
    SetSideKey(byKey, keys, SDL_SCANCODE_RALT, kVkRightMenu);
    return true;
}

}  // namespace platform::input
