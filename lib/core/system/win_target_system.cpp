/*
 * Runs the game window on a thread of its own and sets up the per-user folder. createWindow hands
 * a shared parameter block to the window thread and blocks until that thread reports a window or a
 * failure; the thread then stays in its message loop. Each fetched message passes the filters
 * first, then, if not consumed, is dispatched to the window procedure, where hooks go before the
 * built-in handling. Filters and hooks wait in pending lists under a lock and are moved to the
 * active lists by the window thread. Other threads reach the window by posting private messages.
 * The input-method and folder functions stand apart from this flow.
 */
#include "core/system/win_target_system.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/memory/heap.h"
#include "core/text/utf.h"
#include "core/thread.h"
#include "platform/os/handle.h"
#include "platform/os/process.h"
#include "platform/os/sync.h"

namespace win = platform::window;

Zant::Core::System::CWinTargetSystem* g_WinTargetSystem = nullptr;
// The cursor that is wanted; g_AppliedCursor is the one last posted to the window. A message is
// posted only while the two differ.
win::CursorHandle g_WindowCursor = nullptr;
win::CursorHandle g_AppliedCursor = nullptr;
// Height over width, so a 1280 by 720 client area gives 0.5625.
float g_WindowAspect = 0.0f;

namespace Zant::Core::System {

namespace {

// Bits of the input method's conversion word, combined in SetImeMode.
constexpr uint32_t kImeNative = 1;
constexpr uint32_t kImeKatakana = 2;
constexpr uint32_t kImeFullShape = 8;
// Both failures show the same error text; this number in the box tells a failed class registration
// (301) from a failed window creation (302).
constexpr int kWindowClassProcessCode = 301;
constexpr int kWindowCreateProcessCode = 302;

void CloseInputMethod(WindowHandle window) {
    win::InputContext* context = win::ImmGetContext(window);
    win::ImmSetOpenStatus(context, false);
    win::ImmReleaseContext(window, context);
}

}  // namespace

// Handed from createWindow to the window thread. Both sides hold a reference
// and the last to let go frees it, so createWindow can still read the handle
// when the thread has already ended.
struct CWinTargetSystem::WindowCreateParams {
    win::WindowProc procedure;
    win::InstanceHandle instance;
    // This pointer and className point into the system object's own strings, so they hold only
    // while those strings are unchanged.
    const char* caption;
    const char* className;
    uint32_t clientWidth;
    uint32_t clientHeight;
    bool fullScreen;
    bool borderless;
    // Takes effect only together with a non-null parent; otherwise the window thread makes a
    // top-level window.
    bool child;
    std::atomic<WindowHandle> window;
    WindowHandle parent;
    int iconResource;
    int cursorResource;
    CWinTargetSystem* system;
    std::atomic<uint32_t> creationFinished;  // 1 once the window exists or could not be made
    std::atomic<int> references;

    // The flag is stored before the wake, so a woken waiter finds it set. The caller must still
    // hold its reference, as the wake uses the address of a member.
    void finishCreation() {
        creationFinished.store(1, std::memory_order_release);
        platform::os::WakeByAddressAll(&creationFinished);
    }

    // fetch_sub returns the count before the subtraction: with two holders the first call sees 2
    // and leaves the block alone, the second sees 1 and frees it. The destructor is called by hand
    // because the block was built with placement new in MemAlloc storage.
    void release() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~WindowCreateParams();
            MemFree(this);
        }
    }
};

CWinTargetSystem::CWinTargetSystem(win::InstanceHandle instance)
    : hInstance(nullptr),
      hWnd(nullptr),
      windowThread(nullptr),
      width(0),
      height(0),
      userFolder{},
      displayModeLock{},
      monitorInfo{},
      maxClientWidth(0),
      maxClientHeight(0),
      filterLock{},
      hookLock{},
      resizeMode(0),
      windowMode(0),
      showState(0),
      requestedWidth(0),
      requestedHeight(0),
      windowX(0),
      windowY(0),
      clientRect{},
      windowRect{},
      fixedBufferSize(false) {
    displayModeLock.create();
    filterLock.create();
    hookLock.create();
    hInstance = instance;
    // Mode 2 gives a resizable frame and keeps the aspect while the user drags an edge; 0 gives a
    // frame without the resizable style.
    resizeMode = 2;
    std::memset(&monitorInfo, 0, sizeof monitorInfo);
    windowMode = 0;
    // The title also serves as the window class name, so it needs a value even if setUserFolder is
    // not called before createWindow.
    title = "notitle";
    company = "Brenhaldt, Inc";
}

