/*
 * Finds which units cover a battle cell, snapshots the object cells into grids and takes towers of
 * stacked objects apart. Cell queries scan g_BattleUnits in order and test footprints, so ties go
 * to the earlier unit. Towers are chains of mCarrying and mCarriedBy links, and every walk along
 * them is bounded by the unit count. Up is negative y, so a unit's top is its y minus its height
 * and the smallest value is the highest. The grids hold the positions of the moment they were
 * built and follow later moves only after another build.
 */
#include "game/rt560e/field/unit/battle_cell_units.h"

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"

namespace {

constexpr int32_t kPileVariants = 9;
constexpr int32_t kPileLevels = 32;
// A temporary link value, distinct from -1 (no link), that lets the closing sweep find the links
// cut by a release.
constexpr int16_t kReleasing = -2;

bool IsLeftOut(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523(); }
// Life state 2 counts as defeated here; this is separate from mActive, so callers that need both
// test both.
bool IsDefeated(const clsCharacter& u) { return gGetCharacterLifeState(u.mRecord) == 2; }
bool IsCountedFighter(const clsCharacter& u) {
    return u.mActive != 0 && u.mCarriedBy < 0 && !IsLeftOut(u) && !gIsObjectUnit(u.mRecord);
}
// A unit without a record gives -1, which matches none of the families tested here.
int32_t Family(const clsCharacter& u) { return u.mRecord != nullptr ? u.mRecord->classFamily : -1; }

// The unit covering the cell whose top (y minus its height) is highest
// above 0, among those the filter admits.
template <typename Filter>
int32_t TopUnitAt(int32_t x, int32_t z, Filter admits) {
    // Starting at 0 means a unit whose top is at or below height 0 is never chosen. For example, y
    // -2 with height 3 gives -5, which beats a top of -4.
    float best = 0.0f;
    int32_t chosen = -1;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!admits(u) || !u.mOccupiesCell(x, z)) continue;
        const float top = u.mPos[1] - u.mClassHeight;
        if (top < best) {
            best = top;
            chosen = u.mUnitIndex;
        }
    }
    return chosen;
}

bool IsTopObjectCandidate(const clsCharacter& u) {
    return u.mActive != 0 && gIsObjectUnit(u.mRecord) && Family(u) != 523;
}

// The tower walk of both top queries: -1 when nothing is carried or at the
// stop unit; ends at a unit with a planned route when asked.
int32_t TowerTop(const clsCharacter* unit, const clsCharacter* stop, bool stopAtRoute) {
    // The stop unit is compared with the starting unit only; meeting it further up does not end
    // the walk.
    if (unit == nullptr || unit->mCarrying < 0 || unit == stop) return -1;
    const clsCharacter* noted = nullptr;
    const clsCharacter* p = unit;
    for (int32_t steps = 0; steps < kBattleUnitCount; ++steps) {
        // The route is tested on the carrier before its load is looked up, so a starting unit with
        // a route yields -1, while one further up can still be the answer itself.
        if (stopAtRoute && p->mRouteLength > 0) break;
        const clsCharacter* q = gGetBattleUnit(p->mCarrying);
        if (q == nullptr || q->mActive == 0 || IsDefeated(*q)) break;
        noted = q;
        if (q->mCarrying < 0) break;
        p = q;
    }
    // Only the last unit reached must be an object; the ones passed on the way are not checked.
    return noted != nullptr && gIsObjectUnit(noted->mRecord) ? noted->mUnitIndex : -1;
}

}  // namespace

