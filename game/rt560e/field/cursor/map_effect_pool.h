#pragma once
// The map effect pool: 128 flying objects of the battle and field maps (a
// value that springs from a unit, symbols that jump off a cell, markers that
// fly and land). The start routine takes the first free record, gives it a
// play object of the shared pool, its position and its turned velocity,
// and fires the 3D model effects that go with its type; the flying-object
// routines (gUpdateMapEffectObject, gResetMapEffectObject) move it and free
// it. Main thread only.

#include <cstdint>

#include "game/rt560e/field/cursor/actor_pool.h"

inline constexpr int32_t kMapEffectCount = 128;
inline constexpr int16_t kMapEffectKindCode = 2070;

extern stcMapEffectObject g_MapEffects[kMapEffectCount];

// Starts a map effect of `type` (10, 12, 20-24, 40-43) at (x, y, z) with the
// horizontal speeds turned by 180 degrees and the vertical speed; answers
// the record's index, or -1 when all 128 are in use or no play object is
// free. A type without a set-up answers the first free index and writes
// nothing.
int32_t gEffectSpawnMapEffect(int32_t ignored, int32_t type, int64_t value, float x, float y, float z, float speedX,
                              float speedY, float speedZ, uint8_t displayA, uint8_t displayB);
// Record n (no bound test).
stcMapEffectObject* gGetMapEffect(int32_t n);
int32_t gCountMapEffects();
int32_t gFindFreeMapEffect();
// Sound 205 after the delay for types 10 and 12; nothing for the others.
void gPlayMapEffectSe(int32_t type, int32_t delay);
// Every record reset (its play object given back).
void gResetMapEffects();
// The map effect type a removed special map object of class id shows.
int32_t gMapEffectTypeForClass(int32_t classId);
