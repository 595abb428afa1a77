/*
 * Answers the cursor code's questions about input, pointer and ground from one shared Input record
 * that a test fills in. The small functions read that record and are handed over as a table
 * through gSetCursorServices. SetUp clears the record and installs the table before it resets the
 * camera, the options and the cursor; TearDown takes the table out again.
 */
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

#include <cmath>

#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/system/game_camera.h"

namespace cursortest {

namespace {

constexpr float kPi = 3.14159265358979f;

bool Held(int32_t b) { return TheInput().held.count(b) != 0; }
// A repeat pulse, state 1, is passed on only when the caller asks for repeats; otherwise it reads
// as 0.
int32_t Pressed(int32_t b, bool repeat) {
    auto it = TheInput().pressed.find(b);
    const int32_t state = it == TheInput().pressed.end() ? 0 : it->second;
    return repeat || state == 2 ? state : 0;
}
void Stick(int32_t stick, int32_t* x, int32_t* y) {
    *x = TheInput().stick[stick][0];
    *y = TheInput().stick[stick][1];
}
bool Moved() { return TheInput().mouseMoved; }
bool Bits(uint32_t mask) { return (TheInput().mouseBits & mask) != 0; }
void Position(int32_t* x, int32_t* y) {
    *x = TheInput().mouseX;
    *y = TheInput().mouseY;
}
bool InClient() { return TheInput().mouseInClient; }
void Clear() { ++TheInput().mouseClears; }
bool OverCell(int32_t x, int32_t z) { return TheInput().underPointer.count({x, z}) != 0; }
float Height(float x, float z) {
    // Rounding down keeps -0.5 in cell -1, where a plain cast would put it in cell 0.
    const auto key = std::make_pair(static_cast<int32_t>(std::floor(x / 12.0f)), static_cast<int32_t>(std::floor(z / 12.0f)));
    auto it = TheInput().heights.find(key);
    return it != TheInput().heights.end() ? it->second : g_HexMap.mGetHeightAt(x, z);
}
// Looks up the plain cell with the same number: with cells of 24, x = 36 is cell 1, read at 12 * 1
// + 6 = 18.
float HeightScaled(float x, float z, const clsCharacter*, int32_t cell) {
    const int32_t cx = static_cast<int32_t>(x) / cell, cz = static_cast<int32_t>(z) / cell;
    return Height(static_cast<float>(12 * cx + 6), static_cast<float>(12 * cz + 6));
}
int32_t Popups() { return TheInput().popups; }
int32_t Facility(int32_t n) { return n == 716 ? TheInput().facility716 : 0; }
void Store() { ++TheInput().fieldStores; }
void CountJump() { ++TheInput().jumpCounts; }

// Filled by position, so the order must follow the fields of stcCursorServices.
const stcCursorServices kFakes = {Held,  Pressed,  Stick,        Moved,  Bits,     Position, InClient, Clear,
                                  OverCell, Height, HeightScaled, Popups, Facility, Store,    CountJump};

}  // namespace

Input& TheInput() {
    static Input input;
    return input;
}

void InstallFakeServices() {
    TheInput() = Input{};
    gSetCursorServices(&kFakes);
}

void RemoveFakeServices() { gSetCursorServices(nullptr); }

void SetCameraYawDegrees(int32_t degrees) {
    const float yaw = static_cast<float>(degrees) * -kPi / 180.0f;
    // All three angles agree, so the yaw is the same whichever one is read.
    g_GameCamera.mAngles[1] = g_GameCamera.mAngleGoals[1] = g_GameCamera.mFinalAngles[1] = yaw;
}

void CursorScene::SetUp() {
    unittest::UnitScene::SetUp();
    InstallFakeServices();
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
    g_Cursor.mReset();
    g_Cursor.mMouseDriven = 0;
    gSetCursorServices(nullptr);
    gResetCameraRotation();
    g_GameCamera.mReset();
    unittest::UnitScene::TearDown();
}

}  // namespace cursortest
