#include "game/rt560e/task/battle/end_standins.h"


namespace {
int32_t g_SquadResultValue = 0;
}  // namespace

void gDrawAiTypeIcon(int32_t, int32_t, int32_t) {}
const int32_t* gHpBarGradient(int32_t) {
    static const int32_t kGreen[8] = {32, 128, 32, 128, 16, 96, 16, 128};
    return kGreen;
}

void gSquadSetResultValue(int32_t value) { g_SquadResultValue = value; }
int32_t gSquadResultValue() { return g_SquadResultValue; }
