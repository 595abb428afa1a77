/*
 * Lets cursor and camera tests state which buttons, sticks and mouse events the game sees, while
 * the game's own input code still does the reading. Mouse questions are answered from one shared
 * Input record through a table of fake services; buttons and sticks are written raw into pad slot
 * 0 and then polled. InstallFakeServices must come first, because the button and stick helpers do
 * nothing without the input it creates, and RemoveFakeServices puts the replaced globals back. The
 * scene fixture does both around each test and also resets the camera and the cursor.
 */
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

#include <cmath>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "input/pad.h"
#include "platform/window/window.h"
#include "tests/fixtures/input_backend.h"

namespace cursortest {

namespace {

constexpr float kPi = 3.14159265358979f;

bool Moved() { return TheInput().mouseMoved; }
bool Bits(uint32_t mask) { return (TheInput().mouseBits & mask) != 0; }
void Position(int32_t* x, int32_t* y) {
    *x = TheInput().mouseX;
    *y = TheInput().mouseY;
}
bool InClient() { return TheInput().mouseInClient; }
// Only counts the calls and leaves the mouse bits set, so a test can check that a clear was asked
// for.
void Clear() { ++TheInput().mouseClears; }
bool OverCell(int32_t x, int32_t z) { return TheInput().underPointer.count({x, z}) != 0; }
int32_t Popups() { return TheInput().popups; }

// Filled by position, so the order must follow the fields of stcCursorServices. It is static
// because its address is handed to the game.
const stcCursorServices kFakes = {Moved, Bits, Position, InClient, Clear, OverCell, Popups};

// The game's input over pad 0 of a hand-filled back end, the game window in
// front (the running engine's window when a scene started one), the default
// bindings.
struct GameInput {
    // Both globals are saved before either is replaced. A window system is made only when none is
    // running; its handle is a made-up number that is never opened, and the back end reports it as
    // the foreground window.
    GameInput() : savedSystem(g_WinTargetSystem), savedConfig(g_ConfigManager) {
        if (savedSystem == nullptr) {
            backend = std::make_unique<fixtures::FakeInputBackend>();
            system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
            system->hWnd = reinterpret_cast<platform::input::WindowHandle>(uintptr_t{0x4000});
            g_WinTargetSystem = system.get();
            backend->setForeground(system->hWnd);
        }
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(0);
        // Sticks stand for nothing but themselves.
        gSetStickAsButtons(0);
    }
    // The globals go back to the saved objects in the body, before the members they point to are
    // destroyed.
    ~GameInput() {
        Zant::Input::g_InputPadSlots[0] = Zant::Input::CPad{};
        gInitGameInput();
        gSetStickAsButtons(1);
        g_ConfigManager = savedConfig;
        g_WinTargetSystem = savedSystem;
    }
    Zant::Core::System::CWinTargetSystem* savedSystem;
    clsConfigManager* savedConfig;
    // Only without a running engine, whose window and input stay its own.
    std::unique_ptr<fixtures::FakeInputBackend> backend;
    // Declared after the back end, so it is destroyed before it.
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    clsConfigManager config;
    // Indexed by stick, then axis (0 for x, 1 for y). The values last from poll to poll until
    // SetStick changes them.
    int16_t sticks[2][2] = {};
    // The buttons of the last SetButtons call, kept so that SetStick can repeat them.
    std::set<int32_t> held;
};

std::unique_ptr<GameInput> g_GameInput;

// Held buttons on pad buttons set their bits; those on stick directions
// (bits 19-26: left stick left, right, up, down, then the right stick's)
// deflect that stick fully.
void Poll(const std::set<int32_t>& buttons) {
    Zant::Input::CPad& pad = Zant::Input::g_InputPadSlots[0];
    // Worked on as a copy, so a direction button deflects the stick for this poll only and the
    // values from SetStick survive.
    int16_t sticks[2][2] = {{g_GameInput->sticks[0][0], g_GameInput->sticks[0][1]},
                            {g_GameInput->sticks[1][0], g_GameInput->sticks[1][1]}};
    pad.held = 0;
    for (int32_t b : buttons) {
        const int32_t bit = gPadAssignToBit(b);
        if (bit >= 0 && bit < 16) pad.held |= gPadBitToMask(bit);
        // Bit 24 gives axis (24 - 19) / 2 = 2, which is stick 1, axis 0; the odd remainder makes
        // it 127, so the right stick goes right. Bits outside both ranges press nothing.
        if (bit >= 19 && bit <= 26) {
            const int32_t axis = (bit - 19) / 2;
            sticks[axis / 2][axis % 2] = (bit - 19) % 2 == 0 ? -128 : 127;
        }
    }
    pad.rawLeftStickX = sticks[0][0];
    pad.rawLeftStickY = sticks[0][1];
    pad.rawRightStickX = sticks[1][0];
    pad.rawRightStickY = sticks[1][1];
    gPollInput();
}

void StartGameInput() {
    // The old input must be gone before the new one is built. Otherwise the new one would save the
    // old one's pointers as the originals, and the old destructor would then undo what the new one
    // had just installed.
    g_GameInput.reset();
    g_GameInput = std::make_unique<GameInput>();
    Poll({});
}

}  // namespace

Input& TheInput() {
    static Input input;
    return input;
}

void InstallFakeServices() {
    TheInput() = Input{};
    gSetCursorServices(&kFakes);
    StartGameInput();
}

void RemoveFakeServices() {
    // The shared Input record is left as it is, so its counters can still be read after removal.
    gSetCursorServices(nullptr);
    g_GameInput.reset();
}

// An auto-repeat pulse comes on the 14th poll a pad bit is held: buttons
// answering 1 are held from the first of 14 polls, those held without a
// press from the second, and those newly pressed on the last only.
void SetButtons(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed) {
    if (!g_GameInput) return;
    g_GameInput->held = held;
    for (const auto& [b, state] : pressed)
        if (state != 0) g_GameInput->held.insert(b);
    // A poll with everything released ends earlier holds, so the count to the 14th poll starts
    // afresh.
    Poll({});
    constexpr int32_t kPulsePoll = 14;
    for (int32_t poll = 1; poll <= kPulsePoll; ++poll) {
        std::set<int32_t> down;
        // State 1 is down for all 14 polls and pulses on the last; state 2 is down for that one
        // poll, a fresh press. A button that is merely held is down for polls 2 to 14, 13 in all,
        // one short of a pulse.
        for (const auto& [b, state] : pressed)
            if (state == 1 || (state == 2 && poll == kPulsePoll)) down.insert(b);
        if (poll >= 2)
            for (int32_t b : held)
                if (pressed.count(b) == 0) down.insert(b);
        Poll(down);
    }
}

// Exactly one poll, with no release before it. The remembered held set is not changed, so a later
// SetStick goes back to the buttons of the last SetButtons.
void PollButtons(const std::set<int32_t>& down) {
    if (g_GameInput) Poll(down);
}

void SetStick(int32_t stick, int32_t x, int32_t y) {
    if (!g_GameInput || stick < 0 || stick > 1) return;
    g_GameInput->sticks[stick][0] = static_cast<int16_t>(x);
    g_GameInput->sticks[stick][1] = static_cast<int16_t>(y);
    // Passes a copy, because SetButtons assigns to the very set it would otherwise be reading.
    // Buttons pressed earlier are now only held, so moving a stick does not press them again.
    SetButtons(std::set<int32_t>(g_GameInput->held));
}

void SetCellHeight(int32_t cx, int32_t cz, float height) {
    g_HexMap.mSetCellHeight(cx, cz, height);
    // The map height and the stand height are separate stores; both are written so that they agree
    // for whichever code reads the ground.
    gSetCellStandHeight(cx, cz, height);
}

void ResetHeights(float level) {
    for (int32_t z = 0; z < 80; ++z)
        for (int32_t x = 0; x < 80; ++x) SetCellHeight(x, z, level);
}

void SetCameraYawDegrees(int32_t degrees) {
    const float yaw = static_cast<float>(degrees) * -kPi / 180.0f;
    // 90 degrees becomes about -1.571 radians. Angle, goal and final angle are set alike, so no
    // turn is left to play out.
    g_GameCamera.mAngles[1] = g_GameCamera.mAngleGoals[1] = g_GameCamera.mFinalAngles[1] = yaw;
}

void KeepBattleGoing() {
    // Static because the unit keeps a pointer to it after this function returns; it is refilled on
    // each call, so damage from an earlier test does not carry over.
    static stcCharaRecord keeperRecord;
    keeperRecord = stcCharaRecord();
    keeperRecord.inUse = 1;
    keeperRecord.classId = 1010;
    keeperRecord.hp = keeperRecord.stat[0] = 100;
    // One active unit for each side, in neighbouring cells (77, 78) and (78, 78) near the map's
    // far corner. Only the first has a record behind it.
    const struct {
        int32_t slot;
        stcCharaRecord* record;
        uint8_t side;
        int32_t cx;
    } keepers[] = {{160, &keeperRecord, 0, 77}, {161, nullptr, 1, 78}};
    for (const auto& k : keepers) {
        clsCharacter& unit = g_BattleUnits[k.slot];
        unit.mRecord = k.record;
        unit.mActive = 1;
        unit.mUnitIndex = static_cast<int16_t>(k.slot);
        unit.mSide = k.side;
        unit.mCarriedBy = unit.mCarrying = -1;
        unit.mFootprintCount = 0;
        unit.mSetPosition(static_cast<float>(k.cx * 12 + 6), 10.0f, static_cast<float>(78 * 12 + 6));
        // The cell is worked out from the position, so the position has to be set first.
        gSetUnitCellFromPosition(&unit);
    }
}

void CursorScene::SetUp() {
    unittest::UnitScene::SetUp();
    InstallFakeServices();
    // The reset comes before the layout and yaw settings, which it could otherwise overwrite.
    g_GameCamera.mReset();
    g_GameCamera.mLayoutSwitch = 0;
    g_GameCamera.mLayoutValue = 1;  // odd: the normal layout
    SetCameraYawDegrees(0);
    gResetCameraRotation();
    for (int32_t option : {11, 16}) gSetOption(option, 0);
    g_Cursor.mReset();
    g_Cursor.mInit();
    g_Cursor.mClearMouseState();
    g_Cursor.mMouseDriven = 0;
    g_Cursor.mBusyWord = 0;
}

void CursorScene::TearDown() {
    // The cursor is reset while the fake services are still installed, and the base scene goes
    // last.
    g_Cursor.mReset();
    g_Cursor.mMouseDriven = 0;
    RemoveFakeServices();
    gResetCameraRotation();
    g_GameCamera.mReset();
    unittest::UnitScene::TearDown();
}

// Opaque pure red under the cursor's own animation number, so a read-back pixel of (255, 0, 0) can
// be taken for the cursor.
fixtures::AnmRecordDesc RedCursorSquare() { return fixtures::SquareAnmRecord(kCursorAnimation, 0xFFFF0000u, {2}); }

}  // namespace cursortest
