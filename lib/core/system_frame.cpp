#include "core/system_frame.h"

#include "core/memory/delay_delete.h"
#include "core/task.h"
#include "core/time.h"

std::atomic<bool> g_QuitRequested{false};
Zant::Core::CDateTime* g_DateTime = nullptr;

void UpdateSystemFrame() {
    if (g_TaskMgr) g_TaskMgr->update();
    if (g_DelayDeleteMgr) g_DelayDeleteMgr->update();
    if (g_DateTime) GetLocalDateTime(g_DateTime);
}
