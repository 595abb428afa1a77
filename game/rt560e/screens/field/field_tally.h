#pragma once
// What the walkable field shows when the player comes back to it: the
// result tally of a run with the run's item (field mode 20), the pending
// talks after a run or a story step (field mode 100), and the story unlock,
// new-class and new-character notices, shown as popups in groups of three.
// Main thread only.

#include <cstdint>

struct stcItemWork;

// The tally's own state: sub-step (0 start, 1 counting, 2 finish), the
// tick interval (10..90 frames) is the battle results' step delay.
struct stcFieldTally {
    uint8_t mSubStep;
    int16_t mCountdown;
};
extern stcFieldTally g_FieldTally;
// Where the tally put the run's item: 0 bag, 1 warehouse, 2 the spare
// record; -1 none.
extern int32_t g_FieldPendingResult;

// The sub-step and the countdown back to 0 (the field's set-up).
void gClearFieldTallyCounters();
// One frame of field mode 20; returns 0.
int32_t gFieldResultTally();
// The tick interval of P points: 300 / max(P, 1), held to 30..90.
int32_t gTallyInterval(int32_t points);
// The growth of the run's item on the last tick by the bonus-event counts:
// habit capacity and base stats. True when the capacity grew.
bool gGrowTallyItem(stcItemWork* item, int32_t b1, int32_t b2, int32_t b3);

// 1 while a pending talk was started or a talk runs, else 0.
int32_t gFieldPendingTalks();

// ---- notices
// The y of popup i of a group of n (1-3): 105/240/375, 150/285, 210.
int32_t gNoticeGroupY(int32_t i, int32_t n);
// The delay before the first group of a step that follows k popups.
int32_t gNoticeStartDelay(int32_t k);
bool gAreStoryGoalsMet();
int32_t gFieldUnlockNotices(int32_t ignored);
int32_t gFieldClassNotices(int32_t k);
int32_t gFieldNamePopups(int32_t k);
