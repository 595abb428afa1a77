#include "core/system_frame.h"

#include "core/memory/delay_delete.h"
#include "core/system/win_target_system.h"
#include "core/task.h"
#include "core/time.h"

std::atomic<bool> g_QuitRequested{false};
std::atomic<bool> g_TerminationRequested{false};
std::atomic<int> g_QuitExitCode{0};
Zant::Core::CDateTime* g_DateTime = nullptr;

namespace Zant::Core {

void RequestQuitOnFailure() {
    g_QuitExitCode.store(kQuitExitFailure);
    g_QuitRequested.store(true);
}

}  // namespace Zant::Core

namespace {

// A termination signal takes the road of a close: the window is told to go as
// the game's own exit does, so that its destruction saves the settings and
// then ends the frame loops. The handler could not do this itself: posting a
// message is no work for a signal handler.
void ForwardTerminationRequest() {
    if (!g_TerminationRequested.exchange(false)) return;
    // A window whose thread has ended takes no message: the frame loops end
    // at once then.
    if (!g_WinTargetSystem || !g_WinTargetSystem->hWnd ||
        !platform::window::PostMessage(g_WinTargetSystem->hWnd, platform::window::kWmDestroy, 0, 0)) {
        g_QuitRequested.store(true);
    }
}

}  // namespace

void UpdateSystemFrame() {
    ForwardTerminationRequest();
    if (g_TaskMgr) g_TaskMgr->update();
    if (g_DelayDeleteMgr) g_DelayDeleteMgr->update();
    if (g_DateTime) GetLocalDateTime(g_DateTime);
}
