/*
 * Checks how the platform's input layer turns SDL state into keyboard, mouse and pad readings. The
 * first test exercises the scancode mapping alone; the others share a fixture that starts the
 * current back end, inject input, and then read it back through the same calls a game would use.
 * Input waits between injection and reading, so the order of injections and reads is what each
 * test is about. The back end outlives a single test, hence the detaching, flushing and first
 * throwaway readings.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/input/backend.h"
#include "platform/input/injection.h"
#include "platform/input/input.h"
#include "platform/os/debug_output.h"

namespace pi = platform::input;

namespace {

// An extended key is its set one code with 0x80 added: Up is E0 48 on the wire, so 0x48 + 0x80 =
// 0xC8, while keypad 7 stays at plain 0x47.
TEST(DirectInputKeys, AreTheSetOneScanCodesWithTheExtendedBit) {
    struct Case {
        SDL_Scancode scancode;
        uint8_t key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E},     {SDL_SCANCODE_K, 0x25},
        {SDL_SCANCODE_W, 0x11},      {SDL_SCANCODE_TAB, 0x0F},   {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_RALT, 0xB8},  {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_RGUI, 220},    {SDL_SCANCODE_F11, 0x57},   {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_KP_EQUALS, 0x8D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pi::DirectInputKeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
        // The round trip starts from the key code, so it holds as long as the reverse mapping
        // picks a scancode that leads back to the same key.
        EXPECT_EQ(pi::DirectInputKeyFromScancode(pi::ScancodeFromDirectInputKey(c.key)), c.key);
    }
    // Zero means "no key" in both directions. The inputs -1 and SDL_NUM_SCANCODES lie just outside
    // the scancode range on either side and must give zero too.
    EXPECT_EQ(pi::DirectInputKeyFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(pi::DirectInputKeyFromScancode(-1), 0);
    EXPECT_EQ(pi::DirectInputKeyFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(pi::ScancodeFromDirectInputKey(0), 0);
}

// The SDL back end itself, fed with pushed events and virtual pads; needs no
// display.
class SdlBackend : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test reads from a back end
    // that did not start.
    void SetUp() override { ASSERT_TRUE(backend.start()); }
    // Runs after a failed assertion as well, so pads left attached do not show up in the next
    // test's list. They go before the back end stops.
    void TearDown() override {
        for (int32_t pad : pads) pi::DetachVirtualPad(pad);
        backend.stop();
    }

    int32_t attach(uint16_t vendor, uint16_t product, const char* name, bool controller) {
        const int32_t pad = pi::AttachVirtualPad(pi::VirtualPad{vendor, product, name, controller, 4, 6, 1});
        // EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_GE(pad, 0) << SDL_GetError();
        pads.push_back(pad);
        return pad;
    }

    // Lists the pads afresh on each call and returns a pointer into the fixture's own array, or
    // null when no name matches. The next call overwrites that array, so finish with one result
    // before looking up another.
    const pi::PadInfo* find(const char* name) {
        count = backend.listPads(list, pi::kMaxPads);
        for (size_t i = 0; i < count; ++i) {
            if (std::strcmp(list[i].name, name) == 0) return &list[i];
        }
        return nullptr;
    }

    pi::Backend& backend = pi::CurrentBackend();
    // Pads that TearDown still has to detach. A test that detaches one itself must also take it
    // out of here.
    std::vector<int32_t> pads;
    pi::PadInfo list[pi::kMaxPads];
    size_t count = 0;
};

TEST_F(SdlBackend, KeysAndMouseFollowTheEventsPushedIntoSdl) {
    uint8_t keys[256];
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x25, true));
    ASSERT_TRUE(pi::InjectKey(nullptr, 0xC8, true));
    backend.readKeyboard(keys);
    // A held key reads as 0x80, the high bit DirectInput uses for "down", not as 1.
    EXPECT_EQ(keys[0x25], 0x80);
    EXPECT_EQ(keys[0xC8], 0x80);
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x25, false));
    backend.readKeyboard(keys);
    EXPECT_EQ(keys[0x25], 0);
    EXPECT_EQ(keys[0xC8], 0x80);
    // Code 0 stands for no key, so there is nothing to inject.
    EXPECT_FALSE(pi::InjectKey(nullptr, 0x00, true));

    ASSERT_TRUE(pi::InjectMouseMotion(nullptr, 5, -2));
    ASSERT_TRUE(pi::InjectMouseMotion(nullptr, 1, 1));
    ASSERT_TRUE(pi::InjectMouseWheel(nullptr, -1));
    ASSERT_TRUE(pi::InjectMouseButton(nullptr, 2, true));
    pi::MouseReading mouse{};
    backend.readMouse(&mouse);
    // Motion adds up between readings: 5 + 1 = 6 and -2 + 1 = -1. One wheel notch counts 120, so
    // -1 reads as -120.
    EXPECT_EQ(mouse.x, 6);
    EXPECT_EQ(mouse.y, -1);
    EXPECT_EQ(mouse.wheel, -120);
    EXPECT_EQ(mouse.buttons[2], 1);
    backend.readMouse(&mouse);
    // Reading used up the motion, but a button is a state and stays down until it is released.
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.buttons[2], 1);

    // A key and a button let go again before the next reading read as down
    // once: a slow frame loses no press.
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x1C, true));
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x1C, false));
    ASSERT_TRUE(pi::InjectMouseButton(nullptr, 0, true));
    ASSERT_TRUE(pi::InjectMouseButton(nullptr, 0, false));
    backend.readKeyboard(keys);
    EXPECT_EQ(keys[0x1C], 0x80);
    backend.readMouse(&mouse);
    EXPECT_EQ(mouse.buttons[0], 1);
    backend.readKeyboard(keys);
    EXPECT_EQ(keys[0x1C], 0);
    backend.readMouse(&mouse);
    EXPECT_EQ(mouse.buttons[0], 0);

    // Losing the focus lets go of everything, a press not yet read too.
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x1E, true));
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x1E, false));
    ASSERT_TRUE(pi::InjectFocus(nullptr, false));
    backend.readKeyboard(keys);
    // Up has been held since the start of the test and mouse button 2 since the motion checks, so
    // held state is covered here as well as the unread press of 0x1E.
    EXPECT_EQ(keys[0xC8], 0);
    EXPECT_EQ(keys[0x1E], 0);
    backend.readMouse(&mouse);
    EXPECT_EQ(mouse.buttons[2], 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Under ZANT_TRACE_KEYS each reading writes the keys it shows changed, so
// that a script typing into the game knows when a key was read.
TEST_F(SdlBackend, TheKeyTraceNamesEachChangeAReadingShows) {
    // The handler is a plain function pointer, so the lambda cannot capture. A static pointer lets
    // it reach the local string.
    static std::string* written = nullptr;
    std::string lines;
    written = &lines;
    const auto previous = platform::os::SetDebugOutputHandler([](const char* text) { *written += text; });
    // The back end is already running, so the variable has to take effect at the next reading
    // without a restart.
    setenv("ZANT_TRACE_KEYS", "1", 1);
    uint8_t keys[256];
    backend.readKeyboard(keys);  // from whatever an earlier test left
    lines.clear();
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x25, true));
    backend.readKeyboard(keys);
    backend.readKeyboard(keys);  // no change, no line
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x25, false));
    backend.readKeyboard(keys);
    unsetenv("ZANT_TRACE_KEYS");
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x25, true));
    backend.readKeyboard(keys);  // not traced
    ASSERT_TRUE(pi::InjectKey(nullptr, 0x25, false));
    backend.readKeyboard(keys);
    // The old handler goes back before the pointer is cleared, since ours dereferences it on each
    // call.
    platform::os::SetDebugOutputHandler(previous);
    written = nullptr;
    // Comparing the whole text also proves that the unchanged reading and the untraced press and
    // release wrote nothing.
    EXPECT_EQ(lines, "keys: down 0x25\nkeys: up 0x25\n");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlBackend, AnXboxStyleControllerIsAnXInputPadInTheFirstFreeUserSlot) {
    const int32_t first = attach(0x045E, 0x02FF, "Test Xbox Pad", true);
    const int32_t second = attach(0x045E, 0x02FF, "Test Xbox Pad 2", true);
    const pi::PadInfo* info = find("Test Xbox Pad");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->xinput);
    EXPECT_EQ(info->xinputUser, 0);
    EXPECT_EQ(info->vendor, 0x045E);
    EXPECT_EQ(info->product, 0x02FF);
    // Instances count from 1, user slots from 0.
    EXPECT_EQ(info->instance, 1);
    const pi::PadInfo* other = find("Test Xbox Pad 2");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->xinputUser, 1);
    EXPECT_EQ(other->instance, 2);

    ASSERT_TRUE(pi::SetVirtualPadButton(first, SDL_CONTROLLER_BUTTON_A, true));
    ASSERT_TRUE(pi::SetVirtualPadButton(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    ASSERT_TRUE(pi::SetVirtualPadAxis(first, SDL_CONTROLLER_AXIS_LEFTY, 20000));
    ASSERT_TRUE(pi::SetVirtualPadAxis(first, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    pi::XInputState state{};
    ASSERT_EQ(pi::XInputGetState(0, &state), pi::kErrorSuccess);
    EXPECT_EQ(state.gamepad.buttons, pi::kXInputA | pi::kXInputDpadLeft);
    EXPECT_EQ(state.gamepad.thumbLY, -20000);  // XInput's Y points up
    // The trigger's full SDL range is scaled to a byte: 32767 becomes 255.
    EXPECT_EQ(state.gamepad.rightTrigger, 255);
    EXPECT_EQ(state.gamepad.leftTrigger, 0);
    ASSERT_EQ(pi::XInputGetState(1, &state), pi::kErrorSuccess);
    // Input on the first pad must not leak into the second one's slot.
    EXPECT_EQ(state.gamepad.buttons, 0);

    // Detached, its slot empties and the next pad takes it.
    ASSERT_TRUE(pi::DetachVirtualPad(first));
    // The first pad was attached first, so it is at the front. Left in, TearDown would detach it
    // again.
    pads.erase(pads.begin());
    EXPECT_EQ(pi::XInputGetState(0, &state), pi::kErrorDeviceNotConnected);
    // The second pad still holds slot 1, so getting slot 0 shows that a gap is filled before
    // higher slots are used.
    attach(0x045E, 0x028E, "Test Xbox Pad 3", true);
    ASSERT_NE(find("Test Xbox Pad 3"), nullptr);
    EXPECT_EQ(find("Test Xbox Pad 3")->xinputUser, 0);
    (void)second;
}

TEST_F(SdlBackend, OtherControllersShowTheDirectInputPadLayout) {
    const int32_t pad = attach(0x054C, 0x05C4, "Test PS4 Pad", true);
    const pi::PadInfo* info = find("Test PS4 Pad");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->xinput);
    // No XInput slot is assigned, which is why reading gamepad 0 fails further down.
    EXPECT_EQ(info->xinputUser, -1);
    ASSERT_TRUE(backend.openPad(info->id));

    ASSERT_TRUE(pi::SetVirtualPadButton(pad, SDL_CONTROLLER_BUTTON_A, true));       // south: button 1
    ASSERT_TRUE(pi::SetVirtualPadButton(pad, SDL_CONTROLLER_BUTTON_Y, true));       // north: button 3
    ASSERT_TRUE(pi::SetVirtualPadButton(pad, SDL_CONTROLLER_BUTTON_BACK, true));    // button 8
    ASSERT_TRUE(pi::SetVirtualPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    ASSERT_TRUE(pi::SetVirtualPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    ASSERT_TRUE(pi::SetVirtualPadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768));
    ASSERT_TRUE(pi::SetVirtualPadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    pi::PadReading reading{};
    ASSERT_TRUE(backend.readPad(info->id, &reading));
    EXPECT_EQ(reading.buttons[0], 0);
    EXPECT_EQ(reading.buttons[1], 1);
    EXPECT_EQ(reading.buttons[3], 1);
    EXPECT_EQ(reading.buttons[8], 1);
    EXPECT_EQ(reading.buttons[6], 1);  // the left trigger, pressed fully
    EXPECT_EQ(reading.buttons[7], 0);
    // The hat gives hundredths of a degree clockwise from up, so up and right together make 45
    // degrees, or 4500.
    EXPECT_EQ(reading.hats[0], 4500u);
    EXPECT_EQ(reading.axes[2], -32768);  // right X on Z
    // A trigger's 0 to 32767 is stretched over the whole signed axis as 2 * v - 32768: full gives
    // 32766 and rest gives -32768.
    EXPECT_EQ(reading.axes[3], 32766);   // left trigger on Rx
    EXPECT_EQ(reading.axes[4], -32768);  // right trigger at rest
    pi::XInputGamepad gamepad{};
    EXPECT_FALSE(backend.readGamepad(0, &gamepad));

    const uint32_t id = info->id;
    ASSERT_TRUE(pi::DetachVirtualPad(pad));
    pads.clear();
    // An id that was opened stops giving readings once its device is gone, yet it can still be
    // closed.
    EXPECT_FALSE(backend.readPad(id, &reading));
    backend.closePad(id);
}

}  // namespace
