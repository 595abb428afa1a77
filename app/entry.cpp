#include "app/entry.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/lifecycle_trace.h"
#include "core/crash.h"
#include "core/job.h"
#include "core/memory/async_memory.h"
#include "core/memory/delay_delete.h"
#include "core/memory/heap.h"
#include "core/mtx/mathutl.h"
#include "core/system_frame.h"
#include "core/system/win_target_system.h"
#include "core/task.h"
#include "core/time.h"
#include "file/cmp_buffer.h"
#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "game/add/pc/game_main.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/settings/steam_manager.h"
#include "gra/gra_init.h"
#include "gramovie/movie.h"
#include "input/input.h"
#include "lumet/lumet.h"
#include "platform/os/process.h"
#include "platform/os/signal.h"
#include "platform/window/graphics_driver.h"
#include "sound/sound.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"

using Zant::Core::TraceLifecycle;
using Zant::Core::System::CWinTargetSystem;

platform::os::Handle g_SingleInstanceMutex = nullptr;

namespace {

constexpr uint32_t kLcidJapanese = 1041;

// The system object lives in static storage and is constructed in place by
// the entry point, so that it exists before and after every engine heap user.
alignas(CWinTargetSystem) unsigned char g_WinTargetSystemStorage[sizeof(CWinTargetSystem)];

// A quit that did not come through the window (a termination signal, a
// failed start-up) leaves the window thread waiting for its next message:
// close the window as the player would, so that the thread ends and can be
// joined. A window whose thread has ended already takes no message.
void CloseGameWindow() {
    if (g_WinTargetSystem->hWnd) {
        platform::window::PostMessage(g_WinTargetSystem->hWnd, platform::window::kWmClose, 0, 0);
    }
}

// ZANT_SAVE_UTILITY_LIST_JOB=<base name>: a list save on that base name
// starts with the engine and waits for a choice that nobody makes, so that
// the end-to-end runs can close the program in the middle of a job.
void StartRequestedSaveUtilityJob() {
    const char* baseName = std::getenv("ZANT_SAVE_UTILITY_LIST_JOB");
    if (!baseName || !g_SaveUtil) return;
    Zant::SysUtil::stcSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.kind = Zant::SysUtil::kSaveKindSave;
    request.mode = Zant::SysUtil::kSaveModeList;
    std::snprintf(request.name, sizeof request.name, "%s", baseName);
    if (g_SaveUtil->startRequest(request)) TraceLifecycle("EngineInit: save utility list job started");
}

}  // namespace

int WinMain(platform::window::InstanceHandle instance, platform::window::InstanceHandle, const char*, int) {
    platform::os::SetDllDirectory("");
    platform::crash::SetUnhandledExceptionFilter(CrashFilter);
    // A termination signal asks the program to close its window as the
    // player does (the frame step passes it on), so that the settings are
    // saved and the shut-down below still runs.
    platform::os::RouteTerminationSignals(&g_TerminationRequested);
    // A file-size limit makes a write fail (and the save report it) instead
    // of ending the program in the middle of its shut-down.
    platform::os::IgnoreFileSizeLimitSignal();
    platform::os::CoInitializeMultithreaded();
    g_WinTargetSystem = new (g_WinTargetSystemStorage) CWinTargetSystem(instance);
    TraceLifecycle("system object constructed");

    // A start refused because another copy runs is a failed start.
    if (AppMain() == -1) g_QuitExitCode.store(kQuitExitFailure);

    g_WinTargetSystem->~CWinTargetSystem();
    g_WinTargetSystem = nullptr;
    TraceLifecycle("system object destroyed");
    void* smallBase = MemGetSmallHeapBase();
    void* mainBase = MemGetMainHeapBase();
    MemTermHeaps();
    MemReleaseRegion(smallBase);
    MemReleaseRegion(mainBase);
    TraceLifecycle("heaps left mapped for the exit handlers");
    platform::os::CoUninitialize();
    return g_QuitExitCode.load();
}

