#pragma once
// The landing of one target position of a battle action: the result value
// moved into the target's HP or SP with everything that hangs on the change,
// and the position's effect entries written into the target's status slots.
// Both are steps of gApplyActionToTarget; main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

// The pool is SP when game flag 4086 is clear and area effect 42 lies under
// the target, else HP; the actor (may be null) gains or pays from the pool
// of the same choice. Carries out the drains, refunds, follow-up heal, the
// HP cost of the action (once per action), the last-moment saves, the
// capture and revive requests and the fall of a substitute in the target's
// place. `quiet` (the action preview) leaves out the marks and messages.
void gApplyDamageToStats(clsCharacter* actor, clsCharacter* target, stcBattleAction* action, int32_t position,
                         bool quiet);

// Writes entries 0-49 of the position into the target's status slots; the
// actor's record (may be null) limits the turns.
void gApplyActionStatusEffects(clsCharacter* actor, clsCharacter* target, const stcBattleAction* action,
                               int32_t position);

