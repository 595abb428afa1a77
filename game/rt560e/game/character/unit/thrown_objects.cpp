/*
 * Moves a fixed pool of flying objects across the battle map and applies their damage, statuses
 * and level changes to the units they reach. gUpdateThrownObjectHits makes one pass over the pool:
 * it drops objects that left the map or ran out of life, lets delayed ones fly on untested, and
 * asks gThrownObjectReaches about each battle unit for the rest. An object that strikes is zeroed,
 * which frees its slot, while one that misses moves on by its velocity. g_ThrownFirstDefeat holds
 * a result of the latest pass alone.
 */
#include "game/rt560e/game/character/unit/thrown_objects.h"

#include <cstring>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"

stcThrownObject g_ThrownObjects[kThrownObjectCount];
int32_t g_ThrownFirstDefeat = -1;

namespace {

constexpr float kMapEdge = 960.0f;
constexpr float kMapBefore = -12.0f;

bool ThrownFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

int32_t ThrownCell(float v) { return static_cast<int32_t>(v) / 12; }

bool TestsByCells(int32_t kind) { return kind == 10 || kind == 12 || (kind >= 20 && kind <= 24) || (kind >= 40 && kind <= 43); }

// The classes whose defeat gives nothing: struck, they take no damage.
bool GivesNoBonus(const stcCharaRecord* r) {
    const int32_t id = r->classId;
    return id == 5210 || id == 5216 || (id >= 5260 && id <= 5266) || id == 5280 || id == 5281;
}

bool Strikable(const clsCharacter& u) {
    if (!u.mIsActive() || u.mPresent == 0 || u.mHudVisible == 0 || u.mCarriedBy >= 0) return false;
    if (gGetUnitLifeState(&u) == 2) return false;
    // A unit without a record can still be struck; the pass then skips the parts that need a
    // record.
    return u.mRecord == nullptr || !u.mRecord->mIsClassFamily370or523();
}

void LevelUp(clsCharacter& u) {
    stcCharaRecord* r = u.mRecord;
    const uint8_t mapType = g_GameWork.g_MapType;
    if (r == nullptr || mapType == 6 || mapType == 7 || r->level > 9998) return;
    const int32_t step = r->level * 5 / 100;
    // The step is 5 percent of the level rounded down, but at least 1: level 60 gains 3, level 10
    // gains 1.
    r->level = static_cast<int16_t>(gClampLevel(r->level + (step > 1 ? step : 1)));
    gRefreshAllUnits(0, true);
    u.mSetHpGauge(r->hp, 0);
}

}  // namespace

void gResetThrownObject(stcThrownObject* object) {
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
    if (uy - o.mPos[1] > 12.0f || o.mPos[1] - uy > 12.0f) return false;
    if ((o.mKind == 10 || o.mKind == 12) && passive::Has(u->mRecord, 475)) return false;
    if (TestsByCells(o.mKind)) {
        const int32_t dx = ThrownCell(o.mPos[0]) - ThrownCell(u->mPos[0]);
        const int32_t dz = ThrownCell(o.mPos[2]) - ThrownCell(u->mPos[2]);
        const int32_t d = (dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz);
        // A unit covering several cells is reached from one cell further. With range 1, an object
        // at x 30 (cell 2) reaches such a unit at x 50 (cell 4) in the same row, but not a
        // one-cell unit there.
        const int32_t large = u->mGetFootprintCount() > 1 ? 1 : 0;
        return d <= o.mCellRange + large;
    }
    const float dy = u->mPos[1] - 5.0f - o.mPos[1];
    const float dx = u->mPos[0] - o.mPos[0];
    const float dz = u->mPos[2] - o.mPos[2];
    // No root is taken, so mReach is a squared distance: 144 reaches anything nearer than 12.
    return dy * dy + dx * dx + dz * dz < o.mReach;
}

