#pragma once
// The squad's grade and the story progress factor, as the battle rules ask
// for them.

#include <cstdint>

// The grade (0-3) of the squad that fights in squad mode. Stand-in until the
// squad object is built: every squad has grade 0.
int32_t gGetSquadGrade();

// The value times a factor of 0.04 to 0.9 chosen by the story progress
// flags, at least 1. Stand-in until the story progress factors are built:
// the value itself, at least 1.
int32_t gScaleByProgress(int32_t value);
