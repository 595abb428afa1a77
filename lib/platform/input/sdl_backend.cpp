// The SDL2 input back end. Keys and mouse come from SDL's events, watched as
// they enter SDL's queue (real ones from the window system and pushed ones
// alike), so the state is there whichever thread pumps the queue. Pads are
// SDL joysticks; those SDL knows as game controllers are read through their
// mapping, in the DirectInput pad layout and as XInput records.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/input/backend.h"
#include "platform/input/input.h"
#include "platform/os/containers.h"
#include "platform/os/debug_output.h"
#include "platform/window/window.h"

namespace platform::input {
namespace {

// User slots run from 0 to 3; refreshPads hands them out to Xbox-style pads, and a fifth such pad
// gets none.
constexpr int kXInputUsers = 4;
// One wheel notch counts as 120 units, as in Windows mouse messages.
constexpr int kWheelDelta = 120;
constexpr const char* kKeyTraceSwitch = "ZANT_TRACE_KEYS";
// SDL's trigger axes run 0 to 32767 and rest at 0.
constexpr int32_t kTriggerRest = -32768;

// One attached pad as refreshPads found it. The struct is copied into mPads with plain pointers
// and has no destructor, so the handles must be released through closeHandles before an entry is
// dropped.
struct Pad {
    uint32_t id;
    // SDL's instance id, which stays with the pad while it is attached. Device indices shift as
    // pads come and go, so they are looked up afresh from this id.
    SDL_JoystickID sdlId;
    PadInfo info;
    bool controller;
    SDL_Joystick* joystick;          // while opened
    // Set for pads opened as game controllers, null for plain joysticks. When set, it owns the
    // joystick pointer beside it.
    SDL_GameController* gameController;
    // Balance of openPad and closePad calls. Handles opened by readGamepad, or briefly by
    // refreshPads, are not counted here.
    int openCount;
};

// Two halves share this object, each with its own lock. The event watch gathers key and mouse
// state under mEventLock, and readKeyboard and readMouse hand it out and clear what was gathered
// since the last reading. Pads are polled under mPadLock: listPads and readGamepad bring the pad
// list up to date, openPad opens an entry by its id, and readPad reads an opened one. start must
// come first, and each successful start needs its own stop.
class SdlBackend final : public Backend {
public:
    bool start() override;
    void stop() override;
    size_t listPads(PadInfo* pads, size_t capacity) override;
    bool openPad(uint32_t id) override;
    void closePad(uint32_t id) override;
    bool readPad(uint32_t id, PadReading* reading) override;
    bool readGamepad(uint32_t user, XInputGamepad* gamepad) override;
    void readKeyboard(uint8_t keys[256]) override;
    void readMouse(MouseReading* reading) override;
    window::WindowHandle foregroundWindow() override { return window::GetForegroundWindow(); }

private:
    static int WatchEvent(void* self, SDL_Event* event);
    void onEvent(const SDL_Event& event);

    // Under mPadLock.
    void refreshPads();
    // The pointer leads into mPads, so it holds only until the list next changes and must not
    // outlive the lock.
    Pad* findPad(uint32_t id);
    bool openHandles(Pad& pad);
    void closeHandles(Pad& pad);
    void readLayout(Pad& pad, PadReading* reading);
    void readGamepadRecord(Pad& pad, XInputGamepad* gamepad);

    // Key and mouse state, written by the event watch. SDL is never called
    // while this lock is held, so the watch (called under SDL's own lock)
    // cannot deadlock with it.
    std::mutex mEventLock;
    std::array<bool, SDL_NUM_SCANCODES> mKeysDown{};
    // Keys and buttons that went down since the last reading: a press let
    // go again before the next frame's poll still reads as down once, as a
    // slow frame would otherwise lose it.
    std::array<bool, SDL_NUM_SCANCODES> mKeysPressedSinceRead{};
    // Sums since the last readMouse, which sets them back to 0. The wheel is in units of 120 to a
    // notch.
    int32_t mMotionX = 0, mMotionY = 0, mWheel = 0;
    // The part of a wheel unit not yet handed out, between -1 and 1. It outlives readMouse, so
    // slow scrolling is not lost between readings.
    float mWheelRest = 0.0f;
    // One bit a button, laid out by ButtonBit.
    uint8_t mButtons = 0;
    uint8_t mButtonsPressedSinceRead = 0;
    // The last keyboard reading, for the key trace.
    std::array<uint8_t, 256> mLastKeys{};