// The join comes first because the window thread uses the locks, filters and hooks torn down
// below. It returns only after the message loop has ended, so the destructor blocks for as long as
// the window keeps running.
CWinTargetSystem::~CWinTargetSystem() {
    if (windowThread) {
        windowThread->join();
        delete windowThread;
        windowThread = nullptr;
    }
    hookLock.close();
    activeHooks.clear();
    pendingHooks.clear();
    filterLock.close();
    activeFilters.clear();
    pendingFilters.clear();
    displayModeLock.close();
    displayModes.clear();
    selectableModes.clear();
}

void CWinTargetSystem::createWindow(WindowHandle parent, uint32_t clientWidth, uint32_t clientHeight,
                                    const char* caption, int iconResource, int cursorResource) {
    // The caption is copied into the object first, so the thread reads the copy and the caller's
    // string need not outlive this call.
    windowTitle = caption;
    width = clientWidth;
    height = clientHeight;
    fixedBufferSize = false;
    activeFilters.clear();

    void* storage = MemAlloc(sizeof(WindowCreateParams));
    if (!storage) return;
    std::memset(storage, 0, sizeof(WindowCreateParams));
    auto* params = new (storage) WindowCreateParams{};
    params->procedure = &CWinTargetSystem::WndProc;
    params->instance = hInstance;
    params->caption = windowTitle.c_str();
    params->className = title.c_str();
    params->clientWidth = clientWidth;
    params->clientHeight = clientHeight;
    params->parent = parent;
    params->iconResource = iconResource;
    params->cursorResource = cursorResource;
    // windowMode picks at most one of the three flags: 1 full screen, 2 borderless, 3 child. With
    // 0 all stay false and the window gets a normal frame.
    params->fullScreen = windowMode == 1;
    params->borderless = windowMode == 2;
    params->child = windowMode == 3;
    params->system = this;
    // One reference for this function and one for the window thread; set before the thread starts,
    // since the thread may release its own at any moment.
    params->references.store(2);

    g_WindowAspect = static_cast<float>(clientHeight) / static_cast<float>(clientWidth);

    windowThread = new CThread(&CWinTargetSystem::windowThreadMain, params, 0, true, "WinProcThread");
    if (!windowThread || !windowThread->handle) {
        // No thread runs to drop its reference, so both are given up here and the block is freed.
        params->release();
        params->release();
        return;
    }
    // The thread stores the handle once the window exists; a failed creation
    // ends the wait without one.
    while (params->creationFinished.load(std::memory_order_acquire) == 0) {
        platform::os::WaitOnAddress(&params->creationFinished, 0, platform::os::kInfinite);
    }
    // Read before the release, which may free the block. Null here means that the creation failed.
    hWnd = params->window.load(std::memory_order_acquire);
    params->release();

    if (hWnd) win::GetWindowRect(hWnd, &windowRect);
}

