/*
 * Keeps one pause flag, which any nonzero byte sets and zero clears.
 */
#include "anm/tovanm.h"

namespace {
uint8_t g_Paused = 0;
}

void anmSetPaused(uint8_t paused) { g_Paused = paused; }
bool anmIsPaused() { return g_Paused != 0; }

void anmUpdateAll() {}

void anmDrawAll(float) {}

void anmInitShadow() {}
void anmUnloadAllFiles() {}
