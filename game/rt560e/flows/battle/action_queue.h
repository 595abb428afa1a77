#pragma once
// The player's orders of a turn wait as stcBattleAction records at the front
// of g_BattleActions (actionCount of g_BattleWork records in use, at most
// 96) until the turn's orders are carried out together. These are the small
// operations that the command phases, the field phase, the undo and the
// throw use to append to the queue, ask about it and take orders out again.
// A record's issuer key is its first actor, the unit that gave the order;
// its follow count says how many records behind it belong to the same
// order. Removals keep the queue packed. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

// The record at actionCount, for the caller to fill; null when 96 or more
// are queued (the caller then queues nothing).
stcBattleAction* gNextActionSlot();
// Counts the record gNextActionSlot gave as queued.
void gAppendActionSlot();

// Some queued record was issued by this unit index.
bool gIsUnitKeyQueued(int32_t key);
// The same for the unit's own index; false for null.
bool gIsUnitQueued(const clsCharacter* unit);
// For a carried unit, whether the unit at the bottom of its tower has an
// order; otherwise whether the unit itself has one.
bool gIsTowerQueued(int32_t unit);

// Take out the first queued record issued by the key, or whose first actor
// is the unit: the records behind it move down one place, the record that
// was last in use is cleared. False when none matched.
bool gRemoveActionByKey(int32_t key);
bool gRemoveActionByActor(int32_t unit);
// Takes out every order whose first actor is the unit together with its
// follow records; a follow count that reaches past the queue's end takes
// out only what is queued. The number of orders removed.
int32_t gRemoveActionsOfActor(int32_t unit);

// The unit at the battle work's cursorUnit while it is active, else null.
clsCharacter* gGetCursorUnitObject();
