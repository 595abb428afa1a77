#pragma once
// Arc motions, the animation high tables and the game flow's threshold value.
//
// Stand-in until the animation archives and arc motions are built: no arc
// motion runs and no table is loaded.

#include <cstdint>

// Steps the running arc motions (not while paused).
void gUpdateArcMotions();
// Releases the animation high tables.
void gReleaseAnmHiTables();
// The module value the game flow reads as a threshold.
void gSetFlowThreshold(int32_t value);
int32_t gGetFlowThreshold();
