#pragma once
// The quads of the reach mask and the range overlay: one textured 3D quad a
// cell, on the shared cell texture. Main thread only.

#include <cstdint>

// The cell's quad at its four corner heights, or flat at one height, each
// raised by 1.2; drawn with the colour (R, G, B bytes) and alpha at the depth
// of its projected centre.
void gDrawOverlayCellQuad(int32_t x, int32_t z, bool flat, float flatHeight, const uint8_t rgb[3], uint8_t alpha,
                          float sortValue);
