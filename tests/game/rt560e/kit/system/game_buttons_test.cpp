/*
 * Feeds made-up keyboard and pad states through the button layer and checks what its queries
 * answer frame by frame. Keys set on the fake back end reach the game through
 * g_InputKeyboard.update() and then gPollInput(), while pad input is either written straight into
 * slot 0 or read by PollPads() from an attached fake pad. The fixture installs the window,
 * keyboard, pads and configuration as globals before the first poll and takes them down after each
 * test. Because the modes are global too, a test that changes one relies on the next SetUp to put
 * it back.
 */
#include "game/rt560e/kit/system/game_buttons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/steam_manager.h"
#include "input/keyboard_mouse.h"
#include "input/pad.h"
#include "platform/input/input.h"
#include "platform/steam/steam.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/input_backend.h"

namespace pi = platform::input;
using namespace Zant::Input;

namespace {

constexpr int kKeyK = 37;    // decide
constexpr int kKeyTab = 15;  // button 18 (and 5)
// Scan codes, the numbers that backend.setKey and gIsScanCodePressed take; they are not game
// button numbers.
constexpr int kKeyA = 30, kKeyS = 31, kKeyW = 17, kKeyD = 32;
constexpr int kKeyLeft = 203;
constexpr int kButtonMoveLeft = 0;
constexpr int kButtonTab = 18;

// Two distinct non-null values with no real window behind them; the tests only need the foreground
// window to match or differ from system->hWnd.
pi::WindowHandle GameWindow() { return reinterpret_cast<pi::WindowHandle>(uintptr_t{0x4000}); }
pi::WindowHandle OtherWindow() { return reinterpret_cast<pi::WindowHandle>(uintptr_t{0x5000}); }

// The game buttons over the engine's keyboard on a fake back end and pad 0's
// slot, which the tests set as the pad poll would.
class GameButtonsTest : public testing::Test {
protected:
    // The foreground window and system->hWnd must be the same handle, or the poll treats the game
    // as being in the background and answers nothing. The configuration must also be in place
    // before gInitGameInput() and the idle frames.
    void SetUp() override {
        backend.setForeground(GameWindow());
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
        system->hWnd = GameWindow();
        g_WinTargetSystem = system.get();
        g_InputPads = new CPadMgr();
        ASSERT_EQ(pi::DirectInput8Create(nullptr, pi::kDirectInputVersion, &directInput), pi::kOk);
        // Assigning a new object drops the key state of the previous test before the device is
        // created.
        g_InputKeyboard = CKeyboard{};
        g_InputKeyboard.create(directInput, GameWindow());
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
        // These modes outlive a test. The editor test, for one, leaves its direction keys switched
        // on, so the baseline is set here rather than trusted.
        gSetScriptedInputMode(0);
        gSetStickAsButtons(1);
        gSetEditorDirectionKeys(0);
        gInitGameInput();
        // A few idle frames: whatever an earlier test left is let go of.
        for (int i = 0; i < 3; ++i) frame();
    }
    // The globals point at fixture members, or in one test at a local clsSteamManager, so they are
    // cleared before those objects die. The keyboard is released before the DirectInput object
    // that created it.
    void TearDown() override {
        g_InputPadSlots[0] = CPad{};
        g_InputKeyboard.release();
        // Pad types set by a test must not survive: GameButtonTables runs without this fixture and
        // expects pad state 0 not to be an open PlayStation pad.
        for (int i = 0; i < kPadCount; ++i) g_InputPadStates[i] = CPadState{};
        delete g_InputPads;
        g_InputPads = nullptr;
        directInput->Release();
        g_ConfigManager = nullptr;
        g_SteamManager = nullptr;
        g_WinTargetSystem = nullptr;
    }

