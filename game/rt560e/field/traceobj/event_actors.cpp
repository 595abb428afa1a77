/*
 * Holds two fixed arrays of figures and hands them out by set and index, with null for a bad one.
 */
#include "game/rt560e/field/traceobj/event_actors.h"

ChrAnmObj g_EventActors[kEventActorCount];
ChrAnmObj g_EventActors2[kEventActor2Count];

ChrAnmObj* gGetEventActor(int32_t set, int32_t index) {
    if (set == 0) return index >= 0 && index < kEventActorCount ? &g_EventActors[index] : nullptr;
    if (set == 1) return index >= 0 && index < kEventActor2Count ? &g_EventActors2[index] : nullptr;
    return nullptr;
}
