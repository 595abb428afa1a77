/*
 * Sets up, places, clears and fades the background grids, whose number doubles as the loaded flag:
 * 0 or more makes a grid loaded, and gGetGroundHeight then asks it when the battle map does not
 * serve heights.
 */
#include "game/rt560e/game/hexmap/dimensionmap.h"

clsDimensionMap g_DimensionMaps[2];

void gDrawDimensionMap(clsDimensionMap*, int32_t) {}

void gResetDimensionMap(clsDimensionMap* map) {
    if (map) map->mNumber = -1;
}

int32_t gSetupMapGrid(clsDimensionMap* grid, int32_t pattern, int32_t columns, int32_t rows, int32_t heightOffset) {
    if (grid == nullptr || grid->mTextureSet == nullptr) return 0;
    // All checks come before the first write, so a refused call leaves the grid as it was. A side
    // of 63 passes and 64 does not; 0 is allowed.
    if (columns >= kMapGridMaxCells || rows >= kMapGridMaxCells || columns < 0 || rows < 0) return 0;
    grid->mNumber = pattern;
    grid->mColumns = columns;
    grid->mRows = rows;
    grid->mHeightOffset = static_cast<float>(heightOffset);
    return 1;
}

void gPlaceMapGrid(clsDimensionMap* grid, float x, float y, float z) {
    if (grid == nullptr) return;
    grid->mPos[0] = x;
    grid->mPos[1] = y;
    grid->mPos[2] = z;
}

// Position, height offset, colour and texture set survive, so a later setup starts with them.
void gClearMapGrid(clsDimensionMap* grid) {
    if (grid == nullptr || grid->mNumber < 0) return;
    grid->mNumber = -1;
    grid->mColumns = grid->mRows = 0;
}

void gFadeMapGridColour(clsDimensionMap* grid, float r, float g, float b, float a, int32_t frames) {
    if (grid == nullptr) return;
    const float target[4] = {r, g, b, a};
    if (frames == 0) {
        for (int32_t i = 0; i < 4; ++i) {
            grid->mColour[i] = target[i];
            grid->mColourStep[i] = 0.0f;
        }
        grid->mFadeFrames = 0;
        return;
    }
    // Only the step is set here and the colour stays where it is: 1.0 to 0.0 over 4 frames gives
    // -0.25 a frame.
    for (int32_t i = 0; i < 4; ++i) grid->mColourStep[i] = (target[i] - grid->mColour[i]) / static_cast<float>(frames);
    grid->mFadeFrames = frames;
}
