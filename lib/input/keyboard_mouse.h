#pragma once
// The keyboard and the mouse, read once a frame on the main thread. Keys are
// DirectInput key numbers 0-255.

#include <atomic>
#include <cstdint>

#include "core/mtx/vector.h"
#include "platform/input/input.h"

namespace Zant::Input {

class CKeyboard {
public:
    // Starts the device; without DirectInput or a window it stays disabled.
    void create(platform::input::DirectInput* directInput, platform::window::WindowHandle window);
    void update();
    void release();

    bool isDown(int key) const;
    bool isPressed(int key) const;
    bool isRepeat(int key) const;
    bool isReleased(int key) const;

    platform::input::Device* device;
    uint8_t current[256];
    uint8_t pressed[256];
    uint8_t repeat[256];
    uint8_t released[256];
    uint8_t repeating[256];
    uint8_t unread[256];  // cleared whenever the key is up
    int32_t repeatCounter[256];
    int32_t repeatDelay;     // frames before the first repeat: 20
    int32_t repeatInterval;  // frames between later repeats: 2
    uint8_t enabled;

private:
    void step(const uint8_t keys[256]);
};

class CMouse {
public:
    void create(platform::input::DirectInput* directInput, platform::window::WindowHandle window);
    void update();
    void release();

    int32_t getMoveX() const { return state.lX; }
    int32_t getMoveY() const { return state.lY; }
    int32_t getWheel() const { return state.lZ; }
    bool hasMoveXStarted() const { return moveXStarted != 0; }
    bool hasMoveYStarted() const { return moveYStarted != 0; }
    bool hasWheelMoved() const { return wheelMoved != 0; }
    bool isLeftDown() const;
    bool isLeftPressed() const;
    bool isRightDown() const;
    bool isRightPressed() const;
    bool isMiddleDown() const;
    bool isMiddlePressed() const;
    // Left (0) and right (1) trade places when the swap applies.
    int mapButton(int button) const;
    // The cursor in the client coordinates of the mouse's window: (x, y, 0, 0).
    Zant::Core::CVector4 getCursorPos() const;

    platform::input::Device* device;
    platform::input::MouseState2 state;
    int32_t moveXStarted, moveYStarted, wheelMoved;
    uint8_t pressed[8];
    uint8_t enabled;
    uint8_t swapOption;  // the swap applies only with this on; off when created
    platform::window::WindowHandle window;
};

extern CKeyboard g_InputKeyboard;
extern CMouse g_InputMouse;
// Whether the desktop swaps the primary and secondary mouse buttons, learnt
// when the game window is activated (window thread).
extern std::atomic<uint8_t> g_SystemMouseButtonSwap;

}  // namespace Zant::Input
