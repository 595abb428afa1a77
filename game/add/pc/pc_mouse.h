#pragma once
// The PC layer's mouse object, bound to the game window.

#include <cstdint>

#include "platform/window/window.h"

class clsPcMouse {
public:
    clsPcMouse();
    // Binds the mouse to the window, clears its event state and switches it on.
    void mInit(platform::window::WindowHandle window);
    // Once a frame, not while the frame is frozen: the frame's pointer
    // position and event bits. Stand-in until the PC mouse is built: nothing
    // is read.
    void mUpdate();

    platform::window::WindowHandle mWindow;
    bool mEnabled;
    int32_t mX, mY;
    uint32_t mButtons;
};

extern clsPcMouse* g_PcMouse;
