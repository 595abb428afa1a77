#pragma once
// The cell markers of the battle map: one translucent quad per marked cell
// in one of nine colours (the panel colours the rules read back), pulsing
// slowly. The list and the kind per cell are members of g_HexMap
// (stcCellMarkerSet); at most one marker per cell, so 6400 fit. Cells are
// taken as unsigned bytes: a cell outside 0..79 is never marked, and a set
// or removal there changes nothing. Main thread only.

#include <cstdint>

class clsTovTexture;

inline constexpr int32_t kCellMarkerNone = 255;
inline constexpr int32_t kCellMarkerCapacity = 6400;
inline constexpr int32_t kCellMarkerKinds = 9;
// Vertices the overlay keeps per marker.
inline constexpr int32_t kCellMarkerVertices = 6;

// The markers as g_HexMap holds them.
struct stcCellMarkerSet {
    // No markers, every cell none, the overlay hidden.
    stcCellMarkerSet();

    // Entries 0..count-1 in use, in the order they were added.
    uint8_t mX[kCellMarkerCapacity];
    uint8_t mZ[kCellMarkerCapacity];
    uint8_t mKind[kCellMarkerCapacity];
    int32_t mCount;
    // The kind on each cell, x x 80 + z; 255 none.
    uint8_t mGrid[kCellMarkerCapacity];
    uint8_t mPulseFalling;
    // The overlay's alpha; 0 hides it.
    uint8_t mAlpha;
    // Vertices the overlay draws (six per marker).
    int32_t mDrawCount;
};

// The lighting mode of the terrain draw, set by the map set-up.
extern uint8_t g_MapDrawMode;

// The colour of a marker kind (R, G, B); kinds 0..8.
extern const uint8_t kCellMarkerColours[kCellMarkerKinds][3];

// A kind with bit 7 set removes the marker of (x, z); otherwise the marker
// of (x, z) takes the kind, or a new one is appended.
void gSetCellMarker(int32_t x, int32_t z, uint8_t kind);
// Removes the marker of (x, z) and clears the freed last entry (x 0, z 0,
// kind 255); nothing when there is none.
void gRemoveCellMarker(int32_t x, int32_t z);
// The kind of the marker of (x, z) searched in the list, 255 when none.
int32_t gGetCellMarker(int32_t x, int32_t z);
// The cell kind grid's entry, 255 when none (or outside the grid).
int32_t gGetCellMarkerGrid(int32_t x, int32_t z);
// The marker kind of the cell, -1 when it has none or lies outside the map.
int32_t gGetCellMarkerKind(int32_t x, int32_t z);
// The used entries' kinds to 255, no markers, the whole grid to 255 (the
// terrain reset, the rules, the editors). The front-cell marks and the
// selection overlay are emptied with them.
void gClearCellMarkers();
// All 6400 kinds to 255, no markers, the grid to 255; the x and z lists
// stay (before every map load, editors, random floors).
void gResetCellMarkers();
// After every change of the markers: six vertices per marker to draw.
void gRebuildCellMarkers();
// One frame of the pulse (alpha 40..90 and back, 100 frames a period), then
// as gRebuildCellMarkers.
void gUpdateCellMarkers();
void gSetCellMarkerAlpha(uint8_t alpha);
uint8_t gGetCellMarkerAlpha();
// Draws every marker as one quad 0.8 above its cell's corners, coloured by
// kind with the pulse alpha; nothing while the alpha is 0.
void gDrawCellMarkers();
// The overlay's texture, resource texture 19 of the resource registry,
// which lies above the terrain; the game installs it at start-up.
extern clsTovTexture* (*g_CellMarkerTextureHook)(int32_t id);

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
// Cells that have an overlay entry.
int32_t gGetOverlayMarkerCount();
// The overlay's draw count from its entries: six vertices per marker. It
// stands until the next refresh.
void gRefreshCellMarkers2();
int32_t gGetOverlayDrawCount();
