/*
 * Answers 0 for any unit, null included, without reading it.
 */
#include "game/rt560e/task/battle/turn_standins.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/task/battle/battle.h"

int32_t gEndLinkedForm(clsCharacter*) { return 0; }
