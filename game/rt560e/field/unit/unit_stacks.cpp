/*
 * Works out how high units reach in map cells, counts units per cell and per tower, and gathers
 * units that touch. Towers are chains of unit indices in mCarrying and mCarriedBy:
 * gRelinkUnitStacks rewrites them for one class family, and the other walks follow them, with a
 * step limit against loops. The height functions are reached through the pointers that
 * gInstallUnitStandHeights hands over. Near units collect in a global list that keeps growing
 * across calls, so gClearNearUnits has to run before a fresh gCollectNearUnits. Heights use a y
 * that shrinks upward, so the smaller value is the higher one.
 */
#include "game/rt560e/field/unit/unit_stacks.h"

#include <cmath>

#include "core/assert.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"

// Indices into g_BattleUnits. Only entries below near_chara_list_index count, because a cleared
// entry holds 0, which is also a valid unit index.
int32_t near_chara_list[kNearUnitCapacity];
int32_t near_chara_list_index = 0;

namespace {

// Life state 2 is a unit that is down. Each tower walk below ends at the first linked unit that
// fails this test.
bool Alive(const clsCharacter& u) { return u.mActive != 0 && gGetUnitLifeState(&u) != 2; }

// clsCharacter::mOccupiesCell, here where the compiler can inline it: the
// height grid asks it for every unit of every cell.
inline bool Covers(const clsCharacter& u, int32_t cx, int32_t cz) {
    // A held cell replaces the unit's own cell as the origin of the footprint. With origin (5, 7),
    // an offset of (1, 0) covers cell (6, 7).
    const int32_t ox = u.mHasHeldCell != 0 ? u.mHeldCell[0] : u.mCellX;
    const int32_t oz = u.mHasHeldCell != 0 ? u.mHeldCell[1] : u.mCellZ;
    for (int32_t i = 0; i < u.mFootprintCount && i < kFootprintCapacity; ++i)
        if (ox + u.mFootprint[i].dx == cx && oz + u.mFootprint[i].dz == cz) return true;
    return false;
}

// The cheap field tests go first: most units of a map stand elsewhere.
bool IsSurface(const clsCharacter& u, int32_t cx, int32_t cz) {
    return u.mActive != 0 && u.mPresent != 0 && gGetUnitSkipByte(&u) == 0 && u.mVisible != 0 &&
           Covers(u, cx, cz) && gIsObjectUnit(u.mRecord) && gGetUnitLifeState(&u) != 2;
}

// Returns the smallest top found, or start when no unit reaches above it. With start 0, a unit at
// y -12 and class height 6 has its top at -18, and -18 is returned.
float UnitTops(int32_t cx, int32_t cz, int32_t kind, int32_t excluded, int32_t maxTower, float start) {
    float h = start;
    const clsCharacter* ex = gGetBattleUnit(excluded);
    for (const clsCharacter& u : g_BattleUnits) {
        if (&u == ex) continue;
        float top;
        // This kind has a looser filter than IsSurface: mActive, mPresent and the skip byte are
        // not asked, and carried units count too. It also scales the class height by the displayed
        // y scale.
        if (kind == kUnitTopsAtCell) {
            if (u.mVisible == 0 || !Covers(u, cx, cz) || !gIsObjectUnit(u.mRecord) || gGetUnitLifeState(&u) == 2)
                continue;
            top = u.mPos[1] - u.mDisplayScale[1] * u.mClassHeight;
        } else {
            // Carried units count only for kUnitTopsAll; the remaining kinds see just the unit at
            // the bottom of a tower.
            if (u.mCarriedBy >= 0 && kind != kUnitTopsAll) continue;
            if (!IsSurface(u, cx, cz)) continue;
            if (kind == kUnitTopsHome && gGetUnitLiftPose(&u) == 1) continue;
            // maxTower matters to this kind alone: units numbered higher in their tower than the
            // limit are passed over.
            if (kind == kUnitTopsWithUnits && u.mTowerHeight > maxTower) continue;
            // These two kinds measure from the ground height stored in the unit, so a unit whose y
            // is off its ground still counts as standing there.
            const bool byGround = kind == kUnitTopsHome || kind == kUnitTopsWithUnits;
            top = (byGround ? u.mGroundY : u.mPos[1]) - u.mClassHeight;
        }
        if (top < h) h = top;
    }
    return h;
}

// UnitTops of kind kUnitTopsExcept, no unit excluded, for every cell at once:
// each uncarried surface unit lowers the cells it covers.
void UnitTopsGrid(float* tops) {
    for (const clsCharacter& u : g_BattleUnits) {
        // Together with the next test this repeats the filter of IsSurface. Change both together,
        // or the grid and the single-cell query will disagree.
        if (u.mCarriedBy >= 0 || u.mActive == 0 || u.mPresent == 0 || gGetUnitSkipByte(&u) != 0 || u.mVisible == 0)
            continue;
        if (!gIsObjectUnit(u.mRecord) || gGetUnitLifeState(&u) == 2) continue;
        const float top = u.mPos[1] - u.mClassHeight;
        const int32_t ox = u.mHasHeldCell != 0 ? u.mHeldCell[0] : u.mCellX;
        const int32_t oz = u.mHasHeldCell != 0 ? u.mHeldCell[1] : u.mCellZ;
        for (int32_t i = 0; i < u.mFootprintCount && i < kFootprintCapacity; ++i) {
            const int32_t cx = ox + u.mFootprint[i].dx, cz = oz + u.mFootprint[i].dz;
            // Each footprint cell is checked by itself, so a unit at the map edge still lowers its
            // cells inside the grid.
            if (cx < 0 || cz < 0 || cx >= kCellGridSize || cz >= kCellGridSize) continue;
            // The grid runs row by row along z. It must already hold the starting heights, since
            // values are only ever lowered here.
            float& t = tops[cz * kCellGridSize + cx];
            if (top < t) t = top;
        }
    }
}

// Ready for the unit of index i to join the near list (the distance test
// aside).
bool NearCandidate(const clsCharacter& p) {
    if (!Alive(p) || p.mRecord == nullptr) return false;
    const int32_t classId = p.mRecord->classId;
    // Integer division picks whole ranges of class ids: 4800 to 4899, 5100 to 5199 and 5000 to
    // 5009 never join the list.
    if (classId / 100 == 48 || classId / 100 == 51 || classId / 10 == 500) return false;
    return p.mCarriedBy < 0 && !p.mHas3DModel();
}

bool InNearList(int32_t index) {
    for (int32_t i = 0; i < near_chara_list_index; ++i)
        if (near_chara_list[i] == index) return true;
    return false;
}

}  // namespace

