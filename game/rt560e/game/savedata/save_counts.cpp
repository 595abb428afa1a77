/*
 * Keeps one zero-initialised counter that stops rising at its cap.
 */
#include "game/rt560e/game/savedata/save_counts.h"

stcSaveCounts g_SaveCounts = {};

void gCountSaveGiveUp() {
    if (g_SaveCounts.mGiveUps < kSaveCountCap) ++g_SaveCounts.mGiveUps;
}
