// Without a display to open, making a window fails, so that the program can
// say so and end, instead of running on in one of SDL's drivers that draw
// nowhere. Those drivers are used only when SDL_VIDEODRIVER names them.
// Each case runs in a fresh child process, so that its environment is the one
// SDL starts with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/window/window.h"

namespace {

namespace pw = platform::window;

intptr_t NothingProcedure(pw::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Exit codes of the child.
constexpr int kRefused = 10;
constexpr int kMade = 11;

// Sets the environment, makes a window and ends with what became of it.
[[noreturn]] void MakeWindowAndExit(const char* display, const char* videoDriver) {
    unsetenv("WAYLAND_DISPLAY");
    if (display != nullptr) {
        setenv("DISPLAY", display, 1);
    } else {
        unsetenv("DISPLAY");
    }
    if (videoDriver != nullptr) {
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    const pw::WindowClass windowClass{0, &NothingProcedure, pw::GetModuleHandle(), nullptr, nullptr, nullptr,
                                      "NoDisplayTest"};
    if (!pw::RegisterClass(windowClass)) std::_Exit(1);
    const pw::WindowHandle window = pw::CreateWindow(0, "NoDisplayTest", "No display", pw::kWsPopup, 0, 0, 64, 64,
                                                     nullptr, pw::GetModuleHandle());
    std::_Exit(window != nullptr ? kMade : kRefused);
}

struct DisplayCase {
    const char* name;
    const char* display;      // null: unset
    const char* videoDriver;  // null: unset
    int expected;
};

void PrintTo(const DisplayCase& displayCase, std::ostream* out) { *out << displayCase.name; }

// ":59000" has no socket, and its TCP port (65000) has no server either.
const DisplayCase kCases[] = {
    {"NoDisplay", nullptr, nullptr, kRefused},
    {"DisplayWithoutServer", ":59000", nullptr, kRefused},
    {"OffscreenAskedFor", ":59000", "offscreen", kMade},
    {"DummyAskedFor", nullptr, "dummy", kMade},
    {"OffscreenInAList", ":59000", "x11,Offscreen", kMade},
};

class NoDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(NoDisplay, WindowIsMadeOnlyWhereItCanBeSeenOrWasAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DisplayCase& displayCase = GetParam();
    EXPECT_EXIT(MakeWindowAndExit(displayCase.display, displayCase.videoDriver),
                testing::ExitedWithCode(displayCase.expected), "");
}

INSTANTIATE_TEST_SUITE_P(Environments, NoDisplay, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