    // The keyboard is read first so that the poll sees keys changed since the last frame. Pads are
    // not read here; whatever slot 0 holds stays held from frame to frame.
    void frame() {
        g_InputKeyboard.update();
        gPollInput();
    }
    // Leaves `pressed` alone and stays in force until the next call, so a button is let go with
    // setPad(0). Left out, the stick values fall back to centre.
    void setPad(uint64_t held, int16_t leftX = 0, int16_t leftY = 0) {
        CPad& pad = g_InputPadSlots[0];
        pad.held = held;
        pad.rawLeftStickX = leftX;
        pad.rawLeftStickY = leftY;
    }
    // gIsButtonPressed over `frames` frames.
    std::vector<int32_t> answers(int32_t button, int frames) {
        // Each answer is taken after its own poll, so index 0 is the first frame after the change
        // and index 13 is held frame 14.
        std::vector<int32_t> out;
        for (int i = 0; i < frames; ++i) {
            frame();
            out.push_back(gIsButtonPressed(button, 0));
        }
        return out;
    }
    // mPosition is the index of the newest word, not of the next free place, so this is the word
    // built by the latest poll.
    uint32_t padWord() const {
        const stcInputHistory history = gGetPadHistory(0);
        return history.mStart[history.mPosition];
    }

    // Declared first, so it is destroyed last, after the system that was set up on top of it.
    fixtures::FakeInputBackend backend;
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    pi::DirectInput* directInput = nullptr;
    clsConfigManager config;
};

// 2 on the first frame, 1 on held frames 14, 17 and 20, 0 in between.
const std::vector<int32_t> kHeldTwentyFrames = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};

// On frame 20 the button is still held but no longer triggered, as a trigger belongs to the first
// frame of a press. One frame after the release both are gone, and a new press triggers again.
TEST_F(GameButtonsTest, AHeldKeyAnswersNewlyPressedThenRepeatsOnFramesFourteenSeventeenTwenty) {
    backend.setKey(kKeyK, true);
    EXPECT_EQ(answers(g_DecideButton, 20), kHeldTwentyFrames);
    EXPECT_TRUE(gIsButtonHeldRaw(g_DecideButton, 0));
    EXPECT_FALSE(gIsButtonTriggered(g_DecideButton, 0));
    backend.setKey(kKeyK, false);
    EXPECT_EQ(answers(g_DecideButton, 1), std::vector<int32_t>{0});
    EXPECT_FALSE(gIsButtonHeldRaw(g_DecideButton, 0));
    backend.setKey(kKeyK, true);
    frame();
    EXPECT_TRUE(gIsButtonTriggered(g_DecideButton, 0));
    EXPECT_EQ(gIsButtonPressed(g_DecideButton, 1), 0);  // there is only player 0
}

// Button 18 has no pad bit (-1). The key still gives the initial 2, but neither the repeat nor the
// raw held state follows, even with the key down for 30 frames.
TEST_F(GameButtonsTest, AButtonWithKeysButNoPadSlotNeverRepeats) {
    backend.setKey(kKeyTab, true);
    const std::vector<int32_t> got = answers(kButtonTab, 30);
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(std::count(got.begin(), got.end(), 1), 0);
    EXPECT_FALSE(gIsButtonHeldRaw(kButtonTab, 0));
    EXPECT_EQ(gPadAssignToBit(kButtonTab), -1);
}

TEST_F(GameButtonsTest, APadButtonCountsWithThePadBitsHoldCounter) {
    // Decide is pad slot 1, which a generic pad remaps to pad bit 0: A.
    ASSERT_EQ(gPadAssignToBit(g_DecideButton), 0);
    setPad(kPadA);
    EXPECT_EQ(answers(g_DecideButton, 20), kHeldTwentyFrames);
    // Pad input switches the configuration over to the pad; a later test shows an ordinary key
    // switching it back.
    EXPECT_EQ(config.mIsPadInUse, 1);

    // After a reset of the button states a held pad button stops repeating
    // until it has been let go once.
    gResetButtonStates();
    // The pad button stays down across the reset. These are frames 21 to 32 of the hold, which at
    // the three-frame interval seen above would hold several repeats.
    const std::vector<int32_t> afterReset = answers(g_DecideButton, 12);
    EXPECT_EQ(std::count(afterReset.begin(), afterReset.end(), 1), 0);
    // One polled frame without the button is enough to end the block; the new press then repeats
    // on its own frame 14, the last of the fourteen answers.
    setPad(0);
    frame();
    setPad(kPadA);
    EXPECT_EQ(answers(g_DecideButton, 14).back(), 1);
}

