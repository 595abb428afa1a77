/*
 * Builds the per-cell map that movement and placement rules read: who stands where, which cells
 * are closed, and the working heights. A build clears the shared arrays, marks the other units and
 * gimmicks, closes cells the unit cannot stand on, may set its origin, and finally checks whether
 * a merged unit's whole footprint fits. The order matters because later steps overwrite or judge
 * the codes of earlier ones. Code 255 is free, 254 closed, 253 and 252 can be crossed but not
 * freely ended on, and low values are step counts written by the range fill. Queries afterwards
 * answer for the last build only.
 */
#include "game/rt560e/flows/battle/tactics_map.h"

#include <cstring>

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"

// Starts as a copy of the stand heights at each clear; marking then replaces the cells where a
// unit carries an object tower with the height of its top.
int16_t g_ReachHeights[kBattleGridSize];
clsTacticsMap g_TacticsMap;

// 0 lets the mover pass its own side only, 1 lets it pass both sides, and higher values make units
// no obstacle at all.
uint8_t& gRecordPassMode(stcCharaRecord& record) { return record.battleBytes[4]; }
// When set, the start marker is closed to a mover of side 0 as well.
uint8_t& gRecordStartMarkerFlag(stcCharaRecord& record) { return record.battleBytes[16]; }
uint8_t& gRecordTeleport(stcCharaRecord& record) { return record.byte4445; }

namespace {

constexpr int32_t kCells = kBattleGridCells;

bool OnGrid(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < kCells && z < kCells; }
// Index order of mUnitAt, mPushStand and the marker grid. Codes, steps and heights go through
// gBattleCellIndex instead; use each index only with its own arrays.
int32_t XMajor(int32_t x, int32_t z) { return x * kCells + z; }
// Does no bounds check, so the coordinates must already be known to lie on the grid.
uint8_t& Code(int32_t x, int32_t z) { return g_TacticsCellCode[gBattleCellIndex(x, z)]; }
int32_t StandHeight(int32_t x, int32_t z) { return g_CellStandHeight[gBattleCellIndex(x, z)]; }

void CloseCell(int32_t x, int32_t z) {
    if (OnGrid(x, z)) Code(x, z) = 254;
}

// A stored gimmick position's cell, plain truncation.
void CloseGimmickCell(const stcGimmickPos& g) {
    if (g.mPresent == 0) return;
    // A cell is 12 world units wide, so a position of 30 falls in cell 2.
    CloseCell(static_cast<int32_t>(g.mX / 12.0f), static_cast<int32_t>(g.mZ / 12.0f));
}

// A working height as the grid keeps it; a height far off any map stays at
// the grid's ends instead of overflowing the conversion.
int16_t HeightOf(float y) {
    // The negated comparison also catches NaN, for which a plain "less than" test would be false
    // and let an undefined conversion through.
    if (!(y > -32768.0f)) return -32768;
    if (!(y < 32767.0f)) return 32767;
    return static_cast<int16_t>(y);
}

bool IsObjectUnit(const clsCharacter& u) { return u.mRecord != nullptr && gIsObjectUnit(u.mRecord); }
int32_t Side(const clsCharacter& u) { return u.mSide; }

// Where the unit is marked: its planned cell (route entry [route length])
// under the planned-cells flag, else its cell.
void MarkedCell(const clsCharacter& u, int32_t flags, int32_t* x, int32_t* z) {
    // A route length outside the array falls back to the unit's current cell instead of reading
    // past the route.
    if ((flags & kTacticsPlannedCells) != 0 && u.mRouteLength >= 0 && u.mRouteLength < kRouteCapacity) {
        *x = u.mRouteX[u.mRouteLength];
        *z = u.mRouteZ[u.mRouteLength];
        return;
    }
    *x = u.mCellX;
    *z = u.mCellZ;
}

uint8_t PassCode(const clsCharacter& mover, const clsCharacter& other, int32_t flags) {
    const uint8_t mode = mover.mRecord != nullptr ? gRecordPassMode(*mover.mRecord) : 0;
    uint8_t code;
    if (mode == 0) code = Side(other) == Side(mover) ? 253 : 254;
    else if (mode == 1) code = 253;
    else code = 0;
    // Under this flag a cell that could only be crossed becomes fully free, so a move may end on
    // it; closed cells stay closed.
    if (code == 253 && (flags & kTacticsFreeAllies) != 0) code = 255;
    return code;
}

}  // namespace

