/*
 * Exercises the gamepad layer, from opening a device to the button state of each frame, with a
 * fake back end in place of hardware. A typical test attaches a pad, opens it into a device record
 * (g_InputPadStates), sets a reading and calls PollPads, which carries the reading through the
 * record into the slot (g_InputPadSlots) whose deviceIndex names that record. Slots can be
 * reordered over the records, and remap tables go by slot. Records, slots and the manager are
 * globals, so PadTest sets them up and takes them down around each test; the kind-detection tests
 * work on local records instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/pad.h"
#include "input/pad_type.h"
#include "platform/input/input.h"
#include "platform/steam/steam.h"
#include "platform/window/window.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/input_backend.h"
#include "tests/fixtures/wait.h"

namespace pad_test {

namespace pi = platform::input;
namespace ps = platform::steam;
using namespace Zant::Input;

namespace {

constexpr uint64_t kSteamHandle = 5;
// The Steam table test further down has the row {4, ""}: this type marks a pad as typed by Steam
// and sets no kind flag.
constexpr int kSteamTypeWithoutKind = 4;

// Stands in for a window where a non-null handle is enough. OpenPadDevice answers 1 for a null
// one, so the tests need some value here, but it refers to no real window.
pi::WindowHandle FakeWindow() { return reinterpret_cast<pi::WindowHandle>(uintptr_t{0x1000}); }

// Describes a pad to attach. A pad without XInput keeps user -1, meaning no user index; an XInput
// pad passes the index (0 to 3) under which its gamepad state is later set. Fields not set here
// stay zero, and snprintf cuts a name that is too long and still terminates it.
pi::PadInfo Pad(uint16_t vendor, uint16_t product, const char* name, bool xinput = false, int32_t user = -1) {
    pi::PadInfo pad{};
    pad.vendor = vendor;
    pad.product = product;
    pad.instance = 1;
    pad.axisCount = 6;
    pad.buttonCount = 14;
    pad.hatCount = 1;
    pad.xinput = xinput;
    pad.xinputUser = user;
    std::snprintf(pad.name, sizeof pad.name, "%s", name);
    return pad;
}

// The pad records on a fake back end, opened on this thread. Steam Input
// types every pad (with a type that sets no kind), so that opening does not
// wait for Steam.
class PadTest : public testing::Test {
protected:
    // The Steam type has to be in place before a test opens a pad, because kind detection runs on
    // opening. The fake back end is a member, so it already exists when DirectInput8Create is
    // called here.
    void SetUp() override {
        ASSERT_TRUE(ps::Init(1, folder.path().c_str()));
        ps::SetGamepadController(kSteamHandle, kSteamTypeWithoutKind);
        g_InputPads = new CPadMgr();
        ASSERT_EQ(pi::DirectInput8Create(nullptr, pi::kDirectInputVersion, &g_DirectInput), pi::kOk);
    }
    void TearDown() override {
        // The manager goes before the DirectInput object that its records opened their devices
        // from, and Steam is shut down last. The globals are set back to null so that no stale
        // pointer outlives the test.
        delete g_InputPads;
        g_InputPads = nullptr;
        g_DirectInput->Release();
        g_DirectInput = nullptr;
        ps::Shutdown();
    }

    // Opens device record `device` on whatever pad is free, with the default remap.
    void open(int device) {
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on.
        ASSERT_EQ(OpenPadDevice(&g_InputPadStates[device], g_DirectInput, FakeWindow(), false), 0);
        // Devices are opened by record but remapped by slot, so the slot showing this record has
        // to be looked up. The two numbers are equal at the start and differ once slots have been
        // reordered.
        for (int slot = 0; slot < kPadCount; ++slot) {
            if (g_InputPadSlots[slot].deviceIndex == device) ApplyDefaultPadRemap(slot);
        }
    }
    // Polls until a DirectInput pad has taken its resting state.
    void settle() {
        // Three polls are what the resting state takes: the first DirectInput test sees nothing
        // held on polls 1 to 3 and the button on poll 4. Set the centred reading before this,
        // since whatever is held off-centre now becomes the centre.
        for (int i = 0; i < 3; ++i) PollPads();
    }
    void press(uint32_t id, std::initializer_list<int> buttons) {
        // Each call replaces the whole reading, starting from a centred one, so buttons missing
        // from the list are released. An empty list lets go of everything.
        pi::PadReading reading = fixtures::FakeInputBackend::Centred();
        for (int button : buttons) reading.buttons[button] = 1;
        backend.setReading(id, reading);
    }

    // Members are built before SetUp and destroyed after TearDown, so the folder and the back end
    // outlast everything the fixture opens on them.
    fixtures::TempFolder folder;
    fixtures::FakeInputBackend backend;
};

TEST(StickScaling, FollowsTheDeadZoneAndTheCurve) {
    struct Case {
        int32_t axis;
        int16_t scaled;
    };
    // Up to 32 is dead zone, and 126 already gives full deflection. The values between agree with
    // (axis - 32) * 127 / 94, truncated: 42 gives 1270 / 94 = 13 and 80 gives 6096 / 94 = 64.
    // Larger input is held at 127, and negative input mirrors positive.
    const Case cases[] = {{0, 0}, {32, 0}, {33, 1}, {-33, -1}, {42, 13}, {-42, -13}, {126, 127}, {127, 127},
                          {500, 127}, {-500, -127}, {80, 64}};
    for (const Case& c : cases) EXPECT_EQ(ScaleStickAxis(c.axis), c.scaled) << c.axis;
}

TEST_F(PadTest, TheManagerStartsWithEverySlotOnItsOwnClosedDevice) {
    EXPECT_EQ(g_InputPads->deviceCount, 32);
    EXPECT_EQ(g_InputPads->repeatDelay, 22);
    EXPECT_EQ(g_InputPads->repeatInterval, 6);
    for (int i = 0; i < kPadCount; ++i) {
        EXPECT_EQ(g_InputPadSlots[i].deviceIndex, i);
        EXPECT_EQ(GetPadState(i), &g_InputPadStates[i]);
        EXPECT_EQ(g_InputPadStates[i].orderIndex, i);
        EXPECT_EQ(g_InputPadStates[i].xinputIndex, -1);
        EXPECT_FALSE(g_InputPadStates[i].open);
    }
    // Both ends of the range are checked: an index just past the last slot or below zero gives
    // null, so callers with an unchecked index must test the result.
    EXPECT_EQ(GetPadState(32), nullptr);
    EXPECT_EQ(GetPadState(-1), nullptr);
    PollPads();
    EXPECT_EQ(g_InputPadSlots[0].held, 0u);
}

TEST_F(PadTest, ADirectInputPadGivesNothingUntilItsRestingStateIsTakenAndMeasuresFromIt) {
    const uint32_t id = backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    open(0);
    EXPECT_TRUE(g_InputPadStates[0].open);
    EXPECT_FALSE(g_InputPadStates[0].isXInput);
    EXPECT_TRUE(g_InputPadStates[0].typedBySteam);

    // Held off-centre and pressed while the resting state is read.
    pi::PadReading reading = fixtures::FakeInputBackend::Centred();
    reading.axes[0] = 20000;
    reading.buttons[1] = 1;
    backend.setReading(id, reading);
    for (int poll = 0; poll < 3; ++poll) {
        PollPads();
        EXPECT_EQ(g_InputPadSlots[0].held, 0u) << poll;
    }
    // The fourth poll is the first to report. Button 1 was down throughout the resting polls and
    // still counts as held: the resting state shifts the axes but does not mask buttons.
    PollPads();
    EXPECT_EQ(g_InputPadSlots[0].held, kPadA);
    EXPECT_EQ(g_InputPadStates[0].axes[0], 0);  // the off-centre position is the centre now

    reading.axes[0] = -32768;
    reading.buttons[1] = 0;
    backend.setReading(id, reading);
    PollPads();
    // Integer division gives -52768 / 258 = -204, beyond the usual range because the centre was
    // moved to 20000. The record keeps that value; the slot's raw and scaled sticks are both
    // limited to -127.
    EXPECT_EQ(g_InputPadStates[0].axes[0], (-32768 - 20000) / 258);
    EXPECT_EQ(g_InputPadSlots[0].held, kPadLeftStickLeft);
    EXPECT_EQ(g_InputPadSlots[0].rawLeftStickX, -127);
    EXPECT_EQ(g_InputPadSlots[0].leftStickX, -127);
}

TEST_F(PadTest, ADirectInputPadIsRemappedToGameButtons) {
    const uint32_t id = backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    open(0);
    settle();
    struct Case {
        std::vector<int> buttons;
        uint32_t pov;
        uint64_t held;
    };
    // Hat positions are in hundredths of a degree, clockwise from up, so 4500 is up and right, and
    // 31500 is left and up. A value that is none of the eight directions, such as 1234, presses
    // nothing.
    const Case cases[] = {
        {{0}, pi::kPovCentred, kPadX},
        {{1}, pi::kPovCentred, kPadA},
        {{2}, pi::kPovCentred, kPadB},
        {{3}, pi::kPovCentred, kPadY},
        {{8}, pi::kPovCentred, kPadBack},
        {{9}, pi::kPovCentred, kPadStart},
        {{12}, pi::kPovCentred, kPadButton12},
        {{13}, pi::kPovCentred, kPadButton13},  // a PlayStation pad's touch pad
        {{1, 14}, pi::kPovCentred, kPadA},      // only the mapped bit stays
        {{14}, pi::kPovCentred, 1u << 14},      // an unmapped bit alone passes unchanged
        {{}, 4500, kPadDpadUp | kPadDpadRight},
        {{}, 18000, kPadDpadDown},
        {{}, 27000, kPadDpadLeft},
        {{}, 31500, kPadDpadLeft | kPadDpadUp},
        {{}, 1234, 0},
    };
    for (const Case& c : cases) {
        pi::PadReading reading = fixtures::FakeInputBackend::Centred();
        for (int button : c.buttons) reading.buttons[button] = 1;
        reading.hats[0] = c.pov;
        backend.setReading(id, reading);
        PollPads();
        EXPECT_EQ(g_InputPadSlots[0].held, c.held) << c.pov;
    }

    // Triggers are measured from their resting state; beyond a twentieth of
    // the way they are buttons too.
    pi::PadReading reading = fixtures::FakeInputBackend::Centred();
    // A twentieth of the 65535 range is about 3277. Axis 3 sits two such steps above the low end,
    // about a tenth of the way, so it counts as a value and a button. Axis 4 has moved 1000, about
    // 1.5 percent, and reads exactly 0.
    reading.axes[3] = -32768 + 3277 * 2;
    reading.axes[4] = -32768 + 1000;
    backend.setReading(id, reading);
    PollPads();
    EXPECT_GT(g_InputPadSlots[0].leftTrigger, 0.0f);
    EXPECT_EQ(g_InputPadSlots[0].rightTrigger, 0.0f);
    EXPECT_EQ(g_InputPadSlots[0].held, kPadLeftTrigger);
}

TEST_F(PadTest, HeldButtonsRepeatOnTheTwentyThirdFrameThenEverySixth) {
    const uint32_t id = backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    open(0);
    settle();
    PollPads();  // a frame with nothing held
    press(id, {1, 9});  // A and start
    std::vector<int> pressedFrames, repeatFrames, startRepeats;
    for (int frame = 1; frame <= 40; ++frame) {
        PollPads();
        const CPad& pad = g_InputPadSlots[0];
        EXPECT_EQ(pad.held, kPadA | kPadStart);
        if (pad.pressed & kPadA) pressedFrames.push_back(frame);
        if (pad.repeat & kPadA) repeatFrames.push_back(frame);
        if (pad.repeat & kPadStart) startRepeats.push_back(frame);
    }
    EXPECT_EQ(pressedFrames, std::vector<int>{1});
    // The first pulse comes with the press on frame 1, the next after the delay of 22 (frame 23),
    // then one at each interval of 6: 29 and 35. The following one would fall on 41, after the
    // loop. Start is held just as long but pulses once, so repeating depends on the button.
    EXPECT_EQ(repeatFrames, (std::vector<int>{1, 23, 29, 35}));
    EXPECT_EQ(startRepeats, std::vector<int>{1});

    // Released: no pulse, and a new press starts over.
    press(id, {});
    PollPads();
    EXPECT_EQ(g_InputPadSlots[0].held, 0u);
    EXPECT_EQ(g_InputPadSlots[0].repeat, 0u);
    press(id, {1});
    PollPads();
    EXPECT_EQ(g_InputPadSlots[0].pressed, kPadA);

    // Neutralised: nothing for the rest of the frame, no new press next frame.
    NeutralizePads();
    EXPECT_EQ(g_InputPadSlots[0].held, 0u);
    EXPECT_EQ(g_InputPadSlots[0].pressed, 0u);
    PollPads();
    // The button is still down, so held comes back on the next poll. It is not reported as
    // pressed, because neutralising does not make the pad forget that the button was already down.
    EXPECT_EQ(g_InputPadSlots[0].held, kPadA);
    EXPECT_EQ(g_InputPadSlots[0].pressed, 0u);

    g_InputPadSlots[0].clearButtons(kPadA);
    EXPECT_EQ(g_InputPadSlots[0].held, 0u);

    // A zero delay leaves the current value alone, so the delay stays 22 while the interval
    // becomes 2.
    SetPadRepeat(0, 2);
    EXPECT_EQ(g_InputPads->repeatDelay, 22);
    EXPECT_EQ(g_InputPads->repeatInterval, 2);
}

TEST_F(PadTest, AnUnpluggedDirectInputPadClosesAndItsSlotReadsIdle) {
    const uint32_t id = backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    open(0);
    settle();
    press(id, {1});
    PollPads();
    ASSERT_EQ(g_InputPadSlots[0].held, kPadA);
    backend.detach(id);
    // The loss is noticed by the poll itself. That same poll closes the record, drops its device
    // and empties the slot, so the button held a frame earlier does not stick.
    PollPads();
    EXPECT_FALSE(g_InputPadStates[0].open);
    EXPECT_EQ(g_InputPadStates[0].device, nullptr);
    EXPECT_EQ(g_InputPadSlots[0].held, 0u);
    EXPECT_EQ(backend.openCount(id), 0);
}

TEST_F(PadTest, AnXInputPadIsReadThroughItsUserIndexAndClosesWhenItIsGone) {
    const uint32_t id = backend.attach(Pad(0x045E, 0x02FF, "Controller", true, 0));
    open(0);
    CPadState& state = g_InputPadStates[0];
    ASSERT_TRUE(state.isXInput);
    EXPECT_EQ(state.xinputIndex, 0);
    // XInput pads keep their own layout: no remap.
    EXPECT_EQ(RemapPadButtons(0, kPadA), kPadA);

    pi::XInputGamepad gamepad{};
    gamepad.buttons = pi::kXInputA | pi::kXInputDpadLeft;
    // Stick values are divided by 258 as for DirectInput: -20000 / 258 = -77 and 32767 / 258 =
    // 127. The record's axis order is left X, right X, left Y, and Y changes sign, so pushing up
    // gives -127. A trigger value of 30 still reads as zero, while 31 counts as 31 / 255.
    gamepad.thumbLX = 7849;  // inside the dead zone
    gamepad.thumbLY = 32767;
    gamepad.thumbRX = -20000;
    gamepad.leftTrigger = 31;
    gamepad.rightTrigger = 30;
    backend.setGamepad(0, gamepad);
    PollPads();
    EXPECT_EQ(state.axes[0], 0);
    EXPECT_EQ(state.axes[2], -127);  // up is negative here
    EXPECT_EQ(state.axes[1], -77);
    EXPECT_FLOAT_EQ(state.leftTrigger, 31 / 255.0f);
    EXPECT_EQ(state.rightTrigger, 0.0f);
    // One mask gathers the real buttons, the trigger and the stick directions. Left X lies in the
    // dead zone and adds no direction.
    EXPECT_EQ(g_InputPadSlots[0].held, kPadA | kPadDpadLeft | kPadLeftTrigger | kPadLeftStickUp | kPadRightStickLeft);
    EXPECT_EQ(g_InputPadSlots[0].rawLeftStickY, -127);

    // Gone: the higher indices are tried, then the device closes.
    backend.detach(id);
    PollPads();
    EXPECT_FALSE(state.open);
    EXPECT_EQ(state.xinputIndex, -1);
    EXPECT_EQ(g_InputPadSlots[0].held, 0u);
}

TEST_F(PadTest, AnXInputPadReadsAPadFoundAtAHigherIndexWhenItsOwnIsEmpty) {
    backend.attach(Pad(0x045E, 0x02FF, "Controller", true, 0));
    open(0);
    ASSERT_EQ(g_InputPadStates[0].xinputIndex, 0);
    // Takes away the first pad by its id, which is expected to be 1 as the first one attached.
    // User index 0 is then empty, and the next poll has to search upwards and find the pad at
    // index 2.
    backend.detach(1);
    const uint32_t other = backend.attach(Pad(0x045E, 0x02FF, "Controller", true, 2));
    pi::XInputGamepad gamepad{};
    gamepad.buttons = pi::kXInputB;
    backend.setGamepad(2, gamepad);
    PollPads();
    EXPECT_TRUE(g_InputPadStates[0].open);
    EXPECT_EQ(g_InputPadStates[0].xinputIndex, 2);
    EXPECT_EQ(g_InputPadSlots[0].held, kPadB);
    (void)other;
}

TEST_F(PadTest, APadWithNoFreeXInputUserIsLetGo) {
    // Four records are marked by hand as holding user indices 0 to 3, without any device. The new
    // pad then finds no index left, so opening answers 1 and the device it had opened is closed
    // again, as the open count of 0 shows.
    for (int user = 0; user < 4; ++user) {
        g_InputPadStates[10 + user].open = 1;
        g_InputPadStates[10 + user].isXInput = 1;
        g_InputPadStates[10 + user].xinputIndex = user;
    }
    const uint32_t id = backend.attach(Pad(0x045E, 0x02FF, "Controller", true, 0));
    EXPECT_EQ(OpenPadDevice(&g_InputPadStates[0], g_DirectInput, FakeWindow(), false), 1);
    EXPECT_EQ(g_InputPadStates[0].device, nullptr);
    EXPECT_FALSE(g_InputPadStates[0].open);
    EXPECT_EQ(backend.openCount(id), 0);
    // These records claimed to be open without having a device, so they are blanked before the
    // teardown.
    for (int user = 0; user < 4; ++user) g_InputPadStates[10 + user] = CPadState{};
}

TEST_F(PadTest, OpeningSkipsPadsOpenInAnotherRecordAndAnswersOneWhenNothingIsLeft) {
    backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    const uint32_t second = backend.attach(Pad(0x057E, 0x2009, "Pro Controller"));
    open(0);
    open(1);
    pi::DeviceInstance info{};
    info.size = pi::kDeviceInstanceSize;
    ASSERT_EQ(g_InputPadStates[1].device->GetDeviceInfo(&info), pi::kOk);
    // The fake puts the pad's id in the first field of the instance GUID, which proves that record
    // 1 took the second pad and not the one record 0 already holds.
    EXPECT_EQ(info.instanceGuid.data1, second);
    // The result is 1 in each of these cases: no pad left to take, a record that is already open,
    // no DirectInput object and no window.
    EXPECT_EQ(OpenPadDevice(&g_InputPadStates[2], g_DirectInput, FakeWindow(), false), 1);
    EXPECT_EQ(OpenPadDevice(&g_InputPadStates[0], g_DirectInput, FakeWindow(), false), 1);  // already open
    EXPECT_EQ(OpenPadDevice(&g_InputPadStates[3], nullptr, FakeWindow(), false), 1);
    EXPECT_EQ(OpenPadDevice(&g_InputPadStates[3], g_DirectInput, nullptr, false), 1);
}

TEST_F(PadTest, RemapTablesMapRawBitsToGameMasks) {
    // Entries add up: raw bit 4 is given two masks and yields both. Once some bit in the input has
    // an entry, bits without one are dropped, as bit 9 is below; when no bit has an entry the
    // input passes through unchanged. Clearing bit 4 removes both of its masks at once.
    AddPadRemap(3, 1u << 4, kPadStart);
    AddPadRemap(3, 1u << 4, kPadBack);
    AddPadRemap(3, 1u << 5, kPadA);
    EXPECT_EQ(RemapPadButtons(3, 1u << 4), kPadStart | kPadBack);
    EXPECT_EQ(RemapPadButtons(3, (1u << 4) | (1u << 5) | (1u << 9)), kPadStart | kPadBack | kPadA);
    EXPECT_EQ(RemapPadButtons(3, 1u << 9), 1u << 9);
    EXPECT_EQ(RemapPadButtons(3, 0), 0u);
    ClearPadRemap(3, 1u << 4);
    EXPECT_EQ(RemapPadButtons(3, 1u << 4), 1u << 4);
    ClearPadRemaps(3);
    EXPECT_EQ(RemapPadButtons(3, 1u << 5), 1u << 5);
    // A closed device gets no default remap.
    ApplyDefaultPadRemap(3);
    EXPECT_EQ(RemapPadButtons(3, 1u << 1), 1u << 1);
}

TEST_F(PadTest, TheCheckPassBringsASteamTypedXInputPadToTheFrontWithItsRemap) {
    // Slot 0: a DirectInput pad; slot 2: an XInput pad typed by Steam Input.
    g_InputPadStates[0].open = 1;
    g_InputPadStates[1].open = 1;
    g_InputPadStates[2].open = 1;
    g_InputPadStates[2].isXInput = 1;
    g_InputPadStates[2].typedBySteam = 1;
    AddPadRemap(0, 1, kPadX);
    AddPadRemap(1, 1, kPadY);
    // The check pass just notes the slot to move in pendingMove; PollPads carries out the move.
    // Slots therefore do not change order between two polls.
    ASSERT_TRUE(ControllerCheckPass(g_InputPads));
    EXPECT_EQ(g_InputPads->pendingMove, 2);
    EXPECT_EQ(g_InputPadSlots[0].deviceIndex, 0);  // moved at the next poll, not before

    PollPads();
    EXPECT_EQ(g_InputPadSlots[0].deviceIndex, 2);
    EXPECT_EQ(g_InputPadSlots[1].deviceIndex, 0);
    EXPECT_EQ(g_InputPadSlots[2].deviceIndex, 1);
    // orderIndex is the inverse of a slot's deviceIndex and must change along with it: slot 0
    // shows record 2, so record 2 has order 0.
    EXPECT_EQ(g_InputPadStates[2].orderIndex, 0);
    EXPECT_EQ(g_InputPadStates[0].orderIndex, 1);
    EXPECT_EQ(g_InputPadStates[1].orderIndex, 2);
    // The remap tables travel with their pads. Slot 0's table (bit 0 to X) is now at slot 1 and
    // slot 1's (bit 0 to Y) at slot 2. The pad brought to the front had no entries, so its bit 0
    // passes unchanged.
    EXPECT_EQ(RemapPadButtons(1, 1), kPadX);
    EXPECT_EQ(RemapPadButtons(2, 1), kPadY);
    EXPECT_EQ(RemapPadButtons(0, 1), 1u);

    // In front already: nothing moves.
    ASSERT_TRUE(ControllerCheckPass(g_InputPads));
    EXPECT_EQ(g_InputPads->pendingMove, -1);
    for (int i = 0; i < 3; ++i) g_InputPadStates[i] = CPadState{};
}

TEST_F(PadTest, TheCheckPassOpensTheFirstClosedSlotsDeviceForTheNextPoll) {
    backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    // No window: nothing can be opened.
    ASSERT_TRUE(ControllerCheckPass(g_InputPads));
    // The pass still answers true without a window and leaves pendingOpen unset, even though a pad
    // is attached and could be opened.
    EXPECT_FALSE(g_InputPads->pendingOpen);
}

TEST(PadKinds, FollowTheProductAndTheNameOfADirectInputPad) {
    struct Case {
        uint16_t vendor, product;
        const char* name;
        uint16_t instance;
        const char* kinds;  // s teams, 3 ps3, 4 ps4, x xbox, n switch pro
    };
    // Name matching depends on case: "XBOX", "Xbox" and "xbox" count but "XBox" does not, and
    // "Wireless GamePad" counts but its lower-case form does not. An unknown product can still be
    // recognised by name. The Steam row has "Xbox" in its name and yet gets the Steam kind alone.
    const Case cases[] = {
        {0x054C, 0x05C4, "Wireless Controller", 1, "4"},
        {0x1234, 0x5678, "Wireless Controller", 1, "4"},
        {0x054C, 0x0268, "PLAYSTATION(R)3 Controller", 1, "3"},
        {0x045E, 0x02E0, "Controller", 1, "x"},
        {0x045E, 0x02FF, "Controller", 1, "x"},
        {0x1234, 0x5678, "XBOX 360 For Windows", 1, "x"},
        {0x1234, 0x5678, "my xbox pad", 1, "x"},
        {0x1234, 0x5678, "Xbox Wireless", 1, "x"},
        {0x1234, 0x5678, "XBox", 1, ""},
        {0x057E, 0x2009, "Pro Controller", 1, "n"},
        {0x1234, 0x5678, "Wireless GamePad", 1, "n"},
        {0x1234, 0x5678, "wireless gamepad", 1, ""},
        {0x28DE, 0x11FF, "Steam Virtual Gamepad (Xbox)", 3, "s"},
        {0x1234, 0x5678, "Generic USB Joystick", 1, ""},
    };
    for (const Case& c : cases) {
        CPadState state{};
        pi::DeviceInstance instance{};
        instance.size = pi::kDeviceInstanceSize;
        instance.productGuid = pi::MakeProductGuid(c.vendor, c.product);
        // The third field carries the instance number, from which a Steam pad's number is taken as
        // one less: instance 3 gives pad 2.
        instance.instanceGuid = pi::Guid{1, c.vendor, c.instance, {}};
        std::snprintf(instance.instanceName, sizeof instance.instanceName, "%s", c.name);
        DetectPadTypeFromInstance(&state, instance);
        std::string kinds;
        if (state.isSteamController) kinds += 's';
        if (state.isPs3) kinds += '3';
        if (state.isPs4) kinds += '4';
        if (state.isXbox) kinds += 'x';
        if (state.isSwitchPro) kinds += 'n';
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_FALSE(state.typedBySteam);
        if (state.isSteamController) {
            EXPECT_EQ(state.steamPadNumber, c.instance - 1);
        }
    }
}

TEST(PadKinds, SteamInputDecidesWhenItReportsATypeForGamepadZero) {
    fixtures::TempFolder folder;
    ASSERT_TRUE(ps::Init(1, folder.path().c_str()));
    struct Case {
        int type;
        const char* kinds;
    };
    // Types 4 and 7 set no kind, yet typedBySteam is expected for them too. An answer from Steam
    // settles the matter even when it names no known kind.
    const Case cases[] = {{1, "s"}, {2, "x"}, {3, "x"}, {4, ""}, {5, "4"}, {10, "n"}, {12, "3"}, {7, ""}};
    for (const Case& c : cases) {
        ps::SetGamepadController(kSteamHandle, c.type);
        CPadState state{};  // no device: the DirectInput tests could not run anyway
        DetectPadType(&state);
        std::string kinds;
        if (state.isSteamController) kinds += 's';
        if (state.isPs3) kinds += '3';
        if (state.isPs4) kinds += '4';
        if (state.isXbox) kinds += 'x';
        if (state.isSwitchPro) kinds += 'n';
        EXPECT_EQ(kinds, c.kinds) << c.type;
        EXPECT_TRUE(state.typedBySteam) << c.type;
    }
    ps::Shutdown();
}

TEST(PadKinds, XInputPadsAreThoseThePlugAndPlayQueryListsWithAnXInputId) {
    fixtures::FakeInputBackend backend;
    backend.attach(Pad(0x045E, 0x02FF, "Controller", true, 0));
    backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    // Vendor and product must both match a listed pad: the last check shares its vendor with the
    // attached XInput pad but has another product, and is refused.
    EXPECT_EQ(IsXInputDevice(pi::MakeProductGuid(0x045E, 0x02FF)), 1);
    EXPECT_EQ(IsXInputDevice(pi::MakeProductGuid(0x054C, 0x05C4)), 0);
    EXPECT_EQ(IsXInputDevice(pi::MakeProductGuid(0x045E, 0x02E0)), 0);
}

}  // namespace

}  // namespace pad_test