// Unlike a pad button, a key keeps its hold count through the reset: five frames before it plus
// nine after it (index 8) make frame 14, where the first repeat falls.
TEST_F(GameButtonsTest, AResetLeavesAHeldKeyRepeating) {
    backend.setKey(kKeyK, true);
    answers(g_DecideButton, 5);
    gResetButtonStates();
    const std::vector<int32_t> got = answers(g_DecideButton, 12);
    EXPECT_EQ(got[8], 1);  // held frame 14
}

// Two limits lie side by side: the movement button counts from 55 inclusive, while the stick's own
// bit in the pad word needs 56. At -55 the button is held with bit 19 clear; at -56 both are set.
TEST_F(GameButtonsTest, TheLeftStickIsAMovementButtonFromFiftyFiveOn) {
    setPad(0, -55, 0);
    frame();
    EXPECT_TRUE(gIsButtonHeldRaw(kButtonMoveLeft, 0));
    EXPECT_FALSE(padWord() & (1u << 19));
    EXPECT_EQ(gGetStickX(0, 0), -55);
    setPad(0, -56, 0);
    frame();
    EXPECT_TRUE(gIsButtonHeldRaw(kButtonMoveLeft, 0));
    EXPECT_TRUE(padWord() & (1u << 19));
    // Off, the stick is no button.
    gSetStickAsButtons(0);
    setPad(0, -55, 0);
    frame();
    EXPECT_FALSE(gIsButtonHeldRaw(kButtonMoveLeft, 0));
    // Up and down come from Y.
    gSetStickAsButtons(1);
    // Positive Y means down: button 1 sits on pad bit 15 (down) and button 3 on bit 14 (up), and
    // here only button 1 is held.
    setPad(0, 0, 70);
    frame();
    EXPECT_TRUE(gIsButtonHeldRaw(1, 0));
    EXPECT_FALSE(gIsButtonHeldRaw(3, 0));
    EXPECT_TRUE(padWord() & (1u << 22));
}

// The press is confirmed first, so the zeros that follow come from the disabling and not from
// missing input. The next poll switches input on again, and the key that is still down counts at
// once.
TEST_F(GameButtonsTest, DisabledInputAnswersNothingForTheRestOfTheFrame) {
    backend.setKey(kKeyK, true);
    setPad(kPadB);
    frame();
    ASSERT_EQ(gIsButtonPressed(g_DecideButton, 0), 2);
    gDisableInputThisFrame();
    EXPECT_EQ(gIsInputEnabled(), 0);
    for (int32_t button = 0; button < kPadBitCount; ++button) {
        EXPECT_EQ(gIsButtonPressed(button, 0), 0) << button;
        EXPECT_FALSE(gIsButtonHeldRaw(button, 0)) << button;
        EXPECT_FALSE(gIsKeyHeld(button, 0)) << button;
        EXPECT_FALSE(gIsKeyTriggered(button, 0, true)) << button;
    }
    frame();
    EXPECT_EQ(gIsInputEnabled(), 1);
    EXPECT_TRUE(gIsKeyHeld(g_DecideButton, 0));
}

