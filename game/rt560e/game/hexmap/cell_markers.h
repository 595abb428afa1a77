#pragma once
// The cell markers of the battle map: the panel colours and the marks laid
// over cells, kept as lists with an 80 x 80 index of the kind per cell.
//
// Stand-in until the cell markers are built: the lists are kept, but no
// overlay is drawn.

#include <cstdint>

inline constexpr int32_t kCellMarkerNone = 255;

// Adds the cell with the kind, changes the kind of a listed cell, or with
// kind bit 0x80 removes it; cells outside 0..79 are ignored.
void gSetCellMarker(int32_t cx, int32_t cz, uint8_t kind);
// The marker kind of the cell, -1 when it has none or lies outside the map.
int32_t gGetCellMarkerKind(int32_t cx, int32_t cz);
// Empties every marker list and sets the whole index to none.
void gClearCellMarkers();
// Rebuilds the overlay's vertices from the marker list (nothing to draw yet).
void gRebuildCellMarkers();

// The front-cell marks (what a throw would pass over): a list of cells with a
// kind and a value.
struct stcFrontCellMark {
    int16_t mCell[2];
    uint8_t mKind;
    uint8_t mValue;
};
inline constexpr int32_t kFrontCellMarkCapacity = 128;
// Appends a mark; a full list keeps what it has.
void gAddFrontCellMark(int32_t cx, int32_t cz, uint8_t kind, uint8_t value);
// Every stored value back to 255 and the count to 0.
void gClearFrontCellMarkList();
int32_t gGetFrontCellMarkCount();
const stcFrontCellMark* gGetFrontCellMark(int32_t i);

// The overlay that the target and area selection draws (up to 6400 cells):
// adds or changes the cell's entry, or with kind bit 0x80 removes it.
void gSetOverlayMarker(int32_t cx, int32_t cz, uint8_t kind, uint8_t value);
// The cell's overlay kind and value; false when the cell has none.
bool gGetOverlayMarker(int32_t cx, int32_t cz, uint8_t* kind, uint8_t* value);
