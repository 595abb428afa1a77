/*
 * Drives the DirectInput and XInput style interface against an in-memory back end, so no real
 * device, window or focus is needed. Each fixture test starts with a live DirectInput object whose
 * creation has already started the back end. A test then feeds keys, motion, pad readings or focus
 * changes into the back end and checks what comes out through the device calls. The order of those
 * calls is itself under test: a device needs a data format before it can be acquired, and must be
 * acquired before its state can be read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/backend.h"
#include "platform/input/input.h"
#include "platform/os/handle.h"
#include "tests/fixtures/input_backend.h"

namespace pi = platform::input;

namespace {

// The number serves purely as an identity to compare; no window stands behind it, so the handle
// must not be dereferenced.
pi::WindowHandle FakeWindow(uintptr_t n) { return reinterpret_cast<pi::WindowHandle>(n); }

// Fields not set here, such as the id, stay zero, and every pad gets instance 1. A test that
// attaches a second pad or checks an id sets those itself. A user of -1 goes with a pad that has
// no XInput slot.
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
    // A name longer than the field is cut short but still terminated.
    std::snprintf(pad.name, sizeof pad.name, "%s", name);
    return pad;
}

// The back end is a member, so it exists before SetUp creates the DirectInput object and is
// destroyed after TearDown has released it.
class DirectInputTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pi::DirectInput8Create(nullptr, pi::kDirectInputVersion, &input), pi::kOk); }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed, and a test may release the object
        // early; both leave the pointer null.
        if (input) input->Release();
    }

    // Uses EXPECT because ASSERT cannot return from a function with a result. On failure the
    // caller gets null, so tests assert the pointer before using it, and they release the device
    // themselves.
    pi::Device* create(const pi::Guid& guid) {
        pi::Device* device = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &device), pi::kOk);
        return device;
    }

    fixtures::FakeInputBackend backend;
    pi::DirectInput* input = nullptr;
};

TEST_F(DirectInputTest, TheDirectInputObjectStartsAndStopsTheBackEnd) {
    EXPECT_EQ(backend.starts(), 1);
    input->Release();
    input = nullptr;
    // The count falls from 1 to 0, so it holds the starts not yet matched by a stop.
    EXPECT_EQ(backend.starts(), 0);

    pi::DirectInput* other = nullptr;
    EXPECT_EQ(pi::DirectInput8Create(nullptr, 0x0700, &other), pi::kErrInvalidParam);
    backend.failStart(true);
    EXPECT_EQ(pi::DirectInput8Create(nullptr, pi::kDirectInputVersion, &other), pi::kErrFail);
    // Checked after both refusals, the wrong version and the failed start: neither leaves an
    // object behind.
    EXPECT_EQ(other, nullptr);
}

TEST_F(DirectInputTest, AForegroundKeyboardReadsOnlyWhileItsWindowHasTheFocus) {
    pi::Device* keyboard = create(pi::kGuidSysKeyboard);
    ASSERT_NE(keyboard, nullptr);
    uint8_t keys[256];
    // The refused mouse format leaves the keyboard with no format at all, which is why the next
    // Acquire fails.
    EXPECT_EQ(keyboard->SetDataFormat(pi::DataFormat::kMouse2), pi::kErrInvalidParam);
    EXPECT_EQ(keyboard->Acquire(), pi::kErrInvalidParam);  // no data format yet
    ASSERT_EQ(keyboard->SetDataFormat(pi::DataFormat::kKeyboard), pi::kOk);
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, pi::kCoopForeground | pi::kCoopNonExclusive),
              pi::kErrInvalidParam);
    // Foreground and background exclude each other, even with a valid window.
    EXPECT_EQ(keyboard->SetCooperativeLevel(FakeWindow(1), pi::kCoopForeground | pi::kCoopBackground),
              pi::kErrInvalidParam);
    ASSERT_EQ(keyboard->SetCooperativeLevel(FakeWindow(1), pi::kCoopForeground | pi::kCoopNonExclusive), pi::kOk);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), pi::kErrNotAcquired);

    // Everything is set up by now, but window 1 is not yet in the foreground.
    EXPECT_EQ(keyboard->Acquire(), pi::kErrOtherAppHasPriority);
    backend.setForeground(FakeWindow(1));
    EXPECT_EQ(keyboard->Acquire(), pi::kOk);
    EXPECT_EQ(keyboard->Acquire(), pi::kNoEffect);
    backend.setKey(0x25, true);  // K
    // The size must match the format exactly; one byte short of 256 is refused.
    EXPECT_EQ(keyboard->GetDeviceState(255, keys), pi::kErrInvalidParam);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), pi::kOk);
    EXPECT_EQ(keys[0x25], 0x80);
    EXPECT_EQ(keys[0x26], 0);

    // The focus goes: the device is lost until taken again.
    backend.setForeground(FakeWindow(2));
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), pi::kErrInputLost);
    // The first read after the loss reports it and ends the acquisition, so the second finds a
    // device that is simply not acquired.
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), pi::kErrNotAcquired);
    backend.setForeground(FakeWindow(1));
    // kOk rather than kNoEffect shows that the returning focus did not reacquire the device by
    // itself.
    EXPECT_EQ(keyboard->Acquire(), pi::kOk);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), pi::kOk);
    EXPECT_EQ(keyboard->Poll(), pi::kNoEffect);
    EXPECT_EQ(keyboard->Unacquire(), pi::kOk);
    EXPECT_EQ(keyboard->Unacquire(), pi::kNoEffect);

    pi::DeviceInstance info{};
    // The caller must fill in the size first; zero is refused.
    EXPECT_EQ(keyboard->GetDeviceInfo(&info), pi::kErrInvalidParam);
    info.size = pi::kDeviceInstanceSize;
    ASSERT_EQ(keyboard->GetDeviceInfo(&info), pi::kOk);
    EXPECT_TRUE(info.instanceGuid == pi::kGuidSysKeyboard);
    EXPECT_EQ(keyboard->Release(), 0u);
}

TEST_F(DirectInputTest, TheMouseGivesItsMotionOnceAndDropsWhatCameBeforeItWasTaken) {
    pi::Device* mouse = create(pi::kGuidSysMouse);
    ASSERT_NE(mouse, nullptr);
    ASSERT_EQ(mouse->SetDataFormat(pi::DataFormat::kMouse2), pi::kOk);
    ASSERT_EQ(mouse->SetCooperativeLevel(FakeWindow(1), pi::kCoopForeground | pi::kCoopNonExclusive), pi::kOk);
    pi::PropertyValue mode{pi::Property::kAxisMode, 0, 0, 0, pi::kAxisModeRelative};
    EXPECT_EQ(mouse->SetProperty(mode), pi::kOk);
    backend.setForeground(FakeWindow(1));
    // Moved while the window has the focus but before Acquire. Were it kept, the first read would
    // give 53 and 46 instead of 3 and -4.
    backend.addMouse(50, 50, 0);
    ASSERT_EQ(mouse->Acquire(), pi::kOk);
    backend.addMouse(3, -4, 240);
    backend.setMouseButton(1, true);
    pi::MouseState2 state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), pi::kOk);
    EXPECT_EQ(state.lX, 3);
    EXPECT_EQ(state.lY, -4);
    EXPECT_EQ(state.lZ, 240);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0x80);
    // Reading uses up the relative motion, so a second read with no new movement gives zero.
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), pi::kOk);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lZ, 0);
    mouse->Release();
}

struct Enumerated {
    std::vector<pi::DeviceInstance> devices;
    // High enough that a test which leaves it alone sees the whole list.
    size_t stopAfter = 100;
};

// Copies each instance, so the list outlives the enumeration. The limit is tested after the push,
// so a stopAfter of 1 still collects one device.
int Collect(const pi::DeviceInstance* instance, void* context) {
    auto* seen = static_cast<Enumerated*>(context);
    seen->devices.push_back(*instance);
    return seen->devices.size() >= seen->stopAfter ? pi::kEnumStop : pi::kEnumContinue;
}

TEST_F(DirectInputTest, PadsAreListedWithTheirProductAndInstanceAndOpenedByInstance) {
    backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    pi::PadInfo second = Pad(0x28DE, 0x11FF, "Steam Virtual Gamepad");
    // Pad gives each pad instance 1; a different number lets the check on data3 tell this one
    // apart.
    second.instance = 3;
    backend.attach(second);

    Enumerated seen;
    ASSERT_EQ(input->EnumDevices(pi::kDeviceClassGameController, &Collect, &seen, pi::kEnumAttachedOnly), pi::kOk);
    ASSERT_EQ(seen.devices.size(), 2u);
    // The first field packs the product above the vendor: 0x05C4 shifted up 16 bits, plus 0x054C,
    // is 0x05C4054C.
    EXPECT_TRUE(seen.devices[0].productGuid == (pi::Guid{0x05C4054C, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}}));
    EXPECT_STREQ(seen.devices[0].instanceName, "Wireless Controller");
    // The Steam virtual pad carries its vendor in the second field as well.
    EXPECT_TRUE(seen.devices[1].productGuid ==
                (pi::Guid{0x11FF28DE, 0x28DE, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}}));
    EXPECT_EQ(seen.devices[1].instanceGuid.data3, 3);

    seen = Enumerated{};
    seen.stopAfter = 1;
    input->EnumDevices(pi::kDeviceClassGameController, &Collect, &seen, pi::kEnumAttachedOnly);
    // Two pads are attached, so one entry proves that the callback's stop was obeyed.
    EXPECT_EQ(seen.devices.size(), 1u);

    pi::Device* pad = create(seen.devices[0].instanceGuid);
    ASSERT_NE(pad, nullptr);
    // The instance's data1 is the id under which the back end counts openings; creating the device
    // opens the pad and the release below closes it.
    EXPECT_EQ(backend.openCount(seen.devices[0].instanceGuid.data1), 1);
    pi::DeviceInstance info{};
    info.size = pi::kDeviceInstanceSize;
    ASSERT_EQ(pad->GetDeviceInfo(&info), pi::kOk);
    EXPECT_TRUE(info.instanceGuid == seen.devices[0].instanceGuid);
    pad->Release();
    EXPECT_EQ(backend.openCount(seen.devices[0].instanceGuid.data1), 0);

    pi::Guid gone = seen.devices[0].instanceGuid;
    // Just the id changes, so the lookup fails on that field alone.
    gone.data1 = 999;
    pi::Device* missing = nullptr;
    EXPECT_EQ(input->CreateDevice(gone, &missing), pi::kErrDeviceNotRegistered);
    EXPECT_EQ(missing, nullptr);
}

// The context is the device being enumerated. The result of SetProperty is dropped here; a failure
// shows up in the scaled values read afterwards.
int SetRange(const pi::ObjectInstance* object, void* context) {
    auto* pad = static_cast<pi::Device*>(context);
    pad->SetProperty(pi::PropertyValue{pi::Property::kRange, object->type, -1000, 1000, 0});
    return pi::kEnumContinue;
}

TEST_F(DirectInputTest, APadStateIsTheReadingInTheAxisRangesItWasGiven) {
    const uint32_t id = backend.attach(Pad(0x054C, 0x05C4, "Wireless Controller"));
    Enumerated seen;
    input->EnumDevices(pi::kDeviceClassGameController, &Collect, &seen, 0);
    // at() throws if the enumeration found nothing, where an index would read past the end.
    pi::Device* pad = create(seen.devices.at(0).instanceGuid);
    ASSERT_EQ(pad->SetDataFormat(pi::DataFormat::kJoystick), pi::kOk);
    ASSERT_EQ(pad->SetCooperativeLevel(FakeWindow(1), pi::kCoopBackground | pi::kCoopNonExclusive), pi::kOk);
    pi::DevCaps caps{};
    caps.size = pi::kDevCapsSize;
    ASSERT_EQ(pad->GetCapabilities(&caps), pi::kOk);
    EXPECT_EQ(caps.axes, 6u);
    EXPECT_EQ(caps.buttons, 14u);
    EXPECT_EQ(caps.povs, 1u);
    EXPECT_EQ(pad->Poll(), pi::kErrNotAcquired);
    ASSERT_EQ(pad->Acquire(), pi::kOk);  // a background pad needs no focus

    pi::PadReading reading = fixtures::FakeInputBackend::Centred();
    reading.axes[0] = 32767;
    reading.axes[1] = -32768;
    // Zero is the middle of the signed range, so it comes out as 0 + 32768 = 32768, while 32767
    // gives 65535 and -32768 gives 0.
    reading.axes[5] = 0;
    reading.hats[0] = 9000;
    reading.buttons[1] = 1;
    reading.buttons[13] = 1;
    backend.setReading(id, reading);

    pi::JoyState state{};
    ASSERT_EQ(pad->Poll(), pi::kOk);
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), pi::kOk);
    // Default range 0-65535.
    EXPECT_EQ(state.lX, 65535);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lRz, 32768);
    EXPECT_EQ(state.lRx, 0);  // trigger at rest
    EXPECT_EQ(state.pov[0], 9000u);
    // The pad has one hat. An absent one must read as centred, because 0 would mean pushed up.
    EXPECT_EQ(state.pov[1], pi::kPovCentred);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0x80);
    EXPECT_EQ(state.buttons[13], 0x80);

    ASSERT_EQ(pad->EnumObjects(&SetRange, pad, pi::kObjectAxis), pi::kOk);
    // No new Poll is needed: the same reading is scaled to the new range, so 32767 becomes 1000
    // and -32768 becomes -1000.
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), pi::kOk);
    EXPECT_EQ(state.lX, 1000);
    EXPECT_EQ(state.lY, -1000);
    EXPECT_EQ(state.slider[0], 32768);  // only the pad's six axes were given the range
    EXPECT_EQ(pad->SetProperty(pi::PropertyValue{pi::Property::kRange, pi::AxisObjectId(7), 0, 10, 0}),
              pi::kErrInvalidParam);
    // A range whose ends are equal is refused, even on an axis the pad has.
    EXPECT_EQ(pad->SetProperty(pi::PropertyValue{pi::Property::kRange, pi::AxisObjectId(0), 10, 10, 0}),
              pi::kErrInvalidParam);

    // Unplugged: the poll fails, and so does everything after it.
    backend.detach(id);
    EXPECT_EQ(pad->Poll(), pi::kErrInputLost);
    EXPECT_EQ(pad->Acquire(), pi::kErrUnplugged);
    // The failed poll also ended the acquisition, so the state is refused as not acquired rather
    // than as unplugged.
    EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), pi::kErrNotAcquired);
    pad->Release();
}

TEST_F(DirectInputTest, XInputReadsTheUserSlotsAndReportsAnEmptyOneAsNotConnected) {
    backend.attach(Pad(0x045E, 0x02FF, "Xbox Pad", true, 1));
    pi::XInputState state{};
    EXPECT_EQ(pi::XInputGetState(0, &state), pi::kErrorDeviceNotConnected);
    EXPECT_EQ(platform::os::GetLastError(), pi::kErrorDeviceNotConnected);
    // Slots run from 0 to 3. For one out of range the test asks for failure without fixing the
    // code.
    EXPECT_NE(pi::XInputGetState(4, &state), pi::kErrorSuccess);

    pi::XInputGamepad gamepad{};
    gamepad.buttons = pi::kXInputA | pi::kXInputDpadLeft;
    gamepad.thumbLY = 20000;
    backend.setGamepad(1, gamepad);
    ASSERT_EQ(pi::XInputGetState(1, &state), pi::kErrorSuccess);
    EXPECT_EQ(state.gamepad.buttons, pi::kXInputA | pi::kXInputDpadLeft);
    EXPECT_EQ(state.gamepad.thumbLY, 20000);
    const uint32_t packet = state.packetNumber;
    ASSERT_EQ(pi::XInputGetState(1, &state), pi::kErrorSuccess);
    // The packet number holds still while the gamepad is unchanged and differs once it changes,
    // which lets a caller skip repeated states.
    EXPECT_EQ(state.packetNumber, packet);
    gamepad.buttons = 0;
    backend.setGamepad(1, gamepad);
    ASSERT_EQ(pi::XInputGetState(1, &state), pi::kErrorSuccess);
    EXPECT_NE(state.packetNumber, packet);

    pi::XInputCapabilities caps{};
    EXPECT_EQ(pi::XInputGetCapabilities(1, 0, &caps), pi::kErrorSuccess);
    EXPECT_EQ(pi::XInputGetCapabilities(2, 0, &caps), pi::kErrorDeviceNotConnected);
}

// Returning true keeps the enumeration going. The text is copied into a string, so the list does
// not depend on the pointer passed in.
bool CollectId(void* context, const char* id) {
    static_cast<std::vector<std::string>*>(context)->push_back(id);
    return true;
}

TEST_F(DirectInputTest, ThePlugAndPlayQueryMarksXInputPadsWithTheirUserSlot) {
    pi::PadInfo xbox = Pad(0x045E, 0x02E0, "Xbox Pad", true, 2);
    xbox.id = 7;
    backend.attach(xbox);
    pi::PadInfo other = Pad(0x057E, 0x2009, "Pro Controller");
    other.id = 8;
    backend.attach(other);
    std::vector<std::string> ids;
    ASSERT_TRUE(pi::EnumPlugAndPlayDevices(&CollectId, &ids));
    // The IG_ part appears just for the XInput pad and carries its user slot, 2; the last part is
    // the pad's id.
    EXPECT_EQ(ids, (std::vector<std::string>{"HID\\VID_045E&PID_02E0&IG_02\\7", "HID\\VID_057E&PID_2009\\8"}));
    EXPECT_FALSE(pi::EnumPlugAndPlayDevices(nullptr, nullptr));
}

TEST_F(DirectInputTest, KeyboardStateByVirtualKeyAndTheForegroundWindowComeFromTheBackEnd) {
    // Keys go in as scan codes and come out indexed by virtual key, so 0x1E is read back at 'A'.
    backend.setKey(0x1E, true);  // A
    backend.setKey(0x9D, true);  // right Ctrl
    backend.setKey(0xC8, true);  // up arrow
    uint8_t keys[256];
    ASSERT_TRUE(pi::GetKeyboardState(keys));
    EXPECT_EQ(keys['A'], 0x80);
    // One right Ctrl press sets both the general Ctrl entry and the right-hand one, while the
    // left-hand entry, 0xA2, stays clear.
    EXPECT_EQ(keys[0x11], 0x80);  // Ctrl
    EXPECT_EQ(keys[0xA3], 0x80);  // right Ctrl
    EXPECT_EQ(keys[0xA2], 0);
    EXPECT_EQ(keys[0x26], 0x80);  // up
    EXPECT_EQ(keys['B'], 0);
    backend.setForeground(FakeWindow(5));
    EXPECT_EQ(pi::GetForegroundWindow(), FakeWindow(5));
}

}  // namespace
