#pragma once
// The growth of the explored character when a visit to its random floors
// ends (map type 5): phase 1200 draws the order of the growth steps, phase
// 1201 shows them one by one (each raises one of the eight parameter bonuses
// by a point) and adds the floor set's passive skills after the last.
// Phases 1202 and 1203 do nothing. Main thread only.

#include <cstdint>

inline constexpr int32_t kGrowthStepCapacity = 64;

// The drawn steps: the stat (0..7) of each, the count per stat, the steps
// drawn (at most 64) and the steps done.
struct stcGrowthSteps {
    int32_t order[kGrowthStepCapacity];
    int32_t counts[8];
    int32_t total;
    int32_t step;
};
extern stcGrowthSteps g_GrowthSteps;

// What the growth screen writes in frame `frame`: the value lines (each a
// label and a right-aligned value) and the special-defeat panel's title and
// rows, in drawing order; `defeatPanel` when that panel shows.
struct stcGrowthLine {
    int32_t x, y;
    int32_t colour[4];
    bool alignRight;  // x is the right edge
    char text[64];
};
inline constexpr int32_t kGrowthScreenLines = 20;
struct stcGrowthScreen {
    int32_t count;
    stcGrowthLine lines[kGrowthScreenLines];
    bool defeatPanel;
};
void gLayoutGrowthScreen(stcGrowthScreen* out, int32_t frame);

// Phase 1200 (one frame).
void gGrowthStartPhase();
// Phase 1201, every frame.
void gGrowthStepPhase();
// Adds a step of the stat; dropped once 64 are drawn.
void gAddGrowthStep(int32_t stat);
