/*
 * Owns the global objects of the system-utility layer: start-up makes them from one parameter
 * record, the frame step updates three of them, and shut-down deletes them all and clears their
 * pointers. g_SaveUtil doubles as the sign that the layer is up, so a second start-up ends the
 * first. While the layer is up, a check on the save job stays registered as background work.
 */
#include "sysutil/sysutil.h"

#include "core/background_work.h"
#include "core/memory/heap.h"
#include "sysutil/np_trophy.h"
#include "sysutil/save_util.h"

using namespace Zant::SysUtil;

CSaveUtil* g_SaveUtil = nullptr;
CNpTrophy* g_NpTrophy = nullptr;
CWebBrowse* g_WebBrowse = nullptr;
stcSysUtilStub* g_SysUtilStubA = nullptr;
stcSysUtilStub* g_SysUtilStubB = nullptr;
CSysUtilBufferHolder* g_SysUtilBufferHolder = nullptr;

namespace {

// Deleting null does nothing, so a shut-down that is repeated, or comes before any start-up,
// deletes nothing.
template <class T>
void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

// A save utility job works beside the frames, except while a list job
// waits for the user's choice (which the frames give it).
bool SaveJobInFlight() { return g_SaveUtil && g_SaveUtil->isJobRunning() && !g_SaveUtil->isWaiting(); }

}  // namespace

CSysUtilBufferHolder::~CSysUtilBufferHolder() { MemFree(buffer); }

stcSysUtilParam SysUtilDefaultParams() { return {128, "TEST12345", "58203917462851930472615839204716", 128}; }

int InitSysUtil(const stcSysUtilParam* params) {
    const stcSysUtilParam chosen = params ? *params : SysUtilDefaultParams();
    // A second start-up replaces the first one's objects.
    if (g_SaveUtil) TermSysUtil();
    g_SysUtilStubA = new stcSysUtilStub();
    g_SysUtilBufferHolder = new CSysUtilBufferHolder();
    if (g_SysUtilBufferHolder) g_SysUtilBufferHolder->setUp(CSysUtilBufferHolder::kSetUpSize);
    g_NpTrophy = new CNpTrophy(chosen.queueSize);
    g_SysUtilStubB = new stcSysUtilStub();
    g_WebBrowse = new CWebBrowse();
    g_SaveUtil = new CSaveUtil(chosen.titleId, chosen.slotCount);
    Zant::Core::RegisterBackgroundWork(&SaveJobInFlight);
    return 0;
}

int UpdateSysUtil() {
    if (g_NpTrophy) g_NpTrophy->update();
    if (g_SaveUtil) g_SaveUtil->update();
    if (g_WebBrowse) g_WebBrowse->update();
    return 0;
}

int TermSysUtil() {
    // The check reads g_SaveUtil, which is cleared only after its delete returns, so the check is
    // withdrawn first.
    Zant::Core::UnregisterBackgroundWork(&SaveJobInFlight);
    DeleteAndClear(g_SaveUtil);
    DeleteAndClear(g_SysUtilStubB);
    DeleteAndClear(g_NpTrophy);
    DeleteAndClear(g_SysUtilBufferHolder);
    DeleteAndClear(g_SysUtilStubA);
    DeleteAndClear(g_WebBrowse);
    return 0;
}
