// Window classes, windows and their placement.

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/os/containers.h"
#include "platform/window/graphics_driver.h"
#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

// Keeps the process's window classes and windows, and carries out calls on a window handle against
// the SDL window behind it. CreateWindow finds the class's procedure, claims SDL video for the
// calling thread and enters a record whose address is the handle. Later calls turn the handle back
// into that record through FindLiveWindow, and changes to a window go through RunOnWindowThread to
// its owning thread. Rectangle and style queries answer from values cached in the record. One
// registry lock guards the classes, the records' changing fields, the focus and the video owner;
// it is not recursive, so it is released before SDL calls, window procedures and waits on another
// thread.
struct ClassEntry {
    platform::String name;
    WindowProc procedure;
};

struct Registry {
    std::mutex lock;
    platform::Vector<ClassEntry> classes;
    // Records are never freed, so the handle of a gone window stays invalid
    // instead of coming back as another window's.
    platform::Vector<std::unique_ptr<NativeWindow>> windows;
    // Used only for comparing addresses; it does not keep the queue alive. RetireThreadWindows
    // clears it, while DestroyWindow leaves it set, so a thread keeps its claim after its last
    // window is destroyed.
    const ThreadQueue* videoOwner = nullptr;  // the thread whose windows exist
    WindowHandle focus = nullptr;
};

// Never destroyed: threads that outlive the program's exit may still post.
Registry& TheRegistry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    // Placement new into static storage registers no destructor to run at exit, and the static
    // pointer makes the construction happen once even when several threads arrive together.
    static Registry* registry = new (storage) Registry;
    return *registry;
}

WindowProc FindClassProcedure(const char* className) {
    if (!className) return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const ClassEntry& entry : registry.classes) {
        if (entry.name == className) return entry.procedure;
    }
    return nullptr;
}

// Windows of one thread at a time: SDL events are pumped by that thread.
bool ClaimVideoForCurrentThread() {
    ThreadQueue& queue = CurrentQueue();
    Registry& registry = TheRegistry();
    {
        // Test and claim share one hold of the lock, so two threads creating their first windows
        // together cannot both succeed.
        std::lock_guard<std::mutex> guard(registry.lock);
        if (registry.videoOwner && registry.videoOwner != &queue) return false;
        registry.videoOwner = &queue;
    }
    // Only the owning thread touches this flag, hence no lock. While it is set, creating a further
    // window skips the flush and keeps the posts already queued for this thread.
    if (!queue.ownsVideo) {
        queue.ownsVideo = true;
        // Posts left over from a thread that owned the windows before.
        SDL_FlushEvents(PostedEventType(), WakeEventType());
    }
    return true;
}

bool IsBorderless(uint32_t style) {
    // kWsCaption is two bits and counts only when both are set. 0x80000000 is borderless and
    // 0x80C00000 is not; 0x80800000, with one of the two bits, still is. 0x00CF0000 is not, as it
    // lacks kWsPopup.
    return (style & kWsPopup) != 0 && (style & kWsCaption) != kWsCaption;
}

SDL_Window* CreateSdlWindow(const char* caption, uint32_t style, int x, int y, int width, int height) {
    // Starts hidden whatever the style asks; CreateWindow strips kWsVisible from the recorded
    // style to match, and ShowWindow sets it later.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & kWsThickFrame) flags |= SDL_WINDOW_RESIZABLE;
    if (IsBorderless(style)) flags |= SDL_WINDOW_BORDERLESS;
    const char* title = caption ? caption : "";
    // OpenGL-capable, for the graphics layer; a window without GL still serves.
    AwaitGraphicsDriver();
    SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (!window) window = SDL_CreateWindow(title, x, y, width, height, flags);
    return window;
}

Rect ReadSdlRect(SDL_Window* window) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    // Right and bottom are exclusive edges: position 100, 50 with size 800 x 600 gives 100, 50,
    // 900, 650.
    return Rect{x, y, x + width, y + height};
}

void RegisterWindow(NativeWindow* window) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The registry owns the record from here on. Growing the list moves the pointers and not the
    // records, so handles keep their value.
    registry.windows.emplace_back(window);
}

