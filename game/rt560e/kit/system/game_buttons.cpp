/*
 * Turns the keyboard and pad 0 into one snapshot per frame, kept in g_Input, which most button
 * queries read until the next poll. gPollInput moves the pad ring on, fills the pad word, steps
 * the hold counters and then goes either to PollScripted or to PollKeys and the editor keys. A
 * query maps its game button through the config manager to keys and a pad bit and looks those up;
 * some ask the engine's devices directly. gInitGameInput has to run before the first poll, since
 * the repeat delays start at zero, and scripted buttons have to be set before the poll that uses
 * them.
 */
#include "game/rt560e/kit/system/game_buttons.h"

#include <initializer_list>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/steam_manager.h"
#include "game/rt560e/rules/battle/battle_helpers.h"
#include "input/keyboard_mouse.h"
#include "input/pad.h"
#include "platform/input/input.h"

using Zant::Input::g_InputKeyboard;
using Zant::Input::g_InputPadSlots;

int32_t g_CancelButton = 7;
int32_t g_DecideButton = 8;

namespace {

constexpr int32_t kKeyCount = 256;
// SetStickBits needs a value past this, 56 or more, while gStickAsButton already accepts 55.
constexpr int32_t kStickThreshold = 55;
constexpr int32_t kRepeatDelay = 14;
constexpr int32_t kRepeatInterval = 3;
// The two Windows keys: they neither repeat nor count as keyboard use.
constexpr int32_t kLeftWindowsKey = 219;
constexpr int32_t kRightWindowsKey = 220;
// gPadBitToMask gives this for a bit without a mask of its own. Queries for one exact button
// compare against it and answer false.
constexpr uint64_t kAllBits = ~uint64_t{0};
// Pad bits of the stick directions.
constexpr int32_t kLeftStickLeftBit = 19;
// Slots from here on name stick directions and bypass the remap: slot 16 becomes bit 19, slot 23
// becomes bit 26.
constexpr int32_t kFirstStickSlot = 16;
// The editor's direction keys.
constexpr int32_t kKeyLeft = 203, kKeyRight = 205, kKeyDown = 208, kKeyUp = 200;
constexpr int32_t kKeyA = 30, kKeyD = 32, kKeyS = 31, kKeyW = 17;
constexpr int32_t kStickFull = 128;

struct InputState {
    uint8_t enabled;
    uint32_t padHistory[kInputHistoryLength];
    int32_t padPosition;
    uint32_t keyHistory[kInputHistoryLength];
    int32_t keyPosition;
    // 0 while up and 1 on the first held frame. With delay 14 and interval 3 a long hold cycles
    // through 11, 12 and 13, so it does not come back to 1.
    int32_t holdCounter[kPadBitCount];
    // Set whenever a poll sees the bit up and cleared only by gResetButtonStates, so it is not the
    // opposite of held.
    uint8_t released[kPadBitCount];
    uint8_t repeatPulse[kPadBitCount];
    int32_t repeatDelay[kPadBitCount];
    int32_t repeatInterval[kPadBitCount];
    int32_t leftX, leftY, rightX, rightY;
    uint8_t keyNow[kKeyCount];
    uint8_t keyPrevious[kKeyCount];
    int32_t keyHoldCounter[kKeyCount];
    uint8_t keyRepeatPulse[kKeyCount];
    int32_t keyRepeatDelay[kKeyCount];
    int32_t keyRepeatInterval[kKeyCount];
    uint8_t stickAsButtons = 1;
    uint8_t editorDirectionKeys;
    int32_t directionInputMode;
    int32_t scriptedMode;
    uint8_t scriptedButtons[kPadBitCount];
    int32_t scriptedLeftX, scriptedRightX, scriptedLeftY, scriptedRightY;
};

InputState g_Input{};

bool ValidButton(int32_t button) { return button >= 0 && button < kPadBitCount; }
// Key 0 means no binding. Key1 and Key2 also give 0 without a config manager, so this test covers
// both cases.
bool ValidKey(uint64_t key) { return key >= 1 && key < kKeyCount; }
bool ValidBit(int32_t bit) { return bit >= 0 && bit < kPadBitCount; }

uint32_t& PadWord() { return g_Input.padHistory[g_Input.padPosition]; }

uint64_t Key1(int32_t button) { return g_ConfigManager ? g_ConfigManager->mGetKey1(button) : 0; }
uint64_t Key2(int32_t button) { return g_ConfigManager ? g_ConfigManager->mGetKey2(button) : 0; }

void SetPadInUse(uint8_t value) {
    if (g_ConfigManager) g_ConfigManager->mIsPadInUse = value;
}

void SetBit(uint32_t& word, int32_t bit, bool on) {
    const uint32_t mask = 1u << bit;
    word = on ? (word | mask) : (word & ~mask);
}

// The pad bits of the stick directions, from the four stick values.
void SetStickBits(uint32_t& word, int32_t leftX, int32_t leftY, int32_t rightX, int32_t rightY) {
    const int32_t values[4] = {leftX, leftY, rightX, rightY};
    // Two bits per axis, negative side first: leftX gives 19 and 20, leftY 21 and 22, rightX 23
    // and 24, rightY 25 and 26.
    for (int32_t i = 0; i < 4; ++i) {
        SetBit(word, kLeftStickLeftBit + 2 * i, values[i] < -kStickThreshold);
        SetBit(word, kLeftStickLeftBit + 2 * i + 1, values[i] > kStickThreshold);
    }
}

// One held frame of a hold counter: the pulse fires when the counter reaches
// the delay, which then steps back by the interval (frames 14, 17, 20 ...).
void StepHeld(int32_t& counter, uint8_t& pulse, int32_t delay, int32_t interval) {
    ++counter;
    // The first frame leaves the pulse alone, as the release branches have already cleared it. A
    // new pad press is recognised by the counter being 1.
    if (counter > 1) {
        if (counter >= delay) {
            // At frame 14 the counter drops from 14 to 11, then climbs through 12 and 13 to 14
            // again, hence a pulse three frames later. A delay of zero would pulse on each held
            // frame from the second on.
            counter -= interval;
            pulse = 1;
        } else {
            pulse = 0;
        }
    }
}

bool KeyDownNow(uint64_t key) { return ValidKey(key) && g_Input.keyNow[key]; }

bool InputWindowInFront() {
    return g_WinTargetSystem && platform::input::GetForegroundWindow() == g_WinTargetSystem->hWnd;
}

bool OverlayShown() { return g_SteamManager && g_SteamManager->overlayActive; }

// Moves the key ring on and refreshes each key. It runs after the pad part of gPollInput, so when
// both devices are used in one frame the keyboard decides mIsPadInUse.
void PollKeys() {
    g_Input.keyPosition = (g_Input.keyPosition + 1) % kInputHistoryLength;
    uint32_t& keyWord = g_Input.keyHistory[g_Input.keyPosition];
    keyWord = 0;
    for (int32_t key = 0; key < kKeyCount; ++key) {
        g_Input.keyPrevious[key] = g_Input.keyNow[key];
        const bool down = g_InputKeyboard.isDown(key);
        g_Input.keyNow[key] = down ? 1 : 0;
        // The key word is indexed by game button, not by key, and records the first binding alone;
        // second keys leave no trace in the history.
        for (int32_t button = 0; button < kPadBitCount; ++button) {
            if (Key1(button) == static_cast<uint64_t>(key)) SetBit(keyWord, button, down);
        }
        if (down && key != kLeftWindowsKey && key != kRightWindowsKey) {
            SetPadInUse(0);
            StepHeld(g_Input.keyHoldCounter[key], g_Input.keyRepeatPulse[key], g_Input.keyRepeatDelay[key],
                     g_Input.keyRepeatInterval[key]);
        } else {
            g_Input.keyHoldCounter[key] = 0;
            g_Input.keyRepeatPulse[key] = 0;
        }
    }
}

// Overwrites the pad word that gPollInput has just filled, without moving the ring again. The hold
// counters still follow the real pad, but the pulses are cleared, so nothing repeats while a
// script drives the input.
void PollScripted() {
    uint32_t& word = PadWord();
    for (int32_t bit = 0; bit < kPadBitCount; ++bit) {
        SetBit(word, bit, g_Input.scriptedButtons[bit] != 0);
        g_Input.repeatPulse[bit] = 0;
        // Used up by this poll: a script that holds a button sets it again before the next one.
        g_Input.scriptedButtons[bit] = 0;
    }
    g_Input.leftX = g_Input.scriptedLeftX;
    g_Input.leftY = g_Input.scriptedLeftY;
    g_Input.rightX = g_Input.scriptedRightX;
    g_Input.rightY = g_Input.scriptedRightY;
    SetStickBits(word, g_Input.leftX, g_Input.leftY, g_Input.rightX, g_Input.rightY);
    // Keys count for nothing, except the cancel key of button 7; keyboard use
    // still shows keyboard icons.
    const uint64_t cancelKey = Key1(7);
    for (int32_t key = 0; key < kKeyCount; ++key) {
        if (static_cast<uint64_t>(key) == cancelKey) continue;
        g_Input.keyNow[key] = 0;
        g_Input.keyPrevious[key] = 0;
        g_Input.keyHoldCounter[key] = 0;
        g_Input.keyRepeatPulse[key] = 0;
        if (g_InputKeyboard.isDown(key) && key != kLeftWindowsKey && key != kRightWindowsKey) SetPadInUse(0);
    }
}

// Writes the left stick values after the pad word and hold counters are done. gGetStickX,
// gGetStickY and gStickAsButton therefore see these keys afterwards, but the stick bits in the
// history do not.
void ApplyEditorDirectionKeys() {
    // Button 0, left, decides for all four directions: if it sits on the left arrow, the arrows
    // belong to the game buttons and the letter keys steer.
    const bool arrowsBound = Key1(0) == static_cast<uint64_t>(kKeyLeft);
    const int32_t left = arrowsBound ? kKeyA : kKeyLeft;
    const int32_t right = arrowsBound ? kKeyD : kKeyRight;
    const int32_t down = arrowsBound ? kKeyS : kKeyDown;
    const int32_t up = arrowsBound ? kKeyW : kKeyUp;
    // Left wins when left and right are both down. Further below, up wins over down because it is
    // written last.
    if (g_InputKeyboard.isDown(left)) {
        g_Input.leftX = -kStickFull;
    } else if (g_InputKeyboard.isDown(right)) {
        g_Input.leftX = kStickFull;
    }
    if (g_InputKeyboard.isDown(down)) g_Input.leftY = kStickFull;
    if (g_InputKeyboard.isDown(up)) g_Input.leftY = -kStickFull;
}

}  // namespace

