/*
 * Bounds-checked lookups in two zero-filled character-floor tables, where an index out of range
 * reads as 0, plus two capped visit counters raised directly in the saved battle block.
 */
#include "game/rt560e/task/battle/exit_standins.h"

#include "game/rt560e/game/character/item_work.h"

int32_t g_CharaFloorExtraSteps[8] = {};
int32_t g_CharaFloorPassiveIds[32] = {};

namespace {

constexpr int32_t kRecordCap = 999999999;

void CountUp(int32_t& record) {
    // Testing before the increment makes the counter stop at the cap.
    if (record < kRecordCap) ++record;
}

}  // namespace

int32_t gCharaFloorExtraSteps(int32_t stat) { return stat >= 0 && stat < 8 ? g_CharaFloorExtraSteps[stat] : 0; }
int32_t gCharaFloorPassiveId(int32_t i) { return i >= 0 && i < 32 ? g_CharaFloorPassiveIds[i] : 0; }

void gCountBaseVisitKind2() { CountUp(gBaseVisitCounts().baseVisits2); }
void gCountBaseVisitKind5() { CountUp(gBaseVisitCounts().baseVisits5); }

uint8_t g_EventAreaByte = 0;


