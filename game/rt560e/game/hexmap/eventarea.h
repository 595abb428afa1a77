#pragma once
// The event area mesh, g_EventArea: the raised block of an event area (or
// a reserved area) of a random floor, built like a dimension map's mesh,
// stamped into the terrain and drawn; and the placement of the map's event
// area rectangles (stcEventArea in hexmap.h) for the random floor layout.
//
// The mesh is initialised on its first use. Its corner grids are 64 x 64,
// indexed cx * 64 + cz, so a block is at most 63 cells along either side.
// Main thread only.

#include <cstdint>

#include "game/rt560e/game/graphics/tovvertexarray.h"
#include "game/rt560e/game/hexmap/hexmap.h"

class clsTovTexture;

inline constexpr int32_t kEventAreaGrid = 64;

class clsEventArea {
public:
    static constexpr int32_t mGridIndex(int32_t cx, int32_t cz) { return cx * kEventAreaGrid + cz; }

    stcVertexArray mMesh;
    stcHexVertex mHeightsA[kEventAreaGrid * kEventAreaGrid] = {};
    stcHexVertex mHeightsB[kEventAreaGrid * kEventAreaGrid] = {};
    int32_t mWidth = -1;
    int32_t mDepth = -1;
    uint8_t mVisible = 0;
    uint8_t mInitialised = 0;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mColourStep[4] = {};
    int32_t mFadeFrames = 0;
    int32_t mBaseHeight = 0;
    // The slot it draws with; bound at start-up.
    clsTovTexture** mTexture = nullptr;
};

extern clsEventArea g_EventArea;

void gInitEventAreaMesh(clsEventArea* mesh);
// The block's mesh: width x depth cells at the base height (negative is
// raised), walls of one quad per 12 units along every cell edge. A side
// outside 0..63 builds nothing.
void gBuildEventAreaMesh(clsEventArea* mesh, int32_t texture, int32_t width, int32_t depth, int32_t base);
// Moves the mesh to (x, y, z) and opens the map cells under it at y plus
// the block's corners; then the stand heights are rebuilt.
void gStampEventArea(clsEventArea* mesh, float x, float y, float z);
void gResetEventAreaMesh(clsEventArea* mesh);
void gDrawEventAreaMesh(clsEventArea* mesh);
void gSetEventAreaColour(clsEventArea* mesh, float r, float g, float b, float a, int32_t frames);
void gStepEventAreaColour(clsEventArea* mesh);

// The first used area of the map (below its count) that holds cell (x, z):
// true with its height.
bool gGetEventAreaAt(int32_t x, int32_t z, int32_t* outHeight);
// Stores n below 4 (unsigned 16-bit); another n leaves the count.
void gSetEventAreaCount(int32_t n);
void gSetEventAreaMode(int32_t mode);
// Size, position and height of area i for the random floor layout of
// layout mode `kind` with route record `row`; false after 32 positions
// that overlap another area.
bool gRollEventArea(int32_t i, int32_t kind, int32_t row);
// Area i against the edge of the open floor; false (at (24, 24)) when no
// place is found.
bool gPlaceEventAreaAtEdge(int32_t i);

// The event areas a generated floor asks of its layout are the map object
// layer's count and mode, set by the floor build (one area for an
// encounter, none otherwise). Before the layout is built the map's
// event-area switch follows the count; the layout rolls and places that
// many areas (it turns the switch off again on tenth floors) and hands them
// to the reserved rectangles, which the floor set-up raises.
void gSwitchFloorEventAreas();
