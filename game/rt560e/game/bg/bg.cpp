#include "game/rt560e/game/bg/bg.h"

namespace {
bool g_Loading = false;
}

bool gBgIsLoading() { return g_Loading; }
void gBgSetLoading(bool loading) { g_Loading = loading; }
void gBgSwapLayers() {}
