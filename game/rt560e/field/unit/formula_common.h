#pragma once
// Pieces the skill formula, the plain-attack formulas and the score
// estimate share. Internal to the unit library's formula sources.

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"

struct stcBattleAction;

namespace battle_formula {

// Row bytes of a magic.dat row read by the formulas.
inline constexpr int32_t kRowSkillId = 40;
inline constexpr int32_t kRowSelector = 42;
inline constexpr int32_t kRowEffectKind = 312;
inline constexpr int32_t kRowEffectValue = 317;
inline constexpr int32_t kRowElement = 326;

using passive::Has;
using passive::Val;
inline int64_t Area(const clsCharacter& unit, int32_t kind) { return unit.mGetAreaEffect(kind); }

int32_t RowType(const stcMagicDatRow* row);
int32_t RowElement(const stcMagicDatRow* row);
int32_t RowSelector(const stcMagicDatRow* row);
int32_t RowSkillId(const stcMagicDatRow* row);
int32_t RowKind(const stcMagicDatRow* row, int32_t slot);
int32_t RowValue(const stcMagicDatRow* row, int32_t slot);
bool RowHasKind(const stcMagicDatRow* row, int32_t kind);

// chainCount x 10 on the side the battle kind names, x 15 otherwise.
int64_t ChainBonus(const stcBattleAction& action, const clsCharacter& actor);
// (target level - actor level) / 10, held to 0..50.
int64_t LevelGap(const stcCharaRecord& ra, const stcCharaRecord& rt);
// The learned level byte of the first learned entry holding the skill id.
int64_t LearnedBonus(const stcCharaRecord& ra, uint16_t skillId);
// A percent factor held to 10..200.
inline int64_t HoldFactor(int64_t f) { return f < 10 ? 10 : (f > 200 ? 200 : f); }

// The hit chance after its floors and the target-side terms: the side and
// back floors, the area that halves it, the multi-target bonus, the
// opposed side's best value, the turn-start evasion and the class terms.
int64_t AdjustHitChance(const stcBattleAction& action, const clsCharacter& actor, const clsCharacter& target,
                        int64_t H, int64_t side);
// The element factor (before holding) of a damage result.
int64_t ElementFactor(const clsCharacter& actor, const clsCharacter& target, int32_t element);
// The target's guard stance; passive 615 keeps its guard counter.
void TakeGuardStance(clsCharacter& target);
// The target's SP on area effect 42, else its HP.
int64_t Pool(const clsCharacter& target);
// Leaves the target one point of the pool: the value, with the halved and
// lethal flags cleared and the leave-one flag set.
int64_t LeaveOne(stcBattleAction& action, int32_t s, int64_t pool);
// The protections of the target: invulnerable classes, the forecast's
// safe areas, passive 805 and passive 667.
int64_t Protections(const clsCharacter& target, int64_t R, bool estimate);
// A unit that falls only after a number of hits.
int64_t HitCounterRule(stcBattleAction& action, int32_t s, const clsCharacter& target, int64_t value);

}  // namespace battle_formula
