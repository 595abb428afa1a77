#pragma once
// The landing of a computed battle action on one of its targets: the HP or
// SP change with its modifiers, the status entries, the target's reaction
// and, when it falls, the defeat: counts and records, money, points and
// experience for the acting units, class unlocks, passive side effects and
// the hooks of special map kinds. Main thread only; re-entered only by the
// fall of a substitute, which the damage step hands back here.

#include <cstddef>
#include <cstdint>

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;
struct stcItemWork;
struct stcMapRecord;

// kind: 0 normal, 1 forced (the HP step runs on a protected target too),
// 2 forced defeat. quiet (the action preview) leaves out the reports,
// trophies, points per hit and guard experience. 1 when the target was
// already down, fell now, or was kept alive only by the simulation flag.
int32_t gApplyActionToTarget(clsCharacter* actor, clsCharacter* target, stcBattleAction* action, int32_t position,
                             int32_t kind, bool quiet);
// A fixed amount (positive damage, negative healing) from an optional actor,
// shown as a number popup (popupKind -1: 1 for healing, else 0). Nothing
// happens to a target already at 0 HP or less.
void gApplyFixedDamage(clsCharacter* actor, clsCharacter* target, int64_t amount, int32_t kind,
                       const int32_t* indirect, int32_t popupKind);
// A waiting unit that is hit wakes up (map kinds 2 and 4: a neutral one
// turns enemy).
void gProvokeTarget(clsCharacter* actor, clsCharacter* target, const stcBattleAction* action, int32_t position);
// The fallen unit's passives 700 and 890 strengthen (and 890 refills) its
// side's 2D units.
void gApplyDefeatPassives(clsCharacter* target);

// What the application asks of the work above the units, in one table. The
// game's start-up installs the trophies, the message window, the geo symbols'
// cell effect, the count of fallen team-1 units that the geo respawn reads, the
// pirate battle's defeat points, the committee bookkeeping of skill hits, the
// random floors' special-class defeats and the assembly's senator entry
// (gInstallGameHooks; the cell effect, the count and the skill hits are null
// when the table is left at its defaults, and then not called). The battle's
// party-protection count (stcBattleWork::mPartyProtection), the current map's
// defeat count (gMapRecordDefeatCount), the character relations, the stored
// stat bonuses, the record's reward percents, quarter-experience flag and
// special-kind word, the battle record's watch (unit/battle_watch.h), the
// battle statistics (battle/battle_counters.h), the game work's floor item
// (the current item whose habits fallen units stand for), the group data
// (gamefuncs/group_data.h) and the bonus condition (battle/
// battle_challenge.h) and the play records' defeat counts
// (game/play_record_levels.h) are direct calls. gSetActionApplyHooks(nullptr)
// puts the defaults back.
struct stcActionApplyHooks {
    // Trophies.
    void (*mDamageTrophies)(int64_t value);
    void (*mDefeatTrophies)(clsCharacter* actor, clsCharacter* target);
    // A skill with a result above 0 hit the target (battle/field/
    // combat_helpers.h gNoteCommitteeEvent).
    void (*mReportSkillHit)(int32_t skill, clsCharacter* target);
    void (*mCountEnemyDefeated)();
    // Classes 5240..5247 and 5250: counted or listed, with their message
    // (the random floors' gFloorSpecialClassDefeat).
    void (*mSpecialClassDefeat)(clsCharacter* target);
    // The pirate battle's points for a defeat under game flag 3437 (the
    // battle task's gScorePirateDefeat, installed by the game's start-up);
    // the points given.
    int32_t (*mContestScore)(clsCharacter* actor, clsCharacter* target);
    // A message window: heading text over the formatted text, frames, colour
    // (0 blue, 1 red), then the sound (-1 none).
    void (*mShowMessage)(uint32_t heading, const char* text, int32_t frames, int32_t colour, int32_t sound);
    // A defeat's geo effect (battle/field/geo_chain.h gEffectOnUnitCell).
    void (*mEffectOnUnitCell)(int32_t unit, int32_t killedBy);
    // Map kind 4's senator entry (the assembly's gAssemblySenatorDefeated:
    // the senator's mood and defeat count).
    void (*mSenatorDefeated)(clsCharacter* target);
};

const stcActionApplyHooks& gActionApplyHooks();

// The count of team-1 units defeated on a map of kind 1, kept in its map
// record: the 16-bit word at bytes 162-163 (kMapRecordDefeatCountAt), which
// the dungeon row copy leaves alone, so that it is saved with the game.
// Each defeat raises the current map record's count, and the map list's
// record of the same map with it, to at most 65000.
inline constexpr size_t kMapRecordDefeatCountAt = 162;
int32_t gMapRecordDefeatCount(const stcMapRecord* record);
void gCountMapRecordDefeat();
void gSetActionApplyHooks(const stcActionApplyHooks* hooks);

// Counts of the game work and the battle that defeats raise, until their
// own records are laid out. The two party counts are only raised while
// below 1,000,000,000; the others stop at 9999.
struct stcDefeatCounts {
    int32_t partyUnitsDefeated;
    int32_t objectValueDefeats;
    int32_t specialDefeats;
    uint8_t defeatRecord[3];
    int32_t partyDefeatedByParty;
    int32_t enemiesDefeatedByParty;
    int64_t battleMoney;
    int32_t battleDefeatCount;
};
extern stcDefeatCounts g_DefeatCounts;

// What the application writes on a battle unit at its defeat and on the
// acting units, by unit index, beside the unit itself.
struct stcUnitDefeatInfo {
    int16_t killedBySkill;
    int16_t killedByActors;
    uint8_t noExpForDefeat;
    uint8_t marker;  // sets game flag 3796 at the fall
    int16_t levelUps;
    int16_t poseGroup;
    uint8_t letterO;  // at most 100
    float homeX, homeZ;
    int16_t returnFields[2];
};
extern stcUnitDefeatInfo g_UnitDefeatInfo[162];
void gClearUnitDefeatInfo();
