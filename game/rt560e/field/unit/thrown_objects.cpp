/*
 * Keeps the slots of the flying objects, moves them and decides whether one reaches a unit.
 * gThrownObjectReaches first drops units that can't be struck, then those too far off in height,
 * and then measures either cells or true distance by the object's kind. It changes neither object
 * nor unit, so applying the hit is left to the caller.
 */
#include "game/rt560e/field/unit/thrown_objects.h"

#include <cstring>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/magic_borrowing.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"

stcThrownObject g_ThrownObjects[kThrownObjectCount];
// Starts at -1 because 0 is itself a unit index.
int32_t g_ThrownFirstDefeat = -1;

namespace {

// Cells are 12 world units wide: 35.9 is cut to 35 and gives cell 2.
int32_t ThrownCell(float v) { return static_cast<int32_t>(v) / 12; }

bool TestsByCells(int32_t kind) { return kind == 10 || kind == 12 || (kind >= 20 && kind <= 24) || (kind >= 40 && kind <= 43); }

// A carried unit can't be struck on its own. A unit without a record can, as the class family test
// needs one.
bool Strikable(const clsCharacter& u) {
    if (!u.mIsActive() || u.mPresent == 0 || u.mHudVisible == 0 || u.mCarriedBy >= 0) return false;
    if (gGetUnitLifeState(&u) == 2) return false;
    return u.mRecord == nullptr || !u.mRecord->mIsClassFamily370or523();
}

}  // namespace

void gResetThrownObject(stcThrownObject* object) {
    // Zeroing also clears mActive, which is what frees the slot, and the velocity. The struct must
    // stay plain data for this to be valid.
    if (object != nullptr) std::memset(object, 0, sizeof *object);
}

void gUpdateThrownObject(stcThrownObject* object) {
    for (int32_t k = 0; k < 3; ++k) object->mPos[k] += object->mVel[k];
}

bool gThrownObjectReaches(const stcThrownObject& o, int32_t unitIndex) {
    const clsCharacter* u = gGetBattleUnit(unitIndex);
    if (u == nullptr || !Strikable(*u)) return false;
    float uy = u->mPos[1];
    if (g_GameWork.g_MapType == 5) uy -= 3.0f;
    // The height limit of 12 either way holds for both tests below; on map type 5 the unit's
    // height is shifted by 3 for this comparison alone.
    if (uy - o.mPos[1] > 12.0f || o.mPos[1] - uy > 12.0f) return false;
    if ((o.mKind == 10 || o.mKind == 12) && passive::Has(u->mRecord, 475)) return false;
    if (TestsByCells(o.mKind)) {
        const int32_t dx = ThrownCell(o.mPos[0]) - ThrownCell(u->mPos[0]);
        const int32_t dz = ThrownCell(o.mPos[2]) - ThrownCell(u->mPos[2]);
        // Steps along x and z are added, so 2 and 1 make 3. With a range of 2 that misses a
        // one-cell unit but reaches one with a larger footprint, which gets one cell extra.
        const int32_t d = (dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz);
        const int32_t large = u->mGetFootprintCount() > 1 ? 1 : 0;
        return d <= o.mCellRange + large;
    }
    const float dy = u->mPos[1] - 5.0f - o.mPos[1];
    const float dx = u->mPos[0] - o.mPos[0];
    const float dz = u->mPos[2] - o.mPos[2];
    // Compares squares, so no root is needed. Offsets of 6, 2 and 3 sum to 49: a reach of 50 hits
    // and 49 does not.
    return dy * dy + dx * dx + dz * dz < o.mReach;
}
