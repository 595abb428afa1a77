#pragma once
// The effect slots of a skill: each magic.dat row carries five effect kinds
// (row bytes 312-316) with signed values (317-321). While the skill result
// formula evaluates one target, each slot in turn either changes the
// formula's attack or defence sum, writes an effect entry for the target
// into the battle action record (carried out later by the action
// application) or acts on the target at once. Main thread only.
//
// Random draws: the level-gap and chance draws use gRand(100) in real and
// estimate evaluations alike; each kind states its own order.

#include <cstdint>

#include "game/rt560e/records/database/database_tables.h"

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;

inline constexpr int32_t kSkillEffectSlots = 5;

// One evaluation's view of the slots: the record and the target's position
// in it, the acting and target units (each with a record), the skill row,
// the effect duration (3 + the actor's passive value 810), and the
// formula's attack and defence sums, which the slots change in place.
struct stcSkillEffectArgs {
    stcBattleAction* mAction;
    int32_t mPosition;
    clsCharacter* mActor;
    clsCharacter* mTarget;
    const stcMagicDatRow* mRow;
    int32_t mDuration;
    int64_t mAttackSum;
    int64_t mDefenceSum;
};

// Handles slot 0-4 of the row; nothing without a row, a record or both
// units. gApplySkillEffects handles the five slots in order.
void gApplySkillEffectSlot(stcSkillEffectArgs& args, int32_t slot);
void gApplySkillEffects(stcSkillEffectArgs& args);

// The effect kind and value of a slot (0 outside 0-4 or without a row).
int32_t gGetSkillEffectKind(const stcMagicDatRow* row, int32_t slot);
int32_t gGetSkillEffectValue(const stcMagicDatRow* row, int32_t slot);

