#pragma once
// Stamping a map part into the terrain: gPlaceMapPart checks that the part
// fits at a cell position, records it in a part slot and writes its corner
// heights, splits and attributes, turned by 0, 90, 180 or 270 degrees.
// Main thread only.

#include <cstdint>

class clsHexMap;

// 1 when part `id` was placed in `slot` with its first cell at (x, z), its
// heights raised by base - 12; 0 when it does not fit (an event area, a
// placed part unless its type may overlap, the bounds unless unchecked).
// With unchecked the bounds and the clearing of blocked cells are skipped;
// cells outside the grids are never written.
int32_t gPlaceMapPart(clsHexMap* map, int32_t slot, int32_t id, int32_t x, int32_t base, int32_t z, int32_t rotation,
                      int32_t unchecked);
// True for the part table types that may be stamped over placed parts.
bool gIsOverlapPartType(int32_t type);
// Writes part record `record` (a part record of the map's part data) with
// its first cell at (x, z), turned by `turn` quarter turns (0-3; any other
// value writes nothing): each cell's corner heights raised by base - 12, its
// split and attribute bytes (a turned part keeps only whether they are
// non-zero). With clearBlocked a cell with a non-zero attribute gets all its
// corner values 0. Cells outside the grids are never written.
void gStampPartCells(clsHexMap* map, const uint8_t* record, int32_t x, int32_t base, int32_t z, int32_t turn,
                     bool clearBlocked);