int AppMain() {
    g_SingleInstanceMutex = platform::os::CreateInstanceMutex(kSingleInstanceMutexName);
    if (g_SingleInstanceMutex == nullptr) {
        std::fprintf(stderr, "The single-instance lock cannot be had (error %u): a second copy would not be noticed.\n",
                     platform::os::GetLastError());
    }
    if (platform::os::GetLastError() == platform::os::kErrorAlreadyExists) {
        const char* text = platform::os::GetUserDefaultLCID() == kLcidJapanese ? "ゲームは既に起動しています。"
                                                                               : "Game is already running.";
        platform::window::MessageBox(nullptr, text, "Error", platform::window::kMbIconInformation);
        TraceLifecycle("already running");
        return -1;
    }

    if (EngineInit()) {
        do {
            gGameMain();
        } while (!g_QuitRequested.load());
    } else {
        // The box has told the player why; with nothing to draw on, the
        // program ends instead of running on unseen.
        TraceLifecycle("start-up failed: no frame runs");
        Zant::Core::RequestQuitOnFailure();
    }
    CloseGameWindow();
    EngineTerm();

    if (g_SingleInstanceMutex) {
        platform::os::CloseHandle(g_SingleInstanceMutex);
        g_SingleInstanceMutex = nullptr;
    }
    return 0;
}

bool EngineInit() {
    // A start-up after a shut-down in the same process begins with no quit
    // requested: the earlier run's close asked for one, and a window thread
    // that finds it set ends at once, taking the new window with it.
    g_QuitRequested.store(false);
    // The graphics driver loads while the components before the graphics
    // start; the window made by the graphics start-up waits for it.
    platform::window::PrepareGraphicsDriver();
    TraceLifecycle("EngineInit: Steam manager");
    g_SteamManager = new clsSteamManager();

    TraceLifecycle("EngineInit: InitSystem");
    InitSystem(nullptr);

    TraceLifecycle("EngineInit: InitFile");
    FileInitParams fileParams{};
    fileParams.handleCount = 2048;
    fileParams.createManager = 1;
    fileParams.workerThreadCount = 4;
    fileParams.packDevice = 1;
    fileParams.unused = nullptr;
    InitFile(&fileParams);

    TraceLifecycle("EngineInit: InitSound");
    SoundInitParams soundParams;
    InitSoundParams(&soundParams);
    soundParams.poolSize[0] = 96;
    soundParams.poolSize[1] = 1024;
    soundParams.poolSize[2] = 4;
    InitSound(&soundParams);

    TraceLifecycle("EngineInit: InitGra");
    bool graphicsStarted = false;
    {
        GraInitParams graParams;
        MakeEngineGraInitParams(&graParams);
        graphicsStarted = InitGra(&graParams) == 0;
    }

    TraceLifecycle("EngineInit: InitSysUtil");
    const Zant::SysUtil::stcSysUtilParam sysUtilParams = SysUtilDefaultParams();
    InitSysUtil(&sysUtilParams);
    StartRequestedSaveUtilityJob();

    TraceLifecycle("EngineInit: InitLumet");
    LumetInitParams lumetParams;
    InitLumetParams(&lumetParams);
    InitLumet(&lumetParams);

    TraceLifecycle("EngineInit: SetImeMode");
    Zant::Core::System::SetImeMode(g_WinTargetSystem, g_WinTargetSystem->hWnd, 0);

    TraceLifecycle("EngineInit: InitInput");
    InputInitParams inputParams{g_WinTargetSystem->hInstance, g_WinTargetSystem->hWnd};
    InitInput(&inputParams);

    TraceLifecycle("EngineInit: InitGraUtil");
    InitGraUtil();
    TraceLifecycle("EngineInit: InitMovie");
    InitMovie();

    TraceLifecycle("EngineInit: setUserFolder");
    const uint64_t userNumber = static_cast<uint32_t>(g_SteamManager ? g_SteamManager->userAccountId : 0);
    if (!g_WinTargetSystem->setUserFolder(kCompanyName, kProductTitle, userNumber)) {
        Zant::Core::System::ReportUserFolderFallback(*g_WinTargetSystem);
    }
    // The Steam start-up: the local stand-in keeps its file in the user folder.
    if (g_SteamManager) g_SteamManager->startup();

    TraceLifecycle("EngineInit: PC mouse");
    g_PcMouse = new clsPcMouse();
    if (g_PcMouse) g_PcMouse->mInit(g_WinTargetSystem->hWnd);
    return graphicsStarted;
}