// On the owning thread: hands the procedure the WM_GETMINMAXINFO record. It
// is for the procedure to read; the window is not held to its limits.
void SendMinMaxInfo(NativeWindow& window) {
    Rect rect{};
    {
        // The rectangle is copied out and the lock dropped before the procedure runs, because the
        // procedure may itself call GetWindowRect or another function that takes the lock.
        std::lock_guard<std::mutex> guard(RegistryLock());
        rect = window.rect;
    }
    MinMaxInfo info = DefaultMinMaxInfo(rect);
    // The record lives on this stack frame, so the procedure must not keep the pointer. Its answer
    // and its edits are dropped.
    window.procedure(&window, kWmGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
}

// On the owning thread, with kSwpNoMove and kSwpNoSize as SetWindowPos has them.
void Place(NativeWindow& window, int x, int y, int width, int height, uint32_t flags) {
    if (!(flags & kSwpNoSize)) SendMinMaxInfo(window);
    if (!(flags & kSwpNoMove)) SDL_SetWindowPosition(window.sdl, x, y);
    // Sizes below 1 are raised to 1: a request for 0 x -5 becomes 1 x 1.
    if (!(flags & kSwpNoSize)) SDL_SetWindowSize(window.sdl, std::max(width, 1), std::max(height, 1));
    // Reads the result back from SDL instead of storing the request, since the window system may
    // have placed the window differently.
    RefreshWindowRect(window);
}

void SetVisibleBit(NativeWindow& window, bool visible) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    window.style = visible ? window.style | kWsVisible : window.style & ~kWsVisible;
}

// On false the caller's rectangle is left as it was.
bool ReadRect(WindowHandle window, Rect* rect) {
    if (!rect) return false;
    std::lock_guard<std::mutex> guard(RegistryLock());
    NativeWindow* record = FindLiveWindow(window);
    if (!record) return false;
    *rect = record->rect;
    return true;
}

}  // namespace

// A thread holding this lock must not call the functions here that take it themselves, such as
// IsWindow or GetWindowLong, or it would block on itself.
std::mutex& RegistryLock() { return TheRegistry().lock; }

NativeWindow* FindLiveWindow(WindowHandle window) {
    if (!window) return nullptr;
    // The handle is only compared as an address until a record matches, so an outdated one is
    // never dereferenced. The answer that the window is live holds only while the caller keeps the
    // lock.
    for (const auto& record : TheRegistry().windows) {
        if (record.get() == window) return record->live ? record.get() : nullptr;
    }
    return nullptr;
}

WindowHandle WindowFromSdlId(uint32_t sdlId) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    for (const auto& record : TheRegistry().windows) {
        // A destroyed record keeps its sdlId, so the id alone is not enough to match.
        if (record->live && record->sdlId == sdlId) return record.get();
    }
    return nullptr;
}

platform::Vector<WindowHandle> LiveWindows() {
    // A snapshot: a window in it may be gone by the time the caller uses it, so each handle still
    // needs the usual lookup.
    platform::Vector<WindowHandle> windows;
    std::lock_guard<std::mutex> guard(RegistryLock());
    for (const auto& record : TheRegistry().windows) {
        if (record->live) windows.push_back(record.get());
    }
    return windows;
}

void RefreshWindowRect(NativeWindow& window) {
    // SDL is asked before the lock is taken. Code that moves, sizes or shows a window calls this
    // afterwards, or GetWindowRect would go on answering the old place.
    const Rect rect = ReadSdlRect(window.sdl);
    std::lock_guard<std::mutex> guard(RegistryLock());
    window.rect = rect;
}