uint8_t gGetUnitSkipByte(const clsCharacter* unit) { return unit != nullptr ? unit->mByteAfterSpawn : 0; }
int16_t gGetUnitLiftPose(const clsCharacter* unit) { return unit != nullptr ? unit->mThreeWords[2] : 0; }
int16_t gGetUnitThrowDistance(const clsCharacter* unit) { return unit != nullptr ? unit->mThreeWords[1] : 0; }

void gInstallUnitStandHeights() {
    gSetUnitTopsSource(&UnitTops, &UnitTopsGrid);
}

// ---------------------------------------------------------------- counts in a cell

int32_t gCountUnitsInCell(int32_t cx, int32_t cz, int32_t ref) {
    const clsCharacter* r = ref >= 0 ? gGetBattleUnit(ref) : nullptr;
    int32_t n = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || !u.mOccupiesCell(cx, cz) || gGetUnitLifeState(&u) == 2 || !gIsObjectUnit(u.mRecord))
            continue;
        // The comparison is strict, so units level with ref still count. With ref at y -10, a unit
        // at -20 is left out while units at -10 and 0 are counted.
        if (r != nullptr && (&u == r || u.mPos[1] < r->mPos[1])) continue;
        ++n;
    }
    return n;
}

int32_t gCountUnitsInCellAll(int32_t cx, int32_t cz, int32_t excluded) {
    const clsCharacter* ex = gGetBattleUnit(excluded);
    int32_t n = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || !u.mOccupiesCell(cx, cz) || gGetUnitLifeState(&u) == 2 || !gIsObjectUnit(u.mRecord))
            continue;
        if (&u == ex) continue;
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------- tower walks

int32_t gCountUnitsAbove(const clsCharacter* unit) {
    // The walk begins at the carried unit, so the given unit is neither counted nor tested for
    // being alive itself.
    if (unit == nullptr) return 0;
    int32_t n = 0;
    // A link loop ends once every unit could have been counted.
    for (const clsCharacter* c = gGetBattleUnit(unit->mCarrying); c != nullptr && n < kBattleUnitCount;
         c = gGetBattleUnit(c->mCarrying)) {
        if (!Alive(*c)) break;
        ++n;
    }
    return n;
}


