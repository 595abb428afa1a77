/*
 * Turns an SDL key, given by its position and its layout's key code, into the Windows virtual key,
 * scan code and extended flag. MapKey first finds the position's row in a constant table, then may
 * replace the virtual key alone: by the layout's letter, or by a cursor key when num lock is off.
 * The scan code and extended flag therefore describe the physical key whatever the layout. Nothing
 * here changes after start-up, so calls do not depend on one another.
 */
#include "platform/window/key_map.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace platform::window {
namespace {

// One row per SDL position. The extended flag is what separates keys that share a scan code: both
// Enter keys are 0x0D with scan code 0x1C, and just the keypad's is extended. Right Ctrl and right
// Alt differ from the left ones in the same way.
struct KeyEntry {
    SDL_Scancode scancode;
    uint32_t virtualKey;
    uint32_t scanCode;
    bool extended;
};

// Named so that the extended rows stand out from the plain ones in the table.
constexpr bool kExt = true;

// Keys by position. Letters appear here with their QWERTY meaning; MapKey
// prefers the layout's letter when the key code is one.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false}, {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false}, {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false}, {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false}, {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false}, {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false}, {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false}, {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false}, {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false}, {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false}, {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false}, {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false}, {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0x2C, false},

    {SDL_SCANCODE_1, '1', 0x02, false}, {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false}, {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false}, {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false}, {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false}, {SDL_SCANCODE_0, '0', 0x0B, false},

    {SDL_SCANCODE_RETURN, 0x0D, 0x1C, false},     {SDL_SCANCODE_ESCAPE, 0x1B, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, 0x08, 0x0E, false},  {SDL_SCANCODE_TAB, 0x09, 0x0F, false},
    {SDL_SCANCODE_SPACE, 0x20, 0x39, false},      {SDL_SCANCODE_CAPSLOCK, 0x14, 0x3A, false},

    // Punctuation (the US layout's OEM keys).
    {SDL_SCANCODE_MINUS, 0xBD, 0x0C, false},        {SDL_SCANCODE_EQUALS, 0xBB, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A, false},  {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B, false},    {SDL_SCANCODE_NONUSHASH, 0xDC, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27, false},    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0xC0, 0x29, false},        {SDL_SCANCODE_COMMA, 0xBC, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0xBE, 0x34, false},       {SDL_SCANCODE_SLASH, 0xBF, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0x56, false},

    {SDL_SCANCODE_F1, 0x70, 0x3B, false},  {SDL_SCANCODE_F2, 0x71, 0x3C, false},
    {SDL_SCANCODE_F3, 0x72, 0x3D, false},  {SDL_SCANCODE_F4, 0x73, 0x3E, false},
    {SDL_SCANCODE_F5, 0x74, 0x3F, false},  {SDL_SCANCODE_F6, 0x75, 0x40, false},
    {SDL_SCANCODE_F7, 0x76, 0x41, false},  {SDL_SCANCODE_F8, 0x77, 0x42, false},
    {SDL_SCANCODE_F9, 0x78, 0x43, false},  {SDL_SCANCODE_F10, 0x79, 0x44, false},
    {SDL_SCANCODE_F11, 0x7A, 0x57, false}, {SDL_SCANCODE_F12, 0x7B, 0x58, false},
    {SDL_SCANCODE_F13, 0x7C, 0x64, false}, {SDL_SCANCODE_F14, 0x7D, 0x65, false},
    {SDL_SCANCODE_F15, 0x7E, 0x66, false}, {SDL_SCANCODE_F16, 0x7F, 0x67, false},
    {SDL_SCANCODE_F17, 0x80, 0x68, false}, {SDL_SCANCODE_F18, 0x81, 0x69, false},
    {SDL_SCANCODE_F19, 0x82, 0x6A, false}, {SDL_SCANCODE_F20, 0x83, 0x6B, false},
    {SDL_SCANCODE_F21, 0x84, 0x6C, false}, {SDL_SCANCODE_F22, 0x85, 0x6D, false},
    {SDL_SCANCODE_F23, 0x86, 0x6E, false}, {SDL_SCANCODE_F24, 0x87, 0x76, false},

    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x37, kExt}, {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x46, false},
    {SDL_SCANCODE_PAUSE, 0x13, 0x45, false},      {SDL_SCANCODE_INSERT, 0x2D, 0x52, kExt},
    {SDL_SCANCODE_HOME, 0x24, 0x47, kExt},        {SDL_SCANCODE_PAGEUP, 0x21, 0x49, kExt},
    {SDL_SCANCODE_DELETE, 0x2E, 0x53, kExt},      {SDL_SCANCODE_END, 0x23, 0x4F, kExt},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0x51, kExt},    {SDL_SCANCODE_RIGHT, 0x27, 0x4D, kExt},
    {SDL_SCANCODE_LEFT, 0x25, 0x4B, kExt},        {SDL_SCANCODE_DOWN, 0x28, 0x50, kExt},
    {SDL_SCANCODE_UP, 0x26, 0x48, kExt},

    // Keypad; the digits and the point are remapped with num lock off.
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, kExt}, {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, kExt},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x37, false}, {SDL_SCANCODE_KP_MINUS, 0x6D, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x4E, false},     {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, kExt},
    {SDL_SCANCODE_KP_1, 0x61, 0x4F, false},        {SDL_SCANCODE_KP_2, 0x62, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x63, 0x51, false},        {SDL_SCANCODE_KP_4, 0x64, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x65, 0x4C, false},        {SDL_SCANCODE_KP_6, 0x66, 0x4D, false},
    {SDL_SCANCODE_KP_7, 0x67, 0x47, false},        {SDL_SCANCODE_KP_8, 0x68, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x69, 0x49, false},        {SDL_SCANCODE_KP_0, 0x60, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x53, false},   {SDL_SCANCODE_KP_EQUALS, 0x92, 0x59, false},

    // Modifiers: Windows reports the generic Shift, Ctrl and Alt codes.
    {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, false}, {SDL_SCANCODE_RSHIFT, 0x10, 0x36, false},
    {SDL_SCANCODE_LCTRL, 0x11, 0x1D, false},  {SDL_SCANCODE_RCTRL, 0x11, 0x1D, kExt},
    {SDL_SCANCODE_LALT, 0x12, 0x38, false},   {SDL_SCANCODE_RALT, 0x12, 0x38, kExt},
    {SDL_SCANCODE_LGUI, 0x5B, 0x5B, kExt},    {SDL_SCANCODE_RGUI, 0x5C, 0x5C, kExt},
    {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D, kExt},

    // Asian keyboards.
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2, 0x73, false}, {SDL_SCANCODE_INTERNATIONAL3, 0xDC, 0x7D, false},
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C, 0x79, false}, {SDL_SCANCODE_INTERNATIONAL5, 0x1D, 0x7B, false},
    {SDL_SCANCODE_LANG1, 0x15, 0x72, false},          {SDL_SCANCODE_LANG2, 0x19, 0x71, false},

    // Media keys.
    {SDL_SCANCODE_MUTE, 0xAD, 0x20, kExt},      {SDL_SCANCODE_AUDIOMUTE, 0xAD, 0x20, kExt},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, 0x2E, kExt}, {SDL_SCANCODE_VOLUMEUP, 0xAF, 0x30, kExt},
    {SDL_SCANCODE_AUDIONEXT, 0xB0, 0x19, kExt}, {SDL_SCANCODE_AUDIOPREV, 0xB1, 0x10, kExt},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2, 0x24, kExt}, {SDL_SCANCODE_AUDIOPLAY, 0xB3, 0x22, kExt},
};

