#pragma once
// DirectInput 8, XInput and the plug-and-play device query, shaped like the
// calls the engine's input layer makes, on an input back end (backend.h):
// SDL2's keyboard, mouse, joysticks and game controllers unless a test puts
// another one in place.
//
// Keyboard states are indexed by DirectInput key number: the key's PC set-1
// scan code, plus 0x80 for the extended keys (the numbers the key bindings
// store). Pads read through XInput are the Xbox-style game controllers; every
// pad can also be opened through DirectInput, where a game controller shows
// the usual layout of a DirectInput pad: buttons 0-3 west, south, east and
// north face buttons, 4-5 shoulders, 6-7 triggers, 8 back, 9 start, 10-11
// stick presses, 12 guide, 13 touch pad; the left stick on X and Y, the
// right stick on Z and Rz, the triggers on Rx and Ry; the direction pad as
// the first point-of-view hat. Other joysticks show their own axes, buttons
// and hats in order.

#include <cstdint>

#include "platform/window/window.h"

namespace platform::input {

using WindowHandle = platform::window::WindowHandle;

// Results, with the Windows values the engine's code may test.
using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kNoEffect = 1;  // succeeded, nothing to do (a device that needs no poll)
inline constexpr Result kErrFail = static_cast<Result>(0x80004005u);
inline constexpr Result kErrInvalidParam = static_cast<Result>(0x80070057u);
inline constexpr Result kErrNotInitialized = static_cast<Result>(0x80070015u);
inline constexpr Result kErrInputLost = static_cast<Result>(0x8007001Eu);
inline constexpr Result kErrNotAcquired = static_cast<Result>(0x8007000Cu);
inline constexpr Result kErrOtherAppHasPriority = static_cast<Result>(0x80070005u);
inline constexpr Result kErrDeviceNotRegistered = static_cast<Result>(0x80040154u);
inline constexpr Result kErrUnplugged = static_cast<Result>(0x80040209u);
inline constexpr bool Succeeded(Result result) { return result >= 0; }

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
bool operator==(const Guid& a, const Guid& b);

// The system keyboard and mouse, for CreateDevice.
extern const Guid kGuidSysKeyboard;
extern const Guid kGuidSysMouse;
// A pad's product in the "PIDVID" form: (product << 16) | vendor, then zero
// words and the bytes 00 00 'P' 'I' 'D' 'V' 'I' 'D'. The Steam virtual pad
// (vendor 0x28DE, product 0x11FF) carries its vendor in the second field too,
// as the system reports it.
constexpr Guid MakeProductGuid(uint16_t vendor, uint16_t product) {
    Guid guid{static_cast<uint32_t>(product) << 16 | vendor, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
    if (vendor == 0x28DE && product == 0x11FF) guid.data2 = vendor;
    return guid;
}

inline constexpr uint32_t kDirectInputVersion = 0x0800;
// EnumDevices: the game-controller class and attached devices only.
inline constexpr uint32_t kDeviceClassGameController = 4;
inline constexpr uint32_t kEnumAttachedOnly = 0x1;
// Enumeration callbacks answer one of these.
inline constexpr int kEnumStop = 0;
inline constexpr int kEnumContinue = 1;
// SetCooperativeLevel flags.
inline constexpr uint32_t kCoopExclusive = 0x1;
inline constexpr uint32_t kCoopNonExclusive = 0x2;
inline constexpr uint32_t kCoopForeground = 0x4;
inline constexpr uint32_t kCoopBackground = 0x8;
// EnumObjects: axes.
inline constexpr uint32_t kObjectAxis = 0x3;

enum class DataFormat { kNone, kJoystick, kKeyboard, kMouse2 };

inline constexpr uint32_t kDeviceInstanceSize = 580;
struct DeviceInstance {
    uint32_t size;  // kDeviceInstanceSize, set by the caller
    Guid instanceGuid;
    Guid productGuid;
    uint32_t devType;
    char instanceName[260];
    char productName[260];
    Guid ffDriverGuid;
    uint16_t usagePage;
    uint16_t usage;
};

inline constexpr uint32_t kDevCapsSize = 44;
inline constexpr uint32_t kDevCapsAttached = 0x1;
struct DevCaps {
    uint32_t size;  // kDevCapsSize, set by the caller
    uint32_t flags;
    uint32_t devType;
    uint32_t axes;
    uint32_t buttons;
    uint32_t povs;
    uint32_t ffSamplePeriod;
    uint32_t ffMinTimeResolution;
    uint32_t firmwareRevision;
    uint32_t hardwareRevision;
    uint32_t ffDriverVersion;
};

struct ObjectInstance {
    uint32_t type;  // object id: kObjectAxis bits and the axis number in bits 8-23
    uint32_t offset;
    char name[64];
};
inline constexpr uint32_t AxisObjectId(uint32_t axis) { return kObjectAxis | axis << 8; }

// The joystick state (c_dfDIJoystick), 80 bytes.
inline constexpr uint32_t kPovCentred = 0xFFFFFFFFu;
struct JoyState {
    int32_t lX, lY, lZ, lRx, lRy, lRz;
    int32_t slider[2];
    uint32_t pov[4];  // hundredths of a degree clockwise from up, kPovCentred when centred
    uint8_t buttons[32];
};
// The mouse state (c_dfDIMouse2): motion since the last read, the wheel in
// steps of 120 a notch, and the buttons (high bit set when down).
struct MouseState2 {
    int32_t lX, lY, lZ;
    uint8_t buttons[8];
};

// SetProperty: an axis's range (by object id), or the whole device's axis
// mode.
enum class Property { kRange, kAxisMode };
inline constexpr int32_t kAxisModeAbsolute = 1;
inline constexpr int32_t kAxisModeRelative = 0;
struct PropertyValue {
    Property property;
    uint32_t object;  // object id; 0 for the whole device
    int32_t min, max;
    int32_t data;  // the axis mode
};

class Device {
public:
    virtual Result SetDataFormat(DataFormat format) = 0;
    virtual Result SetCooperativeLevel(WindowHandle window, uint32_t flags) = 0;
    virtual Result GetCapabilities(DevCaps* caps) = 0;
    virtual Result EnumObjects(int (*callback)(const ObjectInstance* object, void* context), void* context,
                               uint32_t flags) = 0;
    virtual Result SetProperty(const PropertyValue& value) = 0;
    // Pads: kErrInputLost once the pad is gone.
    virtual Result Poll() = 0;
    // A foreground device can be taken only while its window has the focus
    // (kErrOtherAppHasPriority otherwise); it is lost when the focus goes. A
    // pad that was unplugged cannot be taken again (kErrUnplugged).
    virtual Result Acquire() = 0;
    virtual Result Unacquire() = 0;
    // The size must be that of the data format's record.
    virtual Result GetDeviceState(uint32_t size, void* state) = 0;
    virtual Result GetDeviceInfo(DeviceInstance* instance) = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~Device() = default;
};

class DirectInput {
public:
    virtual Result EnumDevices(uint32_t deviceClass, int (*callback)(const DeviceInstance* instance, void* context),
                               void* context, uint32_t flags) = 0;
    // The keyboard, the mouse, or an attached pad by its instance GUID
    // (kErrDeviceNotRegistered when it is not attached).
    virtual Result CreateDevice(const Guid& guid, Device** device) = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~DirectInput() = default;
};

// Starts the back end; kErrFail when it cannot start.
Result DirectInput8Create(platform::window::InstanceHandle instance, uint32_t version, DirectInput** directInput);

// XInput: the Xbox-style pads in user slots 0-3, given out as they are
// attached (the lowest free one) and kept until they are detached.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorDeviceNotConnected = 1167;
inline constexpr uint16_t kXInputDpadUp = 0x0001;
inline constexpr uint16_t kXInputDpadDown = 0x0002;
inline constexpr uint16_t kXInputDpadLeft = 0x0004;
inline constexpr uint16_t kXInputDpadRight = 0x0008;
inline constexpr uint16_t kXInputStart = 0x0010;
inline constexpr uint16_t kXInputBack = 0x0020;
inline constexpr uint16_t kXInputLeftThumb = 0x0040;
inline constexpr uint16_t kXInputRightThumb = 0x0080;
inline constexpr uint16_t kXInputLeftShoulder = 0x0100;
inline constexpr uint16_t kXInputRightShoulder = 0x0200;
inline constexpr uint16_t kXInputA = 0x1000;
inline constexpr uint16_t kXInputB = 0x2000;
inline constexpr uint16_t kXInputX = 0x4000;
inline constexpr uint16_t kXInputY = 0x8000;
// Sticks: -32768 to 32767, positive right and up.
struct XInputGamepad {
    uint16_t buttons;
    uint8_t leftTrigger;
    uint8_t rightTrigger;
    int16_t thumbLX, thumbLY, thumbRX, thumbRY;
};
struct XInputState {
    uint32_t packetNumber;
    XInputGamepad gamepad;
};
struct XInputCapabilities {
    uint8_t type;
    uint8_t subType;
    uint16_t flags;
    XInputGamepad gamepad;
    uint16_t leftMotorSpeed, rightMotorSpeed;
};
// kErrorSuccess, or kErrorDeviceNotConnected (also the thread's last error).
uint32_t XInputGetState(uint32_t userIndex, XInputState* state);
uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, XInputCapabilities* capabilities);

// The plug-and-play device query: the device id of every attached pad,
// "HID\VID_vvvv&PID_pppp&IG_nn\..." for an XInput pad (user slot nn) and
// "HID\VID_vvvv&PID_pppp\..." for the others. Calls `visit` for each until it
// answers false. False when the query cannot be made.
bool EnumPlugAndPlayDevices(bool (*visit)(void* context, const char* deviceId), void* context);

// The window that takes keyboard and mouse input now, as the devices see it.
WindowHandle GetForegroundWindow();

// The keyboard by Windows virtual-key code (GetKeyboardState): the high bit
// of each byte is set while the key is down.
bool GetKeyboardState(uint8_t keys[256]);

}  // namespace platform::input
