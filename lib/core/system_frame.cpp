#include "core/system_frame.h"

#include "core/memory/delay_delete.h"
#include "core/task.h"
#include "core/time.h"

std::atomic<bool> g_QuitRequested{false};
std::atomic<int> g_QuitExitCode{0};
Zant::Core::CDateTime* g_DateTime = nullptr;

namespace Zant::Core {

void RequestQuitOnFailure() {
    g_QuitExitCode.store(kQuitExitFailure);
    g_QuitRequested.store(true);
}

}  // namespace Zant::Core

void UpdateSystemFrame() {
    if (g_TaskMgr) g_TaskMgr->update();
    if (g_DelayDeleteMgr) g_DelayDeleteMgr->update();
    if (g_DateTime) GetLocalDateTime(g_DateTime);
}
