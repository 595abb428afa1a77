/*
 * Answers questions about battle units, largely by a linear scan of g_BattleUnits that stops at
 * the first match. The scans pass over entries that are not in use, so their results hinge on the
 * active state, which nothing here changes. Taking a free unit therefore only numbers it, and the
 * caller has to activate it. The last functions walk the same table, or the event actors, to
 * update active entries after a roster or camera change.
 */
#include "game/rt560e/field/unit/unit_lookups.h"

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/game_camera.h"

int32_t gGetUnitLifeState(const clsCharacter* unit) {
    // The active test comes before the record test, so an inactive unit answers 2 even when it has
    // no record.
    if (unit == nullptr || !unit->mIsActive()) return 2;
    if (unit->mRecord == nullptr) return 0;
    return gGetCharacterLifeState(unit->mRecord);
}

int32_t gPassesModeTargetTest(const clsCharacter* unit, const clsCharacter* target, int32_t fatal) {
    const uint8_t mode = g_GameWork.g_MapType;
    if (mode == 7) return 0;
    // Outside mode 6, and for a missing unit or record, the test passes; this also keeps the
    // origin reads below from a null record.
    if (mode != 6 || unit == nullptr || target == nullptr) return 1;
    if (target->mRecord == nullptr || unit->mRecord == nullptr) return 1;
    if (target->mRecord->origin == 0 || unit->mRecord->origin != 0) return 1;
    const bool guarded =
        target->mGetAreaEffect(30) != 0 || target->mGetAreaEffect(37) != 0 || target->mGetAreaEffect(42) != 0;
    // The area effects are read from the target alone; either they or a nonzero fatal is enough to
    // refuse it.
    return guarded || fatal != 0 ? 0 : 1;
}

int32_t gCalcStatRatioBonus(const clsCharacter*, const clsCharacter*) { return 0; }

int32_t clsCharacter::mGetCurrentAnimeNo() const { return 10000 + mAnimNumberInUse + mPose; }

// ---- the battle units by what scripts and battles look them up by

namespace {

// Writes the index into the unit but leaves mActive at 0, so a second call before the unit is
// activated returns the same one. From the end, k = 0 gives the last index, kBattleUnitCount - 1.
int32_t TakeFreeUnitIndex(bool fromEnd) {
    for (int32_t k = 0; k < kBattleUnitCount; ++k) {
        const int32_t i = fromEnd ? kBattleUnitCount - 1 - k : k;
        if (g_BattleUnits[i].mActive != 0) continue;
        g_BattleUnits[i].mUnitIndex = static_cast<int16_t>(i);
        return i;
    }
    return -1;
}

}  // namespace

clsCharacter* gFindBattleUnitByCharacter(const stcCharaRecord* record) {
    if (record == nullptr) return nullptr;
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mActive != 0 && unit.mRecord == record) return &unit;
    }
    return nullptr;
}

clsCharacter* gFindUnitByClassId(int32_t classId, int32_t team) {
    // Several units could share an ordinary class id, so a class that is not unique is refused
    // before the scan.
    if (!gIsUniqueClassId(classId)) return nullptr;
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mActive == 0 || unit.mRecord == nullptr) continue;
        if (unit.mRecord->classId == classId && unit.mSide == team) return &unit;
    }
    return nullptr;
}

clsCharacter* gTakeFreeBattleUnit() {
    const int32_t i = TakeFreeUnitIndex(false);
    return i >= 0 ? &g_BattleUnits[i] : nullptr;
}

// Not a plain query: like the two functions that return a pointer, it also writes the index into
// the unit found.
int32_t gGetFreeBattleUnitIndex() { return TakeFreeUnitIndex(false); }

clsCharacter* gTakeFreeBattleUnitFromEnd() {
    const int32_t i = TakeFreeUnitIndex(true);
    return i >= 0 ? &g_BattleUnits[i] : nullptr;
}

bool gIsAnyUnitCounting() {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && (unit.mMotionTimer > 0 || unit.mDelayedTimer > 0)) return true;
    }
    return false;
}

bool gIsAnyUnitRising() {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mVel[1] > 0.0f) return true;
    }
    return false;
}

bool gIsAnyUnitMoving() {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mMoveFramesLeft > 0) return true;
    }
    return false;
}

bool gIsAnyEventActorAnimLoading() {
    for (const ChrAnmObj& actor : g_EventActors) {
        if (actor.mIsActive() && (actor.mIsBodyAnimLoading() || actor.mIsWeaponAnimLoading())) return true;
    }
    return false;
}

bool gIsCellFreeForUnit(int32_t cx, int32_t cz) {
    // The map tests come first, so the unit table is scanned only for a cell that could be stood
    // on.
    if (gGetCellStandHeight(cx, cz) == 0.0f) return false;
    if (g_HexMap.mGetCellAttr(cx, cz) != 0) return false;
    if (gCanStandOnCell(nullptr, cx, cz) == 0) return false;
    for (const clsCharacter& unit : g_BattleUnits) {
        // Object units do not block the cell, but an active unit without a record does, since its
        // kind cannot be looked up.
        if (unit.mActive == 0 || (unit.mRecord != nullptr && gIsObjectUnit(unit.mRecord))) continue;
        int32_t x = 0, z = 0;
        unit.mGetCell(&x, &z);
        if (x == cx && z == cz) return false;
    }
    return true;
}

void gSyncUnitRosterLinks() {
    for (clsCharacter& unit : g_BattleUnits) {
        // A link of -1 marks a unit that is not tied to the roster; it must stay so, or the unit
        // would be bound to whatever index its record holds.
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecordIndex == -1) continue;
        unit.mRecord->tempSlot = unit.mRecord->byte4448;
        unit.mRecordIndex = static_cast<int16_t>(unit.mRecord->byte4448);
    }
}

void gRefreshEventActorMotions() {
    for (ChrAnmObj& actor : g_EventActors) {
        if (actor.mIsActive()) actor.mRefreshMotion(&g_GameCamera);
    }
}

void gRefreshUnitMotions() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mRefreshMotion(&g_GameCamera);
    }
}
