/*
 * Answers questions that need both the map's cells and the units on them. gRebuildCellOccupancy
 * turns the geo symbols into g_AreaEffects and g_AreaSummary, indexed by area; the other functions
 * test cells for standing or placing, refresh the units' own area lists and draw the attack
 * overlay. An area is either a panel colour shared by many cells or a single cell, and the
 * numbering depends on whether the map is a random floor. gMarkSidesOnColourAreas reads the units'
 * lists as they stand, so they must be refreshed beforehand.
 */
#include "game/rt560e/field/unit/unit_cell_grid.h"

#include <cstring>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/chara_unit_hooks.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"

namespace {

constexpr int32_t kFootingByte = 664;

bool Inside(int32_t cx, int32_t cz) { return cx >= 0 && cz >= 0 && cx < kCellGridSize && cz < kCellGridSize; }

// The cell of a world coordinate: truncated, -1 before the origin.
int32_t CellOf(float v) { return v < 0.0f ? -1 : gTruncToCell(v); }

// Follows the carry links up or down until gGetBattleUnit finds no unit; a unit that stands alone
// is its own end. The step limit ends the walk even if the links form a loop.
const clsCharacter* TowerEnd(const clsCharacter* u, bool up) {
    for (int32_t steps = 0; steps < kBattleUnitCount; ++steps) {
        const clsCharacter* next = gGetBattleUnit(up ? u->mCarrying : u->mCarriedBy);
        if (next == nullptr) break;
        u = next;
    }
    return u;
}

bool IsColour(int32_t kind) { return kind > 0; }

}  // namespace

// The whole table is cleared first and counted anew, so symbols that moved or vanished leave
// nothing behind.
void gRebuildCellOccupancy() {
    std::memset(g_AreaEffects, 0, sizeof g_AreaEffects);
    const bool randomFloor = g_HexMap.mRandomFloor != 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || u.mObjectVariant == 0) continue;
        // Both kinds of map hold a symbol to the 81 kinds and to the map.
        if (u.mObjectVariant < 1 || u.mObjectVariant > kGeoEffectKinds) continue;
        int32_t area;
        if (randomFloor) {
            if (!gIsObjectUnit(u.mRecord)) continue;
            const clsCharacter* p = TowerEnd(&u, true);
            const int32_t cx = CellOf(p->mPos[0]), cz = CellOf(p->mPos[2]);
            if (!Inside(cx, cz)) continue;
            // A random floor has no colour areas, so cell numbers start at 0: cell (3,0) is area
            // 3.
            area = cx + cz * kCellGridSize;
        } else {
            const clsCharacter* p = TowerEnd(&u, false);
            const int32_t cx = CellOf(p->mPos[0]), cz = CellOf(p->mPos[2]);
            // A stand height of 0 means there is no ground, and a symbol there has no effect.
            if (!Inside(cx, cz) || gGetCellStandHeight(cx, cz) == 0.0f) continue;
            const int32_t kind = gGetCellMarkerKind(cx, cz);
            // A coloured cell uses its colour as the area, so symbols on different cells of one
            // colour count together. Cells without colour are numbered from 9, past the colours:
            // cell (3,0) becomes area 12.
            area = IsColour(kind) ? kind : 9 + cx + cz * kCellGridSize;
        }
        if (area < 0 || area >= kMapAreaCount) continue;
        // Variants start at 1 and the columns at 0, so variant 1 is counted in column 0.
        uint8_t& counter = g_AreaEffects[area][u.mObjectVariant - 1];
        counter = static_cast<uint8_t>(counter + 1);
    }

    // Cleared on both kinds of map, so a random floor ends with no colour cells and no colours
    // present.
    for (int16_t& c : g_AreaSummary.mColourCells) c = 0;
    if (!randomFloor) {
        for (int32_t cz = 0; cz < kCellGridSize; ++cz) {
            for (int32_t cx = 0; cx < kCellGridSize; ++cx) {
                if (g_CellStandHeight[cz * kCellGridSize + cx] == 0) continue;
                const int32_t kind = gGetCellMarkerKind(cx, cz);
                if (IsColour(kind) && kind < kPanelColourCount) ++g_AreaSummary.mColourCells[kind];
            }
        }
    }

    // The first area whose counters add up to 0 is taken, which may be a colour or a single cell.
    for (int32_t a = 0; a < kMapAreaCount; ++a) {
        int32_t sum = 0;
        for (int32_t k = 0; k < kGeoEffectKinds; ++k) sum += g_AreaEffects[a][k];
        if (sum == 0) {
            g_AreaSummary.mFirstFreeArea = a;
            break;
        }
    }

    g_AreaSummary.mColoursPresent = 0;
    for (int16_t c : g_AreaSummary.mColourCells)
        if (c > 0) ++g_AreaSummary.mColoursPresent;
}

