#include "game/rt560e/game/game/game_flow.h"

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"

int32_t gIsSquadModeOn() { return gCheckGameFlag(8611); }

void gOnShipPartRemoved(uint16_t partId) {
    const uint8_t* row = gFindShipPartRow(partId);
    if (row != nullptr) gPutGameFlag(Zant::Core::ReadU16(row + 612), 0);
}

stcFrameDisplayValues g_FrameDisplayValues;
int32_t g_ScreenStateWord = kScreenStateRest;

void gResetFrameDisplayValues() { g_FrameDisplayValues = stcFrameDisplayValues{}; }

void gResetScreenColourState() {
    gResetFrameDisplayValues();
    g_ScreenStateWord = kScreenStateRest;
}

void gIdleTask(int32_t) {}

void gResetGameFlowState() {
    gResetBattleWork();
    gClearAreaEffects();
}




namespace {
void NoModeAnmDat(int32_t, int32_t) {}
void (*g_ModeAnmDatLoader)(int32_t, int32_t) = NoModeAnmDat;
}  // namespace

void gRequestModeAnmDat(int32_t taskId, int32_t ignored) { g_ModeAnmDatLoader(taskId, ignored); }
void gSetModeAnmDatLoader(void (*loader)(int32_t, int32_t)) { g_ModeAnmDatLoader = loader != nullptr ? loader : NoModeAnmDat; }

int32_t g_FieldLockMask = 0;
int32_t g_RuntimeSwitch = 0;

int32_t gGetRuntimeSwitch() { return g_RuntimeSwitch; }

void gRecalcBaseValues() {
    gUpdateClassUnlocks();
    gRemarkAllLayoutGroups(&g_GameWork.baseLayout);
    gRecalcLayoutBonuses(&g_GameWork.baseLayout);
}
