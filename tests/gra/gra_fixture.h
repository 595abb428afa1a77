#pragma once
// Starts the graphics as the engine start-up does: the system object (no
// window yet), then InitGraParams and InitGra with the engine's values, which
// open the game window on its own thread and the device on this one. Every
// message box is recorded instead of shown.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/delay_delete.h"
#include "core/system/win_target_system.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "platform/gpu/gpu.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/wait.h"

namespace gra_test {

using fixtures::ScopedEnv;
using fixtures::WaitUntil;

struct ShownBox {
    std::string text;
    std::string caption;
    uint32_t flags;
};

// The boxes shown since the last take.
std::vector<ShownBox> TakeShownBoxes();

// The graphics parameters that EngineInit passes.
GraInitParams EngineGraParams();

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // InitGra with the engine's values; succeeds when the device manager is
    // up, else tells the boxes shown.
    testing::AssertionResult startGraphics();
    testing::AssertionResult startGraphics(const GraInitParams& params);
    // Clears the main colour target to (b, g, r, a) bytes and presents.
    void presentColor(uint8_t blue, uint8_t green, uint8_t red);
    // Presents until no display request is pending (the start-up posts two).
    void settle();
    // The window's last presented frame: its size and the pixel at (x, y) as
    // B8G8R8A8 bytes packed little-endian (0xAARRGGBB).
    struct Presented {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> pixels;
        uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
    };
    Presented readPresented();
    bool requestPending();
    // Posts a private size message to the window and waits for the hook to
    // record it.
    void postAndWait(uint32_t message, uintptr_t wParam, uint32_t width, uint32_t height);
    uint32_t clientWidth();
    uint32_t clientHeight();

    Zant::Core::System::CWinTargetSystem* system = nullptr;
    ScopedEnv mNoStderrBoxes{"ZANT_MESSAGEBOX", nullptr};
    ScopedEnv mEnglish{"LC_ALL", "C"};
    bool mOwnsDelayDelete = false;
};

}  // namespace gra_test
