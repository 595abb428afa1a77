/*
 * Feeds a clsPcMouse one hand-built frame at a time and checks the event bits, position and
 * rectangle answers it leaves. SetUp() initialises the mouse and sets a viewport, frame() builds
 * an idle, usable frame at a client point, and stepLeft() adds the left button and returns the
 * events of that step. Results depend on the steps fed before, so the click and swipe tables call
 * SetUp() again for each case.
 */
#include "game/add/pc/pc_mouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 960 x 544 client with the viewport filling it, unless a test sets one.
class PcMouseTest : public testing::Test {
protected:
    void SetUp() override {
        mouse.mInit(nullptr);
        mouse.mSetViewport(0, 0, 960, 544);
    }
    // The client size is read from the members at the call, so a test that changes clientWidth or
    // clientHeight has to do so before it builds a frame.
    stcPcMouseFrame frame(float x, float y) const {
        stcPcMouseFrame f{};
        f.mUseMouse = true;
        f.mUsable = true;
        f.mCursorX = x;
        f.mCursorY = y;
        f.mClient = {0, 0, clientWidth, clientHeight};
        return f;
    }
    // Left button down at (x, y); `pressed` on its first frame.
    uint32_t stepLeft(float x, float y, bool down, bool pressed) {
        // A release is a step with both flags false after one with `down` true; the mouse works
        // out the change itself.
        stcPcMouseFrame f = frame(x, y);
        f.mPrimaryDown = down;
        f.mPrimaryPressed = pressed;
        mouse.mStep(f);
        return mouse.mEvents;
    }
    clsPcMouse mouse;
    int32_t clientWidth = 960, clientHeight = 544;
};

