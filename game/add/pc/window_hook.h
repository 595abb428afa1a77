#pragma once
// The game's two window-message hooks, registered with the system object at
// the game's start-up and called on the window thread.
//
// Stand-in until the window hooks are built: the hooks handle no message.

#include "core/system/win_target_system.h"

// The first hook: window sizes, the exit confirmation.
Zant::Core::System::CWinTargetSystem::EWinWmdCallbackReturn gWindowMessageHook(
    void* context, platform::window::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
    intptr_t& result);
// Registers the second hook (window changes).
void gInstallWindowChangeHook();
