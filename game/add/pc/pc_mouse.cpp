/*
 * Turns the raw mouse into per-frame events and a position in a 960 x 544 space. mUpdate samples
 * the settings, window and buttons into a frame record and hands it to mStep, which rebuilds the
 * event bits and then runs StepGesture once per button for clicks, swipes and auto-repeat. Screens
 * read the outcome through the query methods, which hide events while input is scripted. mInit has
 * to come first, since nothing is stepped before it. Releases and gestures are worked out against
 * the previous step, so mStep is meant to run once per frame.
 */
#include "game/add/pc/pc_mouse.h"

#include <cmath>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/steam_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "input/keyboard_mouse.h"
#include "platform/window/display.h"

namespace win = platform::window;

clsPcMouse* g_PcMouse = nullptr;

namespace {

constexpr int32_t kSwipeDistance = 128;
constexpr int32_t kClickFrames = 18;

// One button's gesture step: press point, swipe, click, hold frames and
// auto-repeat. `shift` is 0 for the left button, 10 for the right.
void StepGesture(uint32_t& events, bool wasTracking, uint8_t& tracking, int32_t& pressX, int32_t& pressY,
                 int32_t& holdFrames, int32_t& repeat, int32_t x, int32_t y, uint32_t shift) {
    if (tracking) {
        const int32_t dx = x - pressX;
        const int32_t dy = y - pressY;
        uint32_t swipe = 0;
        // Horizontal is tested first, so a drag beyond 128 on both axes in one frame counts as
        // left or right.
        if (dx > kSwipeDistance) swipe = kMouseLeftSwipeRight;
        else if (dx < -kSwipeDistance) swipe = kMouseLeftSwipeLeft;
        else if (dy > kSwipeDistance) swipe = kMouseLeftSwipeDown;
        else if (dy < -kSwipeDistance) swipe = kMouseLeftSwipeUp;
        if (swipe) {
            // The shift relies on the right button's bits lying 10 above the matching left ones.
            events |= swipe << shift;
            // Ending the tracking here makes a swipe fire once and keeps the later release from
            // also counting as a click.
            tracking = 0;
        }
    } else if (wasTracking && (events & (kMouseLeftRelease << shift)) && holdFrames < kClickFrames) {
        // The press frame counts as hold frame 1, so a button held for 17 frames clicks on release
        // and one held for 18 does not.
        events |= kMouseLeftClick << shift;
    }
    if (tracking) {
        holdFrames = holdFrames + 1 < kClickFrames ? holdFrames + 1 : kClickFrames;
    } else {
        holdFrames = 0;
        // The press point outlives the tracking by one frame, so the drag distance can still be
        // read in the frame of the release; after that -1 marks it as absent.
        if (!wasTracking) pressX = pressY = -1;
    }
    if (tracking) {
        ++repeat;
        // Repeats fire on held frames 1, 14, 17, 20 and so on in threes. Going back to 14 after 17
        // makes the next frame 15, so the start bit at 14 comes once per press.
        if (repeat == 1 || repeat == 17) events |= kMouseLeftRepeat << shift;
        if (repeat == 14) events |= (kMouseLeftRepeat | kMouseLeftRepeatStart) << shift;
        if (repeat >= 17) repeat = 14;
    } else {
        repeat = 0;
    }
}

}  // namespace

clsPcMouse::clsPcMouse()
    : mWindow(nullptr), mEnabled(0), mMoved(0), mEvents(0), mPrevEvents(0), mX(0), mY(0), mPrevX(0), mPrevY(0),
      mLeftPressX(0), mLeftPressY(0), mRightPressX(0), mRightPressY(0), mLeftTracking(0), mRightTracking(0),
      mLeftHoldFrames(0), mRightHoldFrames(0), mLeftRepeat(0), mRightRepeat(0), mViewLeft(0), mViewTop(0),
      mViewWidth(0), mViewHeight(0), mCursorShown(0), mUsable(0) {}

void clsPcMouse::mInit(win::WindowHandle window) {
    mWindow = window;
    mEnabled = 1;
    // -1 means no position seen yet; mStep reports no movement when the first one arrives.
    mX = mY = -1;
    mCursorShown = 1;
}

bool clsPcMouse::mIsForeground() const { return mWindow && win::GetForegroundWindow() == mWindow; }

