// SDL events translated into the Windows message records that window
// procedures and hooks expect. Runs on the thread that owns SDL video.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/os/containers.h"
#include "platform/window/key_map.h"
#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

// Mouse-message key state flags (wParam).
constexpr uintptr_t kMkLButton = 0x01;
// The button bits here follow the Windows layout, which differs from SDL's, so SDL button masks
// have to pass through ButtonFlagsFromSdl before they are mixed with these flags.
constexpr uintptr_t kMkRButton = 0x02;
constexpr uintptr_t kMkShift = 0x04;
constexpr uintptr_t kMkControl = 0x08;
constexpr uintptr_t kMkMButton = 0x10;
constexpr int kWheelDelta = 120;
constexpr uint32_t kVkMenu = 0x12;
constexpr uint32_t kVkF10 = 0x79;

// Buttons held, as the events seen so far tell.
uintptr_t g_buttons = 0;

// Two 16-bit halves, as MAKELPARAM packs them.
intptr_t PackWords(int low, int high) {
    // Going through uint16_t keeps the low 16 bits of each half, so a negative coordinate survives
    // as two's complement and cannot spill into the other half: PackWords(-1, 5) gives 0x0005FFFF.
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                 static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
}

// Binds the queue, target window and time, so that the messages made from one SDL event agree on
// all three. It holds a reference to the queue and must not outlive the caller's deque.
struct Output {
    platform::Deque<Message>& queue;
    WindowHandle window;
    uint32_t time;

    void operator()(uint32_t message, uintptr_t wParam, intptr_t lParam) const {
        queue.push_back(Message{window, message, wParam, lParam, time});
    }
};

// The buttons come from g_buttons, so a caller that changes them must do so before this call.
// Shift and Ctrl are SDL's state at the time of the call, since mouse events carry no modifiers.
uintptr_t MouseKeyFlags() {
    const SDL_Keymod mod = SDL_GetModState();
    uintptr_t flags = g_buttons;
    if (mod & KMOD_SHIFT) flags |= kMkShift;
    if (mod & KMOD_CTRL) flags |= kMkControl;
    return flags;
}

// SDL's mask has middle as its second bit and right as its third, so the bits are mapped one by
// one: left and right held is 5 in SDL and 0x03 here. Extra buttons are dropped.
uintptr_t ButtonFlagsFromSdl(Uint32 state) {
    uintptr_t flags = 0;
    if (state & SDL_BUTTON_LMASK) flags |= kMkLButton;
    if (state & SDL_BUTTON_RMASK) flags |= kMkRButton;
    if (state & SDL_BUTTON_MMASK) flags |= kMkMButton;
    return flags;
}

// Asks SDL for the size, for the maximised and restored events, which do not bring one in their
// data.
intptr_t ClientSize(WindowHandle window) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    return PackWords(width, height);
}

