/*
 * Keeps the flow threshold as a stored value; the two update functions do nothing.
 */
#include "game/rt560e/system/arc_motion.h"

namespace {
int32_t g_FlowThreshold = 0;
}

void gUpdateArcMotions() {}
void gReleaseAnmHiTables() {}
void gSetFlowThreshold(int32_t value) { g_FlowThreshold = value; }
int32_t gGetFlowThreshold() { return g_FlowThreshold; }
