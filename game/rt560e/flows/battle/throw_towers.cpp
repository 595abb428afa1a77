/*
 * Walks the carrying links between battle units to tell a throw who stands in a tower, which
 * object unit tops it, whether a stack still has room and which unit a landing meets. The walks go
 * by unit index, upward through mCarrying or downward through mCarriedBy, and end at the first
 * unit that is missing, inactive or in life state 2. The top and object tests build on the same
 * upward listing, so they agree on where a tower ends. gWithdrawUnit is the one function here that
 * changes the links.
 */
#include "game/rt560e/flows/battle/throw_towers.h"

#include <cstdlib>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"

namespace {

// A unit without a record still counts while it is active. A unit that fails here ends the walk,
// so whoever stands above it is not listed either.
bool TowerUnitCounts(const clsCharacter* u) {
    return u != nullptr && u->mIsActive() && !(u->mRecord != nullptr && gGetCharacterLifeState(u->mRecord) == 2);
}

// The cast cuts toward zero, so without the step down -5.0 would share cell 0 with 5.0. It gives
// -1, and 30.0 gives 2.
int32_t ThrowCellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

}  // namespace

int32_t gListTowerTeam(const clsCharacter* unit, int32_t* out) {
    if (unit == nullptr) return 0;
    int32_t n = 0;
    bool other = false;
    const clsCharacter* u = gGetBattleUnit(unit->mCarrying);
    // The cap bounds the writes to out and also ends a walk whose links run in a circle.
    while (TowerUnitCounts(u) && n < kBattleUnitCount) {
        if (u->mSide != unit->mSide) other = true;
        if (out != nullptr) out[n] = u->mUnitIndex;
        ++n;
        u = gGetBattleUnit(u->mCarrying);
    }
    // Three units above with a stranger among them give -4, which gListTowerFromBottom turns back
    // into 3. A stranger means at least one unit, so -1 is never returned.
    return other ? -n - 1 : n;
}

int32_t gListTowerFromBottom(const clsCharacter* unit, int32_t* out) {
    const int32_t n = gListTowerTeam(unit, out);
    return n < 0 ? -n - 1 : n;
}

int32_t gGetTowerTop(const clsCharacter* unit) {
    if (unit == nullptr) return -1;
    int32_t list[kBattleUnitCount];
    const int32_t n = gListTowerFromBottom(unit, list);
    return n > 0 ? list[n - 1] : unit->mUnitIndex;
}

bool gIsThrowObjectUnit(const clsCharacter& unit) {
    return unit.mObjectKind != 0 || (unit.mRecord != nullptr && gIsObjectUnit(unit.mRecord));
}

int32_t gGetTopObjectUnit(const clsCharacter* unit) {
    if (unit == nullptr || unit->mCarrying < 0) return -1;
    const clsCharacter* top = gGetBattleUnit(gGetTowerTop(unit));
    // The top equals the unit itself when the unit it carries does not count, and that is answered
    // with -1 as well.
    return top != nullptr && top != unit && gIsThrowObjectUnit(*top) ? top->mUnitIndex : -1;
}

int32_t gGetTopObjectUnitAt(int32_t cx, int32_t cz) {
    int32_t best = -1;
    float bestTop = 0.0f;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || !gIsThrowObjectUnit(u) || !u.mFootprintCovers(u.mCellX, u.mCellZ, cx, cz)) continue;
        const float top = u.mPos[1] - u.mClassHeight;
        // Height grows toward negative y, so the smaller value is the higher top: -22 beats -15. A
        // top at 0 or more is passed over.
        if (top < 0.0f && (best < 0 || top < bestTop)) {
            best = u.mUnitIndex;
            bestTop = top;
        }
    }
    return best;
}

// The unit itself is not counted, and the first unit that is no object ends the count even if more
// objects follow.
int32_t gCountObjectStack(const clsCharacter* unit, bool upward) {
    if (unit == nullptr) return 0;
    int32_t n = 0;
    const clsCharacter* u = gGetBattleUnit(upward ? unit->mCarrying : unit->mCarriedBy);
    while (TowerUnitCounts(u) && gIsThrowObjectUnit(*u) && n < kBattleUnitCount) {
        ++n;
        u = gGetBattleUnit(upward ? u->mCarrying : u->mCarriedBy);
    }
    return n;
}