uint64_t gPadBitToMask(int32_t padBit) {
    using namespace Zant::Input;
    switch (padBit) {
        case 0: return kPadA;
        case 1: return kPadB;
        case 2: return kPadX;
        case 3: return kPadY;
        case 4: return kPadStart;
        // A PlayStation pad that Steam Input did not type has its back button
        // on the touch pad.
        case 5: return gPadIsPlayStation(0) && !gPadTypeFromSteamInput(0) ? kPadButton13 : kPadBack;
        case 6: return kPadLeftShoulder;
        case 7: return kPadRightShoulder;
        case 8: return kPadLeftTrigger;
        case 9: return kPadRightTrigger;
        case 10: return kPadLeftThumb;
        case 11: return kPadRightThumb;
        case 12: return kPadDpadLeft;
        case 13: return kPadDpadRight;
        case 14: return kPadDpadUp;
        case 15: return kPadDpadDown;
        // Also reached for -1 and for the stick bits 19 to 26. In gPollInput it makes bits 16 to
        // 18 set while any pad input is held.
        default: return kAllBits;
    }
}

int32_t gPadAssignToBit(int32_t button) {
    if (!ValidButton(button) || !g_ConfigManager) return -1;
    const int32_t slot = g_ConfigManager->mGetPadAssign(button);
    if (slot >= 0 && slot < kFirstStickSlot) return g_ConfigManager->mGetPadRemap(slot);
    if (slot >= kFirstStickSlot && slot < kPadSlotCount) return kLeftStickLeftBit + (slot - kFirstStickSlot);
    return -1;
}

