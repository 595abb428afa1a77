/*
 * Works through what happens between two turns, one state per call of gTurnChangeStep, which
 * returns 1 when the change is over. State 0 snapshots HP and lists the free cells; state 1
 * handles the units two at a time; states 2 to 4 merge a pair, summon and clone, and apply the
 * defeat areas; states 5 to 8 raise sunk terrain, run the geo countdown and close the change. Each
 * step writes the next state itself. The cell lists built in state 0 serve the later relocation
 * and cloning, so that state has to run first.
 */
#include "game/rt560e/task/battle/turn_change.h"

#include <cstring>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/ai_choice.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/battle/field/battle_small_ops.h"
#include "game/rt560e/game/battle/field/geo_standins.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/relation_events.h"
#include "game/rt560e/game/character/unit/situational_bonus.h"
#include "game/rt560e/game/character/unit/sink_terrain.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/task/battle/enemy_planning.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_scene.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/battle/field/geo_blocks.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/battle/field/geo_spread.h"
#include "game/rt560e/task/battle/pirate_battle.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "game/rt560e/task/battle/level_up_display.h"
#include "game/rt560e/task/battle/turn_flow.h"
#include "game/rt560e/task/battle/unit_merge.h"

// Zeroed, so the first step finds state 0. Each finished change returns to state 0 as well, which
// leaves the work ready for the next one.
stcTurnChangeWork g_TurnChangeWork = {};
// Both lists hold cells that were free when state 0 ran and are not updated as units move. An
// index into this one is also the index into the work's mCells and the value kept in mUsedCells.
stcTurnChangeCellList g_RelocationCells = {};
stcTurnChangeCellList g_SpawnCells = {};
// 0 means a pair is still to be drawn, 1 that the merge of g_MergePair is under way. UnitPass
// clears it on entering state 2; otherwise gPairAreaUnits would go on with the pair of an earlier
// turn.
uint8_t g_PairingFlag = 0;
int16_t g_MergePair[2] = {-1, -1};
stcCharaRecord g_MergeRecord;

namespace {

constexpr int32_t kPoisonSlot = 0;
constexpr int32_t kAilmentSlot = 2;
// Those immune to status 5 neither suffer nor feed the HP drains.
constexpr int32_t kDrainStatus = 5;
constexpr int32_t kLevelLimit = 9999;
constexpr int32_t kRelocateTries = 999;
constexpr int32_t kSummonRows = 15;
constexpr int32_t kUnitLimit = 32;
constexpr int32_t kTcCellSize = 12;

bool TcFamily370or523(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523(); }
bool TcDead(const clsCharacter& u) { return gGetCharacterLifeState(u.mRecord) == 2; }
bool TcLifted(const clsCharacter& u) { return u.mCarriedBy >= 0; }
bool TcObject(const clsCharacter& u) { return gUnitIsObject(u); }
int32_t Passive(const clsCharacter& u, int32_t id) {
    return u.mRecord != nullptr ? u.mRecord->mGetPassiveSkillValue(id, u.mGetMaxHp()) : 0;
}

int64_t ScaledArea(const clsCharacter& u, int32_t kind) {
    // A table that is not loaded, or a kind past its end, gives a null row instead of a read
    // beyond the table.
    const stcGeoEffectDat* row =
        g_GeoEffectDat.mRows != nullptr && kind < g_GeoEffectDat.mCount ? &g_GeoEffectDat.mRows[kind] : nullptr;
    return gScaleGeoEffectValue(row, u.mGetAreaEffect(kind));
}

// A raise of a pool that stops at its maximum.
void RaiseTo(int64_t& value, int64_t amount, int64_t max) {
    // A value already above the maximum is left alone, not pulled down: with a maximum of 100, 95
    // + 10 becomes 100 while 120 stays 120.
    if (value >= max) return;
    value = value + amount > max ? max : value + amount;
}

void PopNumber(clsCharacter& u, int32_t kind, int64_t value) {
    gEffectSpawnMapEffect(0, kind, value, u.mPos[0], u.mPos[1] - 20.0f, u.mPos[2], 0.0f, 0.0f, 0.0f, 0, 0);
}

// The quad effect the turn change shows on a unit whose looks changed (a
// weapon link ended, a linked form ended): quad 32 at its position, 6 above.
void UnitQuad(const clsCharacter& u) {
    static const int32_t kRotation[3] = {0, 0, 0};
    static const int32_t kColour[4] = {128, 128, 128, 128};
    static const int32_t kScale[3] = {100, 100, 100};
    const float at[3] = {u.mPos[0], u.mPos[1] - 6.0f, u.mPos[2]};
    gEffectQuad(32, at, kRotation, kColour, 0, kScale, 100, 0, 0, 60, 1);
}

bool IsPlayerSide(const clsCharacter& u) {
    return u.mSide == 0 || (gIsPirateBattle() && u.mSide == 2) || (gIsSquadModeOn() != 0 && u.mSide == 3);
}

// ---------------------------------------------------------------- state 0

void StartChange(stcTurnChangeWork* work) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        // The unit pass is spread over several calls and changes HP as it goes. The drain of
        // passive 682 reads this copy, so its size doesn't depend on which unit is handled first.
        if (g_BattleUnits[i].mIsActive()) work->mHpSnapshot[i] = g_BattleUnits[i].mGetHp();
    }
    gGeoSpreadRings();
    gGeoSpreadColours();
    work->mUsedCount = 0;
    // The colour counts must be zero before gBuildTurnChangeCells, which only adds to them.
    std::memset(work->mCells, 0, sizeof work->mCells);
    gBuildTurnChangeCells(work);
    gSurvivalCommitUnitPoints();
    work->mRevertNotice = 0;
    work->mState = 1;
    work->mResumeUnit = 0;
    work->mBatchCount = 0;
}

// ---------------------------------------------------------------- state 1