// The general cell test comes first and can't be overruled by the class. After that, footing 0 is
// barred by cell record byte 60 and footing 1 by byte 61. Other footings, cell index 0 and units
// without a class row pass.
int32_t gCanStandOnCell(const clsCharacter* unit, int32_t cx, int32_t cz) {
    if (gCanStandOnCellAnyUnit(cx, cz) == 0) return 0;
    const int32_t a = gGetCellIndex(cx, cz);
    if (a == 0) return 1;
    const uint8_t* row = unit != nullptr ? unit->mGetClassRow() : nullptr;
    if (row == nullptr) return 1;
    switch (row[kFootingByte]) {
        case 0: return gGetCellRecordByte(a, 60) != 0 ? 0 : 1;
        case 1: return gGetCellRecordByte(a, 61) != 0 ? 0 : 1;
        default: return 1;
    }
}

// Success is 0 here, unlike in gCanStandOnCell, so the result must not be used as a truth value. A
// null map leaves out the attribute test alone.
int32_t gIsCellFreeForPlacement(const clsHexMap* map, int32_t cx, int32_t cz) {
    if (!Inside(cx, cz)) return -1;
    if (gGetCellStandHeight(cx, cz) == 0.0f) return -1;
    if (map != nullptr && map->mGetCellAttr(cx, cz) != 0) return -1;
    const stcGimmickPos* reserved[] = {&g_MapGimmicks.mStart, &g_MapGimmicks.mKind11, &g_MapGimmicks.mKind12};
    for (const stcGimmickPos* g : reserved)
        if (gTruncToCell(g->mX) == cx && gTruncToCell(g->mZ) == cz) return -1;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        if (u.mRecord != nullptr && u.mRecord->classFamily == 481) continue;
        // The footprint is laid out from the unit's world position, not from its stored cell.
        const int32_t ux = gTruncToCell(u.mPos[0]), uz = gTruncToCell(u.mPos[2]);
        if (u.mFootprintCovers(ux, uz, cx, cz)) return -1;
    }
    return 0;
}

void gMarkSidesOnColourAreas(int32_t excluded, int32_t out[36]) {
    for (int32_t i = 0; i < 36; ++i) out[i] = 0;
    if (g_HexMap.mRandomFloor != 0) return;
    const clsCharacter* ex = gGetBattleUnit(excluded);
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || &u == ex || u.mCarriedBy >= 0) continue;
        if (u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523()) continue;
        for (int32_t i = 0; i < u.mAreaCount && i < kUnitAreaCapacity; ++i) {
            const int32_t a = u.mAreas[i];
            if (a < 0 || a > 8 || u.mSide > 3) continue;
            // Four sides per colour fill the 36 entries: colour 2 and side 1 set entry 9, colour 8
            // and side 3 the last one, 35. The tests above keep the index inside the array.
            out[a * 4 + u.mSide] = 1;
        }
    }
}

int32_t gRefreshUnitAreas(clsCharacter* unit, bool useCell) {
    if (unit != nullptr) unit->mRefreshAreas(useCell);
    return 0;
}

int32_t gRefreshAllUnitAreas() {
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0) continue;
        // Units in life state 2 keep the area list they had; a unit without a record is still
        // refreshed.
        if (u.mRecord != nullptr && gGetCharacterLifeState(u.mRecord) == 2) continue;
        u.mRefreshAreas(false);
    }
    return 0;
}

void gMarkAttackAreaTargets(int32_t area, int32_t direction, int32_t cx, int32_t cz) {
    // Units are sorted into fighters and objects once, before the cells are walked. Each array has
    // room for all battle units, so the counts can't run over. Carried units are left out of the
    // fighters.
    const clsCharacter* fighters[kBattleUnitCount];
    const clsCharacter* objects[kBattleUnitCount];
    int32_t nf = 0, no = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0) continue;
        if (!gIsObjectUnit(u.mRecord)) {
            if (u.mCarriedBy >= 0 || (u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523())) continue;
            fighters[nf++] = &u;
        } else if (u.mRecord->classFamily != 523) {
            objects[no++] = &u;
        }
    }
    const int32_t count = g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(area));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(area), k);
        if (index < 0) continue;
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, index, direction, static_cast<uint8_t>(cx), static_cast<uint8_t>(cz));
        const int32_t x = cell[0], z = cell[1];
        // The pattern is turned and moved to the centre cell first, so its cells may lie off the
        // map or over no ground; those get no marker.
        if (!Inside(x, z) || gGetCellStandHeight(x, z) == 0.0f) continue;
        // -1 stands for undecided. Cell kind 2 settles on 1 without looking at units, and
        // otherwise the first fighter found on the cell does.
        int32_t value = -1;
        if (cell[2] == 2) value = 1;
        for (int32_t i = 0; value < 0 && i < nf; ++i)
            if (fighters[i]->mOccupiesCell(x, z)) value = 1;
        if (value < 0) {
            const clsCharacter* best = nullptr;
            float bestTop = 0.0f;
            for (int32_t i = 0; i < no; ++i) {
                const clsCharacter* o = objects[i];
                if (o->mOccupiesCell(cx, cz)) continue;
                const float top = o->mPos[1] - o->mClassHeight;
                if (top < bestTop) {
                    bestTop = top;
                    best = o;
                }
            }
            if (best != nullptr) value = -static_cast<int32_t>(best->mUnitIndex & 0xFF);
            else value = gUnitHooks().mGetCellUnit(x, z) != -1 ? 1 : 0;
        }
        gSetOverlayCellMarker(x, z, gAttackCellOverlayKind(cell[2]), value);
    }
}