void MakeEngineGraInitParams(GraInitParams* params) {
    InitGraParams(params);
    params->staticRegionSize = 1024;
    params->dynamicRegionSize = 128;
    params->generalArenaSize = 8;
    params->recordArenaSize = 8;
    params->renderWidth = 1280;
    params->renderHeight = 720;
    params->iconResource = 101;
    params->cursorResource = 102;
    params->title = kProductTitle;
    params->resizeHandling = 1;
    params->windowFlag = 0;
}

void EngineTerm() {
    // First, while the file system still runs: a save job still at work
    // ends (a list job's wait as a cancel) and its worker is joined.
    TraceLifecycle("EngineTerm: TermSysUtil");
    TermSysUtil();
    TraceLifecycle("EngineTerm: TermGraUtil");
    TermGraUtil();
    TraceLifecycle("EngineTerm: TermLumet");
    TermLumet();
    TraceLifecycle("EngineTerm: TermMovie");
    TermMovie();
    TraceLifecycle("EngineTerm: TermInput");
    TermInput();
    TraceLifecycle("EngineTerm: TermGra");
    TermGra();
    TraceLifecycle("EngineTerm: TermSound");
    TermSound();
    TraceLifecycle("EngineTerm: TermFile");
    TermFile();
    // What EngineInit made for the game goes too, so that a later start-up in
    // the same process makes them anew instead of leaving these behind.
    delete g_PcMouse;
    g_PcMouse = nullptr;
    delete g_SteamManager;
    g_SteamManager = nullptr;
    TraceLifecycle("EngineTerm: TermSystem");
    TermSystem();
}

int InitSystem(void*) {
    Zant::Core::InitSinCosTables();
    Zant::Core::InitIdentityMatrix();
    Zant::Core::InitIdentityQuaternion();
    g_AsyncMemory = new Zant::Core::Memory::CAsyncMemoryThread();
    StartVirtualVBlank();

    // The task manager and the job-worker pool start from zero-filled storage
    // (CZeroFillNew clears it before the constructor runs).
    g_TaskMgr = new Zant::Core::CTaskMgr();
    g_SystemJobWorker = new Zant::Core::CJobWorker(g_WorkerThreadCount, "SystemJobWorkerThread");
    g_DelayDeleteMgr = new Zant::Core::Memory::CDelayDeleteMgr();
    g_DateTime = new Zant::Core::CDateTime;
    LoadLz4Library();  // a missing library only leaves the lz4 layers unavailable
    return 0;
}

void* TermSystem() {
    FreeLz4Library();
    if (g_SystemJobWorker) {
        delete g_SystemJobWorker;
        g_SystemJobWorker = nullptr;
    }
    if (g_TaskMgr) {
        delete g_TaskMgr;
        g_TaskMgr = nullptr;
    }
    if (g_DateTime) {
        delete g_DateTime;
        g_DateTime = nullptr;
    }
    StopVirtualVBlank();
    if (g_DelayDeleteMgr) {
        g_DelayDeleteMgr->flush();
        delete g_DelayDeleteMgr;
        g_DelayDeleteMgr = nullptr;
    }
    if (g_AsyncMemory) {
        g_AsyncMemory->shutdown();
        delete g_AsyncMemory;
        g_AsyncMemory = nullptr;
    }
    return nullptr;
}

const char* GetBuildDate() { return "Aug 18 2020"; }
const char* GetBuildTime() { return "17:17:41"; }
const char* GetBuildProductName() { return kProductTitle; }
const char* GetBuildTag() { return ""; }
