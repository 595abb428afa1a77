#pragma once
// The committee facility (task 41): the character last chosen in the roster
// selection pays points from its own total to give one of its committees
// one more seat; one expansion per visit. Main thread only.

#include <cstdint>

inline constexpr int32_t kCommitteeCostCount = 10;
// The cost of the next expansion by the committee's expansion count; counts
// past entry 9 take entry 9.
extern const uint32_t g_CommitteeExpansionCosts[kCommitteeCostCount];
uint32_t gCommitteeExpansionCost(int32_t expansions);

struct stcCommitteeScreen {
    uint8_t mBought;
    uint8_t mLimit;
    uint8_t mState;  // 0 set-up, 1 menu, 2 list, 3 confirm
    uint16_t mSlots[64];
    int16_t mCount;
    int16_t mExpandable[64];
    int16_t mChosen;
    int16_t mMenuCursor;
    int16_t mRow, mTop;
};
extern stcCommitteeScreen g_CommitteeScreen;

// The entry list of the chosen character's committees below 7 seats; the
// entry count.
int32_t gCommitteeSetup(stcCommitteeScreen* s);
void gCommitteeTask(int32_t firstCall);
