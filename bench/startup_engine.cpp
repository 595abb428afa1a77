// The engine's start-up, as the program's entry runs it, up to the first
// frame the device manager shows; writes the moment that present returned
// (steady clock, nanoseconds) to the file its argument names.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "core/sync.h"
#include "gra/gra_mgr.h"
#include "platform/os/process.h"
#include "platform/window/window.h"

using Zant::Core::System::CWinTargetSystem;

namespace {

alignas(CWinTargetSystem) unsigned char g_SystemStorage[sizeof(CWinTargetSystem)];

bool RequestPending() {
    Zant::Core::CScopedLock lock(g_GraMgr->requestLock);
    return g_GraMgr->screenModeRequest.pending || g_GraMgr->targetSizeRequest.pending ||
           g_GraMgr->bufferSizeRequest.pending;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    platform::os::SetDllDirectory("");
    platform::os::CoInitializeMultithreaded();
    g_WinTargetSystem = new (g_SystemStorage) CWinTargetSystem(platform::window::GetModuleHandle());
    g_SingleInstanceMutex = platform::os::CreateInstanceMutex(kSingleInstanceMutexName);
    if (!EngineInit() || !g_GraMgr) return 1;
    // A present with a display request pending applies it instead of
    // showing the frame.
    for (int frame = 0; frame < 10; ++frame) {
        const bool shows = !RequestPending();
        g_GraMgr->present();
        if (shows) break;
    }
    const auto shown = std::chrono::steady_clock::now().time_since_epoch();
    FILE* report = std::fopen(argv[1], "w");
    if (!report) return 1;
    std::fprintf(report, "%lld\n", static_cast<long long>(std::chrono::nanoseconds(shown).count()));
    std::fclose(report);
    // Shutting down is not part of the start-up.
    std::_Exit(0);
}
