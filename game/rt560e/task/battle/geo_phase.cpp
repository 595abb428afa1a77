/*
 * Advances the geo panel chain, the block clearing and the respawn by one step per call, and
 * chooses the next battle phase once a step reports 1. Until then the phase stack is left alone,
 * so the same phase goes on.
 */
#include "game/rt560e/task/battle/geo_phase.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/geo_blocks.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/battle/field/geo_spread.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/task/battle/field_hud.h"

namespace {

// The end check after the units settled and the scripts ended.
void GeoStepsToEndCheck() {
    gSetBattlePhaseClear(BATTLE_PHASE_GAUGE_FILL);
    // The phase pushed last runs first: the units settle, the scripts end, and only then does the
    // gauge phase at the bottom get its turn.
    gPushBattlePhase(BATTLE_PHASE_WAIT_SCRIPT);
    gPushBattlePhase(BATTLE_PHASE_WAIT_UNITS);
}

}  // namespace

void gBattlePhaseGeoPanelChain() {
    if (gGeoPanelChainStep() == 1) GeoStepsToEndCheck();
}

void gBattlePhaseGeoBlockClear() {
    if (g_BattleWork.effectBusy > 0) return;
    if (gGeoBlockClearStep() == 1) {
        if (g_GeoChainCount != 0) {
            GeoStepsToEndCheck();
        } else {
            // With no chain counted there is nothing to check, so the phase below simply resumes
            // on fresh cell heights.
            gBuildCellHeightGrid(true);
            gPopBattlePhase();
        }
    }
    gUpdateCursorCellInfo(1);
}

void gBattlePhaseGeoRespawn() {
    gDrawActionQueueStrip(0, 0, 1);
    if (gGeoRespawnStep() == 1) {
        g_BattleWork.mBonusLevel = 1;
        gSetBattlePhaseClear(BATTLE_PHASE_GAUGE_FILL);
        gSetDirectionInputMode(1);
    }
}
