/*
 * Keeps geo maps supplied with symbols and lets certain symbols spread their panels.
 * gGeoRespawnStep is a step machine called repeatedly until it returns 1: its first state scans
 * the symbols, lists the free cells and spawns up to two symbols per counted defeat, its second
 * waits, lets them drop and rebuilds the derived unit and cell data. gGeoSpreadRings and
 * gGeoSpreadColours are independent single passes that repaint cell markers, for symbols of object
 * variant 32 and 64. The step shares g_GeoStepState with the other geo steps, so it must be 0
 * before a run.
 */
#include "game/rt560e/flows/battle/geo_spread.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "anm/anm_play.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_blocks.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/geo_standins.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/geo_layout.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/traceobj/traceobj.h"

int32_t g_GeoRespawnDefeatCount = 0;
stcGeoRespawnKind g_GeoRespawnKinds[kGeoRespawnKindCapacity];
int32_t g_GeoRespawnFound = 0;
int32_t g_GeoRespawnSpawned = 0;

namespace {

constexpr int32_t kSpreadCells = 80;
constexpr int32_t kSpreadReach = 24;
// The largest |dx| + |dz| inside the scanned square, 24 + 24 = 48 at its corners; arrays indexed
// by ring therefore need one entry more.
constexpr int32_t kSpreadRings = 2 * kSpreadReach;
constexpr int32_t kNewSymbolClass = 4810;
constexpr int32_t kCellUnitLimit = 24;
constexpr int32_t kRespawnWait = 20;
constexpr float kSymbolFall = 0.163f;

int32_t g_RespawnWait = 0;

bool IsClassGroup48(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->classGroup == 48; }

bool LivingSymbol(const clsCharacter& u) { return u.mIsActive() && gGetUnitLifeState(&u) != 2 && IsClassGroup48(u); }

// A symbol that spreads: class family 481, alive by its record, of the
// object variant given.
bool SpreadingSymbol(const clsCharacter& u, int32_t variant) {
    return u.mIsActive() && u.mRecord != nullptr && u.mRecord->classFamily == 481 &&
           gGetCharacterLifeState(u.mRecord) == 0 && u.mGetObjectVariant() == variant;
}

bool SpreadInside(int32_t x, int32_t z) { return x >= 0 && x < kSpreadCells && z >= 0 && z < kSpreadCells; }

// The colours found on the map, afresh for every scan; the symbols counted.
int32_t ScanSymbols() {
    // Slots that no colour fills keep the floor's enemy level, so a spawn drawing such a slot
    // still gets a level.
    for (stcGeoRespawnKind& k : g_GeoRespawnKinds) k = {0, g_RandomFloorInfo.mEnemyLevel};
    int32_t count = 0, colours = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!LivingSymbol(u)) continue;
        ++count;
        bool known = false;
        // Only the slots filled so far are compared, so the zero in an unused slot is not taken
        // for a known colour. The first living symbol of a colour decides the level stored for it.
        for (int32_t i = 0; i < colours && !known; ++i) known = g_GeoRespawnKinds[i].mColour == u.mGeoColour;
        if (!known && colours < kGeoRespawnKindCapacity) g_GeoRespawnKinds[colours++] = {u.mGeoColour, u.mRecord->level};
    }
    return count;
}

bool FreeForSymbol(int32_t x, int32_t z) {
    if (gGetCellStandHeight(x, z) == 0.0f || g_HexMap.mGetCellAttr(x, z) != 0) return false;
    if (g_MapGimmicks.mIsStartMarkerOnCell(x, z) || g_MapGimmicks.mIsSubNOnCell(x, z, 0)) return false;
    for (const clsCharacter& u : g_BattleUnits) {
        // Units of class group 48 do not block the cell, which lets new symbols stack on old ones;
        // SpawnOne limits the height of such a stack.
        if (u.mIsActive() && !IsClassGroup48(u) && u.mOccupiesCell(x, z)) return false;
    }
    return true;
}

void BuildFreeCells() {
    stcPlacementCandidates& cand = g_PlacementCandidates;
    // The candidate list is shared, so what it held before is lost. It is built once per batch,
    // and cells past its capacity are left out.
    cand.mCount = 0;
    for (int32_t z = 0; z < kSpreadCells; ++z) {
        for (int32_t x = 0; x < kSpreadCells; ++x) {
            if (!FreeForSymbol(x, z) || cand.mCount >= kPlacementCandidateCapacity) continue;
            cand.mCellX[cand.mCount] = static_cast<float>(x);
            cand.mCellZ[cand.mCount] = static_cast<float>(z);
            ++cand.mCount;
        }
    }
}

