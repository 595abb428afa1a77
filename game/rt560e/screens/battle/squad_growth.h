#pragma once
// The squad growth screen after a won squad battle: the squad leader's
// status window and stats box while its bonus steps are given one by one,
// then the player's confirmation. Main thread only.

#include <cstdint>

struct stcSquad;

// The screen's state: frames between steps (30, 10 after decide), the
// countdown to the next step and the steps given.
struct stcSquadGrowth {
    int32_t interval = 30;
    int32_t countdown = 30;
    int32_t given = 0;
};
extern stcSquadGrowth g_SquadGrowth;

// One frame of the screen for `steps` steps. Each step draws a stat at
// random and raises the leader's bonus count of it (under the limits of the
// character growth: a count at 500 is not raised; a stat whose base bonus
// plus count is at 300 passes the step on); every step plays sound 23. The
// bonus counts are those of the roster character the leader was copied
// from (found by its unique id). True on the frame the player confirms
// after the last step; the state is then back at its start.
bool gSquadGrowthStep(stcSquad* squad, int32_t steps);

// The stats box line of a stat (0..7): 0, 1, 2, 3, 4, 7, 6, 5.
int32_t gGrowthStatLine(int32_t stat);

// The leader's stat reward of a won squad battle: one frame of the growth
// screen above with `boosts` boosts; 1 on the frame the player confirms
// after the last, else 0.
inline int32_t gSquadLeaderReward(stcSquad* squad, int32_t boosts) {
    return gSquadGrowthStep(squad, boosts) ? 1 : 0;
}