clsTacticsMap::clsTacticsMap() {
    // Unit 0 is a valid index, so an empty cell has to be -1.
    for (int16_t& u : mUnitAt) u = -1;
}

void clsTacticsMap::mClear() {
    // 255 means unreached here and free in the codes below. g_ClimbReachSteps is deliberately not
    // cleared, since the main build that follows a climb build still reads it.
    std::memset(g_ReachSteps, 255, sizeof g_ReachSteps);
    std::memset(g_TacticsCellCode, 255, sizeof g_TacticsCellCode);
    std::memcpy(g_ReachHeights, g_CellStandHeight, sizeof g_ReachHeights);
    for (int16_t& u : mUnitAt) u = -1;
    std::memset(mPushStand, 0, sizeof mPushStand);
    std::memset(mAreaSideSeen, 0, sizeof mAreaSideSeen);
    mTerrain = &g_HexMap;
}

bool clsTacticsMap::mMapUsesAreas() const { return g_HexMap.mRandomFloor == 0; }

bool clsTacticsMap::mClosesArea(int32_t area, int32_t side) const {
    // An area can close only to a side that already has another unit in it. If side 1 was seen in
    // area 3 and byte 58 is set, area 3 closes to side 1 but stays open to side 0. Byte 59 does
    // the same only while that side equals gGetBattleKindCode().
    if (area < 0 || area > 8 || side < 0 || side > 3 || mAreaSideSeen[area][side] == 0) return false;
    if (gGetCellRecordByte(area, 58) != 0) return true;
    return side == gGetBattleKindCode() && gGetCellRecordByte(area, 59) != 0;
}

void clsTacticsMap::mCloseGimmicks(const clsCharacter& mover, bool always) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    const bool markerFlag = mover.mRecord != nullptr && gRecordStartMarkerFlag(*mover.mRecord) != 0;
    // A side 0 mover normally keeps the start marker and the other gimmick cells open; other sides
    // lose all of them, and always closes them for anyone.
    if (always || Side(mover) != 0 || markerFlag) CloseGimmickCell(g.mStart);
    if (!always && Side(mover) == 0) return;
    CloseGimmickCell(g.mKind11);
    CloseGimmickCell(g.mKind12);
    for (int32_t i = 0; i < g.mSubCount && i < 4; ++i) CloseGimmickCell(g.mSub[i]);
}

void clsTacticsMap::mMarkUnits(const clsCharacter& mover, int32_t flags) {
    const bool areas = mMapUsesAreas();
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        // 1.
        if (u.mActive == 0 || &u == &mover) continue;
        if (u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523()) continue;
        int32_t mx = 0, mz = 0;
        MarkedCell(u, flags, &mx, &mz);
        // 2.
        if (areas) {
            int16_t list[kUnitAreaCapacity];
            const int32_t n = u.mCollectAreas(mx, mz, list);
            for (int32_t k = 0; k < n && k < kUnitAreaCapacity; ++k)
                if (list[k] >= 0 && list[k] <= 8 && Side(u) < 4) mAreaSideSeen[list[k]][Side(u)] = 1;
        }
        // 3.
        if (u.mCarriedBy != -1) continue;
        // 4.
        const bool object = IsObjectUnit(u);
        if (!object) {
            // Occupancy uses the unit's present cell even under the planned-cells flag; only the
            // areas and pass codes follow the planned one.
            for (int32_t k = 0; k < u.mFootprintCount && k < kFootprintCapacity; ++k) {
                const int32_t x = u.mCellX + u.mFootprint[k].dx, z = u.mCellZ + u.mFootprint[k].dz;
                if (OnGrid(x, z)) mUnitAt[XMajor(x, z)] = static_cast<int16_t>(i);
            }
        }
        // 5.
        if (u.mCarrying != -1 && (flags & kTacticsNoTowers) == 0) {
            const clsCharacter* top = gGetBattleUnit(gGetTowerObjectTop(&u, &mover));
            if (top != nullptr && IsObjectUnit(*top)) {
                if (OnGrid(u.mCellX, u.mCellZ)) {
                    // Y falls going up, so the object's height is subtracted to get its top: y 40
                    // and height 16 give 24.
                    g_ReachHeights[gBattleCellIndex(u.mCellX, u.mCellZ)] = HeightOf(top->mPos[1] - top->mClassHeight);
                    Code(u.mCellX, u.mCellZ) = 253;
                }
                // The pass code is skipped, so a cell with an object tower can be crossed
                // whichever side its carrier is on.
                continue;
            }
        }
        // An object that is not carried leaves no mark of its own in the codes or in mUnitAt.
        if (object) continue;
        const uint8_t code = PassCode(mover, u, flags);
        for (int32_t k = 0; k < u.mFootprintCount && k < kFootprintCapacity; ++k) {
            const int32_t x = mx + u.mFootprint[k].dx, z = mz + u.mFootprint[k].dz;
            if (OnGrid(x, z)) Code(x, z) = code;
        }
    }
    // 6.
    mCloseGimmicks(mover, false);
    // 7.
    if (!areas) return;
    // Needs the side marks of all units, so it cannot move into the loop above.
    const stcCellMarkerSet& markers = g_HexMap.m_markers;
    for (int32_t area = 0; area <= 8; ++area) {
        if (!mClosesArea(area, Side(mover))) continue;
        for (int32_t k = 0; k < markers.mCount && k < kCellMarkerCapacity; ++k)
            if (markers.mKind[k] == area) CloseCell(markers.mX[k], markers.mZ[k]);
    }
}

