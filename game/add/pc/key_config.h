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
    // The pad animation's motion that leads from a step to the next (0 after
    // the last step).
    static int32_t mMotionAfterStep(int32_t step);
    void mCancel();
    // The "again" choice of the closing dialog.
    void mRestart();

    int32_t mStep = 10;
    int32_t mCaptured[24] = {};
    uint8_t mMarkers[12] = {};
    int32_t mBackup[24] = {};
    bool mDone = false;
    // The motion the last advance asked the pad animation for (0: none).
    int32_t mLastMotion = 0;

private:
    void mAdvance();
};

class clsAnimPlayManager;

// The pad animation shown during registration (animation 9800 of
// "anm09800.lzs" in the main archive). Without the file or a free play
// manager it shows nothing and keeps only the motion asked for.
class clsKeyConfigPadAnimation {
public:
    ~clsKeyConfigPadAnimation() { mReset(); }
    // Reads the file into the key configuration's file-table slot; false when
    // the main archive or the file is missing.
    bool mLoad();
    // Animation 9800 on a play manager, shown, play mode 7, scale 1 x 1,
    // motion 30, at depth 20 moved by (-160, -82).
    void mStart();
    void mPlayMotion(int32_t motion);
    void mReset();

    clsAnimPlayManager* mManager = nullptr;
    int32_t mMotion = 0;
    bool mShown = false;
};

// The screen itself, run by the options screen: gOpenKeyConfig(1) opens the
// keyboard or pad page, gOpenKeyConfig(0) the pad registration at once;
// gStepKeyConfig answers 2 once the screen has finished. Keys, pads and the
// PC mouse drive it; gDrawKeyConfig draws it on the 960 x 544 screen.

class clsKeyConfig : public clsTaskBase {
public:
    void mDraw() override;
    void mDrawOver() override;
    void mPhase(int32_t event) override;

    void mMainInit();
    bool mMainPrepare();
    void mMainLeave();
    void mMainUpdate();
    void mMainDraw();
    void mHelpUpdate();
    void mResetDialogUpdate();
    void mBottomMenuUpdate();
    void mKeyboardUpdate();
    void mPresetMenuUpdate();
    void mKeyCaptureUpdate();
    void mPadUpdate();
    void mRegistrationInit();
    bool mRegistrationPrepare();
    void mRegistrationLeave();
    void mRegistrationUpdate();
    void mRegistrationDialogUpdate();
    void mRegistrationDraw();
    void mFinishUpdate();

    void mDrawKeyboardPage();
    void mDrawPadPage();
    void mDrawHelpViewer();
    void mDrawResetDialog();
    void mDrawBottomMenu();
    void mDrawScrollArrows(int32_t x, int32_t y, int32_t height, int32_t top, int32_t maxTop);

    // The row of the keyboard page and of the pad list under the cursor.
    int32_t mKeyboardRow() const { return mKeyboardTop + mKeyboardCursor; }
    int32_t mPadRow() const { return mPadTop + mPadCursor; }
    void mOpenRegistrationDialog();

    clsKeyConfigPadAnimation mPadAnimation;
    int32_t mStatus = 0;
    uint8_t mKeyboardPage = 1;
    int32_t mHelpPage = 0;
    int32_t mKeyboardCursor = 0;
    int32_t mKeyboardTop = 0;
    int32_t mPadCursor = 0;
    int32_t mPadTop = 0;
    int32_t mPresetCursor = 0;
    int32_t mDialogCursor = 0;
    uint8_t mKeyArmed = 0;
    uint8_t mResetDialogOpen = 0;
    uint8_t mHelpOpen = 0;
    char mPresetNames[3][128] = {};
    uint8_t mPresetMenuOpen = 0;
    uint8_t mRegistrationDialogOpen = 0;
    int32_t mPosition = 0;
    uint8_t mEditing = 0;
    uint8_t mReleaseWait = 0;
    clsPadRegistration mRegistration;

    static const stcPhaseRecord<clsKeyConfig> kPhases[3];
};

// The label positions of the 12 picture positions of the pad page, as the
// last draw of that page placed them.
struct stcKeyConfigLabel {
    int32_t mX, mY;
};
extern stcKeyConfigLabel g_KeyConfigLabels[kRegistrationSteps];

// The screen captions belong to the facility screens: they install their
// drawer (kind 24 the key configuration, 25 the pad registration); none
// draws no caption.
using KeyConfigCaptionDrawer = void (*)(int32_t kind, uint32_t depth, int32_t layer);
void gSetKeyConfigCaptionDrawer(KeyConfigCaptionDrawer drawer);

// Texture numbers of the screen's pictures in the resource registry.
inline constexpr int32_t kKeyConfigBackgroundTexture = 33;
inline constexpr int32_t kKeyConfigSymbolTexture = 43;
inline constexpr int32_t kKeyConfigHelpTexture = 44;  // pages 0-2: 44-46
inline constexpr int32_t kKeyConfigPadTexture = 47;
inline constexpr int32_t kKeyConfigRegistrationTexture = 48;

extern clsKeyConfig* g_KeyConfig;
void gOpenKeyConfig(int32_t mode);
int32_t gStepKeyConfig();
void gDrawKeyConfig();
void gCloseKeyConfig();
