#include "game/rt560e/task/field/script_standins.h"

#include "game/rt560e/task/assembly/assembly.h"

namespace {
int32_t g_AssemblyProposerStandIn = -1;
}  // namespace

stcRandomFloorRecord g_RandomFloorRecord = {};

int32_t gAssemblyResult() { return gAssemblyResultA(); }
int32_t gAssemblyGetProposer() { return g_AssemblyProposerStandIn; }
void gSetAssemblyProposerStandIn(int32_t rosterIndex) { g_AssemblyProposerStandIn = rosterIndex; }
