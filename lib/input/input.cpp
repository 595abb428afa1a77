#include "input/input.h"

#include "core/system/win_target_system.h"

namespace {

using Zant::Core::System::CWinTargetSystem;

// Input watches the game window's messages; it handles none of them itself.
CWinTargetSystem::EWinWmdCallbackReturn InputMessageHook(void*, platform::window::WindowHandle, uint32_t, uintptr_t,
                                                         intptr_t, intptr_t&) {
    return CWinTargetSystem::NotHandled;
}

InputInitParams g_InputParams{};

}  // namespace

int InitInput(const InputInitParams* params) {
    g_InputParams = params ? *params : InputInitParams{};
    if (g_WinTargetSystem) {
        if (!g_InputParams.instance) g_InputParams.instance = g_WinTargetSystem->hInstance;
        if (!g_InputParams.window) g_InputParams.window = g_WinTargetSystem->hWnd;
        g_WinTargetSystem->addMessageHook({&InputMessageHook, nullptr});
    }
    return 0;
}

int UpdateInput() { return 0; }

int TermInput() {
    g_InputParams = {};
    return 0;
}
