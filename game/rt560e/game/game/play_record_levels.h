#pragma once
// The facility screens' play record of the highest level a player character
// reached: a 32-bit value in the game work's encyclopedia records (byte
// 2,240,664, offset 32 of the block). Main thread only.

#include <cstdint>

inline constexpr int32_t kHighestLevelRecordOffset = 32;

// When the level is above the recorded value, the record becomes
// min(level, 9999).
void gRecordHighestLevel(int32_t level);
int32_t gGetHighestLevelRecord();
