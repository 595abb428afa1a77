#include "game/rt560e/task/townedit/town_edit.h"

#include <cmath>

#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"

clsTownEdit* g_TownEdit = nullptr;

void TownEditTask(int32_t) {}
void PirateEditTask(int32_t) {}

void clsTownEdit::mClearMap() {
    gResetCellMarkers();
    g_MapColour.mApply = 0;
    g_HexMap.mReset();
}

void clsTownEdit::mSetupLight() {
    const float ax = 5.3232546f, ay = 1.5707964f;
    // (0, 0, 1) about x: (0, -sin ax, cos ax); then about y.
    const float y = -std::sin(ax), z = std::cos(ax);
    mLightDir[0] = z * std::sin(ay);
    mLightDir[1] = y;
    mLightDir[2] = z * std::cos(ay);
}

void gTownEditLoadBaseTerrain(clsTownEdit*, int32_t, int32_t) {}
void gTownEditBuildBaseTerrain(clsTownEdit*) {}
