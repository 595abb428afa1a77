#include "game/rt560e/task/battle/battle_standins.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/task/battle/battle.h"

void gSetupEventActionUnits(stcBattleAction*) {
    // The placement list takes the own crew's coordinate rows.
    gFillUnitPlacementList(gGetSelectedCrew());
}

bool gIsPlayerCrew(int32_t side) { return gCheckGameFlag(3439) != 0 && side == 0; }