// A scripted button clears itself after one poll without being released, whereas a scripted stick
// keeps its value across polls. In this mode gIsButtonPressed ignores the real keyboard, though
// gIsKeyHeld still reads it.
TEST_F(GameButtonsTest, AScriptedPressLastsOnePollAndKeysCountForNothing) {
    gSetScriptedInputMode(1);
    EXPECT_EQ(gIsScriptedInput(), 1);
    gSetScriptedButton(g_DecideButton, 1, 0);
    frame();
    EXPECT_EQ(gIsButtonPressed(g_DecideButton, 0), 2);
    frame();
    EXPECT_EQ(gIsButtonPressed(g_DecideButton, 0), 0);
    backend.setKey(kKeyK, true);
    EXPECT_EQ(answers(g_DecideButton, 3), (std::vector<int32_t>{0, 0, 0}));
    // The engine's keys still answer.
    EXPECT_TRUE(gIsKeyHeld(g_DecideButton, 0));
    EXPECT_FALSE(gIsButtonKeyTriggered(g_DecideButton, 0));
    // A scripted stick held in a movement direction answers 2 every frame.
    gSetScriptedStick(-100.7f, 0.0f, 0);
    float x = 0.0f, y = 1.0f;
    gGetScriptedStick(&x, &y, 0);
    EXPECT_EQ(x, -100.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(answers(kButtonMoveLeft, 3), (std::vector<int32_t>{2, 2, 2}));
    gSetScriptedInputMode(0);
}

// The mask of bit 5 depends on the state of pad 0, so it can change while the game runs. The
// button 13 mask needs an open PS4 pad that Steam has not typed; once typedBySteam is set, the
// usual back mask returns.
TEST_F(GameButtonsTest, APlayStationPadNotTypedBySteamHasBackOnTheTouchPad) {
    EXPECT_EQ(gPadBitToMask(5), kPadBack);
    CPadState& state = *GetPadState(0);
    state.open = 1;
    state.isPs4 = 1;
    EXPECT_EQ(gPadBitToMask(5), kPadButton13);
    state.typedBySteam = 1;
    EXPECT_EQ(gPadBitToMask(5), kPadBack);
}

// Button 10 has a pad bit and could repeat, so the missing repeats come from the keys bound to it.
// The pad is put in use first, so that a wrong switch to the keyboard would show.
TEST_F(GameButtonsTest, TheWindowsKeysPressButNeverRepeatNorMeanTheKeyboard) {
    config.mSetKey1(10, 219);
    config.mSetKey2(10, 220);
    setPad(kPadA);
    frame();
    setPad(0);
    ASSERT_EQ(config.mIsPadInUse, 1);
    backend.setKey(219, true);
    const std::vector<int32_t> got = answers(10, 20);
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(std::count(got.begin(), got.end(), 1), 0);
    EXPECT_EQ(config.mIsPadInUse, 1);
    backend.setKey(219, false);
    backend.setKey(kKeyA, true);
    frame();
    EXPECT_EQ(config.mIsPadInUse, 0);
}

// The key bound to button 0 decides which set drives the stick: with the left arrow there, the
// letters do; with A there, the arrows do. A driven axis goes to its full -128 or 128, and down is
// positive.
TEST_F(GameButtonsTest, TheEditorsDirectionKeysDriveTheLeftStick) {
    gSetEditorDirectionKeys(1);
    // The movement buttons on the arrows: W, A, S and D drive the stick.
    config.mSetKey1(0, kKeyLeft);
    backend.setKey(kKeyA, true);
    backend.setKey(kKeyS, true);
    frame();
    EXPECT_EQ(gGetStickX(0, 0), -128);
    EXPECT_EQ(gGetStickY(0, 0), 128);
    backend.setKey(kKeyW, true);
    frame();
    EXPECT_EQ(gGetStickY(0, 0), -128);  // up wins
    // The pad word of the frame was built before.
    EXPECT_FALSE(padWord() & (1u << 19));
    // Otherwise the arrows drive it.
    config.mSetKey1(0, kKeyA);
    backend.setKey(kKeyA, false);
    backend.setKey(kKeyS, false);
    backend.setKey(kKeyW, false);
    backend.setKey(205, true);
    frame();
    EXPECT_EQ(gGetStickX(0, 0), 128);
    EXPECT_EQ(gGetStickY(0, 0), 0);
    (void)kKeyD;
}

// The key goes down while another window is in front, and two polls pass without taking it in.
// Back in front, the press must appear exactly once; the frame on which it does is left open by
// counting over four.
TEST_F(GameButtonsTest, InTheBackgroundOrUnderTheOverlayTheSnapshotStands) {
    frame();
    backend.setForeground(OtherWindow());
    backend.setKey(kKeyK, true);
    frame();
    EXPECT_EQ(gIsInputEnabled(), 0);
    EXPECT_EQ(gIsButtonPressed(g_DecideButton, 0), 0);
    frame();
    // Back in front: the key pressed meanwhile answers 2 once.
    backend.setForeground(GameWindow());
    std::vector<int32_t> got = answers(g_DecideButton, 4);
    EXPECT_EQ(std::count(got.begin(), got.end(), 2), 1) << got[0] << got[1] << got[2] << got[3];

    clsSteamManager steam;
    g_SteamManager = &steam;
    steam.overlayActive = 1;
    frame();
    EXPECT_EQ(gIsInputEnabled(), 0);
    // Under the overlay even the direct scan code query answers false, although the key is still
    // down.
    EXPECT_FALSE(gIsScanCodePressed(kKeyK));
    steam.overlayActive = 0;
    // The steam manager is removed before the window system, so that the missing window system
    // alone accounts for the disabled input.
    g_SteamManager = nullptr;
    g_WinTargetSystem = nullptr;
    frame();
    EXPECT_EQ(gIsInputEnabled(), 0);
}

// The positions are noted before the first frame, so 1 + 299 = 300 polls bring each ring back to
// where it began. Bits in the key word are game button numbers, not scan codes.
TEST_F(GameButtonsTest, HistoriesKeepThreeHundredFramesOfPadAndKeyWords) {
    const int32_t start = gGetPadHistory(0).mPosition;
    const int32_t keyStart = gGetKeyHistory().mPosition;
    backend.setKey(kKeyK, true);
    setPad(kPadA | kPadDpadUp);
    frame();
    EXPECT_TRUE(gGetKeyHistory().mStart[gGetKeyHistory().mPosition] & (1u << g_DecideButton));
    // Pad bits 0 (A) and 14 (up), and 16-18 for any pad input.
    EXPECT_EQ(padWord() & 0x7FFFFu, (1u << 0) | (1u << 14) | (7u << 16));
    for (int i = 0; i < 299; ++i) frame();
    EXPECT_EQ(gGetPadHistory(0).mPosition, start);
    EXPECT_EQ(gGetKeyHistory().mPosition, keyStart);
}

// The last argument of gIsKeyTriggered decides whether keys count: with only the key down, true
// finds it and false does not. The pad fields are then written after the poll and answer without
// another one.
TEST_F(GameButtonsTest, EngineQueriesReadTheKeyboardAndPadZeroDirectly) {
    backend.setKey(kKeyK, true);
    g_InputKeyboard.update();  // no game poll: the engine answers anyway
    gPollInput();
    EXPECT_TRUE(gIsKeyTriggered(g_DecideButton, 0, true));
    EXPECT_FALSE(gIsKeyTriggered(g_DecideButton, 0, false));
    EXPECT_TRUE(gIsScanCodePressed(kKeyK));
    EXPECT_FALSE(gIsScanCodePressed(0));
    EXPECT_FALSE(gIsScanCodePressed(256));
    g_InputPadSlots[0].pressed = kPadA;
    g_InputPadSlots[0].held = kPadA;
    EXPECT_TRUE(gIsKeyTriggered(g_DecideButton, 0, false));
    EXPECT_TRUE(gIsPadBitPressed(0, 0));
    EXPECT_FALSE(gIsPadBitPressed(0, 19));  // a stick bit has no single mask
    EXPECT_FALSE(gIsPadBitPressed(32, 0));
    EXPECT_FALSE(gIsKeyHeld(19, 0));  // nor a stick-slot button
    EXPECT_TRUE(gIsButtonKeyTriggered(g_DecideButton, 0));
}

// Bit 5 expects kPadBack, which holds only while pad 0 is not an open, untyped PS4 pad.
TEST(GameButtonTables, MasksBitsAndScriptCodes) {
    const uint64_t masks[16] = {kPadA,          kPadB,           kPadX,         kPadY,          kPadStart,   kPadBack,
                                kPadLeftShoulder, kPadRightShoulder, kPadLeftTrigger, kPadRightTrigger,
                                kPadLeftThumb,  kPadRightThumb,  kPadDpadLeft,  kPadDpadRight,  kPadDpadUp,  kPadDpadDown};
    for (int32_t bit = 0; bit < 16; ++bit) EXPECT_EQ(gPadBitToMask(bit), masks[bit]) << bit;
    // Bits without a single button give all ones, not zero. Such a mask ANDed with the held
    // buttons would match any of them, so callers must sort these bits out beforehand.
    for (int32_t bit : {-1, 16, 17, 18, 19, 28, 29}) EXPECT_EQ(gPadBitToMask(bit), ~uint64_t{0}) << bit;

    // Pairs of script code and game button. Unknown codes such as 27 and -1 give 0, which is also
    // the valid move-left button, so the result cannot be used to detect a bad code.
    const int32_t script[][2] = {{0, 3},  {1, 1},   {2, 0},   {3, 2},   {4, 9},   {5, 8},   {6, 7},   {7, 6},
                                 {8, 10}, {9, 13},  {10, 4},  {11, 5},  {12, 11}, {13, 14}, {14, 12}, {15, 15},
                                 {16, 0}, {19, 19}, {26, 26}, {27, 0},  {100, 8}, {101, 7}, {102, 0}, {-1, 0}};
    for (const auto& pair : script) EXPECT_EQ(gScriptButtonToGameButton(pair[0]), pair[1]) << pair[0];
    // 100 and 101 follow the decide and cancel buttons as bound now.
    const int32_t decide = g_DecideButton, cancel = g_CancelButton;
    // Both are globals that other tests read, hence the saved values and the restore below.
    g_DecideButton = 7;
    g_CancelButton = 8;
    EXPECT_EQ(gScriptButtonToGameButton(100), 7);
    EXPECT_EQ(gScriptButtonToGameButton(101), 8);
    g_DecideButton = decide;
    g_CancelButton = cancel;
}

// For example, button 8 gives bit 0 and button 7 gives bit 1. Buttons 16 to 18 have no bit, and 27
// and 28 share stick bits 25 and 26 with the buttons of those numbers, so the mapping cannot be
// inverted.
TEST_F(GameButtonsTest, GameButtonsMapToPadBitsThroughTheirSlots) {
    const int32_t bits[kGameButtonCount] = {12, 15, 13, 14, 4,  5,  3,  1,  0,  2,  6,  8,  10, 7,  9,
                                            11, -1, -1, -1, 19, 20, 21, 22, 23, 24, 25, 26, 25, 26};
    for (int32_t button = 0; button < kGameButtonCount; ++button) {
        EXPECT_EQ(gPadAssignToBit(button), bits[button]) << button;
    }
    EXPECT_EQ(gPadAssignToBit(29), -1);
    EXPECT_EQ(gPadAssignToBit(-1), -1);
    EXPECT_EQ(gGetDirectionInputMode(), 1);
    gSetDirectionInputMode(2);
    EXPECT_EQ(gGetDirectionInputMode(), 2);
    gSetDirectionInputMode(1);
}

// The whole chain on the fake back end: a DirectInput pad read by the pad
// poll, remapped, and seen as the decide button.
TEST_F(GameButtonsTest, APadReadByTheEnginePressesTheDecideButton) {
    fixtures::TempFolder folder;
    ASSERT_TRUE(platform::steam::Init(1, folder.path().c_str()));
    platform::steam::SetGamepadController(5, 4);  // typed, of no kind: no wait for Steam Input
    pi::PadInfo pad{};
    pad.vendor = 0x1234;
    pad.product = 0x5678;
    pad.instance = 1;
    pad.axisCount = 6;
    pad.buttonCount = 14;
    pad.hatCount = 1;
    const uint32_t id = backend.attach(pad);
    ASSERT_EQ(OpenPadDevice(GetPadState(0), directInput, GameWindow(), false), 0);
    ApplyDefaultPadRemap(0);
    for (int i = 0; i < 3; ++i) PollPads();
    // Starting from a centred reading keeps the sticks and the hat from adding input of their own
    // to the one button.
    pi::PadReading reading = fixtures::FakeInputBackend::Centred();
    reading.buttons[1] = 1;  // south: A
    backend.setReading(id, reading);
    std::vector<int32_t> got;
    for (int i = 0; i < 14; ++i) {
        // PollPads() fills the slot that gPollInput() reads, so it comes first in each round.
        // Fourteen rounds reach exactly the first repeat.
        PollPads();
        frame();
        got.push_back(gIsButtonPressed(g_DecideButton, 0));
    }
    EXPECT_EQ(got.front(), 2);
    EXPECT_EQ(got.back(), 1);
    platform::steam::Shutdown();
}

}  // namespace
