#pragma once
// The scene of the random-floor placement tests: the spawn world of the unit
// tests (class rows 1010, 1020, objects), a fixture floor layout in the
// terrain, the dungeon enemy table (kinds 1-8 give class 1010), a cleared
// gimmick set and floor information.

#include <cstdint>
#include <vector>

#include "tests/fixtures/random_floor_writer.h"
#include "tests/game/rt560e/field/unit/spawn_scene.h"

namespace floortest {

inline constexpr float kGround = -24.0f;

class PlacementScene : public unittest::SpawnScene {
protected:
    void SetUp() override;
    void TearDown() override;
    // A 70 x 70 map whose inner area (24..45 both ways) is free ground.
    static fixtures::FloorLayout OpenFloor();
    static void Load(fixtures::FloorLayout& layout);
    // Every cell blocked and without ground.
    static void LoadBlocked();
    static int32_t CountEnemies();

    std::vector<uint8_t> mEnemyRows;
};

}  // namespace floortest