void AreaPasses() {
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || TcFamily370or523(u) || TcLifted(u)) continue;
        // Passive 865 cures the ailments of the allies next to the unit.
        if (Passive(u, 865) != 0) {
            for (clsCharacter& o : g_BattleUnits) {
                if (&o == &u || !o.mIsActive() || o.mRecord == nullptr || TcDead(o) || TcLifted(o)) continue;
                if (o.mSide != u.mSide || !gUnitsWithinDistance(u, o, 1)) continue;
                o.mRecord->mClearStatus1To7();
            }
        }
        // Passive 866 is the hostile counterpart: neighbours of another side receive the status of
        // slot 0, except those of sides 2 and 3, the dead, the carried and the immune.
        if (Passive(u, 866) != 0) {
            for (clsCharacter& o : g_BattleUnits) {
                if (&o == &u || !o.mIsActive() || o.mRecord == nullptr || TcDead(o) || TcLifted(o)) continue;
                if (o.mSide == u.mSide || o.mSide == 2 || o.mSide == 3 || !gUnitsWithinDistance(u, o, 1)) continue;
                if (o.mRecord->mIsImmuneToStatus(kPoisonSlot)) continue;
                o.mRecord->mSetStatus(u.mRecord, kPoisonSlot, 1, 3);
            }
        }
    }
}

void HpGeoAreas(clsCharacter& u) {
    if (TcObject(u) || TcLifted(u)) return;
    // p is a net percentage of the maximum HP: kinds 1 and 79 heal, 0 and 78 hurt, and 18 and 54
    // hurt only side 0 and, in squad mode, side 3. With 2000 maximum HP and p = -10 the amount is
    // -200, a loss of 200.
    int64_t p = ScaledArea(u, 1) + ScaledArea(u, 79) - ScaledArea(u, 0) - ScaledArea(u, 78);
    if (u.mSide == 0 || (gIsSquadModeOn() != 0 && u.mSide == 3)) p -= ScaledArea(u, 18) + ScaledArea(u, 54);
    if (Passive(u, 800) != 0) p = 0;
    int64_t amount = u.mGetMaxHp() * p / 100;
    if (amount == 0) return;
    // Area effect 37 swaps healing and harm. The swap has to come before the cap below, so that
    // harm turned into healing is also held to the missing HP.
    if (u.mGetAreaEffect(37) != 0) amount = -amount;
    // A heal stops at the maximum HP.
    if (amount > 0) {
        const int64_t room = u.mGetMaxHp() - u.mGetHp();
        if (amount > room) amount = room < 0 ? 0 : room;
        if (amount == 0) return;
    }
    // The damage call takes harm as positive and healing as negative, the reverse of amount, hence
    // the sign change.
    gApplyFixedDamage(nullptr, &u, -amount, 0, nullptr, -1);
}

// The level-up displays of one step of the unit pass are numbered in turn.
int32_t g_TcLevelUpNumber = 0;

// Raises the level of side 1 units standing on effect 33, by the gain gLevelAreaGain works out.
// Carried units and objects get nothing.
void LevelArea(clsCharacter& u) {
    if (u.mSide != 1 || TcObject(u) || TcLifted(u)) return;
    const int32_t v = u.mGetAreaEffect(33);
    if (v <= 0) return;
    stcCharaRecord* r = u.mRecord;
    const int32_t gain = gLevelAreaGain(r->level, v);
    if (gain == 0 || r->level >= kLevelLimit) return;
    // The experience is looked up from the old level plus the gain, so this has to stay ahead of
    // the line that raises the level; swapped, the gain would count twice.
    r->exp = gGetExpForLevel(r->classRow, r->level + gain);
    r->level = static_cast<int16_t>(r->level + gain);
    gShowLevelUpDisplay(u, ++g_TcLevelUpNumber);
    // Only holders of passive 431 have their stats recalculated and their HP and SP refilled here;
    // for the others just level and experience change at this point.
    if (Passive(u, 431) != 0) {
        gRecalcCharacter(r, 0, 1);
        r->hp = r->stat[0];
        r->sp = r->stat[1];
    }
}

void HpRegeneration(clsCharacter& u, int64_t drain) {
    stcCharaRecord* r = u.mRecord;
    // rate adds up percentages of the maximum HP, while drain is a ready amount of HP. Passive 430
    // gives a flat 50 whatever its value, and passive 428 counts only while the status of slot 2
    // lasts and the unit isn't carried.
    int64_t rate = Passive(u, 421) + Passive(u, 432) + Passive(u, 429);
    if (Passive(u, 430) != 0) rate += 50;
    if (r->statusTurns[kAilmentSlot] > 0 && !TcLifted(u)) rate += Passive(u, 428);
    rate += gGetAllyAuraPassiveSkillValue(&u, 188);
    rate += gGetAdjacentPartnerRegen(&u);
    if (rate <= 0 && drain == 0) return;
    // A unit already full still shows a number, 0, so that the regeneration is seen to have
    // happened.
    if (r->hp >= u.mGetMaxHp()) {
        PopNumber(u, 1, 0);
        return;
    }
    // With 500 maximum HP, a rate of 8 and a drain of 12, this is 40 + 12 = 52. A share that
    // rounds down to nothing is lifted to 1 below.
    int64_t amount = u.mGetMaxHp() * rate / 100 + drain;
    if (amount < 1) amount = 1;
    RaiseTo(r->hp, amount, u.mGetMaxHp());
    PopNumber(u, 1, amount);
    u.mSetHpGauge(u.mGaugeHp, 60);
}

