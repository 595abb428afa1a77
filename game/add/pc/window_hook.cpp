#include "game/add/pc/window_hook.h"

#include <atomic>
#include <cstdlib>

#include "core/sync.h"
#include "core/system_frame.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/settings/anti_alias.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/task.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "platform/os/process.h"
#include "platform/os/thread.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

using Zant::Core::System::CWinTargetSystem;
using Zant::Core::System::DisplayModeSize;
namespace win = platform::window;

namespace {

// The style a client rectangle is grown by to the window placed around it:
// the pop-up and overlapped-window bits.
constexpr uint32_t kPlacedWindowStyle = win::kWsPopup | win::kWsOverlappedWindow;

constexpr uint32_t kMsgWindowChanged = 0x8100;
constexpr uintptr_t kVkF4 = 0x73;
constexpr int32_t kCountdownStart = 30;
constexpr int32_t kCountdownSlots = 16;

stcViewportRect g_CurrentViewport{};
// The pending record, its flags and its number are written (window thread)
// and copied (main thread) under the lock. Each change takes the next
// number; the main thread clears the pending flag only when no change came
// in while it applied the one it copied.
constinit Zant::Core::CSpinLock g_PendingLock;
stcViewportRect g_PendingViewport{};
stcClientSize g_ClientSize{};
uint32_t g_PendingSequence = 0;
std::atomic<uint8_t> g_ViewportPending{0};
std::atomic<uint8_t> g_UpdateMouseAndWindow{0};
std::atomic<uint8_t> g_ClearSplitSize{0};
std::atomic<int32_t> g_PostedChanges{0};
std::atomic<uint8_t> g_SizingInProgress{0};
std::atomic<uint8_t> g_Closing{0};
std::atomic<uint8_t> g_AltF4{0};
uint8_t g_ExclusiveFullScreenAllowed = 1;

// Countdowns started by changes posted on the window thread; the main thread
// runs them once a frame.
std::atomic<int32_t> g_CountdownsToStart{0};
int32_t g_Countdowns[kCountdownSlots];
bool g_CountdownActive[kCountdownSlots];

// The system save hand-over between the window thread and the main loop.
std::atomic<SystemSaveWriter> g_SystemSaveWriter{nullptr};
std::atomic<bool> g_SystemOptionsLoaded{false};
std::atomic<uint8_t> g_SaveRequested{0};
std::atomic<uint8_t> g_SaveAnswered{0};
// Taken by whichever thread writes the close's settings and bindings, once.
std::atomic<uint8_t> g_SettingsClaimed{0};
std::atomic<uint32_t> g_MainLoopServices{0};
std::atomic<uint32_t> g_SaveWaitLimit{5000};

struct ExitTexts {
    const char* caption;
    const char* question;
};
constexpr ExitTexts kExitTexts[6] = {
    {"Exit Game", "Do you wish to exit the game?"},
    {"ゲーム終了", "ゲームを終了しますか？"},
    {"Quitter le jeu", "Souhaitez-vous quitter le jeu ?"},
    {"게임 종료", "정말로 게임을 종료하시겠습니까?"},
    {"結束遊戲", "是否要結束遊戲？"},
    {"结束游戏", "是否要结束游戏？"},
};

bool IsLoadingTask(int32_t task) { return task == TASK_STARTUP_LOAD || task == TASK_TITLE_RELOAD; }

bool DisplayRequestPending() {
    // Under the request lock: the window thread records the requests.
    return g_GraMgr && g_GraMgr->anyRequestPending();
}

// One frame of every running countdown: idle frames of the graphics manager
// count down; the 32nd gives back one posted change.
void RunCountdowns() {
    for (int32_t started = g_CountdownsToStart.exchange(0); started > 0; --started) {
        bool placed = false;
        for (int32_t i = 0; i < kCountdownSlots && !placed; ++i) {
            if (g_CountdownActive[i]) continue;
            g_CountdownActive[i] = true;
            g_Countdowns[i] = kCountdownStart;
            placed = true;
        }
        // Without a free slot the change is given back at once rather than
        // left outstanding for ever.
        if (!placed) g_PostedChanges.fetch_sub(1);
    }
    if (DisplayRequestPending()) return;
    for (int32_t i = 0; i < kCountdownSlots; ++i) {
        if (!g_CountdownActive[i]) continue;
        if (g_Countdowns[i]-- < 0) {
            g_PostedChanges.fetch_sub(1);
            g_CountdownActive[i] = false;
        }
    }
}

CWinTargetSystem::EWinWmdCallbackReturn WindowChangeHook(void*, win::WindowHandle, uint32_t message, uintptr_t,
                                                         intptr_t, intptr_t&) {
    if (message == kMsgWindowChanged) g_PostedChanges.fetch_sub(1);
    return CWinTargetSystem::NotHandled;
}

bool IsMaximised() { return g_WinTargetSystem && g_WinTargetSystem->showState == 1; }
bool IsMinimised() { return g_WinTargetSystem && g_WinTargetSystem->showState == 2; }

int32_t HandleSize(win::WindowHandle window, uintptr_t wParam) {
    const int32_t handled = gOnWindowResize(window, wParam);
    if (handled == 1 && g_ConfigManager && g_ConfigManager->mTrackWindowSize) {
        stcViewportRect pending;
        {
            Zant::Core::CSpinLockGuard guard(g_PendingLock);
            pending = g_PendingViewport;
        }
        g_ConfigManager->mSetResolution(pending.mRight - pending.mLeft, pending.mBottom - pending.mTop);
    }
    return handled;
}

// The centring hook of the exit box, installed on the window thread for the
// one box.
std::atomic<win::HookHandle> g_CenterHook{nullptr};

// Asks through the exit box; true when the game is to close. A close that
// follows a quit already under way (a failed start-up, the program ending)
// asks nothing: no answer could keep the game running.
bool ConfirmClose(win::WindowHandle window) {
    if (g_QuitRequested.load() || g_AltF4.load() || g_WinTargetSystem->windowMode == 2) return true;
    if (IsMinimised()) win::ShowWindow(window, win::kSwRestore);
    const int32_t language = gExitDialogLanguage();
    g_CenterHook.store(win::SetWindowsHookEx(win::kWhCbt, &gCenterMessageBoxHook, nullptr, 0));
    const int answer = win::MessageBox(g_WinTargetSystem->hWnd, kExitTexts[language].question,
                                       kExitTexts[language].caption,
                                       win::kMbOkCancel | win::kMbIconInformation | win::kMbTopmost);
    // A box that never came up (written to standard error) leaves the hook
    // in place; it must not catch the thread's next box.
    if (win::HookHandle left = g_CenterHook.exchange(nullptr)) win::UnhookWindowsHookEx(left);
    return answer == win::kIdOk;
}

// The close's settings and key bindings, written once by the thread that
// claims them.
void WriteSettingsOnce() {
    if (g_SettingsClaimed.exchange(1) != 0 || !g_ConfigManager) return;
    g_ConfigManager->mWriteConfigIni();
    g_ConfigManager->mWriteKeySettings();
}

// The settings and the system save are the main loop's to write: the
// settings manager and the game work belong to the main thread, which may be
// changing an option as the window closes. The main loop writes the settings
// at its next pass and the save once the loading tasks have ended. When the
// main loop stops answering (it has ended, or waits on this thread), the
// settings are written from here if it had not got to them, and the save is
// left out. Before the main loop serves requests (no writer yet) the
// settings are written from here at once.
void RequestSystemSave() {
    g_SettingsClaimed.store(0);
    if (!g_SystemSaveWriter.load()) {
        WriteSettingsOnce();
        return;
    }
    g_SaveAnswered.store(0);
    g_SaveRequested.store(1, std::memory_order_release);
    uint32_t lastSeen = g_MainLoopServices.load();
    uint32_t idleMs = 0;
    while (!g_SaveAnswered.load(std::memory_order_acquire)) {
        platform::os::Sleep(1);
        const uint32_t seen = g_MainLoopServices.load();
        if (seen != lastSeen) {
            lastSeen = seen;
            idleMs = 0;
        } else if (++idleMs >= g_SaveWaitLimit.load()) {
            break;
        }
    }
    g_SaveRequested.store(0);
    WriteSettingsOnce();
}

void HandleDestroy(win::WindowHandle window) {
    // From here the main thread must not wait on this thread (a window resize
    // would), since this thread may wait on it for the system save.
    g_Closing.store(1);
    if (g_ConfigManager) {
        g_ConfigManager->mMaximized = IsMaximised() ? 1 : 0;
        if (g_ConfigManager->mMaximized) win::ShowWindow(window, win::kSwRestore);
    }
    RequestSystemSave();
}

}  // namespace

