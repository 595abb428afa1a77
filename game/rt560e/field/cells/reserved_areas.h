#pragma once
// Reserved areas of a map (generated floors): up to four rectangles of
// cells that rise as blocks and carry a requirement counter. The game work
// keeps their state in `reservedRect`: a notices-off byte, the enabled
// byte, the rectangle count, four requirement bytes and four progress bytes.
// Main thread.

#include <cstdint>

inline constexpr int32_t kReservedRectCapacity = 4;

// One rectangle of the map's table, in cells.
struct stcReservedRect {
    int16_t mX;
    int16_t mZ;
    int16_t mHeight;  // the height value (world units) the block's levels start from
    int16_t mWidth;
    int16_t mDepth;
};
// The map's reserved-rectangle table: a generated floor's event areas, taken
// over by the random layout once it has placed them
// (gTakeEventAreasAsReservedRects); the empty-floor preparation clears it.
extern stcReservedRect g_ReservedRects[kReservedRectCapacity];

// The game work's reserved-area bytes.
struct stcReservedAreaState {
    uint8_t mNoticesOff;
    uint8_t mEnabled;
    uint8_t mCount;
    uint8_t mRequired[kReservedRectCapacity];
    uint8_t mProgress[kReservedRectCapacity];
};
static_assert(sizeof(stcReservedAreaState) == 11);
stcReservedAreaState* gGetReservedAreaState();
// The rectangles in use: the count byte held to the table (0-4).
int32_t gGetReservedRectCount();

// Whether cell (x, z) lies in rectangle i; false while the table is
// disabled and for an i outside the rectangles in use.
bool gIsCellInReservedRect(int32_t x, int32_t z, int32_t i);
// The first rectangle in use holding the cell, or -1 (also while disabled).
int32_t gFindReservedRectOfCell(int32_t x, int32_t z);
// Enables the table and raises rectangle i as the map's event area, with a
// new requirement and no progress. Nothing for an i outside the
// rectangles in use.
void gCreateReservedArea(int32_t i);

// The generated floor's event areas become its reserved rectangles: every
// area of the map's list (below its count) that was given a place is copied
// in list order, the count byte becomes their number and the table waits,
// disabled, for the floor set-up to raise them (gCreateReservedArea). A map
// whose event-area switch is off leaves the table empty.
void gTakeEventAreasAsReservedRects();
