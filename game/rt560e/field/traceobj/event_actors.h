#pragma once
// The actors of event scenes: 96 figures (script actor ids 1000-1095) and a
// second set of 16 (ids 2000-2015). They live for the whole run; a scene
// places and activates them.

#include <cstdint>

#include "game/rt560e/field/traceobj/chranmobj.h"

inline constexpr int32_t kEventActorCount = 96;
inline constexpr int32_t kEventActor2Count = 16;

extern ChrAnmObj g_EventActors[kEventActorCount];
extern ChrAnmObj g_EventActors2[kEventActor2Count];

// Event actor i of set 0 (0-95) or set 1 (0-15); null outside.
ChrAnmObj* gGetEventActor(int32_t set, int32_t index);