void clsPcMouse::mUpdate() {
    if (!mEnabled) return;
    stcPcMouseFrame frame{};
    frame.mUseMouse = g_ConfigManager && g_ConfigManager->mUseMouse;
    frame.mUsable = !(g_SteamManager && g_SteamManager->overlayActive) && g_WinTargetSystem && mIsForeground();
    if (frame.mUseMouse && frame.mUsable) {
        const Zant::Input::CMouse& mouse = Zant::Input::g_InputMouse;
        const Zant::Core::CVector4 cursor = mouse.getCursorPos();
        frame.mCursorX = cursor.x;
        frame.mCursorY = cursor.y;
        win::GetClientRect(mWindow, &frame.mClient);
        frame.mWheel = mouse.getWheel();
        frame.mWheelMoved = mouse.hasWheelMoved();
        frame.mPrimaryPressed = mouse.isLeftPressed();
        frame.mPrimaryDown = mouse.isLeftDown();
        frame.mSecondaryPressed = mouse.isRightPressed();
        frame.mSecondaryDown = mouse.isRightDown();
        frame.mMiddlePressed = mouse.isMiddlePressed();
        frame.mMiddleDown = mouse.isMiddleDown();
    }
    const bool wasShown = mCursorShown != 0;
    // Runs even when nothing was sampled, so the last frame's events are cleared and not seen
    // twice.
    mStep(frame);
    if (g_WinTargetSystem && wasShown != (mCursorShown != 0)) {
        if (mCursorShown) g_WinTargetSystem->applyCursor();
        else g_WinTargetSystem->resetCursor();
    }
}

void clsPcMouse::mStep(const stcPcMouseFrame& frame) {
    if (!mEnabled) return;
    mPrevX = mX;
    mPrevY = mY;
    // Saved before the early returns, since releases are found by comparing with the frame before.
    // A frame that returns early leaves no events, so a button let go meanwhile gives no release.
    mPrevEvents = mEvents;
    mMoved = 0;
    mEvents = 0;
    mUsable = 0;
    if (!frame.mUseMouse) {
        mCursorShown = 0;
        return;
    }
    mCursorShown = 1;
    if (!frame.mUsable) return;
    mUsable = 1;
    const win::Rect& client = frame.mClient;
    if (client.right == 0 || client.bottom == 0) return;

    // The border is taken off both sides, so opposite bars must be equal. A client width of 1920
    // with a border of 240 leaves 1440, and a cursor at 960 maps to (960 - 240) * 960 / 1440 =
    // 480, the middle.
    const int32_t divX = client.right - 2 * mViewLeft - client.left;
    const int32_t divY = client.bottom - 2 * mViewTop - client.top;
    if (divX <= 0 || divY <= 0) return;
    const int32_t gx = (static_cast<int32_t>(frame.mCursorX) - mViewLeft) * 960 / divX;
    const int32_t gy = (static_cast<int32_t>(frame.mCursorY) - mViewTop) * 544 / divY;
    const float cx = frame.mCursorX;
    const float cy = frame.mCursorY;
    const bool inside = static_cast<float>(mViewLeft + client.left) <= cx &&
                        cx - static_cast<float>(client.left) <= static_cast<float>(client.right - mViewLeft - client.left) &&
                        static_cast<float>(mViewTop + client.top) <= cy &&
                        cy - static_cast<float>(client.top) <= static_cast<float>(client.bottom - mViewTop - client.top);
    if (inside) {
        if (gx != mX || gy != mY) {
            if (mX >= 0 && mY >= 0) mMoved = 1;
            mX = gx;
            mY = gy;
        }
        if (frame.mWheelMoved && frame.mWheel > 0) mEvents |= kMouseWheelUp;
        if (frame.mWheelMoved && frame.mWheel < 0) mEvents |= kMouseWheelDown;
        if (frame.mPrimaryPressed) mEvents |= kMouseLeftPress;
        if (frame.mPrimaryDown) mEvents |= kMouseLeftHold;
        if ((mPrevEvents & kMouseLeftHold) && !(mEvents & kMouseLeftHold)) mEvents |= kMouseLeftRelease;
        if (frame.mSecondaryPressed) mEvents |= kMouseRightPress;
        if (frame.mSecondaryDown) mEvents |= kMouseRightHold;
        if ((mPrevEvents & kMouseRightHold) && !(mEvents & kMouseRightHold)) mEvents |= kMouseRightRelease;
        if (frame.mMiddlePressed) mEvents |= kMouseMiddlePress;
        if (frame.mMiddleDown) mEvents |= kMouseMiddleHold;
    } else {
        // Outside the picture a held button stays held, so a drag can leave and come back; nothing
        // new starts there, and letting go there gives neither release nor click.
        if ((mPrevEvents & kMouseLeftHold) && frame.mPrimaryDown) mEvents |= kMouseLeftHold;
        if ((mPrevEvents & kMouseRightHold) && frame.mSecondaryDown) mEvents |= kMouseRightHold;
    }

    // Taken before the tests below change the tracking: StepGesture needs the old state to
    // recognise a click.
    const bool leftWas = mLeftTracking != 0;
    const bool rightWas = mRightTracking != 0;
    if (!mRightTracking && mTestButtons(kMouseRightPress)) {
        mRightPressX = mX;
        mRightPressY = mY;
        mRightTracking = 1;
    }
    if (!mLeftTracking && mTestButtons(kMouseLeftPress)) {
        mLeftPressX = mX;
        mLeftPressY = mY;
        mLeftTracking = 1;
    }
    // mTestButtons answers false under scripted input, so that ends the tracking just as a lost
    // hold does.
    if (mLeftTracking && !mTestButtons(kMouseLeftHold)) mLeftTracking = 0;
    if (mRightTracking && !mTestButtons(kMouseRightHold)) mRightTracking = 0;
    StepGesture(mEvents, leftWas, mLeftTracking, mLeftPressX, mLeftPressY, mLeftHoldFrames, mLeftRepeat, mX, mY, 0);
    StepGesture(mEvents, rightWas, mRightTracking, mRightPressX, mRightPressY, mRightHoldFrames, mRightRepeat, mX,
                mY, 10);
}

