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
};

// Back to an empty grid (its texture set is kept).
void gResetDimensionMap(clsDimensionMap* map);

extern clsDimensionMap g_DimensionMaps[2];

// Draws the map's vertex array when it is shown, for a camera yaw in whole
// degrees.
void gDrawDimensionMap(clsDimensionMap* map, int32_t yawDegrees);