void gUpdateThrownObjectHits() {
    g_ThrownFirstDefeat = -1;
    bool anyStruck = false;
    stcBattleAction action;  // one record for the whole pass
    for (stcThrownObject& o : g_ThrownObjects) {
        if (o.mActive == 0) continue;
        if (o.mPos[1] > 0.0f || o.mPos[0] < kMapBefore || o.mPos[2] < kMapBefore || o.mPos[0] > kMapEdge ||
            o.mPos[2] > kMapEdge) {
            gResetThrownObject(&o);
            continue;
        }
        // A life of 0 means no limit. Life also runs down during the start delay, because this
        // test comes first.
        if (o.mLife > 0 && --o.mLife < 1) {
            gResetThrownObject(&o);
            continue;
        }
        // With a delay of 2 the object moves for two passes without striking and is first tested
        // on the third.
        if (o.mStartDelay >= 1) {
            --o.mStartDelay;
            gUpdateThrownObject(&o);
            continue;
        }
        int32_t struck = 0;
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            if (!gThrownObjectReaches(o, i)) continue;
            clsCharacter& u = g_BattleUnits[i];
            ++struck;
            action.mClear();
            action.mAddTarget(0, i);
            // Zero damage still counts as a hit: the statuses below are applied and the object is
            // used up.
            int64_t damage = u.mRecord != nullptr && GivesNoBonus(u.mRecord) ? 0 : o.mDamage;
            for (int32_t j = 0; j < kThrownStatusCount; ++j) {
                if (o.mStatusValue[j] == 0) continue;
                if (u.mRecord != nullptr && u.mRecord->mIsImmuneToStatus(j)) continue;
                action.mSetStatusEntry(0, j, o.mStatusValue[j], o.mStatusTurns[j]);
            }
            action.mSetResult(0, damage);
            gPutGameFlag(4086, 1);
            if (u.mRecord != nullptr) gApplyActionToTarget(nullptr, &u, &action, 0, 0, false);
            gPutGameFlag(4086, 0);
            if (u.mSide == 0) gAddDamageTaken(damage);
            // Read after the action is applied, so hp already includes this hit.
            const bool dead = u.mRecord != nullptr && u.mRecord->hp <= 0;
            if (ThrownFlag(3434) && dead) gAddModePoints(u.mGetModePoints());
            if (o.mLevelUp != 0) LevelUp(u);
            if (o.mLevelDownSet != 0 && u.mSide != 0 && u.mRecord != nullptr && u.mRecord->level > 1) {
                // Integer division rounds down: level 50 with 10 percent becomes 45, and level 2
                // with 60 percent becomes 0, which the next line lifts to 1.
                u.mRecord->level = static_cast<int16_t>(u.mRecord->level * (100 - o.mLevelDownPercent) / 100);
                if (u.mRecord->level < 1) u.mRecord->level = 1;
                gRefreshAllUnits(0, true);
            }
            if ((o.mKind == 10 || o.mKind == 12) && dead) {
                g_BattleWork.effectBusy = 90;
                u.mRequestMotion(106);
                // The nonzero timer also keeps the short motion at the end of the loop from
                // replacing this one.
                u.mMotionTimer = 60;
                if (g_ThrownFirstDefeat < 0) g_ThrownFirstDefeat = i;
            }
            if (damage > 0) {
                const float at[4] = {u.mPos[0], u.mPos[1] - 1.0f, u.mPos[2], 1.0f};
                gPopDamageNumber(0, damage, at, 0, &u);
            }
            if (u.mMotionTimer == 0) {
                u.mRequestMotion(106);
                u.mMotionTimer = 6;
            }
        }
        if (struck > 0) {
            anyStruck = true;
            // Cleared only after the unit loop, so one object strikes all units within its reach
            // in the same pass.
            gResetThrownObject(&o);
            continue;
        }
        gUpdateThrownObject(&o);
    }
    if (anyStruck) {
        gRefreshAllUnits(0, true);
        gLearnMagicInBattle(1);
        gTeachMagicToAllies();
    }
}
