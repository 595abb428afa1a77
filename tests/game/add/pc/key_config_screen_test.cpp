#include <gtest/gtest.h>

#include <memory>

#include "game/add/pc/key_config.h"
#include "game/add/pc/window_hook.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/system/game_buttons.h"
#include "input/keyboard_mouse.h"
#include "input/pad.h"
#include "platform/input/input.h"
#include "platform/window/window.h"
#include "tests/fixtures/input_backend.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace pi = platform::input;
using namespace Zant::Input;

namespace {

constexpr int kKeyS = 31;  // button 1 (down)
constexpr int kKeyK = 37;  // decide
constexpr int kKeyC = 46;

pi::WindowHandle GameWindow() { return reinterpret_cast<pi::WindowHandle>(uintptr_t{0x4000}); }

// The screen over the engine keyboard on a fake back end, with the options
// screen's calls made by hand.
class KeyConfigScreenTest : public settings_test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        backend.setForeground(GameWindow());
        system->hWnd = GameWindow();
        g_InputPads = new CPadMgr();
        ASSERT_EQ(pi::DirectInput8Create(nullptr, pi::kDirectInputVersion, &directInput), pi::kOk);
        g_InputKeyboard = CKeyboard{};
        g_InputKeyboard.create(directInput, GameWindow());
        config->mReadKeySettings();
        gSetScriptedInputMode(0);
        gInitGameInput();
        for (int i = 0; i < 3; ++i) frame();
    }
    void TearDown() override {
        gCloseKeyConfig();
        g_InputKeyboard.release();
        delete g_InputPads;
        g_InputPads = nullptr;
        directInput->Release();
        system->hWnd = nullptr;
        SettingsTest::TearDown();
    }
    int32_t frame() {
        g_InputKeyboard.update();
        gPollInput();
        const int32_t status = gStepKeyConfig();
        gDrawKeyConfig();
        return status;
    }
    // A key pressed for one frame and let go in the next.
    int32_t tap(int key) {
        backend.setKey(static_cast<uint8_t>(key), true);
        frame();
        backend.setKey(static_cast<uint8_t>(key), false);
        return frame();
    }

    fixtures::FakeInputBackend backend;
    pi::DirectInput* directInput = nullptr;
};

TEST_F(KeyConfigScreenTest, RebindsAKeyThatReachesTheBindingsFileWhenTheWindowGoes) {
    gOpenKeyConfig(1);
    ASSERT_NE(g_KeyConfig, nullptr);
    frame();
    for (int i = 0; i < 3; ++i) tap(kKeyS);  // to row 3: game button 9
    EXPECT_EQ(g_KeyConfig->mKeyboardCursor, 3);
    tap(kKeyK);
    EXPECT_EQ(g_KeyConfig->mEditing, 1);
    tap(kKeyC);
    EXPECT_EQ(g_KeyConfig->mEditing, 0);
    EXPECT_EQ(config->mGetKey1(9), static_cast<uint64_t>(kKeyC));

    const uint64_t cancelKey = config->mGetKey1(7);
    int32_t status = tap(static_cast<int>(cancelKey));
    for (int i = 0; i < 3 && status != 2; ++i) status = frame();
    EXPECT_EQ(status, 2);
    gCloseKeyConfig();
    EXPECT_EQ(gStepKeyConfig(), 2);

    intptr_t result = -1;
    gWindowMessageHook(nullptr, system->hWnd, platform::window::kWmDestroy, 0, 0, result);
    clsConfigManager reread;
    g_ConfigManager = &reread;
    reread.mReadKeySettings();
    EXPECT_EQ(reread.mGetKey1(9), static_cast<uint64_t>(kKeyC));
    g_ConfigManager = config.get();
}

}  // namespace
