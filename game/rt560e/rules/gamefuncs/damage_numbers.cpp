/*
 * Builds and animates floating damage numbers, divides an amount into shares, and runs a screen
 * flash and a five-value help mode. gPopDamageNumber allocates a popup, has gFillDamagePopup lay
 * out its codes and starting motion, and offers it to the mStart hook. An accepted popup is
 * advanced by gStepDamagePopup and freed by gEndDamagePopup. The shares live in one global array,
 * so each split replaces the one before.
 */
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"

#include <cstdlib>
#include <cstring>

#include "game/wrap/tisk/common/tov_memory.h"

int32_t g_DamagePopupCount = 0;
stcScreenFlash g_ScreenFlash = {};
int32_t g_HelpMode = 0;

namespace {

stcDamagePopupHooks g_Hooks = {};
int64_t g_SplitAmounts[kSplitCapacity];

// Styles whose codes are labels rather than the value's digits.
bool IsLabelStyle(int32_t style) {
    return style == 2 || (style >= 5 && style <= 9) || style == 11;
}

// A negative second leaves a single code. Codes past the new count keep their old digits, so read
// only up to mCount.
void SetLabel(stcDamagePopup* popup, int32_t first, int32_t second) {
    popup->mCodes[0] = first;
    popup->mCount = 1;
    if (second >= 0) {
        popup->mCodes[1] = second;
        popup->mCount = 2;
    }
}

}  // namespace

void gSetDamagePopupHooks(const stcDamagePopupHooks* hooks) { g_Hooks = hooks ? *hooks : stcDamagePopupHooks{}; }

void gFillDamagePopup(stcDamagePopup* popup, int32_t code, int64_t value, const float position[4], int32_t delay,
                      const void* target, uint32_t languageKind) {
    std::memset(popup, 0, sizeof *popup);
    // The code packs its parts as decimal fields: 10300 gives style 0, d 3 and flags 1, which sets
    // fromLeft.
    const int32_t style = code % 100;
    const int32_t d = (code % 10000) / 100;
    const int32_t flags = code / 10000;
    const bool fromLeft = (flags & 1) != 0;
    const bool noDrift = (flags & 2) != 0;

    // The most negative value has no positive twin in 64 bits: its
    // magnitude is taken unsigned.
    popup->mWasMinimum = value == INT64_MIN ? 1 : 0;
    popup->mValue = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (position != nullptr) std::memcpy(popup->mPosition, position, sizeof popup->mPosition);
    popup->mTarget = target;
    popup->mDelay = delay;
    popup->mStyle = style;
    popup->mColourClass = d;
    popup->mLifetime = kPopupLifetime;
    popup->mFade = kPopupFadeFrames;

    // Digits go in lowest first, 1234 becoming 4, 3, 2, 1; the do-while gives a value of 0 its one
    // digit.
    uint64_t rest = popup->mValue;
    do {
        popup->mCodes[popup->mCount++] = static_cast<int32_t>(rest % 10);
        rest /= 10;
    } while (rest != 0 && popup->mCount < kPopupDigitCapacity);
    const bool narrow = languageKind == 0 || languageKind == 2;
    const int32_t limit = narrow ? 5 : 7;
    const int32_t separatorAt = narrow ? 2 : 3;
    if (popup->mCount >= 9) {
        for (int32_t i = 0; i < limit; ++i) popup->mCodes[i] = kPopupCodeHidden;
        popup->mCodes[limit] = kPopupCodeOverflow;
        popup->mCount = limit + 1;
        popup->mOverflow = 1;
    } else if (popup->mCount > 5) {
        popup->mCodes[separatorAt] = kPopupCodeSeparator;
        popup->mSeparator = 1;
    }

    // Labels use only the low byte of the magnitude: style 5 with value 3 or -3 gives codes 17 and
    // 22.
    const int32_t low = static_cast<int32_t>(popup->mValue & 0xff);
    switch (style) {
        case 2: SetLabel(popup, 11, -1); break;
        case 5: SetLabel(popup, 17, low + 19), popup->mFade = 36; break;
        case 6: SetLabel(popup, 18, low + 19), popup->mFade = 56; break;
        case 7: SetLabel(popup, low + 18, -1); break;
        case 8: SetLabel(popup, 17, low + 31), popup->mFade = 36; break;
        case 9: SetLabel(popup, 18, low + 31), popup->mFade = 56; break;
        case 11: SetLabel(popup, 37, -1); break;
        default: break;
    }
    if (IsLabelStyle(style)) popup->mOverflow = popup->mSeparator = 0;

    // Only style 0 keeps the colour class; the motion below goes on reading d.
    if (style != 0) popup->mColourClass = 0;
    float drift = 0.0f;
    if (d >= 1 && !noDrift) {
        drift = static_cast<float>(d > 5 ? 7 * d : 6 * d);
        if (!fromLeft) drift = -drift;
    }

    for (int32_t i = 0; i < popup->mCount; ++i) {
        stcPopupDigit& digit = popup->mDigits[i];
        digit.mOffsetY = -60.0f;
        digit.mDrawOffset = 50.0f;
        digit.mAccelY = 7.0f;
        digit.mVelocityY = style == 2 ? -37.0f : (style == 6 || style == 9) ? -50.0f : -25.0f;
        // The order is a wait that gStepDamagePopup counts down. Index 0 is the lowest digit, so
        // with four codes fromLeft starts index 3 at once and makes index 0 wait 3.
        digit.mOrder = fromLeft ? popup->mCount - 1 - i : i;
        switch (style) {
            case 0:
            case 10:
                digit.mVelocityY = d < 1 ? -40.0f : static_cast<float>(-15 * d - 40);
                digit.mVelocityX = drift;
                if (d <= 5) digit.mOrder = 0;
                break;
            case 1:
            case 4: digit.mOrder = 0, digit.mAccelY = 0.0f, digit.mVelocityY = -2.0f; break;
            case 5: digit.mOrder = 0, digit.mAccelY = 0.0f, digit.mVelocityY = -1.0f; break;
            case 7: digit.mOrder = 0, digit.mVelocityY = -10.0f, digit.mAccelY = 0.0f; break;
            case 8: digit.mOrder = 0, digit.mVelocityY = -1.0f, digit.mAccelY = 0.0f; break;
            case 6:
            case 9: digit.mOrder = 0; break;
            default: break;
        }
    }
}

