// The game buttons on the real input layer: a game window under the X
// server, SDL events pushed into SDL's queue as the window system pushes
// them, and a virtual SDL pad.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "input/input.h"
#include "input/pad.h"
#include "platform/input/injection.h"
#include "platform/input/input.h"
#include "platform/steam/steam.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/wait.h"

namespace pi = platform::input;
namespace pw = platform::window;

namespace {

constexpr uint8_t kKeyK = 0x25;

class GameButtonsOnSdl : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
        g_QuitRequested.store(false);
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(pw::GetModuleHandle());
        g_WinTargetSystem = system.get();
        system->createWindow(nullptr, 320, 180, "Game Buttons Test", 0, 0);
        ASSERT_NE(system->hWnd, nullptr);
        ASSERT_EQ(InitInput(nullptr), 0);
        ASSERT_TRUE(takeFocus());
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
        gSetScriptedInputMode(0);
        gInitGameInput();
        for (int i = 0; i < 3; ++i) frame();
    }
    void TearDown() override {
        if (!system) return;
        TermInput();
        g_ConfigManager = nullptr;
        if (system->hWnd && !g_QuitRequested.load()) pw::PostMessage(system->hWnd, pw::kWmDestroy, 0, 0);
        system.reset();  // joins the window thread
        g_WinTargetSystem = nullptr;
        g_QuitRequested.store(false);
    }

    // One frame as the main loop runs it: the engine's devices, then the game's poll.
    void frame() {
        UpdateInput();
        gPollInput();
    }
    // The tests share the X server with other tests, whose new windows take
    // the focus (the window system may tell of that a while later): it is
    // given back until it stays, and before each frame.
    bool takeFocus() {
        return fixtures::WaitUntil(
            [this] {
                if (pi::GetForegroundWindow() == system->hWnd) return true;
                pi::InjectFocus(system->hWnd, true);
                return false;
            },
            fixtures::kWaitLimit, std::chrono::milliseconds(20));
    }
    void frameInFront() {
        takeFocus();
        frame();
    }
    // A press that another window's focus broke is tried again.
    template <class Attempt>
    static auto Retried(Attempt attempt, const decltype(attempt())& wanted) {
        auto got = attempt();
        for (int i = 1; i < kAttempts && got != wanted; ++i) got = attempt();
        return got;
    }
    static constexpr int kAttempts = 5;

    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    clsConfigManager config;
};

TEST_F(GameButtonsOnSdl, AHeldKeyIsNewlyPressedThenRepeatsOnFramesFourteenSeventeenTwenty) {
    const std::vector<int32_t> wanted = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    bool heldAfter = false;
    const std::vector<int32_t> got = Retried(
        [&] {
            std::vector<int32_t> answers;
            frameInFront();
            pi::InjectKey(system->hWnd, kKeyK, true);
            for (int i = 0; i < 20; ++i) {
                frameInFront();
                answers.push_back(gIsButtonPressed(g_DecideButton, 0));
            }
            heldAfter = gIsButtonHeldRaw(g_DecideButton, 0);
            pi::InjectKey(system->hWnd, kKeyK, false);
            frameInFront();
            return answers;
        },
        wanted);
    EXPECT_EQ(got, wanted);
    EXPECT_TRUE(heldAfter);
    EXPECT_EQ(gIsButtonPressed(g_DecideButton, 0), 0);
    EXPECT_FALSE(gIsButtonHeldRaw(g_DecideButton, 0));

    // The focus goes to another program: input stops.
    ASSERT_TRUE(pi::InjectFocus(system->hWnd, false));
    ASSERT_TRUE(fixtures::WaitUntil([] { return pi::GetForegroundWindow() == nullptr; }));
    frame();
    EXPECT_EQ(gIsInputEnabled(), 0);
}

TEST_F(GameButtonsOnSdl, AVirtualPadIsTakenInAndPressesTheDecideButton) {
    // Steam Input types the pad as an Xbox pad at once, so that opening it
    // does not wait for Steam.
    fixtures::TempFolder folder;
    ASSERT_TRUE(platform::steam::Init(1, folder.path().c_str()));
    platform::steam::SetGamepadController(9, 2);
    const int32_t pad = pi::AttachVirtualPad(pi::VirtualPad{0x045E, 0x02FF, "Test Pad", true, 0, 0, 0});
    ASSERT_GE(pad, 0);
    EXPECT_TRUE(fixtures::WaitUntil([this] {
        frame();
        return gPadIsPresent(0);
    }));
    EXPECT_TRUE(gPadIsXbox(0));
    EXPECT_TRUE(Zant::Input::GetPadState(0)->isXInput);

    // Decide is pad slot 1, which an Xbox pad keeps as pad bit 1: B. A
    // button is 2 on its first frame and 0 on the next.
    using Answers = std::vector<int32_t>;
    auto press = [&](auto set, int32_t button) {
        return [&, set, button] {
            set(false);
            frameInFront();
            set(true);
            Answers answers;
            for (int i = 0; i < 2; ++i) {
                frameInFront();
                answers.push_back(gIsButtonPressed(button, 0));
            }
            return answers;
        };
    };
    auto decide = [pad](bool down) { pi::SetVirtualPadButton(pad, 1, down); };
    EXPECT_EQ(Retried(press(decide, g_DecideButton), Answers{2, 0}), (Answers{2, 0}));
    EXPECT_EQ(config.mIsPadInUse, 1);
    EXPECT_EQ(config.mGetInputDeviceKind(), 1);
    decide(false);

    // The left stick pushed left is the move-left button.
    auto left = [pad](bool down) { pi::SetVirtualPadAxis(pad, 0, down ? -32768 : 0); };
    EXPECT_EQ(Retried(press(left, 0), Answers{2, 0}), (Answers{2, 0}));
    EXPECT_LT(gGetStickX(0, 0), -100);

    ASSERT_TRUE(pi::DetachVirtualPad(pad));
    EXPECT_TRUE(fixtures::WaitUntil([this] {
        frame();
        return !gPadIsPresent(0);
    }));
    platform::steam::Shutdown();
}

}  // namespace
