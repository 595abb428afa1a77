// Opening and closing pad devices, and the controller-check thread that
// takes in pads plugged in while the game runs.

#include <cstring>
#include <vector>

#include "core/system/win_target_system.h"
#include "core/thread.h"
#include "input/input.h"
#include "input/pad.h"
#include "input/pad_type.h"
#include "platform/os/thread.h"

namespace pi = platform::input;
using Zant::Core::CScopedLock;

namespace Zant::Input {
namespace {

constexpr uint32_t kControllerSetUp = 0x2000001;
constexpr uint32_t kEnumerationPauseMs = 10;
constexpr uint32_t kCheckPeriodMs = 1000;
constexpr uint32_t kStopCheckMs = 50;
constexpr int kXInputUsers = 4;
// Acquire is retried while input is lost; a device that never comes back
// must not hold the thread for ever.
constexpr int kAcquireAttempts = 100;

// What the enumeration callback needs: the record being opened and what the
// other records held when the attempt began.
struct OpenContext {
    CPadState* state;
    pi::DirectInput* directInput;
    // Instances EnumeratePad must pass over, since another record or the pending open already
    // holds them.
    std::vector<pi::Guid> openInstances;
    bool userTaken[kXInputUsers];
};

// Under slotLock: the instances of the open devices and the XInput users
// they hold, the record being opened left out.
void Snapshot(OpenContext& context) {
    if (!g_InputPadStates) return;
    for (int i = 0; i < kPadCount; ++i) {
        CPadState& other = g_InputPadStates[i];
        if (&other == context.state) continue;
        if (other.xinputIndex >= 0 && other.xinputIndex < kXInputUsers) context.userTaken[other.xinputIndex] = true;
        if (!other.open || !other.device) continue;
        pi::DeviceInstance info{};
        info.size = pi::kDeviceInstanceSize;
        if (pi::Succeeded(other.device->GetDeviceInfo(&info))) context.openInstances.push_back(info.instanceGuid);
    }
    // A device waiting for PollPads is in no record yet. Leaving it out would let OpenAllPads open
    // the same instance again or give its XInput user to a second pad.
    CPadMgr* mgr = g_InputPads;
    if (mgr && mgr->pendingOpen && mgr->pendingState.device) {
        pi::DeviceInstance info{};
        info.size = pi::kDeviceInstanceSize;
        if (pi::Succeeded(mgr->pendingState.device->GetDeviceInfo(&info))) {
            context.openInstances.push_back(info.instanceGuid);
        }
        const int32_t user = mgr->pendingState.xinputIndex;
        if (user >= 0 && user < kXInputUsers) context.userTaken[user] = true;
    }
}

// Called by EnumDevices for each attached pad. It passes over held instances, then leaves the
// first usable device in state->device and stops; every path that continues leaves state->device
// null, which is how OpenPadDevice tells that nothing was found.
int EnumeratePad(const pi::DeviceInstance* instance, void* argument) {
    auto* context = static_cast<OpenContext*>(argument);
    CPadState* state = context->state;
    platform::os::Sleep(kEnumerationPauseMs);
    for (const pi::Guid& open : context->openInstances) {
        if (open == instance->instanceGuid) return pi::kEnumContinue;
    }
    if (!pi::Succeeded(context->directInput->CreateDevice(instance->instanceGuid, &state->device))) {
        state->device = nullptr;
        return pi::kEnumContinue;
    }
    if (IsXInputDevice(instance->productGuid) || state->typedBySteam) {
        state->isXInput = 1;
        for (int user = 0; user < kXInputUsers; ++user) {
            // The lowest free user is taken: with users 0 and 1 held, the pad becomes user 2.
            if (!context->userTaken[user]) {
                state->xinputIndex = user;
                return pi::kEnumStop;
            }
        }
        // No XInput user is free: this device is let go and the next one tried.
        state->device->Release();
        state->device = nullptr;
        // Cleared again so that a DirectInput pad found later in the same enumeration is not
        // opened as an XInput one.
        state->isXInput = 0;
        return pi::kEnumContinue;
    }
    return pi::kEnumStop;
}

int SetAxisRange(const pi::ObjectInstance* object, void* argument) {
    auto* device = static_cast<pi::Device*>(argument);
    const pi::PropertyValue range{pi::Property::kRange, object->type, 0, 65535, 0};
    return pi::Succeeded(device->SetProperty(range)) ? pi::kEnumStop : pi::kEnumContinue;
}

// A DirectInput device's set-up failed at step `processCode`: the device is
// let go, so that the next attempt starts clean.
int FailSetUp(CPadState* state, bool reportErrors, int processCode) {
    if (reportErrors) Zant::Core::System::ShowInitError(kControllerSetUp, false, processCode, true);
    state->device->Release();
    state->device = nullptr;
    return 1;
}

bool StopRequested() { return g_ControllerCheckStop.load() != 0; }

}  // namespace

int OpenPadDevice(CPadState* state, pi::DirectInput* directInput, platform::window::WindowHandle window,
                  bool reportErrors) {
    if (!state || state->open || !directInput || !window) return 1;
    state->baselineTaken = 0;
    state->pollCount = 0;
    state->baseline = pi::JoyState{};
    state->device = nullptr;

    OpenContext context{state, directInput, {}, {}};
    if (g_InputPads) {
        // slotLock is held for the snapshot alone, because the enumeration and the Steam wait that
        // follow can take seconds and PollPads needs the lock. No second open can slip in
        // meanwhile, as OpenAllPads and ControllerCheckPass hold openLock.
        CScopedLock lock(g_InputPads->slotLock);
        Snapshot(context);
    } else {
        Snapshot(context);
    }
    const pi::Result enumerated = directInput->EnumDevices(pi::kDeviceClassGameController, &EnumeratePad, &context,
                                                           pi::kEnumAttachedOnly);
    if (!pi::Succeeded(enumerated) || !state->device) {
        if (state->device) {
            state->device->Release();
            state->device = nullptr;
        }
        state->isXInput = 0;
        state->xinputIndex = -1;
        return 1;
    }

    // An XInput pad needs none of the DirectInput set-up below. Its device is kept, without being
    // acquired, because DetectPadType and Snapshot ask it for its instance data.
    if (state->isXInput) {
        state->open = 1;
        DetectPadType(state);
        pi::XInputCapabilities capabilities{};
        pi::XInputGetCapabilities(static_cast<uint32_t>(state->xinputIndex), 0, &capabilities);
        return 0;
    }

    pi::Device* device = state->device;
    if (!pi::Succeeded(device->SetDataFormat(pi::DataFormat::kJoystick))) return FailSetUp(state, reportErrors, 101);
    // Background and non-exclusive: the pad can be read while the window is not in front, and
    // other programs can use it too. DirectInput wants this and the data format settled before the
    // device is acquired.
    if (!pi::Succeeded(device->SetCooperativeLevel(window, pi::kCoopBackground | pi::kCoopNonExclusive))) {
        return FailSetUp(state, reportErrors, 102);
    }
    state->caps = pi::DevCaps{};
    state->caps.size = pi::kDevCapsSize;
    if (!pi::Succeeded(device->GetCapabilities(&state->caps))) return FailSetUp(state, reportErrors, 103);
    if (!pi::Succeeded(device->EnumObjects(&SetAxisRange, device, pi::kObjectAxis))) {
        return FailSetUp(state, reportErrors, 104);
    }
    if (!pi::Succeeded(device->Poll())) {
        // Poll fails on a device not yet acquired. Only a lost-input result is tried again; any
        // other result ends the loop, and the pad is opened whatever it was.
        for (int attempt = 0; attempt < kAcquireAttempts && device->Acquire() == pi::kErrInputLost; ++attempt) {
        }
    }
    DetectPadType(state);
    state->open = 1;
    return 0;
}

void ClosePadDevice(CPadState* state) {
    if (!state || !state->open) return;
    if (state->device) {
        if (!state->isXInput) state->device->Unacquire();
        state->device->Release();
    }
    // A closed record must not go on showing the last stick and trigger positions, and user -1
    // makes its XInput user free for the next Snapshot.
    state->xinputIndex = -1;
    state->device = nullptr;
    std::memset(state->axes, 0, sizeof state->axes);
    state->leftTrigger = state->rightTrigger = 0.0f;
    state->open = 0;
    // The detection in pad_type.cpp mostly sets these flags and does not clear them, so one left
    // at 1 would give the next device a second kind.
    state->isSteamController = state->isXInput = state->isPs3 = state->isPs4 = state->isXbox = 0;
    state->isSwitchPro = state->typedBySteam = 0;
}

void OpenAllPads() {
    CPadMgr* mgr = g_InputPads;
    if (!mgr || !g_InputPadStates) return;
    // openLock is taken before slotLock, here and in ControllerCheckPass; the opposite order in
    // either could deadlock the two threads.
    CScopedLock opening(mgr->openLock);
    for (int slot = 0; slot < kPadCount; ++slot) {
        const int device = g_InputPadSlots[slot].deviceIndex;
        CPadState copy;
        {
            // The record is opened in a copy. slotLock is let go before OpenPadDevice, which takes
            // it again for its snapshot.
            CScopedLock lock(mgr->slotLock);
            copy = g_InputPadStates[device];
        }
        // The copy of a failed open is dropped and the record stays as it was. With two pads
        // attached, slots 0 and 1 get them, slot 2 finds none and the remaining slots are not
        // tried.
        if (OpenPadDevice(&copy, g_DirectInput, GetInputWindow(), true) != 0) break;
        {
            CScopedLock lock(mgr->slotLock);
            g_InputPadStates[device] = copy;
        }
        ApplyDefaultPadRemap(slot);
    }
}

bool ControllerCheckPass(CPadMgr* mgr) {
    if (!mgr || !g_InputPadStates) return true;
    {
        CScopedLock opening(mgr->openLock);
        int device = -1;
        CPadState copy{};
        {
            CScopedLock lock(mgr->slotLock);
            // There is room for one pending open. Starting another before PollPads has taken it
            // would overwrite pendingState and lose the device it holds.
            if (!mgr->pendingOpen) {
                for (const CPad& pad : g_InputPadSlots) {
                    if (!g_InputPadStates[pad.deviceIndex].open) {
                        device = pad.deviceIndex;
                        copy = g_InputPadStates[device];
                        break;
                    }
                }
            }
        }
        if (device >= 0 && OpenPadDevice(&copy, g_DirectInput, GetInputWindow(), false) == 0) {
            if (StopRequested()) {
                // The copy is the sole holder of the device, so it is closed here rather than left
                // for a poll that may not come.
                ClosePadDevice(&copy);
                return false;
            }
            // PollPads puts it in place and gives its slot the default remap.
            CScopedLock lock(mgr->slotLock);
            mgr->pendingOpen = true;
            mgr->pendingDevice = device;
            mgr->pendingState = copy;
        }
    }

    // A pad typed by Steam Input and read through XInput is player 0.
    CScopedLock lock(mgr->slotLock);
    // This looks at the records in place, so a pad left pending above counts only in a later pass,
    // after PollPads has stored it.
    auto steamXInput = [](const CPad& pad) {
        const CPadState& state = g_InputPadStates[pad.deviceIndex];
        return state.open && state.isXInput && state.typedBySteam;
    };
    if (!steamXInput(g_InputPadSlots[0])) {
        for (int slot = 1; slot < kPadCount; ++slot) {
            if (steamXInput(g_InputPadSlots[slot])) {
                // A request for slot 2, say, makes it slot 0 and moves slots 0 and 1 up to 1 and
                // 2.
                mgr->pendingMove = slot;
                break;
            }
        }
    }
    return true;
}

uint32_t ControllerCheckThreadMain(void* argument) {
    auto* mgr = static_cast<CPadMgr*>(argument);
    while (!StopRequested()) {
        if (!ControllerCheckPass(mgr)) break;
        // A pass a second; the stop flag is looked at in between, so that
        // shutting down does not wait out the second.
        for (uint32_t waited = 0; waited < kCheckPeriodMs && !StopRequested(); waited += kStopCheckMs) {
            platform::os::Sleep(kStopCheckMs);
        }
    }
    return 0;
}

}  // namespace Zant::Input
