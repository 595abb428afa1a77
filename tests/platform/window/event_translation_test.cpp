/*
 * Checks how SDL events turn into Windows-style messages at a window procedure. Each test builds
 * SDL events by hand, stamped with the id of a hidden window that a WindowThread owns, and passes
 * them to Translate. That pushes them to SDL's queue, posts a marker message behind them and
 * returns what the procedure received before the marker. The tests then compare message number,
 * wParam and lParam with a table. Without a display the tests are skipped.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/window/window_thread.h"

namespace {

namespace pw = platform::window;
using window_test::Received;
using window_test::WindowThread;

// The real handle is known only at run time, so Translate puts this value in its place wherever a
// wParam equals the handle.
constexpr uintptr_t kTheWindow = ~uintptr_t{0};  // stands for the window's handle in expectations

struct Expected {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

bool operator==(const Expected& a, const Expected& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// GoogleTest finds this by name when a comparison fails, and prints the values in hex, as the
// tables give them.
void PrintTo(const Expected& e, std::ostream* out) {
    *out << std::hex << "{0x" << e.message << ", 0x" << e.wParam << ", 0x" << e.lParam << "}";
}

// Packs two 16-bit values as Windows does for coordinates: Words(5, 6) is 0x00060005. The masks
// keep a negative value in its own half, so Words(-1, 2) is 0x0002FFFF.
intptr_t Words(int low, int high) {
    return static_cast<intptr_t>(static_cast<uint32_t>(low & 0xFFFF) | static_cast<uint32_t>(high & 0xFFFF) << 16);
}

// A hidden window: the window system sends it no input of its own, so what
// arrives is what the test pushed.
class EventTranslation : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can use thread_
        // without checking it for null.
        if (!window_test::HasDisplay()) GTEST_SKIP() << "no display to use";
        WindowThread::Options options;
        options.show = false;
        thread_ = std::make_unique<WindowThread>(options);
        ASSERT_NE(thread_->window(), nullptr);
        id_ = SDL_GetWindowID(static_cast<SDL_Window*>(pw::GetNativeWindow(thread_->window())));
    }

    // Pushes the events and returns the messages the procedure got for them.
    std::vector<Expected> Translate(std::vector<SDL_Event> events) {
        // Drops messages from the window's creation or from the case before, which would otherwise
        // be counted here.
        thread_->clearReceived();
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative value on error. SDL copies the event, so the local vector need not outlive the
        // call.
        for (SDL_Event& event : events) EXPECT_EQ(SDL_PushEvent(&event), 1);
        // The marker shows when the events have been dealt with. An event that yields no message
        // thus gives an empty list, with no need to wait for a timeout.
        EXPECT_TRUE(pw::PostMessage(thread_->window(), window_test::kMarker, 0, 0));
        EXPECT_TRUE(thread_->waitForMessage(window_test::kMarker));
        std::vector<Expected> got;
        for (const Received& one : thread_->received()) {
            if (one.message == window_test::kMarker) break;
            EXPECT_EQ(one.window, thread_->window());
            const bool isWindow = one.wParam == reinterpret_cast<uintptr_t>(thread_->window());
            got.push_back(Expected{one.message, isWindow ? kTheWindow : one.wParam, one.lParam});
        }
        return got;
    }

    SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, bool repeat = false) const {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = id_;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        // Num Lock is on in every key event, yet no expected message reflects it, so it must not
        // be taken for a modifier.
        event.key.keysym.mod = static_cast<Uint16>(mod | KMOD_NUM);
        return event;
    }

    SDL_Event Motion(int x, int y, Uint32 state) const {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id_;
        event.motion.x = x;
        event.motion.y = y;
        // A mask of the buttons held, such as SDL_BUTTON_LMASK, unlike the button number in a
        // button event.
        event.motion.state = state;
        return event;
    }

    SDL_Event Button(Uint32 type, Uint8 button, int x, int y) const {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = id_;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    SDL_Event Wheel(float amount, Uint32 direction, int x, int y) const {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = id_;
        // The cast drops any fraction, so 0.5 would give y 0 and preciseY 0.5. The tests use whole
        // notches, where both fields agree.
        event.wheel.y = static_cast<Sint32>(amount);
        event.wheel.preciseY = amount;
        event.wheel.direction = direction;
        event.wheel.mouseX = x;
        event.wheel.mouseY = y;
        return event;
    }

    // The event's data fields stay zero, so a size expected in a message cannot have come from the
    // event.
    SDL_Event Window(Uint8 what) const {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id_;
        event.window.event = what;
        return event;
    }

    SDL_Event Text(const char* utf8) const {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = id_;
        // Longer text would be cut to SDL's fixed array, terminator included, so test strings have
        // to be short.
        SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
        return event;
    }

    std::unique_ptr<WindowThread> thread_;
    Uint32 id_ = 0;
};

TEST_F(EventTranslation, KeysBecomeKeyMessages) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<Expected> expected;
    };
    // In lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 marks an
    // extended key, bit 29 Alt held, bit 30 that the key was already down and bit 31 a release.
    // Letter A has scan code 0x1E: 0x001E0001 when pressed, 0x401E0001 when repeated, 0xC01E0001
    // when released. Alt+F4 adds bit 29 and becomes a system key. F10 is one even without Alt,
    // while Ctrl+Alt gives a plain key message that still carries bit 29.
    const Case cases[] = {
        {"letter down", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0), {{pw::kWmKeyDown, 'A', 0x001E0001}}},
        {"held letter repeats", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, true),
         {{pw::kWmKeyDown, 'A', 0x401E0001}}},
        {"letter up", Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, 0), {{pw::kWmKeyUp, 'A', 0xC01E0001}}},
        {"extended key", Key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 0), {{pw::kWmKeyDown, 0x26, 0x01480001}}},
        {"Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, 0), {{pw::kWmKeyDown, 0x0D, 0x001C0001}}},
        {"Escape up", Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0), {{pw::kWmKeyUp, 0x1B, 0xC0010001}}},
        {"Alt itself", Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
         {{pw::kWmSysKeyDown, 0x12, 0x20380001}}},
        {"Alt+F4", Key(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT),
         {{pw::kWmSysKeyDown, 0x73, 0x203E0001}}},
        {"Alt+F4 up", Key(SDL_KEYUP, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT),
         {{pw::kWmSysKeyUp, 0x73, 0xE03E0001}}},
        {"F10 alone", Key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10, 0), {{pw::kWmSysKeyDown, 0x79, 0x00440001}}},
        {"Ctrl+Alt is no system key", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT),
         {{pw::kWmKeyDown, 'A', 0x201E0001}}},
        {"key without a Windows code", Key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Translate({c.event}), c.expected);
    }
}

TEST_F(EventTranslation, MouseBecomesMouseMessages) {
    pw::Rect rect{};
    // Needed for the wheel cases: wheel messages carry screen coordinates, while moves and clicks
    // carry positions within the window.
    ASSERT_TRUE(pw::GetWindowRect(thread_->window(), &rect));
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected;
    };
    // Comes before each mouse move. Its lParam holds the hit-test result in the low word and the
    // message that caused it in the high word.
    const Expected setCursor{pw::kWmSetCursor, kTheWindow, Words(pw::kHtClient, pw::kWmMouseMove)};
    // The low word of wParam shows the buttons held after the event: 0x01 left, 0x02 right, 0x10
    // middle. Pressing the middle button with the right one held gives 0x12, and releasing it
    // gives 0x02 again. A wheel message has a signed distance in the high word, 120 for each
    // notch: two notches towards the user are -240, or 0xFF10, and one flipped notch is -120, or
    // 0xFF88.
    const Case cases[] = {
        {"move", {Motion(10, 20, 0)}, {setCursor, {pw::kWmMouseMove, 0, Words(10, 20)}}},
        {"drag with the left button",
         {Motion(3, 4, SDL_BUTTON_LMASK)},
         {setCursor, {pw::kWmMouseMove, 0x01, Words(3, 4)}}},
        {"left click",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6)},
         {{pw::kWmLButtonDown, 0x01, Words(5, 6)}, {pw::kWmLButtonUp, 0, Words(5, 6)}}},
        {"right button held while the middle one is clicked",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 2), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2)},
         {{pw::kWmRButtonDown, 0x02, Words(1, 2)},
          {pw::kWmMButtonDown, 0x12, Words(1, 2)},
          {pw::kWmMButtonUp, 0x02, Words(1, 2)},
          {pw::kWmRButtonUp, 0, Words(1, 2)}}},
        {"wheel away from the user, at the cursor's screen position",
         {Wheel(1, SDL_MOUSEWHEEL_NORMAL, 7, 8)},
         {{pw::kWmMouseWheel, 120u << 16, Words(rect.left + 7, rect.top + 8)}}},
        {"wheel towards the user, two notches",
         {Wheel(-2, SDL_MOUSEWHEEL_NORMAL, 0, 0)},
         {{pw::kWmMouseWheel, uintptr_t{0xFF10} << 16, Words(rect.left, rect.top)}}},
        {"flipped wheel",
         {Wheel(1, SDL_MOUSEWHEEL_FLIPPED, 0, 0)},
         {{pw::kWmMouseWheel, uintptr_t{0xFF88} << 16, Words(rect.left, rect.top)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Translate(c.events), c.expected);
    }
}

TEST_F(EventTranslation, ModifierKeysShowInMouseMessages) {
    // SDL's mouse events have no modifier field, so the state is set in SDL itself. One left and
    // one right key are used, since either side has to count.
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL));
    const std::vector<Expected> got = Translate({Motion(1, 1, 0)});
    // Reset before the assertions, because a failed ASSERT returns at once and would leave the
    // modifiers set for later tests.
    SDL_SetModState(KMOD_NONE);
    ASSERT_EQ(got.size(), 2u);
    // The first message is the cursor one; the move follows with 0x04 for Shift and 0x08 for Ctrl.
    EXPECT_EQ(got[1].wParam, 0x04u | 0x08u);
}

TEST_F(EventTranslation, WindowEventsBecomeWindowMessages) {
    struct Case {
        const char* name;
        Uint8 event;
        std::vector<Expected> expected;
    };
    // Activation has to come before the focus message, both on gaining and on losing focus. A
    // minimised window reports size 0, the other two states 320 by 200.
    const Case cases[] = {
        {"focus gained", SDL_WINDOWEVENT_FOCUS_GAINED, {{pw::kWmActivate, pw::kWaActive, 0}, {pw::kWmSetFocus, 0, 0}}},
        {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, {{pw::kWmActivate, pw::kWaInactive, 0}, {pw::kWmKillFocus, 0, 0}}},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, {{pw::kWmSize, pw::kSizeMinimized, 0}}},
        {"restored", SDL_WINDOWEVENT_RESTORED, {{pw::kWmSize, pw::kSizeRestored, Words(320, 200)}}},
        {"maximised", SDL_WINDOWEVENT_MAXIMIZED, {{pw::kWmSize, pw::kSizeMaximized, Words(320, 200)}}},
        {"exposed: nothing", SDL_WINDOWEVENT_EXPOSED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Translate({Window(c.event)}), c.expected);
    }
}

TEST_F(EventTranslation, DisplayChangeGoesToTheWindow) {
    SDL_Event event{};
    // A display event names no window, yet the message has to reach this one.
    event.type = SDL_DISPLAYEVENT;
    event.display.event = SDL_DISPLAYEVENT_CONNECTED;
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    const std::vector<Expected> got = Translate({event});
    // Stops the test here if the count is wrong, since the lines below index the first message.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, pw::kWmDisplayChange);
    EXPECT_EQ(got[0].lParam, Words(mode.w, mode.h));
}

TEST_F(EventTranslation, TextBecomesCharactersInUtf16Units) {
    pw::InputContext* context = pw::ImmGetContext(thread_->window());
    ASSERT_TRUE(pw::ImmSetOpenStatus(context, true));
    const std::vector<Expected> got = Translate({Text("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80")});  // a é あ 😀
    pw::ImmSetOpenStatus(context, false);
    // One message for each UTF-16 unit, so four characters give five messages. The last character,
    // U+1F600, lies beyond 16 bits: less 0x10000 it leaves 0xF600, whose upper ten bits give
    // 0xD800 + 0x3D = 0xD83D and lower ten 0xDC00 + 0x200 = 0xDE00.
    const std::vector<Expected> expected = {{pw::kWmChar, 'a', 1},
                                            {pw::kWmChar, 0xE9, 1},
                                            {pw::kWmChar, 0x3042, 1},
                                            {pw::kWmChar, 0xD83D, 1},
                                            {pw::kWmChar, 0xDE00, 1}};
    EXPECT_EQ(got, expected);
}

}  // namespace
