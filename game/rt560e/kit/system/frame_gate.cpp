/*
 * Opens after n calls counted in one shared counter, so mixed callers advance and reset each
 * other's wait.
 */
#include "game/rt560e/kit/system/frame_gate.h"

namespace {
int32_t g_FrameGateCounter = 0;
}  // namespace

bool gFrameGate(int32_t n) {
    if (g_FrameGateCounter < n) {
        ++g_FrameGateCounter;
        return false;
    }
    g_FrameGateCounter = 0;
    return true;
}

void gResetFrameGate() { g_FrameGateCounter = 0; }
