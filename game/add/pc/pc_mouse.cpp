#include "game/add/pc/pc_mouse.h"

clsPcMouse* g_PcMouse = nullptr;

clsPcMouse::clsPcMouse() : mWindow(nullptr), mEnabled(false), mX(0), mY(0), mButtons(0) {}

void clsPcMouse::mInit(platform::window::WindowHandle window) {
    mWindow = window;
    mX = 0;
    mY = 0;
    mButtons = 0;
    mEnabled = true;
}

void clsPcMouse::mUpdate() {}
