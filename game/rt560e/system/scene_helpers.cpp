/*
 * Stores the frame-skip permission, refused until set; creating the mutex does nothing.
 */
#include "game/rt560e/system/scene_helpers.h"

namespace {
int32_t g_FrameSkipAllowed = 0;
}

int32_t gIsFrameSkipAllowed() { return g_FrameSkipAllowed; }
void gSetFrameSkipAllowed(int32_t value) { g_FrameSkipAllowed = value; }

void gCreateBootMutex() {}
