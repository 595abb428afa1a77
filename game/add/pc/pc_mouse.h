#pragma once
// The PC layer's mouse: the pointer in the 960 x 544 virtual screen, one word
// of event bits a frame (presses, holds, releases, clicks, swipes,
// auto-repeat and the wheel) and rectangle tests for the menus. One instance,
// g_PcMouse, bound to the game window by the engine start-up and stepped once
// a frame by the game frame. Main thread only.

#include <climits>
#include <cstdint>

#include "platform/window/window.h"

// Event bits; the right button's are the left button's shifted left by 10.
enum : uint32_t {
    kMouseLeftPress = 0x1,
    kMouseLeftHold = 0x2,
    kMouseLeftRelease = 0x4,
    kMouseLeftClick = 0x8,
    kMouseLeftSwipeUp = 0x10,
    kMouseLeftSwipeLeft = 0x20,
    kMouseLeftSwipeDown = 0x40,
    kMouseLeftSwipeRight = 0x80,
    kMouseLeftRepeat = 0x100,
    kMouseLeftRepeatStart = 0x200,
    kMouseRightPress = 0x400,
    kMouseRightHold = 0x800,
    kMouseRightRelease = 0x1000,
    kMouseRightClick = 0x2000,
    kMouseRightRepeat = 0x40000,
    kMouseMiddlePress = 0x100000,
    kMouseWheelUp = 0x200000,
    kMouseWheelDown = 0x400000,
    kMouseMiddleHold = 0x800000,
};
// What a position query answers while the mouse cannot be used.
inline constexpr int32_t kMouseOff = INT32_MIN;

struct stcMouseRect {
    int32_t mX1, mY1, mX2, mY2;
};

// One frame of what the mouse reads from the desktop and the input engine.
struct stcPcMouseFrame {
    bool mUseMouse;       // the UseMouse setting
    bool mUsable;         // overlay off, a window system and the game window in front
    float mCursorX, mCursorY;  // client coordinates
    platform::window::Rect mClient;
    int32_t mWheel;
    bool mWheelMoved;
    bool mPrimaryPressed, mPrimaryDown;
    bool mSecondaryPressed, mSecondaryDown;
    bool mMiddlePressed, mMiddleDown;
};

class clsPcMouse {
public:
    clsPcMouse();
    // Binds the mouse to the window and switches it on; the pointer is
    // unknown (-1, -1) until it has been inside the viewport.
    void mInit(platform::window::WindowHandle window);
    // Once a frame, not while the frame is frozen.
    void mUpdate();
    // The step of mUpdate on a frame already read (tests feed their own).
    void mStep(const stcPcMouseFrame& frame);
    void mSetViewport(int32_t left, int32_t top, int32_t width, int32_t height);

    int32_t mGetX() const;
    int32_t mGetY() const;
    int32_t mGetPrevX() const;
    int32_t mGetPrevY() const;
    bool mIsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool mIsClickInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t allowRepeat) const;
    static bool mIsClickInRectS(const stcMouseRect* rect, uint8_t allowRepeat);
    bool mIsCursorInClient() const;
    bool mHasMoved() const;
    // Any bit of the mask in this frame's events; false under scripted input.
    bool mTestButtons(uint32_t mask) const;
    // The same without the scripted-input test.
    bool mTestBit(uint32_t mask) const { return (mEvents & mask) != 0; }
    uint32_t mGetEvents() const;
    uint32_t mGetEventsRaw() const { return mEvents; }
    int32_t mGetLeftDragDistance() const;
    int32_t mGetRightDragDistance() const;
    // A screen that has consumed the mouse clears the frame's events.
    void mClearEvents();
    void mResetTracking();
    bool mCanUse() const;
    bool mIsForeground() const;

    platform::window::WindowHandle mWindow;
    uint8_t mEnabled;
    uint8_t mMoved;
    uint32_t mEvents;
    uint32_t mPrevEvents;
    int32_t mX, mY;
    int32_t mPrevX, mPrevY;
    int32_t mLeftPressX, mLeftPressY;
    int32_t mRightPressX, mRightPressY;
    uint8_t mLeftTracking, mRightTracking;
    int32_t mLeftHoldFrames, mRightHoldFrames;
    int32_t mLeftRepeat, mRightRepeat;
    int32_t mViewLeft, mViewTop, mViewWidth, mViewHeight;
    uint8_t mCursorShown;
    // The mouse could be used at the last step (enabled, UseMouse on, no
    // overlay, the game window in front): the queries answer from it.
    uint8_t mUsable;
};

extern clsPcMouse* g_PcMouse;
