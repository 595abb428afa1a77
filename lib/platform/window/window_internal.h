#pragma once
// State shared by the parts of the window layer. Internal to this folder.
//
// Threads and SDL: one thread at a time owns the SDL windows (the thread that
// created them: the engine's window thread). It alone creates, places and
// destroys them and pumps SDL's event queue. Other threads reach it in two
// ways: PostMessage pushes an SDL user event, so posted messages and window
// system events come out of one queue in arrival order; and calls on a
// window's placement made elsewhere are queued as work for the owning thread,
// which wakes (an SDL user event) and runs them before its next message, while
// the caller waits, as a cross-thread call on Windows does.

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/containers.h"
#include "platform/os/inplace_function.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

namespace platform::window {

struct InputContext {
    WindowHandle window;
    bool open;
    uint32_t conversion;
    uint32_t sentence;
};

struct NativeCursor {
    SDL_SystemCursor shape;
    SDL_Cursor* cursor;  // made on first use, on the thread that owns SDL video
};

struct NativeIcon {
    int resource;
};

struct NativeWindow;

// Work run on another thread while its caller waits, and work on a window
// on the thread that owns it. Each keeps its captures inside itself, so a
// call takes no heap block of its own.
using ThreadCall = platform::os::InplaceFunction<bool(), 48>;
using WindowCall = platform::os::InplaceFunction<bool(NativeWindow&), 48>;

// Work queued for a thread by another one.
struct PendingCall {
    const ThreadCall* work;
    bool done;
    bool result;
};

// The message queue of one thread.
struct ThreadQueue {
    // Touched by the owning thread only.
    platform::Deque<Message> ready;  // translated or posted, waiting to be taken
    bool quitPending = false;
    int quitCode = 0;
    bool ownsVideo = false;  // its messages come through SDL's event queue

    // Shared with other threads.
    std::mutex lock;
    std::condition_variable changed;
    platform::Deque<PendingCall*> calls;
    bool alive = true;  // false once the thread has ended
};

struct NativeWindow {
    // Set at creation; sdl is cleared (under the registry lock) when destroyed.
    SDL_Window* sdl;
    uint32_t sdlId;
    WindowProc procedure;
    std::shared_ptr<ThreadQueue> owner;
    // Guarded by the registry lock.
    Rect rect;  // screen coordinates; frames have no thickness here
    bool live;
    bool destroying;
    InputContext inputContext;
    uint32_t style;  // kWsVisible set while shown
    // The X11 window, 0 when not on X11 or once destroyed; read without the
    // registry lock by CaptureClientArea.
    std::atomic<unsigned long> x11Window{0};
};

// --- video.cpp ---
// Initialises SDL video once per process; false when no display can be used.
bool EnsureVideo();

bool VideoReady();
uint32_t PostedEventType();  // an SDL user event carrying a posted message
uint32_t WakeEventType();    // an SDL user event that only wakes the pump
// An SDL event's time stamp on the tick-count clock.
uint32_t TickFromSdl(uint32_t sdlTimestamp);

// --- message_loop.cpp ---
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueueShared();
bool IsCurrentQueue(const ThreadQueue* queue);
// Runs work on the queue's thread and waits for it; false when that thread
// has ended.
bool CallOnThread(ThreadQueue& queue, const ThreadCall& work);

// --- window.cpp ---
std::mutex& RegistryLock();
// Under RegistryLock: the window record when the handle is a live window.
NativeWindow* FindLiveWindow(WindowHandle window);
// Takes the lock.
WindowHandle WindowFromSdlId(uint32_t sdlId);
platform::Vector<WindowHandle> LiveWindows();
// On the owning thread: the cached rectangle from SDL's own.
void RefreshWindowRect(NativeWindow& window);
// Runs work with the live window on the thread that owns it (directly when
// that is the calling thread); false when the window is gone.
bool RunOnWindowThread(WindowHandle window, const WindowCall& work);
// Hides and retires the windows of a thread that ends, and gives up its
// ownership of SDL video.
void RetireThreadWindows(const ThreadQueue* queue);
void NoteFocus(WindowHandle window, bool gained);

// --- capture.cpp ---
// Notes where a new window lives on the X server, for CaptureClientArea.
void NoteX11Window(NativeWindow& window);

// --- display.cpp ---
// Applies the full-screen mode in force (if any) to a new window.
void ApplyDisplayModeToNewWindow(NativeWindow& window);

// --- monitor.cpp ---
// The WM_GETMINMAXINFO record of a window at that place, before its
// procedure sees it.
MinMaxInfo DefaultMinMaxInfo(const Rect& windowRect);

// --- event_translation.cpp ---
// Appends the messages of one SDL event to the queue (none for most events).
void TranslateEvent(const SDL_Event& event, platform::Deque<Message>& out);

// --- message_box.cpp ---
// The message box coming up on the calling thread, as a window handle for
// its activation hook: its rectangle, and a move that keeps its size.
bool ReadMessageBoxRect(WindowHandle window, Rect* rect);
bool MoveMessageBox(WindowHandle window, int x, int y);

}  // namespace platform::window
