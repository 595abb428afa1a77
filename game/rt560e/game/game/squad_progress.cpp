/*
 * Splits a level code into its hundreds and a remainder passed through gScaleByProgress, whose
 * floor of 1 turns 800 into 801; 860 stays 860.
 */
#include "game/rt560e/game/game/squad_progress.h"

int32_t gGetSquadGrade() { return 0; }

int32_t gScaleByProgress(int32_t value) { return value < 1 ? 1 : value; }

int32_t gAdjustLevelCodeByProgress(int32_t code) {
    const int32_t hundreds = code / 100 * 100;
    int32_t last = code % 100;
    const int32_t extra = hundreds == 800 && last > 50 ? 50 : 0;
    last = gScaleByProgress(last - extra) + extra;
    return hundreds + last;
}

int32_t gAdjustEnemyLevel(int32_t, int32_t level) { return level; }
