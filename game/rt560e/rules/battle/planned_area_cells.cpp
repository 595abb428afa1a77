/*
 * Collects the map cells that planned skill areas cover in one shared list, which grows from call
 * to call until it is cleared. Each call first filters by battle and skill, then turns every
 * offset of the shape by the rotation, moves it to the centre and stores the cells that lie on the
 * map.
 */
#include "game/rt560e/rules/battle/planned_area_cells.h"

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/records/database/database_tables.h"

int16_t g_PlannedAreaCells[kPlannedAreaCapacity][2];
int16_t g_PlannedAreaCellCount = 0;

void gAddPlannedAreaCells(int32_t skillId, int32_t shapeId, int32_t cx, int32_t cz, int32_t rotation) {
    // 1. and 2.
    if (!gIsPirateBattle() || skillId <= 0 || skillId > 0xFFFF) return;
    // The range test above keeps this cast lossless; without it 65537 would look up skill 1.
    const uint16_t id = static_cast<uint16_t>(skillId);
    if (g_MagicDat.mFindRow(id) == nullptr) return;
    if (g_MagicDat.mHasElement(id, 4) || g_MagicDat.mHasElement(id, 5) || g_MagicDat.mHasElement(id, 6)) return;
    // 3. and 4., in table order.
    const int32_t n = g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(shapeId));
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t* cell = g_AttackMapDataBase.mFindCell(static_cast<int16_t>(shapeId), k);
        if (cell == nullptr) break;
        // Offsets are signed bytes: 0xFF reads as -1, so a shape can reach to both sides of its
        // centre.
        const int32_t u = static_cast<int8_t>(cell[0]), v = static_cast<int8_t>(cell[1]);
        int32_t x, z;
        switch (rotation) {
            case 1: x = cx + v, z = cz - u; break;
            case 2: x = cx - u, z = cz - v; break;
            case 3: x = cx - v, z = cz + u; break;
            default: x = cx + u, z = cz + v; break;
        }
        // An off-map cell is skipped alone and the rest of the shape still goes in. Cells already
        // listed are not looked for, so overlapping areas store duplicates.
        if (g_PlannedAreaCellCount >= kPlannedAreaCapacity || x < 0 || z < 0 || x >= 80 || z >= 80) continue;
        g_PlannedAreaCells[g_PlannedAreaCellCount][0] = static_cast<int16_t>(x);
        g_PlannedAreaCells[g_PlannedAreaCellCount][1] = static_cast<int16_t>(z);
        ++g_PlannedAreaCellCount;
    }
}

void gClearPlannedAreaCells() { g_PlannedAreaCellCount = 0; }
