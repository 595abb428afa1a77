/*
 * Keeps the facility grade as one byte; unit transfer changes nothing.
 */
#include "game/rt560e/game/script/system/system_standins.h"

void gTransferUnit(clsCharacter*, clsCharacter*) {}

uint8_t g_FacilityGradeByte = 0;
void gSetFacilityGradeByte(int32_t grade) { g_FacilityGradeByte = static_cast<uint8_t>(grade); }
