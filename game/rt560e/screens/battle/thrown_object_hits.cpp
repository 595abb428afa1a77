#include "game/rt560e/screens/battle/thrown_object_hits.h"

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/geo_sink.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/magic_borrowing.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/sink_terrain.h"
#include "game/rt560e/field/unit/thrown_objects.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "game/rt560e/screens/battle/level_up_display.h"
#include "game/rt560e/screens/battle/unit_merge.h"

namespace {

constexpr float kObjectMapEdge = 960.0f;
constexpr float kObjectMapBefore = -12.0f;
constexpr int32_t kObjectBurstPassive = 802;
constexpr int32_t kObjectBurstEffect = 12;
constexpr int32_t kObjectPanelFrames = 90;

bool ObjectHitFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// The classes whose defeat gives nothing: struck, they take no damage.
bool ObjectGivesNoBonus(const stcCharaRecord* r) {
    const int32_t id = r->classId;
    return id == 5210 || id == 5216 || (id >= 5260 && id <= 5266) || id == 5280 || id == 5281;
}

// Passive 802: the unit bursts with its halved HP springing from its cell
// and takes its remaining HP as fixed damage.
void ObjectBurst802(clsCharacter& u) {
    const float h = gGetCellStandHeight(u.mCellX, u.mCellZ);
    gEffectSpawnMapEffect(0, kObjectBurstEffect, gGetHalvedHp(u.mRecord), u.mPos[0], h - 3.0f, u.mPos[2], 0.0f, 0.0f,
                          0.0f, 0, 0);
    gApplyFixedDamage(nullptr, &u, u.mRecord->hp, 0, nullptr, -1);
    g_BattleWork.effectBusy = kObjectPanelFrames;
}

// The level-up flag: five percent more levels (at least one), the
// experience of the new level, the voice and the numbered level-up display.
void ObjectLevelUp(clsCharacter& u, int32_t& shown) {
    stcCharaRecord* r = u.mRecord;
    const uint8_t mapType = g_GameWork.g_MapType;
    if (r == nullptr || mapType == 6 || mapType == 7 || r->level > 9998) return;
    const int32_t step = r->level * 5 / 100;
    r->level = static_cast<int16_t>(gClampLevel(r->level + (step > 1 ? step : 1)));
    r->exp = gGetExpForLevel(r->classRow, r->level);
    gRefreshAllUnits(0, true);
    gPlayVoiceKind10(u.mGetModelNumber(), r->variant, 128, -1);
    gShowLevelUpDisplay(u, ++shown);
    u.mSetHpGauge(r->hp, 0);
}

// A kind-10 object under game flags 3435 and 3436 against a geo symbol
// (class family 481) with its hit counter running: the last hit (counter 1)
// takes all its HP, the others nothing.
int64_t ObjectHitCounterRule(const stcThrownObject& o, const clsCharacter& u, int64_t damage) {
    if (o.mKind != 10 || !ObjectHitFlag(3435) || !ObjectHitFlag(3436)) return damage;
    if (u.mRecord == nullptr || u.mRecord->classFamily != 481 || u.mAiParam1 <= 0) return damage;
    return u.mAiParam1 == 1 ? u.mRecord->hp : 0;
}

// The lift flag: a struck unit that is not merged and could be lifted where
// the object is, and has no order queued, is combined; it has acted.
void ObjectLift(clsCharacter& u, const stcThrownObject& o) {
    if (o.mLift == 0 || u.mRecord == nullptr || u.mIsMerged()) return;
    const int32_t cx = static_cast<int32_t>(o.mPos[0] / 12.0f), cz = static_cast<int32_t>(o.mPos[2] / 12.0f);
    if (!u.mCanBeLiftedBy(nullptr, cx, cz, false) || gIsUnitQueued(&u)) return;
    gApplyUnitCombination(nullptr, &u);
    if (u.mTurnState == 1) u.mTurnState = 2;
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
}

// What follows a unit's fall to an object of kind 10 or 12: the panel
// waits, a unit of the class-190 group counts as a geo defeat of its side,
// the defeat burst plays (the object's burst value shown for the class-190
// group), and unless the kind is 12 or the object sinks nothing the cells
// around the unit become landings of the sinking terrain. The unit plays
// its fall for 60 frames.
void ObjectDefeat(clsCharacter& u, const stcThrownObject& o, int32_t& sinks) {
    g_BattleWork.effectBusy = kObjectPanelFrames;
    const bool geo = u.mIsClass190Group();
    if (geo) {
        if (u.mSide < 4) ++gBattleFlowCounters().mGeoDefeats[u.mSide];
        gRecordUnitDefeated();
    }
    gDefeatWithNumber(&u, 1, geo ? o.mBurst : 0);
    if (o.mKind != 12 && o.mNoSink == 0) {
        u.mSinkCollectCandidates(0);
        ++sinks;
    }
    u.mRequestMotion(106);
    u.mMotionTimer = 60;
    if (g_ThrownFirstDefeat < 0) g_ThrownFirstDefeat = u.mUnitIndex;
}

}  // namespace

