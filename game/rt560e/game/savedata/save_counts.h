#pragma once
// The play record of given-up battles.
//
// Stand-in until the play records are built: the count is a plain value here.

#include <cstdint>

inline constexpr int32_t kSaveCountCap = 999999999;

struct stcSaveCounts {
    int32_t mGiveUps;
};
extern stcSaveCounts g_SaveCounts;

// One more given-up battle in the play records, at most 999,999,999.
void gCountSaveGiveUp();
