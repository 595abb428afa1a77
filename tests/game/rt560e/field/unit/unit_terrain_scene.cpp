/*
 * Sets up a loaded test terrain for unit tests and puts crates and fighters on it, each with its
 * own character record. SetUp must run before either builder, since both read ground heights from
 * mTerrain. PlaceFixtureCrates runs through the terrain's crate list and hands each entry to
 * Crate, with the crate beneath it where there is one.
 */
#include "tests/game/rt560e/field/unit/unit_terrain_scene.h"

#include <vector>

#include "game/rt560e/field/unit/chara_unit_hooks.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "tests/game/rt560e/field/hexmap/terrain_load.h"

namespace unittest {

void TerrainUnitScene::SetUp() {
    UnitScene::SetUp();
    mRecords.resize(kBattleUnitCount);
    // The unit rules read the real cell grids here.
    gSetUnitHooks(nullptr);
    gInstallUnitStandHeights();
    mTerrain = fixtures::MakeTestTerrain();
    terraintest::LoadTerrain(mTerrain);
}

void TerrainUnitScene::TearDown() {
    terraintest::UnloadTerrain();
    gSetUnitTopsSource(nullptr);
    UnitScene::TearDown();
}

clsCharacter* TerrainUnitScene::Crate(int32_t index, int32_t cx, int32_t cz, float classHeight, int16_t objectVariant,
                                      clsCharacter* on) {
    stcCharaRecord* r = Record(index, 5110);
    clsCharacter* u = Place(index, r, 5110, cx, cz);
    u->mClassHeight = classHeight;
    // Up is toward negative y: a carrier at y -12 with class height 12 puts the new unit at -24.
    // The cell is not checked against the carrier's, so a caller stacking units passes the same cx
    // and cz.
    const float y = on != nullptr ? on->mPos[1] - on->mClassHeight : mTerrain.Height(cx, cz);
    u->mSetPosition(fixtures::CellCentre(cx), y, fixtures::CellCentre(cz));
    u->mGroundY = y;
    u->mObjectVariant = objectVariant;
    if (on != nullptr) {
        on->mCarrying = static_cast<int16_t>(index);
        u->mCarriedBy = on->mUnitIndex;
    }
    return u;
}

clsCharacter* TerrainUnitScene::Fighter(int32_t index, int32_t cx, int32_t cz, bool merged) {
    stcCharaRecord* r = Record(index, 1010);
    if (merged) {
        r->merge.member[0] = 1;
        r->merge.memberCount = 1;
    }
    clsCharacter* u = Place(index, r, 1010, cx, cz);
    u->mSetPosition(fixtures::CellCentre(cx), mTerrain.Height(cx, cz), fixtures::CellCentre(cz));
    u->mGroundY = u->mPos[1];
    return u;
}

void TerrainUnitScene::PlaceFixtureCrates(int32_t first) {
    std::vector<clsCharacter*> placed;
    for (const fixtures::TerrainCrate& c : mTerrain.crates) {
        // c.on is a position in the crate list, so a crate must come after the one beneath it; a
        // negative value means the ground.
        clsCharacter* on = c.on >= 0 ? placed[static_cast<size_t>(c.on)] : nullptr;
        placed.push_back(Crate(first + static_cast<int32_t>(placed.size()), c.cx, c.cz, c.classHeight,
                               c.objectVariant, on));
    }
}

}  // namespace unittest