void SpAreas(clsCharacter& u) {
    if (TcObject(u) || TcLifted(u)) return;
    stcCharaRecord* r = u.mRecord;
    // Each point of effect 62 or 63 is worth 10 percent of the maximum SP: 3 against 1 gives s =
    // 20, so a unit with 40 maximum SP gains 8. Passive 800 cancels a loss but leaves a gain.
    int64_t s = (static_cast<int64_t>(u.mGetAreaEffect(62)) - u.mGetAreaEffect(63)) * 10;
    if (s < 0 && Passive(u, 800) != 0) s = 0;
    const int64_t maxSp = r->stat[1];
    if (!u.mHasAreaEffect42()) {
        if (s > 0 && r->sp < maxSp) {
            const int64_t add = maxSp * s / 100;
            RaiseTo(r->sp, add < 1 ? 1 : add, maxSp);
        } else if (s < 0) {
            int64_t sub = maxSp * -s / 100;
            if (sub < 1) sub = 1;
            r->sp = r->sp > sub ? r->sp - sub : 0;
        }
    } else if (s != 0) {
        // Under area effect 42 the SP stay untouched: a positive percentage is taken from the
        // maximum HP and added to the HP.
        const int64_t add = u.mGetMaxHp() * s / 100;
        RaiseTo(r->hp, add < 1 ? 1 : add, u.mGetMaxHp());
        u.mSetHpGauge(u.mGaugeHp, 60);
    }
}

void SpRegeneration(clsCharacter& u) {
    stcCharaRecord* r = u.mRecord;
    // Passive 422 works all the time; 427 and 428 add to it only while the statuses of slots 0 and
    // 2 last, and not for a carried unit. The sum is a percentage of the maximum SP.
    int64_t t = Passive(u, 422);
    if (!TcLifted(u)) {
        if (r->statusTurns[kPoisonSlot] > 0) t += Passive(u, 427);
        if (r->statusTurns[kAilmentSlot] > 0) t += Passive(u, 428);
    }
    const int64_t maxSp = r->stat[1];
    if (t > 0 && r->sp < maxSp) {
        const int64_t add = maxSp * t / 100;
        RaiseTo(r->sp, add < 1 ? 1 : add, maxSp);
    }
}

void TeamRegeneration871(clsCharacter& u) {
    const int32_t v = Passive(u, 871);
    if (v <= 0) return;
    // The holder is among the units treated, and carried team mates are too. Each unit regains v
    // percent of its own maximums, at least 1, and since this runs once for each holder, two
    // holders on a team add up.
    for (clsCharacter& o : g_BattleUnits) {
        if (!o.mIsActive() || o.mRecord == nullptr || o.mSide != u.mSide || TcDead(o) || TcObject(o)) continue;
        stcCharaRecord* r = o.mRecord;
        if (r->hp < o.mGetMaxHp()) {
            const int64_t add = o.mGetMaxHp() * v / 100;
            RaiseTo(r->hp, add < 1 ? 1 : add, o.mGetMaxHp());
            o.mSetHpGauge(o.mGaugeHp, 60);
        }
        if (r->sp < r->stat[1]) {
            const int64_t add = r->stat[1] * v / 100;
            RaiseTo(r->sp, add < 1 ? 1 : add, r->stat[1]);
        }
    }
}

// Passive 864 (value v): the roster characters alive and off the map
// regain v % of their HP and SP.
void OffMapRecovery(int32_t v) {
    if (v <= 0) return;
    for (int32_t k = 0; k < g_GameWork.rosterCount && k < 64; ++k) {
        stcCharaRecord& c = g_GameWork.roster[k];
        if (c.hp <= 0 || gFindBattleUnitByCharacter(&c) != nullptr) continue;
        // There is no minimum of 1 here, unlike for units on the map: 3 percent of a maximum of 30
        // rounds down to 0 and nothing is regained.
        RaiseTo(c.hp, c.stat[0] * v / 100, c.stat[0]);
        RaiseTo(c.sp, c.stat[1] * v / 100, c.stat[1]);
    }
}

// A unit carrying a tower bears half the maximum HP of the units on it as
// damage; a unit that it leaves with no more HP than that has the unit it
// carries refreshed.
void TowerWeight(clsCharacter& u, bool status2) {
    // Only the lowest unit of a tower goes on from here; one that is itself carried returns, so
    // the weight is borne once and not again at each level.
    if (TcObject(u) || u.mCarrying < 0 || TcLifted(u)) return;
    const bool ownTeamOnly = gCheckGameFlag(3609) != 0;
    const int32_t battleKind = gGetBattleKindCode();
    int64_t sum = 0;
    clsCharacter* c = gGetBattleUnit(u.mCarrying);
    // Climbs the tower through mCarrying. The step limit and the test against the bottom unit's
    // index end the walk even if the links form a ring.
    for (int32_t steps = 0; c != nullptr && steps < kBattleUnitCount; ++steps) {
        c->mRestPos[0] = u.mPos[0];
        c->mRestPos[1] = u.mPos[1];
        c->mRestPos[2] = u.mPos[2];
        // With flag 3609 set, units on the side given by gGetBattleKindCode weigh nothing;
        // otherwise all of them count.
        if (!ownTeamOnly || c->mSide != battleKind) sum += c->mGetMaxHp();
        c = c->mCarrying >= 0 && c->mCarrying != u.mUnitIndex ? gGetBattleUnit(c->mCarrying) : nullptr;
    }
    // Half, rounded down, but at least 1 when there is weight: carried units with 300 and 201
    // maximum HP cost the bearer 250.
    int64_t amount = sum / 2;
    if (sum != 0 && amount < 1) amount = 1;
    if (amount <= 0) return;
    stcBattleAction weight;
    weight.mClear();
    weight.mAddTarget(0, u.mUnitIndex);
    weight.mSetResult(0, amount);
    if (status2) weight.mMarkExecuted();
    PopNumber(u, 0, amount);
    // Flag 4086 is up only while this one action is applied. It must be cleared right after, or
    // later actions would run with it set.
    gPutGameFlag(4086, 1);
    gApplyActionToTarget(nullptr, &u, &weight, 0, 0, false);
    gPutGameFlag(4086, 0);
    if (u.mGetHp() > amount) return;
    if (clsCharacter* carried = gGetBattleUnit(u.mCarrying)) {
        if (carried->mRecord == nullptr) return;
        gUpdateUnitOwnerRecord(carried, 0, &g_HexMap);
        // The bonus is worked out after the owner record update and before the recalculation,
        // which takes it as input.
        carried->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(carried));
        gRecalcCharacter(carried->mRecord, carried->mBonusLevel, 1);
        carried->mSetHpGauge(carried->mRecord->hp, 0);
    }
}

