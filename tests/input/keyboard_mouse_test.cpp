/*
 * Drives the keyboard and mouse classes through a fake input back end. A test sets the raw state
 * in the back end, calls update() once for each frame, and then asks for held buttons, edges,
 * repeats or motion. Edges compare a frame with the one before, so the number of update() calls
 * matters as much as the state. Reads succeed only while the fake window is in the foreground,
 * which the tests use to make them fail.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input/keyboard_mouse.h"
#include "platform/input/input.h"
#include "tests/fixtures/input_backend.h"

namespace keyboard_mouse_test {

namespace pi = platform::input;
using namespace Zant::Input;

namespace {

// Only a non-null value to compare with the foreground window; there is no window behind it, so it
// must not be dereferenced.
pi::WindowHandle FakeWindow() { return reinterpret_cast<pi::WindowHandle>(uintptr_t{0x2000}); }

class KeyboardMouseTest : public testing::Test {
protected:
    void SetUp() override {
        backend.setForeground(FakeWindow());
        ASSERT_EQ(pi::DirectInput8Create(nullptr, pi::kDirectInputVersion, &directInput), pi::kOk);
        keyboard = CKeyboard{};
        mouse = CMouse{};
        keyboard.create(directInput, FakeWindow());
        mouse.create(directInput, FakeWindow());
        ASSERT_NE(keyboard.device, nullptr);
        ASSERT_NE(mouse.device, nullptr);
    }
    // The devices are released before the DirectInput object they were created from. The swap flag
    // is global and would otherwise carry over into the next test.
    void TearDown() override {
        keyboard.release();
        mouse.release();
        directInput->Release();
        g_SystemMouseButtonSwap.store(0);
    }

    // Declared first, so it exists before the devices and is destroyed after them.
    fixtures::FakeInputBackend backend;
    pi::DirectInput* directInput = nullptr;
    CKeyboard keyboard;
    CMouse mouse;
};

constexpr int kKeyK = 0x25;

TEST_F(KeyboardMouseTest, AHeldKeyRepeatsOnItsFirstAndTwentiethFrameThenEverySecond) {
    EXPECT_EQ(keyboard.repeatDelay, 20);
    EXPECT_EQ(keyboard.repeatInterval, 2);
    backend.setKey(kKeyK, true);
    std::vector<int> pressed, repeats;
    for (int frame = 1; frame <= 26; ++frame) {
        keyboard.update();
        EXPECT_TRUE(keyboard.isDown(kKeyK));
        EXPECT_FALSE(keyboard.isReleased(kKeyK));
        if (keyboard.isPressed(kKeyK)) pressed.push_back(frame);
        if (keyboard.isRepeat(kKeyK)) repeats.push_back(frame);
    }
    EXPECT_EQ(pressed, std::vector<int>{1});
    // The press itself counts as a repeat, the next comes when the key has been down for 20
    // frames, and from there every 2 frames: 22, 24, 26.
    EXPECT_EQ(repeats, (std::vector<int>{1, 20, 22, 24, 26}));

    backend.setKey(kKeyK, false);
    keyboard.update();
    EXPECT_TRUE(keyboard.isReleased(kKeyK));
    EXPECT_FALSE(keyboard.isDown(kKeyK));
    EXPECT_FALSE(keyboard.isRepeat(kKeyK));
    // The key was already up in the previous frame, so the release edge lasts a single update.
    keyboard.update();
    EXPECT_FALSE(keyboard.isReleased(kKeyK));

    // Pressed again, the repeat starts over.
    backend.setKey(kKeyK, true);
    repeats.clear();
    for (int frame = 1; frame <= 21; ++frame) {
        keyboard.update();
        if (keyboard.isRepeat(kKeyK)) repeats.push_back(frame);
    }
    EXPECT_EQ(repeats, (std::vector<int>{1, 20}));

    // Key indices outside 0 to 255 answer false.
    EXPECT_FALSE(keyboard.isDown(256));
    EXPECT_FALSE(keyboard.isPressed(-1));
}

TEST_F(KeyboardMouseTest, TheKeyboardKeepsItsStateWhileTheWindowHasNoFocus) {
    backend.setKey(kKeyK, true);
    keyboard.update();
    ASSERT_TRUE(keyboard.isPressed(kKeyK));
    backend.setForeground(nullptr);
    backend.setKey(kKeyK, false);
    keyboard.update();
    EXPECT_TRUE(keyboard.isDown(kKeyK));
    EXPECT_TRUE(keyboard.isPressed(kKeyK));  // last frame's state stands
    backend.setForeground(FakeWindow());
    keyboard.update();  // taken again: read from the next frame
    keyboard.update();
    EXPECT_FALSE(keyboard.isDown(kKeyK));
    EXPECT_TRUE(keyboard.isReleased(kKeyK));
}

TEST(Keyboard, WithoutADeviceReadsTheSystemKeyStateByVirtualKey) {
    fixtures::FakeInputBackend backend;
    CKeyboard keyboard{};
    keyboard.create(nullptr, FakeWindow());
    EXPECT_EQ(keyboard.enabled, 0);
    EXPECT_EQ(keyboard.device, nullptr);
    // The back end is set by scan code, but without a device the class is indexed by virtual key,
    // so the same key shows up under 'A' and not under 0x1E.
    backend.setKey(0x1E, true);  // A
    keyboard.update();
    EXPECT_TRUE(keyboard.isDown('A'));
    EXPECT_FALSE(keyboard.isDown(0x1E));
}

TEST_F(KeyboardMouseTest, TheMouseTellsMotionStartsWheelAndPresses) {
    struct Frame {
        int32_t x, y, wheel;
        bool left;
        bool xStarted, yStarted, wheelMoved, leftPressed;
    };
    // A start is a non-zero value after a zero one on that axis. X runs 5, 5, 5, 0, -3 and starts
    // in frames 1 and 5; Y runs 0, 0, 2, 2, 0 and starts in frame 3 only.
    const Frame frames[] = {
        {5, 0, 0, false, true, false, false, false},  {5, 0, 0, false, false, false, false, false},
        {5, 2, 120, true, false, true, true, true},    {0, 2, 0, true, false, false, false, false},
        {-3, 0, 0, false, true, false, false, false},
    };
    for (const Frame& f : frames) {
        backend.addMouse(f.x, f.y, f.wheel);
        backend.setMouseButton(0, f.left);
        mouse.update();
        // Motion belongs to one frame and does not add up: the second frame reads 5, not 10.
        EXPECT_EQ(mouse.getMoveX(), f.x);
        EXPECT_EQ(mouse.getMoveY(), f.y);
        EXPECT_EQ(mouse.getWheel(), f.wheel);
        EXPECT_EQ(mouse.hasMoveXStarted(), f.xStarted);
        EXPECT_EQ(mouse.hasMoveYStarted(), f.yStarted);
        EXPECT_EQ(mouse.hasWheelMoved(), f.wheelMoved);
        EXPECT_EQ(mouse.isLeftDown(), f.left);
        EXPECT_EQ(mouse.isLeftPressed(), f.leftPressed);
    }
    EXPECT_FALSE(mouse.isRightDown());

    // A failed read clears the edges.
    backend.setMouseButton(2, true);
    // The button goes down while the window is out of focus, so the failed read must not report
    // it. The keyboard differs here: it keeps its edges.
    backend.setForeground(nullptr);
    mouse.update();
    EXPECT_FALSE(mouse.isMiddlePressed());
    EXPECT_FALSE(mouse.hasWheelMoved());
    backend.setForeground(FakeWindow());
    // The first update only takes the device back and the second reads it. The press is still an
    // edge then, as no earlier read saw the button down.
    mouse.update();
    mouse.update();
    EXPECT_TRUE(mouse.isMiddleDown());
    EXPECT_TRUE(mouse.isMiddlePressed());
}

TEST_F(KeyboardMouseTest, LeftAndRightTradePlacesOnlyWithTheOptionAndTheDesktopSwap) {
    backend.setMouseButton(1, true);
    mouse.update();
    EXPECT_TRUE(mouse.isRightDown());
    EXPECT_EQ(mouse.mapButton(0), 0);
    g_SystemMouseButtonSwap.store(1);
    EXPECT_EQ(mouse.mapButton(0), 0);  // the option is off when made
    mouse.swapOption = 1;
    EXPECT_EQ(mouse.mapButton(0), 1);
    EXPECT_EQ(mouse.mapButton(1), 0);
    EXPECT_EQ(mouse.mapButton(2), 2);
    // No update() has run since the right button was read, so the swap is applied when a button is
    // asked for, not when it is read.
    EXPECT_TRUE(mouse.isLeftDown());
    EXPECT_FALSE(mouse.isRightDown());
}

TEST(Mouse, WithoutADeviceStaysStill) {
    CMouse mouse{};
    mouse.create(nullptr, FakeWindow());
    EXPECT_EQ(mouse.enabled, 0);
    mouse.update();
    EXPECT_EQ(mouse.getMoveX(), 0);
}

}  // namespace

}  // namespace keyboard_mouse_test