    // Guards the fields below. start takes mEventLock while holding this one, so code under
    // mEventLock must not ask for this lock.
    std::mutex mPadLock;
    int mStarts = 0;
    // Whether the joystick subsystems came up. It gates the pad reads and tells stop which
    // subsystems to shut down.
    bool mJoysticks = false;
    uint32_t mNextId = 1;
    platform::Vector<Pad> mPads;
};

// SDL ignores what an event watch returns, so the 0 drops nothing from the queue.
int SdlBackend::WatchEvent(void* self, SDL_Event* event) {
    static_cast<SdlBackend*>(self)->onEvent(*event);
    return 0;
}

// The bit for a button in mButtons: left is 0x01, right 0x02, middle 0x04. A button beyond the
// five gives 0, which changes nothing when it is set or cleared.
uint8_t ButtonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1u << 0;
        case SDL_BUTTON_RIGHT: return 1u << 1;
        case SDL_BUTTON_MIDDLE: return 1u << 2;
        case SDL_BUTTON_X1: return 1u << 3;
        case SDL_BUTTON_X2: return 1u << 4;
        default: return 0;
    }
}

// Runs on whichever thread adds the event to SDL's queue, hence the lock. It only updates the
// stored state and calls nothing of SDL.
void SdlBackend::onEvent(const SDL_Event& event) {
    std::lock_guard<std::mutex> guard(mEventLock);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int scancode = event.key.keysym.scancode;
            // Scancode 0 is SDL's unknown key; the upper bound keeps the index inside the arrays.
            if (scancode > 0 && scancode < SDL_NUM_SCANCODES) {
                const bool down = event.type == SDL_KEYDOWN;
                mKeysDown[scancode] = down;
                // The key's release leaves this mark alone; readKeyboard clears it once it has
                // reported the press.
                if (down) mKeysPressedSinceRead[scancode] = true;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // Relative motion is summed, since several events can arrive between two readings.
            mMotionX += event.motion.xrel;
            mMotionY += event.motion.yrel;
            break;
        case SDL_MOUSEBUTTONDOWN:
            mButtons |= ButtonBit(event.button.button);
            mButtonsPressedSinceRead |= ButtonBit(event.button.button);
            break;
        case SDL_MOUSEBUTTONUP: mButtons &= static_cast<uint8_t>(~ButtonBit(event.button.button)); break;
        case SDL_MOUSEWHEEL: {
            float notches = event.wheel.preciseY;
            // A flipped wheel reports the opposite sign (natural scrolling), so it is turned back
            // to give one direction for both.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // Fractions of a step add up until they make a whole one.
            const float steps = notches * kWheelDelta + mWheelRest;
            // Truncation towards zero keeps the remainder on the same side as the movement. Two
            // events of 0.0625 notch are 7.5 units each: the first adds 7 and leaves 0.5, the
            // second makes 8.0, adds 8 and leaves 0, so the sum is 15.
            const float whole = std::trunc(steps);
            mWheelRest = steps - whole;
            mWheel += static_cast<int32_t>(whole);
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys and buttons let go in another program's window are never
            // reported to this one: with the focus, they count as up.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The pressed-since-read marks go as well, or the next reading would still show a
                // key as down after the focus is gone. Motion and wheel sums stay.
                mKeysDown.fill(false);
                mKeysPressedSinceRead.fill(false);
                mButtons = mButtonsPressedSinceRead = 0;
            }
            break;
        default: break;
    }
}

