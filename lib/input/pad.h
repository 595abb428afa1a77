#pragma once
// Game pads: 32 logical slots in player order (slot 0 is player 0), each
// naming one of 32 device records. A slot holds the game-facing button
// masks, auto-repeat and scaled sticks; a device record holds the opened
// device, its raw readings and its kind. Pads are opened by the
// "ControllerCheckThread" and read once a frame by PollPads on the main
// thread.

#include <atomic>
#include <cstdint>

#include "core/sync.h"
#include "platform/input/input.h"

namespace Zant::Core {
class CThread;
}

namespace Zant::Input {

inline constexpr int kPadCount = 32;
inline constexpr int kPadRemapEntries = 64;

// Game button bits: the XInput layout, extended.
inline constexpr uint64_t kPadDpadUp = 0x1;
inline constexpr uint64_t kPadDpadDown = 0x2;
inline constexpr uint64_t kPadDpadLeft = 0x4;
inline constexpr uint64_t kPadDpadRight = 0x8;
inline constexpr uint64_t kPadStart = 0x10;
inline constexpr uint64_t kPadBack = 0x20;
inline constexpr uint64_t kPadLeftThumb = 0x40;
inline constexpr uint64_t kPadRightThumb = 0x80;
inline constexpr uint64_t kPadLeftShoulder = 0x100;
inline constexpr uint64_t kPadRightShoulder = 0x200;
inline constexpr uint64_t kPadLeftTrigger = 0x400;
inline constexpr uint64_t kPadRightTrigger = 0x800;
inline constexpr uint64_t kPadA = 0x1000;
inline constexpr uint64_t kPadB = 0x2000;
inline constexpr uint64_t kPadX = 0x4000;
inline constexpr uint64_t kPadY = 0x8000;
inline constexpr uint64_t kPadLeftStickUp = 0x10000;
inline constexpr uint64_t kPadLeftStickRight = 0x20000;
inline constexpr uint64_t kPadLeftStickDown = 0x40000;
inline constexpr uint64_t kPadLeftStickLeft = 0x80000;
inline constexpr uint64_t kPadRightStickUp = 0x200000;
inline constexpr uint64_t kPadRightStickRight = 0x400000;
inline constexpr uint64_t kPadRightStickDown = 0x800000;
inline constexpr uint64_t kPadRightStickLeft = 0x1000000;
inline constexpr uint64_t kPadButton12 = 0x2000000;
inline constexpr uint64_t kPadButton13 = 0x4000000;
// What auto-repeats: the direction pad, the shoulders, the face buttons and
// the stick directions.
inline constexpr uint64_t kPadRepeatMask = 0x1EFF30F;

// One logical slot.
class CPad {
public:
    uint64_t held;      // game buttons down this frame
    uint64_t pressed;   // held and not held in the previous frame
    uint64_t repeat;    // pressed, plus the auto-repeat pulses
    uint64_t previous;  // held of the previous frame
    uint64_t last;      // held as stored at the end of this frame's poll
    uint8_t deviceIndex;
    int16_t repeatCounter;
    float leftTrigger, rightTrigger;  // 0 to 1
    // Entry i: the game mask that raw device bit i stands for; 0 for none.
    // Guarded by remapLock, made on first need.
    uint64_t remap[kPadRemapEntries];
    Zant::Core::CNamedMutex remapLock;
    // Sticks scaled to about -127..127 (positive right and down), after and
    // before the radial dead zone.
    int16_t leftStickX, leftStickY;
    int16_t rawLeftStickX, rawLeftStickY;
    int16_t rightStickX, rightStickY;
    int16_t rawRightStickX, rawRightStickY;