// Steps 1-21 for one unit; true when the pass ends here (a defeat or
// victory area fired).
bool ProcessUnit(stcTurnChangeWork* work, int32_t i) {
    clsCharacter& u = g_BattleUnits[i];
    stcCharaRecord* r = u.mRecord;
    // 2.
    if (r->classFamily != 481) {
        const stcBattleTeam* team = gGetTeamRecord(g_BattleTeams, u.mSide);
        // The three AI rules run in rising priority: the type forced here gives way to a saved
        // type, and that to the next type if the countdown ends this turn.
        if (g_GameWork.g_MapType == 5 && team != nullptr && team->mAiType2Count == 0) u.mAiType = 2;
        if (u.mSavedAiType != -1) {
            u.mAiType = u.mSavedAiType;
            u.mSavedAiType = -1;
        }
        // A countdown of 0 means that none is running. One at 1 drops to 0 now and switches the
        // unit, and a goal-seeking type then heads for the second goal cell.
        if (u.mAiCountdown > 0 && --u.mAiCountdown == 0) {
            u.mAiType = u.mNextAiType;
            if (gIsGoalSwitchAiType(u.mAiType)) {
                u.mGoalCell[0] = u.mSecondGoalCell[0];
                u.mGoalCell[1] = u.mSecondGoalCell[1];
            }
        }
    }
    // 3. (An unpaired link unit is one with a free link slot.)
    if (IsPlayerSide(u) && !u.mHasFreeLinkSlot() && u.mWeaponChangeCountdown != 0) {
        // The links are released in the turn the countdown reaches 0, and the models, layers and
        // markers are then set again for the unit without them.
        if (--u.mWeaponChangeCountdown == 0) {
            gReleaseWeaponLinksEx(&u, false);
            u.mLoadWeaponModels();
            u.mSetWeaponLayers(false);
            u.mRestartMarkers();
            UnitQuad(u);
        }
    }
    // 4.
    gDrainLinkedForm(work, &u);
    // Comes after the drain because a linked form that ends there may have the unit released and
    // placed anew; the idle motion then goes to the unit as it now stands.
    u.mSetIdleMotion();
    gRelocateByArea(work, &u);
    // 5.
    const bool defeatTeam = gIsSquadModeOn() != 0 ? (u.mSide == 1 || u.mSide == 3) : (u.mSide == 0 || u.mSide == 1);
    // Defeat is tested before victory, so when both effects apply to a side 0 unit outside squad
    // mode, defeat wins.
    if (defeatTeam && !TcObject(u) && !TcDead(u) && u.mGetAreaEffect(35) != 0) {
        gBeginDefeatRoute();
        // State 0 combined with the true result makes gTurnChangeStep report the end at once: the
        // remaining units and states 2 to 8 are skipped.
        work->mState = 0;
        return true;
    }
    // 6.
    if (u.mSide == 0 && !TcObject(u) && !TcDead(u) && u.mGetAreaEffect(34) != 0) {
        gBattleVictory();
        work->mState = 0;
        return true;
    }
    // 7.
    if (r->statusTurns[kPoisonSlot] > 0 && !TcLifted(u)) {
        gApplyFixedDamage(nullptr, &u, u.mGetTurnHpAmount(), 0, nullptr, -1);
        // With flag 3434 set, a unit killed by this status still yields its mode points, which are
        // added here.
        if (gCheckGameFlag(3434) != 0 && r->hp <= 0) gAddModePoints(u.mGetModePoints());
    }
    // 8, 9.
    LevelArea(u);
    HpGeoAreas(u);
    // 10.
    if (!TcLifted(u) && !r->mIsImmuneToStatus(kDrainStatus)) {
        // The victim's side of passive 682: adjacent opponents' values are summed and taken as a
        // percentage of its current HP, so 5 percent of 400 costs 20. Effect 37 turns the loss
        // into a gain.
        const int64_t amount = u.mGetHp() * gSumAdjacentOpposedPassiveValue(&u, 682) / 100;
        if (amount != 0) gApplyFixedDamage(nullptr, &u, u.mGetAreaEffect(37) != 0 ? -amount : amount, 0, nullptr, -1);
    }
    // 11.
    int64_t drain = 0;
    // The holder's side of the same passive: it gains its own percentage of each adjacent
    // opponent's HP, and the sum is handed to HpRegeneration.
    const int32_t own = Passive(u, 682);
    if (!TcLifted(u) && own > 0) {
        for (int32_t j = 0; j < kBattleUnitCount; ++j) {
            const clsCharacter& o = g_BattleUnits[j];
            if (!o.mIsActive() || o.mRecord == nullptr || o.mSide == u.mSide || TcDead(o) || TcLifted(o)) continue;
            if (o.mRecord->mIsImmuneToStatus(kDrainStatus)) continue;
            // Reads the snapshot, not the current HP: an opponent that began at 400 and has since
            // lost 20 still feeds 5 percent of 400, which is 20.
            if (gUnitsWithinDistance(u, o, 1)) drain += own * work->mHpSnapshot[j] / 100;
        }
    }
    // 12-14.
    HpRegeneration(u, drain);
    SpAreas(u);
    SpRegeneration(u);
    // 15. Passive 803 keeps its form for a tenth of the maximum SP a turn
    // while the SP last.
    if (Passive(u, 803) != 0 && r->sp >= r->stat[1] / 10) r->sp -= r->stat[1] / 10;
    // 16.
    OffMapRecovery(Passive(u, 864));
    // 17.
    TeamRegeneration871(u);
    // 18.
    const bool status2 = r->statusValue[2] != 0;
    // status2 is read before this tick, so TowerWeight judges the status as it was before the
    // counters moved on.
    gTickStatusCounters(r);
    // 19.
    TowerWeight(u, status2);
    // 20.
    u.mResetForNewTurn();
    // A unit that died during its own steps is still reset for the new turn but not refreshed.
    if (r->hp > 0) {
        gRecalcLinkedSeatOccupants(r);
        gRefreshUnitAndNeighbours(&u, 0);
    }
    return false;
}

