#include "game/rt560e/task/field/script_standins.h"

#include "game/rt560e/task/assembly/assembly.h"

namespace {
int32_t g_AssemblyProposerStandIn = -1;
}  // namespace

stcRandomFloorRecord g_RandomFloorRecord = {};

int32_t gAssemblyResult() { return gAssemblyResultA(); }
int32_t gAssemblyGetProposer() { return g_AssemblyProposerStandIn; }
void gSetAssemblyProposerStandIn(int32_t rosterIndex) { g_AssemblyProposerStandIn = rosterIndex; }

void gTownFindFreeSpot(float* x, float* z) {
    if (x != nullptr) *x = -1.0f;
    if (z != nullptr) *z = -1.0f;
}

int32_t gPickUnlockedRecord(int32_t) { return -1; }
int32_t gRollItemReward(int32_t, int32_t, int32_t* range, int32_t values[4]) {
    if (range != nullptr) *range = 0;
    if (values != nullptr) values[0] = values[1] = values[2] = values[3] = 0;
    return 0;
}
void gGrantReward(int32_t, const int32_t*) {}
void gShowRewardNotice(int32_t) {}
bool gRewardListHasRoom() { return true; }