bool RunOnWindowThread(WindowHandle window, const WindowCall& work) {
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        NativeWindow* record = FindLiveWindow(window);
        if (!record) return false;
        // The shared pointer keeps the queue in existence even if its thread ends while this one
        // is about to wait on it.
        owner = record->owner;
    }
    const ThreadCall onOwner = [&] {
        NativeWindow* record = nullptr;
        {
            std::lock_guard<std::mutex> guard(RegistryLock());
            // Looked up a second time because the window may have been destroyed between queueing
            // the call and running it.
            record = FindLiveWindow(window);
        }
        // False stands both for a window that is gone and for work that answered false; callers
        // cannot tell the two apart.
        return record && work(*record);
    };
    // A call already on the owning thread runs at once; queued to itself, it would wait for work
    // that only it can run.
    if (IsCurrentQueue(owner.get())) return onOwner();
    return CallOnThread(*owner, onOwner);
}

bool RunOnVideoThread(bool (*work)(void* context), void* context) {
    std::shared_ptr<ThreadQueue> owner;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        for (const auto& record : registry.windows) {
            // videoOwner is a bare address, so a shared pointer to the queue is taken from one of
            // its live windows. With no such window, owner stays null and the work runs on the
            // caller.
            if (record->live && record->owner.get() == registry.videoOwner) {
                owner = record->owner;
                break;
            }
        }
    }
    if (!owner || IsCurrentQueue(owner.get())) return work(context);
    // CallOnThread returns false both when the work answered false and when it never ran; ran
    // tells these apart, so the work is not run twice.
    bool ran = false, answer = false;
    CallOnThread(*owner, [&] {
        ran = true;
        answer = work(context);
        return answer;
    });
    // A thread that ended before taking the call leaves it to this one.
    return ran ? answer : work(context);
}

void RetireThreadWindows(const ThreadQueue* queue) {
    // The SDL windows stay allocated: the graphics layer may still hold a
    // context on one while the program shuts down.
    platform::Vector<SDL_Window*> retired;
    Registry& registry = TheRegistry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        for (const auto& record : registry.windows) {
            if (!record->live || record->owner.get() != queue) continue;
            // Unlike DestroyWindow, this sends no kWmDestroy and leaves the record's sdl pointer
            // set; clearing live is what makes lookups fail.
            record->live = false;
            // CaptureClientArea reads this without the registry lock, so it needs its own clearing
            // beside live.
            record->x11Window.store(0);
            retired.push_back(record->sdl);
            if (registry.focus == record.get()) registry.focus = nullptr;
        }
        if (registry.videoOwner == queue) registry.videoOwner = nullptr;
    }
    for (SDL_Window* window : retired) SDL_HideWindow(window);
}

void NoteFocus(WindowHandle window, bool gained) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // A loss clears the focus only if that window still holds it. If B's gain is noted before A's
    // loss, the late loss of A leaves B in place.
    if (gained) {
        registry.focus = window;
    } else if (registry.focus == window) {
        registry.focus = nullptr;
    }
}

InstanceHandle GetModuleHandle() {
    static char module;
    return &module;
}

bool RegisterClass(const WindowClass& windowClass) {
    // A class needs a non-empty name and a procedure. A name already registered is refused below,
    // not replaced.
    if (!windowClass.className || !*windowClass.className || !windowClass.procedure) return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const ClassEntry& entry : registry.classes) {
        if (entry.name == windowClass.className) return false;
    }
    // Only the name and procedure are kept; the style, icons, cursor and instance of the class
    // have no effect here.
    registry.classes.push_back(ClassEntry{windowClass.className, windowClass.procedure});
    return true;
}

bool UnregisterClass(const char* className, InstanceHandle) {
    if (!className) return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto entry = std::find_if(registry.classes.begin(), registry.classes.end(),
                                    [className](const ClassEntry& e) { return e.name == className; });
    if (entry == registry.classes.end()) return false;
    registry.classes.erase(entry);
    return true;
}

