#pragma once
// The game input as the PC layer's screens read it, without a device: the
// default key bindings and scripted presses (each counts as newly pressed for
// one poll), the mouse usable at a given point with the events a test sets,
// the task table with the title registered, and no popup on screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/system/win_target_system.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/task.h"
#include "platform/window/window.h"
#include "tests/fixtures/input_backend.h"

namespace pc_test {

class PcScreenTest : public testing::Test {
protected:
    void SetUp() override {
        const auto window = reinterpret_cast<platform::input::WindowHandle>(uintptr_t{0x4000});
        backend.setForeground(window);
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
        system->hWnd = window;
        g_WinTargetSystem = system.get();
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(1);
        gPollInput();
        gResetTasks();
        RegisterTask(TASK_TITLE, [](int32_t) {});
        savedMouse = g_PcMouse;
        g_PcMouse = &mouse;
        mouse.mEnabled = 1;
        mouse.mUsable = 1;
        endPopups();
    }
    void TearDown() override {
        endPopups();
        g_PcMouse = savedMouse;
        gResetTasks();
        gSetScriptedInputMode(0);
        g_ConfigManager = nullptr;
        g_WinTargetSystem = nullptr;
    }

    // Every popup on screen runs to its end, as frames would run them.
    static void endPopups() {
        gSetGamePaused(0);
        for (int32_t i = 0; i < 2000 && gGetDrawCallbackCount() > 0; ++i) gRunDrawCallbacks();
        gResetEffectPopups();
    }

    // The next poll sees the button newly pressed.
    void press(int32_t button) { gSetScriptedButton(button, 1, 0); }
    void poll() { gPollInput(); }

    // The mouse events of the next frame: scripted input hides the mouse, so
    // the frame is read without it.
    void mouseAt(int32_t x, int32_t y, uint32_t events, bool moved) {
        gSetScriptedInputMode(0);
        mouse.mX = x;
        mouse.mY = y;
        mouse.mEvents = events;
        mouse.mMoved = moved ? 1 : 0;
    }
    void mouseIdle() {
        mouse.mEvents = 0;
        mouse.mMoved = 0;
        gSetScriptedInputMode(1);
    }

    fixtures::FakeInputBackend backend;
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    clsConfigManager config;
    clsPcMouse mouse;
    clsPcMouse* savedMouse = nullptr;
};

}  // namespace pc_test
