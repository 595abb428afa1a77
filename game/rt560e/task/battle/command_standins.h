#pragma once
// The action queue helpers the command phases call, in the least form they
// need. Main thread only.

#include <cstdint>

struct stcBattleAction;

// ---- the action queue
// Stand-in until the action queue helpers are built: the record at the
// queue count (g_BattleWork.actionCount), null when 96 are queued; the
// count raised by one; a queued record whose first actor is the unit; the
// first such record taken out, the later ones moved down.
stcBattleAction* gGetFreeActionSlot();
void gAppendActionSlot();
bool gIsUnitActionQueued(int32_t unit);
bool gRemoveQueuedActionOf(int32_t unit);
