/*
 * Brings the input devices up, steps them once a frame and takes them down again. InitInput makes
 * the pad manager before DirectInput, then a thread that works on that manager, then the mouse and
 * keyboard devices and the window-message hook. UpdateInput reads the devices into their global
 * objects. TermInput depends on going the other way: the thread ends before the pads go, and the
 * DirectInput object goes after the devices made from it.
 */
#include "input/input.h"

#include "core/system/win_target_system.h"
#include "core/thread.h"
#include "input/keyboard_mouse.h"
#include "input/pad.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/window/display.h"

namespace pi = platform::input;
using Zant::Core::System::CWinTargetSystem;

pi::DirectInput* g_DirectInput = nullptr;

namespace Zant::Input {
namespace {

constexpr uint32_t kDirectInputFailed = 0x2000000;
constexpr size_t kCheckThreadStack = 1024;

platform::window::WindowHandle g_InputWindow = nullptr;

CWinTargetSystem::EWinWmdCallbackReturn InputMessageHook(void*, platform::window::WindowHandle window,
                                                         uint32_t message, uintptr_t wParam, intptr_t lParam,
                                                         intptr_t& result) {
    OnInputWindowMessage(window, message, wParam, lParam, result);
    return CWinTargetSystem::NotHandled;
}

}  // namespace

int OnInputWindowMessage(platform::window::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t,
                         intptr_t&) {
    const bool gameWindow = g_WinTargetSystem && window == g_WinTargetSystem->hWnd;
    // The low word of wParam is 0 when the window loses activation and 1 or 2 when it gains it, so
    // the swap is read anew at each activation and a change made on the desktop meanwhile is
    // picked up.
    if (message == platform::window::kWmActivate && gameWindow && (wParam & 0xFFFF) != 0) {
        g_SystemMouseButtonSwap.store(platform::window::GetSystemMetrics(platform::window::kSmSwapButton) != 0);
    }
    return 0;
}

platform::window::WindowHandle GetInputWindow() { return g_InputWindow; }

}  // namespace Zant::Input

int InitInput(const InputInitParams* params) {
    using namespace Zant::Input;
    InputInitParams resolved = params ? *params : InputInitParams{};
    if (g_WinTargetSystem) {
        if (!resolved.instance) resolved.instance = g_WinTargetSystem->hInstance;
        if (!resolved.window) resolved.window = g_WinTargetSystem->hWnd;
    }
    // Set before anything can fail, so the script step in UpdateInput has its window even when
    // DirectInput is missing.
    g_InputWindow = resolved.window;

    g_InputPads = new CPadMgr();
    if (!pi::Succeeded(pi::DirectInput8Create(resolved.instance, pi::kDirectInputVersion, &g_DirectInput))) {
        g_DirectInput = nullptr;
        Zant::Core::System::ShowInitError(kDirectInputFailed, false, 100, true);
        return 1;
    }
    // An earlier TermInput leaves this at 1, so it goes back to 0 before a new thread is started.
    g_ControllerCheckStop.store(0);
    if (g_InputPads) {
        g_InputPads->checkThread =
            new Zant::Core::CThread(&ControllerCheckThreadMain, g_InputPads, kCheckThreadStack, true,
                                    "ControllerCheckThread");
    }
    g_InputMouse.create(g_DirectInput, resolved.window);
    g_InputKeyboard.create(g_DirectInput, resolved.window);
    if (g_WinTargetSystem) g_WinTargetSystem->addMessageHook({&InputMessageHook, nullptr});
    return 0;
}

int TermInput() {
    using namespace Zant::Input;
    // After InitInput gave up there is no thread and no device: only what
    // was made is taken down.
    if (g_InputPads && g_InputPads->checkThread) {
        // The thread was given g_InputPads, so it has to be joined before the manager is deleted
        // below.
        g_ControllerCheckStop.store(1);
        g_InputPads->checkThread->join();
        delete g_InputPads->checkThread;
        g_InputPads->checkThread = nullptr;
    }
    if (g_InputPadStates) {
        for (const CPad& pad : g_InputPadSlots) ClosePadDevice(&g_InputPadStates[pad.deviceIndex]);
    }
    g_InputMouse.release();
    g_InputKeyboard.release();
    delete g_InputPads;
    g_InputPads = nullptr;
    if (g_DirectInput) {
        g_DirectInput->Release();
        g_DirectInput = nullptr;
    }
    g_InputWindow = nullptr;
    return 0;
}

int UpdateInput() {
    using namespace Zant::Input;
    // An input script's events of this pass go into the queue before the
    // devices are read.
    platform::input::StepInputScript(g_InputWindow);
    PollPads();
    g_InputMouse.update();
    g_InputKeyboard.update();
    return 0;
}
