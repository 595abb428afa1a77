/*
 * Checks whether a screen point, or the mouse, lies over a hex map cell. A fake projection
 * replaces the camera, so the point query runs on plain numbers, while the other tests go through
 * the mouse and the cursor services. They all share the global map and the global services, so the
 * fixture sizes the map before each test and resets both afterwards.
 */
#include "game/add/pc/mouse_over_cell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/add/pc/cursor_mouse.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

// Looking straight down, four pixels a world unit: cell (x, z) covers the
// screen square from (48 x, 48 z) to (48 x + 48, 48 z + 48) once the helper
// turns y over.
void TopDown(float out[4], const float point[4]) {
    out[0] = point[0] * 4.0f;
    out[1] = 544.0f - point[2] * 4.0f;
    out[2] = point[1];
    out[3] = 1.0f;
}

class MouseOverCell : public ::testing::Test {
protected:
    // Ten by eight makes (9, 7) the last cell inside the map, so x = 10 and z = 8 are the first
    // indices past its two ends.
    void SetUp() override {
        g_HexMap.mReset();
        g_HexMap.m_width = 10;
        g_HexMap.m_height = 8;
    }
    void TearDown() override {
        g_HexMap.mReset();
        gSetCursorServices(nullptr);
    }
};

struct PointCase {
    const char* name;
    int32_t cx, cz, px, py;
    bool over;
};

class PointOverCell : public MouseOverCell, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointOverCell, TestsTheProjectedTopFace) {
    const PointCase& c = GetParam();
    EXPECT_EQ(gIsPointOverCell(c.cx, c.cz, c.px, c.py, TopDown), c.over);
}

// Cell (2, 3) covers x 96 to 144 and y 144 to 192 with its borders included: the corner (144, 192)
// hits, while x 95 and y 193 miss. For the cells off the map, the point lies inside the square
// they would cover, so only the range check can reject them.
const PointCase kPointCases[] = {
    {"Centre", 2, 3, 2 * 48 + 24, 3 * 48 + 24, true},
    {"OnTheDiagonal", 2, 3, 2 * 48 + 10, 3 * 48 + 10, true},
    {"OnAnEdge", 2, 3, 2 * 48, 3 * 48 + 30, true},
    {"OnACorner", 2, 3, 3 * 48, 4 * 48, true},
    {"JustLeft", 2, 3, 2 * 48 - 1, 3 * 48 + 24, false},
    {"JustBelow", 2, 3, 2 * 48 + 24, 4 * 48 + 1, false},
    {"NeighbourCell", 3, 3, 2 * 48 + 24, 3 * 48 + 24, false},
    {"LastCell", 9, 7, 9 * 48 + 24, 7 * 48 + 24, true},
    {"CellMinusOne", -1, 3, -24, 3 * 48 + 24, false},
    {"CellAtTheHeight", 2, 8, 2 * 48 + 24, 8 * 48 + 24, false},
    {"CellAtTheWidth", 10, 3, 10 * 48 + 24, 3 * 48 + 24, false},
    // The pointer queries of a mouse that is off.
    {"MouseOff", 0, 0, INT32_MIN, INT32_MIN, false},
    {"MouseOffOnALargeCell", 9, 7, INT32_MIN, INT32_MIN, false},
};
INSTANTIATE_TEST_SUITE_P(Cells, PointOverCell, ::testing::ValuesIn(kPointCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseOverCell, ACellOutsideTheMapAnswersWithoutAMouse) {
    EXPECT_FALSE(gIsMouseOverCell(-1, 0));
    EXPECT_FALSE(gIsMouseOverCell(0, 8));
    EXPECT_FALSE(gIsMouseOverCursorCell());
}

// With the services cleared the query answers false. After the install the function pointer itself
// is compared, so no mouse position has to be set up.
TEST_F(MouseOverCell, TheCursorAsksTheMouseThroughTheProgramsWiring) {
    gSetCursorServices(nullptr);
    EXPECT_FALSE(gCursorServices().mMouseOverCell(2, 3));
    gInstallCursorMouse();
    EXPECT_EQ(gCursorServices().mMouseOverCell, &gIsMouseOverCell);
}

}  // namespace