namespace {

// What ends a tower walk before a unit (unlisted), besides death.
enum class TowerStop { Nothing, ObjectChara, ObjectUnit };

struct TowerWalk {
    int32_t count = 0;
    const clsCharacter* top = nullptr;      // the last unit listed
    const clsCharacter* foreign = nullptr;  // the unit of another side that ended it
};

// The stop tests run before a unit is listed and the side test after it, so an object that stops
// the walk is missing from the list while a foreign unit is its last entry. A side 0 unit carrying
// A of side 0 and then B of side 1 gives the list A, B, count 2 and foreign B. A non-null list
// needs room for kBattleUnitCount entries.
TowerWalk WalkTower(const clsCharacter& unit, int32_t* list, TowerStop stop, bool sideTest) {
    TowerWalk w;
    for (const clsCharacter* c = gGetBattleUnit(unit.mCarrying); c != nullptr && w.count < kBattleUnitCount;
         c = gGetBattleUnit(c->mCarrying)) {
        if (!Alive(*c)) break;
        // A unit without a record cannot match either stop kind, so it is listed like any other.
        if (stop == TowerStop::ObjectChara && c->mRecord != nullptr && gIsObjectChara(c->mRecord)) break;
        if (stop == TowerStop::ObjectUnit && c->mRecord != nullptr && gIsObjectUnit(c->mRecord)) break;
        if (list != nullptr) list[w.count] = c->mUnitIndex;
        ++w.count;
        w.top = c;
        if (sideTest && c->mSide != unit.mSide) {
            w.foreign = c;
            break;
        }
    }
    return w;
}

// A foreign unit is itself counted, so the result is at most -1 whenever one ended the walk and 0
// always means an empty tower.
int32_t SignedCount(const TowerWalk& w) { return w.foreign != nullptr ? -w.count : w.count; }

}  // namespace

int32_t gGetUnitTower(const clsCharacter* unit, int32_t* list) {
    if (unit == nullptr) return 0;
    return SignedCount(WalkTower(*unit, list, TowerStop::ObjectChara, true));
}

// Object characters do not end this walk, unlike in gGetUnitTower.
int32_t clsCharacter::mCollectTower(int32_t* list) const {
    return SignedCount(WalkTower(*this, list, TowerStop::Nothing, true));
}

int32_t clsCharacter::mListTowerToObject(int32_t* list) const {
    return SignedCount(WalkTower(*this, list, TowerStop::ObjectUnit, true));
}

int32_t clsCharacter::mListTowerWithObject(int32_t* list) const {
    const TowerWalk w = WalkTower(*this, list, TowerStop::Nothing, true);
    // Another side's object unit still ends the walk but leaves the count positive. A foreign unit
    // without a record is treated as a fighter and negates it.
    const bool foreignFighter = w.foreign != nullptr && !(w.foreign->mRecord != nullptr && gIsObjectUnit(w.foreign->mRecord));
    return foreignFighter ? -w.count : w.count;
}

int32_t clsCharacter::mListTowerAll(int32_t* list) const {
    const TowerWalk w = WalkTower(*this, list, TowerStop::Nothing, false);
    // Here -1 means that nothing is listed and the unit itself is easing; with units listed,
    // easing is not looked at.
    if (w.count == 0) return mEasing != 0 ? -1 : 0;
    return w.count;
}

// Gives -1 when another side's unit is in the tower or the topmost unit is easing, the unit itself
// being the top when it carries nothing. The list is already filled by then, so callers must check
// the result before reading it.
int32_t clsCharacter::mListOwnTower(int32_t* list) const {
    const TowerWalk w = WalkTower(*this, list, TowerStop::Nothing, true);
    if (w.foreign != nullptr) return -1;
    const clsCharacter& top = w.top != nullptr ? *w.top : *this;
    return top.mEasing != 0 ? -1 : w.count;
}

void gMarkTowerHandled(clsCharacter* unit) {
    if (unit == nullptr) return;
    unit->mHandled = 1;
    int32_t list[kBattleUnitCount];
    const int32_t n = gGetUnitTower(unit, list);
    // A tower that ends on another side gives a negative n, so the loop does not run and only the
    // given unit is marked.
    for (int32_t i = 0; i < n; ++i)
        if (clsCharacter* c = gGetBattleUnit(list[i])) c->mHandled = 1;
}

