#include "input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/system/win_target_system.h"
#include "input/keyboard_mouse.h"
#include "input/pad.h"
#include "platform/input/input.h"
#include "platform/window/window.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/input_backend.h"
#include "tests/fixtures/wait.h"

namespace pi = platform::input;
namespace pw = platform::window;
using namespace Zant::Input;

namespace {

pi::WindowHandle FakeWindow() { return reinterpret_cast<pi::WindowHandle>(uintptr_t{0x3000}); }

std::vector<std::string> g_boxes;
int RecordBox(pw::WindowHandle, const char* text, const char*, uint32_t) {
    g_boxes.emplace_back(text);
    return pw::kIdOk;
}

TEST(InputStartUp, AFailedStartShowsItsBoxAndTheShutDownStopsOnlyWhatStarted) {
    fixtures::FakeInputBackend backend;
    backend.failStart(true);
    g_boxes.clear();
    fixtures::ScopedEnv shown("ZANT_MESSAGEBOX", nullptr);
    pw::SetMessageBoxHandler(&RecordBox);
    const InputInitParams params{nullptr, FakeWindow()};
    EXPECT_EQ(InitInput(&params), 1);
    pw::SetMessageBoxHandler(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Process Code:100"), std::string::npos);
    EXPECT_EQ(g_DirectInput, nullptr);
    ASSERT_NE(g_InputPads, nullptr);
    EXPECT_EQ(g_InputPads->checkThread, nullptr);
    EXPECT_EQ(g_InputKeyboard.device, nullptr);
    UpdateInput();  // nothing to read, nothing breaks
    EXPECT_EQ(TermInput(), 0);
    EXPECT_EQ(g_InputPads, nullptr);
    EXPECT_EQ(g_InputPadStates, nullptr);
    EXPECT_EQ(TermInput(), 0);
}

// The whole layer on a fake back end: the controller-check thread finds the
// pad (Steam reports none, so its kind comes from its product after Steam
// Input's two seconds), the frame step reads it, and the shut-down takes it
// all down.
TEST(InputStartUp, TheCheckThreadTakesInAPadAndTheFrameStepReadsIt) {
    fixtures::FakeInputBackend backend;
    backend.setForeground(FakeWindow());
    pi::PadInfo pad{};
    pad.vendor = 0x054C;
    pad.product = 0x05C4;
    pad.instance = 1;
    pad.axisCount = 6;
    pad.buttonCount = 14;
    pad.hatCount = 1;
    std::snprintf(pad.name, sizeof pad.name, "Wireless Controller");
    const uint32_t id = backend.attach(pad);

    const InputInitParams params{nullptr, FakeWindow()};
    ASSERT_EQ(InitInput(&params), 0);
    ASSERT_NE(g_DirectInput, nullptr);
    EXPECT_EQ(GetInputWindow(), FakeWindow());
    ASSERT_NE(g_InputKeyboard.device, nullptr);
    ASSERT_NE(g_InputMouse.device, nullptr);
    EXPECT_TRUE(fixtures::WaitUntil([] {
        UpdateInput();
        return GetPadState(0)->open != 0;
    }));
    EXPECT_TRUE(GetPadState(0)->isPs4);
    EXPECT_FALSE(GetPadState(0)->typedBySteam);
    EXPECT_FALSE(GetPadState(1)->open);

    // Its default remap came with it; it reads from its third poll on.
    pi::PadReading reading = fixtures::FakeInputBackend::Centred();
    reading.buttons[2] = 1;
    backend.setReading(id, reading);
    backend.setKey(0x25, true);
    for (int i = 0; i < 4; ++i) UpdateInput();
    EXPECT_EQ(g_InputPadSlots[0].held, kPadB);
    EXPECT_TRUE(g_InputKeyboard.isDown(0x25));
    EXPECT_EQ(TermInput(), 0);
    EXPECT_EQ(backend.openCount(id), 0);
    EXPECT_EQ(backend.starts(), 0);
    EXPECT_EQ(g_InputKeyboard.device, nullptr);
}

TEST(InputWindowHook, LearnsTheMouseSwapWhenTheGameWindowIsActivated) {
    intptr_t result = 0;
    g_SystemMouseButtonSwap.store(1);
    // Without the system object there is no game window to be activated.
    EXPECT_EQ(OnInputWindowMessage(FakeWindow(), pw::kWmActivate, pw::kWaActive, 0, result), 0);
    EXPECT_EQ(g_SystemMouseButtonSwap.load(), 1);
    Zant::Core::System::CWinTargetSystem system(pw::GetModuleHandle());
    system.hWnd = FakeWindow();
    g_WinTargetSystem = &system;
    EXPECT_EQ(OnInputWindowMessage(FakeWindow(), pw::kWmActivate, pw::kWaInactive, 0, result), 0);
    EXPECT_EQ(g_SystemMouseButtonSwap.load(), 1);
    EXPECT_EQ(OnInputWindowMessage(FakeWindow(), pw::kWmActivate, pw::kWaActive, 0, result), 0);
    EXPECT_EQ(g_SystemMouseButtonSwap.load(), 0);  // the desktop here never swaps
    g_WinTargetSystem = nullptr;
}

}  // namespace