void SetUpNewSymbol(clsCharacter& u, int32_t index, int32_t kind) {
    const stcAreaSummary& floor = g_AreaSummary;
    const int32_t colour = floor.mGeoLayoutColours[0][kind];
    const int32_t event = floor.mGeoLayoutColours[1][kind];
    const float stand = gGetStandHeightExcept(u.mPos[0], u.mPos[2], index);
    u.mPos[1] = stand;
    u.mGroundY = stand;
    u.mGeoStackPos = static_cast<uint8_t>(gCountUnitsInCellAll(u.mCellX, u.mCellZ, -1));
    u.mAiParam1 = 0;
    u.mObjectVariant = static_cast<int16_t>(event + 1);
    u.mObjectPose = static_cast<int16_t>(colour - 1);
    u.mGeoColour = static_cast<int16_t>(colour);
    if (u.mDisplayType == 1 && u.mAnim != nullptr) {
        u.mAnim->mSetVariant(static_cast<uint8_t>(colour), 255, 0);
    } else if (colour > 0) {
        // mAiParam1 was cleared above, so the pose is ten times the colour: colour 3 gives pose 30
        // here and class 4813 below.
        u.ChrAnmObj::mSetPose(u.mAiParam1 + 10 * colour);
    }
    gSetGeoClassId(&u, kNewSymbolClass + colour);
    // Without speed or gravity the symbol does not fall by itself during the two moves;
    // gGeoRespawnStep gives it gravity after its wait.
    u.mVel[1] = 0.0f;
    u.mGravity = 0.0f;
    gCallMoveTo(&u, u.mPos[0], stand + 200.0f, u.mPos[2], 0.0f);
    gCallMoveTo(&u, u.mPos[0], stand, u.mPos[2], 30.0f);
}

// One new symbol on a drawn free cell; false when none could be placed.
bool SpawnOne() {
    const stcPlacementCandidates& cand = g_PlacementCandidates;
    const int32_t kinds = g_AreaSummary.mGeoLayoutCounts[0];
    if (cand.mCount <= 0 || kinds <= 0) return false;
    for (int32_t attempt = 0; attempt < 100; ++attempt) {
        const int32_t w = gRand(cand.mCount);
        const int32_t cx = static_cast<int32_t>(cand.mCellX[w]), cz = static_cast<int32_t>(cand.mCellZ[w]);
        // Counted anew at each draw, since earlier spawns of the batch may have filled a cell that
        // is still listed. A full cell costs one of the 100 attempts, while a failed spawn ends
        // the search at once.
        if (gCountUnitsInCellAll(cx, cz, -1) >= kCellUnitLimit) continue;
        // The clamp keeps the index inside g_GeoRespawnKinds when the layout has more kinds than
        // that table has slots.
        const int32_t kind = std::min(gRand(kinds), kGeoRespawnKindCapacity - 1);
        // One of -90, 0, 90 or 180 degrees.
        const int32_t facing = gRand(4) * 90 - 90;
        const int32_t index = gSpawnEnemy(kNewSymbolClass, 2, g_GeoRespawnKinds[kind].mLevel,
                                          static_cast<float>(cx * 12 + 6), 0.0f, static_cast<float>(cz * 12 + 6), facing,
                                          0, false);
        clsCharacter* u = gGetBattleUnit(index);
        if (u == nullptr) return false;
        SetUpNewSymbol(*u, index, kind);
        return true;
    }
    return false;
}

// Whether the ring spread may paint the cell.
bool RingCellUsable(int32_t x, int32_t z) {
    if (x < 0 || z < 0 || g_MapGimmicks.mIsAnyOnCell(x, z)) return false;
    if (gGetReservedAreaState()->mEnabled != 0) {
        for (int32_t i = 0; i < gGetReservedRectCount(); ++i) {
            if (gIsCellInReservedRect(x, z, i)) return false;
        }
    }
    // The range test only shields the colourable query. Cells past the far edges are refused by
    // gGeoCellHasGround below, which has to come before the attribute is read.
    if (SpreadInside(x, z) && !gIsGeoCellColourable(g_HexMap, x, z)) return false;
    return gGeoCellHasGround(x, z) && g_HexMap.mGetCellAttr(x, z) == 0;
}

void SpreadRing(const clsCharacter& u) {
    const int32_t cx = u.mCellX, cz = u.mCellZ;
    const int32_t kind = u.mGeoSpreadKind & 0xFF;
    int32_t usable[kSpreadRings + 1] = {}, matching[kSpreadRings + 1] = {};
    for (int32_t dz = -kSpreadReach; dz <= kSpreadReach; ++dz) {
        for (int32_t dx = -kSpreadReach; dx <= kSpreadReach; ++dx) {
            const int32_t x = cx + dx, z = cz + dz;
            if (!RingCellUsable(x, z)) continue;
            const int32_t r = std::abs(dx) + std::abs(dz);
            ++usable[r];
            if (gGeoPanelValue(x, z) == u.mGeoSpreadKind) ++matching[r];
        }
    }
    int32_t ring = 0;
    // Picks the nearest ring with a usable cell of another kind. If rings 1 and 2 match fully and
    // ring 3 has 12 usable cells but 9 matching, the result is 3. The symbol's own cell, ring 0,
    // is not examined.
    for (int32_t r = 1; r < kSpreadRings && ring == 0; ++r) {
        if (usable[r] != matching[r]) ring = r;
    }
    if (ring == 0) return;
    for (int32_t dz = -ring; dz <= ring; ++dz) {
        for (int32_t dx = -ring; dx <= ring; ++dx) {
            const int32_t x = cx + dx, z = cz + dz;
            // Paints the whole diamond up to the ring; the nearer rings already match, so the
            // panel grows by one ring per call. The usable test must be the one used for counting,
            // or a ring could stay unmatched and hold the spread there.
            if (std::abs(dx) + std::abs(dz) > ring || !RingCellUsable(x, z)) continue;
            gSetCellMarker(x, z, static_cast<uint8_t>(kind));
        }
    }
    gRebuildCellMarkers();
}

