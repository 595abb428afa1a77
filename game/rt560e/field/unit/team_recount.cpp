/*
 * Derives battle counters from the present state of the units and from single actions.
 * gRecountTeams starts from cleared records and passes each eligible unit to CountUnit with the
 * record of its side, so calling it again does not add up twice. gNotePlayerHit works the other
 * way: it sets a flag in g_BattleStats that nothing here clears, and returns at once when the flag
 * is already set.
 */
#include "game/rt560e/field/unit/team_recount.h"

#include <cstddef>

#include "core/byte_order.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"

namespace {

constexpr int32_t kDeadLifeState = 2;
constexpr int32_t kCountedAiType = 2;
constexpr int32_t kCountedPassive = 669;
constexpr size_t kPirateDatIdAt = 64;
constexpr int32_t kNoHitElementA = 4;
constexpr int32_t kNoHitElementB = 5;
constexpr int32_t kExcludedActorId = 10;

// The row of the pirate table holding the id; -1 for id 0, an id the table
// lacks, or a row past the team record's 64 entries.
int32_t PirateRowOf(int32_t id) {
    // Id 0 is refused before the search, so a table row that holds 0 can't match a unit without a
    // pirate id. If two rows hold the same id, the first one wins.
    if (id == 0 || g_PirateDat.mRows == nullptr) return -1;
    const int32_t n = g_PirateDat.mCount < kTeamPirateRowCount ? g_PirateDat.mCount : kTeamPirateRowCount;
    for (int32_t row = 0; row < n; ++row) {
        if (Zant::Core::ReadU16(g_PirateDat.mRows[row].mBytes + kPirateDatIdAt) == id) return row;
    }
    return -1;
}

// Each counter has its own condition, so one unit may raise several. A living unit without a
// record counts as a unit but not as a fighter, since the missing record is treated like an
// object.
void CountUnit(stcBattleTeam& team, const clsCharacter& unit) {
    const stcCharaRecord* record = unit.mRecord;
    const bool alive = gGetUnitLifeState(&unit) != kDeadLifeState;
    if (alive) {
        ++team.mUnitCount;
        const bool object = record == nullptr || gIsObjectUnit(record) || record->mIsClassFamily370or523();
        if (!object) ++team.mFighterCount;
    }
    if (record != nullptr && unit.mWeaponChangeCountdown == 0 && record->equip[0].mIsKind1To7()) {
        const int32_t kind = record->equip[0].kind;
        // The kind is used directly as the array index, so it is held below the array's size
        // before the count.
        if (kind < kTeamWeaponKindCount) ++team.mWeaponKindCount[kind];
    }
    if (unit.mMarkByte != 0) ++team.mMarkedCount;
    if (unit.mAiType == kCountedAiType) ++team.mAiType2Count;
    if (alive && unit.mPirateFlag != 0) {
        const int32_t row = PirateRowOf(unit.mPirateId);
        if (row >= 0) ++team.mPirateCount[row];
    }
    if (record != nullptr && gHasPassiveSkill(record, kCountedPassive)) ++team.mPassive669Count;
}

}  // namespace

void gRecountTeams(stcBattleTeam* teams) {
    if (teams == nullptr) return;
    gClearTeamRecords(teams);
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRemoved != 0) continue;
        // A side without a team record yields null here and the unit is left out.
        stcBattleTeam* team = gGetTeamRecord(teams, unit.mSide);
        if (team != nullptr) CountUnit(*team, unit);
    }
}

void gNotePlayerHit(const stcBattleAction* action) {
    stcBattleStats& stats = g_BattleStats;
    if (action == nullptr || stats.mSpecialMapFlag == 0 || stats.mPlayerHitFlag != 0) return;
    // Skill id 0 skips the element lookup and goes on to the targets.
    if (action->mSkillId != 0) {
        const uint16_t skill = static_cast<uint16_t>(action->mSkillId);
        if (g_MagicDat.mHasElement(skill, kNoHitElementA) || g_MagicDat.mHasElement(skill, kNoHitElementB)) return;
    }
    // Both counts are cut to the capacity of their arrays, so a larger count in the action can't
    // make the loops read past the end.
    const int32_t targets = action->mTargetCount < kActionTargetCapacity ? action->mTargetCount : kActionTargetCapacity;
    const int32_t actors = action->mActorCount < kActionActorCapacity ? action->mActorCount : kActionActorCapacity;
    for (int32_t t = 0; t < targets; ++t) {
        if (action->mTargetTeam[t] == 0) continue;
        for (int32_t a = 0; a < actors; ++a) {
            const int32_t id = action->mActors[a];
            const clsCharacter* actor = gGetBattleUnit(id);
            if (actor != nullptr && actor->mSide == 0 && id != kExcludedActorId) stats.mPlayerHitFlag = 1;
        }
        // The return belongs to the first target off team 0, whether or not the flag was set. With
        // target teams 0, 2, 1 the first is skipped, the second is judged and the third is never
        // reached.
        return;
    }
}
