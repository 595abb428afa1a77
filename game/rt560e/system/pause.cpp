/*
 * Keeps pause and freeze as separate states: gIsGamePaused covers both, while gIsGameRunning
 * follows the pause alone.
 */
#include "game/rt560e/system/pause.h"

#include "game/wrap/tisk/utility/tov_utility_framework.h"

namespace {
int32_t g_Paused = 0;
int32_t g_Running = 1;
int32_t g_FreezeRequest = 0;
int32_t g_Frozen = 0;
}  // namespace

void gSetGamePaused(int32_t flag) {
    g_Paused = flag;
    // The flag must be 0 or 1: 2 would make the step -1.
    g_Running = 1 - flag;
    tovSet3DAnimationEnabled(static_cast<uint8_t>(1 - flag));
}

bool gIsGamePaused() { return g_Paused != 0 || g_Frozen != 0; }
int32_t gIsGameRunning() { return g_Running; }

void gRequestFrameFreeze(int32_t value) { g_FreezeRequest = value; }
void gLatchFrameFreeze() { g_Frozen = g_FreezeRequest; }
bool gIsFrameFrozen() { return g_Frozen != 0; }

void gRunDrawCallbacks() {}
void gClearDrawCallbacks() {}
