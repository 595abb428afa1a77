#pragma once
// The growth of the explored character when a visit to its random floors
// ends (map type 5): phase 1200 draws the order of the growth steps, phase
// 1201 shows them one by one (each raises one of the eight parameter bonuses
// by a point) and adds the floor set's passive skills after the last.
// Phases 1202 and 1203 do nothing. Main thread only.

#include <cstdint>

struct stcCharaRecord;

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
// Appends a line to a growth screen (nothing once it is full).
void gAddGrowthLine(stcGrowthScreen* out, int32_t x, int32_t y, const int32_t colour[4], bool alignRight,
                    const char* text);
// The special-defeat panel: its title (message 10299) and, from y 83 and
// 28 apart, a row for each kind whose count is not 0, in the given order.
struct stcDefeatRow {
    int32_t count;
    const int32_t* colour;
    uint32_t text;
};
void gLayoutDefeatPanel(stcGrowthScreen* out, const stcDefeatRow* rows, int32_t n);
// The panel's pulsing value p of frame f: |f mod 30 - 15| x 3 + 16.
int32_t gDefeatPulse(int32_t frame);
// The growth screens' large panel by text language at (48, panelY), its
// separator lines from separatorY, 29 apart, and the scaled title centred
// in it; then the screen's lines (and the special-defeat frame).
void gDrawGrowthPanel(int32_t panelY, int32_t separatorY, int32_t separators, uint32_t title, int32_t titleY);
void gDrawGrowthScreen(const stcGrowthScreen& screen);

// Phase 1200 (one frame).
void gGrowthStartPhase();
// Phase 1201, every frame.
void gGrowthStepPhase();
// Adds a step of the stat; dropped once 64 are drawn.
void gAddGrowthStep(int32_t stat);

// The record's three rows of eight 16-bit parameter values a growth step
// reads and raises: the shown values (the aptitudes), the base bonuses (the
// base aptitudes) and the bonus counts (the aptitude bonuses), which the
// character's recalculation adds into the shown values.
inline constexpr int32_t kGrowthShownRow = 0;
inline constexpr int32_t kGrowthBaseRow = 8;
inline constexpr int32_t kGrowthCountRow = 16;
int32_t gGrowthShown(const stcCharaRecord& record, int32_t stat);
int32_t gGrowthBase(const stcCharaRecord& record, int32_t stat);
int32_t gGrowthCount(const stcCharaRecord& record, int32_t stat);

// The limits of a growth step: a stat's bonus count stays below 500 and a
// step goes to a stat whose base bonus plus count is below 300.
inline constexpr int32_t kGrowthCountCap = 500;
inline constexpr int32_t kGrowthSumCap = 300;
// The stat of the record that takes a step drawn for stat s: s itself while
// below the sum cap, else the next below it in cyclic order (7 wraps to 0),
// else s when all eight are at the cap.
int32_t gGrowthTarget(const stcCharaRecord& record, int32_t s);
// One step drawn for stat s: nothing when the bonus count of s is at the
// cap; else the target's bonus count rises by one and the record is
// recalculated. The stat raised, or -1.
int32_t gGiveGrowthStep(stcCharaRecord* record, int32_t s);
// A growth screen's confirmation: decide, cancel, a left or a right press.
bool gGrowthConfirmPressed();
