#pragma once
// Sinking terrain: on maps of type 5 (while game flag 4230 is clear) the
// play region's ground can lie below zero, and a cell 24 or more units below
// it counts as sunk. Battle effects raise single cells or every sunk cell of
// the region; each raise moves the cell's corners, its standing height and
// the map part placed on it together. Works on g_HexMap and the
// standing-height grid. Main thread only.

#include <cstdint>

// The play region of the sinking terrain, in cells (ends inclusive).
inline constexpr int32_t kSinkRegionFirstX = 25;
inline constexpr int32_t kSinkRegionLastX = 41;
inline constexpr int32_t kSinkRegionFirstZ = 25;
inline constexpr int32_t kSinkRegionLastZ = 46;

// Whether the terrain at the world point lies sunk: the sinking mode is on
// (gIsSinkTerrainMode) and the ground there is at -24 or lower.
bool gIsCellSunk(int32_t x, int32_t z);
// Raises the cell holding the world point by n cells (12 units each).
void gRaiseCell(int32_t x, int32_t z, int32_t n);
// Raises every region cell lower than n cells below zero by n cells, then
// rebuilds the reach count grids.
void gRaiseSinkArea(int32_t n);
// Raises every region cell lower than one cell below zero to -12 and less,
// by trunc((height + 12) / -12) cells, then rebuilds the reach count grids.
void gLiftAllSunkCells();