// Overwrites whatever code a cell had, the unit's own cell included, which is why builds that need
// an origin set it afterwards.
void clsTacticsMap::mCloseUnstandableCells(const clsCharacter& unit) {
    for (int32_t z = 0; z < kCells; ++z)
        for (int32_t x = 0; x < kCells; ++x)
            if (gCanStandOnCell(&unit, x, z) == 0) Code(x, z) = 254;
}

void clsTacticsMap::mCloseOffLineCells(const clsCharacter& unit) {
    if (unit.mLineMoveMode != 1) return;
    int32_t origin[2];
    unit.mGetEffectiveCell(origin);
    const uint8_t dir = unit.mLineMoveDir;
    // Directions 0 and 2 keep x fixed, 255 allows both lines, and the rest keep z fixed. A
    // one-cell unit at (5, 7) with direction 0 keeps only the cells with x = 5.
    const bool byColumn = dir == 255 || dir == 0 || dir == 2;
    const bool byRow = dir == 255 || !(dir == 0 || dir == 2);
    for (int32_t z = 0; z < kCells; ++z) {
        for (int32_t x = 0; x < kCells; ++x) {
            bool inLine = false;
            // A cell stays open if it lines up with any footprint cell, so a wide unit gets
            // several parallel lines.
            for (int32_t k = 0; k < unit.mFootprintCount && k < kFootprintCapacity && !inLine; ++k) {
                const int32_t fx = origin[0] + unit.mFootprint[k].dx, fz = origin[1] + unit.mFootprint[k].dz;
                inLine = (byColumn && fx == x) || (byRow && fz == z);
            }
            if (!inLine) Code(x, z) = 254;
        }
    }
}

bool clsTacticsMap::mCanPushAside(const clsCharacter& mover, int32_t x, int32_t z, const clsCharacter& other) const {
    // 1.
    if (other.mIsMerged() || IsObjectUnit(other) || Side(mover) != gGetBattleKindCode()) return false;
    // 2.
    if (!mover.mFootprintTouches(x, z, other, other.mCellX, other.mCellZ)) return false;
    // 3. Away from (x, z) along the dominant axis.
    const int32_t step = gQuarterToStep(gFacingQuarter(gGetFacingAngle(other.mCellX, other.mCellZ, x, z)));
    const int32_t sx = gStepX(step), sz = gStepZ(step);
    // 4.
    const int32_t here = OnGrid(other.mCellX, other.mCellZ) ? StandHeight(other.mCellX, other.mCellZ) : 0;
    // The other unit's whole footprint must fit one step further on; a single bad cell rejects the
    // push.
    for (int32_t k = 0; k < other.mFootprintCount && k < kFootprintCapacity; ++k) {
        const int32_t cx = other.mCellX + other.mFootprint[k].dx + sx;
        const int32_t cz = other.mCellZ + other.mFootprint[k].dz + sz;
        if (!OnGrid(cx, cz)) return false;
        const int32_t h = StandHeight(cx, cz);
        // The ground may differ by at most 12 either way: from 24 a cell at 36 passes and one at
        // 37 does not. Height 0 means no ground.
        if (h == 0 || h - here > 12 || here - h > 12) return false;
        if (g_HexMap.mGetCellAttr(cx, cz) != 0 || gCanStandOnCell(&other, cx, cz) == 0) return false;
        const int32_t on = mUnitAt[XMajor(cx, cz)];
        // Cells held by the mover or by the pushed unit itself count as empty, since both are
        // changing place.
        if (on != -1 && on != mover.mUnitIndex && on != other.mUnitIndex) return false;
        if (g_MapGimmicks.mIsAnyOnCell(cx, cz)) return false;
    }
    return true;
}

