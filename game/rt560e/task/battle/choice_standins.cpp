/*
 * Gives gHudRefresh an empty body, so calling it changes no state.
 */
#include "game/rt560e/task/battle/choice_standins.h"

#include "game/rt560e/game/character/item_work.h"

void gHudRefresh() {}
