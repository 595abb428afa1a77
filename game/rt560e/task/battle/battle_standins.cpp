#include "game/rt560e/task/battle/battle_standins.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/task/battle/battle.h"

uint8_t g_PirateKindByte = 0;

namespace {

constexpr int32_t kPlainCrewBgm = 13;

}  // namespace

void gUpdateCursorCellInfo(int32_t) {}
bool gIsPirateHudOn() { return false; }
void gDrawPirateBattleHud(int32_t) {}

int32_t gRetryMenu() { return 1; }

clsPirate* gGetPirateCrew(int32_t) { return nullptr; }
bool gIsPlayerCrew(int32_t side) { return gCheckGameFlag(3439) != 0 && side == 0; }
int32_t gGetCrewBgm(const clsPirate*) { return kPlainCrewBgm; }
void gResetPirateBattle() {}


void gDrawFieldHintWindow(int32_t, int32_t) {}
