#pragma once
// Picking map cells with the pointer: the top face of a cell, at the
// height a unit stands there, is projected to the 960 x 544 screen and the
// pointer tested against the two triangles of that quadrilateral (points on
// an edge count as inside). The map cursor, the battle field and the
// editors ask it. Main thread only.

#include <cstdint>

// A projection of a world point (x, y, z, 1) to the screen as the scene
// helpers give it: x, y in screen pixels with y growing upwards, z, w.
using WorldToScreenFn = void (*)(float out[4], const float point[4]);

// Whether the screen point (px, py) lies over cell (x, z) of g_HexMap
// under the projection; false for a cell outside the map.
bool gIsPointOverCell(int32_t x, int32_t z, int32_t px, int32_t py, WorldToScreenFn project);

// The PC mouse's pointer over cell (x, z) under the scene's camera; false
// for a cell outside the map, without asking the mouse.
bool gIsMouseOverCell(int32_t x, int32_t z);
// The left button pressed this frame (bit 0x1) / held (bit 0x2), and the
// pointer over the map cursor's cell.
bool gIsMouseOverCursorCell();
bool gIsMouseHeldOverCursorCell();