// Calls are counted: the first does the work and later ones return true at once. On failure the
// count is taken back, so another call tries again from the beginning.
bool SdlBackend::start() {
    std::lock_guard<std::mutex> guard(mPadLock);
    if (mStarts++ > 0) return true;
    // Pads are read whichever window has the focus, as background devices are.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On the thread that pumps SDL's events, which may be pumping right now.
    const bool started = window::RunOnVideoThread(
        [](void* self) {
            SdlBackend& backend = *static_cast<SdlBackend*>(self);
            // Without pads (no joystick support on the machine) keys and mouse still work.
            backend.mJoysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
            // Without the joystick subsystems, which bring the event subsystem with them, events
            // must be started by themselves for the watch to have anything to see.
            if (!backend.mJoysticks && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
            if (backend.mJoysticks) {
                // Pads are read, not heard: their events would only fill the queue.
                SDL_JoystickEventState(SDL_IGNORE);
                // With these events off SDL no longer updates pads while pumping, so refreshPads
                // and readPad call SDL_JoystickUpdate themselves.
                SDL_GameControllerEventState(SDL_IGNORE);
            }
            return true;
        },
        this);
    if (!started) {
        --mStarts;
        return false;
    }
    {
        // Whatever an earlier run left behind is cleared before the watch is added, so that no
        // event of the new run is wiped.
        std::lock_guard<std::mutex> events(mEventLock);
        mKeysDown.fill(false);
        mKeysPressedSinceRead.fill(false);
        mLastKeys.fill(0);
        mMotionX = mMotionY = mWheel = 0;
        mWheelRest = 0.0f;
        mButtons = mButtonsPressedSinceRead = 0;
    }
    SDL_AddEventWatch(&SdlBackend::WatchEvent, this);
    return true;
}

// The last matching stop takes things down in order: the watch goes first so that no more events
// arrive, then the pad handles close while their subsystem still runs, and the subsystem quits
// last. A stop without a start does nothing.
void SdlBackend::stop() {
    std::lock_guard<std::mutex> guard(mPadLock);
    if (mStarts == 0 || --mStarts > 0) return;
    SDL_DelEventWatch(&SdlBackend::WatchEvent, this);
    for (Pad& pad : mPads) closeHandles(pad);
    mPads.clear();
    window::RunOnVideoThread(
        [](void* self) {
            const bool joysticks = static_cast<SdlBackend*>(self)->mJoysticks;
            // Quits the same set that start brought up, because SDL counts each subsystem's starts
            // and stops.
            SDL_QuitSubSystem(joysticks ? SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER : SDL_INIT_EVENTS);
            return true;
        },
        this);
    mJoysticks = false;
}

// Decides which pads appear as XInput users. Other controllers keep their mapping but are reached
// through readPad alone.
bool IsXboxStyle(int deviceIndex) {
    const SDL_GameControllerType type = SDL_GameControllerTypeForIndex(deviceIndex);
    return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

// Matches mPads to what SDL reports now. Known pads keep their entry, id and open handles, gone
// ones are closed and dropped, and new ones are added up to kMaxPads. A pad plugged in again comes
// back as a new entry with a new id.
void SdlBackend::refreshPads() {
    if (!mJoysticks) return;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    platform::Vector<SDL_JoystickID> present;
    // The instance ids are noted once, by device index, so that both passes below judge by the
    // same list.
    for (int index = 0; index < count; ++index) present.push_back(SDL_JoystickGetDeviceInstanceID(index));

    // Gone pads first, so that their user slots and numbers come free.
    for (Pad& pad : mPads) {
        // Handles are closed in a pass of their own, since erasing an entry would only forget its
        // pointers.
        if (std::find(present.begin(), present.end(), pad.sdlId) == present.end()) closeHandles(pad);
    }
    std::erase_if(mPads, [&](const Pad& pad) {
        return std::find(present.begin(), present.end(), pad.sdlId) == present.end();
    });

    for (int index = 0; index < count && mPads.size() < kMaxPads; ++index) {
        const SDL_JoystickID sdlId = present[static_cast<size_t>(index)];
        // A negative id means SDL could not name the device at that index; a pad already listed is
        // left as it is.
        if (sdlId < 0 || std::any_of(mPads.begin(), mPads.end(), [&](const Pad& pad) { return pad.sdlId == sdlId; })) {
            continue;
        }
        Pad pad{};
        pad.id = mNextId++;
        // 0 is skipped when the counter wraps, so no pad gets the id 0.
        if (mNextId == 0) mNextId = 1;
        pad.sdlId = sdlId;
        pad.controller = SDL_IsGameController(index) == SDL_TRUE;
        PadInfo& info = pad.info;
        info.id = pad.id;
        info.vendor = SDL_JoystickGetDeviceVendor(index);
        info.product = SDL_JoystickGetDeviceProduct(index);
        // The lowest number not used by a pad of the same vendor and product. Two equal pads are 1
        // and 2; when the first is unplugged, the next of that kind becomes 1 again while the
        // second stays 2.
        for (uint16_t number = 1;; ++number) {
            const bool taken = std::any_of(mPads.begin(), mPads.end(), [&](const Pad& other) {
                return other.info.vendor == info.vendor && other.info.product == info.product &&
                       other.info.instance == number;
            });
            if (!taken) {
                info.instance = number;
                break;
            }
        }
        const char* name = SDL_JoystickNameForIndex(index);
        // At most one byte less than the field is copied into a zeroed struct, so the name stays
        // terminated even when it is cut short.
        if (name) std::memcpy(info.name, name, strnlen(name, sizeof info.name - 1));
        info.xinput = pad.controller && IsXboxStyle(index);
        // -1 stands for no user slot, and remains when all four slots are taken. closePad then
        // treats the pad as one that XInput does not read.
        info.xinputUser = -1;
        if (info.xinput) {
            for (int user = 0; user < kXInputUsers; ++user) {
                const bool taken = std::any_of(mPads.begin(), mPads.end(),
                                               [&](const Pad& other) { return other.info.xinputUser == user; });
                if (!taken) {
                    info.xinputUser = user;
                    break;
                }
            }
        }
        if (pad.controller) {
            // These counts describe the layout that readLayout fills for controllers (six axes,
            // fourteen buttons, one hat), whatever the device itself has.
            info.axisCount = 6;
            info.buttonCount = 14;
            info.hatCount = 1;
        } else {
            // The counts need the joystick open; they are read when it is.
            info.axisCount = 0;
            info.buttonCount = 0;
            info.hatCount = 0;
            // The pad is still a local copy here. It is closed again before it goes into the list,
            // so a listed pad starts with no open handle. If opening fails, the counts stay 0.
            if (openHandles(pad)) {
                // The limits keep readLayout's loops, which run up to these counts, within 8 axes,
                // 32 buttons and 4 hats.
                info.axisCount = static_cast<uint8_t>(std::clamp(SDL_JoystickNumAxes(pad.joystick), 0, 8));
                info.buttonCount = static_cast<uint8_t>(std::clamp(SDL_JoystickNumButtons(pad.joystick), 0, 32));
                info.hatCount = static_cast<uint8_t>(std::clamp(SDL_JoystickNumHats(pad.joystick), 0, 4));
                closeHandles(pad);
            }
        }
        mPads.push_back(pad);
    }
}

Pad* SdlBackend::findPad(uint32_t id) {
    for (Pad& pad : mPads) {
        if (pad.id == id) return &pad;
    }
    return nullptr;
}

// Opens the pad through its mapping if it is a controller, or else as a plain joystick. A pad
// already open is left alone, so openPad and readGamepad can share one set of handles. Returns
// false when the pad is gone or SDL cannot open it.
bool SdlBackend::openHandles(Pad& pad) {
    if (pad.joystick) return true;
    // A freshly opened controller answers its mapped values from the next
    // update on.
    struct UpdateAfter {
        // The destructor runs on every way out below, after the open, so the first reading already
        // has real values.
        ~UpdateAfter() { SDL_JoystickUpdate(); }
    } update;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        // The device index may have changed since the pad was listed, so it is found again by
        // instance id.
        if (SDL_JoystickGetDeviceInstanceID(index) != pad.sdlId) continue;
        if (pad.controller) {
            pad.gameController = SDL_GameControllerOpen(index);
            pad.joystick = pad.gameController ? SDL_GameControllerGetJoystick(pad.gameController) : nullptr;
        } else {
            pad.joystick = SDL_JoystickOpen(index);
        }
        return pad.joystick != nullptr;
    }
    return false;
}

// Closing the controller also releases the joystick it owns, so just one of the two is closed. The
// pointers are then nulled, which makes a second call harmless and lets openHandles open the pad
// again.
void SdlBackend::closeHandles(Pad& pad) {
    if (pad.gameController) {
        SDL_GameControllerClose(pad.gameController);
    } else if (pad.joystick) {
        SDL_JoystickClose(pad.joystick);
    }
    pad.gameController = nullptr;
    pad.joystick = nullptr;
}

// Refreshes the list, then copies as many entries as fit. The ids given here are what openPad,
// closePad and readPad expect.
size_t SdlBackend::listPads(PadInfo* pads, size_t capacity) {
    std::lock_guard<std::mutex> guard(mPadLock);
    refreshPads();
    const size_t count = std::min(capacity, mPads.size());
    for (size_t i = 0; i < count; ++i) pads[i] = mPads[i].info;
    return count;
}

// Does not look for new pads: an id that is not in the list fails. Each success adds one to the
// count that closePad takes down.
bool SdlBackend::openPad(uint32_t id) {
    std::lock_guard<std::mutex> guard(mPadLock);
    Pad* pad = findPad(id);
    if (!pad || !openHandles(*pad)) return false;
    ++pad->openCount;
    return true;
}

void SdlBackend::closePad(uint32_t id) {
    std::lock_guard<std::mutex> guard(mPadLock);
    Pad* pad = findPad(id);
    // A pad with a user slot keeps its handles after the last close, as readGamepad may be using
    // them; they go when it is unplugged or the back end stops.
    if (pad && pad->openCount > 0 && --pad->openCount == 0 && pad->info.xinputUser < 0) closeHandles(*pad);
}

// Hundredths of a degree clockwise from up, so right is 9000. Combinations that cannot be on a
// real hat, such as up with down from a d-pad, read as centred.
uint32_t PovFromHat(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kPovCentred;
    }
}

