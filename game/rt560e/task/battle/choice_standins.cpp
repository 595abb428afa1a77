#include "game/rt560e/task/battle/choice_standins.h"

#include "game/rt560e/game/character/item_work.h"

int32_t gUnitAttackCount(const clsCharacter&, int32_t) { return 1; }
void gHudRefresh() {}
void gCountSpecialModeLink() {}
