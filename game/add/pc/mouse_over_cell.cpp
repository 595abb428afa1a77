/*
 * Projects the four corners of a cell's top to the screen and asks whether the pointer is inside
 * the resulting shape. The cursor-cell questions test a mouse button first, turn the cursor's
 * world position into a cell and then share the same path as gIsMouseOverCell. The projection is
 * passed in as a function, so gIsPointOverCell itself depends on neither the mouse nor the camera.
 */
#include "game/add/pc/mouse_over_cell.h"

#include "game/add/pc/pc_mouse.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/scene_helpers.h"

namespace {

struct ScreenPoint {
    float x, y;
};

// The cross product of (b - a) and (p - a), truncated as the test takes it;
// in 64 bits, so a far-off pointer cannot overflow it.
int64_t EdgeSide(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& p) {
    const double cross = static_cast<double>(b.x - a.x) * static_cast<double>(p.y - a.y) -
                         static_cast<double>(b.y - a.y) * static_cast<double>(p.x - a.x);
    // Converting a double beyond the int64_t range is undefined in C++, so large values are pinned
    // before the cast.
    if (cross >= 9.0e18) return INT64_MAX;
    if (cross <= -9.0e18) return INT64_MIN;
    return static_cast<int64_t>(cross);
}

bool InsideTriangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, const ScreenPoint& p) {
    const int64_t s0 = EdgeSide(a, b, p), s1 = EdgeSide(b, c, p), s2 = EdgeSide(c, a, p);
    // Both signs are accepted because the projected corners may run either way round on the
    // screen.
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

bool MouseOverCellWith(int32_t x, int32_t z, uint32_t bit) {
    if (g_PcMouse == nullptr || !g_PcMouse->mTestButtons(bit)) return false;
    return gIsMouseOverCell(x, z);
}

void CursorCell(int32_t* x, int32_t* z) {
    *x = static_cast<int32_t>(g_Cursor.mPos[0]) / 12;
    *z = static_cast<int32_t>(g_Cursor.mPos[2]) / 12;
}

}  // namespace

bool gIsPointOverCell(int32_t x, int32_t z, int32_t px, int32_t py, WorldToScreenFn project) {
    if (x < 0 || z < 0 || x >= g_HexMap.m_width || z >= g_HexMap.m_height || project == nullptr) return false;
    const float cx = static_cast<float>(12 * x + 6), cz = static_cast<float>(12 * z + 6);
    // One height, taken at the cell's centre, serves all four corners: cell x 2 has its centre at
    // 30 and its corners at 24 and 36.
    const float h = gGetStandHeightExcept(cx, cz, -1);
    const float corners[4][2] = {{cx - 6, cz - 6}, {cx - 6, cz + 6}, {cx + 6, cz + 6}, {cx + 6, cz - 6}};
    ScreenPoint c[4];
    for (int32_t i = 0; i < 4; ++i) {
        const float point[4] = {corners[i][0], h, corners[i][1], 1.0f};
        float out[4];
        project(out, point);
        // The projection's y grows upwards and the pointer's downwards, so 500 becomes 44.
        c[i] = {out[0], 544.0f - out[1]};
    }
    const ScreenPoint p{static_cast<float>(px), static_cast<float>(py)};
    return InsideTriangle(c[0], c[1], c[2], p) || InsideTriangle(c[0], c[2], c[3], p);
}

bool gIsMouseOverCell(int32_t x, int32_t z) {
    if (x < 0 || z < 0 || x >= g_HexMap.m_width || z >= g_HexMap.m_height) return false;
    const int32_t px = g_PcMouse != nullptr ? g_PcMouse->mGetX() : -1;
    const int32_t py = g_PcMouse != nullptr ? g_PcMouse->mGetY() : -1;
    return gIsPointOverCell(x, z, px, py, gWorldToScreen);
}

bool gIsMouseOverCursorCell() {
    int32_t x, z;
    CursorCell(&x, &z);
    return MouseOverCellWith(x, z, 0x1);
}

bool gIsMouseHeldOverCursorCell() {
    int32_t x, z;
    CursorCell(&x, &z);
    return MouseOverCellWith(x, z, 0x2);
}
