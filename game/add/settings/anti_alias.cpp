/*
 * Holds the switch in one file-private byte, 0 until first set.
 */
#include "game/add/settings/anti_alias.h"

namespace {
uint8_t g_AntiAlias = 0;
}

void gSetAntiAlias(uint8_t on) { g_AntiAlias = on; }

uint8_t gGetAntiAlias() { return g_AntiAlias; }
