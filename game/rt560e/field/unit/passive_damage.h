#pragma once
// The passive-skill damage modifiers every result formula applies to its raw
// damage: the acting unit's offensive passives raise it, the target's
// defensive ones lower it, in one fixed order (the order is part of the
// result, as every step truncates). They draw no random numbers.
//
// "Up v" is a x (v + 100) / 100 and "down v" a x (100 - v) / 100, with v
// the passive value of the record the rule reads. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

// The unit's moving flag and last result value (clsCharacter), the battle
// record's two lists of skills met (battle/battle_counters.h) and the group
// data (battle/battle_mode_checks.h gGetCharaGroupData) are read directly.

// The damage after U's offensive and T's defensive passives for the action
// A. skillId -1 takes A's skill; the plain attack passes 0 even when its
// record carries one. The damage is unchanged when either unit has no record.
int64_t gApplyPassiveSkillDamageModifiers(const clsCharacter* acting, const clsCharacter* target,
                                          const stcBattleAction* action, int64_t damage, int32_t skillId = -1);