void gBuildReachCountGrids() {
    for (int32_t i = 0; i < kBattleGridSize; ++i) {
        // 255 marks a cell that is no object unit's own cell, so it stays distinct from a real
        // count of 0.
        g_ObjectCellFighterCount[i] = 255;
        g_ObjectCellObjectCount[i] = 255;
        g_ObjectCellTopHeight[i] = 0.0f;
        g_TopObjectGrid[i] = 0;
    }
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || IsDefeated(u) || IsLeftOut(u)) continue;
        const int32_t x = u.mCellX, z = u.mCellZ;
        if (gIsOutsideRect(x, z, 0, 0, kBattleGridCells, kBattleGridCells)) continue;
        const int32_t c = gBattleCellIndex(x, z);
        if (!gIsObjectUnit(u.mRecord)) {
            // A fighter's own cell is reserved with -1, which the last pass leaves alone, so no
            // top object is entered there.
            g_TopObjectGrid[c] = -1;
            continue;
        }
        int32_t fighters = 0, objects = 0;
        for (const clsCharacter& o : g_BattleUnits) {
            // Carried units are skipped, so a tower adds only its lowest unit to the counts.
            if (o.mActive == 0 || o.mCarriedBy >= 0 || IsLeftOut(o) || !o.mOccupiesCell(x, z)) continue;
            if (gIsObjectUnit(o.mRecord)) ++objects;
            else ++fighters;
        }
        g_ObjectCellFighterCount[c] = static_cast<uint8_t>(fighters);
        g_ObjectCellObjectCount[c] = static_cast<uint8_t>(objects);
        g_ObjectCellTopHeight[c] = gGetUnitsTopHeight(u.mPos[0], u.mPos[2], -1);
    }
    // The top object of every cell at once: each candidate, in index order,
    // over the cells of its footprint (the choice gFindTopObjectAt makes).
    float best[kBattleGridSize];
    int16_t chosen[kBattleGridSize];
    for (int32_t i = 0; i < kBattleGridSize; ++i) best[i] = 0.0f, chosen[i] = -1;
    // Carried objects are candidates too, which lets the upper part of a tower win its cell.
    for (const clsCharacter& u : g_BattleUnits) {
        if (!IsTopObjectCandidate(u)) continue;
        const float top = u.mPos[1] - u.mClassHeight;
        int32_t origin[2];
        u.mGetEffectiveCell(origin);
        for (int32_t k = 0; k < u.mFootprintCount && k < kFootprintCapacity; ++k) {
            int32_t cell[2];
            u.mGetFootprintCell(k, origin[0], origin[1], cell);
            // A footprint can reach over the grid's edge; those cells must be dropped before the
            // index is formed.
            if (gIsOutsideRect(cell[0], cell[1], 0, 0, kBattleGridCells, kBattleGridCells)) continue;
            const int32_t at = gBattleCellIndex(cell[0], cell[1]);
            if (top < best[at]) best[at] = top, chosen[at] = u.mUnitIndex;
        }
    }
    for (int32_t z = 0; z < kBattleGridCells; ++z) {
        for (int32_t x = 0; x < kBattleGridCells; ++x) {
            const int32_t at = gBattleCellIndex(x, z);
            if (g_TopObjectGrid[at] == -1) continue;
            // Here the 0 fill is replaced everywhere but on reserved cells. A stand height of 0
            // gives -1 even where a footprint covers the cell, a test gFindTopObjectAt does not
            // make.
            g_TopObjectGrid[at] = gGetCellStandHeight(x, z) == 0.0f ? int16_t{-1} : chosen[at];
        }
    }
}

int32_t gFindUnitOnCell(int32_t exclude, int32_t x, int32_t z) {
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mUnitIndex != exclude && IsCountedFighter(u) && u.mOccupiesCell(x, z)) return u.mUnitIndex;
    return -1;
}

int32_t gCountFightersOnCell(int32_t exclude, int32_t x, int32_t z) {
    int32_t n = 0;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mUnitIndex != exclude && IsCountedFighter(u) && u.mOccupiesCell(x, z)) ++n;
    return n;
}