// Handles at most two full units a call and stays in state 1 until the whole list is done. Class
// 4810 and object characters are merely reset and don't count towards the two.
void UnitPass(stcTurnChangeWork* work) {
    g_TcLevelUpNumber = 0;
    AreaPasses();
    for (int32_t i = work->mResumeUnit; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || u.mRecord == nullptr || TcFamily370or523(u)) continue;
        if (u.mClassId == 4810 || gIsObjectChara(u.mRecord)) {
            u.mResetForNewTurn();
            continue;
        }
        ++work->mBatchCount;
        if (ProcessUnit(work, i)) return;
        if (work->mBatchCount >= 2) {
            work->mBatchCount = 0;
            // The next call starts behind the unit just handled: after units 0 and 1 it resumes at
            // 2. If that was the last unit, the next call finds none left and moves on to state 2.
            work->mResumeUnit = static_cast<uint8_t>(i + 1);
            return;
        }
    }
    // A linked form ended by its drain is told once, after the pass.
    if (work->mRevertNotice != 0) gShowBattleNotice(gGetText(20174), gGetText(20253), -1, 164, -1, 150, kNoticeBlue, 0);
    g_PairingFlag = 0;
    work->mState = 2;
}

}  // namespace

// ---------------------------------------------------------------- public steps

int32_t gPickSummonClass(const int32_t* collected, int32_t count) {
    // Gives 5330 to 5368, the range gSummonAndClone tests the classes on the map against.
    if (count < kSummonRows) return 5330 + gRand(39);
    int32_t usable[kSummonRows];
    int32_t n = 0;
    for (int32_t k = 0; k < count && k < kSummonRows; ++k) {
        // -1 stands for classes outside the summonable range and is left out, so the draw is only
        // among usable ids.
        if (collected[k] != -1) usable[n++] = collected[k];
    }
    // Fifteen rows none of which is a summonable class: draw as for a short
    // list instead of waiting for an id that never comes.
    if (n == 0) return 5330 + gRand(39);
    return usable[gRand(n)];
}

// A tenth of the level for each point of value, at least 1 and never past 9999: level 50 with
// value 1 gains 5, level 4 with value 2 gains 1, and level 9990 with value 1 gains 9 instead of
// 999.
int32_t gLevelAreaGain(int32_t level, int32_t value) {
    if (level >= kLevelLimit) return 0;
    int32_t gain = level * value * 10 / 100;
    if (gain < 1) gain = 1;
    if (level + gain > kLevelLimit) gain = kLevelLimit - level;
    return gain;
}

void gBuildTurnChangeCells(stcTurnChangeWork* work) {
    g_RelocationCells.mCount = 0;
    g_SpawnCells.mCount = 0;
    for (int32_t z = 0; z < 80; ++z) {
        for (int32_t x = 0; x < 80; ++x) {
            // A stand height of exactly 0 marks a place no unit can be put on.
            if (gGetCellStandHeight(x, z) == 0.0f) continue;
            if (g_GeoBlockMode == 0 && gGetCellIndex(x, z) == 0) continue;
            bool occupied = false;
            for (const clsCharacter& u : g_BattleUnits) {
                // Units of class group 48 don't make a cell occupied. They are instead what
                // colours a relocation cell below.
                if (!u.mIsActive() || (u.mRecord != nullptr && u.mRecord->classGroup == 48)) continue;
                occupied = occupied || u.mOccupiesCell(x, z);
            }
            if (occupied) continue;
            // The cell's relocation flag is the relocation area's effect 14.
            const bool relocation = gGetCellRecordByte(gGetCellIndex(x, z), 14) != 0;
            stcTurnChangeCellList& list = relocation ? g_RelocationCells : g_SpawnCells;
            // A full list drops further cells, but the scan goes on because the other list may
            // still have room.
            if (list.mCount >= kTurnChangeCellCount) continue;
            if (relocation && g_GeoBlockMode == 1) {
                for (const clsCharacter& s : g_BattleUnits) {
                    if (!s.mIsActive() || s.mRecord == nullptr || s.mRecord->classGroup != 48) continue;
                    const int32_t colour = s.mGetObjectVariant();
                    if (s.mOccupiesCell(x, z) && colour >= 0 && colour < 8) {
                        // Uses mCount before it is raised, so the colour counts land under the
                        // same index as the cell's mX and mZ.
                        ++work->mCells[list.mCount].mColourCount[colour];
                    }
                }
            }
            list.mX[list.mCount] = static_cast<int16_t>(x);
            list.mZ[list.mCount] = static_cast<int16_t>(z);
            ++list.mCount;
        }
    }
}

void gTurnChangeUnitPass(stcTurnChangeWork* work) { UnitPass(work); }

// Charges a player-side unit in a linked form for the turn and ends the form when its SP run out.
// Runs from ProcessUnit, before the unit's other effects.
void gDrainLinkedForm(stcTurnChangeWork* work, clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr || !IsPlayerSide(*unit)) return;
    stcCharaRecord* r = unit->mRecord;
    if (r->linkActive == 0) return;
    const int64_t maxSp = r->stat[1];
    // 15 percent of the maximum SP, with 0.99 added so that a fraction rounds up: 41 gives 6.15
    // and costs 7, while 40 gives exactly 6 and costs 6.
    int64_t cost = static_cast<int64_t>(static_cast<double>(maxSp) * 15.0 / 100.0 + 0.99);
    if (cost < 1) cost = 1;
    r->sp = r->sp > cost ? r->sp - cost : 0;
    PopNumber(*unit, 10, cost);
    if (r->sp >= 1) return;
    // Only a flag is set here; UnitPass shows a single notice at the end, however many forms
    // ended.
    if (gEndLinkedForm(unit) != 0) work->mRevertNotice = 1;
    // The unit stands again as itself, where it stood and facing as it did.
    if (!gIsPirateBattle()) {
        // Position and facing are copied first, because the unit is released before it is placed
        // again with them.
        const float x = unit->mPos[0], y = unit->mPos[1], z = unit->mPos[2];
        const int32_t facing = unit->mTurnTarget;
        unit->mRelease();
        r->linkActive = 0;
        gPlaceUnitObject(unit, r, x, y, z, facing);
        unit->mActive = 1;
    }
    unit->mDetachSharedMarker();
    gSetUnitCellFromPosition(unit);
    UnitQuad(*unit);
}

