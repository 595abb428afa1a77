#include "game/rt560e/task/battle/battle_standins.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/task/battle/battle.h"

void gSetupEventActionUnits(stcBattleAction*) {}

bool gIsPlayerCrew(int32_t side) { return gCheckGameFlag(3439) != 0 && side == 0; }


