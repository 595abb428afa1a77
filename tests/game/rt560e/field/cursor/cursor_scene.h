#pragma once
// The cursor tests' world: the unit scene (class rows written with the
// database writers, a flat 80 x 80 map at height 10, the unit hooks), the
// program's own game buttons over pad 0 of a hand-filled input back end (the
// default key bindings), fake mouse services whose pointer and events a test
// sets (the PC mouse lies in a layer above the cursor), stand heights read
// from the map, and the game camera turned as a test asks.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "game/rt560e/field/cursor/cursor_services.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace cursortest {

// The mouse and the other services above the cursor.
struct Input {
    bool mouseMoved = false;
    uint32_t mouseBits = 0;
    int32_t mouseX = 480, mouseY = 272;
    bool mouseInClient = true;
    int32_t mouseClears = 0;
    std::set<std::pair<int32_t, int32_t>> underPointer;
    int32_t popups = 0;
};

Input& TheInput();

// The cursor animation for drawn scenes: motion 2, a 64 x 64 red square
// centred on the cursor.
fixtures::AnmRecordDesc RedCursorSquare();

// The game buttons and the fake services alone (a clean input), for scenes
// without the unit world; and everything back.
void InstallFakeServices();
void RemoveFakeServices();

// The game buttons of the next reads, through the program's own input poll
// over pad 0: `held` held but not newly pressed (0 from gIsButtonPressed),
// `pressed` answering gIsButtonPressed with 2 (newly pressed) or 1 (an
// auto-repeat pulse), held too. A button on a stick direction (19-26) is
// held by deflecting that stick fully; sticks otherwise keep what SetStick
// gave them.
void SetButtons(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {});
inline void Hold(const std::set<int32_t>& held) { SetButtons(held); }
// One frame of the program's input poll with exactly `down` held, for tests
// that follow a hold frame by frame (its auto-repeat and its resets).
void PollButtons(const std::set<int32_t>& down);
inline void ReleaseButtons() { SetButtons({}); }
// Stick 0 (left) or 1 (right) deflected; the buttons held stay held.
void SetStick(int32_t stick, int32_t x, int32_t y);
// The stand height of a cell, on the battle map.
void SetCellHeight(int32_t cx, int32_t cz, float height);
// Every cell at one height (by default the scene's 10). The game's ground
// lies above 0 (y grows downward, 0 is no ground): a test that reads stand
// heights sets a ground below 0.
void ResetHeights(float level = 10.0f);

// Camera yaw in the input's degrees (radians times -180 / pi).
void SetCameraYawDegrees(int32_t degrees);

// A battle in progress for the scenes that run the battle task, whose end
// tests would otherwise end a battle without enemies (a win) or without the
// player's fighters (a loss) on its first frame: a fighter of side 0 in unit
// slot 160 and an object of side 1 in slot 161, both on the far corner cells
// (77, 78) and (78, 78). The other slots stay free for the scenes.
void KeepBattleGoing();

class CursorScene : public unittest::UnitScene {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace cursortest
