/*
 * Keeps one transfer state for all callers and answers 0 from the transfer step, so it ends at
 * once.
 */
#include "game/rt560e/task/basefield/hG_standins.h"

#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/task/basefield/base_field.h"

namespace {
stcAssemblyTransferState g_TransferStandIn = {{0, 0, -1, 0}, nullptr, -1, 0};
}  // namespace

stcAssemblyTransferState* gAssemblyTransferState() { return &g_TransferStandIn; }

int32_t gAssemblyTransferStep(bool, bool) { return 0; }
