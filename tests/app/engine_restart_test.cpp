// Two start-ups in one process: the engine started and shut down as the
// program's spine does it, then started again. What the first start-up
// registered or made (the window class, the window and its thread, the
// Steam manager, the PC mouse) is undone by its shut-down, and the quit its
// close asked for does not end the second, so the second comes up whole,
// with no error box.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "core/system_frame.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/settings/steam_manager.h"
#include "gra/gra_mgr.h"
#include "platform/window/window.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/wait.h"

namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;

namespace {

std::mutex g_BoxLock;
std::vector<std::string> g_Boxes;

int RecordBox(win::WindowHandle, const char* text, const char*, uint32_t) {
    std::lock_guard<std::mutex> guard(g_BoxLock);
    g_Boxes.emplace_back(text);
    return win::kIdOk;
}

std::vector<std::string> TakeBoxes() {
    std::lock_guard<std::mutex> guard(g_BoxLock);
    return std::exchange(g_Boxes, {});
}

class EngineRestart : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
        win::SetMessageBoxHandler(&RecordBox);
        TakeBoxes();
    }
    void TearDown() override { win::SetMessageBoxHandler(nullptr); }

    fixtures::TempFolder mData;
    fixtures::ScopedEnv mDataHome{"XDG_DATA_HOME", mData.path().c_str()};
};

TEST_F(EngineRestart, SecondStartUpAfterAShutDownComesUpWhole) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "start-up " << round);
        // The system object as the entry point makes it: the window class
        // takes the same name in both rounds.
        auto* system = new CWinTargetSystem(win::GetModuleHandle());
        g_WinTargetSystem = system;

        EXPECT_TRUE(EngineInit());
        EXPECT_TRUE(TakeBoxes().empty()) << "the start-up showed an error box";
        ASSERT_NE(g_GraMgr, nullptr);
        EXPECT_EQ(g_GraMgr->state, 1);
        ASSERT_NE(g_GraMgr->swapChain, nullptr);
        const win::WindowHandle window = system->hWnd;
        EXPECT_TRUE(win::IsWindow(window));
        EXPECT_NE(g_SteamManager, nullptr);
        EXPECT_NE(g_PcMouse, nullptr);
        g_GraMgr->present();

        // The shut-down as the spine runs it: the window closed, the engine
        // shut down, the system object destroyed.
        win::PostMessage(window, win::kWmClose, 0, 0);
        EngineTerm();
        EXPECT_EQ(g_GraMgr, nullptr);
        EXPECT_EQ(g_SteamManager, nullptr);
        EXPECT_EQ(g_PcMouse, nullptr);
        delete system;  // joins the window thread
        g_WinTargetSystem = nullptr;
        EXPECT_TRUE(fixtures::WaitUntil([window] { return !win::IsWindow(window); }));
        EXPECT_TRUE(TakeBoxes().empty()) << "the shut-down showed an error box";
    }
    g_QuitRequested.store(false);
}

}  // namespace