// Tallies the piles by variant and level, then counts neighbouring levels that are both present.
// Variant 3 at levels 0, 1 and 2 gives two pairs (0-1 and 1-2); a second pile at level 1 adds
// none.
int32_t gCountPileKindPairs(int32_t exclude, int32_t x, int32_t z, int32_t minLevel) {
    int32_t counts[kPileVariants][kPileLevels] = {};
    int32_t total = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mUnitIndex == exclude || u.mActive == 0 || u.mCarriedBy >= 0) continue;
        if (u.mTowerHeight < minLevel || Family(u) != 481 || !u.mOccupiesCell(x, z)) continue;
        // The table holds the variants and levels a pile can have.
        if (u.mObjectVariant < 0 || u.mObjectVariant >= kPileVariants || u.mTowerHeight >= kPileLevels) continue;
        ++counts[u.mObjectVariant][u.mTowerHeight];
        ++total;
    }
    if (total < 2) return 0;
    int32_t pairs = 0;
    for (int32_t v = 0; v < kPileVariants; ++v)
        for (int32_t level = 0; level + 1 < kPileLevels; ++level)
            if (counts[v][level] != 0 && counts[v][level + 1] != 0) ++pairs;
    return pairs;
}

int32_t gFindTopObjectAt(int32_t x, int32_t z) { return TopUnitAt(x, z, IsTopObjectCandidate); }

int32_t gFindTopClass523At(int32_t x, int32_t z) {
    return TopUnitAt(x, z, [](const clsCharacter& u) { return u.mActive != 0 && Family(u) == 523; });
}

int32_t gGetCarriedTopObject(const clsCharacter* unit) { return TowerTop(unit, nullptr, false); }

int32_t gGetTowerObjectTop(const clsCharacter* unit, const clsCharacter* stop) { return TowerTop(unit, stop, true); }

namespace {

// Lays q down from p's tower at its standing position (both releases).
void ReleaseOnto(clsCharacter* p, clsCharacter* q, bool clearThird) {
    q->mShadowMode = 1;
    q->mVisible = 0;
    // The display is moved to the top of p, while the position proper is set to the stored one
    // below. From the second object on, p has itself been laid down already, so its new ground
    // height is used.
    const float display[3] = {p->mPos[0], p->mGroundY - p->mClassHeight, p->mPos[2]};
    q->mMoveDisplayTo(display, 0);
    q->mSetFacing(q->mFacing);
    q->mPos[0] = q->mHomePos[0];
    q->mPos[2] = q->mHomePos[2];
    q->mPos[1] = q->mGroundY = q->mHomePos[1];
    q->mThreeWords[0] = 0;
    q->mThreeWords[1] = 0;
    if (clearThird) q->mThreeWords[2] = 0;
    q->mVisible = 1;
    // Only the link between p and q is cut; q's own mCarrying must stay intact because the walk
    // reads it next.
    p->mCarrying = kReleasing;
    if (p->mRecord != nullptr) p->mRecord->byte6154 = 0;
    q->mCarriedBy = kReleasing;
}

// Works upwards from the unit, laying down one object per step. The first load that fails the test
// stays linked to its carrier, along with everything above it.
void ReleaseTower(clsCharacter* unit, bool readActiveByte, bool clearThird) {
    clsCharacter* p = unit;
    for (int32_t steps = 0; p != nullptr && steps < kBattleUnitCount; ++steps) {
        clsCharacter* q = gGetBattleUnit(p->mCarrying);
        if (q == nullptr) break;
        const bool active = readActiveByte ? q->mActive != 0 : q->mIsActive();
        if (!active || IsDefeated(*q) || !gIsObjectUnit(q->mRecord)) break;
        ReleaseOnto(p, q, clearThird);
        p = q;
    }
    // Runs after the walk so that both ends of each cut link become -1 together, whatever number
    // of objects was released.
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0) continue;
        if (u.mCarriedBy == kReleasing) u.mCarriedBy = -1;
        if (u.mCarrying == kReleasing) u.mCarrying = -1;
    }
}

}  // namespace

void gMoveTowerWithUnit(clsCharacter* unit) { ReleaseTower(unit, false, false); }

void clsCharacter::mReleaseObjectTower(int32_t landOn) {
    mThreeWords[2] = 0;
    if (const clsCharacter* base = landOn != -1 ? gGetBattleUnit(landOn) : nullptr) {
        // Must precede the release, which reads this ground height to place the first object's
        // display. On a base with ground -2 and height 3 the unit stands at -5; its x and z stay
        // as they are.
        mPos[1] = mGroundY = base->mGroundY - base->mClassHeight;
    }
    ReleaseTower(this, true, true);
}
