#include "game/add/pc/key_config.h"

#include "core/assert.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"

namespace {

constexpr int32_t kKeyboardButtons[kKeyboardRowCount] = {0, 8, 7, 9, 6, 11, 14, 10, 13, 23, 24, 15, 5};
constexpr int32_t kPadButtons[kPadRowCount] = {8, 7, 9, 6, 11, 14, 10, 13, 15, 5};
constexpr int32_t kPositionSlots[kRegistrationSteps] = {8, 6, 5, 4, 10, 11, 9, 7, 3, 1, 0, 2};
constexpr uint64_t kPresetKeys[3][4] = {{30, 31, 32, 17}, {203, 208, 205, 200}, {75, 80, 77, 72}};
constexpr uint8_t kUnbindable[] = {42,  54,  56,  58,  69,  70,  112, 115, 121, 123, 126, 144, 145, 148, 149,
                                   150, 151, 153, 157, 160, 161, 162, 164, 174, 176, 178, 183, 184, 197, 219,
                                   220, 221, 222, 223, 227, 229, 230, 231, 232, 233, 234, 235, 236, 237};
// Registration: the step that follows each step (by step), and the marker
// of each slot.
constexpr int32_t kNextStep[kRegistrationSteps] = {6, 7, 3, -1, 5, 2, 4, 0, 1, 11, 9, 8};
constexpr int32_t kSlotMarkers[kRegistrationSteps] = {10, 9, 11, 8, 3, 2, 1, 7, 0, 6, 4, 5};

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
    for (int32_t b = 0; b < 4; ++b)
        if (config.mGetKey1(b) == key) return kKeyConfigSeRefuse;
    if (gIsUnbindableKey(key)) return kKeyConfigSeRefuse;
    for (int32_t b = 0; b < kGameButtonCount; ++b)
        if (config.mGetKey2(b) == key) config.mSetKey2(b, 0);
    for (int32_t b = 0; b < kGameButtonCount; ++b) {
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
    if (g_ConfigManager)
        for (int32_t s = 0; s < 24; ++s) g_ConfigManager->mSetPadRemap(s, mBackup[s]);
}

int32_t clsPadRegistration::mCurrentSlot() const { return mDone ? -1 : kPositionSlots[mStep]; }
int32_t clsPadRegistration::mMarkerOfSlot(int32_t slot) { return slot >= 0 && slot < 12 ? kSlotMarkers[slot] : -1; }

int32_t clsPadRegistration::mCapture(int32_t padBit) {
    if (mDone || padBit < 0 || padBit > 29 || (padBit >= 12 && padBit <= 15)) return 0;
    // keysettings.bin holds remap values up to 15 only: a higher bit would
    // make the next start discard every binding, so it is refused here.
    if (padBit > 15) return kKeyConfigSeRefuse;
    for (int32_t c : mCaptured)
        if (c == padBit) return kKeyConfigSeRefuse;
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

// --- the screen -------------------------------------------------------------

clsKeyConfig* g_KeyConfig = nullptr;

namespace {

bool Pressed(int32_t button) { return gIsButtonPressed(button, 0) != 0; }

// The first key of the key-icon table that went down this frame, or 0.
uint64_t KeyDownThisFrame() {
    for (int32_t slot = 0; slot < kKeyIconCount; ++slot) {
        const uint64_t key = Config().mGetKeyIconIndex(slot);
        if (key != 0 && gIsScanCodePressed(static_cast<int32_t>(key))) return key;
    }
    return 0;
}

bool AnyPadBitDown() {
    for (int32_t bit = 0; bit < 30; ++bit)
        if (gIsPadBitPressed(0, bit)) return true;
    return false;
}

}  // namespace

using K = clsKeyConfig;
const stcPhaseRecord<K> K::kPhases[3] = {
    {0, &K::mMainInit, nullptr, nullptr, nullptr, &K::mMainUpdate, nullptr},
    {1, &K::mRegistrationInit, &K::mRegistrationPrepare, nullptr, nullptr, &K::mRegistrationUpdate, nullptr},
    {2, nullptr, nullptr, nullptr, nullptr, &K::mFinishUpdate, nullptr},
};

void clsKeyConfig::mPhase(int32_t event) { gDispatchPhase(this, kPhases, event); }

void clsKeyConfig::mMainInit() {
    mEditing = 0;
    mKeyArmed = 0;
}

void clsKeyConfig::mMainUpdate() {
    if (mKeyboardPage) mKeyboardUpdate();
    else mPadUpdate();
    if (mEditing) return;
    if (Pressed(10) || Pressed(13)) {
        gDisableInputThisFrame();
        mKeyboardPage ^= 1;
        gPlaySe(9);
    }
}

void clsKeyConfig::mKeyboardUpdate() {
    if (!g_ConfigManager) return;
    if (mEditing) {
        const uint64_t key = KeyDownThisFrame();
        if (!mKeyArmed) {
            if (key == 0) mKeyArmed = 1;
            return;
        }
        if (key == 0) return;
        gDisableInputThisFrame();
        gPlaySe(gKeyConfigBindKey(gKeyConfigKeyboardButton(mKeyboardCursor), key));
        mEditing = 0;
        mKeyArmed = 0;
        return;
    }
    if (Pressed(3) && mKeyboardCursor > 0) {
        --mKeyboardCursor;
        gPlaySe(2);
    } else if (Pressed(1) && mKeyboardCursor < kKeyboardRowCount - 1) {
        ++mKeyboardCursor;
        gPlaySe(2);
    } else if (Pressed(g_DecideButton)) {
        gDisableInputThisFrame();
        gPlaySe(1);
        if (mKeyboardCursor == 0) {
            // The preset menu is not drawn yet: decide steps to the next preset.
            gKeyConfigApplyPreset((gKeyConfigCurrentPreset() + 1) % 3);
        } else {
            mEditing = 1;
            mKeyArmed = 0;
        }
    } else if (Pressed(g_CancelButton)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        mRequestPhase(2, kPhaseForward);
    }
}

void clsKeyConfig::mPadUpdate() {
    if (!mEditing) {
        if (Pressed(3) || Pressed(1)) {
            mPosition = (mPosition + (Pressed(1) ? 1 : kRegistrationSteps - 1)) % kRegistrationSteps;
            gPlaySe(2);
        } else if (Pressed(g_DecideButton)) {
            gDisableInputThisFrame();
            mEditing = 1;
            gPlaySe(1);
        } else if (Pressed(g_CancelButton)) {
            gDisableInputThisFrame();
            gPlaySe(3);
            mRequestPhase(2, kPhaseForward);
        }
        return;
    }
    if (Pressed(3) && mPadCursor > 0) {
        --mPadCursor;
        gPlaySe(2);
    } else if (Pressed(1) && mPadCursor < kPadRowCount - 1) {
        ++mPadCursor;
        gPlaySe(2);
    } else if (Pressed(g_DecideButton)) {
        gDisableInputThisFrame();
        gKeyConfigAssignPad(mPadCursor, mPosition);
        gPlaySe(1);
    } else if (Pressed(g_CancelButton)) {
        gDisableInputThisFrame();
        mEditing = 0;
        gPlaySe(3);
    }
}

void clsKeyConfig::mRegistrationInit() {
    mFlags |= kTaskWaitPrepare;
    mReleaseWait = 0;
}

bool clsKeyConfig::mRegistrationPrepare() {
    mRegistration.mBegin();
    return true;
}

void clsKeyConfig::mRegistrationUpdate() {
    if (mRegistration.mIsDone()) {
        // The closing dialog is not drawn yet: decide keeps, button 9 asks again.
        if (Pressed(g_DecideButton)) {
            gPlaySe(1);
            mRequestPhase(2, kPhaseForward);
        } else if (Pressed(9)) {
            gPlaySe(1);
            mRegistration.mRestart();
        }
        return;
    }
    if (gIsButtonKeyTriggered(g_CancelButton, 0)) {
        gStopAllSe();
        gPlaySe(3);
        mRegistration.mCancel();
        mRequestPhase(2, kPhaseForward);
        return;
    }
    if (mReleaseWait) {
        if (!AnyPadBitDown()) mReleaseWait = 0;
        return;
    }
    if (gIsButtonKeyTriggered(9, 0)) {
        mRegistration.mSkip();
        return;
    }
    for (int32_t bit = 0; bit < 30; ++bit) {
        if (bit >= 12 && bit <= 15) continue;
        if (!gIsPadBitPressed(0, bit)) continue;
        const int32_t sound = mRegistration.mCapture(bit);
        if (sound) gPlaySe(sound);
        if (sound == kKeyConfigSeAccept) mReleaseWait = 1;
        break;
    }
}

void clsKeyConfig::mFinishUpdate() { mStatus = 2; }

void gOpenKeyConfig(int32_t mode) {
    ZANT_ASSERT(!g_KeyConfig);
    if (g_KeyConfig) return;
    g_KeyConfig = new clsKeyConfig();
    g_KeyConfig->mReset();
    g_KeyConfig->mStatus = 0;
    if (mode == 1) {
        g_KeyConfig->mKeyboardPage = (g_ConfigManager && g_ConfigManager->mIsPadInUse) ? 0 : 1;
        g_KeyConfig->mRequestPhase(0, kPhaseReset);
    } else if (mode == 0) {
        g_KeyConfig->mRequestPhase(1, kPhaseReset);
    } else {
        ZANT_ASSERT(false);
        g_KeyConfig->mStatus = 2;
    }
}

int32_t gStepKeyConfig() {
    if (!g_KeyConfig) return 2;
    g_KeyConfig->mStep();
    return g_KeyConfig->mStatus;
}

void gDrawKeyConfig() {
    if (g_KeyConfig) g_KeyConfig->mDrawStep();
}

void gCloseKeyConfig() {
    if (!g_KeyConfig) return;
    g_KeyConfig->mRelease();
    delete g_KeyConfig;
    g_KeyConfig = nullptr;
}