int32_t gCountUnitsBelow(const clsCharacter* unit) {
    if (unit == nullptr) return 0;
    int32_t n = 0;
    for (const clsCharacter* c = gGetBattleUnit(unit->mCarriedBy); c != nullptr && n < kBattleUnitCount;
         c = gGetBattleUnit(c->mCarriedBy)) {
        if (!Alive(*c)) break;
        ++n;
    }
    return n;
}

int32_t gGetTowerBottomIndex(const clsCharacter* unit) {
    if (unit == nullptr || unit->mCarriedBy < 0) return -1;
    const clsCharacter* last = unit;
    int32_t steps = 0;
    for (const clsCharacter* c = gGetBattleUnit(unit->mCarriedBy); c != nullptr && steps < kBattleUnitCount;
         c = gGetBattleUnit(c->mCarriedBy), ++steps) {
        if (!Alive(*c)) break;
        last = c;
    }
    // When the first carrier is already down, last has not moved and the unit's own index is
    // returned; -1 is kept for units that are not carried.
    return last->mUnitIndex;
}

// The given unit's mTowerHeight is the starting number and must be right beforehand. From 1, two
// units on top become 2 and 3, and 3 is returned.
int32_t gCountStackedUnits(clsCharacter* unit) {
    if (unit == nullptr) return 0;
    int32_t n = unit->mTowerHeight;
    int32_t steps = 0;
    for (clsCharacter* c = gGetBattleUnit(unit->mCarrying); c != nullptr && steps < kBattleUnitCount;
         c = gGetBattleUnit(c->mCarrying), ++steps) {
        if (!Alive(*c)) break;
        c->mTowerHeight = static_cast<uint8_t>(++n);
    }
    return n;
}

bool gIsObjectStack(const clsCharacter* unit) {
    if (unit == nullptr || !gIsObjectUnit(unit->mRecord)) return false;
    int32_t steps = 0;
    for (const clsCharacter* c = gGetBattleUnit(unit->mCarriedBy); c != nullptr && steps < kBattleUnitCount;
         c = gGetBattleUnit(c->mCarriedBy), ++steps) {
        // A carrier that is down ends the chain as the ground would, so what lies beneath it
        // cannot make the answer false.
        if (!Alive(*c)) return true;
        if (!gIsObjectUnit(c->mRecord)) return false;
    }
    return true;
}

namespace {

// Flooring keeps cells apart on both sides of zero: -1 falls in cell -1 and 1 in cell 0, where
// plain truncation would put both in cell 0.
int32_t StackCell(float p) { return static_cast<int32_t>(std::floor(p / 12.0f)); }

}  // namespace

void gRelinkUnitStacks() {
    static constexpr int32_t kStackedFamily = 481;
    auto stacked = [](const clsCharacter& u) {
        return u.mActive != 0 && u.mRecord != nullptr && u.mRecord->classFamily == kStackedFamily;
    };
    auto linked = [&](int32_t index) {
        const clsCharacter* u = gGetBattleUnit(index);
        return u != nullptr && stacked(*u);
    };
    // Their links to one another dropped, then set again level by level.
    for (clsCharacter& u : g_BattleUnits) {
        if (!stacked(u)) continue;
        if (linked(u.mCarrying)) u.mCarrying = -1;
        if (linked(u.mCarriedBy)) u.mCarriedBy = -1;
    }
    for (clsCharacter& below : g_BattleUnits) {
        // A link that survived the first pass leads outside the family, and such a unit gets no
        // new one in that direction.
        if (!stacked(below) || below.mCarrying >= 0) continue;
        for (clsCharacter& above : g_BattleUnits) {
            if (&above == &below || !stacked(above) || above.mCarriedBy >= 0) continue;
            if (StackCell(above.mPos[0]) != StackCell(below.mPos[0]) ||
                StackCell(above.mPos[2]) != StackCell(below.mPos[2]))
                continue;
            // Levels 0, 1 and 2 in one cell are chained in that order; with level 1 absent, 0 and
            // 2 stay unlinked.
            if (above.mPlacement.pileLevel != below.mPlacement.pileLevel + 1) continue;
            below.mCarrying = above.mUnitIndex;
            above.mCarriedBy = below.mUnitIndex;
            break;
        }
    }
}

// ---------------------------------------------------------------- front cells

