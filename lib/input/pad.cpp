// The pad slots and their per-frame poll: device readings, remapping, stick
// directions and scaling, edges and auto-repeat.

#include "input/pad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/thread.h"
#include "platform/os/handle.h"

namespace pi = platform::input;
using Zant::Core::CScopedLock;

namespace Zant::Input {

CPadMgr* g_InputPads = nullptr;
// Slots can change order while the device records stay where they are; deviceIndex ties a slot to
// its record. Moving a pad to the front reorders this array and only updates orderIndex in the
// records.
CPad g_InputPadSlots[kPadCount] = {};
CPadState* g_InputPadStates = nullptr;
std::atomic<uint8_t> g_ControllerCheckStop{0};

namespace {

constexpr uint8_t kDefaultRepeatDelay = 22;
constexpr uint8_t kDefaultRepeatInterval = 6;
constexpr int kStickDirectionThreshold = 60;
constexpr double kRadialDeadZone = 12.0;

// XInput poll.
constexpr int kLastXInputUser = 3;
constexpr int kLeftThumbDeadZone = 7849;
constexpr int kRightThumbDeadZone = 8689;
// Brings a 16-bit axis to a signed byte's range: 32767 / 258 is 127 and -32768 / 258 is -127.
constexpr int kThumbDivisor = 258;
constexpr int kTriggerThreshold = 30;

// DirectInput poll.
constexpr int kBaselinePolls = 3;
constexpr int kAxisDeadZone = 1638;
constexpr int kTriggerDeadZone = 3276;

// Default remap of a DirectInput pad: raw bit, game mask.
struct RemapEntry {
    int rawBit;
    uint64_t gameMask;
};
// Bits 6 and 7 are set by a button or by a trigger axis, bits 19 to 22 by the hat. Bits 14 and 15
// can be reported too but have no entry here.
constexpr RemapEntry kDefaultRemap[] = {
    {0, kPadX},       {1, kPadA},          {2, kPadB},          {3, kPadY},
    {4, kPadLeftShoulder}, {5, kPadRightShoulder}, {6, kPadLeftTrigger}, {7, kPadRightTrigger},
    {8, kPadBack},    {9, kPadStart},      {10, kPadLeftThumb}, {11, kPadRightThumb},
    {12, kPadButton12}, {13, kPadButton13}, {19, kPadDpadUp},   {20, kPadDpadRight},
    {21, kPadDpadDown}, {22, kPadDpadLeft},
};

// Raw bits of the hat in a DirectInput pad's reading.
constexpr uint64_t kHatUp = 1ull << 19;
constexpr uint64_t kHatRight = 1ull << 20;
constexpr uint64_t kHatDown = 1ull << 21;
constexpr uint64_t kHatLeft = 1ull << 22;
constexpr uint64_t kRawLeftTrigger = 1ull << 6;
constexpr uint64_t kRawRightTrigger = 1ull << 7;

bool ValidSlot(int slot) { return slot >= 0 && slot < kPadCount; }

void EnsureRemapLock(CPad& pad) {
    if (!pad.remapLock.handle && !pad.remapLock.unusable) pad.remapLock.create();
}

void SetBit(uint64_t& mask, uint64_t bit, bool on) { mask = on ? (mask | bit) : (mask & ~bit); }

uint64_t PollXInput(CPadState* state) {
    if (state->xinputIndex < 0) return 0;
    state->xinputState = pi::XInputState{};
    uint32_t result = pi::XInputGetState(static_cast<uint32_t>(state->xinputIndex), &state->xinputState);
    // A pad that went away may have come back under a higher index; an index
    // raised to the last one is tried at the next poll.
    while (result != pi::kErrorSuccess && state->xinputIndex < kLastXInputUser) {
        ++state->xinputIndex;
        if (state->xinputIndex == kLastXInputUser) break;
        state->xinputState = pi::XInputState{};
        result = pi::XInputGetState(static_cast<uint32_t>(state->xinputIndex), &state->xinputState);
    }
    if (result != pi::kErrorSuccess) {
        if (platform::os::GetLastError() == pi::kErrorDeviceNotConnected) ClosePadDevice(state);
        return 0;
    }
    const pi::XInputGamepad& pad = state->xinputState.gamepad;
    auto thumb = [](int value, int deadZone, int divisor) { return std::abs(value) > deadZone ? value / divisor : 0; };
    // axes holds left X, right X, left Y, right Y, in that order in both polls. The negative
    // divisor for Y turns XInput's positive up into the negative up that PollSlot expects: thumbLY
    // 20000 gives -77.
    state->axes[0] = thumb(pad.thumbLX, kLeftThumbDeadZone, kThumbDivisor);
    state->axes[1] = thumb(pad.thumbRX, kRightThumbDeadZone, kThumbDivisor);
    state->axes[2] = thumb(pad.thumbLY, kLeftThumbDeadZone, -kThumbDivisor);
    state->axes[3] = thumb(pad.thumbRY, kRightThumbDeadZone, -kThumbDivisor);
    state->leftTrigger = pad.leftTrigger > kTriggerThreshold ? pad.leftTrigger / 255.0f : 0.0f;
    state->rightTrigger = pad.rightTrigger > kTriggerThreshold ? pad.rightTrigger / 255.0f : 0.0f;
    // XInput's button bits serve as game bits as they are, which is why ApplyDefaultPadRemap
    // leaves the table of such a pad empty.
    uint64_t buttons = pad.buttons;
    if (state->leftTrigger > 0.0f) buttons |= kPadLeftTrigger;
    if (state->rightTrigger > 0.0f) buttons |= kPadRightTrigger;
    return buttons;
}

uint64_t PollDirectInput(CPadState* state) {
    if (!state->open || !state->device) return 0;
    if (!pi::Succeeded(state->device->Poll())) {
        ClosePadDevice(state);
        return 0;
    }
    // The resting position is read at the third poll; every axis is measured
    // from it.
    if (!state->baselineTaken) {
        // The first three polls return no buttons. Should the read fail at the third, the count is
        // already high enough and each later poll tries again until a baseline is had.
        if (++state->pollCount >= kBaselinePolls &&
            pi::Succeeded(state->device->GetDeviceState(sizeof state->baseline, &state->baseline))) {
            state->baselineTaken = 1;
        }
        return 0;
    }
    if (!pi::Succeeded(state->device->GetDeviceState(sizeof state->joyState, &state->joyState))) return 0;
    const pi::JoyState& now = state->joyState;
    const pi::JoyState& rest = state->baseline;

    uint64_t raw = 0;
    for (int i = 0; i < 16; ++i) {
        if (now.buttons[i] & 0x80) raw |= 1ull << i;
    }
    auto axis = [](int32_t value, int32_t base) {
        // Taken in 64 bits so that far-apart values can't overflow. From a rest of 32767, a
        // reading of 65535 is 32768 away and gives 127.
        const int64_t d = int64_t{value} - base;
        return static_cast<int32_t>(std::llabs(d) > kAxisDeadZone ? d / kThumbDivisor : 0);
    };
    state->axes[0] = axis(now.lX, rest.lX);
    state->axes[2] = axis(now.lY, rest.lY);
    state->axes[1] = axis(now.lZ, rest.lZ);
    state->axes[3] = axis(now.lRz, rest.lRz);

    // The hat is an angle in hundredths of a degree clockwise from up, so 13500 is right and down.
    // A centred hat or an in-between angle sets no direction.
    switch (now.pov[0]) {
        case 0: raw |= kHatUp; break;
        case 4500: raw |= kHatUp | kHatRight; break;
        case 9000: raw |= kHatRight; break;
        case 13500: raw |= kHatRight | kHatDown; break;
        case 18000: raw |= kHatDown; break;
        case 22500: raw |= kHatDown | kHatLeft; break;
        case 27000: raw |= kHatLeft; break;
        case 31500: raw |= kHatLeft | kHatUp; break;
        default: break;
    }

    auto trigger = [](int32_t value, int32_t base) {
        const int64_t d = int64_t{value} - base;
        // Only travel upwards from rest counts. A trigger resting at 0 reaches 1.0 at 65535; one
        // resting at 32767 reaches about 0.5.
        return d > kTriggerDeadZone ? static_cast<float>(d / 65535.0) : 0.0f;
    };
    state->leftTrigger = trigger(now.lRx, rest.lRx);
    state->rightTrigger = trigger(now.lRy, rest.lRy);
    if (state->leftTrigger > 0.0f) raw |= kRawLeftTrigger;
    if (state->rightTrigger > 0.0f) raw |= kRawRightTrigger;
    return raw;
}

// The repeat step of one slot: held against previous.
void StepRepeat(CPad& pad, const CPadMgr& mgr) {
    // The caller has already set repeat for this poll, and it stands unless one of the two cases
    // below fires. With 22 and 6, a held button repeats on the 22nd poll after the press, then on
    // the 28th, the 34th and so on, as the counter drops back to 22 each time. Any change in held,
    // a release included, starts the delay anew.
    if (pad.held == pad.previous) {
        ++pad.repeatCounter;
        if (pad.repeatCounter == mgr.repeatDelay) {
            pad.repeat = pad.held & kPadRepeatMask;
        } else if (pad.repeatCounter == mgr.repeatDelay + mgr.repeatInterval) {
            pad.repeat = pad.held & kPadRepeatMask;
            pad.repeatCounter = mgr.repeatDelay;
        }
    } else {
        pad.repeatCounter = 0;
    }
}

// A DirectInput pad measured from an off-centre resting state reaches about
// twice the usual range: such a value saturates instead of wrapping round
// to the other direction.
int32_t SignedByte(int32_t axis) { return std::clamp(axis, -128, 127); }

void StickPair(int32_t x, int32_t y, int16_t& rawX, int16_t& rawY, int16_t& outX, int16_t& outY) {
    rawX = ScaleStickAxis(x);
    rawY = ScaleStickAxis(y);
    const double length = std::sqrt(static_cast<double>(rawX) * rawX + static_cast<double>(rawY) * rawY);
    // The dead zone is round: the pair is kept or dropped as a whole. (9, 9) has a length of about
    // 12.7 and survives on both axes, while (12, 0) is dropped. rawX and rawY keep their values
    // either way.
    const bool survives = length > kRadialDeadZone;
    outX = survives ? rawX : 0;
    outY = survives ? rawY : 0;
}

void PollSlot(CPad& pad, const CPadMgr& mgr) {
    CPadState& state = g_InputPadStates[pad.deviceIndex];
    const uint64_t raw = PollPadDevice(&state);
    // Taken from last, not held, because clearButtons and NeutralizePad may have emptied held
    // since. A button still down is then no new press at this poll.
    pad.previous = pad.last;

    uint64_t held = RemapPadButtons(static_cast<int>(&pad - g_InputPadSlots), raw);
    const int32_t leftX = SignedByte(state.axes[0]);
    const int32_t rightX = SignedByte(state.axes[1]);
    const int32_t leftY = SignedByte(state.axes[2]);
    const int32_t rightY = SignedByte(state.axes[3]);
    // Stick directions are set after the remap, so they can't be remapped, and each is cleared
    // when its stick is within 60, even if a remap entry had set it.
    SetBit(held, kPadLeftStickLeft, leftX < -kStickDirectionThreshold);
    SetBit(held, kPadLeftStickRight, leftX > kStickDirectionThreshold);
    SetBit(held, kPadLeftStickUp, leftY < -kStickDirectionThreshold);
    SetBit(held, kPadLeftStickDown, leftY > kStickDirectionThreshold);
    SetBit(held, kPadRightStickLeft, rightX < -kStickDirectionThreshold);
    SetBit(held, kPadRightStickRight, rightX > kStickDirectionThreshold);
    SetBit(held, kPadRightStickUp, rightY < -kStickDirectionThreshold);
    SetBit(held, kPadRightStickDown, rightY > kStickDirectionThreshold);
    pad.held = held;
    StickPair(state.axes[0], state.axes[2], pad.rawLeftStickX, pad.rawLeftStickY, pad.leftStickX, pad.leftStickY);
    StickPair(state.axes[1], state.axes[3], pad.rawRightStickX, pad.rawRightStickY, pad.rightStickX,
              pad.rightStickY);
    pad.leftTrigger = state.leftTrigger;
    pad.rightTrigger = state.rightTrigger;

    pad.pressed = pad.repeat = held & ~pad.previous;
    StepRepeat(pad, mgr);
    pad.last = held;
}

// Puts in place what the controller-check thread left (under slotLock).
void ApplyPendingChanges(CPadMgr& mgr) {
    if (mgr.pendingOpen) {
        mgr.pendingOpen = false;
        CPadState& target = g_InputPadStates[mgr.pendingDevice];
        if (target.open) {
            // Opened meanwhile by OpenAllPads: the copy is not needed.
            ClosePadDevice(&mgr.pendingState);
        } else {
            // orderIndex belongs to the record's place among the slots, not to the opened device,
            // so it is carried over the copy.
            const int32_t order = target.orderIndex;
            target = mgr.pendingState;
            target.orderIndex = order;
            for (int slot = 0; slot < kPadCount; ++slot) {
                if (g_InputPadSlots[slot].deviceIndex == mgr.pendingDevice) ApplyDefaultPadRemap(slot);
            }
        }
        mgr.pendingState = CPadState{};
    }
    if (mgr.pendingMove > 0) MovePadToFront(mgr.pendingMove);
    mgr.pendingMove = -1;
}

}  // namespace

void CPad::clearButtons(uint64_t mask) {
    held &= ~mask;
    pressed &= ~mask;
    repeat &= ~mask;
}

CPadMgr::CPadMgr()
    : deviceCount(kPadCount),
      repeatDelay(kDefaultRepeatDelay),
      repeatInterval(kDefaultRepeatInterval),
      reserved(0),
      checkThread(nullptr),
      slotLock{},
      openLock{},
      pendingOpen(false),
      pendingDevice(0),
      pendingState{},
      pendingMove(-1) {
    slotLock.create("PadSlots");
    openLock.create("PadOpen");
    g_InputPadStates = new CPadState[kPadCount]();
    if (g_InputPadStates) {
        for (int i = 0; i < kPadCount; ++i) {
            g_InputPadStates[i].orderIndex = i;
            // 0 is a valid XInput user, so -1 marks a record without one and makes PollXInput
            // return at once.
            g_InputPadStates[i].xinputIndex = -1;
        }
    }
    // The slots are global and may hold an earlier manager's state, so they are all reset, each
    // tied to the device of its own number.
    for (int i = 0; i < kPadCount; ++i) {
        CPad& pad = g_InputPadSlots[i];
        pad.deviceIndex = static_cast<uint8_t>(i);
        pad.held = pad.pressed = pad.repeat = pad.previous = pad.last = 0;
        pad.repeatCounter = 0;
        pad.leftTrigger = pad.rightTrigger = 0.0f;
        pad.leftStickX = pad.leftStickY = pad.rawLeftStickX = pad.rawLeftStickY = 0;
        pad.rightStickX = pad.rightStickY = pad.rawRightStickX = pad.rawRightStickY = 0;
        ClearPadRemaps(i);
    }
}

CPadMgr::~CPadMgr() {
    for (int i = 0; i < kPadCount; ++i) {
        CPad& pad = g_InputPadSlots[i];
        pad.held = pad.pressed = pad.repeat = pad.previous = pad.last = 0;
        pad.repeatCounter = 0;
        pad.leftTrigger = pad.rightTrigger = 0.0f;
        pad.leftStickX = pad.leftStickY = pad.rawLeftStickX = pad.rawLeftStickY = 0;
        pad.rightStickX = pad.rightStickY = pad.rawRightStickX = pad.rawRightStickY = 0;
        pad.deviceIndex = static_cast<uint8_t>(i);
    }
    // An opened device still waiting for PollPads to install it would otherwise be left open.
    if (pendingOpen) ClosePadDevice(&pendingState);
    pendingOpen = false;
    if (g_InputPadStates) {
        for (int i = 0; i < kPadCount; ++i) ClosePadDevice(&g_InputPadStates[i]);
        delete[] g_InputPadStates;
        g_InputPadStates = nullptr;
    }
    openLock.close();
    slotLock.close();
}

int16_t ScaleStickAxis(int32_t axis) {
    // The first 32 steps count as rest and the remaining travel is stretched to 127: 32 gives 0,
    // 42 gives 13, 79 gives 63, 126 and above give 127. Larger values, such as 254 from an
    // off-centre DirectInput pad, are capped at 95 before the multiplication.
    const int32_t magnitude = std::min(95, std::max(0, std::abs(axis) - 32));
    const int32_t scaled = std::min(127, magnitude * 127 / 94);
    return static_cast<int16_t>(axis < 0 ? -scaled : scaled);
}

void PollPads() {
    CPadMgr* mgr = g_InputPads;
    if (!mgr || !g_InputPadStates) return;
    CScopedLock lock(mgr->slotLock);
    ApplyPendingChanges(*mgr);
    for (CPad& pad : g_InputPadSlots) PollSlot(pad, *mgr);
}

CPadState* GetPadState(int slot) {
    if (!ValidSlot(slot) || !g_InputPadStates) return nullptr;
    return &g_InputPadStates[g_InputPadSlots[slot].deviceIndex];
}

uint64_t PollPadDevice(CPadState* state) {
    if (!state || !state->open) return 0;
    const uint64_t raw = state->isXInput ? PollXInput(state) : PollDirectInput(state);
    state->rawButtons = raw;
    return raw;
}

uint64_t RemapPadButtons(int slot, uint64_t raw) {
    if (raw == 0 || !ValidSlot(slot)) return raw;
    CPad& pad = g_InputPadSlots[slot];
    EnsureRemapLock(pad);
    CScopedLock lock(pad.remapLock);
    uint64_t result = raw;
    uint64_t extra = 0;
    // Dropping the lowest set bit each round visits each pressed raw button once. A single one
    // with an entry removes all raw bits from the result; game bits gather in extra so that a
    // later round can't clear them again. With no entry for any of them, raw passes unchanged.
    for (uint64_t bits = raw; bits != 0; bits &= bits - 1) {
        const uint64_t entry = pad.remap[std::countr_zero(bits)];
        if (entry != 0) {
            result &= ~raw;
            extra |= entry;
        }
    }
    return result | extra;
}

void ApplyDefaultPadRemap(int slot) {
    if (!ValidSlot(slot)) return;
    // AddPadRemap adds to an entry instead of replacing it, so the old table must go first.
    ClearPadRemaps(slot);
    const CPadState* state = GetPadState(slot);
    if (!state || !state->open || state->isXInput) return;
    for (const RemapEntry& entry : kDefaultRemap) AddPadRemap(slot, 1ull << entry.rawBit, entry.gameMask);
}

void AddPadRemap(int slot, uint64_t rawBit, uint64_t gameMask) {
    // countr_zero of 0 is 64, which is no bit number, so a zero mask is refused before the table
    // is indexed.
    if (!ValidSlot(slot) || rawBit == 0) return;
    CPad& pad = g_InputPadSlots[slot];
    EnsureRemapLock(pad);
    CScopedLock lock(pad.remapLock);
    // Only the lowest set bit of rawBit picks the entry; 1 << 4 picks entry 4. The OR lets one raw
    // button stand for several game buttons.
    pad.remap[std::countr_zero(rawBit)] |= gameMask;
}

void ClearPadRemap(int slot, uint64_t rawBit) {
    if (!ValidSlot(slot) || rawBit == 0) return;
    CPad& pad = g_InputPadSlots[slot];
    EnsureRemapLock(pad);
    CScopedLock lock(pad.remapLock);
    pad.remap[std::countr_zero(rawBit)] = 0;
}

void ClearPadRemaps(int slot) {
    if (!ValidSlot(slot)) return;
    CPad& pad = g_InputPadSlots[slot];
    EnsureRemapLock(pad);
    CScopedLock lock(pad.remapLock);
    std::memset(pad.remap, 0, sizeof pad.remap);
}

void MovePadToFront(int slot) {
    if (!ValidSlot(slot) || slot == 0) return;
    // Whole slots move, with their remaps, lock and button history. With devices 0, 1, 2 in the
    // first slots, moving slot 2 gives 2, 0, 1; slots behind it are untouched.
    CPad moved = g_InputPadSlots[slot];
    for (int i = slot; i > 0; --i) g_InputPadSlots[i] = g_InputPadSlots[i - 1];
    g_InputPadSlots[0] = moved;
    if (!g_InputPadStates) return;
    for (int i = 0; i <= slot; ++i) g_InputPadStates[g_InputPadSlots[i].deviceIndex].orderIndex = i;
}

void NeutralizePad(int slot) {
    if (!ValidSlot(slot)) return;
    CPad& pad = g_InputPadSlots[slot];
    // last keeps the true reading, so a button held through this call is no new press at the next
    // poll. With held now empty, StepRepeat also restarts the delay of a button that was down.
    pad.previous = pad.last;
    pad.held = pad.pressed = pad.repeat = 0;
    if (g_InputPads) StepRepeat(pad, *g_InputPads);
}

void NeutralizePads() {
    for (int slot = 0; slot < kPadCount; ++slot) NeutralizePad(slot);
}

void SetPadRepeat(int delay, int interval) {
    if (!g_InputPads) return;
    // Zero or less keeps the present value; the fields are set as bytes, so anything above 255 is
    // stored as 255.
    if (delay > 0) g_InputPads->repeatDelay = static_cast<uint8_t>(std::min(delay, 255));
    if (interval > 0) g_InputPads->repeatInterval = static_cast<uint8_t>(std::min(interval, 255));
}

}  // namespace Zant::Input