void gPopDamageNumber(int32_t code, int64_t value, const float position[4], int32_t delay, const void* target) {
    if (code % 100 == kPopupCodeHidden) return;
    auto* popup = static_cast<stcDamagePopup*>(tovMemAlloc(sizeof(stcDamagePopup), 16, __FILE__, __LINE__));
    if (popup == nullptr) return;
    const uint32_t kind = g_Hooks.mLanguageKind != nullptr ? g_Hooks.mLanguageKind() : 1;
    gFillDamagePopup(popup, code, value, position, delay, target, kind);
    // A hook that returns false must not free the popup, since that happens here; after true it
    // lives until gEndDamagePopup.
    if (g_Hooks.mStart == nullptr || !g_Hooks.mStart(popup)) {
        tovMemFree(popup);
        return;
    }
    ++g_DamagePopupCount;
}

PopupStep gStepDamagePopup(stcDamagePopup* popup, int32_t s) {
    if (popup->mDelay >= 1) {
        popup->mDelay -= s;
        return PopupStep::kWaiting;
    }
    const int32_t style = popup->mStyle;
    const bool labelFades = style == 1 || (style >= 4 && style <= 9);
    // More than two codes fade from the first shown step, the listed styles once less than 240 of
    // the lifetime remains; other popups end by lifetime alone.
    if (popup->mCount > 2 || (labelFades && popup->mLifetime < 240)) {
        popup->mFade -= s;
        if (popup->mFade <= 0) return PopupStep::kEnded;
    }
    for (int32_t i = 0; i < popup->mCount; ++i) {
        stcPopupDigit& digit = popup->mDigits[i];
        if (digit.mOrder > 0) {
            digit.mOrder -= s;
            continue;
        }
        // s scales the timers but not the motion: a positive s moves a digit by one step whatever
        // its size, and zero or less holds it still.
        if (s <= 0) continue;
        digit.mOffsetX += digit.mVelocityX;
        digit.mOffsetY += digit.mVelocityY;
        digit.mVelocityY += digit.mAccelY;
        // Offsets stay negative until the digit lands. From -60 with velocity -25 and acceleration
        // 7, the tenth step reaches 5, which is set to 0, and the velocity, by then 45, turns to
        // -45.
        if (digit.mOffsetY > 0.0f) {
            digit.mBounces += 1;
            digit.mOffsetY = 0.0f;
            digit.mVelocityY = -digit.mVelocityY;
        }
    }
    popup->mLifetime -= s;
    return popup->mLifetime <= 0 ? PopupStep::kLastFrame : PopupStep::kShown;
}