// At rest 0 gives -32768, and fully pressed 32767 gives 32766. Negative values count as rest.
int32_t TriggerAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    // 0 to 32767 spread over the whole axis range.
    return kTriggerRest + 2 * static_cast<int32_t>(std::max<Sint16>(0, SDL_GameControllerGetAxis(controller, axis)));
}

void SdlBackend::readLayout(Pad& pad, PadReading* reading) {
    *reading = PadReading{};
    // A hat value of 0 means up, so hats the pad does not have must be set to centred rather than
    // left at zero.
    for (uint32_t& hat : reading->hats) hat = kPovCentred;
    if (pad.gameController) {
        SDL_GameController* c = pad.gameController;
        reading->axes[0] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        reading->axes[1] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        reading->axes[2] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        reading->axes[3] = TriggerAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        reading->axes[4] = TriggerAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        reading->axes[5] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
        // The place in this table is the button number reported. The two invalid entries hold
        // places 6 and 7 for the triggers, which are filled in below.
        const SDL_GameControllerButton order[] = {
            SDL_CONTROLLER_BUTTON_X,         SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,
            SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_INVALID,   SDL_CONTROLLER_BUTTON_INVALID,     SDL_CONTROLLER_BUTTON_BACK,
            SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
            SDL_CONTROLLER_BUTTON_GUIDE,     SDL_CONTROLLER_BUTTON_TOUCHPAD,
        };
        for (size_t i = 0; i < std::size(order); ++i) {
            if (order[i] != SDL_CONTROLLER_BUTTON_INVALID) {
                reading->buttons[i] = SDL_GameControllerGetButton(c, order[i]) ? 1 : 0;
            }
        }
        // The triggers are buttons 6 and 7 too, once pressed a quarter of the way.
        reading->buttons[6] = reading->axes[3] > kTriggerRest + 16384 ? 1 : 0;
        // The limit is -16384 on the spread axis: a raw trigger value of 8192 lands exactly on it
        // and reads as up, 8193 gives -16382 and reads as down.
        reading->buttons[7] = reading->axes[4] > kTriggerRest + 16384 ? 1 : 0;
        Uint8 hat = SDL_HAT_CENTERED;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
        reading->hats[0] = PovFromHat(hat);
        return;
    }
    SDL_Joystick* j = pad.joystick;
    for (int i = 0; i < pad.info.axisCount; ++i) reading->axes[i] = SDL_JoystickGetAxis(j, i);
    for (int i = 0; i < pad.info.buttonCount; ++i) reading->buttons[i] = SDL_JoystickGetButton(j, i) ? 1 : 0;
    for (int i = 0; i < pad.info.hatCount; ++i) reading->hats[i] = PovFromHat(SDL_JoystickGetHat(j, i));
}

