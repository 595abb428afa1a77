#pragma once
// What a pair of units can expect of an attack before it is made: the
// chance that it hits, the damage it would do, whether one unit clearly
// outclasses the other, and the chance that an ally beside the attacker
// joins in (a team-up). Everything is worked out on demand from the units
// and their records; nothing is kept. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;

// Percent 1..99 that the attacker's attack on the target hits; a skill id
// above 0 names the skill used, combo the number of units in the attack and
// multiHit the hits it makes.
int32_t gForecastHitRate(int32_t attacker, int32_t target, int32_t combo, int32_t multiHit, int32_t skillId);
// The damage the attack would do, by the result formulas in their estimate
// form. With useAction the given action's own record is worked out for the
// target (0 when the target is not among its targets); otherwise a plain
// attack with the weapon choice. The target turns toward the attacker as an
// attack would turn it.
int64_t gForecastDamage(const stcBattleAction* action, clsCharacter* attacker, clsCharacter* target,
                        int32_t weaponChoice, bool useAction);
// The sum of a's six battle stats times 120 / 100 reaches b's sum.
bool gOutclasses(const stcCharaRecord* a, const stcCharaRecord* b);
// Percent 0..100 that the partner joins the attacker's attack.
int32_t gCalcTeamUpChance(int32_t attacker, int32_t partner);

// The team-up type 0..9 of a unit (the row and column of the team-up table).
int32_t gGetTeamUpType(const clsCharacter& unit);
// The table value for an attacker's and a partner's type; 0 outside 0..9.
int32_t gTeamUpBase(int32_t attackerType, int32_t partnerType);

// The character record bytes the forecasts read that the record's layout
// has no place for yet: bytes of its reserve block no other rule reads.
uint8_t& gRecordSureHit(stcCharaRecord& r);
uint8_t& gRecordEvasion(stcCharaRecord& r);
int8_t& gRecordTeamUpType(stcCharaRecord& r);
uint8_t& gRecordTeamUpForce(stcCharaRecord& r);
uint8_t& gRecordTeamUpBonusSwitch(stcCharaRecord& r);
uint8_t& gRecordTeamUpBonus(stcCharaRecord& r);
// The weapon word a kind-1 character's team-up type is read from: the item
// id of its weapon (equipment entry 0).
int32_t gRecordWeaponWord(const stcCharaRecord& r);