void TranslateWindowEvent(const SDL_WindowEvent& event, const Output& out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: out(kWmClose, 0, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The record is refreshed before the message is queued, here and for moves, so that
            // the stored rectangle is not behind the message that reports it.
            RefreshWindowRect(*out.window);
            // The size event does not tell why the size changed; the window's flags do.
            const bool maximized = (SDL_GetWindowFlags(out.window->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
            out(kWmSize, maximized ? kSizeMaximized : kSizeRestored, PackWords(event.data1, event.data2));
            break;
        }
        case SDL_WINDOWEVENT_MOVED:
            RefreshWindowRect(*out.window);
            out(kWmMove, 0, PackWords(event.data1, event.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED: out(kWmSize, kSizeMinimized, 0); break;
        case SDL_WINDOWEVENT_MAXIMIZED: out(kWmSize, kSizeMaximized, ClientSize(out.window)); break;
        case SDL_WINDOWEVENT_RESTORED: out(kWmSize, kSizeRestored, ClientSize(out.window)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Focus is noted first, then activation is queued ahead of the focus message; the loss
            // below keeps the same order.
            NoteFocus(out.window, true);
            out(kWmActivate, kWaActive, 0);
            out(kWmSetFocus, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            NoteFocus(out.window, false);
            out(kWmActivate, kWaInactive, 0);
            out(kWmKillFocus, 0, 0);
            break;
        default: break;
    }
}

// lParam of a key message: repeat count, scan code, extended-key flag,
// Alt context, previous key state and transition state.
intptr_t KeyMessageBits(const KeyCode& key, bool alt, bool repeat, bool up) {
    // The repeat count is 1 even for auto-repeat, as each repeat arrives as its own event. A first
    // press of A (scan code 0x1E) gives 0x001E0001 and its release 0xC01E0001.
    uint32_t bits = 1 | (key.scanCode & 0xFF) << 16;
    if (key.extended) bits |= 1u << 24;
    if (alt) bits |= 1u << 29;
    // Bit 30 says the key was down before this message, which holds for a release as much as for a
    // repeat.
    if (repeat || up) bits |= 1u << 30;
    if (up) bits |= 1u << 31;
    return static_cast<intptr_t>(bits);
}

void TranslateKey(const SDL_KeyboardEvent& event, const Output& out) {
    const SDL_Keysym& keysym = event.keysym;
    const KeyCode key = MapKey(keysym.scancode, keysym.sym, (keysym.mod & KMOD_NUM) != 0);
    // A key without a Windows code sends no key message; text it types still arrives through
    // TranslateText.
    if (key.virtualKey == 0) return;
    const bool up = event.type == SDL_KEYUP;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    // Keys typed with Alt (and Alt and F10 themselves) are system keys, unless
    // Ctrl is down too.
    const bool system = (keysym.mod & KMOD_CTRL) == 0 && (alt || key.virtualKey == kVkMenu || key.virtualKey == kVkF10);
    // F10 alone and Alt with a letter go out as system keys, while Ctrl+Alt with a letter is an
    // ordinary key message whose lParam still has the Alt bit.
    const uint32_t message = system ? (up ? kWmSysKeyUp : kWmSysKeyDown) : (up ? kWmKeyUp : kWmKeyDown);
    out(message, key.virtualKey, KeyMessageBits(key, alt, event.repeat != 0, up));
}

// Decodes one UTF-8 sequence at text[i]; malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    // At least one byte is consumed on every path, which is what lets the loop in TranslateText
    // end.
    const auto lead = static_cast<unsigned char>(text[i++]);
    int extra = 0;
    char32_t point = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        point = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence is not consumed but starts the next one: E2 41 gives
        // U+FFFD and then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        point = point << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // Four-byte sequences can hold values up to 0x1FFFFF, beyond the last Unicode code point. A
    // good sequence such as E2 82 AC comes out as 0x20AC.
    return point > 0x10FFFF ? 0xFFFD : point;
}

void TranslateText(const SDL_TextInputEvent& event, const Output& out) {
    const std::string_view text(event.text);
    for (size_t i = 0; i < text.size();) {
        const char32_t point = NextCodePoint(text, i);
        if (point < 0x10000) {
            out(kWmChar, point, 1);
        } else {
            // WM_CHAR carries one UTF-16 unit, so larger code points go as a surrogate pair, high
            // half first: U+1F600 has offset 0xF600 and gives 0xD83D, then 0xDE00.
            const char32_t offset = point - 0x10000;
            out(kWmChar, 0xD800 + (offset >> 10), 1);
            out(kWmChar, 0xDC00 + (offset & 0x3FF), 1);
        }
    }
}

void TranslateMotion(const SDL_MouseMotionEvent& event, const Output& out) {
    // A motion event reports all buttons, so the state is replaced and not merged; this also
    // corrects a press or release that was missed.
    g_buttons = ButtonFlagsFromSdl(event.state);
    // The cursor message goes ahead of the move, with the hit-test code in the low half and the
    // mouse message that caused it in the high half.
    out(kWmSetCursor, reinterpret_cast<uintptr_t>(out.window), PackWords(kHtClient, kWmMouseMove));
    out(kWmMouseMove, MouseKeyFlags(), PackWords(event.x, event.y));
}

void TranslateButton(const SDL_MouseButtonEvent& event, const Output& out) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    uintptr_t flag = 0;
    uint32_t message = 0;
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            flag = kMkLButton;
            message = down ? kWmLButtonDown : kWmLButtonUp;
            break;
        case SDL_BUTTON_RIGHT:
            flag = kMkRButton;
            message = down ? kWmRButtonDown : kWmRButtonUp;
            break;
        case SDL_BUTTON_MIDDLE:
            flag = kMkMButton;
            message = down ? kWmMButtonDown : kWmMButtonUp;
            break;
        default: return;
    }
    // Updated before the flags are read, so a press includes its own button and a release does
    // not: with left held, pressing right sends 0x03, and releasing left then sends 0x02.
    g_buttons = down ? (g_buttons | flag) : (g_buttons & ~flag);
    out(message, MouseKeyFlags(), PackWords(event.x, event.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& event, const Output& out) {
    float amount = event.preciseY;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
    // Fractions of a notch count, half a notch being 60. The clamp keeps the value within the
    // signed 16 bits it is packed into.
    const long delta = std::clamp(std::lround(amount * kWheelDelta), -32768L, 32767L);
    // Purely horizontal scrolling ends here, as do movements that round to nothing; no remainder
    // is carried over.
    if (delta == 0) return;
    // The wheel message carries the cursor's screen position.
    Rect rect{};
    GetWindowRect(out.window, &rect);
    // The delta takes the high half and the key flags the low one: one notch of -120 with no keys
    // held gives 0xFF880000.
    const uintptr_t wParam = MouseKeyFlags() | static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
    out(kWmMouseWheel, wParam, PackWords(rect.left + event.mouseX, rect.top + event.mouseY));
}

// A display was added, removed or turned: every window hears of the desktop mode.
void TranslateDisplayChange(platform::Deque<Message>& queue, uint32_t time) {
    SDL_DisplayMode mode{};
    // Without a desktop mode to report, no window is told anything.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    const uintptr_t bitsPerPixel = SDL_BITSPERPIXEL(mode.format);
    for (WindowHandle window : LiveWindows()) {
        Output{queue, window, time}(kWmDisplayChange, bitsPerPixel, PackWords(mode.w, mode.h));
    }
}

void TranslatePosted(const SDL_UserEvent& event, platform::Deque<Message>& queue) {
    WindowHandle window = nullptr;
    // Id 0 marks a message posted to no window in particular; it is queued with a null window.
    if (event.windowID != 0) {
        window = WindowFromSdlId(event.windowID);
        if (!window) return;  // destroyed since: its messages go with it
    }
    // The message number travels in the event's code and both parameters in its data pointers,
    // which are cast back to integers and not followed.
    queue.push_back(Message{window, static_cast<uint32_t>(event.code), reinterpret_cast<uintptr_t>(event.data1),
                            reinterpret_cast<intptr_t>(event.data2), TickFromSdl(event.timestamp)});
}

// The window an input or window event is for; 0 for other events.
uint32_t EventWindowId(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return event.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return event.key.windowID;
        case SDL_TEXTINPUT: return event.text.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        case SDL_MOUSEWHEEL: return event.wheel.windowID;
        default: return 0;
    }
}

// The event types here must match those in EventWindowId: a type missing there has id 0 and is
// dropped before it gets this far.
void TranslateWindowInput(const SDL_Event& event, const Output& out) {
    switch (event.type) {
        case SDL_WINDOWEVENT: TranslateWindowEvent(event.window, out); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(event.key, out); break;
        case SDL_TEXTINPUT: TranslateText(event.text, out); break;
        case SDL_MOUSEMOTION: TranslateMotion(event.motion, out); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(event.button, out); break;
        case SDL_MOUSEWHEEL: TranslateWheel(event.wheel, out); break;
        default: break;
    }
}

}  // namespace

// Appends none, one or several messages for one event. Posted and display events are handled first
// because they need not belong to one window, while the rest are dropped unless their window id
// leads to a live window.
void TranslateEvent(const SDL_Event& event, platform::Deque<Message>& out) {
    if (event.type == PostedEventType()) {
        TranslatePosted(event.user, out);
        return;
    }
    const uint32_t time = TickFromSdl(event.common.timestamp);
    if (event.type == SDL_DISPLAYEVENT) {
        TranslateDisplayChange(out, time);
        return;
    }
    const uint32_t sdlId = EventWindowId(event);
    if (sdlId == 0) return;
    const WindowHandle window = WindowFromSdlId(sdlId);
    if (!window) return;
    TranslateWindowInput(event, Output{out, window, time});
}

}  // namespace platform::window
