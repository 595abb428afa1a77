/*
 * Remembers whether animation tables are enabled; the update does nothing.
 */
#include "game/rt560e/system/loadanimetable/loadanimetable.h"

namespace {
int32_t g_Enabled = 0;
}

void gInitAnimeTables() { g_Enabled = 0; }
void gEnableAnimeTables(int32_t enabled) { g_Enabled = enabled; }
void gUpdateAnimeTables() {}