void gEndDamagePopup(stcDamagePopup* popup) {
    if (popup == nullptr) return;
    tovMemFree(popup);
    if (g_DamagePopupCount > 0) --g_DamagePopupCount;
}

void gSplitAmount(int64_t amount, int32_t n, int32_t mode, int32_t m, int32_t percent) {
    n = n < 1 ? 1 : n > kSplitCapacity ? kSplitCapacity : n;
    m = m < 0 ? 0 : m > n ? n : m;
    std::memset(g_SplitAmounts, 0, sizeof g_SplitAmounts);
    if (n == 1) {
        g_SplitAmounts[0] = amount;
        return;
    }
    const int64_t share = amount / n;
    auto shareRest = [&](int64_t given) {
        if (m >= n) return;
        const int64_t each = (amount - given) / (n - m);
        for (int32_t k = m; k < n; ++k) g_SplitAmounts[k] = each;
    };
    switch (mode) {
        case 0:
            for (int32_t k = 0; k < n; ++k) g_SplitAmounts[k] = share;
            // The first share takes the remainder of the division: 10 over 3 gives 4, 3, 3.
            g_SplitAmounts[0] += amount - share * n;
            break;
        case 1:
            // Rising shares: 100 over 4 gives 10, 20, 30, 40. The divisions truncate before the
            // doubling, so 10 over 3 gives 0, 2, 4.
            for (int32_t k = 0; k < n; ++k) g_SplitAmounts[k] = amount * (k + 1) / n / (n + 1) * 2;
            break;
        case 2:
            for (int32_t k = 0; k < n; ++k) g_SplitAmounts[k] = amount * (n - k) / n / (n + 1) * 2;
            break;
        case 3:
        case 4: {
            // A percent below 10 would divide by zero in mode 4: it counts as 10.
            const int64_t tenths = percent / 10 > 0 ? percent / 10 : 1;
            // For 100 over 4 with m 1 and percent 20 the even share is 25: mode 3 gives 50, then
            // 16 each; mode 4 gives 12, then 29 each.
            const int64_t first = mode == 3 ? share * percent / 10 : share / tenths;
            for (int32_t k = 0; k < m; ++k) g_SplitAmounts[k] = first;
            shareRest(first * m);
            break;
        }
        case 5: {
            int64_t left = amount;
            for (int32_t k = 0; k + 1 < n; ++k) {
                // Drawing from 0 to left keeps the rest from going negative, and the last entry
                // takes what remains, so the sum is exact. A negative amount goes whole to the
                // last entry.
                const int64_t part = left > 0 ? static_cast<int64_t>(std::rand()) % (left + 1) : 0;
                g_SplitAmounts[k] = part;
                left -= part;
            }
            g_SplitAmounts[n - 1] = left;
            break;
        }
        default: break;
    }
}

const int64_t* gGetSplitAmounts() { return g_SplitAmounts; }

void gStopScreenFlash() { g_ScreenFlash = {}; }

bool gAdvanceScreenFlash(bool paused) {
    stcScreenFlash& flash = g_ScreenFlash;
    if (!flash.mActive) return false;
    if (paused) return true;
    if (flash.mFramesLeft > 0) {
        flash.mIntensity += flash.mStep;
        flash.mFramesLeft -= 1;
    }
    // The steps need not hit the target, so the end sets it: from 0 by 33 over 3 frames to 100
    // gives 33, 66, 100. A target other than 0 leaves the flash active at that intensity.
    if (flash.mFramesLeft <= 0) {
        flash.mFramesLeft = 0;
        flash.mIntensity = flash.mTarget;
        if (flash.mTarget == 0) {
            flash.mActive = 0;
            return false;
        }
    }
    return true;
}

void gCycleHelpMode(int32_t delta) {
    // Overshoot lands on the opposite end, not round by modulo: 3 plus 3 gives 0, and 0 minus 2
    // gives 4.
    int32_t mode = g_HelpMode + delta;
    if (mode >= 5) mode = 0;
    if (mode < 0) mode = 4;
    g_HelpMode = mode;
}

int32_t gStepHelpMode() {
    g_HelpMode = g_HelpMode + 1 > 4 ? 0 : g_HelpMode + 1;
    return g_HelpMode;
}
