/*
 * Applies the key configuration's changes to g_ConfigManager and runs the pad registration. Row
 * and position numbers from the screen pass through constant tables to game buttons and pad slots,
 * and the rules then exchange values between buttons. Registration starts with mBegin, which saves
 * the remap values; captures and skips walk a fixed chain of steps, and the captured values reach
 * the manager only after the last one. Without a manager the binding rules change nothing.
 */
#include "game/add/pc/key_config.h"

#include "core/assert.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"

namespace {

constexpr int32_t kKeyboardButtons[kKeyboardRowCount] = {0, 8, 7, 9, 6, 11, 14, 10, 13, 23, 24, 15, 5};
constexpr int32_t kPadButtons[kPadRowCount] = {8, 7, 9, 6, 11, 14, 10, 13, 15, 5};
constexpr int32_t kPositionSlots[kRegistrationSteps] = {8, 6, 5, 4, 10, 11, 9, 7, 3, 1, 0, 2};
// Column j is the key of game button j. The first column must differ between presets, because
// gKeyConfigCurrentPreset tells them apart by button 0 alone.
constexpr uint64_t kPresetKeys[3][4] = {{30, 31, 32, 17}, {203, 208, 205, 200}, {75, 80, 77, 72}};
constexpr uint8_t kUnbindable[] = {42,  54,  56,  58,  69,  70,  112, 115, 121, 123, 126, 144, 145, 148, 149,
                                   150, 151, 153, 157, 160, 161, 162, 164, 174, 176, 178, 183, 184, 197, 219,
                                   220, 221, 222, 223, 227, 229, 230, 231, 232, 233, 234, 235, 236, 237};
// Registration: the step that follows each step (by step), and the marker
// of each slot.
constexpr int32_t kNextStep[kRegistrationSteps] = {6, 7, 3, -1, 5, 2, 4, 0, 1, 11, 9, 8};
// This is the inverse of kPositionSlots: position 10 stands for slot 0, and slot 0 has marker 10.
// The two tables must change together.
constexpr int32_t kSlotMarkers[kRegistrationSteps] = {10, 9, 11, 8, 3, 2, 1, 7, 0, 6, 4, 5};
// The pad animation's motion from each step (by step) to the next.
constexpr int32_t kStepMotions[kRegistrationSteps] = {90, 70, 110, 0, 130, 100, 120, 80, 60, 20, 40, 50};

clsConfigManager& Config() { return *g_ConfigManager; }

}  // namespace

int32_t gKeyConfigKeyboardButton(int32_t row) { return row >= 0 && row < kKeyboardRowCount ? kKeyboardButtons[row] : -1; }
int32_t gKeyConfigPadButton(int32_t row) { return row >= 0 && row < kPadRowCount ? kPadButtons[row] : -1; }
int32_t gKeyConfigPositionSlot(int32_t position) {
    return position >= 0 && position < kRegistrationSteps ? kPositionSlots[position] : -1;
}

bool gIsUnbindableKey(uint64_t scanCode) {
    for (uint8_t key : kUnbindable)
        if (key == scanCode) return true;
    return false;
}

int32_t gKeyConfigBindKey(int32_t button, uint64_t key) {
    if (!g_ConfigManager) return kKeyConfigSeRefuse;
    clsConfigManager& config = Config();
    const uint64_t old = config.mGetKey1(button);
    if (key == old) return kKeyConfigSeAccept;
    // The refusals come before the first write, so a refused key leaves the bindings untouched.
    for (int32_t b = 0; b < 4; ++b)
        if (config.mGetKey1(b) == key) return kKeyConfigSeRefuse;
    if (gIsUnbindableKey(key)) return kKeyConfigSeRefuse;
    for (int32_t b = 0; b < kGameButtonCount; ++b)
        if (config.mGetKey2(b) == key) config.mSetKey2(b, 0);
    for (int32_t b = 0; b < kGameButtonCount; ++b) {
        // The key is read once before either write, so an exchanged button is not changed back:
        // with 50 on this button and 51 on another, binding 51 leaves 50 on the other.
        const uint64_t k1 = config.mGetKey1(b);
        if (k1 == key) config.mSetKey1(b, old);
        else if (k1 == old) config.mSetKey1(b, key);
    }
    config.mSetKey1(button, key);
    return kKeyConfigSeAccept;
}

void gKeyConfigApplyPreset(int32_t preset) {
    if (!g_ConfigManager || preset < 0 || preset > 2) return;
    clsConfigManager& config = Config();
    for (int32_t j = 0; j < 4; ++j) {
        const uint64_t k = kPresetKeys[preset][j];
        const uint64_t old = config.mGetKey1(j);
        if (old == k) continue;
        // Only buttons from 4 up are searched, since all four movement buttons get a preset key
        // anyway. If button 9 holds 203 while button 0 holds 30, preset 1 gives 30 to button 9 and
        // 203 to button 0.
        for (int32_t b = 4; b < kGameButtonCount; ++b)
            if (config.mGetKey1(b) == k) config.mSetKey1(b, old);
        config.mSetKey1(j, k);
    }
}

