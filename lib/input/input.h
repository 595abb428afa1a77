#pragma once
// Input start-up and shut-down.

#include "platform/window/window.h"

struct InputInitParams {
    platform::window::InstanceHandle instance;
    platform::window::WindowHandle window;
};

int InitInput(const InputInitParams* params);
int TermInput();