WindowHandle CreateWindow(uint32_t, const char* className, const char* caption, uint32_t style, int x, int y,
                          int width, int height, WindowHandle, InstanceHandle) {
    // Child windows are made as ordinary top-level windows here.
    const WindowProc procedure = FindClassProcedure(className);
    // The order matters: an unknown class fails before SDL video is started, and video must be up
    // before the claim, which may flush SDL's event queue.
    if (!procedure || !EnsureVideo() || !ClaimVideoForCurrentThread()) return nullptr;
    SDL_Window* sdl = CreateSdlWindow(caption, style, x, y, width, height);
    if (!sdl) return nullptr;
    auto* window = new NativeWindow{sdl, SDL_GetWindowID(sdl), procedure, CurrentQueueShared(),
                                    ReadSdlRect(sdl), true, false, InputContext{}, style & ~kWsVisible};
    if (!window) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    // The input context points back at its window, whose address is known only once the record
    // exists.
    window->inputContext.window = window;
    NoteX11Window(*window);
    // Registered before the procedure is first called, so calls it makes with the new handle
    // already find a live window.
    RegisterWindow(window);
    SendMinMaxInfo(*window);
    ApplyDisplayModeToNewWindow(*window);
    return window;
}

bool DestroyWindow(WindowHandle window) {
    NativeWindow* record = nullptr;
    {
        // Only the thread that made a window may destroy it, as on Windows.
        std::lock_guard<std::mutex> guard(RegistryLock());
        record = FindLiveWindow(window);
        if (!record || record->destroying || !IsCurrentQueue(record->owner.get())) return false;
        // Set in the same hold of the lock as the test above, so a DestroyWindow made from the
        // kWmDestroy handler returns false instead of starting again.
        record->destroying = true;
    }
    SDL_HideWindow(record->sdl);
    // The record is still live here, so the procedure can use the handle while it handles the
    // message.
    record->procedure(window, kWmDestroy, 0, 0);
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        record->live = false;
        record->x11Window.store(0);
        // Taken out together with live, so GetNativeWindow, which reads under the lock, never
        // hands out the pointer once destruction has reached this step.
        std::swap(sdl, record->sdl);
    }
    // NoteFocus takes the registry lock itself, so it must come after the block above.
    NoteFocus(window, false);
    SDL_DestroyWindow(sdl);
    return true;
}

bool IsWindow(WindowHandle window) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    return FindLiveWindow(window) != nullptr;
}

bool ShowWindow(WindowHandle window, int command) {
    return RunOnWindowThread(window, [command](NativeWindow& record) {
        // Read before the command changes anything, as the result is the earlier visibility. False
        // therefore means hidden before, or no such window.
        const bool wasVisible = (SDL_GetWindowFlags(record.sdl) & SDL_WINDOW_SHOWN) != 0;
        switch (command) {
            case kSwHide: SDL_HideWindow(record.sdl); break;
            case kSwMinimize: SDL_MinimizeWindow(record.sdl); break;
            case kSwMaximize:
                SDL_ShowWindow(record.sdl);
                SDL_MaximizeWindow(record.sdl);
                break;
            case kSwRestore:
                SDL_ShowWindow(record.sdl);
                SDL_RestoreWindow(record.sdl);
                break;
            default: SDL_ShowWindow(record.sdl); break;
        }
        // Every command but kSwHide sets the bit, so a minimised window still counts as visible in
        // its style.
        SetVisibleBit(record, command != kSwHide);
        RefreshWindowRect(record);
        return wasVisible;
    });
}

bool SetForegroundWindow(WindowHandle window) {
    return RunOnWindowThread(window, [](NativeWindow& record) {
        SDL_RaiseWindow(record.sdl);
        return true;
    });
}

WindowHandle GetForegroundWindow() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    // Answers what NoteFocus last recorded, without asking SDL.
    return TheRegistry().focus;
}

bool ScreenToClient(WindowHandle window, Point* point) {
    Rect rect{};
    if (!point || !ReadRect(window, &rect)) return false;
    // For a window at 100, 50 the screen point 130, 70 becomes 30, 20. When the lookup fails the
    // point is unchanged.
    point->x -= rect.left;
    point->y -= rect.top;
    return true;
}

WindowHandle SetFocus(WindowHandle window) {
    WindowHandle previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        previous = TheRegistry().focus;
    }
    // Null only asks for the current focus; it takes the focus from no window.
    if (!window) return previous;
    const bool done = RunOnWindowThread(window, [](NativeWindow& record) {
        // The window system may refuse (an unmapped window): not an error here.
        SDL_SetWindowInputFocus(record.sdl);
        return true;
    });
    // Null means either that the window is gone or that no window had the focus before. The record
    // of the focus changes through NoteFocus, not here.
    return done ? previous : nullptr;
}