// Registers the class, creates and shows the window, wakes createWindow, then pumps messages until
// quit. All of it happens on this thread because a window's messages are delivered to the thread
// that created it.
uint32_t CWinTargetSystem::windowThreadMain(void* argument) {
    auto* params = static_cast<WindowCreateParams*>(argument);
    CWinTargetSystem* self = params->system;
    const uint8_t resize = self->resizeMode;
    const bool child = params->child && params->parent;

    win::WindowClass windowClass{};
    windowClass.style = win::kCsOwnDc | win::kCsHRedraw | win::kCsVRedraw;
    windowClass.procedure = params->procedure;
    windowClass.instance = params->instance;
    windowClass.className = params->className;
    if (!child) {
        windowClass.icon = params->iconResource ? win::LoadIcon(params->instance, params->iconResource)
                                                : win::LoadIcon(nullptr, win::kIdiWinLogo);
        windowClass.smallIcon = windowClass.icon;
    }
    g_WindowCursor = params->cursorResource ? win::LoadCursor(params->instance, params->cursorResource)
                                            : win::LoadCursor(nullptr, win::kIdcArrow);
    // Cleared so that the comparison after the window is shown finds a difference and posts the
    // newly loaded cursor.
    g_AppliedCursor = nullptr;
    // The class lives as long as this thread: it is given up when the thread
    // ends, so that a later start-up in the same process registers it anew.
    // Its name is kept here: the title it came from may change meanwhile.
    const std::string className = params->className;
    const bool registered = win::RegisterClass(windowClass);
    // A failed registration is reported but does not stop the attempt to create the window;
    // `registered` only decides whether the class is given up later.
    if (!registered) ShowInitError(0x1000001, false, kWindowClassProcessCode, false);

    win::Rect rect{0, 0, static_cast<int32_t>(params->clientWidth), static_cast<int32_t>(params->clientHeight)};
    int x = self->windowX;
    int y = self->windowY;
    // The display mode is switched before the window is made, and the stored position gives way to
    // the top-left corner.
    if (params->fullScreen) {
        win::ChangeDisplaySettings(static_cast<int>(params->clientWidth), static_cast<int>(params->clientHeight), 32,
                                   true);
        x = 0;
        y = 0;
    }

    uint32_t style;
    if (child) {
        style = win::kWsChild;
    } else if (params->fullScreen || params->borderless) {
        style = win::kWsPopup;
    } else if (resize != 0) {
        style = win::kWsPopup | win::kWsOverlappedWindow;
    } else {
        style = win::kWsPopup | win::kWsCaption | win::kWsSysMenu | win::kWsMinimizeBox | win::kWsMaximizeBox;
    }
    // Grows the client rectangle to the outer one. If the frame took 8 units at the sides and
    // bottom and 31 on top, 1280 by 720 would become (-8, -31, 1288, 728), and the window would be
    // created 1296 by 759.
    win::AdjustWindowRect(&rect, style, false);

    WindowHandle window = win::CreateWindow(child ? 0 : win::kWsExAppWindow, params->className, params->caption, style,
                                            x, y, rect.right - rect.left, rect.bottom - rect.top, params->parent,
                                            params->instance);
    if (!window) {
        ShowInitError(0x1000001, false, kWindowCreateProcessCode, false);
        if (registered) win::UnregisterClass(className.c_str(), params->instance);
        // The handle stays null, which is how createWindow learns of the failure. The wake has to
        // precede the release, as the block may be gone afterwards.
        params->finishCreation();
        params->release();
        return 0;
    }

    self->showState = 0;
    win::ShowWindow(window, win::kSwShow);
    win::SetForegroundWindow(window);
    win::SetFocus(window);
    if (g_WindowCursor != g_AppliedCursor) {
        win::PostMessage(window, MsgSetCursor, reinterpret_cast<uintptr_t>(g_WindowCursor), 0);
        g_AppliedCursor = g_WindowCursor;
    }
    // The handle is stored before the flag is raised, so createWindow cannot see the flag without
    // the handle. The thread keeps its reference through the loop, since the instance is still
    // read from the block at the end.
    params->window.store(window, std::memory_order_release);
    params->finishCreation();

    win::Message message{};
    while (win::GetMessage(&message)) {
        {
            // Pending filters join after the message is fetched, so one added while GetMessage was
            // waiting already sees this message. The lock is dropped before the filters run.
            CScopedLock lock(self->filterLock);
            self->activeFilters.insert(self->activeFilters.end(), self->pendingFilters.begin(),
                                       self->pendingFilters.end());
            self->pendingFilters.clear();
        }
        int consumed = 0;
        for (const MessageFilter& filter : self->activeFilters) {
            consumed = filter.function(filter.context, message);
            // Any non-zero answer ends the chain, but only 1 consumes the message: after a 2 the
            // later filters are skipped and the message is still dispatched.
            if (consumed != 0) break;
        }
        if (consumed != 1) {
            win::TranslateMessage(&message);
            win::DispatchMessage(&message);
        }
        // Tested only after a message has been handled, so setting the flag does not by itself
        // wake a waiting GetMessage.
        if (g_QuitRequested.load()) break;
    }

    // The window belongs to this thread and goes with it; so does its class.
    if (registered) win::UnregisterClass(className.c_str(), params->instance);
    params->release();
    return 0;
}

// The plain function the window class needs; it forwards to the global object. While that pointer
// is null, messages get default handling, including those sent during window creation.
intptr_t CWinTargetSystem::WndProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!g_WinTargetSystem) return win::DefWindowProc(window, message, wParam, lParam);
    return g_WinTargetSystem->windowProcedure(window, message, wParam, lParam);
}