// Needs the pad's handles open, normally by openPad. On false, for a pad unknown, not open or
// unplugged, the reading is left untouched.
bool SdlBackend::readPad(uint32_t id, PadReading* reading) {
    std::lock_guard<std::mutex> guard(mPadLock);
    if (!mJoysticks) return false;
    SDL_JoystickUpdate();
    Pad* pad = findPad(id);
    if (!pad || !pad->joystick || !SDL_JoystickGetAttached(pad->joystick)) return false;
    readLayout(*pad, reading);
    return true;
}

// Negating -32768 gives 32768, which does not fit 16 bits, so it is held at 32767.
int16_t Flip(Sint16 value) { return static_cast<int16_t>(std::min(32767, -static_cast<int32_t>(value))); }

// Scales 0 to 32767 down to 0 to 255, rounding down: 16384 gives 127. The product is worked out in
// 32 bits, where it fits.
uint8_t TriggerByte(Sint16 value) { return static_cast<uint8_t>(std::max<int32_t>(0, value) * 255 / 32767); }

void SdlBackend::readGamepadRecord(Pad& pad, XInputGamepad* gamepad) {
    SDL_GameController* c = pad.gameController;
    struct Bit {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    const Bit bits[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kXInputDpadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kXInputDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kXInputDpadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kXInputDpadRight},
        {SDL_CONTROLLER_BUTTON_START, kXInputStart},          {SDL_CONTROLLER_BUTTON_BACK, kXInputBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kXInputLeftThumb},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kXInputRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kXInputLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kXInputRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kXInputA},                  {SDL_CONTROLLER_BUTTON_B, kXInputB},
        {SDL_CONTROLLER_BUTTON_X, kXInputX},                  {SDL_CONTROLLER_BUTTON_Y, kXInputY},
    };
    *gamepad = XInputGamepad{};
    for (const Bit& one : bits) {
        if (SDL_GameControllerGetButton(c, one.button)) gamepad->buttons |= one.bit;
    }
    gamepad->leftTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    gamepad->rightTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // XInput's sticks point up where SDL's point down.
    gamepad->thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    gamepad->thumbLY = Flip(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    gamepad->thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    gamepad->thumbRY = Flip(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
}

// Refreshes the list on each call, so a pad plugged in later is found without listPads; the
// refresh also updates the pads' values. False means no pad holds that slot or it could not be
// opened.
bool SdlBackend::readGamepad(uint32_t user, XInputGamepad* gamepad) {
    std::lock_guard<std::mutex> guard(mPadLock);
    if (!mJoysticks) return false;
    refreshPads();
    for (Pad& pad : mPads) {
        if (pad.info.xinputUser != static_cast<int32_t>(user)) continue;
        // XInput reads a pad without opening it: the handles stay open
        // while the pad is attached.
        if (!openHandles(pad) || !pad.gameController) return false;
        readGamepadRecord(pad, gamepad);
        return true;
    }
    return false;
}

// Reports keys that are down or were pressed since the last call, by DirectInput number. Reading
// uses up the short presses, so a second call in the same frame misses a key already let go;
// GetKeyboardState reads through here too and counts as such a call.
void SdlBackend::readKeyboard(uint8_t keys[256]) {
    std::array<bool, SDL_NUM_SCANCODES> down{};
    {
        std::lock_guard<std::mutex> guard(mEventLock);
        for (size_t i = 0; i < down.size(); ++i) down[i] = mKeysDown[i] || mKeysPressedSinceRead[i];
        // Cleared under the same lock as the copy, so a press arriving in between cannot be lost.
        mKeysPressedSinceRead.fill(false);
    }
    std::fill(keys, keys + 256, 0);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!down[static_cast<size_t>(scancode)]) continue;
        // Scancodes without a DirectInput number give 0 and are skipped.
        if (const uint8_t key = DirectInputKeyFromScancode(scancode)) keys[key] = 0x80;
    }
    // ZANT_TRACE_KEYS: each change a reading shows, so that a script typing
    // into the game knows a key was read before it lets go of it.
    if (os::TraceEnabled(kKeyTraceSwitch)) {
        for (int key = 0; key < 256; ++key) {
            if ((keys[key] != 0) == (mLastKeys[static_cast<size_t>(key)] != 0)) continue;
            char line[32];
            std::snprintf(line, sizeof line, "keys: %s 0x%02x\n", keys[key] != 0 ? "down" : "up", key);
            os::OutputDebugString(line);
        }
    }
    // Kept up even with the trace off, so that switching it on shows changes from the last reading
    // rather than from an old one.
    std::copy(keys, keys + 256, mLastKeys.begin());
}