// Lets the left stick stand in for the four direction buttons: the pad bit is matched against the
// one configured for each direction, and then that axis is tested.
bool gStickAsButton(int32_t padBit, int32_t player) {
    if (player != 0 || !g_Input.stickAsButtons || !g_ConfigManager) return false;
    // Up, down, left, right: game buttons 3, 1, 0 and 2.
    if (padBit == g_ConfigManager->mGetPadButton(3)) return g_Input.leftY <= -kStickThreshold;
    if (padBit == g_ConfigManager->mGetPadButton(1)) return g_Input.leftY >= kStickThreshold;
    if (padBit == g_ConfigManager->mGetPadButton(0)) return g_Input.leftX <= -kStickThreshold;
    if (padBit == g_ConfigManager->mGetPadButton(2)) return g_Input.leftX >= kStickThreshold;
    return false;
}

void gPollInput() {
    // Nothing changes while the overlay is shown or the game is in the
    // background: the snapshot stays as it was.
    if (OverlayShown() || !g_WinTargetSystem || !InputWindowInFront()) {
        // The counters and rings are not stepped either, so a button still down when input returns
        // goes on from its old count instead of counting as a new press.
        g_Input.enabled = 0;
        return;
    }
    g_Input.enabled = 1;
    g_Input.padPosition = (g_Input.padPosition + 1) % kInputHistoryLength;
    uint32_t& word = PadWord();
    // The entry still holds the word of 300 polls ago, and bits 27 and 28 are not written by the
    // device path below.
    word = 0;

    const Zant::Input::CPad& pad = g_InputPadSlots[0];
    for (int32_t bit = 18; bit >= 0; --bit) {
        const bool down = (pad.held & gPadBitToMask(bit)) != 0;
        if (down) SetPadInUse(1);
        SetBit(word, bit, down);
    }
    g_Input.leftX = pad.rawLeftStickX;
    g_Input.leftY = pad.rawLeftStickY;
    g_Input.rightX = pad.rawRightStickX;
    g_Input.rightY = pad.rawRightStickY;
    if (g_Input.leftX || g_Input.leftY || g_Input.rightX || g_Input.rightY) SetPadInUse(1);
    SetStickBits(word, g_Input.leftX, g_Input.leftY, g_Input.rightX, g_Input.rightY);

    for (int32_t bit = 0; bit < kPadBitCount; ++bit) {
        // gStickAsButton reads the stick values stored above, so they have to be in place before
        // this loop. A pushed stick then repeats like a direction button.
        const bool held = ((word >> bit) & 1) || gStickAsButton(bit, 0);
        if (held) {
            StepHeld(g_Input.holdCounter[bit], g_Input.repeatPulse[bit], g_Input.repeatDelay[bit],
                     g_Input.repeatInterval[bit]);
        } else {
            g_Input.holdCounter[bit] = 0;
            g_Input.released[bit] = 1;
            g_Input.repeatPulse[bit] = 0;
        }
    }

    // Only mode 1 swaps in scripted data, while gIsButtonHeldRaw and gIsButtonPressed ignore keys
    // in any nonzero mode. The key ring stands still on this path.
    if (g_Input.scriptedMode == 1) {
        PollScripted();
        return;
    }
    PollKeys();
    if (g_Input.editorDirectionKeys) ApplyEditorDirectionKeys();
}

