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

// A hundreds-coded level: the hundreds kept, the last two digits scaled by
// the story progress (gScaleByProgress); for codes in the 800s whose last
// two digits exceed 50, 50 is taken off before the scaling and added back.
int32_t gAdjustLevelCodeByProgress(int32_t code);
// An enemy level adjusted by the extra chapters and modes (game flags 1380,
// 1300, 1400 and 8611). Stand-in until the extra-chapter modes are built:
// the level unchanged.
int32_t gAdjustEnemyLevel(int32_t classId, int32_t level);
