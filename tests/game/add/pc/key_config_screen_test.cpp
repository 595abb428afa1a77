/*
 * Drives the key configuration screen frame by frame, with keys from a fake input back end and
 * with injected mouse frames, and checks the screen's fields and the bindings it changes. A frame
 * updates the keyboard, polls the game input, steps the mouse where there is one, then steps and
 * draws the screen; that order lets an input act in the frame it arrives. The screen and the
 * configuration are reached through globals, which the fixtures set up and restore. Most mouse
 * behaviour is one table of cases, each beginning with default keys and a newly opened screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/add/pc/key_config.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/window_hook.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "input/keyboard_mouse.h"
#include "input/pad.h"
#include "platform/input/input.h"
#include "platform/window/window.h"
#include "tests/fixtures/input_backend.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace pi = platform::input;
using namespace Zant::Input;

namespace {

constexpr int kKeyS = 31;  // button 1 (down)
constexpr int kKeyK = 37;  // decide
constexpr int kKeyC = 46;

// A made-up non-null value. The back end's foreground window, the keyboard and system->hWnd all
// get the same one, so the game window counts as the one in front.
pi::WindowHandle GameWindow() { return reinterpret_cast<pi::WindowHandle>(uintptr_t{0x4000}); }

// The screen over the engine keyboard on a fake back end, with the options
// screen's calls made by hand.
class KeyConfigScreenTest : public settings_test::SettingsTest {
protected:
    // The base fixture supplies system and config. The window is in the foreground before the
    // keyboard is created, and the key settings are read before the game input starts.
    void SetUp() override {
        SettingsTest::SetUp();
        backend.setForeground(GameWindow());
        system->hWnd = GameWindow();
        g_InputPads = new CPadMgr();
        ASSERT_EQ(pi::DirectInput8Create(nullptr, pi::kDirectInputVersion, &directInput), pi::kOk);
        g_InputKeyboard = CKeyboard{};
        g_InputKeyboard.create(directInput, GameWindow());
        config->mReadKeySettings();
        gSetScriptedInputMode(0);
        gInitGameInput();
        // No screen is open yet, so these frames just let the keyboard and the button state settle
        // before the first tap.
        for (int i = 0; i < 3; ++i) frame();
    }
    // Undoes SetUp from the user to the provider: the screen, then the keyboard, then the
    // DirectInput object the keyboard was created from, and the base fixture last.
    void TearDown() override {
        gCloseKeyConfig();
        g_InputKeyboard.release();
        delete g_InputPads;
        g_InputPads = nullptr;
        directInput->Release();
        system->hWnd = nullptr;
        SettingsTest::TearDown();
    }
    // One game frame without the mouse. The result is the screen's status: 0 while it runs, 2 when
    // it is done or when none is open.
    int32_t frame() {
        g_InputKeyboard.update();
        gPollInput();
        const int32_t status = gStepKeyConfig();
        gDrawKeyConfig();
        return status;
    }
    // A key pressed for one frame and let go in the next.
    int32_t tap(int key) {
        // The release in the second frame is what makes the next tap of the same key a new press;
        // a key held down over both would not be one. The status returned is the second frame's.
        backend.setKey(static_cast<uint8_t>(key), true);
        frame();
        backend.setKey(static_cast<uint8_t>(key), false);
        return frame();
    }

    fixtures::FakeInputBackend backend;
    pi::DirectInput* directInput = nullptr;
};

TEST_F(KeyConfigScreenTest, RebindsAKeyThatReachesTheBindingsFileWhenTheWindowGoes) {
    gOpenKeyConfig(1);
    ASSERT_NE(g_KeyConfig, nullptr);
    frame();
    // The cursor starts on row 0, so three presses of down reach row 3. Row 0 is the movement row,
    // which opens a preset menu instead of waiting for a key.
    for (int i = 0; i < 3; ++i) tap(kKeyS);  // to row 3: game button 9
    EXPECT_EQ(g_KeyConfig->mKeyboardCursor, 3);
    tap(kKeyK);
    EXPECT_EQ(g_KeyConfig->mEditing, 1);
    // The same kind of tap that moved the cursor is now taken as the new binding, and taking it
    // ends the editing.
    tap(kKeyC);
    EXPECT_EQ(g_KeyConfig->mEditing, 0);
    EXPECT_EQ(config->mGetKey1(9), static_cast<uint64_t>(kKeyC));

    // The cancel key is read from the configuration instead of being written here, so the test
    // holds for whatever key button 7 has after the settings are read.
    const uint64_t cancelKey = config->mGetKey1(7);
    int32_t status = tap(static_cast<int>(cancelKey));
    // Leaving may take a few frames more than the tap. The limit of three makes a screen that
    // never ends fail the check below instead of hanging the test.
    for (int i = 0; i < 3 && status != 2; ++i) status = frame();
    EXPECT_EQ(status, 2);
    gCloseKeyConfig();
    // Stepping with no screen open reports 2 as well, so a caller that waits for 2 also ends after
    // the close.
    EXPECT_EQ(gStepKeyConfig(), 2);

    intptr_t result = -1;
    // The destroy message is the moment the bindings are saved. The configuration under test must
    // still be the global one here.
    gWindowMessageHook(nullptr, system->hWnd, platform::window::kWmDestroy, 0, 0, result);
    // A second manager knows nothing of the rebinding, so finding key C in it proves that the key
    // went through the file and not through memory.
    clsConfigManager reread;
    g_ConfigManager = &reread;
    reread.mReadKeySettings();
    EXPECT_EQ(reread.mGetKey1(9), static_cast<uint64_t>(kKeyC));
    // The second manager is a local about to go out of scope, so the global must point back at the
    // fixture's one before TearDown uses it.
    g_ConfigManager = config.get();
}

// --- the mouse --------------------------------------------------------------

// What the test does with the mouse; each action is one or more frames.
struct MouseAction {
    // The click kinds run for three frames, the move and wheel kinds for one. For the wheel the
    // position is where the pointer rests while it turns.
    enum Kind { Move, Click, RightClick, MiddleClick, WheelUp, WheelDown } kind;
    int x, y;
};
using MA = MouseAction;

enum class Opening { Keyboard, Pad, Registration };

// One row of the table. The optional before runs on the default keys ahead of the opening and
// stands last, so cases without it can leave it out. The check gets both objects const and cannot
// disturb them.
struct MouseCase {
    const char* name;
    Opening opening;
    std::vector<MouseAction> actions;
    std::function<void(const clsKeyConfig& screen, const clsConfigManager& config)> check;
    std::function<void(clsConfigManager& config)> before = nullptr;
};

// The PC mouse fed by injected frames over a 960 x 544 client, and the pad
// picture's part row (1000 x 500, drawn at 70 %: labels at x 130 and 787,
// y 73, 120, 167, 212, 258 and 304).
class KeyConfigMouseTest : public KeyConfigScreenTest {
protected:
    void SetUp() override {
        KeyConfigScreenTest::SetUp();
        mouse.mInit(nullptr);
        // The viewport has the size of the client area given in each frame, so client and screen
        // coordinates are the same and the tests can use screen positions directly.
        mouse.mSetViewport(0, 0, 960, 544);
        savedMouse = g_PcMouse;
        g_PcMouse = &mouse;
        // The single part row gives the pad picture its size; at 70 % it is 700 x 350, and the
        // label positions the tests click on follow from that.
        gBindTextureInfoTable(parts, 1);
    }
    // The part table is a member of the fixture and the mouse too, so both are withdrawn from the
    // globals before the object goes away.
    void TearDown() override {
        gBindTextureInfoTable(nullptr, 0);
        g_PcMouse = savedMouse;
        KeyConfigScreenTest::TearDown();
    }

    // One frame: the mouse first, as the game frame steps it before the
    // screen tasks.
    int32_t mouseFrame(stcPcMouseFrame f) {
        // The frame is passed by value: the caller sets buttons and wheel, and the position and
        // flags are filled in here from x and y, so a caller cannot forget them.
        f.mUseMouse = true;
        f.mUsable = true;
        f.mCursorX = float(x);
        f.mCursorY = float(y);
        f.mClient = {0, 0, 960, 544};
        g_InputKeyboard.update();
        gPollInput();
        // The mouse steps after the polling and before the screen, so the screen sees this frame's
        // clicks and not those of the frame before.
        mouse.mStep(f);
        const int32_t status = gStepKeyConfig();
        gDrawKeyConfig();
        return status;
    }
    // Works for any button through two member pointers: one flag for the frame the button goes
    // down, one for its being held. A click is three frames: pointer there, button down, button
    // up.
    void press(bool stcPcMouseFrame::*pressed, bool stcPcMouseFrame::*down) {
        stcPcMouseFrame f{};
        // Without this frame the press would come together with the jump of the pointer. It lets
        // the screen select what lies under the pointer before the click acts on it.
        mouseFrame(f);  // the pointer arrives
        f.*pressed = true;
        f.*down = true;
        mouseFrame(f);
        mouseFrame(stcPcMouseFrame{});
    }
    void run(const MouseAction& action) {
        x = action.x;
        y = action.y;
        stcPcMouseFrame f{};
        switch (action.kind) {
        case MouseAction::Move: mouseFrame(f); break;
        case MouseAction::Click: press(&stcPcMouseFrame::mPrimaryPressed, &stcPcMouseFrame::mPrimaryDown); break;
        case MouseAction::RightClick:
            press(&stcPcMouseFrame::mSecondaryPressed, &stcPcMouseFrame::mSecondaryDown);
            break;
        case MouseAction::MiddleClick: press(&stcPcMouseFrame::mMiddlePressed, &stcPcMouseFrame::mMiddleDown); break;
        case MouseAction::WheelUp:
        case MouseAction::WheelDown:
            f.mWheelMoved = true;
            // One notch is 120 either way, and the table shows that it scrolls the list by one
            // row.
            f.mWheel = action.kind == MouseAction::WheelUp ? 120 : -120;
            mouseFrame(f);
            break;
        }
    }
    void open(Opening opening) {
        // Must be set before the opening, since it decides between the pad page and the keyboard
        // page. Both use mode 1; mode 0 is the registration.
        config->mIsPadInUse = opening == Opening::Pad ? 1 : 0;
        gOpenKeyConfig(opening == Opening::Registration ? 0 : 1);
        ASSERT_NE(g_KeyConfig, nullptr);
        // The pointer is known, away from every row and menu.
        x = 5;
        y = 5;
        // These frames rest the pointer at (5, 5), so the first action of a case is a real
        // movement onto its target.
        for (int i = 0; i < 3; ++i) mouseFrame(stcPcMouseFrame{});
    }

    clsPcMouse mouse;
    clsPcMouse* savedMouse = nullptr;
    int x = 5, y = 5;
    const stcTextureInfo parts[1] = {{11055, 0, 0, 100, 50, 1000, 500}};
};

// Rows of the keyboard page are 28 high from y 127 at x 214-745; the scroll
// bar is at x 746; the preset menu's rows at x 746-909; the bottom menu's
// lines start at x 580, y 381, 409 and 437 (the tests' texts are empty, so
// each line is one pixel wide); the reset dialog's choices at x 480, y 272
// and 300.
int Row(int i) { return 127 + 28 * i + 10; }

// The cases share one configuration object and run in order, but each is reset in the loop below.
// Positions come from Row, which points 10 pixels into a row: Row(2) is 127 + 56 + 10 = 193.
TEST_F(KeyConfigMouseTest, ClicksOnRowsAndMenusAsATable) {
    // Returns a reader of one button's first key. The checks that capture it by reference are run
    // inside this test, while it still exists.
    const auto keyOf = [](int button) { return [button](const clsConfigManager& c) { return c.mGetKey1(button); }; };
    const MouseCase cases[] = {
        {"pointing at a row selects it", Opening::Keyboard, {{MA::Move, 400, Row(3)}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             // The pointer is back at (5, 5) when this is checked, so the selection also has to
             // outlast the pointer's leaving the row.
             EXPECT_EQ(s.mKeyboardCursor, 3);
             EXPECT_EQ(s.mEditing, 0);
         }},
        {"a click on a row waits for its key", Opening::Keyboard, {{MA::Click, 400, Row(2)}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             EXPECT_EQ(s.mKeyboardCursor, 2);
             EXPECT_EQ(s.mEditing, 1);
             // Row 0 alone is the movement row; a click on any lower row waits for a key and
             // leaves the preset menu shut.
             EXPECT_EQ(s.mPresetMenuOpen, 0);
         }},
        {"a right click gives up the key awaited", Opening::Keyboard,
         {{MA::Click, 400, Row(2)}, {MA::RightClick, 400, Row(2)}},
         [&](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(s.mEditing, 0);
             EXPECT_EQ(s.mStatus, 0) << "the right click is the editing's, not the screen's";
             // Row 2 is button 7, which keeps its default key 38 because no key was taken.
             EXPECT_EQ(keyOf(7)(c), 38u);
         }},
        {"a click on the movement row opens the preset menu on the current preset", Opening::Keyboard,
         {{MA::Click, 400, Row(0)}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             EXPECT_EQ(s.mPresetMenuOpen, 1);
             // The defaults bind button 0 to key 30, A, so the cursor starts on the first preset,
             // the WASD one.
             EXPECT_EQ(s.mPresetCursor, 0);
         }},
        {"a click on a preset applies it", Opening::Keyboard, {{MA::Click, 400, Row(0)}, {MA::Click, 800, Row(1)}},
         [&](const clsKeyConfig& s, const clsConfigManager& c) {
             // The second preset gives the arrow keys, 203 for left and 200 for up. A key that
             // another button already held is not doubled: the two buttons exchange keys.
             EXPECT_EQ(keyOf(0)(c), 203u);
             EXPECT_EQ(keyOf(3)(c), 200u);
             EXPECT_EQ(keyOf(23)(c), 30u) << "button 23 held Left arrow and takes A";
             EXPECT_EQ(s.mPresetMenuOpen, 0);
             EXPECT_EQ(s.mEditing, 0);
         }},
        {"a right click closes the preset menu unchanged", Opening::Keyboard,
         {{MA::Click, 400, Row(0)}, {MA::RightClick, 800, Row(1)}},
         [&](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(keyOf(0)(c), 30u);
             EXPECT_EQ(s.mPresetMenuOpen, 0);
             EXPECT_EQ(s.mEditing, 0);
         }},
        {"the wheel scrolls by one row", Opening::Keyboard,
         {{MA::WheelDown, 400, 200}, {MA::WheelDown, 400, 200}, {MA::WheelUp, 400, 200}},
         [](const clsKeyConfig& s, const clsConfigManager&) { EXPECT_EQ(s.mKeyboardTop, 1); }},
        {"the wheel stops at the last rows", Opening::Keyboard,
         std::vector<MouseAction>(8, MouseAction{MA::WheelDown, 400, 200}),
         [](const clsKeyConfig& s, const clsConfigManager&) { EXPECT_EQ(s.mKeyboardTop, 5); }},
        {"a press at the scroll bar's foot shows the last rows", Opening::Keyboard, {{MA::Click, 756, 127 + 91}},
         [](const clsKeyConfig& s, const clsConfigManager&) { EXPECT_EQ(s.mKeyboardTop, 5); }},
        {"a press half way down the scroll bar", Opening::Keyboard, {{MA::Click, 756, 127 + 46}},
         [](const clsKeyConfig& s, const clsConfigManager&) { EXPECT_EQ(s.mKeyboardTop, 2); }},
        {"a right click leaves the screen", Opening::Keyboard, {{MA::RightClick, 400, 300}},
         [](const clsKeyConfig& s, const clsConfigManager&) { EXPECT_EQ(s.mStatus, 2); }},
        {"the first bottom line turns to the pad page", Opening::Keyboard, {{MA::Click, 580, 391}},
         [](const clsKeyConfig& s, const clsConfigManager&) { EXPECT_EQ(s.mKeyboardPage, 0); }},
        {"the bottom menu waits while a key is awaited", Opening::Keyboard,
         {{MA::Click, 400, Row(2)}, {MA::Click, 580, 391}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             // The same click turned the page in the case before; here it must change neither the
             // page nor the editing.
             EXPECT_EQ(s.mKeyboardPage, 1);
             EXPECT_EQ(s.mEditing, 1);
         }},
        {"the second bottom line opens the help, whose arrows turn the pages round", Opening::Keyboard,
         {{MA::Click, 580, 419}, {MA::Click, 630, 425}, {MA::Click, 690, 425}, {MA::Click, 690, 425}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             // The arrow at x 630 goes back and the one at 690 goes on, and both wrap round over
             // pages 0 to 2.
             EXPECT_EQ(s.mHelpOpen, 1);
             EXPECT_EQ(s.mHelpPage, 1);  // 0, back to 2, on to 0, on to 1
         }},
        {"a right click closes the help and only the help", Opening::Keyboard,
         {{MA::Click, 580, 419}, {MA::RightClick, 400, 300}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             // The innermost open window uses up the right click, so the status stays 0 and the
             // screen itself remains.
             EXPECT_EQ(s.mHelpOpen, 0);
             EXPECT_EQ(s.mStatus, 0);
         }},
        {"the reset dialog's first choice restores every key 1 and keeps key 2", Opening::Keyboard,
         {{MA::Click, 580, 447}, {MA::Click, 480, 282}},
         [&](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(s.mResetDialogOpen, 0);
             // Key 1 was set to 46 beforehand, so the default 23 can only come from the reset,
             // while the 48 set as key 2 has to survive it.
             EXPECT_EQ(keyOf(9)(c), 23u);
             EXPECT_EQ(c.mGetKey2(9), 48u);
         },
         [](clsConfigManager& c) {
             c.mSetKey1(9, 46);
             c.mSetKey2(9, 48);
         }},
        {"the reset dialog's second choice keeps the keys", Opening::Keyboard,
         {{MA::Click, 580, 447}, {MA::Click, 480, 310}},
         [&](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(s.mResetDialogOpen, 0);
             // The key changed beforehand is still 46, so the dialog closed without touching the
             // bindings.
             EXPECT_EQ(keyOf(9)(c), 46u);
         },
         [](clsConfigManager& c) { c.mSetKey1(9, 46); }},
        {"pointing at labels of both columns selects their positions", Opening::Pad,
         {{MA::Move, 200, 130}, {MA::Move, 800, 268}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             // Positions run down the left column as 0 to 5 and the right as 6 to 11. The last
             // point, at y 268, is on the fifth right label, so 6 + 4 = 10; the first point was
             // position 1.
             EXPECT_EQ(s.mPosition, 10);
             EXPECT_EQ(s.mEditing, 0);
         }},
        {"a click on a label opens the pad list for its position", Opening::Pad, {{MA::Click, 800, 83}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             EXPECT_EQ(s.mPosition, 6);
             EXPECT_EQ(s.mEditing, 1);
         }},
        {"a click on a pad row gives its button the position's pad slot", Opening::Pad,
         {{MA::Click, 200, 83}, {MA::Click, 400, Row(2)}},
         [](const clsKeyConfig& s, const clsConfigManager& c) {
             // The pad list numbers its rows differently from the keyboard page: row 2 is button 9
             // here but button 7 there.
             EXPECT_EQ(s.mPadCursor, 2);
             EXPECT_EQ(c.mGetPadAssign(9), 8) << "position 0 stands for slot 8";
             EXPECT_EQ(c.mGetPadAssign(11), 3) << "button 11 held slot 8 and takes button 9's slot";
         }},
        {"the pad list's scroll bar places its first row", Opening::Pad,
         {{MA::Click, 200, 83}, {MA::Click, 740, 127 + 36}},
         [](const clsKeyConfig& s, const clsConfigManager&) { EXPECT_EQ(s.mPadTop, 2); }},
        {"a right click closes the pad list, not the screen", Opening::Pad,
         {{MA::Click, 200, 83}, {MA::RightClick, 400, 300}},
         [](const clsKeyConfig& s, const clsConfigManager&) {
             // The list closes as the help does: the click is spent on it, and a second one would
             // be needed to leave the screen.
             EXPECT_EQ(s.mEditing, 0);
             EXPECT_EQ(s.mStatus, 0);
         }},
        {"twelve middle clicks skip every step and ask whether to keep", Opening::Registration,
         std::vector<MouseAction>(12, MouseAction{MA::MiddleClick, 400, 300}),
         [](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(s.mRegistrationDialogOpen, 1);
             // A skipped step leaves its slot without a button, stored as -1. The configuration
             // holds these values already while the question is being asked.
             for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(c.mGetPadRemap(slot), -1) << slot;
         }},
        {"the dialog's first choice keeps the registration", Opening::Registration,
         [] {
             // Twelve skips bring up the dialog, and the thirteenth action answers it. The list is
             // built in a lambda that is called at once, since a braced list cannot repeat an
             // entry.
             std::vector<MouseAction> a(12, MouseAction{MA::MiddleClick, 400, 300});
             a.push_back({MA::Click, 400, 268});
             return a;
         }(),
         [](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(s.mStatus, 2);
             EXPECT_EQ(c.mGetPadRemap(0), -1);
         }},
        {"the dialog's second choice starts again from the remap as it was", Opening::Registration,
         [] {
             std::vector<MouseAction> a(12, MouseAction{MA::MiddleClick, 400, 300});
             a.push_back({MA::Click, 400, 296});
             return a;
         }(),
         [](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(s.mRegistrationDialogOpen, 0);
             // Step 10 and motion 30 are the registration's beginning, so the whole sequence is
             // asked again and not just its last step.
             EXPECT_EQ(s.mRegistration.mStep, 10);
             EXPECT_EQ(s.mPadAnimation.mMotion, 30);
             EXPECT_EQ(c.mGetPadRemap(0), 1) << "a generic pad's default";
         }},
        {"a right click abandons the registration", Opening::Registration,
         {{MA::MiddleClick, 400, 300}, {MA::RightClick, 400, 300}},
         [](const clsKeyConfig& s, const clsConfigManager& c) {
             EXPECT_EQ(s.mStatus, 2);
             // One step was skipped before leaving, yet slot 0 reads the default 1, unlike the -1
             // of a registration that was kept.
             EXPECT_EQ(c.mGetPadRemap(0), 1);
         }},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's screen may still be open, even with status 2, because stepping does not
        // close it.
        gCloseKeyConfig();
        // Cases depend on this fresh start: the kept registration leaves slot 0 at -1, and the
        // case after it expects the default 1. The case's own changes come after it, or they would
        // be lost.
        config->mSetDefaultKeys();
        if (c.before) c.before(*config);
        open(c.opening);
        for (const MouseAction& action : c.actions) run(action);
        x = 5;
        y = 5;
        // The pointer is moved off and three frames pass, so changes that take effect a frame
        // later are done before the check.
        for (int i = 0; i < 3; ++i) mouseFrame(stcPcMouseFrame{});
        // A missing screen ends the whole table here, as the check would otherwise read through a
        // null pointer.
        ASSERT_NE(g_KeyConfig, nullptr);
        c.check(*g_KeyConfig, *config);
    }
}

TEST_F(KeyConfigMouseTest, EachSkippedStepPlaysThePadAnimationsNextMotion) {
    open(Opening::Registration);
    EXPECT_EQ(g_KeyConfig->mPadAnimation.mMotion, 30);
    // Eleven motions follow the opening's 30, one for each further step. They do not run in
    // numeric order, so the list must be changed together with the order of the steps.
    const int32_t motions[] = {40, 20, 50, 60, 70, 80, 90, 120, 130, 100, 110};
    for (int32_t motion : motions) {
        run({MA::MiddleClick, 400, 300});
        EXPECT_EQ(g_KeyConfig->mPadAnimation.mMotion, motion);
        EXPECT_EQ(g_KeyConfig->mRegistrationDialogOpen, 0);
    }
    // The twelfth skip has no step left to go to and brings up the dialog, which stayed closed
    // through the eleven before.
    run({MA::MiddleClick, 400, 300});
    EXPECT_EQ(g_KeyConfig->mRegistrationDialogOpen, 1);
}

}  // namespace
