/*
 * Draws nothing for AI types and returns one static green gradient.
 */
#include "game/rt560e/task/battle/end_standins.h"


void gDrawAiTypeIcon(int32_t, int32_t, int32_t) {}
const int32_t* gHpBarGradient(int32_t) {
    static const int32_t kGreen[8] = {32, 128, 32, 128, 16, 96, 16, 128};
    return kGreen;
}
