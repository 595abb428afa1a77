#include "game/rt560e/game/battle/battle_entry_services.h"

#include <cstring>

#include "game/rt560e/game/battle/battle_state.h"

stcBattleTeam g_BattleTeams[kBattleTeamCount] = {};
stcBattleEffectValues g_BattleEffectValues = {};

void gClearPlannedAreaCells() {}

void gResetBattleRecord() {
    std::memset(g_SideTally, 0, sizeof g_SideTally);
    std::memset(g_SideLossCount, 0, sizeof g_SideLossCount);
}

void gResetBattleTeams() {
    for (stcBattleTeam& team : g_BattleTeams) team = {};
}
