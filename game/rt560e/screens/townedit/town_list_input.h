#pragma once
// The input the town editor's lists share: cursor keys with wrap-around,
// the pointer over a row, the wheel by a page, the scroll bar, and the key
// guide at the lower right. Main thread only.

#include <cstdint>

struct stcTownListShape {
    int32_t mLength;     // entries of the list
    int32_t mPage;       // rows shown at most (and the wheel's page)
    int32_t mRowY;       // y of the first row
    int32_t mRowHeight;  // pixels per row
    int32_t mRight;      // the rows span x 48 to here; the scroll bar starts here
    int32_t mBarY;       // the scroll bar's top
    int32_t mBarHeight;  // and height
};

// One frame of a list's input on its cursor row and first shown entry:
// true when a left click landed on a row. The scroll bar does nothing while
// every entry is shown.
bool gTownListInput(const stcTownListShape& shape, int16_t* cursor, int16_t* top);
// The key guide: its width in units of 24 pixels by text language, the
// row (from the top, the last at y 443) a left click landed on (-1 none),
// and its window with the rows' texts.
int32_t gTownGuideWidthUnits();
int32_t gTownGuideHit(int32_t rows);
void gTownDrawGuide(const uint32_t* texts, int32_t rows);
// The map cursor's movement stopped.
void gTownStopCursor();