void gMarkUnitFrontCells(const clsCharacter* unit) {
    if (unit == nullptr) return;
    const int32_t n = gGetUnitThrowDistance(unit);
    if (n < 1) return;
    int32_t deg = unit->mFacing % 360;
    // The remainder keeps the sign of the facing, so -90 becomes 270 here.
    if (deg < 0) deg += 360;
    // Single precision, in which 45 degrees is a tie and steps along x.
    const float a = static_cast<float>(deg) * 3.14159265f / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    bool alongX;
    float sign;
    // The x axis wins as soon as the throw covers one whole cell along it, even when z is the
    // larger part: n = 3 at 30 degrees gives 1.5 along x, and x is taken.
    if (static_cast<int32_t>(n * std::fabs(s)) >= 1) {
        alongX = true;
        sign = s;
    } else if (static_cast<int32_t>(n * std::fabs(c)) >= 1) {
        alongX = false;
        sign = c;
    } else {
        // Reached only with n = 1 at a slanted facing, where both parts truncate to 0. At 45
        // degrees each is about 0.71.
        alongX = std::fabs(s) >= std::fabs(c);
        sign = alongX ? s : c;
    }
    const int32_t step = sign < 0.0f ? -1 : 1;
    // Starting at 1 leaves out the unit's own cell. From cell (4, 4) with facing 90 and n = 3, the
    // cells (5, 4), (6, 4) and (7, 4) are marked.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t cx = unit->mCellX + (alongX ? i * step : 0);
        const int32_t cz = unit->mCellZ + (alongX ? 0 : i * step);
        gAddFrontCellMark(cx, cz, 3, 1);
    }
}

void gClearFrontCellMarks() { gClearFrontCellMarkList(); }

void gClearAllCellMarkers() { gClearCellMarkers(); }

// ---------------------------------------------------------------- near units

void gClearNearUnits() {
    near_chara_list_index = 0;
    for (int32_t& e : near_chara_list) e = 0;
}

// Follows neighbours depth first: if A touches B and B touches C, collecting from A also lists C.
// Nothing leaves out the starting unit, so it can appear in its own list.
void gCollectNearUnits(const clsCharacter* unit) {
    if (unit == nullptr) return;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& p = g_BattleUnits[i];
        if (!NearCandidate(p) || !gUnitsWithinDistance(*unit, p, 1)) continue;
        if (InNearList(i) || near_chara_list_index >= kNearUnitCapacity) continue;
        // The entry has to be stored before the recursive call, because InNearList is what keeps
        // two neighbours from calling each other without end.
        near_chara_list[near_chara_list_index++] = i;
        gCollectNearUnits(&p);
    }
}

// An empty list and a list of one both give 0, so this alone cannot tell whether there is a near
// unit.
int32_t gGetNearUnitLastIndex() { return near_chara_list_index - 1 < 0 ? 0 : near_chara_list_index - 1; }

clsCharacter* gGetNearUnit(int32_t i) {
    if (i < 0 || i >= near_chara_list_index) {
        Zant::Core::ReportAssertion("near_chara_list_index > listIndex", "gamefuncs", 13771);
        return nullptr;
    }
    if (near_chara_list[i] < 0 || near_chara_list[i] >= kBattleUnitCount) {
        Zant::Core::ReportAssertion("BCHRMAX > near_chara_list[listIndex]", "gamefuncs", 13775);
        return nullptr;
    }
    return &g_BattleUnits[near_chara_list[i]];
}

// ---------------------------------------------------------------- footprint cells

void gPushUnitFootprintCells(int32_t cx, int32_t cz, const clsCharacter* unit, bool shapeFlag) {
    g_HexMap.mClearHighlightCells();
    if (unit == nullptr) {
        g_HexMap.mPushHighlightCell(cx, cz);
        return;
    }
    if (shapeFlag) {
        stcFootprintCell shape[kFootprintCapacity];
        int16_t count = 0;
        // The shape is built fresh for a merged or unmerged unit, without using the footprint
        // stored in the unit as the loop below does.
        clsCharacter::mBuildFootprint(shape, &count, unit->mIsMerged() ? 1 : 0);
        for (int32_t i = 0; i < count; ++i) g_HexMap.mPushHighlightCell(cx + shape[i].dx, cz + shape[i].dz);
        return;
    }
    for (int32_t i = 0; i < unit->mGetFootprintCount() && i < kFootprintCapacity; ++i) {
        int32_t cell[2];
        unit->mGetFootprintCell(i, cx, cz, cell);
        g_HexMap.mPushHighlightCell(cell[0], cell[1]);
    }
}