void gUpdateThrownObjectHits() {
    g_ThrownFirstDefeat = -1;
    bool anyStruck = false;
    int32_t levelUps = 0;
    stcBattleAction action;  // one record for the whole pass
    for (stcThrownObject& o : g_ThrownObjects) {
        if (o.mActive == 0) continue;
        if (o.mPos[1] > 0.0f || o.mPos[0] < kObjectMapBefore || o.mPos[2] < kObjectMapBefore ||
            o.mPos[0] > kObjectMapEdge || o.mPos[2] > kObjectMapEdge) {
            gResetThrownObject(&o);
            continue;
        }
        if (o.mLife > 0 && --o.mLife < 1) {
            gResetThrownObject(&o);
            continue;
        }
        if (o.mStartDelay >= 1) {
            --o.mStartDelay;
            gUpdateThrownObject(&o);
            continue;
        }
        int32_t struck = 0;
        int32_t sinks = 0;
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            if (!gThrownObjectReaches(o, i)) continue;
            clsCharacter& u = g_BattleUnits[i];
            ++struck;
            action.mClear();
            action.mAddTarget(0, i);
            const int64_t plain = u.mRecord != nullptr && ObjectGivesNoBonus(u.mRecord) ? 0 : o.mDamage;
            for (int32_t j = 0; j < kThrownStatusCount; ++j) {
                if (o.mStatusValue[j] == 0) continue;
                if (u.mRecord != nullptr && u.mRecord->mIsImmuneToStatus(j)) continue;
                action.mSetStatusEntry(0, j, o.mStatusValue[j], o.mStatusTurns[j]);
            }
            const int64_t damage = ObjectHitCounterRule(o, u, plain);
            action.mSetResult(0, damage);
            gPutGameFlag(4086, 1);
            if (u.mRecord != nullptr) gApplyActionToTarget(nullptr, &u, &action, 0, 0, false);
            gPutGameFlag(4086, 0);
            if (u.mSide == 0) gAddDamageTaken(damage);
            const bool dead = u.mRecord != nullptr && u.mRecord->hp <= 0;
            if (ObjectHitFlag(3434) && dead) gAddModePoints(u.mGetModePoints());
            if (u.mRecord != nullptr && passive::Has(u.mRecord, kObjectBurstPassive)) ObjectBurst802(u);
            if (o.mLevelUp != 0) ObjectLevelUp(u, levelUps);
            if (o.mLevelDownSet != 0 && u.mSide != 0 && u.mRecord != nullptr && u.mRecord->level > 1) {
                u.mRecord->level = static_cast<int16_t>(u.mRecord->level * (100 - o.mLevelDownPercent) / 100);
                if (u.mRecord->level < 1) u.mRecord->level = 1;
                gRefreshAllUnits(0, true);
            }
            ObjectLift(u, o);
            if ((o.mKind == 10 || o.mKind == 12) && dead) ObjectDefeat(u, o, sinks);
            if (damage > 0) {
                const float at[4] = {u.mPos[0], u.mPos[1] - 1.0f, u.mPos[2], 1.0f};
                gPopDamageNumber(0, damage, at, 0, &u);
            }
            // The hit reaction a geo effect started runs one frame shorter.
            if (u.mHitTimer > 0) --u.mHitTimer;
            if (u.mMotionTimer == 0) {
                u.mRequestMotion(106);
                u.mMotionTimer = 6;
            }
        }
        if (sinks > 0) {
            gSinkCommitCandidates(0);
            gSinkApplyFill(0);
        }
        if (struck > 0) {
            anyStruck = true;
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
