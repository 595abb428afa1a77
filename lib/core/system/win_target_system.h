#pragma once
// The one object through which the engine deals with the desktop: the game
// window and its message thread "WinProcThread", the window procedure with
// its message hooks, the private window messages, the input-method switch,
// the per-user data folder and the start-up error box.

#include <atomic>
#include <cstdint>
#include "core/memory/engine_allocator.h"
#include "core/string.h"
#include "core/system_frame.h"
#include "core/sync.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

namespace Zant::Core {
class CThread;
}

namespace Zant::Core::System {

using WindowHandle = platform::window::WindowHandle;

// The rectangle and monitor records the placement code keeps: the window
// layer's own.
using Rect = platform::window::Rect;
using MonitorInfo = platform::window::MonitorInfo;
struct DisplayModeSize {
    uint32_t width, height;
};

// Private window messages posted to the game window.
enum EWinPrivateMessage : uint32_t {
    MsgSetCursor = 0x13FFB,
    MsgBufferSize = 0x13FFC,
    MsgTargetSize = 0x13FFD,
    MsgScreenMode = 0x13FFE,
};

// lParam of the size-carrying private messages: the width in bits 0-15 and
// the height shifted left by 16, as a signed 32-bit value sign-extended.
inline intptr_t PackSizeParam(uint32_t width, uint32_t height) {
    return static_cast<intptr_t>(static_cast<int32_t>((width & 0xFFFFu) | (height << 16)));
}

class CWinTargetSystem {
public:
    enum EWinWmdCallbackReturn { NotHandled = 0, Handled = 1 };

    // A window-message hook: a function with its own context pointer. A hook
    // that returns Handled has stored the message's result.
    struct WindowMessageHook {
        EWinWmdCallbackReturn (*function)(void* context, WindowHandle window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam, intptr_t& result);
        void* context;

        EWinWmdCallbackReturn operator()(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                         intptr_t& result) const {
            return function(context, window, message, wParam, lParam, result);
        }
    };
    // A pre-dispatch filter of the message loop; 1 consumes the message.
    struct MessageFilter {
        int (*function)(void* context, const platform::window::Message& message);
        void* context;
    };

    explicit CWinTargetSystem(platform::window::InstanceHandle instance);
    ~CWinTargetSystem();
    CWinTargetSystem(const CWinTargetSystem&) = delete;
    CWinTargetSystem& operator=(const CWinTargetSystem&) = delete;

    // Makes the window on a new window thread; returns when it exists (or
    // when its creation failed: hWnd then stays null).
    void createWindow(WindowHandle parent, uint32_t clientWidth, uint32_t clientHeight, const char* caption,
                      int iconResource, int cursorResource);
    void addMessageHook(const WindowMessageHook& hook);
    void requestBufferResize(uint32_t width, uint32_t height, uint8_t flag);
    void applyCursor();
    void resetCursor();
    // False when there is no data folder (HOME unset) or the folder cannot be
    // made; the user folder is then the current folder. A path that does not
    // fit `userFolder` (the current folder: 260 units) is never cut short:
    // the user folder is then empty (false too), and nothing is saved.
    bool setUserFolder(const char* company, const char* title, uint64_t userNumber);

    // Display modes and window placement. Changes that concern the swap
    // chain are posted to the window as MsgScreenMode, MsgTargetSize and
    // MsgBufferSize.
    void updateMonitor(const MonitorInfo& record);
    void updateMonitorFromRect(const Rect& rect);
    void refreshMonitor();
    bool isOutsideMonitor();
    // Refreshes the monitor record from the monitor that holds the window and
    // moves the window, keeping its size, back inside that monitor's work
    // area (a window larger than the area keeps its top-left corner there).
    // Nothing without a window.
    void clampToWorkArea();
    void centerWindow();
    bool findDisplayMode(uint32_t& outWidth, uint32_t& outHeight, uint32_t wantedWidth, uint32_t wantedHeight);
    const CEngineVector<DisplayModeSize>& getDisplayModes(uint32_t aspectWidth, uint32_t aspectHeight, bool fitMonitor,
                                                          bool fitClient);
    void applyWindowRect();
    void setWindowSize(uint32_t newWidth, uint32_t newHeight);

    static intptr_t WndProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    platform::window::InstanceHandle hInstance;
    WindowHandle hWnd;
    CThread* windowThread;
    uint32_t width, height;
    CString windowTitle;
    CString title;
    CString company;
    char16_t userFolder[2048];
    CEngineVector<DisplayModeSize> displayModes, selectableModes;
    CNamedMutex displayModeLock;
    MonitorInfo monitorInfo;
    int32_t maxClientWidth, maxClientHeight;
    CEngineVector<MessageFilter> activeFilters, pendingFilters;
    CNamedMutex filterLock;
    CEngineVector<WindowMessageHook> activeHooks, pendingHooks;
    CNamedMutex hookLock;
    uint8_t resizeMode;
    // Set by the main thread, read by the window thread's resize handling;
    // showState the other way round. One 32-bit word each still, but atomic.
    std::atomic<int32_t> windowMode;
    std::atomic<int32_t> showState;
    int32_t requestedWidth, requestedHeight;
    int32_t windowX, windowY;
    Rect clientRect, windowRect;
    bool fixedBufferSize;

private:
    struct WindowCreateParams;
    static uint32_t windowThreadMain(void* params);
    intptr_t windowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // WM_GETMINMAXINFO and WM_SIZING, before their default handling.
    void recordMaxClientSize(WindowHandle window, intptr_t minMaxInfo);
    void keepAspectWhileSizing(WindowHandle window, uintptr_t edge, intptr_t windowRectangle);
    void readPlacement();
    void postSize(uint32_t message, uintptr_t wParam, int32_t sizeWidth, int32_t sizeHeight);
};

// The user data folder as UTF-8, for the file services.
CString GetUserFolderUtf8(const CWinTargetSystem& system);
// After setUserFolder answered false: tells on standard error that the user
// data folder could not be made (or there is no data folder) and where
// settings and saves go instead; or, when no folder fits the user folder's
// capacity (it is left empty and nothing is saved), tells the player so in a
// message box.
void ReportUserFolderFallback(const CWinTargetSystem& system);

// Opens or closes the window's input method and sets its conversion mode.
void SetImeMode(CWinTargetSystem* system, WindowHandle window, int mode);

// The fatal start-up error box. With `exitProcess` the process ends through
// exit(-1), so the registered exit handlers run.
void ShowInitError(uint32_t code, bool exitProcess, int processCode, bool addLastError);

}  // namespace Zant::Core::System

extern Zant::Core::System::CWinTargetSystem* g_WinTargetSystem;
extern platform::window::CursorHandle g_WindowCursor;
extern platform::window::CursorHandle g_AppliedCursor;
extern float g_WindowAspect;