void gRelocateByArea(stcTurnChangeWork* work, clsCharacter* unit) {
    if (unit == nullptr || TcObject(*unit) || TcLifted(*unit) || TcDead(*unit)) return;
    if (unit->mGetAreaEffect(14) == 0 || g_RelocationCells.mCount <= 0) return;
    // The limit on draws ends the search when no cell suits the unit; it then stays where it is.
    for (int32_t t = 0; t < kRelocateTries; ++t) {
        const int32_t r = gRand(g_RelocationCells.mCount);
        bool used = false;
        // The list still holds cells taken earlier in this change, so their indices are compared
        // here to keep two units from being sent to the same one.
        for (int32_t k = 0; k < work->mUsedCount; ++k) used = used || work->mUsedCells[k] == r;
        if (used) continue;
        const int32_t x = g_RelocationCells.mX[r], z = g_RelocationCells.mZ[r];
        if (unit->mIsMerged() && !unit->mCanStandAt(x, z)) continue;
        // In block mode 0 the target must belong to an area the unit is already on. In the other
        // modes it must instead hold at least one coloured block, as counted in state 0.
        if (g_GeoBlockMode == 0 && !unit->mIsOnArea(gGetCellIndex(x, z))) continue;
        if (g_GeoBlockMode != 0) {
            bool coloured = false;
            for (int16_t c : work->mCells[r].mColourCount) coloured = coloured || c != 0;
            if (!coloured) continue;
        }
        // Once the list of taken cells is full the unit still moves; the
        // cell is not marked.
        if (work->mUsedCount < kTurnChangeUsedCells) work->mUsedCells[work->mUsedCount++] = r;
        // Cells are 12 wide and the 6 puts the unit in the middle: cell 3 gives 42.
        unit->mPos[0] = static_cast<float>(x * kTcCellSize + 6);
        unit->mPos[2] = static_cast<float>(z * kTcCellSize + 6);
        unit->mPos[1] = gGetCellStandHeight(x, z);
        unit->mCellX = static_cast<int16_t>(x);
        unit->mCellZ = static_cast<int16_t>(z);
        return;
    }
}

// The first call draws two side 1 units on effect 36; the calls after that advance their merge,
// and state 2 lasts until it is done.
void gPairAreaUnits(stcTurnChangeWork* work) {
    if (g_PairingFlag == 0) {
        int32_t list[kBattleUnitCount];
        int32_t n = 0;
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            const clsCharacter& u = g_BattleUnits[i];
            if (!u.mIsActive() || u.mRecord == nullptr || u.mSide != 1 || TcLifted(u) || TcFamily370or523(u)) continue;
            if (TcObject(u) || TcDead(u) || u.mGetAreaEffect(36) == 0) continue;
            list[n++] = i;
        }
        // With fewer than two candidates there is no merge. This test also protects the draw of b
        // below, which ends only if a second, different unit is in the list.
        if (n < 2) {
            work->mState = 3;
            return;
        }
        int32_t a = list[gRand(n)];
        int32_t b = a;
        while (b == a) b = list[gRand(n)];
        // A non-zero answer makes the second unit the base, so the two are swapped to keep the
        // base first in g_MergePair.
        if (gMergeBase(&g_BattleUnits[a], &g_BattleUnits[b]) != 0) {
            const int32_t t = a;
            a = b;
            b = t;
        }
        g_MergePair[0] = static_cast<int16_t>(a);
        g_MergePair[1] = static_cast<int16_t>(b);
        g_PairingFlag = 1;
        g_MergeStage = 0;
        return;
    }
    clsCharacter* a = gGetBattleUnit(g_MergePair[0]);
    clsCharacter* b = gGetBattleUnit(g_MergePair[1]);
    // The pair is looked up again by index on each call; if either unit is gone, the merge is
    // dropped and the change continues.
    if (a == nullptr || b == nullptr || a->mRecord == nullptr || b->mRecord == nullptr) {
        work->mState = 3;
        return;
    }
    // 0 means the level step is still running: the state stays 2 and the next call takes it up
    // again.
    if (gMergeLevelStep(a, b, &g_MergeRecord, 1) == 0) return;
    // The base of the merge stays on the map with the merged record; the
    // other unit leaves it.
    clsCharacter* base = gMergeUnits(a, b, &g_MergeRecord);
    base->mSide = base->mRecord->origin;
    base->mSetHpGauge(base->mGetHp(), 0);
    work->mState = 3;
}