intptr_t gCenterMessageBoxHook(int code, uintptr_t wParam, intptr_t) {
    if (code != win::kHcbtActivate) return 0;
    if (win::HookHandle self = g_CenterHook.exchange(nullptr)) win::UnhookWindowsHookEx(self);
    const auto box = reinterpret_cast<win::WindowHandle>(wParam);
    win::Rect b{}, parent{};
    if (!g_WinTargetSystem || !win::GetWindowRect(box, &b) || !win::GetWindowRect(g_WinTargetSystem->hWnd, &parent))
        return 0;
    const int32_t x = (b.left + parent.left + parent.right - b.right) >> 1;
    const int32_t y = (b.top + parent.top + parent.bottom - b.bottom) >> 1;
    win::SetWindowPos(box, nullptr, x, y, 0, 0, win::kSwpNoSize | win::kSwpNoZOrder | win::kSwpNoActivate);
    return 0;
}

stcViewportRect gComputeViewport(int32_t w, int32_t h) {
    const int64_t d = static_cast<int64_t>(h) * 16 - static_cast<int64_t>(w) * 9;
    if (std::llabs(d) < 26) return {0, 0, w, h};
    if (d < 0) {
        const int32_t vw = static_cast<int32_t>(static_cast<int64_t>(h) * 16 / 9);
        const int32_t left = (w - vw) / 2;
        return {left, 0, left + vw, h};
    }
    const int32_t vh = static_cast<int32_t>(static_cast<int64_t>(w) * 9 / 16);
    const int32_t top = (h - vh) / 2;
    return {0, top, w, top + vh};
}

