/*
 * Builds and clears the world shared by the random-floor placement tests. SetUp adds an enemy
 * table, cleared floor state and an open map to the base spawn scene; a test may then swap the map
 * through Load or LoadBlocked. All of this lives in globals such as g_HexMap and g_GameWork, so
 * TearDown clears them again before it hands over to the base scene.
 */
#include "tests/game/rt560e/flows/placement/placement_scene.h"

#include <cstring>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/randommap/floor_layout.h"

namespace floortest {

void PlacementScene::SetUp() {
    unittest::SpawnScene::SetUp();
    std::vector<fixtures::RowBytes> rows;
    // Every kind from 1 to 9 has a row with class 1010, so whichever of them a floor draws, the
    // enemy is of a class the spawn world knows.
    for (uint8_t kind = 1; kind <= 9; ++kind) rows.push_back(fixtures::EnemyRow(kind, 1010, 1));
    mEnemyRows = fixtures::MakePlainMember(rows);
    EXPECT_TRUE(gBindDataBase(&g_RandomDungeonEnemyData, mEnemyRows.data(), mEnemyRows.size(), "enemies"));
    gClearRandomFloorPicks();
    g_MapGimmicks.mClear();
    g_RandomFloorInfo.mInit();
    g_RandomFloorWork = stcRandomFloorWork{};
    g_GameWork.randomFloorLevel = 1;
    g_GameWork.g_MapType = 3;
    g_FloorRunCount = 0;
    g_HexMap.mRingDistance = 0;
    g_HexMap.mMinReachDistance = 0;
    for (int32_t& r : g_HexMap.mReached) r = 0;
    g_HexMap.m_floorValues[1] = g_HexMap.m_floorValues[2] = 0;
    // The map is loaded last, on top of the cleared gimmicks and floor state.
    fixtures::FloorLayout layout = OpenFloor();
    Load(layout);
}

void PlacementScene::TearDown() {
    g_RandomDungeonEnemyData.mClear();
    gClearRandomFloorPicks();
    g_MapGimmicks.mClear();
    g_RandomFloorInfo.mInit();
    g_GameWork.randomFloorLevel = 0;
    g_GameWork.g_MapType = 0;
    g_HexMap.mRingDistance = 0;
    g_HexMap.mMinReachDistance = 0;
    g_HexMap.mRandomFloor = 0;
    std::memset(g_HexMap.m_cellTaken, 0, sizeof g_HexMap.m_cellTaken);
    unittest::SpawnScene::TearDown();
}

fixtures::FloorLayout PlacementScene::OpenFloor() {
    fixtures::FloorLayout layout(70, 70);
    layout.Floor(0, 0, 69, 69, kGround);
    return layout;
}

void PlacementScene::Load(fixtures::FloorLayout& layout) {
    LoadFloorLayout(layout);
    // Taken marks belong to the units and objects of the former map. Without this a test that
    // loads a second layout would find cells occupied by the first.
    std::memset(g_HexMap.m_cellTaken, 0, sizeof g_HexMap.m_cellTaken);
}

void PlacementScene::LoadBlocked() {
    // No Floor call follows, so the layout has no ground at all and nothing can be placed on it.
    fixtures::FloorLayout layout(70, 70);
    Load(layout);
}

int32_t PlacementScene::CountEnemies() {
    int32_t n = 0;
    // Only active units on side 1 count, so a unit that a dig-up puts on side 2 is not an enemy
    // here.
    for (const clsCharacter& u : g_BattleUnits) n += u.mActive != 0 && u.mSide == 1 ? 1 : 0;
    return n;
}

}  // namespace floortest
