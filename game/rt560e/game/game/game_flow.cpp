/*
 * Ties the game flow to the battle, base and animation code, mostly by calling their functions in
 * a set order. The base recalculation re-marks the layout groups before it works out their
 * bonuses.
 */
#include "game/rt560e/game/game/game_flow.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"

void gIdleTask(int32_t) {}

void gResetGameFlowState() {
    gResetBattleWork();
    gClearAreaEffects();
}

namespace {
void NoModeAnmDat(int32_t, int32_t) {}
// Never null: the setter swaps null for NoModeAnmDat, so a request needs no check.
void (*g_ModeAnmDatLoader)(int32_t, int32_t) = NoModeAnmDat;
}  // namespace

void gRequestModeAnmDat(int32_t taskId, int32_t ignored) { g_ModeAnmDatLoader(taskId, ignored); }
void gSetModeAnmDatLoader(void (*loader)(int32_t, int32_t)) { g_ModeAnmDatLoader = loader != nullptr ? loader : NoModeAnmDat; }

void gRecalcBaseValues() {
    gUpdateClassUnlocks();
    gRemarkAllLayoutGroups(&g_GameWork.baseLayout);
    gRecalcLayoutBonuses(&g_GameWork.baseLayout);
}
