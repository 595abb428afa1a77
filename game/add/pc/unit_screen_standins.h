#pragma once
// What the unit screens call of the game rules' item rewards, which are not
// built yet. Stand-in until the game rules' item rewards (reward records,
// their roll, grant and notice) are built: no record is unlocked, no roll
// succeeds, nothing is granted or shown.

#include <cstdint>

// A random unlocked reward record of range 0 (ids 5301-5599) or range 1
// (other ids); -1 when there is none. Stand-in until the game rules' item
// rewards are built.
int32_t gPickUnlockedRecord(int32_t range);
// The roll of a kind-31 item: non-zero on success, with the range that may be
// used (0 either, 1, 2) and four grant values. Stand-in until the game rules'
// item rewards are built.
int32_t gRollItemReward(int32_t key, int32_t limit, int32_t* range, int32_t values[4]);
// Stand-in until the game rules' item rewards are built.
void gGrantReward(int32_t record, const int32_t values[4]);
// Stand-in until the game rules' item rewards are built.
void gShowRewardNotice(int32_t record);