void clsPcMouse::mSetViewport(int32_t left, int32_t top, int32_t width, int32_t height) {
    mViewLeft = left;
    mViewTop = top;
    mViewWidth = width;
    mViewHeight = height;
}

bool clsPcMouse::mCanUse() const { return mEnabled && mUsable; }
int32_t clsPcMouse::mGetX() const { return mCanUse() ? mX : kMouseOff; }
int32_t clsPcMouse::mGetY() const { return mCanUse() ? mY : kMouseOff; }
int32_t clsPcMouse::mGetPrevX() const { return mCanUse() ? mPrevX : kMouseOff; }
int32_t clsPcMouse::mGetPrevY() const { return mCanUse() ? mPrevY : kMouseOff; }

bool clsPcMouse::mIsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    const int32_t x = mGetX();
    const int32_t y = mGetY();
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

bool clsPcMouse::mIsClickInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t allowRepeat) const {
    const uint32_t events = gIsScriptedInput() ? 0 : mEvents;
    // The first repeat falls on the press frame itself, so allowRepeat adds clicks only from held
    // frame 14 on.
    const bool pressed = (events & kMouseLeftPress) || (allowRepeat && (events & kMouseLeftRepeat));
    return pressed && mIsInRect(x1, y1, x2, y2) && mCanUse();
}

bool clsPcMouse::mIsClickInRectS(const stcMouseRect* rect, uint8_t allowRepeat) {
    if (!rect || !g_PcMouse) return false;
    return g_PcMouse->mIsClickInRect(rect->mX1, rect->mY1, rect->mX2, rect->mY2, allowRepeat);
}

bool clsPcMouse::mIsCursorInClient() const {
    // Asks the window system about whichever window is in front, so the answer does not depend on
    // mUpdate or the viewport borders.
    win::WindowHandle front = win::GetForegroundWindow();
    if (!front || !g_WinTargetSystem) return false;
    win::Point cursor{};
    if (!win::GetCursorPos(&cursor) || !win::ScreenToClient(front, &cursor)) return false;
    const int32_t w = static_cast<int32_t>(g_WinTargetSystem->width);
    const int32_t h = static_cast<int32_t>(g_WinTargetSystem->height);
    return cursor.x >= 0 && cursor.y >= 0 && cursor.x <= w && cursor.y <= h;
}

bool clsPcMouse::mHasMoved() const { return !gIsScriptedInput() && mMoved; }
bool clsPcMouse::mTestButtons(uint32_t mask) const { return !gIsScriptedInput() && (mEvents & mask) != 0; }
uint32_t clsPcMouse::mGetEvents() const { return gIsScriptedInput() ? 0 : mEvents; }

int32_t clsPcMouse::mGetLeftDragDistance() const {
    // A negative press point means no press is being followed. The distance is cut to a whole
    // number: 3 across and 5 down is 5.83, giving 5.
    if (mLeftPressX < 0) return 0;
    const int32_t dx = mX - mLeftPressX, dy = mY - mLeftPressY;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}
int32_t clsPcMouse::mGetRightDragDistance() const {
    if (mRightPressX < 0) return 0;
    const int32_t dx = mX - mRightPressX, dy = mY - mRightPressY;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

void clsPcMouse::mClearEvents() {
    // The next mStep then finds no earlier hold and no tracking, so a button still down needs a
    // new press before it can click, swipe or repeat.
    mEvents = 0;
    mLeftTracking = mRightTracking = 0;
    mLeftHoldFrames = mRightHoldFrames = 0;
}

void clsPcMouse::mResetTracking() {
    // Leaves the events standing, so a later release is still reported but no longer becomes a
    // click.
    mLeftTracking = mRightTracking = 0;
    mLeftRepeat = mRightRepeat = 0;
}
