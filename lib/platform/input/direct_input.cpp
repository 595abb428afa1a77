// DirectInput on the input back end: the device objects with their data
// formats, cooperative levels, acquisition and axis ranges.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/input/backend.h"
#include "platform/input/input.h"

namespace platform::input {

// Presents the keyboard, the mouse and attached pads as DirectInput devices, reading the hardware
// through CurrentBackend(). DirectInput8Create starts the back end and returns the object that
// lists pads and creates devices. A device needs its data format set before it can be acquired,
// and must be acquired before its state is read. Losing the window focus or the pad ends the
// acquisition, and the next read reports it. Pads are known by an instance GUID built from their
// back-end record, which is how a listed pad is found again when its device is created.
const Guid kGuidSysKeyboard{0x5A4B4244, 0x0001, 0x0000, {0, 0, 'K', 'E', 'Y', 'B', 'R', 'D'}};
const Guid kGuidSysMouse{0x5A4B4244, 0x0002, 0x0000, {0, 0, 'M', 'O', 'U', 'S', 'E', 0}};

bool operator==(const Guid& a, const Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

namespace {

constexpr uint32_t kDevTypeKeyboard = 0x0413;
constexpr uint32_t kDevTypeMouse = 0x0212;
constexpr uint32_t kDevTypeGamepad = 0x0215;
constexpr int kAxisSlots = 8;

// An attached pad's instance: its back-end id, and its number among the pads
// of its kind in the third field.
Guid InstanceGuid(const PadInfo& pad) {
    // The product id is split by hand, high byte first: 0x1234 is stored as 0x12, 0x34. FindPad
    // compares whole GUIDs, so a change to this layout stays consistent only while both sides go
    // through this function.
    return Guid{pad.id, pad.vendor, pad.instance, {'Z', 'P', 'A', 'D', static_cast<uint8_t>(pad.product >> 8),
                                                   static_cast<uint8_t>(pad.product), 0, 0}};
}

// Cuts text that is too long and always ends it with a zero. The size must be at least 1, since
// size - 1 would wrap at 0.
void CopyText(char* out, size_t size, const char* text) {
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

void FillPadInstance(const PadInfo& pad, DeviceInstance* instance) {
    // The reset below clears the whole record, so the size the caller put there is saved and
    // restored.
    const uint32_t size = instance->size;
    *instance = DeviceInstance{};
    instance->size = size;
    instance->instanceGuid = InstanceGuid(pad);
    instance->productGuid = MakeProductGuid(pad.vendor, pad.product);
    instance->devType = kDevTypeGamepad;
    CopyText(instance->instanceName, sizeof instance->instanceName, pad.name);
    CopyText(instance->productName, sizeof instance->productName, pad.name);
    instance->usagePage = 1;
    instance->usage = 5;
}

// Looks through the pads attached right now, so a GUID from an earlier listing fails once that pad
// has gone or has come back under another id. The output is written only when a pad is found.
bool FindPad(const Guid& guid, PadInfo* found) {
    PadInfo pads[kMaxPads];
    const size_t count = CurrentBackend().listPads(pads, kMaxPads);
    for (size_t i = 0; i < count; ++i) {
        if (InstanceGuid(pads[i]) == guid) {
            *found = pads[i];
            return true;
        }
    }
    return false;
}

enum class Kind { kKeyboard, kMouse, kPad };

class DeviceObject final : public Device {
public:
    // The default range of 0 to 65535 is the back end's -32768 to 32767 moved up, so each raw step
    // stays one step until the program sets a range.
    DeviceObject(Kind kind, const PadInfo& pad) : mKind(kind), mPad(pad) {
        for (int i = 0; i < kAxisSlots; ++i) {
            mRangeMin[i] = 0;
            mRangeMax[i] = 65535;
        }
    }

    // Each kind of device accepts just one format. Acquire refuses a device on which this has not
    // succeeded.
    Result SetDataFormat(DataFormat format) override {
        const DataFormat wanted = mKind == Kind::kKeyboard ? DataFormat::kKeyboard
                                  : mKind == Kind::kMouse  ? DataFormat::kMouse2
                                                           : DataFormat::kJoystick;
        if (format != wanted) return kErrInvalidParam;
        mFormat = format;
        return kOk;
    }

    Result SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        const bool foreground = (flags & kCoopForeground) != 0;
        const bool background = (flags & kCoopBackground) != 0;
        const bool exclusive = (flags & kCoopExclusive) != 0;
        const bool nonExclusive = (flags & kCoopNonExclusive) != 0;
        // Exactly one flag of each pair must be set; comparing the two catches both together as
        // well as neither.
        if (foreground == background || exclusive == nonExclusive) return kErrInvalidParam;
        // A foreground device is checked against this window's focus, so it cannot do without one.
        // A device on which this method was never called behaves as a background one.
        if (foreground && window == nullptr) return kErrInvalidParam;
        mForeground = foreground;
        mWindow = window;
        return kOk;
    }

    Result GetCapabilities(DevCaps* caps) override {
        if (caps == nullptr || caps->size != kDevCapsSize) return kErrInvalidParam;
        *caps = DevCaps{};
        caps->size = kDevCapsSize;
        caps->flags = kDevCapsAttached;
        switch (mKind) {
            case Kind::kKeyboard:
                caps->devType = kDevTypeKeyboard;
                caps->buttons = 128;
                break;
            case Kind::kMouse:
                caps->devType = kDevTypeMouse;
                caps->axes = 3;
                caps->buttons = 8;
                break;
            case Kind::kPad:
                caps->devType = kDevTypeGamepad;
                // The pad's counts come from the record taken when the device was created, not
                // from a new look at the hardware.
                caps->axes = mPad.axisCount;
                caps->buttons = mPad.buttonCount;
                caps->povs = mPad.hatCount;
                break;
        }
        return kOk;
    }

    Result EnumObjects(int (*callback)(const ObjectInstance* object, void* context), void* context,
                       uint32_t flags) override {
        if (callback == nullptr) return kErrInvalidParam;
        // Only pad axes are listed. Other devices, and requests without the axis flag, succeed
        // without a single callback.
        if (mKind != Kind::kPad || (flags & kObjectAxis) == 0) return kOk;
        static const char* const kNames[kAxisSlots] = {"X Axis",     "Y Axis",     "Z Axis",   "X Rotation",
                                                       "Y Rotation", "Z Rotation", "Slider 0", "Slider 1"};
        for (uint32_t axis = 0; axis < mPad.axisCount && axis < kAxisSlots; ++axis) {
            ObjectInstance object{};
            object.type = AxisObjectId(axis);
            // Each axis is a 32-bit value, so axis 2 sits at byte 8. GetDeviceState fills the axes
            // in the same order.
            object.offset = axis * 4;
            CopyText(object.name, sizeof object.name, kNames[axis]);
            if (callback(&object, context) == kEnumStop) break;
        }
        return kOk;
    }

    Result SetProperty(const PropertyValue& value) override {
        if (value.property == Property::kAxisMode) {
            if (mKind == Kind::kKeyboard || value.object != 0) return kErrInvalidParam;
            mAxisMode = value.data;
            return kOk;
        }
        // A range must run upwards, which keeps the span in scaled() positive.
        if (mKind != Kind::kPad || value.min >= value.max) return kErrInvalidParam;
        // Object 0 means the device as a whole: all eight slots get the range, including those the
        // pad does not have.
        if (value.object == 0) {
            for (int i = 0; i < kAxisSlots; ++i) {
                mRangeMin[i] = value.min;
                mRangeMax[i] = value.max;
            }
            return kOk;
        }
        // The object id holds its type in the low byte and the axis number above it, so axis 2 is
        // 0x200 with kObjectAxis added. Both parts are checked before the number is used as an
        // index.
        const uint32_t axis = value.object >> 8;
        if ((value.object & 0xFF) != kObjectAxis || axis >= mPad.axisCount || axis >= kAxisSlots) {
            return kErrInvalidParam;
        }
        mRangeMin[axis] = value.min;
        mRangeMax[axis] = value.max;
        return kOk;
    }

    // For pads this only finds out whether the device can still be read; the reading is dropped
    // and GetDeviceState takes its own. Keyboard and mouse have nothing to poll.
    Result Poll() override {
        if (mKind != Kind::kPad) return kNoEffect;
        const Result state = checkAcquired();
        if (!Succeeded(state)) return state;
        PadReading reading;
        if (!CurrentBackend().readPad(mPad.id, &reading)) {
            mAcquired = false;
            mUnplugged = true;
            return kErrInputLost;
        }
        return kOk;
    }

    Result Acquire() override {
        if (mFormat == DataFormat::kNone) return kErrInvalidParam;
        // Nothing resets this flag, so a pad that was pulled out needs a new device object even
        // after it is plugged in again.
        if (mUnplugged) return kErrUnplugged;
        // Tested before the check for an existing acquisition, so a foreground device whose window
        // has lost the focus gets this error and not kNoEffect, even if no read has noticed the
        // loss yet.
        if (mForeground && CurrentBackend().foregroundWindow() != mWindow) return kErrOtherAppHasPriority;
        if (mAcquired) return kNoEffect;
        mAcquired = true;
        if (mKind == Kind::kMouse) {
            // Motion from before the device was taken is not its own.
            MouseReading discarded;
            CurrentBackend().readMouse(&discarded);
        }
        return kOk;
    }

    Result Unacquire() override {
        if (!mAcquired) return kNoEffect;
        mAcquired = false;
        return kOk;
    }

    // The size is checked before the acquisition, so a wrong buffer is reported as such in any
    // state. The caller's buffer is not written when the focus, the acquisition or a pad's
    // connection is gone.
    Result GetDeviceState(uint32_t size, void* state) override {
        if (state == nullptr) return kErrInvalidParam;
        switch (mKind) {
            case Kind::kKeyboard: {
                if (size != 256) return kErrInvalidParam;
                const Result acquired = checkAcquired();
                if (!Succeeded(acquired)) return acquired;
                CurrentBackend().readKeyboard(static_cast<uint8_t*>(state));
                return kOk;
            }
            case Kind::kMouse: {
                if (size != sizeof(MouseState2)) return kErrInvalidParam;
                const Result acquired = checkAcquired();
                if (!Succeeded(acquired)) return acquired;
                MouseReading reading;
                CurrentBackend().readMouse(&reading);
                // Filled locally and then copied as bytes, so the caller's pointer need not be
                // aligned for the structure.
                MouseState2 out{};
                out.lX = reading.x;
                out.lY = reading.y;
                out.lZ = reading.wheel;
                // DirectInput marks a pressed button with the high bit, 0x80, where the back end
                // gives 1.
                for (int i = 0; i < 8; ++i) out.buttons[i] = reading.buttons[i] ? 0x80 : 0;
                std::memcpy(state, &out, sizeof out);
                return kOk;
            }
            case Kind::kPad: {
                if (size != sizeof(JoyState)) return kErrInvalidParam;
                const Result acquired = checkAcquired();
                if (!Succeeded(acquired)) return acquired;
                PadReading reading;
                if (!CurrentBackend().readPad(mPad.id, &reading)) {
                    // A failed read ends the acquisition and marks the pad as gone: this call
                    // returns kErrInputLost, and a later Acquire returns kErrUnplugged.
                    mAcquired = false;
                    mUnplugged = true;
                    return kErrInputLost;
                }
                JoyState out{};
                // The order must match that of the back end's axes, since the index also picks the
                // range set through SetProperty.
                int32_t* axes[kAxisSlots] = {&out.lX,  &out.lY,  &out.lZ,        &out.lRx,
                                             &out.lRy, &out.lRz, &out.slider[0], &out.slider[1]};
                for (int i = 0; i < kAxisSlots; ++i) *axes[i] = scaled(i, reading.axes[i]);
                // Hats the pad does not have must read as centred, because a point of view of 0
                // means up.
                for (int i = 0; i < 4; ++i) out.pov[i] = i < mPad.hatCount ? reading.hats[i] : kPovCentred;
                for (int i = 0; i < 32; ++i) out.buttons[i] = reading.buttons[i] ? 0x80 : 0;
                std::memcpy(state, &out, sizeof out);
                return kOk;
            }
        }
        return kErrFail;
    }

    Result GetDeviceInfo(DeviceInstance* instance) override {
        // The caller sets the size beforehand, and a record of another size is refused before
        // anything is written to it.
        if (instance == nullptr || instance->size != kDeviceInstanceSize) return kErrInvalidParam;
        if (mKind == Kind::kPad) {
            FillPadInstance(mPad, instance);
            return kOk;
        }
        const uint32_t size = instance->size;
        *instance = DeviceInstance{};
        instance->size = size;
        const bool keyboard = mKind == Kind::kKeyboard;
        instance->instanceGuid = keyboard ? kGuidSysKeyboard : kGuidSysMouse;
        instance->productGuid = instance->instanceGuid;
        instance->devType = keyboard ? kDevTypeKeyboard : kDevTypeMouse;
        CopyText(instance->instanceName, sizeof instance->instanceName, keyboard ? "Keyboard" : "Mouse");
        CopyText(instance->productName, sizeof instance->productName, keyboard ? "Keyboard" : "Mouse");
        return kOk;
    }

    uint32_t Release() override {
        // fetch_sub returns the count before the subtraction, so exactly one caller sees 0 left
        // and destroys the object.
        const uint32_t left = mReferences.fetch_sub(1) - 1;
        if (left == 0) {
            // Matches the openPad in CreateDevice. It must come before the delete, which ends the
            // life of mPad.
            if (mKind == Kind::kPad) CurrentBackend().closePad(mPad.id);
            delete this;
        }
        return left;
    }

private:
    // Private, so that the object can end only through Release, which also closes the pad.
    ~DeviceObject() override = default;

    // The acquisition a read needs; a foreground device loses it with the focus.
    Result checkAcquired() {
        if (!mAcquired) return kErrNotAcquired;
        if (mForeground && CurrentBackend().foregroundWindow() != mWindow) {
            // The loss stays even if the focus comes back before the next read: the program has to
            // call Acquire again.
            mAcquired = false;
            return kErrInputLost;
        }
        return kOk;
    }

    int32_t scaled(int axis, int32_t value) const {
        // Both steps use 64 bits, as a range over all of int32_t has a span of 2^32 - 1, too much
        // for 32 bits even before it is multiplied.
        const int64_t span = int64_t{mRangeMax[axis]} - mRangeMin[axis];
        // Maps -32768 to the minimum and 32767 to the maximum exactly. With a range of -1000 to
        // 1000 a centred 0 gives 32768 * 2000 / 65535 = 1000, and so 0.
        return static_cast<int32_t>(mRangeMin[axis] + (int64_t{value} + 32768) * span / 65535);
    }

    const Kind mKind;
    const PadInfo mPad;
    std::atomic<uint32_t> mReferences{1};
    DataFormat mFormat = DataFormat::kNone;
    WindowHandle mWindow = nullptr;
    bool mForeground = false;
    bool mAcquired = false;
    bool mUnplugged = false;
    int32_t mAxisMode = kAxisModeRelative;
    int32_t mRangeMin[kAxisSlots];
    int32_t mRangeMax[kAxisSlots];
};

class DirectInputObject final : public DirectInput {
public:
    // Only the game controller class lists anything; other classes succeed without a callback. The
    // pads are listed once, before the first callback, so one that comes or goes meanwhile does
    // not disturb the loop.
    Result EnumDevices(uint32_t deviceClass, int (*callback)(const DeviceInstance* instance, void* context),
                       void* context, uint32_t) override {
        if (callback == nullptr) return kErrInvalidParam;
        if (deviceClass != kDeviceClassGameController) return kOk;
        PadInfo pads[kMaxPads];
        const size_t count = CurrentBackend().listPads(pads, kMaxPads);
        for (size_t i = 0; i < count; ++i) {
            DeviceInstance instance{};
            instance.size = kDeviceInstanceSize;
            FillPadInstance(pads[i], &instance);
            if (callback(&instance, context) == kEnumStop) break;
        }
        return kOk;
    }

    Result CreateDevice(const Guid& guid, Device** device) override {
        if (device == nullptr) return kErrInvalidParam;
        *device = nullptr;
        PadInfo pad{};
        Kind kind = Kind::kPad;
        if (guid == kGuidSysKeyboard) {
            kind = Kind::kKeyboard;
        } else if (guid == kGuidSysMouse) {
            kind = Kind::kMouse;
        } else if (!FindPad(guid, &pad) || !CurrentBackend().openPad(pad.id)) {
            return kErrDeviceNotRegistered;
        }
        auto* object = new (std::nothrow) DeviceObject(kind, pad);
        if (object == nullptr) {
            // The pad is already open here and no device object exists to close it later.
            if (kind == Kind::kPad) CurrentBackend().closePad(pad.id);
            return kErrFail;
        }
        *device = object;
        return kOk;
    }

    uint32_t Release() override {
        const uint32_t left = mReferences.fetch_sub(1) - 1;
        if (left == 0) {
            // Balances the start() in DirectInput8Create, which each of these objects was made
            // with.
            CurrentBackend().stop();
            delete this;
        }
        return left;
    }

private:
    ~DirectInputObject() override = default;
    std::atomic<uint32_t> mReferences{1};
};

}  // namespace

Result DirectInput8Create(platform::window::InstanceHandle, uint32_t version, DirectInput** directInput) {
    if (directInput == nullptr) return kErrInvalidParam;
    *directInput = nullptr;
    // The version is checked before the back end is started, so a refused call leaves nothing to
    // stop.
    if (version != kDirectInputVersion) return kErrInvalidParam;
    if (!CurrentBackend().start()) return kErrFail;
    auto* object = new (std::nothrow) DirectInputObject();
    if (object == nullptr) {
        // Without an object there will be no Release to stop the back end, so it is done here.
        CurrentBackend().stop();
        return kErrFail;
    }
    *directInput = object;
    return kOk;
}

WindowHandle GetForegroundWindow() { return CurrentBackend().foregroundWindow(); }

// Builds a device id string for each attached pad and passes it to the visitor, which ends the
// walk by returning false. The result is false only for a null visitor; an early stop or an empty
// list still counts as success. The string lives on the stack, so a visitor that wants to keep it
// must copy it.
bool EnumPlugAndPlayDevices(bool (*visit)(void* context, const char* deviceId), void* context) {
    if (visit == nullptr) return false;
    PadInfo pads[kMaxPads];
    const size_t count = CurrentBackend().listPads(pads, kMaxPads);
    for (size_t i = 0; i < count; ++i) {
        const PadInfo& pad = pads[i];
        char id[96];
        // Programs tell XInput pads from others by the IG_ part of the id. Vendor 0x1234, product
        // 0xABCD, slot 1 and id 7 give HID\VID_1234&PID_ABCD&IG_01\7; a pad without a slot is
        // written as slot 0.
        if (pad.xinput) {
            std::snprintf(id, sizeof id, "HID\\VID_%04X&PID_%04X&IG_%02d\\%u", pad.vendor, pad.product,
                          pad.xinputUser < 0 ? 0 : pad.xinputUser, pad.id);
        } else {
            std::snprintf(id, sizeof id, "HID\\VID_%04X&PID_%04X\\%u", pad.vendor, pad.product, pad.id);
        }
        if (!visit(context, id)) break;
    }
    return true;
}

}  // namespace platform::input
