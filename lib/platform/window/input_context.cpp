// The input method of a window: open means SDL text input is on (characters
// arrive as WM_CHAR); the conversion and sentence modes are kept as values.

#include "platform/window/window_internal.h"

namespace platform::window {

// The context is part of the window's record, so the pointer is good only as long as that record.
// The lock covers the look-up alone.
InputContext* ImmGetContext(WindowHandle window) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    NativeWindow* record = FindLiveWindow(window);
    return record ? &record->inputContext : nullptr;
}

// Nothing was allocated for the caller, so there is nothing to free.
bool ImmReleaseContext(WindowHandle, InputContext* context) { return context != nullptr; }

bool ImmGetOpenStatus(InputContext* context) {
    if (!context) return false;
    std::lock_guard<std::mutex> guard(RegistryLock());
    return context->open;
}

bool ImmSetOpenStatus(InputContext* context, bool open) {
    if (!context) return false;
    WindowHandle window = nullptr;
    {
        // The lock is dropped before the work is handed to the window's thread, so the SDL calls
        // do not run under this guard. The flag is stored first and stays set whatever that call
        // returns.
        std::lock_guard<std::mutex> guard(RegistryLock());
        context->open = open;
        window = context->window;
    }
    return RunOnWindowThread(window, [open](NativeWindow&) {
        if (open) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
        return true;
    });
}

// Either output may be null when the caller wants just the other value.
bool ImmGetConversionStatus(InputContext* context, uint32_t* conversion, uint32_t* sentence) {
    if (!context) return false;
    std::lock_guard<std::mutex> guard(RegistryLock());
    if (conversion) *conversion = context->conversion;
    if (sentence) *sentence = context->sentence;
    return true;
}

// The modes are stored for later reading; SDL is not told.
bool ImmSetConversionStatus(InputContext* context, uint32_t conversion, uint32_t sentence) {
    if (!context) return false;
    std::lock_guard<std::mutex> guard(RegistryLock());
    context->conversion = conversion;
    context->sentence = sentence;
    return true;
}

}  // namespace platform::window