namespace {

constexpr int32_t kCloneVariant = 13;
constexpr int32_t kClonePicks = 10;
constexpr int32_t kCloneCellTries = 100;

// Present, alive, not lifted, not special and not of the battle-kind team.
bool IsPlainOpponent(const clsCharacter& u) {
    return u.mIsActive() && u.mRecord != nullptr && !TcDead(u) && !TcLifted(u) && !u.mIsSpecialObject() &&
           u.mSide != gGetBattleKindCode();
}

// A clone of a unit in the area next to it on a free spawn cell: true when
// one was made.
bool CloneFrom(clsCharacter& source) {
    for (int32_t t = 0; t < kCloneCellTries; ++t) {
        // Drawn from the whole list of free cells. The first one on which the source can stand
        // decides the result, and a spawn that fails there isn't tried elsewhere.
        const int32_t k = gRand(g_SpawnCells.mCount);
        const int32_t x = g_SpawnCells.mX[k], z = g_SpawnCells.mZ[k];
        if (!source.mCanStandAt(x, z)) continue;
        if (g_GeoBlockMode == 0 && gGetCellIndex(x, z) == 0) continue;
        // gRand(4) * 90 - 90 turns the clone to -90, 0, 90 or 180 degrees.
        const int32_t index =
            gSpawnEnemy(source.mRecord->classId, source.mSide, source.mRecord->level, static_cast<float>(x * 12 + 6),
                        gGetCellStandHeight(x, z), static_cast<float>(z * 12 + 6), gRand(4) * 90 - 90, 0, false);
        if (const clsCharacter* clone = gGetBattleUnit(index)) UnitQuad(*clone);
        return index >= 0;
    }
    return false;
}

// Every present object of variant 13 standing on an area of effect 13
// clones a plain opponent standing in that area.
void CloneOnAreas() {
    // Without a free cell there is nothing to draw from, and CloneFrom relies on a count above 0.
    if (g_SpawnCells.mCount <= 0) return;
    bool cloned = false;
    for (clsCharacter& object : g_BattleUnits) {
        if (!object.mIsActive() || object.mGetObjectVariant() != kCloneVariant) continue;
        int16_t areas[kUnitAreaCapacity];
        const int32_t count = object.mCollectAreas(object.mCellX, object.mCellZ, areas);
        int32_t area = -1;
        for (int32_t k = 0; k < count && area < 0; ++k) {
            if (gGetCellRecordByte(areas[k], 13) > 0) area = areas[k];
        }
        if (area < 0) continue;
        int32_t listed[kBattleUnitCount];
        int32_t n = 0;
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            const clsCharacter& u = g_BattleUnits[i];
            if (u.mIsActive() && u.mRecord != nullptr && !TcObject(u)) listed[n++] = i;
        }
        // The limit counts dead units as well. Reaching it ends the cloning for the remaining
        // objects too, as the map has no place for another unit.
        if (n >= kUnitLimit || n == 0) break;
        int32_t previous = -1;
        for (int32_t pick = 0; pick < kClonePicks; ++pick) {
            // Ten random picks, not a search: a fitting unit may be missed, and a repeat of the
            // previous pick uses up a try. The first fitting unit ends the picks even if its spawn
            // fails, so an object makes one clone at most.
            const int32_t i = listed[gRand(n)];
            if (i == previous) continue;
            previous = i;
            clsCharacter& source = g_BattleUnits[i];
            if (!IsPlainOpponent(source) || !source.mIsOnArea(area)) continue;
            if (CloneFrom(source)) cloned = true;
            break;
        }
    }
    if (cloned) {
        gPlaySeRate(414, 30000);
        gPlaySeRate(414, 22050);
        gPlaySeRate(405, 30000);
    }
}

}  // namespace

// The first unit found with passive 820 may summon once, and the loop then stops. The cloning
// areas are handled afterwards in either case.
void gSummonAndClone(stcTurnChangeWork* work) {
    for (clsCharacter& s : g_BattleUnits) {
        if (!s.mIsActive() || s.mRecord == nullptr || TcFamily370or523(s) || Passive(s, 820) == 0) continue;
        int32_t present = 0;
        int32_t collected[kSummonRows];
        int32_t count = 0;
        for (const clsCharacter& u : g_BattleUnits) {
            if (!u.mIsActive() || u.mRecord == nullptr || TcObject(u)) continue;
            ++present;
            if (u.mSide == 0 || u.mRecord == nullptr || count >= kSummonRows) continue;
            const int32_t id = u.mRecord->classId;
            bool known = false;
            // Classes outside 5330 to 5368 are all recorded as one shared -1, so the list holds
            // distinct summonable classes plus at most one such entry.
            for (int32_t k = 0; k < count; ++k) known = known || collected[k] == (id >= 5330 && id <= 5368 ? id : -1);
            if (!known) collected[count++] = id >= 5330 && id <= 5368 ? id : -1;
        }
        if (present < kUnitLimit) {
            const int32_t level0 = s.mRecord->level;
            // 60 percent of the summoner's level plus a random 0 to 39 percent: level 50 gives 30
            // to 49, and level 1 would give 0 and is lifted to 1.
            int32_t level = level0 * 60 / 100 + gRand(40) * level0 / 100;
            if (level < 1) level = 1;
            const int32_t classId = gPickSummonClass(collected, count);
            const int32_t index = gSpawnEnemy(classId, s.mSide, level, s.mPos[0] + 12.0f, s.mPos[1], s.mPos[2],
                                              0, 0, false);
            clsCharacter* summoned = gGetBattleUnit(index);
            if (summoned != nullptr && summoned->mRecord != nullptr) {
                stcCharaRecord* r = summoned->mRecord;
                gEquipGeneratedEnemy(r, 0);
                gGiveGeneratedEnemySkill(r, 60 + gRand(41));
                gGiveGeneratedEnemyMagic(r, 60 + gRand(41));
                summoned->mSetWeaponLayers(false);
                summoned->mSetAiType(2);
                summoned->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(summoned));
                gRecalcCharacter(r, summoned->mBonusLevel, 1);
                // HP and SP are filled last, from the stats recalculated with the new equipment
                // and skills; filled earlier, they would match the old maximums.
                r->hp = r->stat[0];
                r->sp = r->stat[1];
                summoned->mSetHpGauge(r->hp, 0);
                summoned->mLoadWeaponModels();
                summoned->mSetIdleMotion();
                UnitQuad(*summoned);
                gPlaySeRate(414, 30000);
                gPlaySeRate(414, 22050);
                gPlaySeRate(405, 30000);
            }
        }
        break;
    }
    CloneOnAreas();
    work->mState = 4;
}

