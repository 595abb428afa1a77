#pragma once
// Loads a fixture floor layout (tests/fixtures/random_floor_writer.h) into
// the terrain: size, attributes and flat cells at their stand heights, then
// the cell stand-height grid.

#include <cstdint>

#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace floortest {

inline void LoadFloorLayout(fixtures::FloorLayout& layout) {
    terraintest::ResetFlatMap(layout.width, layout.depth);
    for (int32_t x = 0; x < layout.width; ++x) {
        for (int32_t z = 0; z < layout.depth; ++z) {
            g_HexMap.mSetCellAttr(x, z, layout.A(x, z));
            g_HexMap.mSetCellHeight(x, z, layout.H(x, z));
        }
    }
    gBuildCellHeightGrid(false);
}

}  // namespace floortest