int32_t gKeyConfigCurrentPreset() {
    if (!g_ConfigManager) return 0;
    const uint64_t first = Config().mGetKey1(0);
    return first == 203 ? 1 : (first == 75 ? 2 : 0);
}

void gKeyConfigResetKeyboard() {
    if (!g_ConfigManager) return;
    for (int32_t b = 0; b < kGameButtonCount; ++b) Config().mSetKey1(b, Config().mGetDefaultKey1(b));
}

void gKeyConfigResetPad() {
    if (!g_ConfigManager) return;
    for (int32_t b = 0; b < kGameButtonCount; ++b) Config().mSetPadAssign(b, Config().mGetDefaultPadAssign(b));
}

void gKeyConfigAssignPad(int32_t padRow, int32_t position) {
    const int32_t button = gKeyConfigPadButton(padRow);
    const int32_t slot = gKeyConfigPositionSlot(position);
    if (!g_ConfigManager || button < 0 || slot < 0) return;
    clsConfigManager& config = Config();
    // Buttons store the slot's remap value, not the slot number. If the row's button has 3 and the
    // slot's value 5 belongs to another button, the two trade values.
    const int32_t value = config.mGetPadRemap(slot);
    const int32_t former = config.mGetPadAssign(button);
    for (int32_t b = 0; b < kGameButtonCount; ++b) {
        if (b != button && config.mGetPadAssign(b) == value) {
            config.mSetPadAssign(b, former);
            break;
        }
    }
    config.mSetPadAssign(button, value);
}

void clsPadRegistration::mBegin() {
    for (int32_t s = 0; s < 24; ++s) {
        const int32_t v = g_ConfigManager ? g_ConfigManager->mGetPadRemap(s) : -1;
        mBackup[s] = v < 0 ? -1 : v;
    }
    mRestart();
}

void clsPadRegistration::mRestart() {
    for (int32_t& c : mCaptured) c = -1;
    for (uint8_t& m : mMarkers) m = 0;
    mStep = 10;
    mDone = false;
    mLastMotion = 0;
    // A finished run has already written slots 0-11, so starting again first puts the saved values
    // back.
    if (g_ConfigManager)
        for (int32_t s = 0; s < 24; ++s) g_ConfigManager->mSetPadRemap(s, mBackup[s]);
}

int32_t clsPadRegistration::mCurrentSlot() const { return mDone ? -1 : kPositionSlots[mStep]; }
int32_t clsPadRegistration::mMarkerOfSlot(int32_t slot) { return slot >= 0 && slot < 12 ? kSlotMarkers[slot] : -1; }
int32_t clsPadRegistration::mMotionAfterStep(int32_t step) {
    return step >= 0 && step < kRegistrationSteps ? kStepMotions[step] : 0;
}

int32_t clsPadRegistration::mCapture(int32_t padBit) {
    // Zero is neither the accept nor the refuse code: these presses are simply ignored and the
    // step stays.
    if (mDone || padBit < 0 || padBit > 29 || (padBit >= 12 && padBit <= 15)) return 0;
    // keysettings.bin holds remap values up to 15 only: a higher bit would
    // make the next start discard every binding, so it is refused here.
    if (padBit > 15) return kKeyConfigSeRefuse;
    for (int32_t c : mCaptured)
        if (c == padBit) return kKeyConfigSeRefuse;
    // Captures are stored by slot, not by step: the first step, 10, fills slot 0 and sets marker
    // 10.
    const int32_t slot = mCurrentSlot();
    mCaptured[slot] = padBit;
    mMarkers[kSlotMarkers[slot]] = 1;
    mAdvance();
    return kKeyConfigSeAccept;
}

void clsPadRegistration::mSkip() {
    if (!mDone) mAdvance();
}

void clsPadRegistration::mAdvance() {
    mLastMotion = kStepMotions[mStep];
    // From step 10 the chain runs 9, 11, 8, 1, 7, 0, 6, 4, 5, 2, 3 and ends at -1, visiting each
    // step once.
    const int32_t next = kNextStep[mStep];
    if (next >= 0) {
        mStep = next;
        return;
    }
    mDone = true;
    if (g_ConfigManager)
        for (int32_t s = 0; s < 12; ++s) g_ConfigManager->mSetPadRemap(s, mCaptured[s]);
}

void clsPadRegistration::mCancel() {
    if (g_ConfigManager)
        for (int32_t s = 0; s < 24; ++s) g_ConfigManager->mSetPadRemap(s, mBackup[s]);
}

