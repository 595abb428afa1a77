#pragma once
// Input start-up, per-frame step and shut-down.

#include "platform/window/window.h"

struct InputInitParams {
    platform::window::InstanceHandle instance;
    platform::window::WindowHandle window;
};

int InitInput(const InputInitParams* params);
// Reads the devices once a frame on the main thread. Stand-in until the
// devices are read: it reads nothing.
int UpdateInput();
int TermInput();
