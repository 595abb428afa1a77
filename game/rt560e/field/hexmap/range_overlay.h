#pragma once
// The range overlay of the battle map: coloured cells (attack and effect
// ranges, front cells) kept as a list in g_HexMap with the reach mask beside
// it, drawn 1.2 above the cells in five colours: kind 0 white, 1 blue, 2
// cyan, 3 light red, 4 red. Main thread only.

#include <cstdint>

// A kind with bit 7 set removes the cell's entry (the later entries move
// down); otherwise the cell's entry takes kind and height mode, or a new one
// is appended. Height mode 0 lays the quad on the terrain; a non-zero mode
// lets it rest on the units in the cell, a negative mode -n ignoring unit n.
// A cell outside 0..79 changes nothing.
void gSetRangeOverlayCell(int32_t x, int32_t z, int32_t kind, int32_t mode);
// The kinds of the used entries become none and the count 0.
void gClearRangeOverlay();
// Six vertices per entry to draw (every frame of the battle and the base
// field).
void gRebuildRangeOverlay();
// Draws every entry; nothing when the list is empty or the reach overlay's
// alpha is 0.
void gDrawRangeOverlay();