// The cursor keys that the keypad sends with num lock off (not extended).
uint32_t KeypadNavigationKey(SDL_Scancode scancode) {
    // Just the virtual key is given here. MapKey keeps the row's scan code and cleared extended
    // flag, which is how a program tells the keypad from the separate cursor keys: keypad 1
    // becomes End (0x23) with scan code 0x4F, not extended, while the End key has the same two
    // codes and is extended.
    switch (scancode) {
        case SDL_SCANCODE_KP_0: return 0x2D;       // Insert
        case SDL_SCANCODE_KP_1: return 0x23;       // End
        case SDL_SCANCODE_KP_2: return 0x28;       // Down
        case SDL_SCANCODE_KP_3: return 0x22;       // Page Down
        case SDL_SCANCODE_KP_4: return 0x25;       // Left
        case SDL_SCANCODE_KP_5: return 0x0C;       // Clear
        case SDL_SCANCODE_KP_6: return 0x27;       // Right
        case SDL_SCANCODE_KP_7: return 0x24;       // Home
        case SDL_SCANCODE_KP_8: return 0x26;       // Up
        case SDL_SCANCODE_KP_9: return 0x21;       // Page Up
        case SDL_SCANCODE_KP_PERIOD: return 0x2E;  // Delete
        // 0 stands for no navigation meaning, as none of the keys above has that code. The
        // keypad's operators and Enter come here as well and keep their table codes with num lock
        // off.
        default: return 0;
    }
}

// A linear search in which the first match wins, so a second row for the same position would have
// no effect. The result points into the constant table and stays valid; null means the position is
// not listed.
const KeyEntry* FindKey(SDL_Scancode scancode) {
    for (const KeyEntry& entry : kKeys) {
        if (entry.scancode == scancode) return &entry;
    }
    return nullptr;
}

}  // namespace

// On a French layout the key at the QWERTY Q position has the key code 'a': the row gives 'Q' with
// scan code 0x10, and the result is 'A' with scan code 0x10. Letters thus follow the layout and
// positions stay physical.
KeyCode MapKey(int sdlScancode, int sdlKeycode, bool numLock) {
    const auto scancode = static_cast<SDL_Scancode>(sdlScancode);
    const KeyEntry* entry = FindKey(scancode);
    // An unlisted position starts from all zeros. Virtual key 0 makes TranslateKey drop the key,
    // unless the letter step below still fills it in, in which case the scan code stays 0.
    KeyCode key = entry ? KeyCode{entry->virtualKey, entry->scanCode, entry->extended} : KeyCode{0, 0, false};
    // SDL's letter key codes are the consecutive lower-case ASCII values, so the distance from
    // SDLK_a picks the capital that Windows uses as the virtual key: 'c' is 2 past 'a' and gives
    // 'C'. A key code outside this range, as on a Cyrillic layout, leaves the letter of the
    // position in place.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
        key.virtualKey = 'A' + static_cast<uint32_t>(sdlKeycode - SDLK_a);
    } else if (!numLock) {
        // The test for a non-zero result keeps keys off the keypad from losing their code: with
        // num lock off, F1 gets 0 here and remains 0x70, while keypad 8 changes from 0x68 to Up,
        // 0x26.
        if (uint32_t navigation = KeypadNavigationKey(scancode)) key.virtualKey = navigation;
    }
    return key;
}

}  // namespace platform::window