bool gObjectStackFits(const clsCharacter* lander, int32_t unit) {
    int32_t n = 0;
    const clsCharacter* u = gGetBattleUnit(unit);
    // The +1 adds the unit itself. A target with 4 objects below it and a lander with 4 above it
    // make 5 + 5 = 10, which is refused; 9 would fit.
    if (u != nullptr && gIsThrowObjectUnit(*u)) n += gCountObjectStack(u, false) + 1;
    if (lander != nullptr && gIsThrowObjectUnit(*lander)) n += gCountObjectStack(lander, true) + 1;
    return n < 10;
}

bool gIsSpecialThrowUnit(const clsCharacter& unit) {
    return unit.mRecord != nullptr && gTestCharaEither(unit.mRecord, true);
}

bool gIsClass5290Group(const clsCharacter& unit) { return unit.mRecord != nullptr && unit.mRecord->mIsClass5290Group(); }

bool gIsLandingCandidate(const clsCharacter* unit, const clsCharacter* other) {
    // Refusing carried units leaves the bottom unit to stand for its whole tower.
    if (unit == nullptr || !unit->mIsActive() || unit == other || unit->mCarriedBy >= 0) return false;
    if (unit->mRecord != nullptr && gGetCharacterLifeState(unit->mRecord) == 2) return false;
    if (unit->mRecord != nullptr && unit->mRecord->mIsClassFamily370or523()) return false;
    if (gIsThrowObjectUnit(*unit)) return false;
    if (g_BattleWork.mapArea != 11 && other != nullptr && gIsSpecialThrowUnit(*other)) return false;
    return true;
}

int32_t gFindUnitNearLanding(const clsCharacter* mover, const clsCharacter* lander, float x, float z) {
    const int32_t cx = ThrowCellOf(x), cz = ThrowCellOf(z);
    for (const clsCharacter& u : g_BattleUnits) {
        if (&u == mover || &u == lander || !u.mIsActive() || u.mCarriedBy >= 0) continue;
        if (u.mRecord != nullptr && gGetCharacterLifeState(u.mRecord) == 2) continue;
        if ((u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523()) || gIsThrowObjectUnit(u)) continue;
        // A lander with footprint cells is compared footprint against footprint; otherwise the
        // single landing cell decides. The first match in the order of g_BattleUnits is returned,
        // not the nearest.
        const bool touches = lander != nullptr && lander->mFootprintCount > 0
                                 ? u.mFootprintTouches(u.mCellX, u.mCellZ, *lander, cx, cz)
                                 : u.mFootprintCovers(u.mCellX, u.mCellZ, cx, cz);
        if (touches) return u.mUnitIndex;
    }
    return -1;
}

int32_t gGetCellDirection(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    const int32_t dx = x0 - x1, dz = z0 - z1;
    // A tie goes to the z axis, and two equal cells give 2. From (5, 5) toward (7, 4), dx is 2 and
    // dz is -1, so the answer is 1.
    if (std::abs(dz) >= std::abs(dx)) return dz > 0 ? 0 : 2;
    return dx > 0 ? 1 : 3;
}

void gWithdrawUnit(clsCharacter* unit) {
    if (unit == nullptr) return;
    gRemoveActionsOfActor(unit->mUnitIndex);
    clsCharacter* below = gGetBattleUnit(unit->mCarriedBy);
    // A neighbour's link is cleared only while it still points back at this unit, so a link
    // already moved to another unit survives. The neighbours are not joined to each other.
    if (below != nullptr && below->mCarrying == unit->mUnitIndex) below->mCarrying = -1;
    clsCharacter* above = gGetBattleUnit(unit->mCarrying);
    if (above != nullptr && above->mCarriedBy == unit->mUnitIndex) above->mCarriedBy = -1;
    unit->mCarriedBy = unit->mCarrying = -1;
}
