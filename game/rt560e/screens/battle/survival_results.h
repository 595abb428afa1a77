#pragma once
// The end of a survival-attack run (game flag 3433): the results are
// tallied (phase 1102, or 1104 with the ranking values reset), the summary
// screen waits for a button (1105), the run's bonus item grows one level per
// step (1110), and the mode's prize is stored before the run ends (1111).
// Main thread only.

#include <cstdint>

struct stcSurvivalResults {
    int32_t kind;  // 0 normally; 2 or -1 select the summary's ranking lines
    int32_t a, b, c, d;
    uint8_t newRecord;
    uint8_t milestone;
    uint8_t stored;
    uint8_t sentFlag;
    uint8_t firstFlag;
    int32_t points;
    int16_t levels;
    int32_t crewRaise;  // the crew's survival value raise of the last tally
};
extern stcSurvivalResults g_SurvivalResults;

// What the summary screen (phase 1105) writes in frame `frame`: its text
// lines, in drawing order, and whether the bottom help bar asks for
// message 40168.
struct stcSurvivalLine {
    int32_t x, y;
    int32_t colour[4];
    char text[128];
};
inline constexpr int32_t kSurvivalSummaryLines = 8;
struct stcSurvivalSummary {
    int32_t count;
    stcSurvivalLine lines[kSurvivalSummaryLines];
    bool helpBar;
};
void gLayoutSurvivalSummary(stcSurvivalSummary* out, int32_t frame);
// The bonus item's screen (phase 1110): its title and up to four lines of
// what the run earned (points, levels, the crew's survival raise).
void gLayoutBonusItemSummary(stcSurvivalSummary* out, int32_t frame);

// The run's results: the milestone (game flag 8609), the new record, the
// points paid, the crew's survival values raised.
void gSurvivalTallyResults();
void gSurvivalResultPhase();
void gSurvivalResultResetPhase();
void gSurvivalSummaryPhase();
void gBonusItemGrowthPhase();
void gBonusItemStorePhase();