// Two passes: units on effect 45 lose all their HP, then holders of passive 802 take damage equal
// to theirs. Carried units are hit by the first pass but spared by the second.
void gInstantDefeatAreas(stcTurnChangeWork* work) {
    constexpr int32_t kDefeatQuads = 20;
    int32_t hit = 0;
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || TcFamily370or523(u) || TcObject(u) || TcDead(u)) continue;
        if (u.mGetAreaEffect(45) == 0) continue;
        if (hit == 0) gPlaySe(205);
        // The effect and the number read the HP and therefore come before it is set to 0.
        gEffectSpawnMapEffect(0, 10, gGetHalvedHp(u.mRecord), u.mPos[0], u.mPos[1], u.mPos[2], 0, 0, 0, 0, 0);
        PopNumber(u, 0, u.mRecord->hp);
        u.mRecord->hp = 0;
        // State 5 does not go on while this is 1 or more, which leaves the effects time to play.
        g_BattleWork.effectBusy = 90;
        if (hit < kDefeatQuads) UnitQuad(u);
        ++hit;
    }
    // Taken between the two passes: the closing sounds belong to the areas, and a turn with only
    // passive 802 victims plays none.
    const bool any = hit > 0;
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || TcFamily370or523(u) || TcObject(u) || TcLifted(u)) continue;
        if (Passive(u, 802) == 0) continue;
        gEffectSpawnMapEffect(0, 12, gGetHalvedHp(u.mRecord), u.mPos[0], u.mPos[1], u.mPos[2], 0, 0, 0, 0, 0);
        gApplyFixedDamage(nullptr, &u, u.mGetHp(), 0, nullptr, -1);
        g_BattleWork.effectBusy = 90;
    }
    if (any) {
        gPlaySeRate(414, 30000);
        gPlaySeRate(414, 22050);
        gPlaySeRate(405, 30000);
    }
    work->mState = 5;
}

// Closes the change: recovery off the map, mode points, the boarder count, and an emptied turn
// table for the coming turn.
void gEndTurnChange(stcTurnChangeWork* work) {
    work->mState = 0;
    for (int32_t k = 0; k < g_GameWork.rosterCount && k < 64; ++k) {
        stcCharaRecord& c = g_GameWork.roster[k];
        if (c.hp <= 0 || c.mGetPassiveSkillValue(683, c.stat[0]) == 0) continue;
        if (gFindBattleUnitByCharacter(&c) != nullptr) continue;
        // Passive 683 gives living roster characters who are off the map a twentieth of their
        // maximums: 205 gives 10.
        RaiseTo(c.hp, c.stat[0] / 20, c.stat[0]);
        RaiseTo(c.sp, c.stat[1] / 20, c.stat[1]);
    }
    // In the mode-points battles a class-5222 unit the party holds up earns
    // 100 points a turn.
    if (gCheckGameFlag(3434) != 0) {
        for (const clsCharacter& u : g_BattleUnits) {
            if (!u.mIsActive() || u.mSide == 0 || u.mRecord == nullptr || u.mRecord->classId != 5222 || !TcLifted(u))
                continue;
            const clsCharacter* bottom = &u;
            // Goes down the tower to the unit at the bottom, since only its side decides who holds
            // the tower up. The step limit and the test against u stop a ring of links.
            for (int32_t steps = 0; steps < kBattleUnitCount; ++steps) {
                const clsCharacter* holder = gGetBattleUnit(bottom->mCarriedBy);
                if (holder == nullptr || holder == &u) break;
                bottom = holder;
            }
            if (bottom != &u && bottom->mSide == 0) gAddModePoints(100);
        }
    }
    gCountPirateBoarders();
    for (int64_t& entry : g_BattleWork.mTurnTable) entry = -1;
    g_BattleWork.mTurnTableCount = 0;
}

int32_t gTurnChangeStep(stcTurnChangeWork* work) {
    switch (work->mState) {
    case 0: StartChange(work); return 0;
    case 1:
        UnitPass(work);
        // A defeat or victory area ended the battle: finished at once.
        return work->mState == 0 ? 1 : 0;
    case 2: gPairAreaUnits(work); return 0;
    case 3: gSummonAndClone(work); return 0;
    case 4: gInstantDefeatAreas(work); return 0;
    case 5:
        // The battle's scene update counts the wait down.
        if (g_BattleWork.effectBusy >= 1) return 0;
        // Only sink terrain passes through states 6 and 7; otherwise the change goes straight to
        // state 8 and no geo countdown runs here.
        if (gIsSinkTerrainMode()) {
            // Steps over the centres of the 80 cells each way in map units, 6, 18 and so on up to
            // 954.
            for (int32_t z = 6; z <= 954; z += kTcCellSize) {
                for (int32_t x = 6; x <= 954; x += kTcCellSize) {
                    if (!gIsCellSunk(x, z)) continue;
                    gEffectCellGlow(static_cast<float>(x), static_cast<float>(z));
                    gRaiseCell(x, z, 1);
                    g_MapGimmicks.mReseatOnGround();
                }
            }
            // Waits until all sunk cells are raised, so that the grids are built from the final
            // heights.
            gBuildReachCountGrids();
            work->mState = 6;
        } else {
            work->mState = 8;
        }
        gTurnFlowHooks().mRaiseBuriedObjects();
        return 0;
    case 6:
        // Units may still be moving after the ground rose; the countdown starts from its first
        // position once they rest.
        if (gIsAnyUnitMoving()) return 0;
        g_GeoEventPos = 0;
        g_GeoStepState = 0;
        work->mState = 7;
        return 0;
    case 7:
        if (gGeoCountdownStep(1) == 1) work->mState = 8;
        return 0;
    case 8: gEndTurnChange(work); return 1;
    // An unknown state falls back to the start and returns 0, so the next call begins a whole new
    // change.
    default: work->mState = 0; return 0;
    }
}

// Advances the shared work by one step; the call has to be repeated until it returns 1.
int32_t gRunTurnChange() { return gTurnChangeStep(&g_TurnChangeWork); }
