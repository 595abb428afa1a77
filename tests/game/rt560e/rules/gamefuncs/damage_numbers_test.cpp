/*
 * Pins the popup that shows a damage number, from filling it to its last frame, and checks three
 * small neighbours: the help mode, the screen flash and the splitting of an amount. A popup is
 * filled from a code, a value, a position and a delay, and then stepped once a frame until the
 * step reports its last frame. gPopDamageNumber is checked apart, because it goes through hooks
 * that supply the language kind and accept or refuse the popup. Several of these keep global state
 * between calls, so the order of calls matters.
 */
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Takes the first mCount codes, so whatever lies in mCodes past the count does not enter a
// comparison.
std::vector<int32_t> Codes(const stcDamagePopup& popup) {
    return std::vector<int32_t>(popup.mCodes, popup.mCodes + popup.mCount);
}

stcDamagePopup Filled(int32_t code, int64_t value, uint32_t languageKind = 0, int32_t delay = 0) {
    const float position[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    stcDamagePopup popup;
    gFillDamagePopup(&popup, code, value, position, delay, nullptr, languageKind);
    return popup;
}

// Codes run from the least significant digit. The separator takes the slot of a digit instead of
// adding one: 123456 in kind 0 gives 6, 5, 10, 3, 2, 1, where 10 stands in the place of the 4 and
// the count stays six. In kinds 1 and 3 it stands one slot further on. An overflowing number
// becomes a run of 99 closed by 30, five of them in kind 0 and seven in kind 1. For the label of
// style 5 the value 0x103 counts as 3, its low byte.
TEST(DamagePopupCodes, DigitsSeparatorAndOverflow) {
    const struct {
        const char* name;
        int32_t code;
        int64_t value;
        uint32_t kind;
        std::vector<int32_t> codes;
    } cases[] = {
        {"zero is one digit", 0, 0, 0, {0}},
        {"least significant first", 0, 1234, 0, {4, 3, 2, 1}},
        {"a negative value shows its size", 1, -507, 1, {7, 0, 5}},
        {"five digits need no separator", 0, 12345, 0, {5, 4, 3, 2, 1}},
        {"six digits, kind 0: the third from the right", 0, 123456, 0, {6, 5, 10, 3, 2, 1}},
        {"six digits, kind 2 as kind 0", 0, 123456, 2, {6, 5, 10, 3, 2, 1}},
        {"six digits, kind 1: the fourth", 0, 123456, 1, {6, 5, 4, 10, 2, 1}},
        {"eight digits, kind 3", 0, 12345678, 3, {8, 7, 6, 10, 4, 3, 2, 1}},
        {"nine digits overflow in kind 0", 0, 123456789, 0, {99, 99, 99, 99, 99, 30}},
        {"nine digits overflow in kind 1", 0, 123456789, 1, {99, 99, 99, 99, 99, 99, 99, 30}},
        {"code 2 shows one symbol whatever the value", 2, 987654321, 0, {11}},
        {"style 5 labels the value's low byte", 5, 0x103, 0, {17, 22}},
        {"style 6", 6, 4, 0, {18, 23}},
        {"style 7", 7, 9, 0, {27}},
        {"style 8", 8, 2, 0, {17, 33}},
        {"style 9", 9, 0, 0, {18, 31}},
        {"style 11", 11, 5, 0, {37}},
    };
    for (const auto& c : cases) {
        const stcDamagePopup popup = Filled(c.code, c.value, c.kind);
        EXPECT_EQ(Codes(popup), c.codes) << c.name;
        // The style is the code's last two decimal digits. The codes in this table are below 100,
        // so here it equals the code; the timer cases below use larger ones.
        EXPECT_EQ(popup.mStyle, c.code % 100) << c.name;
    }
    const stcDamagePopup over = Filled(0, 123456789);
    EXPECT_EQ(over.mOverflow, 1);
    EXPECT_EQ(Filled(0, 123456).mSeparator, 1);
    EXPECT_EQ(Filled(2, 123456).mSeparator, 0) << "a label has no separator";
}

// The size of INT64_MIN, 2^63, does not fit an int64, so the popup holds it unsigned and records
// the special case in mWasMinimum. INT64_MAX has as many digits but leaves that flag at 0.
TEST(DamagePopupCodes, TheMostNegativeValueKeepsItsSize) {
    const stcDamagePopup popup = Filled(0, INT64_MIN);
    EXPECT_EQ(popup.mWasMinimum, 1);
    EXPECT_EQ(popup.mValue, uint64_t(1) << 63);
    EXPECT_EQ(popup.mOverflow, 1);
    EXPECT_EQ(Filled(0, INT64_MAX).mWasMinimum, 0);
}

// The hundreds digit gives the colour class only when the style is 0: 700 has style 0 and class 7,
// while 701 and 10702 have styles 1 and 2 and get class 0. The fade time depends on the style, 36
// for 5 and 8, 56 for 6 and 9, and 32 for the others listed.
TEST(DamagePopupCodes, TimersAndColourClass) {
    const struct {
        int32_t code;
        int32_t fade, colourClass;
    } cases[] = {{0, 32, 0}, {700, 32, 7}, {701, 32, 0}, {5, 36, 0}, {6, 56, 0}, {8, 36, 0}, {9, 56, 0}, {10702, 32, 0}};
    for (const auto& c : cases) {
        const stcDamagePopup popup = Filled(c.code, 42);
        EXPECT_EQ(popup.mFade, c.fade) << c.code;
        EXPECT_EQ(popup.mColourClass, c.colourClass) << c.code;
        EXPECT_EQ(popup.mLifetime, 150) << c.code;
    }
}

// In a code such as 10700 the last two digits are the style, the 7 is the class and the leading 1
// is the direction. Direction 0 drifts left, 1 mirrors the drift and reverses the order, and 2
// drops the sideways speed but keeps the upward one.
TEST(DamagePopupCodes, FlightOfTheDigits) {
    const struct {
        const char* name;
        int32_t code;
        float vx, vy, accel;
        std::vector<int32_t> orders;
    } cases[] = {
        {"plain damage: together, straight up", 0, 0, -40, 7, {0, 0, 0}},
        {"class 3 drifts left", 300, -18, -85, 7, {0, 0, 0}},
        {"class 7 drifts harder and staggers", 700, -49, -145, 7, {0, 1, 2}},
        {"from the left: drift right, order reversed", 10700, 49, -145, 7, {2, 1, 0}},
        {"no drift", 20700, 0, -145, 7, {0, 1, 2}},
        {"heal", 1, 0, -2, 0, {0, 0, 0}},
        {"style 3 staggers", 3, 0, -25, 7, {0, 1, 2}},
        {"style 7 floats", 7, 0, -10, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const stcDamagePopup popup = Filled(c.code, c.code == 7 ? 1 : 123);
        // Has to stop the test on a mismatch, since the loop below indexes c.orders with the
        // popup's own count.
        ASSERT_EQ(popup.mCount, static_cast<int32_t>(c.orders.size()));
        for (int32_t i = 0; i < popup.mCount; ++i) {
            const stcPopupDigit& d = popup.mDigits[i];
            EXPECT_FLOAT_EQ(d.mVelocityX, c.vx);
            EXPECT_FLOAT_EQ(d.mVelocityY, c.vy);
            EXPECT_FLOAT_EQ(d.mAccelY, c.accel);
            EXPECT_FLOAT_EQ(d.mOffsetY, -60.0f);
            EXPECT_FLOAT_EQ(d.mDrawOffset, 50.0f);
            EXPECT_EQ(d.mOrder, c.orders[size_t(i)]) << i;
        }
    }
}

// The delay of 2 uses up two steps before the digit moves on the third. A step moves first and
// accelerates afterwards, so the offset takes the full -40 and the velocity then reads -40 + 7 =
// -33.
TEST(DamagePopupStep, DelayFlightBounceAndEnd) {
    stcDamagePopup popup = Filled(0, 7, 0, 2);
    EXPECT_EQ(gStepDamagePopup(&popup, 1), PopupStep::kWaiting);
    EXPECT_EQ(gStepDamagePopup(&popup, 1), PopupStep::kWaiting);
    // -60 - 40 = -100, then the velocity grows by 7 a frame until the digit
    // comes back through its rest line and bounces.
    EXPECT_EQ(gStepDamagePopup(&popup, 1), PopupStep::kShown);
    EXPECT_FLOAT_EQ(popup.mDigits[0].mOffsetY, -100.0f);
    EXPECT_FLOAT_EQ(popup.mDigits[0].mVelocityY, -33.0f);
    EXPECT_EQ(gStepDamagePopup(&popup, 0), PopupStep::kShown) << "paused";
    EXPECT_FLOAT_EQ(popup.mDigits[0].mOffsetY, -100.0f);
    int32_t frames = 1;
    // Negative offsets are above the rest line. The digit climbs to -195 on its sixth frame and
    // falls back to -34 on the thirteenth; the next move of 51 would carry it to 17, and it is put
    // at 0 instead. The limit of 100 frames keeps a digit that fails to bounce from hanging the
    // test.
    while (popup.mDigits[0].mBounces == 0 && frames < 100) {
        gStepDamagePopup(&popup, 1);
        ++frames;
    }
    EXPECT_EQ(popup.mDigits[0].mBounces, 1);
    EXPECT_FLOAT_EQ(popup.mDigits[0].mOffsetY, 0.0f);
    EXPECT_LT(popup.mDigits[0].mVelocityY, 0.0f) << "moving up again after the bounce";
    // One digit: the lifetime of 150 running frames ends it.
    while (popup.mLifetime > 1) ASSERT_EQ(gStepDamagePopup(&popup, 1), PopupStep::kShown);
    // The step taken with one frame of lifetime left is the one that reports the end.
    EXPECT_EQ(gStepDamagePopup(&popup, 1), PopupStep::kLastFrame);
}

// Two clocks can end a popup, the fade time and the lifetime of 150. The three digits of 123 end
// with the fade at 32, but the two digits of 12 run the whole lifetime. A heal fades even with one
// digit, and styles 5 and 6 end at their own fade times.
TEST(DamagePopupStep, LongNumbersAndLabelsFadeOut) {
    const struct {
        int32_t code;
        int64_t value;
        int32_t frames;  // the frame whose step ends it
    } cases[] = {{0, 123, 32}, {0, 12, 150}, {1, 5, 32}, {5, 1, 36}, {6, 1, 56}, {2, 0, 150}, {3, 99, 150}};
    for (const auto& c : cases) {
        stcDamagePopup popup = Filled(c.code, c.value);
        int32_t frame = 0;
        PopupStep step = PopupStep::kShown;
        // Any result other than kShown ends the loop, so the cases rely on the default delay of 0:
        // a waiting step would stop the count at once.
        while (step == PopupStep::kShown && frame < 400) {
            step = gStepDamagePopup(&popup, 1);
            ++frame;
        }
        EXPECT_EQ(frame, c.frames) << c.code << " " << c.value;
    }
}

// Stands in for the task system behind the hooks. The members are static so that the functions can
// go into the hook table without an object, which also means that the log and the switch carry
// over until a test resets them.
struct StartLog {
    static inline std::vector<stcDamagePopup*> started;
    static inline bool accept = true;
    static bool Start(stcDamagePopup* popup) {
        if (!accept) return false;
        started.push_back(popup);
        return true;
    }
    static uint32_t Kind() { return 0; }
};

TEST(DamagePopupStart, HiddenCodesAndRefusedTasksShowNothing) {
    const float position[4] = {0, 0, 0, 1};
    StartLog::started.clear();
    gSetDamagePopupHooks(nullptr);
    gPopDamageNumber(0, 5, position, 0, nullptr);
    EXPECT_EQ(g_DamagePopupCount, 0) << "nothing draws them";

    const stcDamagePopupHooks hooks = {StartLog::Kind, StartLog::Start};
    gSetDamagePopupHooks(&hooks);
    // All three codes leave 99 after division by 100, the style that is not shown, whatever the
    // digits above it.
    for (int32_t code : {99, 199, 10099}) gPopDamageNumber(code, 5, position, 0, nullptr);
    EXPECT_TRUE(StartLog::started.empty());
    StartLog::accept = false;
    // A refused start must leave the count as it was, or it would drift up with popups that do not
    // exist.
    gPopDamageNumber(0, 5, position, 0, nullptr);
    EXPECT_EQ(g_DamagePopupCount, 0);
    StartLog::accept = true;
    gPopDamageNumber(0, 123456, position, 3, nullptr);
    ASSERT_EQ(StartLog::started.size(), 1u);
    EXPECT_EQ(g_DamagePopupCount, 1);
    EXPECT_EQ(Codes(*StartLog::started[0]), (std::vector<int32_t>{6, 5, 10, 3, 2, 1})) << "the hook's language kind 0";
    EXPECT_EQ(StartLog::started[0]->mDelay, 3);
    // Ending the popup lowers the count again. The logged pointer is not read after this call.
    gEndDamagePopup(StartLog::started[0]);
    EXPECT_EQ(g_DamagePopupCount, 0);
    // The hook table is a local of this test, so the hooks are taken out before it goes out of
    // scope.
    gSetDamagePopupHooks(nullptr);
}

// The modes run from 0 to 4 and wrap at both ends, so 0 - 1 gives 4. gStepHelpMode moves one
// forward and returns the new mode.
TEST(HelpMode, CyclesWrapBothWays) {
    const struct {
        int32_t from, delta, to;
    } cases[] = {{0, -1, 4}, {4, 1, 0}, {2, 1, 3}, {3, -1, 2}, {4, -1, 3}};
    for (const auto& c : cases) {
        g_HelpMode = c.from;
        gCycleHelpMode(c.delta);
        EXPECT_EQ(g_HelpMode, c.to) << c.from << " + " << c.delta;
    }
    g_HelpMode = 4;
    EXPECT_EQ(gStepHelpMode(), 0);
    EXPECT_EQ(gStepHelpMode(), 1);
    g_HelpMode = 0;
}

// The first flash rises from 0 in steps of 32 to its target of 64 and stays active there. The
// second falls from 64 by 32 and ends on the step that reaches 0, which returns false and clears
// mActive. A paused call reports an active flash without moving it.
TEST(ScreenFlash, StepsToItsTargetAndEndsAtZero) {
    gStopScreenFlash();
    EXPECT_FALSE(gAdvanceScreenFlash(false)) << "inactive";
    g_ScreenFlash = {1, 0, 32, 2, 64, {0, 0, 0}};
    EXPECT_TRUE(gAdvanceScreenFlash(true));
    EXPECT_EQ(g_ScreenFlash.mIntensity, 0) << "paused";
    EXPECT_TRUE(gAdvanceScreenFlash(false));
    EXPECT_EQ(g_ScreenFlash.mIntensity, 32);
    EXPECT_TRUE(gAdvanceScreenFlash(false));
    EXPECT_EQ(g_ScreenFlash.mIntensity, 64);
    EXPECT_TRUE(gAdvanceScreenFlash(false)) << "held at its target";
    EXPECT_EQ(g_ScreenFlash.mIntensity, 64);
    g_ScreenFlash = {1, 64, -32, 2, 0, {0, 0, 0}};
    EXPECT_TRUE(gAdvanceScreenFlash(false));
    EXPECT_FALSE(gAdvanceScreenFlash(false)) << "target 0 ends it";
    EXPECT_EQ(g_ScreenFlash.mActive, 0);
}

// Mode 0 gives the remainder to the first part: 100 / 3 = 33 with 1 over, so 34, 33, 33. Modes 1
// and 2 weigh the parts 1 to 4, rising or falling, in tenths of 100. In mode 4 with 20 percent the
// even share of 25 is divided by 2, giving 12 to the first two parts, and the remaining 76 is
// halved into 38 and 38.
TEST(SplitAmount, PartsAddUpByMode) {
    const struct {
        int64_t amount;
        int32_t n, mode, m, percent;
        std::vector<int64_t> parts;
    } cases[] = {
        {100, 1, 3, 0, 0, {100}},
        {100, 3, 0, 0, 0, {34, 33, 33}},
        {100, 4, 1, 0, 0, {10, 20, 30, 40}},
        {100, 4, 2, 0, 0, {40, 30, 20, 10}},
        {100, 4, 3, 1, 20, {50, 16, 16, 16}},
        {100, 4, 4, 2, 20, {12, 12, 38, 38}},
        {100, 2, 4, 1, 5, {50, 50}},  // a percent below 10 divides by one
    };
    for (const auto& c : cases) {
        gSplitAmount(c.amount, c.n, c.mode, c.m, c.percent);
        // The parts sit in one shared buffer that the next split overwrites, so they are copied
        // out here, and only the first n belong to this case.
        const std::vector<int64_t> got(gGetSplitAmounts(), gGetSplitAmounts() + c.n);
        EXPECT_EQ(got, c.parts) << "mode " << c.mode;
    }
    // Mode 5 has no fixed parts to compare, so only what must hold is checked: none is negative
    // and the five add up to the amount.
    gSplitAmount(1000, 5, 5, 0, 0);
    int64_t sum = 0;
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_GE(gGetSplitAmounts()[k], 0);
        sum += gGetSplitAmounts()[k];
    }
    EXPECT_EQ(sum, 1000) << "the last part takes the rest";
}

}  // namespace
