/*
 * Turns one device reading a frame into held, newly pressed, released and repeating states for the
 * keyboard and the mouse. Each update compares the new reading with the one kept from the frame
 * before and then keeps the new one, so it must run once a frame and before the queries; a second
 * call in the same frame would wipe the press edges. The button and key queries test only the top
 * bit of a stored byte, which DirectInput sets while a key or button is down.
 */
#include "input/keyboard_mouse.h"

#include <cstring>

#include "core/system/win_target_system.h"
#include "platform/window/display.h"

namespace pi = platform::input;
using Zant::Core::System::ShowInitError;

namespace Zant::Input {

CKeyboard g_InputKeyboard{};
CMouse g_InputMouse{};
std::atomic<uint8_t> g_SystemMouseButtonSwap{0};

namespace {

constexpr int kKeyRepeatDelay = 20;
constexpr int kKeyRepeatInterval = 2;
constexpr uint32_t kKeyboardNotFound = 0x2000100;
constexpr uint32_t kKeyboardSetUp = 0x2000101;
constexpr uint32_t kMouseNotFound = 0x2000200;
constexpr uint32_t kMouseSetUp = 0x2000201;
constexpr uint32_t kForegroundShared = pi::kCoopForeground | pi::kCoopNonExclusive;

bool InRange(int key) { return key >= 0 && key < 256; }

}  // namespace

void CKeyboard::create(pi::DirectInput* directInput, platform::window::WindowHandle window) {
    if (!directInput || !window) {
        enabled = 0;
        return;
    }
    // Stays on even when a step below fails: with no device, update() falls back on the system's
    // key table.
    enabled = 1;
    repeatDelay = kKeyRepeatDelay;
    repeatInterval = kKeyRepeatInterval;
    if (!pi::Succeeded(directInput->CreateDevice(pi::kGuidSysKeyboard, &device))) {
        device = nullptr;
        ShowInitError(kKeyboardNotFound, false, 100, true);
        return;
    }
    if (!pi::Succeeded(device->SetDataFormat(pi::DataFormat::kKeyboard))) {
        ShowInitError(kKeyboardSetUp, false, 100, true);
        return;
    }
    if (!pi::Succeeded(device->SetCooperativeLevel(window, kForegroundShared))) {
        ShowInitError(kKeyboardSetUp, false, 101, true);
        return;
    }
    device->Acquire();
}

void CKeyboard::step(const uint8_t keys[256]) {
    for (int key = 0; key < 256; ++key) {
        const uint8_t x = keys[key];
        const uint8_t old = current[key];
        // Bits that are set now and were not last frame; the next line takes those that went away.
        // From 0x00 to 0x80 gives pressed 0x80 and released 0, and the way back gives the
        // opposite.
        pressed[key] = static_cast<uint8_t>((x ^ old) & x);
        released[key] = static_cast<uint8_t>((x ^ old) & ~x);
        if (x == 0) {
            repeat[key] = 0;
            repeatCounter[key] = 0;
            repeating[key] = 0;
            unread[key] = 0;
        } else if (!repeating[key]) {
            ++repeatCounter[key];
            // With a delay of 20 and an interval of 2, a key held from frame 1 reports a repeat on
            // frames 1, 20, 22, 24 and so on: the press itself counts as one, and the counter
            // starts again from 0 at each later one.
            if (repeatCounter[key] == 1) {
                repeat[key] = x;
            } else if (repeatCounter[key] >= repeatDelay) {
                repeat[key] = x;
                repeating[key] = 1;
                repeatCounter[key] = 0;
            } else {
                repeat[key] = 0;
            }
        } else {
            ++repeatCounter[key];
            if (repeatCounter[key] >= repeatInterval) {
                repeat[key] = x;
                repeatCounter[key] = 0;
            } else {
                repeat[key] = 0;
            }
        }
        // Written last, since both edges above need the previous frame's value.
        current[key] = x;
    }
}

void CKeyboard::update() {
    uint8_t keys[256];
    if (device) {
        if (!pi::Succeeded(device->GetDeviceState(sizeof keys, keys))) {
            // Last frame's state stands until the device is back.
            device->Acquire();
            return;
        }
    } else {
        // Indexed by virtual-key code, not by key number, as the system call is.
        pi::GetKeyboardState(keys);
    }
    step(keys);
}

void CKeyboard::release() {
    if (device) {
        device->Unacquire();
        device->Release();
        device = nullptr;
    }
}

bool CKeyboard::isDown(int key) const { return InRange(key) && (current[key] & 0x80); }
bool CKeyboard::isPressed(int key) const { return InRange(key) && (pressed[key] & 0x80); }
bool CKeyboard::isRepeat(int key) const { return InRange(key) && (repeat[key] & 0x80); }
bool CKeyboard::isReleased(int key) const { return InRange(key) && (released[key] & 0x80); }

void CMouse::create(pi::DirectInput* directInput, platform::window::WindowHandle mouseWindow) {
    if (!directInput || !mouseWindow) {
        enabled = 0;
        return;
    }
    window = mouseWindow;
    enabled = 1;
    swapOption = 0;
    if (!pi::Succeeded(directInput->CreateDevice(pi::kGuidSysMouse, &device))) {
        device = nullptr;
        ShowInitError(kMouseNotFound, false, 100, true);
        return;
    }
    if (!pi::Succeeded(device->SetDataFormat(pi::DataFormat::kMouse2))) {
        ShowInitError(kMouseSetUp, false, 100, true);
        return;
    }
    if (!pi::Succeeded(device->SetCooperativeLevel(mouseWindow, kForegroundShared))) {
        ShowInitError(kMouseSetUp, false, 101, true);
        return;
    }
    // Relative axes make lX, lY and lZ the movement since the last reading, which the start and
    // wheel tests in update() count on. DirectInput refuses this setting on an acquired device, so
    // it comes before Acquire.
    if (!pi::Succeeded(device->SetProperty(pi::PropertyValue{pi::Property::kAxisMode, 0, 0, 0, pi::kAxisModeRelative}))) {
        ShowInitError(kMouseSetUp, false, 102, true);
        return;
    }
    device->Acquire();
}

void CMouse::update() {
    // Without a device (input gave up, or the mouse was not found) there is
    // nothing to read.
    if (!device) return;
    pi::MouseState2 next{};
    if (!pi::Succeeded(device->GetDeviceState(sizeof next, &next))) {
        device->Acquire();
        // The kept state is left alone, so a held button stays held, but the edges are cleared or
        // one press would be reported again on every failed frame.
        moveXStarted = moveYStarted = wheelMoved = 0;
        std::memset(pressed, 0, sizeof pressed);
        return;
    }
    // Only the first frame of a movement counts: lX readings of 0, 5, 3, 0 give 0, 1, 0, 0. The
    // wheel flag below is set on each frame the wheel turns.
    moveXStarted = next.lX != 0 && state.lX == 0;
    moveYStarted = next.lY != 0 && state.lY == 0;
    wheelMoved = next.lZ != 0;
    for (int i = 0; i < 8; ++i) {
        pressed[i] = static_cast<uint8_t>((state.buttons[i] ^ next.buttons[i]) & next.buttons[i]);
    }
    state = next;
}

void CMouse::release() {
    if (device) {
        device->Unacquire();
        device->Release();
        device = nullptr;
    }
}

int CMouse::mapButton(int button) const {
    // Both the option and the desktop's setting must be on; then 0 becomes 1 and 1 becomes 0, and
    // the left and right queries read the other button's byte.
    if (swapOption && g_SystemMouseButtonSwap.load() && (button == 0 || button == 1)) return 1 - button;
    return button;
}

bool CMouse::isLeftDown() const { return state.buttons[mapButton(0)] & 0x80; }
bool CMouse::isLeftPressed() const { return pressed[mapButton(0)] & 0x80; }
bool CMouse::isRightDown() const { return state.buttons[mapButton(1)] & 0x80; }
bool CMouse::isRightPressed() const { return pressed[mapButton(1)] & 0x80; }
bool CMouse::isMiddleDown() const { return state.buttons[2] & 0x80; }
bool CMouse::isMiddlePressed() const { return pressed[2] & 0x80; }

Zant::Core::CVector4 CMouse::getCursorPos() const {
    platform::window::Point point{};
    platform::window::GetCursorPos(&point);
    platform::window::ScreenToClient(window, &point);
    return Zant::Core::CVector4{static_cast<float>(point.x), static_cast<float>(point.y), 0.0f, 0.0f};
}

}  // namespace Zant::Input
