#pragma once
// The two background grids (dimension maps) as the frame step draws them.
//
// Stand-in until the background dimension maps are built: no grid is ever shown.

#include <cstdint>

class clsTovTexture;

class clsDimensionMap {
public:
    int32_t mNumber = -1;  // -1: none
    bool mIsLoaded() const { return mNumber >= 0; }
    // The grid's height at a world point; 0 where it has no answer (always,
    // until the grids are built).
    float mGetHeightAt(float, float) const { return 0.0f; }
    // The four texture slots the grid draws with (the slots, not copies, so
    // that a reload into them is seen); none until the start-up binds them.
    clsTovTexture** mTextureSet = nullptr;

    // ---- the grid as the map commands lay it out (mNumber is its pattern)
    int32_t mInUse = 0;
    uint8_t mVisible = 0;
    // Colour (1.0 neutral) with its fade: steps per frame and frames left.
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mColourStep[4] = {};
    int32_t mFadeFrames = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    float mHeightOffset = 0.0f;
    float mPos[3] = {};
};

inline constexpr int32_t kMapGridMaxCells = 64;

// Lays out `columns` x `rows` cells of 12 units with pattern texture index
// `pattern`, `heightOffset` below the placement; 0 (nothing changed) when
// the grid has no pattern textures or a side is 64 cells or more, else 1.
int32_t gSetupMapGrid(clsDimensionMap* grid, int32_t pattern, int32_t columns, int32_t rows, int32_t heightOffset);
// Places the grid's first corner at the point.
void gPlaceMapGrid(clsDimensionMap* grid, float x, float y, float z);
// A grid that holds cells goes back to none (id -1, no cells).
void gClearMapGrid(clsDimensionMap* grid);
// The colour towards (r, g, b, a) over `frames` (0: at once).
void gFadeMapGridColour(clsDimensionMap* grid, float r, float g, float b, float a, int32_t frames);

// Back to an empty grid (its texture set is kept).
void gResetDimensionMap(clsDimensionMap* map);

extern clsDimensionMap g_DimensionMaps[2];

// Draws the map's vertex array when it is shown, for a camera yaw in whole
// degrees.
void gDrawDimensionMap(clsDimensionMap* map, int32_t yawDegrees);
