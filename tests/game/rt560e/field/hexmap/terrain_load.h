#pragma once
// Loads the shared test map (tests/fixtures/map_terrain_fixture.h) into the
// battle-map terrain, the cell markers (its panel colours) and the gimmick
// set, and builds the cell stand-height grid; unloading leaves no map.

#include "tests/fixtures/map_terrain_fixture.h"

namespace terraintest {

void LoadTerrain(const fixtures::MapTerrain& terrain, bool randomFloor = false);
void UnloadTerrain();

}  // namespace terraintest
