#pragma once
// Battle units on the shared 80 x 80 test map: the terrain, colours and
// gimmicks loaded, the real stand heights, areas and area effects in force,
// and crates and geo symbols placed as object units.

#include "game/rt560e/field/unit/chara_unit.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace unittest {

class TerrainUnitScene : public UnitScene {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object unit (class 5110) of the class height on the cell: on the
    // ground, or on top of `on`, which then carries it. objectVariant 0 is a
    // plain crate, v a geo symbol of effect kind v - 1.
    clsCharacter* Crate(int32_t index, int32_t cx, int32_t cz, float classHeight, int16_t objectVariant,
                        clsCharacter* on = nullptr);
    // A fighter (class 1010) standing on the ground of the cell.
    clsCharacter* Fighter(int32_t index, int32_t cx, int32_t cz, bool merged = false);
    // The fixture's crates and symbols from unit index `first` on.
    void PlaceFixtureCrates(int32_t first);

    fixtures::MapTerrain mTerrain;
};

}  // namespace unittest
