#include "game/rt560e/game/savedata/save_counts.h"

stcSaveCounts g_SaveCounts = {};

namespace {
void Raise(int32_t* count) {
    if (*count < kSaveCountCap) ++*count;
}
}  // namespace

void gCountSaveDefeat() {
    if (g_SaveCounts.mRecording == 1) Raise(&g_SaveCounts.mDefeats);
}

void gCountSaveSubdue() {
    if (g_SaveCounts.mRecording == 3) Raise(&g_SaveCounts.mSubdues);
}

void gCountSaveGiveUp() { Raise(&g_SaveCounts.mGiveUps); }

void gResetSaveCounts() {
    g_SaveCounts.mDefeats = 0;
    g_SaveCounts.mSubdues = 0;
    g_SaveCounts.mGiveUps = 0;
}