void clsTacticsMap::mSetUnitSizeCheck(const clsCharacter& unit, int32_t startMarker) {
    if (!unit.mIsMerged()) return;
    static uint8_t copy[kBattleGridSize];
    // Results go to a copy while the original codes are read; otherwise a cell marked unfit would
    // influence the verdict on its neighbours.
    std::memcpy(copy, g_TacticsCellCode, sizeof copy);
    const int32_t n = unit.mFootprintCount < kFootprintCapacity ? unit.mFootprintCount : kFootprintCapacity;
    for (int32_t x = 0; x < kCells; ++x) {
        for (int32_t z = 0; z < kCells; ++z) {
            const int32_t h = StandHeight(x, z);
            const uint8_t code = Code(x, z);
            // Cells already marked as no place to stop keep their code; free cells and the origin
            // are tested.
            if (h == 0 || (code >= 64 && code <= 254) || n <= 1) continue;
            bool pushed = false, fits = true;
            // Starts at 1 because the tests above already cover the cell itself.
            for (int32_t k = 1; k < n && fits; ++k) {
                const int32_t fx = x + unit.mFootprint[k].dx, fz = z + unit.mFootprint[k].dz;
                if (!OnGrid(fx, fz)) {
                    fits = false;
                    break;
                }
                const uint8_t fcode = Code(fx, fz);
                if (fcode == 253 || fcode == 254 || g_HexMap.mGetCellAttr(fx, fz) != 0) {
                    // A blocked footprint cell is acceptable only if a unit there can be pushed
                    // aside. Cells closed for another reason hold no unit and fail here.
                    const clsCharacter* on = gGetBattleUnit(mUnitAt[XMajor(fx, fz)]);
                    if (on == nullptr || !mCanPushAside(unit, x, z, *on)) {
                        fits = false;
                        break;
                    }
                    pushed = true;
                }
                const int32_t fh = StandHeight(fx, fz);
                // Fails if a footprint cell is more than 12 higher than the centre: with 40 at the
                // centre, 28 fits and 27 does not. Lower cells are accepted.
                if (fh == 0 || fh < h - 12) fits = false;
            }
            const int32_t at = gBattleCellIndex(x, z);
            if (!fits) {
                // The unit may still pass over this cell, because the fill crosses 252, but a
                // route never ends on it.
                copy[at] = 252;
            } else if (pushed) {
                // The cell is open for standing, and mPushStand remembers that units have to be
                // moved away first.
                copy[at] = 255;
                mPushStand[XMajor(x, z)] = 1;
            }
        }
    }
    std::memcpy(g_TacticsCellCode, copy, sizeof copy);
    // Must follow the copy back, which would overwrite it. A merged unit of side 0 can cross the
    // start marker but not stop on it.
    if (startMarker != 0 && Side(unit) == 0 && g_MapGimmicks.mStart.mPresent != 0) {
        const int32_t sx = static_cast<int32_t>(g_MapGimmicks.mStart.mX / 12.0f);
        const int32_t sz = static_cast<int32_t>(g_MapGimmicks.mStart.mZ / 12.0f);
        if (OnGrid(sx, sz)) Code(sx, sz) = 252;
    }
}

bool clsTacticsMap::mIsPushStand(int32_t x, int32_t z) const {
    return OnGrid(x, z) && mPushStand[XMajor(x, z)] == 1;
}

int32_t clsTacticsMap::mGetUnitAt(int32_t x, int32_t z) const { return OnGrid(x, z) ? mUnitAt[XMajor(x, z)] : -1; }

int32_t gGetCellUnit(int32_t cx, int32_t cz) { return g_TacticsMap.mGetUnitAt(cx, cz); }