bool ColourNeighbourUsable(int32_t x, int32_t z, int32_t v, const bool painted[kSpreadCells][kSpreadCells]) {
    // The range test comes first because it guards the index into painted.
    if (!SpreadInside(x, z) || painted[z][x] || g_MapGimmicks.mIsAnyOnCell(x, z)) return false;
    if (!gGeoCellHasGround(x, z) || g_HexMap.mGetCellAttr(x, z) != 0 || gFindReservedRectOfCell(x, z) >= 0) return false;
    return gGeoPanelValue(x, z) != v && gIsGeoCellColourable(g_HexMap, x, z);
}

}  // namespace

void gCountGeoRespawnDefeat() { ++g_GeoRespawnDefeatCount; }

int32_t gGeoRespawnStep() {
    if (g_GeoStepState == 0) {
        // While effects are busy the state stays 0 and the next call tries again. The two early
        // returns of 1 below end the run without spawning.
        if (g_BattleWork.effectBusy >= 1) return 0;
        if (g_MapGimmicks.mFloorExitOpen != 0) return 1;
        g_GeoRespawnFound = ScanSymbols();
        if (g_GeoRespawnFound > kGeoSymbolLimit) return 1;
        BuildFreeCells();
        g_GeoRespawnSpawned = 0;
        // Three counted defeats give six tries. A failed try is used up, not repeated, and the
        // defeat count itself is left unchanged.
        for (int32_t i = 0; i < 2 * g_GeoRespawnDefeatCount && g_GeoRespawnFound <= kGeoSymbolLimit; ++i) {
            if (!SpawnOne()) continue;
            ++g_GeoRespawnSpawned;
            ++g_GeoRespawnFound;
        }
        g_GeoStepState = 1;
        g_RespawnWait = 0;
        return 0;
    }
    // Calls 1 to 19 after the spawning return 0; the 20th goes on.
    if (++g_RespawnWait < kRespawnWait) return 0;
    for (clsCharacter& u : g_BattleUnits) {
        if (!LivingSymbol(u)) continue;
        // Applies to every living symbol, old ones included, not just to those spawned in this
        // run.
        u.mGravity = kSymbolFall;
        u.mVel[1] = 0.0f;
    }
    if (g_GeoRespawnSpawned > 0) gGeoBuildGroups();
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, false);
    gBuildCellHeightGrid(true);
    return 1;
}

void gGeoSpreadRings() {
    for (const clsCharacter& u : g_BattleUnits) {
        // A symbol standing on no panel does not spread.
        if (!SpreadingSymbol(u, 32) || gGeoPanelValue(u.mCellX, u.mCellZ) == 0) continue;
        SpreadRing(u);
    }
}

void gGeoSpreadColours() {
    if (g_GeoBlockMode != 0) return;
    bool active[kCellMarkerKinds + 1] = {};
    for (const clsCharacter& u : g_BattleUnits) {
        if (!SpreadingSymbol(u, 64)) continue;
        const int32_t v = gGeoPanelValue(u.mCellX, u.mCellZ);
        // Kinds start at 1, hence the extra entry in active; the test keeps an uncoloured or
        // unexpected value from indexing it.
        if (v >= 1 && v <= kCellMarkerKinds) active[v] = true;
    }
    static bool painted[kSpreadCells][kSpreadCells];
    for (auto& row : painted) {
        for (bool& p : row) p = false;
    }
    static constexpr int32_t kNeighbours[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int32_t x = 0; x < kSpreadCells; ++x) {
        for (int32_t z = 0; z < kSpreadCells; ++z) {
            // Cells painted in this call are no sources, which limits the spread to one cell per
            // call. If kind 3 at (10, 10) paints (11, 10), the scan reaches that cell later and
            // skips it, so (12, 10) is not painted from there until another call.
            if (painted[z][x]) continue;
            const int32_t v = gGeoPanelValue(x, z);
            if (v < 1 || v > kCellMarkerKinds || !active[v]) continue;
            for (const auto& d : kNeighbours) {
                const int32_t nx = x + d[0], nz = z + d[1];
                // The first source to reach a cell keeps it. As x is the outer loop, a contested
                // cell goes to the source with the smaller x, then the smaller z.
                if (!ColourNeighbourUsable(nx, nz, v, painted)) continue;
                gSetCellMarker(nx, nz, static_cast<uint8_t>(v));
                painted[nz][nx] = true;
            }
        }
    }
    gRebuildCellMarkers();
}
