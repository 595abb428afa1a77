// Message boxes: standard error when the environment asks for it, else the
// installed handler, else an SDL box when there is a display to show it on.
// A box that neither could show (no display; SDL's box refused, as under an
// X server without a window manager or fonts) is never taken as a yes: a
// question is answered Cancel, and the text goes to standard error and, for
// any other box, into the title of the game's windows.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/os/containers.h"
#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

constexpr uint32_t kMbButtonMask = 0x0F;
constexpr uint32_t kMbIconMask = 0xF0;
constexpr uint32_t kMbIconWarning = 0x30;
// How long an error that could not be shown stays in the window's title
// before the call returns: the box it stands for would have held the caller
// until the player answered, and the caller may end the game next.
constexpr auto kUnshownErrorHold = std::chrono::seconds(4);

std::atomic<MessageBoxHandler> g_handler{nullptr};
std::mutex g_boxLock;  // one box on screen at a time

bool EnvironmentIs(const char* name, const char* value) {
    const char* set = std::getenv(name);
    return set && std::strcmp(set, value) == 0;
}

bool IsSet(const char* name) {
    const char* set = std::getenv(name);
    return set && *set;
}

int WriteToStandardError(const char* text, const char* caption) {
    const platform::String line = platform::String(caption) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return kIdOk;
}

// The owner's SDL window, when the caller is the thread that owns it.
SDL_Window* OwnerWindow(WindowHandle owner) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    NativeWindow* record = FindLiveWindow(owner);
    return record && IsCurrentQueue(record->owner.get()) ? record->sdl : nullptr;
}

Uint32 SdlBoxKind(uint32_t flags) {
    switch (flags & kMbIconMask) {
        case kMbIconError: return SDL_MESSAGEBOX_ERROR;
        case kMbIconWarning: return SDL_MESSAGEBOX_WARNING;
        default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The button pressed, or -1 when no box could be shown.
int ShowSdlBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags) {
    const bool withCancel = (flags & kMbButtonMask) == kMbOkCancel;
    const Uint32 okFlags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                           (withCancel ? 0u : static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT));
    const SDL_MessageBoxButtonData buttons[] = {
        {okFlags, kIdOk, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdCancel, "Cancel"},
    };
    const SDL_MessageBoxData box{SdlBoxKind(flags) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 OwnerWindow(owner),
                                 caption,
                                 text,
                                 withCancel ? 2 : 1,
                                 buttons,
                                 nullptr};
    std::lock_guard<std::mutex> guard(g_boxLock);
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    // Closed without a button: what Escape would have chosen.
    if (pressed < 0) pressed = withCancel ? kIdCancel : kIdOk;
    return pressed;
}

// The box coming up on this thread and the thread's activation hook.
struct BoxRecord {
    Rect rect;
    bool shown;    // a box has come up on this thread
    bool placing;  // the hook is being called: the box's handle is live
};
thread_local BoxRecord t_box{};
thread_local HookProc t_cbtHook = nullptr;

WindowHandle BoxHandle() { return reinterpret_cast<WindowHandle>(&t_box); }

bool HasDisplay();

// The box is placed before it is shown: its starting place (the middle of
// the primary screen, when there is a display to ask), then the hook.
void PlaceBox() {
    constexpr int kBoxWidth = 400;
    constexpr int kBoxHeight = 150;
    const bool display = HasDisplay();
    const int left = display ? (GetSystemMetrics(kSmCxScreen) - kBoxWidth) / 2 : 0;
    const int top = display ? (GetSystemMetrics(kSmCyScreen) - kBoxHeight) / 2 : 0;
    t_box.rect = Rect{left, top, left + kBoxWidth, top + kBoxHeight};
    t_box.shown = true;
    if (HookProc hook = t_cbtHook) {
        t_box.placing = true;
        hook(kHcbtActivate, reinterpret_cast<uintptr_t>(BoxHandle()), 0);
        t_box.placing = false;
    }
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

// Puts "caption: text" (its first line) into the title of the owner, or of
// every live window when the owner is none or gone; true when any took it.
bool WriteToWindowTitles(WindowHandle owner, const char* text, const char* caption) {
    platform::String line = platform::String(caption) + ": " + text;
    const size_t end = line.find('\n');
    if (end != platform::String::npos) line.resize(end);
    platform::Vector<WindowHandle> windows;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        if (owner && FindLiveWindow(owner)) windows.push_back(owner);
    }
    if (windows.empty()) windows = LiveWindows();
    bool written = false;
    for (WindowHandle window : windows) written = SetWindowText(window, line.c_str()) || written;
    return written;
}

// A box that could not be shown.
int AnswerUnshownBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags) {
    const bool question = (flags & kMbButtonMask) == kMbOkCancel;
    WriteToStandardError(text, caption);
    if (question) {
        std::fputs("(the question could not be shown: it is answered Cancel)\n", stderr);
        std::fflush(stderr);
        return kIdCancel;
    }
    const bool titled = WriteToWindowTitles(owner, text, caption);
    if (titled && (flags & kMbIconMask) == kMbIconError) std::this_thread::sleep_for(kUnshownErrorHold);
    return kIdOk;
}

}  // namespace

bool ReadMessageBoxRect(WindowHandle window, Rect* rect) {
    if (window != BoxHandle() || !t_box.placing || !rect) return false;
    *rect = t_box.rect;
    return true;
}

bool MoveMessageBox(WindowHandle window, int x, int y) {
    if (window != BoxHandle() || !t_box.placing) return false;
    const Rect& r = t_box.rect;
    t_box.rect = Rect{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    return true;
}

HookHandle SetWindowsHookEx(int kind, HookProc procedure, InstanceHandle, uint32_t threadId) {
    if (kind != kWhCbt || threadId != 0 || !procedure) return nullptr;
    t_cbtHook = procedure;
    return reinterpret_cast<HookHandle>(&t_cbtHook);
}

bool UnhookWindowsHookEx(HookHandle hook) {
    if (hook != reinterpret_cast<HookHandle>(&t_cbtHook) || !t_cbtHook) return false;
    t_cbtHook = nullptr;
    return true;
}

bool GetMessageBoxRect(Rect* rect) {
    if (!t_box.shown || !rect) return false;
    *rect = t_box.rect;
    return true;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return g_handler.exchange(handler); }

int MessageBox(WindowHandle owner, const char* textUtf8, const char* captionUtf8, uint32_t flags) {
    const char* text = textUtf8 ? textUtf8 : "";
    const char* caption = captionUtf8 ? captionUtf8 : "Error";
    // End-to-end runs must never wait for a person: the switch wins.
    if (EnvironmentIs("ZANT_MESSAGEBOX", "stderr")) return WriteToStandardError(text, caption);
    int pressed = -1;
    if (MessageBoxHandler handler = g_handler.load()) {
        PlaceBox();
        pressed = handler(owner, text, caption, flags);
    } else if (HasDisplay()) {
        PlaceBox();
        pressed = ShowSdlBox(owner, text, caption, flags);
    }
    return pressed >= 0 ? pressed : AnswerUnshownBox(owner, text, caption, flags);
}

}  // namespace platform::window