// A button without a pad bit is not held here, even while its key is down.
bool gIsButtonHeldRaw(int32_t button, int32_t player) {
    const int32_t bit = gPadAssignToBit(button);
    if (bit < 0 || player != 0 || !g_Input.enabled) return false;
    if (!g_Input.scriptedMode && (KeyDownNow(Key1(button)) || KeyDownNow(Key2(button)))) return true;
    if (gStickAsButton(bit, player)) return true;
    return ValidBit(bit) && ((PadWord() >> bit) & 1);
}

// The order sets the priority: a key's press edge, a pad or scripted press, a key repeat, then a
// pad repeat.
int32_t gIsButtonPressed(int32_t button, int32_t player) {
    if (player != 0 || !g_Input.enabled || !ValidButton(button)) return 0;
    const int32_t bit = gPadAssignToBit(button);
    const uint64_t keys[2] = {Key1(button), Key2(button)};
    if (!g_Input.scriptedMode) {
        for (uint64_t key : keys) {
            if (ValidKey(key) && g_Input.keyNow[key] && !g_Input.keyPrevious[key]) return 2;
        }
    }
    const bool held = gIsButtonHeldRaw(button, player);
    // Scripted input has no press edge, so the answer is 2 on each frame the button is held. On
    // the pad only the first frame counts, when the hold counter is 1.
    if (held && ValidBit(bit) && (g_Input.scriptedMode || g_Input.holdCounter[bit] == 1)) return 2;
    // Only a button with a pad bit repeats, by key or by pad.
    if (!ValidBit(bit)) return 0;
    if (!g_Input.scriptedMode) {
        for (uint64_t key : keys) {
            if (ValidKey(key) && g_Input.keyRepeatPulse[key]) return 1;
        }
    }
    // After gResetButtonStates a pad bit that stays down gives no pulse until one poll has seen it
    // up. Key pulses return above and are not held back by this.
    if (g_Input.released[bit] && held && g_Input.repeatPulse[bit]) return 1;
    return 0;
}

