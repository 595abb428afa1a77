#pragma once
// What the result formulas of skills and plain attacks read or do outside
// the records and units: the battle flow's battle-wide counts and the guard
// stance. The battle flow is not built yet; each default is the least the
// formulas need (see below), and the owners install their own.
// gSetBattleFormulaHooks(nullptr) puts the defaults back. A unit's damage
// mode is its own `DamageRule`, set by the scene command: in mode 1 a target
// takes its maximum HP / `DamageRuleValue` + 1, an attacker in mode 2 never
// defeats. Main thread only.

#include <cstdint>

#include "game/rt560e/records/database/database_tables.h"

class clsCharacter;
struct stcBattleAction;

struct stcBattleFormulaHooks {
    // The tower inputs: the tower leader's combo count and second combo byte
    // used under game flag 3610, and its level of the tower skill, which a
    // plain attack carries under flag 3621. The battle task's tower skill
    // execution and tower attack write them; the game's start-up installs
    // their readers (gInstallGameHooks). Read only while those flags are
    // set; not installed, they count 0.
    int32_t (*mBattleComboCount)();
    int32_t (*mBattleBoostCount)();
    int32_t (*mBattleAttackPowerLevel)();
};

const stcBattleFormulaHooks& gBattleFormulaHooks();
// Installed by the game's start-up (gInstallGameHooks), which sets the
// tower readers; null puts the defaults back.
void gSetBattleFormulaHooks(const stcBattleFormulaHooks* hooks);

// The combo bonus of a count of steps: 10 per step up to 10, 5 up to 20, 3
// up to 50, 2 up to 80, 1 beyond.
int64_t gComboBonusOfCount(int32_t count);
// x held to -99..2000, the range of an attack or defence sum.
inline int64_t gClampPercentSum(int64_t x) { return x < -99 ? -99 : (x > 2000 ? 2000 : x); }

// Score of using the skill row on the target for the enemies' action
// choice, seen from the target's side: damage skills 1..200, healing
// negative. `bonus` is the actor's learned level byte of the skill.
int64_t gEstimateSkillScore(const stcMagicDatRow* row, int32_t bonus, const clsCharacter* actor,
                            const clsCharacter* target);
