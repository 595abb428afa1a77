#pragma once
// The character recalculation: everything a character record derives from
// its class, level, equipment, passive skills, committees and statuses, in
// 31 steps over one set of working values. Experience becomes levels and
// base growth (eight gRand draws on every call), the masteries, aptitudes,
// habit totals and byte attributes are recomputed, the percentage modifiers
// of passive skills, committees, relations, ministry posts and, with the
// battle flag, of where the unit stands and its statuses are applied, magic
// levels rise, and the computed stats, resistances and current HP and SP
// are stored. Percentages are signed 64-bit with the division truncating
// toward zero. It reads the battle units (allies and the opposed sides), so
// it lives with them; the game rules reach it through g_RecalcCharacterHook,
// which the game's start-up installs. Main thread only.
//
// Record fields by the names the steps use: base stats `stat` 8-15 and
// computed stats 0-7; mastery rate and base rate `aptitude` and
// `baseAptitude`; aptitudes, base aptitudes and aptitude bonuses
// `classValues` 0-7, 8-15 and 16-23 (16-bit percents); habit totals
// `derived` (ids 21-84); jump, move, counter, throw range and the fifth
// attribute `param662`, `move`, `param666`, `throwRange` and `param678`
// with their base bytes and the bonus bytes `attributeBonus` 0-4; the
// weapon kind byte `attackType`; the critical rate `battleBytes` 7 with
// `criticalRateBase`; the flag byte `byte4441` from `classByte422`;
// resistances `effectiveElementValue` from `elementValue`; the six stored
// stat bonuses `battleTotals` 2-7; the hit and second battle counters
// `battleBytes` 0 and 1; the passive-638 counter the low byte of
// `word8404`; the passive-807 turn counter `bytes8924` 2; the class flag
// word `classValue`; the team byte `origin`; the partner index
// `linkPartner` 1.

#include <cstdint>

struct stcCharaRecord;

// The working values of one call; stored only where a step says so.
struct stcRecalcWork {
    stcCharaRecord* record = nullptr;
    const uint8_t* classRow = nullptr;
    int32_t bonus = 0;
    bool battle = false;

    int64_t overallPercent = 100;
    int32_t growthBonus[8] = {};
    int32_t levelsGained = 0;
    int64_t V[8] = {};
    int64_t L = 0, S = 0, F = 0;  // committee and seat counts
    int64_t N = 0, M = 0;         // seat-neighbour bonus and its maximum
    int32_t H[85] = {};           // habit accumulators, ids 21-84
    int64_t aptitude[8] = {};
    int32_t setCount[4] = {};
    int64_t hpEffect = 0, spEffect = 0;
    int64_t R[3] = {};
    // The byte attributes, worked on as signed values.
    int32_t jump = 0, move = 0, counter = 0, throwRange = 0, fifth = 0;
    int32_t attackRange = 0, weaponKind = 0, critical = 0, flag = 0;
};

// Bonus percent: the unit's situational bonus, applied only with the battle
// flag (which also enables every battle-time term). (0, 0) for a plain
// recomputation. Nothing for a null record.
void gRecalcCharacterSteps(stcCharaRecord* record, int32_t bonus, int32_t battle);

// Step 5's sharing: each committee leader of a team-0 record keeps, per
// committee, the largest tenth of each base stat among its members
// (clamped to 0..65,000); a leader whose share grew is recalculated at once
// when `recalculate` is set. Shares only grow, so the chain ends.
void gShareStatsWithCommitteeLeaders(stcCharaRecord* record, int32_t bonus, int32_t battle, bool recalculate);

// The steps, each on the working values, in order (1-31).
void gRecalcStepPrepare(stcRecalcWork& w);             // 1
void gRecalcStepGrowthBonuses(stcRecalcWork& w);       // 2
void gRecalcStepLevelUps(stcRecalcWork& w);            // 3
void gRecalcStepBaseGrowth(stcRecalcWork& w);          // 4
void gRecalcStepShareStats(stcRecalcWork& w);          // 5
void gRecalcStepMasteries(stcRecalcWork& w);           // 6
void gRecalcStepRawStats(stcRecalcWork& w);            // 7
void gRecalcStepCommitteeCounts(stcRecalcWork& w);     // 8
void gRecalcStepAttributes(stcRecalcWork& w);          // 9
void gRecalcStepHpLevelMultiplier(stcRecalcWork& w);   // 10
void gRecalcStepClassFlagHabits(stcRecalcWork& w);     // 11
void gRecalcStepSetCounts(stcRecalcWork& w);           // 12
void gRecalcStepFlagByte(stcRecalcWork& w);            // 13
void gRecalcStepAptitudes(stcRecalcWork& w);           // 14
void gRecalcStepHabits(stcRecalcWork& w);              // 15
void gRecalcStepEquipment(stcRecalcWork& w);           // 16
void gRecalcStepByteAttributes(stcRecalcWork& w);      // 17
void gRecalcStepPercentages(stcRecalcWork& w);         // 18
void gRecalcStepBattleMultipliers(stcRecalcWork& w);   // 19
void gRecalcStepFullSpMove(stcRecalcWork& w);          // 20
void gRecalcStepBattleResistances(stcRecalcWork& w);   // 21
void gRecalcStepRelation(stcRecalcWork& w);            // 22
void gRecalcStepMinistry(stcRecalcWork& w);            // 23
void gRecalcStepSpTerms(stcRecalcWork& w);             // 24
void gRecalcStepStoredBonuses(stcRecalcWork& w);       // 25
void gRecalcStepWeaponKinds(stcRecalcWork& w);         // 26
void gRecalcStepStatuses(stcRecalcWork& w);            // 27
void gRecalcStepResistanceSign(stcRecalcWork& w);      // 28
void gRecalcStepMagicLevels(stcRecalcWork& w);         // 29
void gRecalcStepItemHpSp(stcRecalcWork& w);            // 30
void gRecalcStepFinal(stcRecalcWork& w);               // 31

// The item bytes the recalculation reads that the item record does not
// name: the set key's signed rarity adjustment (byte 229) and the signed
// move (235) and jump (237) bytes, the range (232), critical (234) and
// counter (239) bytes, which item creation copies from the item's row.
int32_t gItemRarityAdjust(const struct stcItemWork& item);
int32_t gItemMoveByte(const struct stcItemWork& item);
int32_t gItemJumpByte(const struct stcItemWork& item);
int32_t gItemRangeByte(const struct stcItemWork& item);
int32_t gItemCriticalByte(const struct stcItemWork& item);
int32_t gItemCounterByte(const struct stcItemWork& item);
