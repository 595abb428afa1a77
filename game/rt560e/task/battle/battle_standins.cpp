#include "game/rt560e/task/battle/battle_standins.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/task/battle/battle.h"


void gUpdateCursorCellInfo(int32_t) {}
void gDrawPirateBattleHud(int32_t) {}

void gPartySnapshotChoiceStep() {}
void gDrawPartySnapshotChoice() {}
int32_t gRetryMenu() { return 1; }

bool gIsPlayerCrew(int32_t side) { return gCheckGameFlag(3439) != 0 && side == 0; }

void gSurvivalSetHudFlag(int32_t) {}
void gSurvivalDrawHud(int32_t, int32_t, int32_t, int32_t) {}
bool gSurvivalIsGoalUnit(int32_t) { return false; }
int32_t gSurvivalFloorBonus(int32_t, int32_t) { return 0; }
int32_t gSurvivalAnnounceCrew(int32_t) { return 0; }
void gSurvivalEnd() {}

void gOpenWeaponKindList() {}
bool gFloorMapIsEnlarged() { return false; }
void gFloorMapToggleZoom() {}
void gDrawFieldHintWindow(int32_t, int32_t) {}