bool gIsButtonTriggered(int32_t button, int32_t player) { return gIsButtonPressed(button, player) == 2; }

// Takes only `enabled` from the snapshot and pays no heed to scripted mode. A button assigned to a
// stick direction has no mask here and can answer by key alone.
bool gIsKeyTriggered(int32_t button, int32_t player, bool withKeys) {
    if (player != 0 || !g_Input.enabled) return false;
    if (withKeys && ValidButton(button)) {
        for (uint64_t key : {Key1(button), Key2(button)}) {
            if (ValidKey(key) && g_InputKeyboard.isPressed(static_cast<int>(key))) return true;
        }
    }
    const uint64_t mask = gPadBitToMask(gPadAssignToBit(button));
    return mask != kAllBits && (g_InputPadSlots[0].pressed & mask) != 0;
}

namespace {
// Buttons that tests of the frame step hold without a device.
uint32_t g_ForcedHeldButtons = 0;
}  // namespace

void gSetButtonHeld(int32_t button, bool held) {
    if (!ValidButton(button)) return;
    const uint32_t bit = 1u << button;
    g_ForcedHeldButtons = held ? (g_ForcedHeldButtons | bit) : (g_ForcedHeldButtons & ~bit);
}

bool gIsKeyHeld(int32_t button, int32_t player) {
    // Tested before `enabled`, so a forced button is held even if no poll has run.
    if (player == 0 && ValidButton(button) && (g_ForcedHeldButtons & (1u << button))) return true;
    if (player != 0 || !g_Input.enabled) return false;
    if (ValidButton(button)) {
        for (uint64_t key : {Key1(button), Key2(button)}) {
            if (ValidKey(key) && g_InputKeyboard.isDown(static_cast<int>(key))) return true;
        }
    }
    const uint64_t mask = gPadBitToMask(gPadAssignToBit(button));
    return mask != kAllBits && (g_InputPadSlots[0].held & mask) != 0;
}

bool gIsButtonKeyTriggered(int32_t button, int32_t player) {
    if (player != 0 || !g_Input.enabled || g_Input.scriptedMode || !ValidButton(button)) return false;
    for (uint64_t key : {Key1(button), Key2(button)}) {
        if (ValidKey(key) && g_Input.keyNow[key] && !g_Input.keyPrevious[key]) return true;
    }
    return false;
}

bool gIsScanCodePressed(int32_t scanCode) {
    if (scanCode < 1 || scanCode >= kKeyCount || OverlayShown()) return false;
    return g_InputKeyboard.isPressed(scanCode);
}

// Accepts each pad slot, not just the first, and does not look at `enabled`. Bits 16 and up answer
// false, having no single mask.
bool gIsPadBitPressed(int32_t pad, int32_t padBit) {
    if (pad < 0 || pad >= Zant::Input::kPadCount) return false;
    const uint64_t mask = gPadBitToMask(padBit);
    return mask != kAllBits && (g_InputPadSlots[pad].pressed & mask) != 0;
}

int32_t gGetStickX(int32_t stick, int32_t player) {
    if (player != 0 || !g_Input.enabled) return 0;
    return stick == 0 ? g_Input.leftX : stick == 1 ? g_Input.rightX : 0;
}

int32_t gGetStickY(int32_t stick, int32_t player) {
    if (player != 0 || !g_Input.enabled) return 0;
    return stick == 0 ? g_Input.leftY : stick == 1 ? g_Input.rightY : 0;
}

uint8_t gIsInputEnabled() { return g_Input.enabled; }

int32_t gIsScriptedInput() { return g_Input.scriptedMode; }

int32_t gGetDirectionInputMode() { return g_Input.directionInputMode; }

void gGetScriptedStick(float* x, float* y, int32_t stick) {
    if (x) *x = static_cast<float>(stick == 0 ? g_Input.scriptedLeftX : g_Input.scriptedRightX);
    if (y) *y = static_cast<float>(stick == 0 ? g_Input.scriptedLeftY : g_Input.scriptedRightY);
}

// The pointer leads into g_Input, so later polls change the entries behind it, while the position
// is a copy that goes stale as soon as the ring moves.
stcInputHistory gGetPadHistory(int32_t) { return stcInputHistory{g_Input.padHistory, g_Input.padPosition}; }

stcInputHistory gGetKeyHistory() { return stcInputHistory{g_Input.keyHistory, g_Input.keyPosition}; }