// Works in a fixed order: take in pending hooks, track the show state, run the hooks, then the
// built-in cases. The state is updated before the hooks, so they see the new value and a hook that
// answers Handled cannot keep it from being recorded. The lock covers only the merge, so a hook
// may call addMessageHook.
intptr_t CWinTargetSystem::windowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        CScopedLock lock(hookLock);
        activeHooks.insert(activeHooks.end(), pendingHooks.begin(), pendingHooks.end());
        pendingHooks.clear();
    }

    if (message == win::kWmSize) {
        if (wParam == win::kSizeRestored) showState = 0;
        else if (wParam == win::kSizeMinimized) showState = 2;
        else if (wParam == win::kSizeMaximized) showState = 1;
    } else if (message == win::kWmKeyDown && wParam == win::kVkProcessKey) {
        CloseInputMethod(window);
    }

    // Index loop: a hook may register another hook, which lands in the
    // pending list and never invalidates this one.
    for (size_t i = 0; i < activeHooks.size(); ++i) {
        intptr_t result = 0;
        // The first hook that answers Handled ends the processing: later hooks, the switch below
        // and the default handling are all skipped.
        if (activeHooks[i](window, message, wParam, lParam, result) == Handled) return result;
    }

    switch (message) {
    case win::kWmClose:
    case win::kWmDestroy:
        // Ends the loop both ways, through the quit message and through the flag. Returning 0
        // keeps a close request from the default handling, which would destroy the window at once.
        win::PostQuitMessage(0);
        g_QuitRequested.store(true);
        return 0;
    case win::kWmDisplayChange:
        return 0;
    case win::kWmSetCursor:
        // The low 16 bits of lParam tell which part of the window the pointer is over. Outside the
        // client area the default handling picks the cursor, such as the resize arrows on the
        // frame.
        if ((lParam & 0xFFFF) == win::kHtClient) {
            win::SetCursor(g_AppliedCursor);
            return 0;
        }
        break;
    case MsgSetCursor:
        // wParam carries the cursor handle itself; the 0 that resetCursor posts becomes a null
        // handle, which shows no cursor.
        win::SetCursor(reinterpret_cast<win::CursorHandle>(wParam));
        return 0;
    case win::kWmGetMinMaxInfo:
        if (windowMode == 0) recordMaxClientSize(window, lParam);
        break;
    case win::kWmSizing:
        // Until createWindow has stored hWnd the comparison fails, so sizing messages during
        // creation get only the default handling.
        if (window == hWnd && resizeMode == 2) keepAspectWhileSizing(window, wParam, lParam);
        break;
    default:
        break;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

void CWinTargetSystem::addMessageHook(const WindowMessageHook& hook) {
    CScopedLock lock(hookLock);
    pendingHooks.push_back(hook);
}

void CWinTargetSystem::requestBufferResize(uint32_t bufferWidth, uint32_t bufferHeight, uint8_t flag) {
    // The size travels in lParam: 1920 by 1080 becomes 0x04380780, height in the upper half.
    // windowProcedure has no case for this message, so it takes a hook to act on it.
    win::PostMessage(hWnd, MsgBufferSize, flag, PackSizeParam(bufferWidth, bufferHeight));
}

void CWinTargetSystem::applyCursor() {
    if (g_WindowCursor != g_AppliedCursor) {
        win::PostMessage(hWnd, MsgSetCursor, reinterpret_cast<uintptr_t>(g_WindowCursor), 0);
        g_AppliedCursor = g_WindowCursor;
    }
}

// Forgetting the applied cursor also lets the next applyCursor post the wanted one again.
void CWinTargetSystem::resetCursor() {
    if (g_AppliedCursor) {
        win::PostMessage(hWnd, MsgSetCursor, 0, 0);
        g_AppliedCursor = nullptr;
    }
}

namespace {

// The current folder stands in for the user folder in at most this many
// UTF-16 units, terminator included, as a Windows path of the classic length.
constexpr size_t kFallbackFolderCapacity = 260;

// `path` in UTF-16 with its terminator (UTF-16 takes no more units than
// UTF-8 takes bytes).
std::u16string Utf16Path(const std::string& path) {
    std::u16string converted(path.size() + 1, u'\0');
    // The size of the result counts the terminator: "abc" gives 4 and an empty path gives 1, which
    // StoreFolder refuses.
    converted.resize(Utf8ToUtf16(path.c_str(), converted.data(), converted.size()) + 1);
    return converted;
}

// Stores `path` in `folder` (capacity in units, terminator included) when it
// fits whole; otherwise the folder is left empty, never cut short into the
// folder above.
bool StoreFolder(const std::u16string& path, char16_t* folder, size_t capacity) {
    // Emptied first, so a refused path leaves no earlier folder behind.
    folder[0] = u'\0';
    if (path.size() <= 1 || path.size() > capacity) return false;
    std::memcpy(folder, path.data(), path.size() * sizeof(char16_t));
    return true;
}

}  // namespace

// A null company or title keeps the present one, and new values stay even when the call returns
// false. The path is data folder, company, title and, for a non-zero user number, one more level:
// number 7 ends in "/7". After false, the first unit of userFolder tells whether the current
// folder was stored or nothing fitted.
bool CWinTargetSystem::setUserFolder(const char* newCompany, const char* newTitle, uint64_t userNumber) {
    if (newCompany) company = newCompany;
    if (newTitle) title = newTitle;

    constexpr size_t kCapacity = sizeof userFolder / sizeof userFolder[0];
    std::string path(platform::os::GetAppDataFolder());
    // Without a data folder (HOME unset) the current folder takes its place,
    // as when the folder cannot be made, and the caller is told.
    if (path.empty()) {
        StoreFolder(Utf16Path(platform::os::GetCurrentDirectory().c_str()), userFolder, kFallbackFolderCapacity);
        return false;
    }
    path += '/';
    path += company.c_str();
    path += '/';
    path += title.c_str();
    if (userNumber != 0) {
        path += '/';
        path += std::to_string(userNumber);
    }
    // A path too long to keep is refused before anything is made: the files
    // would otherwise land in a folder above it.
    const std::u16string converted = Utf16Path(path);
    if (converted.size() > kCapacity) {
        userFolder[0] = u'\0';
        return false;
    }
    // A fresh account may lack the data folder itself. When the folder cannot
    // be had, the current folder takes its place.
    if (platform::os::CreateDirectoryPath(path)) return StoreFolder(converted, userFolder, kCapacity);
    StoreFolder(Utf16Path(platform::os::GetCurrentDirectory().c_str()), userFolder, kFallbackFolderCapacity);
    return false;
}

CString GetUserFolderUtf8(const CWinTargetSystem& system) {
    // One UTF-16 unit needs at most 3 bytes of UTF-8, and a surrogate pair 4 for its two units, so
    // 2048 units fit in 6144 bytes, terminator included.
    char buffer[sizeof system.userFolder / sizeof system.userFolder[0] * 3];
    Utf16ToUtf8(system.userFolder, buffer, sizeof buffer);
    return CString(buffer);
}

void ReportUserFolderFallback(const CWinTargetSystem& system) {
    std::string dataFolder(platform::os::GetAppDataFolder());
    if (dataFolder.empty()) dataFolder = "(no data folder: neither XDG_DATA_HOME nor HOME is set)";
    const CString folder = GetUserFolderUtf8(system);
    // An empty stored folder is the sign that even the current folder did not fit; otherwise the
    // stored one is the fallback in use.
    if (folder.c_str()[0] != '\0') {
        std::fprintf(stderr, "The user data folder cannot be made under %s; settings and saves go to %s.\n",
                     dataFolder.c_str(), folder.c_str());
        return;
    }
    // No folder at all: the player is told, as nothing will be kept.
    const std::string text = "The user data folder cannot be used under " + dataFolder +
                             " (or the current folder): its path is too long. Settings and saves are not kept.";
    platform::window::MessageBox(nullptr, text.c_str(), "Error", platform::window::kMbIconError);
}

// Mode 0 closes the input method; other values open it and then adjust the conversion bits. The
// present status is read first so that modes 1 to 4 change only their own three bits and the
// sentence mode is written back as it was.
void SetImeMode(CWinTargetSystem* /*system*/, WindowHandle window, int mode) {
    win::InputContext* context = win::ImmGetContext(window);
    if (mode == 0) {
        win::ImmSetOpenStatus(context, false);
    } else {
        win::ImmSetOpenStatus(context, true);
        uint32_t conversion = 0;
        uint32_t sentence = 0;
        win::ImmGetConversionStatus(context, &conversion, &sentence);
        switch (mode) {
        // Starting from 3 (native and katakana), mode 1 gives 9, mode 2 gives 11, mode 3 gives 8
        // and mode 4 gives 3. Mode 5 clears the whole word, and an unknown mode writes it back
        // unchanged.
        case 1: conversion = (conversion & ~kImeKatakana) | kImeNative | kImeFullShape; break;
        case 2: conversion |= kImeNative | kImeKatakana | kImeFullShape; break;
        case 3: conversion = (conversion & ~(kImeNative | kImeKatakana)) | kImeFullShape; break;
        case 4: conversion = (conversion & ~kImeFullShape) | kImeNative | kImeKatakana; break;
        case 5: conversion = 0; break;
        default: break;
        }
        win::ImmSetConversionStatus(context, conversion, sentence);
    }
    win::ImmReleaseContext(window, context);
}

}  // namespace Zant::Core::System
