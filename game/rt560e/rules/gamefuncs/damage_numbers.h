#pragma once
// The small presentations the rules drive on the map: the bouncing numbers
// over a unit, the full-screen flash and the help display mode. The rules
// here fill and step them; the drawing lies above this layer
// (system/damage_number_draw.h), which installs itself through the hooks
// below. Main thread.
//
// Popup code: style = code % 100 (99 shows nothing), colour class =
// (code % 10000) / 100, flags = code / 10000 (bit 0: digits start from the
// left, bit 1: no sideways drift).

#include <cstdint>

inline constexpr int32_t kPopupDigitCapacity = 20;
inline constexpr int32_t kPopupLifetime = 150;
inline constexpr int32_t kPopupFadeFrames = 32;
// Digit codes beside 0-9.
inline constexpr int32_t kPopupCodeSeparator = 10;
inline constexpr int32_t kPopupCodeOverflow = 30;
inline constexpr int32_t kPopupCodeHidden = 99;

struct stcPopupDigit {
    int32_t mOrder;  // frames before the digit starts to move
    float mOffsetX, mOffsetY;
    float mVelocityX, mVelocityY;
    float mAccelY;
    int32_t mBounces;
    float mDrawOffset;  // how far above the position the row rests
};

// One number popup: codes are kept least significant first and drawn from
// the last to the first, left to right.
struct stcDamagePopup {
    float mPosition[4];
    const void* mTarget;
    uint64_t mValue;  // |value|
    uint8_t mWasMinimum;  // the value was the most negative 64-bit number
    uint8_t mOverflow;
    uint8_t mSeparator;
    int32_t mCount;
    int32_t mCodes[kPopupDigitCapacity];
    int32_t mStyle;
    int32_t mColourClass;
    int32_t mLifetime;
    int32_t mFade;
    int32_t mDelay;
    stcPopupDigit mDigits[kPopupDigitCapacity];
    void* mTask;  // what the drawing side registered for it
};

// The live popups.
extern int32_t g_DamagePopupCount;

// What the drawing side gives the popups: the text language kind (1 when
// none is installed) and the start of a popup's per-frame task, false when
// no task could be had. Without a start no popup is ever shown.
struct stcDamagePopupHooks {
    uint32_t (*mLanguageKind)();
    bool (*mStart)(stcDamagePopup* popup);
};
void gSetDamagePopupHooks(const stcDamagePopupHooks* hooks);

// Starts one popup of the value at the world position (x, y, z, w) after
// `delay` frames: a record from the engine heap handed to the drawing side.
void gPopDamageNumber(int32_t code, int64_t value, const float position[4], int32_t delay, const void* target);
// Fills a popup as gPopDamageNumber does, for the language kind given.
void gFillDamagePopup(stcDamagePopup* popup, int32_t code, int64_t value, const float position[4], int32_t delay,
                      const void* target, uint32_t languageKind);

enum class PopupStep : uint8_t {
    kEnded,      // gone before drawing this frame
    kWaiting,    // still in its start delay: nothing drawn
    kShown,      // drawn this frame
    kLastFrame,  // drawn this frame, then gone
};
// One frame of a popup advanced by s frames (0 while paused): the start
// delay, the fade of long numbers and labels, the digits' flight and bounce
// and the lifetime.
PopupStep gStepDamagePopup(stcDamagePopup* popup, int32_t s);
// Frees a popup whose task ended.
void gEndDamagePopup(stcDamagePopup* popup);

// n parts of an amount into a shared table (gGetSplitAmounts): mode 0 equal
// (the remainder to the first), 1 rising, 2 falling, 3 and 4 the first m
// scaled by p / 10, 5 random; n is held to 1..64.
inline constexpr int32_t kSplitCapacity = 64;
void gSplitAmount(int64_t amount, int32_t n, int32_t mode, int32_t m, int32_t percent);
const int64_t* gGetSplitAmounts();

// ---- the full-screen flash
struct stcScreenFlash {
    uint8_t mActive;
    int32_t mIntensity;  // grey alpha when 0 or more, else the colour's alpha -intensity
    int32_t mStep;
    int32_t mFramesLeft;
    int32_t mTarget;
    int32_t mColour[3];
};
extern stcScreenFlash g_ScreenFlash;
void gStopScreenFlash();
// One frame of the flash; true when a quad is to be drawn.
bool gAdvanceScreenFlash(bool paused);

// ---- the help display mode (0-4)
extern int32_t g_HelpMode;
void gCycleHelpMode(int32_t delta);
int32_t gStepHelpMode();