void gDisableInputThisFrame() { g_Input.enabled = 0; }

void gResetButtonStates() {
    for (uint8_t& released : g_Input.released) released = 0;
}

// Zeroes the current pad word but not the older history. A button still down counts as newly
// pressed at the next poll: its hold counter goes from 0 to 1, and its key was up a poll earlier.
void gClearInputState() {
    PadWord() = 0;
    for (int32_t bit = 0; bit < kPadBitCount; ++bit) {
        g_Input.scriptedButtons[bit] = 0;
        g_Input.repeatPulse[bit] = 0;
        g_Input.holdCounter[bit] = 0;
    }
    for (int32_t key = 0; key < kKeyCount; ++key) {
        g_Input.keyNow[key] = 0;
        g_Input.keyHoldCounter[key] = 0;
        g_Input.keyRepeatPulse[key] = 0;
    }
}

namespace {
// The battle's quick display reads the keyboard press of one button and the
// held state of another.
bool QuickKeyTriggered(int32_t button) { return gIsKeyTriggered(button, 0, true); }
bool QuickButtonHeld(int32_t button) { return gIsKeyHeld(button, 0); }
}  // namespace

void gInitGameInput() {
    gClearInputState();
    for (int32_t bit = 0; bit < kPadBitCount; ++bit) {
        g_Input.repeatDelay[bit] = kRepeatDelay;
        g_Input.repeatInterval[bit] = kRepeatInterval;
    }
    for (int32_t key = 0; key < kKeyCount; ++key) {
        g_Input.keyRepeatDelay[key] = kRepeatDelay;
        g_Input.keyRepeatInterval[key] = kRepeatInterval;
    }
    g_Input.directionInputMode = 1;
    // Static because its address is handed over and has to stay valid after this function returns.
    static constexpr stcQuickModeInput kQuickInput = {QuickKeyTriggered, QuickButtonHeld};
    gSetQuickModeInput(&kQuickInput);
}

void gSetStickAsButtons(uint8_t on) { g_Input.stickAsButtons = on; }
uint8_t gGetStickAsButtons() { return g_Input.stickAsButtons; }

void gSetEditorDirectionKeys(uint8_t on) { g_Input.editorDirectionKeys = on; }

void gSetDirectionInputMode(int32_t mode) { g_Input.directionInputMode = mode; }

void gSetScriptedInputMode(int32_t mode) { g_Input.scriptedMode = mode; }

// The pad half waits in scriptedButtons for the next PollScripted. The key half goes straight into
// keyNow, where that same poll wipes it unless it is the cancel key.
void gSetScriptedButton(int32_t button, uint8_t value, int32_t player) {
    if (player != 0 || !ValidButton(button) || !g_ConfigManager) return;
    const uint64_t key = Key1(button);
    if (ValidKey(key)) g_Input.keyNow[key] = value;
    const int32_t slot = g_ConfigManager->mGetPadAssign(button);
    const int32_t bit = slot >= 0 && slot < kPadSlotCount ? g_ConfigManager->mGetPadRemap(slot) : -1;
    if (ValidBit(bit)) g_Input.scriptedButtons[bit] = value;
}

void gSetScriptedStick(float x, float y, int32_t stick) {
    if (stick == 0) {
        g_Input.scriptedLeftX = static_cast<int32_t>(x);
        g_Input.scriptedLeftY = static_cast<int32_t>(y);
    } else if (stick == 1) {
        g_Input.scriptedRightX = static_cast<int32_t>(x);
        g_Input.scriptedRightY = static_cast<int32_t>(y);
    }
}

// Codes 19 to 26 pass unchanged. Unlisted ones such as 2 or 30 give 0, which is also a real
// button, so a caller cannot tell a bad code from the result.
int32_t gScriptButtonToGameButton(int32_t code) {
    switch (code) {
        case 0: return 3;
        case 1: return 1;
        case 3: return 2;
        case 4: return 9;
        case 5: return 8;
        case 6: return 7;
        case 7: return 6;
        case 8: return 10;
        case 9: return 13;
        case 10: return 4;
        case 11: return 5;
        case 12: return 11;
        case 13: return 14;
        case 14: return 12;
        case 15: return 15;
        // The decide and cancel buttons as bound at the time of the press.
        case 100: return g_DecideButton;
        case 101: return g_CancelButton;
        default: return code >= 19 && code <= 26 ? code : 0;
    }
}

void gInputFlushHook() {}
