#include "game/add/pc/window_hook.h"

using Zant::Core::System::CWinTargetSystem;

namespace {

CWinTargetSystem::EWinWmdCallbackReturn WindowChangeHook(void*, platform::window::WindowHandle, uint32_t, uintptr_t,
                                                         intptr_t, intptr_t&) {
    return CWinTargetSystem::NotHandled;
}

}  // namespace

CWinTargetSystem::EWinWmdCallbackReturn gWindowMessageHook(void*, platform::window::WindowHandle, uint32_t, uintptr_t,
                                                           intptr_t, intptr_t&) {
    return CWinTargetSystem::NotHandled;
}

void gInstallWindowChangeHook() {
    if (g_WinTargetSystem) g_WinTargetSystem->addMessageHook({&WindowChangeHook, nullptr});
}
