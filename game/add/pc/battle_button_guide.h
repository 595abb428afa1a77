#pragma once
// The battle button guide: the key legend at the lower right of the battle
// field, for the unit under the cursor (-1 none). Main thread only.

#include <cstdint>

// Position 1 puts the window's bottom at 477, 0 at 507, other positions at
// 517. Mode 1 is the one-row legend of the turn's end (unit index 0 or 1
// picks the text); mode 0 the field's legend.
void gDrawBattleButtonGuide(int32_t position, int32_t mode, int32_t unit);

// What the guide shows, for tests and the drawing alike: the window and its
// rows' text ids (0 ends the list), and whether row k is shaded.
struct stcButtonGuideLayout {
    bool mShown;
    int32_t mX, mY, mWidth, mHeight;
    int32_t mRows[8];
    bool mShaded[8];
    int32_t mRowCount;
    int32_t mLiftHint;  // text 10127 below the rows, 0 none
};
stcButtonGuideLayout gLayoutBattleButtonGuide(int32_t position, int32_t mode, int32_t unit);
