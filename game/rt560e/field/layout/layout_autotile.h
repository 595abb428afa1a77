#pragma once
// The layout grids of the base floor and the autotile variant of each
// layout cell, from which the layout overlay is drawn: a seat grid (the
// seat.dat row index on each cell, -1 none), a floor grid (0: the cell
// shows a floor tile, 255 none) and the variant grid, all indexed x * 32 + y.
// Main thread only.

#include <cstdint>

struct stcBaseLayout;

inline constexpr int32_t kLayoutGridSize = 32;
inline constexpr int32_t kLayoutGridCells = kLayoutGridSize * kLayoutGridSize;

struct stcLayoutFloorGrids {
    uint8_t variant[kLayoutGridCells];
    uint8_t floor[kLayoutGridCells];
    int16_t seat[kLayoutGridCells];
};

// Variant and floor grids 255, seat grid -1; then every seat.dat row on the
// grid: a row id below 1000 puts its row index in the seat grid, 1000 or
// more a floor tile (0) in the floor grid.
void gBuildLayoutFloorGrids(stcLayoutFloorGrids* grids);
// The variant (0-47) of a cell from its eight neighbours, or -1 for a cell
// with no seat and no floor tile.
int32_t gLayoutAutotileVariant(const stcLayoutFloorGrids* grids, int32_t x, int32_t y);
// The variant grid from gLayoutAutotileVariant, 9 in place of -1.
void gRebuildLayoutVariants(stcLayoutFloorGrids* grids);
// The variant of a neighbour mask (bit 0 +y, 1 -y, 2 -x, 3 +x, 4 (-x, +y),
// 5 (+x, +y), 6 (-x, -y), 7 (+x, -y)).
int32_t gLayoutVariantOfMask(uint32_t mask);
// The overlay colour of a group by its id (the low byte is the alpha's).
uint32_t gLayoutGroupColour(int32_t groupId);