// other is the unit that would stand on the cell; unit is merely an occupant to ignore, or null
// for none. Occupancy comes from the last marking, so the map must be built first.
bool clsTacticsMap::mIsCellFreeFor(const clsCharacter* unit, const clsCharacter& other, int32_t x, int32_t z) const {
    if (!OnGrid(x, z)) return false;
    const int32_t on = mUnitAt[XMajor(x, z)];
    if (on != -1 && (unit == nullptr || on != unit->mUnitIndex)) return false;
    if (gCanStandOnCell(&other, x, z) == 0) return false;
    if (Side(other) != 0 && g_MapGimmicks.mIsStartMarkerOnCell(x, z)) return false;
    const clsMapGimmickSet& g = g_MapGimmicks;
    if (g.mIsOtherOnCell(x, z) || g.mIsSubOnCell(x, z) || g.mIsKind11OnCell(x, z) || g.mIsKind12OnCell(x, z))
        return false;
    if (mMapUsesAreas()) {
        const int32_t kind = g_HexMap.m_markers.mGrid[XMajor(x, z)];
        // Grid values above 8 are not areas and close nothing.
        if (kind <= 8 && mClosesArea(kind, Side(other))) return false;
    }
    return true;
}

void clsTacticsMap::mSetOrigin(const clsCharacter& unit) {
    if (!OnGrid(unit.mCellX, unit.mCellZ)) return;
    g_ReachSteps[gBattleCellIndex(unit.mCellX, unit.mCellZ)] = 0;
    Code(unit.mCellX, unit.mCellZ) = 0;
}

// Sets no origin and leaves the start marker to the other checks, so the unit's own cell is judged
// like any other.
void clsTacticsMap::mBuildOccupancy(const clsCharacter& unit, int32_t flags) {
    mClear();
    mMarkUnits(unit, flags);
    mCloseUnstandableCells(unit);
    mSetUnitSizeCheck(unit, 0);
}

void clsTacticsMap::mBuildStandMap(const clsCharacter& unit, int32_t flags) {
    mClear();
    mMarkUnits(unit, flags);
    mCloseUnstandableCells(unit);
    mSetOrigin(unit);
    mSetUnitSizeCheck(unit, 1);
}

void clsTacticsMap::mBuildTurnChangeMap(const clsCharacter& unit, int32_t flags) {
    mBuildStandMap(unit, flags);
    // Replaces the origin's 0 as well, so the unit's present cells all read as occupied.
    for (int32_t k = 0; k < unit.mFootprintCount && k < kFootprintCapacity; ++k) {
        const int32_t x = unit.mCellX + unit.mFootprint[k].dx, z = unit.mCellZ + unit.mFootprint[k].dz;
        if (OnGrid(x, z)) Code(x, z) = 253;
    }
}

void clsTacticsMap::mBuildLineMap(const clsCharacter& unit, int32_t flags) {
    mClear();
    mMarkUnits(unit, flags);
    // Closes the gimmick cells even for side 0, which mMarkUnits leaves open to it.
    mCloseGimmicks(unit, true);
    mCloseUnstandableCells(unit);
    mSetOrigin(unit);
    mSetUnitSizeCheck(unit, 1);
}

// Skips the standing test, so cells the unit cannot stand on keep the code they got from marking.
void clsTacticsMap::mBuildBasic(const clsCharacter& unit, int32_t flags) {
    mClear();
    mMarkUnits(unit, flags);
    mSetUnitSizeCheck(unit, 1);
}

int32_t gListPushedUnits(const clsTacticsMap* map, const clsCharacter& mover, int32_t x, int32_t z, int32_t* list,
                         int32_t max) {
    if (map == nullptr || list == nullptr) return 0;
    int32_t n = 0;
    // Walks the same footprint cells as the size check, so for a cell marked as a push stand it
    // names the units that have to move. It does not test whether the mover fits, and it stops
    // once max entries are written.
    for (int32_t k = 1; k < mover.mFootprintCount && k < kFootprintCapacity && n < max; ++k) {
        const int32_t fx = x + mover.mFootprint[k].dx, fz = z + mover.mFootprint[k].dz;
        const clsCharacter* on = gGetBattleUnit(map->mGetUnitAt(fx, fz));
        if (on != nullptr && map->mCanPushAside(mover, x, z, *on)) list[n++] = on->mUnitIndex;
    }
    return n;
}