void gSetViewportForClient(int32_t width, int32_t height, uint8_t updateMouseAndWindow, uint8_t clearSplitSize) {
    {
        Zant::Core::CSpinLockGuard guard(g_PendingLock);
        g_PendingViewport = gComputeViewport(width, height);
        g_ClientSize = {width, height};
        if (updateMouseAndWindow) g_UpdateMouseAndWindow.store(1);
        if (clearSplitSize) g_ClearSplitSize.store(1);
        ++g_PendingSequence;
        g_ViewportPending.store(1, std::memory_order_release);
    }
    if (tovGetRenderer() && g_WinTargetSystem) {
        g_PostedChanges.fetch_add(2);
        win::PostMessage(g_WinTargetSystem->hWnd, kMsgWindowChanged, 0, 0);
        g_CountdownsToStart.fetch_add(1);
    }
}

int32_t gOnWindowResize(win::WindowHandle window, uintptr_t wParam) {
    // Called on the window thread: the graphics may be going meanwhile.
    const Zant::Gra::CGraWindowThreadAccess graphics;
    if (!graphics || !g_WinTargetSystem || !g_GraMgr) return 0;
    if (wParam == win::kSizeMinimized || g_SizingInProgress.load() || g_GraMgr->busy.load()) return 0;
    if (window != g_WinTargetSystem->hWnd || !g_GraMgr->device) return 0;
    win::Rect client{};
    if (!win::GetClientRect(window, &client)) return 0;
    int32_t w = client.right - client.left;
    int32_t h = client.bottom - client.top;
    if (g_WinTargetSystem->windowMode == 0 && !IsMaximised() && !IsMinimised()) {
        h = w * 9 / 16 > 360 ? w * 9 / 16 : 360;
        if (w < 640) w = 640;
    } else if (g_WinTargetSystem->windowMode == 1) {
        uint32_t modeW = 0, modeH = 0;
        if (g_WinTargetSystem->findDisplayMode(modeW, modeH, static_cast<uint32_t>(w),
                                               static_cast<uint32_t>(w * 9 / 16))) {
            w = static_cast<int32_t>(modeW);
            h = static_cast<int32_t>(modeH);
        }
    }
    gSetViewportForClient(w, h, 1, 0);
    return 1;
}

