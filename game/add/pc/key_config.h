#pragma once
// The key configuration screen's rules over the bindings of g_ConfigManager:
// binding a key to a row's game button, the movement presets, the reset of
// a page, moving a game button to a pad slot and the pad registration that
// teaches the game a generic pad's buttons. Each rule answers the sound
// effect the screen plays: 1 accepted, 4 refused. Main thread.

#include <cstdint>

#include "game/add/task/taskbase.h"

inline constexpr int32_t kKeyConfigSeAccept = 1;
inline constexpr int32_t kKeyConfigSeRefuse = 4;
inline constexpr int32_t kKeyboardRowCount = 13;
inline constexpr int32_t kPadRowCount = 10;
inline constexpr int32_t kRegistrationSteps = 12;

// The game button of a keyboard row (row 0 is the movement preset: 0) and
// of a pad list row.
int32_t gKeyConfigKeyboardButton(int32_t row);
int32_t gKeyConfigPadButton(int32_t row);
// The pad slot a picture position or registration step stands for.
int32_t gKeyConfigPositionSlot(int32_t position);
bool gIsUnbindableKey(uint64_t scanCode);

// Binds key k as key 1 of button b: the same key is accepted unchanged, a
// movement key or an unbindable key is refused; otherwise k leaves every
// key 2, k and b's old key exchange places among all key 1 bindings, and b
// takes k.
int32_t gKeyConfigBindKey(int32_t button, uint64_t key);
// Movement preset 0 (WASD), 1 (arrows) or 2 (numpad); a button 4-28 that
// held a preset key as key 1 takes the movement button's old key.
void gKeyConfigApplyPreset(int32_t preset);
// The preset whose first key is button 0's key 1.
int32_t gKeyConfigCurrentPreset();
// Keyboard page: every key 1 to its default (key 2 stays). Pad page: every
// pad slot to its default.
void gKeyConfigResetKeyboard();
void gKeyConfigResetPad();
// The pad list row's button takes the remap value of the position's slot;
// the first button that held it takes the row button's former slot.
void gKeyConfigAssignPad(int32_t padRow, int32_t position);

// The registration sequence: one physical pad bit per step in the order
// 0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 5, 4 of the slots; a bit taken twice is
// refused; a skipped slot gets -1. Ends by writing the captured bits as the
// remap of slots 0-11; cancelling restores the remap as it was.
class clsPadRegistration {
public:
    // Backs the 24 remap values up and starts at the first step.
    void mBegin();
    // A pad bit went down (0-29 apart from the direction pad 12-15).
    int32_t mCapture(int32_t padBit);
    void mSkip();
    bool mIsDone() const { return mDone; }
    // The step's slot (-1 once done).
    int32_t mCurrentSlot() const;
    // The marker of the registration picture set for a slot.
    static int32_t mMarkerOfSlot(int32_t slot);
    void mCancel();
    // The "again" choice of the closing dialog.
    void mRestart();

    int32_t mStep = 10;
    int32_t mCaptured[24] = {};
    uint8_t mMarkers[12] = {};
    int32_t mBackup[24] = {};
    bool mDone = false;

private:
    void mAdvance();
};

// The screen itself, run by the options screen: gOpenKeyConfig(1) opens the
// keyboard or pad page, gOpenKeyConfig(0) the pad registration at once;
// gStepKeyConfig answers 2 once the screen has finished. Its pictures are
// not drawn yet: the pages work by keys and pad.

class clsKeyConfig : public clsTaskBase {
public:
    void mPhase(int32_t event) override;

    void mMainInit();
    void mMainUpdate();
    void mKeyboardUpdate();
    void mPadUpdate();
    void mRegistrationInit();
    bool mRegistrationPrepare();
    void mRegistrationUpdate();
    void mFinishUpdate();

    int32_t mStatus = 0;
    uint8_t mKeyboardPage = 1;
    int32_t mKeyboardCursor = 0;
    int32_t mPadCursor = 0;
    int32_t mPosition = 0;
    uint8_t mEditing = 0;
    uint8_t mKeyArmed = 0;
    uint8_t mReleaseWait = 0;
    clsPadRegistration mRegistration;

    static const stcPhaseRecord<clsKeyConfig> kPhases[3];
};

extern clsKeyConfig* g_KeyConfig;
void gOpenKeyConfig(int32_t mode);
int32_t gStepKeyConfig();
void gDrawKeyConfig();
void gCloseKeyConfig();
