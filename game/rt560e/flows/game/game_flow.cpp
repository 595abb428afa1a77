/*
 * Resets the battle work together with the area effects, and recalculates the base in a fixed
 * order: class unlocks, layout groups, then layout bonuses.
 */
#include "game/rt560e/flows/game/game_flow.h"

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"

void gIdleTask(int32_t) {}

void gResetGameFlowState() {
    gResetBattleWork();
    gClearAreaEffects();
}

void gRecalcBaseValues() {
    gUpdateClassUnlocks();
    gRemarkAllLayoutGroups(&g_GameWork.baseLayout);
    gRecalcLayoutBonuses(&g_GameWork.baseLayout);
}
