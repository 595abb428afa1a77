#pragma once
// The small window in the top right corner at the start of each player turn
// on special floors: floor, explored item, turns left, unit counts. Phase
// 10003 shows it while the turn banner plays; the battle menu shows it above
// its entries. Main thread only.

#include <cstdint>

inline constexpr int32_t kTurnStatusRows = 4;
inline constexpr int32_t kTurnStatusText = 64;

// The first window's rows as laid out: the number of rows it uses (0 none),
// its width and height, each row's text (empty: left empty) and whether a
// second window with the floor event shows, with its two lines.
struct stcTurnStatusLayout {
    int32_t mRows;
    int32_t mWidth, mHeight;
    char mText[kTurnStatusRows][kTurnStatusText];
    bool mEventWindow;
    int32_t mEventWidth;
    char mEventText[2][kTurnStatusText];
};

// Lays out what gDrawTurnStatus draws, with widths from `textWidth`
// (pixels of a text at scale 1).
void gLayoutTurnStatus(stcTurnStatusLayout* out, int32_t (*textWidth)(const char* text));
void gLayoutTurnStatusAlt(stcTurnStatusLayout* out, int32_t (*textWidth)(const char* text));

// Draws the window; the number of text rows it used (0 when nothing).
int32_t gDrawTurnStatus();
// The window of ship floors (game flag 3430).
void gDrawTurnStatusAlt();

// Phase 10003: the window while the turn banner plays, then the crew join
// test or the field.
// True while a popup holds the battle task's follow-ups.
bool gTurnStartPhase();
