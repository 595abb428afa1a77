/*
 * Counts base visits of kinds 2 and 5 in the shared visit record; each count stops at 999,999,999
 * instead of overflowing.
 */
#include "game/rt560e/screens/battle/exit_standins.h"

#include "game/rt560e/records/character/item_work.h"

namespace {

constexpr int32_t kRecordCap = 999999999;

void CountUp(int32_t& record) {
    if (record < kRecordCap) ++record;
}

}  // namespace

void gCountBaseVisitKind2() { CountUp(gBaseVisitCounts().baseVisits2); }
void gCountBaseVisitKind5() { CountUp(gBaseVisitCounts().baseVisits5); }

uint8_t g_EventAreaByte = 0;