void gApplyPendingViewport() {
    RunCountdowns();
    if (!g_ViewportPending.load(std::memory_order_acquire)) return;
    // A close in progress keeps the window as it is: resizing it would wait
    // on the window thread, which may be waiting on this one.
    if (g_Closing.load()) return;
    stcClientSize clientSize;
    uint32_t sequence;
    bool clearSplitSize;
    bool updateMouseAndWindow;
    {
        Zant::Core::CSpinLockGuard guard(g_PendingLock);
        g_CurrentViewport = g_PendingViewport;
        clientSize = g_ClientSize;
        sequence = g_PendingSequence;
        clearSplitSize = g_ClearSplitSize.exchange(0) != 0;
        updateMouseAndWindow = g_UpdateMouseAndWindow.exchange(0) != 0;
    }
    const bool splitSize = gGetOption(3) == 1;
    if (clearSplitSize && g_WinTargetSystem) g_WinTargetSystem->fixedBufferSize = false;
    if (updateMouseAndWindow) {
        const stcViewportRect& v = g_CurrentViewport;
        if (g_PcMouse) g_PcMouse->mSetViewport(v.mLeft, v.mTop, v.mRight - v.mLeft, v.mBottom - v.mTop);
        if (g_WinTargetSystem && g_WinTargetSystem->hWnd)
            g_WinTargetSystem->setWindowSize(static_cast<uint32_t>(clientSize.mWidth),
                                             static_cast<uint32_t>(clientSize.mHeight));
    }
    // The renderer's viewport size: the presentation layer draws the picture
    // (and anti-aliases it) at the size it is shown at, not at the engine's
    // render size stretched into the window afterwards.
    const stcViewportRect& shown = g_CurrentViewport;
    const int32_t shownWidth = shown.mRight - shown.mLeft, shownHeight = shown.mBottom - shown.mTop;
    if (g_RenderContext && g_RenderContext->mainColorTarget &&
        (static_cast<uint32_t>(shownWidth) != g_RenderContext->mainColorTarget->width ||
         static_cast<uint32_t>(shownHeight) != g_RenderContext->mainColorTarget->height)) {
        tovResizeRenderTargets(shownWidth, shownHeight);
    }
    if (g_WinTargetSystem) g_WinTargetSystem->fixedBufferSize = splitSize;
    // A change written meanwhile stays pending for the next frame end.
    Zant::Core::CSpinLockGuard guard(g_PendingLock);
    if (g_PendingSequence == sequence) g_ViewportPending.store(0, std::memory_order_release);
}

CWinTargetSystem::EWinWmdCallbackReturn gWindowMessageHook(void*, win::WindowHandle window, uint32_t message,
                                                           uintptr_t wParam, intptr_t, intptr_t& result) {
    result = 0;
    switch (message) {
    case win::kWmSize:
        result = HandleSize(window, wParam);
        return result ? CWinTargetSystem::Handled : CWinTargetSystem::NotHandled;
    case win::kWmActivate:
        if ((wParam & 0xFFFF) != 0 && !g_Closing.load()) gOnWindowResize(window, 0);
        return CWinTargetSystem::NotHandled;
    case 0x0231:  // WM_ENTERSIZEMOVE
        g_SizingInProgress.store(1);
        return CWinTargetSystem::NotHandled;
    case 0x0232:  // WM_EXITSIZEMOVE
        g_SizingInProgress.store(0);
        if (g_WinTargetSystem) g_WinTargetSystem->clampToWorkArea();
        result = HandleSize(window, 0);
        return result ? CWinTargetSystem::Handled : CWinTargetSystem::NotHandled;
    case win::kWmSysKeyDown:
        if (wParam == kVkF4) g_AltF4.store(1);
        return CWinTargetSystem::NotHandled;
    case win::kWmClose:
        if (!g_WinTargetSystem) return CWinTargetSystem::NotHandled;
        g_Closing.store(1);
        if (!ConfirmClose(window)) {
            g_Closing.store(0);
            result = 1;
            return CWinTargetSystem::Handled;
        }
        win::PostMessage(g_WinTargetSystem->hWnd, win::kWmDestroy, 0, 0);
        g_AltF4.store(0);
        result = 1;
        return CWinTargetSystem::Handled;
    case win::kWmDestroy:
        HandleDestroy(window);
        return CWinTargetSystem::NotHandled;
    default:
        return CWinTargetSystem::NotHandled;
    }
}

void gInstallWindowChangeHook() {
    if (g_WinTargetSystem) g_WinTargetSystem->addMessageHook({&WindowChangeHook, nullptr});
    if (g_GraMgr) g_GraMgr->pacingEnabled = 1;
}

void gApplyWindowMode() {
    int32_t mode = gGetOption(4);
    if (mode == 1 && !g_ExclusiveFullScreenAllowed) mode = 2;
    if (!g_WinTargetSystem) return;
    g_WinTargetSystem->windowMode = mode;
    g_WinTargetSystem->applyWindowRect();
}

