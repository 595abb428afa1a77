#pragma once
// The cursor tests' world: the unit scene (class rows written with the
// database writers, a flat 80 x 80 map at height 10, the unit hooks) with
// fake input and mouse services whose buttons, stick, pointer and
// cell-under-pointer answers a test sets, stand heights read from the map,
// and the game camera turned as a test asks.

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "game/rt560e/game/cursor/cursor_services.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

namespace cursortest {

struct Input {
    std::set<int32_t> held;
    std::map<int32_t, int32_t> pressed;  // button -> 2 new, 1 repeat pulse
    int32_t stick[2][2] = {};
    bool mouseMoved = false;
    uint32_t mouseBits = 0;
    int32_t mouseX = 480, mouseY = 272;
    bool mouseInClient = true;
    int32_t mouseClears = 0;
    std::set<std::pair<int32_t, int32_t>> underPointer;
    int32_t popups = 0;
    int32_t facility716 = 0;
    int32_t jumpCounts = 0;
    int32_t fieldStores = 0;
    // Stand heights by cell, else the map's height at the point.
    std::map<std::pair<int32_t, int32_t>, float> heights;
};

Input& TheInput();

// The fake services alone (a clean input), for scenes without the unit
// world; and the defaults back.
void InstallFakeServices();
void RemoveFakeServices();

// Camera yaw in the input's degrees (radians times -180 / pi).
void SetCameraYawDegrees(int32_t degrees);

class CursorScene : public unittest::UnitScene {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace cursortest