    // Swallows a press: the bits leave held, pressed and repeat.
    void clearButtons(uint64_t mask);
};

// One device.
class CPadState {
public:
    platform::input::Device* device;  // null when closed
    platform::input::DevCaps caps;
    platform::input::JoyState joyState;
    platform::input::XInputState xinputState;
    int32_t orderIndex;   // position of the slot that names this device
    int32_t xinputIndex;  // user index 0-3, or -1
    uint64_t rawButtons;  // the last poll's result, before remapping
    int32_t axes[4];      // left X, right X, left Y, right Y: about -127..127
    float leftTrigger, rightTrigger;
    uint8_t baselineTaken;
    int32_t pollCount;
    platform::input::JoyState baseline;  // a DirectInput pad's resting state
    uint8_t open;
    uint8_t isSteamController;
    uint8_t isXInput;
    uint8_t isPs3;
    uint8_t isPs4;
    uint8_t isXbox;
    int32_t steamPadNumber;
    uint8_t isSwitchPro;
    uint8_t typedBySteam;
};

class CPadMgr {
public:
    CPadMgr();
    ~CPadMgr();
    CPadMgr(const CPadMgr&) = delete;
    CPadMgr& operator=(const CPadMgr&) = delete;

    int32_t deviceCount;
    uint8_t repeatDelay;     // frames of an unchanged mask before the first pulse
    uint8_t repeatInterval;  // frames between later pulses
    uint32_t reserved;
    Zant::Core::CThread* checkThread;

    // The controller-check thread never writes the slots or device records
    // the main thread reads without a lock: it opens a device into a copy and
    // leaves the copy here, with the slot move it asks for, and PollPads puts
    // them in place under slotLock at the start of the next poll. slotLock
    // also covers the thread's reads of the records. openLock keeps the
    // thread's opening and OpenAllPads apart.
    Zant::Core::CNamedMutex slotLock;
    Zant::Core::CNamedMutex openLock;
    bool pendingOpen;
    int32_t pendingDevice;
    CPadState pendingState;
    int32_t pendingMove;  // slot to bring to the front, -1 for none
};

extern CPadMgr* g_InputPads;
extern CPad g_InputPadSlots[kPadCount];
extern CPadState* g_InputPadStates;
// Set by TermInput, read by the controller-check thread between passes.
extern std::atomic<uint8_t> g_ControllerCheckStop;

// The per-frame poll of all 32 slots (main thread).
void PollPads();
// The slot's device record; null before InitInput or for a slot out of range.
CPadState* GetPadState(int slot);
// The device's buttons in raw bits (0 when closed), also kept as its raw mask.
uint64_t PollPadDevice(CPadState* state);
// 0 when opened; 1 when it was open already, there is no DirectInput or
// window, no device could be had, or its set-up failed (with reportErrors,
// after the start-up error box).
int OpenPadDevice(CPadState* state, platform::input::DirectInput* directInput, platform::window::WindowHandle window,
                  bool reportErrors);
void ClosePadDevice(CPadState* state);

uint64_t RemapPadButtons(int slot, uint64_t raw);
void ApplyDefaultPadRemap(int slot);
// rawBit is a one-bit mask.
void AddPadRemap(int slot, uint64_t rawBit, uint64_t gameMask);
void ClearPadRemap(int slot, uint64_t rawBit);
void ClearPadRemaps(int slot);
// Slot n becomes slot 0; slots 0 to n-1 move up by one.
void MovePadToFront(int slot);
// No buttons for the rest of the frame, and no new press of a button still
// held at the next poll.
void NeutralizePad(int slot);
void NeutralizePads();
// Opens every slot's device (main thread), stopping at the first that does
// not open.
void OpenAllPads();
void SetPadRepeat(int delay, int interval);

// The controller-check thread: one pass a second until g_ControllerCheckStop.
uint32_t ControllerCheckThreadMain(void* padMgr);
// One pass of it: opens the first closed slot's device and asks for the
// Steam-typed XInput pad to come to the front. False when the stop flag came
// while a device was being opened (the thread then ends).
bool ControllerCheckPass(CPadMgr* padMgr);

// The stick value scaling: about -127..127 from a device axis.
int16_t ScaleStickAxis(int32_t axis);

}  // namespace Zant::Input
