#pragma once
// Phase 50, the roster characters still waiting at the base panel: a list of
// six rows by member group, sortable, from which the chosen character comes
// out onto the base panel as a new unit and takes its command menu. Input
// and drawing each frame. Main thread only.

#include <cstdint>

inline constexpr int32_t kBaseListRows = 6;

void gBaseListPhase();

// Whether member group g (0-2) holds a roster character not on the map.
bool gBaseGroupHasWaiting(int32_t group);