void gPlaceWindowFromConfig() {
    clsConfigManager* config = g_ConfigManager;
    CWinTargetSystem* system = g_WinTargetSystem;
    if (!config || !system) return;
    const int32_t x = config->mWindowX, y = config->mWindowY;
    const int32_t width = config->mWindowWidth, height = config->mWindowHeight;

    // The window whose client area is the configured one, at the configured
    // place; the system object records the monitor it lies on and takes the
    // configured resolution as its full-screen one.
    win::Rect outer{x, y, x + width, y + height};
    win::AdjustWindowRect(&outer, kPlacedWindowStyle, false);
    const int32_t outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    system->updateMonitorFromRect(win::Rect{x, y, x + outerWidth, y + outerHeight});
    system->requestedWidth = config->mResolutionWidth;
    system->requestedHeight = config->mResolutionHeight;
    if (system->hWnd) win::MoveWindow(system->hWnd, x, y, outerWidth, outerHeight, true);

    switch (config->mWindowMode) {
    case 0:
        if (config->mMaximized) {
            if (system->hWnd) win::ShowWindow(system->hWnd, win::kSwMaximize);
        } else {
            gSetViewportForClient(width, height, 1, 0);
        }
        break;
    case 1:
    case 2: {
        // A resolution the display does not offer gives way to the last mode
        // it lists.
        bool offered = false;
        DisplayModeSize last{};
        {
            Zant::Core::CScopedLock lock(system->displayModeLock);
            for (const DisplayModeSize& mode : system->displayModes) {
                offered = offered || (int64_t{mode.width} == config->mResolutionWidth &&
                                      int64_t{mode.height} == config->mResolutionHeight);
            }
            if (!system->displayModes.empty()) last = system->displayModes.back();
        }
        if (!offered && last.width != 0 && last.height != 0) {
            config->mResolutionWidth = static_cast<int32_t>(last.width);
            config->mResolutionHeight = static_cast<int32_t>(last.height);
            system->requestedWidth = config->mResolutionWidth;
            system->requestedHeight = config->mResolutionHeight;
        }
        gApplyWindowMode();
        gSetViewportForClient(config->mResolutionWidth, config->mResolutionHeight, 1, 0);
        break;
    }
    default:
        break;
    }
    gSetAntiAlias(config->mAA);
}

void gSetExclusiveFullScreenAllowed(uint8_t allowed) { g_ExclusiveFullScreenAllowed = allowed; }

stcViewportRect gGetViewport() { return g_CurrentViewport; }
stcClientSize gGetClientSize() {
    Zant::Core::CSpinLockGuard guard(g_PendingLock);
    return g_ClientSize;
}
bool gIsWindowChangePending() { return g_PostedChanges.load() != 0 || g_ViewportPending.load() != 0; }

int32_t gExitDialogLanguageFor(uint32_t localeId) {
    switch (localeId) {
    case 1041: return 1;
    case 1036: case 2060: case 4108: case 5132: case 6156: return 2;
    case 1042: return 3;
    case 1028: case 3076: case 4100: case 5124: return 4;
    case 2052: return 5;
    default: return 0;
    }
}
int32_t gExitDialogLanguage() { return gExitDialogLanguageFor(platform::os::GetUserDefaultLCID()); }
const char* gExitDialogCaption(int32_t language) { return kExitTexts[language >= 0 && language < 6 ? language : 0].caption; }
const char* gExitDialogQuestion(int32_t language) {
    return kExitTexts[language >= 0 && language < 6 ? language : 0].question;
}

void gSetSystemSaveWriter(SystemSaveWriter writer) { g_SystemSaveWriter.store(writer); }
void gSetSystemOptionsLoaded(bool loaded) { g_SystemOptionsLoaded.store(loaded); }
void gSetSystemSaveWaitLimit(uint32_t milliseconds) { g_SaveWaitLimit.store(milliseconds); }

void gServiceSystemSaveRequest() {
    g_MainLoopServices.fetch_add(1);
    if (!g_SaveRequested.load(std::memory_order_acquire) || g_SaveAnswered.load()) return;
    // The settings first, as the close has them: before the wait below.
    WriteSettingsOnce();
    if (IsLoadingTask(gGetCurrentTaskId())) return;
    // Options that were never loaded are the defaults: writing them would
    // overwrite the player's saved ones.
    const SystemSaveWriter writer = g_SystemSaveWriter.load();
    if (writer && g_SystemOptionsLoaded.load()) writer(&g_SystemSaveData);
    g_SaveAnswered.store(1, std::memory_order_release);
}

void gResetWindowHookState() {
    g_CurrentViewport = {};
    {
        Zant::Core::CSpinLockGuard guard(g_PendingLock);
        g_PendingViewport = {};
        g_ClientSize = {};
    }
    g_ViewportPending.store(0);
    g_UpdateMouseAndWindow.store(0);
    g_ClearSplitSize.store(0);
    g_PostedChanges.store(0);
    g_SizingInProgress.store(0);
    g_Closing.store(0);
    g_AltF4.store(0);
    g_ExclusiveFullScreenAllowed = 1;
    g_CountdownsToStart.store(0);
    for (bool& active : g_CountdownActive) active = false;
    g_SaveRequested.store(0);
    g_SaveAnswered.store(0);
    g_SettingsClaimed.store(0);
}