TEST_F(PcMouseTest, AShortPressClicksAndALongOneDoesNot) {
    const struct {
        int heldFrames;
        // The press frame counts as held: 17 is the press and 16 hold steps and still clicks,
        // while one more step does not.
        bool click;
    } cases[] = {{1, true}, {16, true}, {17, true}, {18, false}, {25, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        SetUp();
        stepLeft(100, 100, false, false);
        EXPECT_TRUE(stepLeft(100, 100, true, true) & kMouseLeftPress);
        for (int i = 1; i < c.heldFrames; ++i) {
            const uint32_t e = stepLeft(100, 100, true, false);
            EXPECT_TRUE(e & kMouseLeftHold);
            EXPECT_FALSE(e & kMouseLeftPress);
        }
        const uint32_t release = stepLeft(100, 100, false, false);
        EXPECT_TRUE(release & kMouseLeftRelease);
        EXPECT_EQ((release & kMouseLeftClick) != 0, c.click);
    }
}

TEST_F(PcMouseTest, ADragOfMoreThan128PixelsSwipesOnceAndDoesNotClick) {
    const struct {
        const char* name;
        float dx, dy;
        // From x 400, 529 is 129 pixels away and swipes; 528 is exactly 128 and does not, so that
        // press still clicks.
        uint32_t swipe;
    } cases[] = {{"right", 129, 0, kMouseLeftSwipeRight}, {"left", -129, 0, kMouseLeftSwipeLeft},
                 {"down", 0, 129, kMouseLeftSwipeDown},   {"up", 0, -129, kMouseLeftSwipeUp},
                 {"short", 128, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stepLeft(400, 300, true, true);
        const uint32_t moved = stepLeft(400 + c.dx, 300 + c.dy, true, false);
        EXPECT_EQ(moved & 0xF0u, c.swipe);
        // The pointer is still 129 pixels from the press point here, so no swipe bit means a swipe
        // is reported once a press, not once a frame.
        EXPECT_EQ(stepLeft(400 + c.dx, 300 + c.dy, true, false) & 0xF0u, 0u);
        const uint32_t release = stepLeft(400 + c.dx, 300 + c.dy, false, false);
        // The button was held for just three frames, well within the click limit, so it is the
        // swipe that suppresses the click.
        EXPECT_EQ((release & kMouseLeftClick) != 0, c.swipe == 0);
    }
}

TEST_F(PcMouseTest, HoldingRepeatsOnTheFirstFourteenthAndEveryThirdFrame) {
    std::vector<int> repeats, starts;
    for (int frameNumber = 1; frameNumber <= 20; ++frameNumber) {
        const uint32_t e = stepLeft(10, 10, true, frameNumber == 1);
        if (e & kMouseLeftRepeat) repeats.push_back(frameNumber);
        if (e & kMouseLeftRepeatStart) starts.push_back(frameNumber);
    }
    // The press itself counts as the first repeat, then 13 frames pass before the next, and after
    // that 3 each time. The start bit marks frame 14, not the press.
    EXPECT_EQ(repeats, (std::vector<int>{1, 14, 17, 20}));
    EXPECT_EQ(starts, (std::vector<int>{14}));
}

TEST_F(PcMouseTest, APillarBoxedClientMapsOntoTheVirtualScreen) {
    clientWidth = 2560;
    clientHeight = 1080;
    mouse.mSetViewport(320, 0, 1920, 1080);
    const struct {
        float clientX;
        // The viewport is twice as wide as the virtual screen, so 2239 gives (2239 - 320) / 2 =
        // 959.5, cut to 959, the last column. Vertically 540 * 544 / 1080 = 272.
        int32_t x;
    } cases[] = {{320, 0}, {2239, 959}, {1280, 480}};
    for (const auto& c : cases) {
        mouse.mStep(frame(c.clientX, 540));
        EXPECT_EQ(mouse.mGetX(), c.x) << c.clientX;
        EXPECT_EQ(mouse.mGetY(), 272);
    }
    // In the bar the pointer keeps its last place.
    mouse.mStep(frame(100, 540));
    // This is the place the last table row left, so reordering the rows changes the expected
    // value.
    EXPECT_EQ(mouse.mGetX(), 480);
}

TEST_F(PcMouseTest, ReleasingOutsideTheViewportGivesNeitherReleaseNorClick) {
    clientWidth = 2560;
    clientHeight = 1080;
    mouse.mSetViewport(320, 0, 1920, 1080);
    stcPcMouseFrame f = frame(1000, 500);
    f.mPrimaryDown = f.mPrimaryPressed = true;
    mouse.mStep(f);
    // Client x 100 lies left of the viewport, which starts at 320. A press begun inside goes on as
    // a hold out here; the release at the same point is dropped.
    f = frame(100, 500);
    f.mPrimaryDown = true;
    mouse.mStep(f);
    EXPECT_TRUE(mouse.mEvents & kMouseLeftHold);
    mouse.mStep(frame(100, 500));
    EXPECT_EQ(mouse.mEvents & (kMouseLeftRelease | kMouseLeftClick), 0u);
}

TEST_F(PcMouseTest, AnUnusableMouseAnswersTheOffValue) {
    const struct {
        const char* name;
        bool useMouse, usable;
    } cases[] = {{"UseMouse off", false, true}, {"overlay or background", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcPcMouseFrame f = frame(100, 100);
        f.mUseMouse = c.useMouse;
        f.mUsable = c.usable;
        f.mPrimaryDown = f.mPrimaryPressed = true;
        mouse.mStep(f);
        EXPECT_EQ(mouse.mGetX(), kMouseOff);
        // The rectangle covers the whole virtual screen, so only the off state can make it miss.
        EXPECT_FALSE(mouse.mIsInRect(0, 0, 959, 543));
        EXPECT_FALSE(mouse.mIsClickInRect(0, 0, 959, 543, 1));
        EXPECT_EQ(mouse.mEvents, 0u);
    }
}

TEST_F(PcMouseTest, ClickRectanglesIncludeTheirEdgesAndRightButtonsShiftByTen) {
    stcPcMouseFrame f = frame(200, 100);
    f.mPrimaryDown = f.mPrimaryPressed = true;
    f.mSecondaryDown = f.mSecondaryPressed = true;
    mouse.mStep(f);
    // The pointer is on the rectangle's top left corner; moving the left edge one pixel right
    // loses it.
    EXPECT_TRUE(mouse.mIsClickInRect(200, 100, 300, 120, 0));
    EXPECT_FALSE(mouse.mIsClickInRect(201, 100, 300, 120, 0));
    EXPECT_TRUE(mouse.mTestButtons(kMouseRightPress | kMouseRightRepeat));
    mouse.mClearEvents();
    EXPECT_FALSE(mouse.mTestButtons(0xFFFFFFFFu));
}

TEST_F(PcMouseTest, TheWheelAndTheFirstPositionDoNotCountAsMoves) {
    // The first step has no earlier position to compare with, so arriving at (10, 10) is no move,
    // while one pixel in the next step is. A negative wheel value means down.
    stcPcMouseFrame f = frame(10, 10);
    f.mWheelMoved = true;
    f.mWheel = -120;
    mouse.mStep(f);
    EXPECT_FALSE(mouse.mHasMoved());
    EXPECT_TRUE(mouse.mEvents & kMouseWheelDown);
    mouse.mStep(frame(11, 10));
    EXPECT_TRUE(mouse.mHasMoved());
}

}  // namespace
