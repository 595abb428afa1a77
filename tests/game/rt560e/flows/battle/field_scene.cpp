/*
 * Builds the small drawn battlefields and the units that stand on them. The setup leaves a
 * one-cell map, which a test replaces with its own drawing before it places units, because a unit
 * takes its height from the ground under it. Map, stand heights and search grids are global, so a
 * drawing resets the first two and the teardown wipes the grids.
 */
#include "tests/game/rt560e/flows/battle/field_scene.h"

#include <algorithm>
#include <cstring>

#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace fieldtest {

void FieldScene::SetUp() {
    UnitScene::SetUp();
    g_MapGimmicks.mClear();
    Draw({"0"});
}

void FieldScene::TearDown() {
    g_MapGimmicks.mClear();
    // Wipes the grids so that Steps and Code in a later test cannot read cells reached in this
    // one.
    std::memset(g_TacticsCellCode, 255, sizeof g_TacticsCellCode);
    std::memset(g_ReachSteps, 255, sizeof g_ReachSteps);
    std::memset(g_ClimbReachSteps, 255, sizeof g_ClimbReachSteps);
    UnitScene::TearDown();
}

void FieldScene::Draw(std::initializer_list<const char*> rows) { DrawRows(std::vector<std::string>(rows.begin(), rows.end())); }

void FieldScene::DrawRows(const std::vector<std::string>& rows) {
    int32_t width = 0;
    for (const std::string& row : rows) width = std::max<int32_t>(width, static_cast<int32_t>(row.size()));
    terraintest::ResetFlatMap(width, static_cast<int32_t>(rows.size()));
    // Resets 80 x 80 cells and not just the drawn ones, or a small map would keep heights of a
    // larger one before it.
    for (int32_t z = 0; z < 80; ++z)
        for (int32_t x = 0; x < 80; ++x) gSetCellStandHeight(x, z, 0.0f);
    for (int32_t z = 0; z < static_cast<int32_t>(rows.size()); ++z) {
        for (int32_t x = 0; x < static_cast<int32_t>(rows[z].size()); ++x) {
            const char c = rows[z][x];
            if (c == '.') continue;
            const int32_t level = c >= '0' && c <= '9' ? c - '0' : 0;
            // For example '3' gives 10 - 3 * 12 = -26 for both heights.
            g_HexMap.mSetCellHeight(x, z, LevelHeight(level));
            gSetCellStandHeight(x, z, LevelHeight(level));
            if (c == '#') g_HexMap.mSetCellAttr(x, z, 1);
        }
    }
}

clsCharacter* FieldScene::Unit(int32_t index, int32_t side, int32_t cx, int32_t cz) {
    stcCharaRecord* r = Record(index, 1010);
    r->origin = static_cast<uint8_t>(side);
    r->param662 = 12;
    r->move = 5;
    clsCharacter* u = Place(index, r, 1010, cx, cz);
    u->mPos[1] = u->mGroundY = gGetCellStandHeight(cx, cz);
    return u;
}

void FieldScene::Stack(clsCharacter* bottom, clsCharacter* top) {
    // The link is kept on both units by index; their heights stay as they are.
    bottom->mCarrying = top->mUnitIndex;
    top->mCarriedBy = bottom->mUnitIndex;
}

void FieldScene::MakeMerged2x2(clsCharacter* unit) {
    unit->mRecord->merge.memberCount = 1;
    static constexpr stcFootprintCell kSquare[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 4; ++i) unit->mFootprint[i] = kSquare[i];
    unit->mFootprintCount = 4;
}

int32_t FieldScene::Steps(int32_t x, int32_t z) { return g_ReachSteps[gBattleCellIndex(x, z)]; }
int32_t FieldScene::Code(int32_t x, int32_t z) { return g_TacticsCellCode[gBattleCellIndex(x, z)]; }

}  // namespace fieldtest