void SdlBackend::readMouse(MouseReading* reading) {
    std::lock_guard<std::mutex> guard(mEventLock);
    *reading = MouseReading{};
    reading->x = mMotionX;
    reading->y = mMotionY;
    reading->wheel = mWheel;
    // A click pressed and let go between two readings shows as down in one of them.
    const uint8_t buttons = mButtons | mButtonsPressedSinceRead;
    for (int i = 0; i < 8; ++i) reading->buttons[i] = (buttons >> i) & 1;
    mButtonsPressedSinceRead = 0;
    // The sums start again for the next reading, so each movement is handed out once. mWheelRest
    // is kept for later wheel events.
    mMotionX = mMotionY = mWheel = 0;
}

SdlBackend g_sdlBackend;
std::mutex g_backendLock;
// Null means that the SDL back end is in force.
Backend* g_backend = nullptr;

}  // namespace

// Swaps the pointer and no more: it neither starts nor stops a back end and takes no ownership.
// Null brings back the SDL one, and a returned null means that one was in force, so passing the
// result back restores the earlier state.
Backend* SetBackend(Backend* backend) {
    std::lock_guard<std::mutex> guard(g_backendLock);
    Backend* previous = g_backend;
    g_backend = backend;
    return previous;
}

// The lock covers the choice, not the use of the result. A back end given to SetBackend must
// therefore live for as long as a caller may still hold this reference.
Backend& CurrentBackend() {
    std::lock_guard<std::mutex> guard(g_backendLock);
    return g_backend ? *g_backend : g_sdlBackend;
}

}  // namespace platform::input