bool GetWindowRect(WindowHandle window, Rect* rect) {
    // The handle of a message box coming up on this thread is tried first; anything else is looked
    // up in the registry.
    if (ReadMessageBoxRect(window, rect)) return true;
    return ReadRect(window, rect);
}

bool GetClientRect(WindowHandle window, Rect* rect) {
    // A window at 100, 50, 900, 650 gives 0, 0, 800, 600.
    if (!ReadRect(window, rect)) return false;
    *rect = Rect{0, 0, rect->right - rect->left, rect->bottom - rect->top};
    return true;
}

bool AdjustWindowRect(Rect* rect, uint32_t, bool) {
    // Windows here have no frame of their own: the outer rectangle is the client's.
    return rect != nullptr;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool) {
    return RunOnWindowThread(window, [=](NativeWindow& record) {
        // Flags of 0 mean both move and resize, so the procedure also gets kWmGetMinMaxInfo.
        Place(record, x, y, width, height, 0);
        return true;
    });
}

bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                  uint32_t flags) {
    // A message box takes only the new position; the size, order and flags are ignored for it.
    if (MoveMessageBox(window, x, y)) return true;
    return RunOnWindowThread(window, [=](NativeWindow& record) {
        // Only the topmost band is kept; the order among other windows is the window system's.
        if (!(flags & kSwpNoZOrder) && (insertAfter == kHwndTopmost || insertAfter == kHwndNoTopmost)) {
            SDL_SetWindowAlwaysOnTop(record.sdl, insertAfter == kHwndTopmost ? SDL_TRUE : SDL_FALSE);
        }
        Place(record, x, y, width, height, flags);
        return true;
    });
}

uint32_t GetWindowLong(WindowHandle window, int index) {
    if (index != kGwlStyle) return 0;
    std::lock_guard<std::mutex> guard(RegistryLock());
    const NativeWindow* record = FindLiveWindow(window);
    // 0 can also mean a window that is gone, not just an empty style.
    return record ? record->style : 0;
}

uint32_t SetWindowLong(WindowHandle window, int index, uint32_t value) {
    if (index != kGwlStyle) return 0;
    uint32_t previous = 0;
    RunOnWindowThread(window, [&](NativeWindow& record) {
        // Read on the owning thread and without the lock held, since GetWindowLong takes it.
        previous = GetWindowLong(&record, kGwlStyle);
        SDL_SetWindowBordered(record.sdl, IsBorderless(value) ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowResizable(record.sdl, (value & kWsThickFrame) ? SDL_TRUE : SDL_FALSE);
        // The exclusive or leaves kWsVisible set only when old and new differ. Going from shown to
        // a value without the bit hides the window; an equal bit leaves SDL's visibility alone.
        if ((value ^ previous) & kWsVisible) {
            if (value & kWsVisible) SDL_ShowWindow(record.sdl);
            else SDL_HideWindow(record.sdl);
        }
        {
            std::lock_guard<std::mutex> guard(RegistryLock());
            // The whole value is stored, so GetWindowLong also reports bits that have no
            // counterpart in SDL.
            record.style = value;
        }
        RefreshWindowRect(record);
        return true;
    });
    return previous;
}

bool SetWindowText(WindowHandle window, const char* text) {
    return RunOnWindowThread(window, [text](NativeWindow& record) {
        // Null text empties the title. The captured pointer stays valid because the caller waits
        // until this has run.
        SDL_SetWindowTitle(record.sdl, text ? text : "");
        return true;
    });
}

void* GetNativeWindow(WindowHandle window) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    NativeWindow* record = FindLiveWindow(window);
    // The pointer is good only until DestroyWindow runs for this window; the lock covers the
    // lookup, not the caller's later use.
    return record ? record->sdl : nullptr;
}

}  // namespace platform::window
