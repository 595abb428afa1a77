#pragma once
// The field HUD: what lies under the map cursor while the player looks over
// the battle map. The unit there (its move range on the map, its reach
// while button 6 is held or it is picked, its facing marker), the cell's
// help line, the strip of queued actions and, where units stand stacked,
// the stack chooser. The field phase calls gDrawFieldHud every frame
// (mode 0, or 1 while the gauge fills), the move destination choice with
// mode 2. Main thread only.

#include <cstdint>

class ChrAnmObj;

// Modes 0 and 2 draw the summary and the stack chooser; modes 0 and 1 the
// gauge panel. 0 in mode 0 during the field phase; otherwise 0 when the
// stack chooser was drawn, 1 when a unit is under the cursor without it.
int32_t gDrawFieldHud(int32_t mode);
// The queued actions from actionPos on, eased toward (x, y); mode 0 lists
// the class icons of the player side's actions, mode 1 the running one and
// the next ones sliding in. Nothing while the queue is empty.
void gDrawActionQueueStrip(int32_t x, int32_t y, int32_t mode);
// The window that shows which of the units stacked on the cursor's cell is
// chosen (button 8 cycles them).
void gDrawStackChooser(int32_t x, int32_t y);

// What the HUD keeps between frames, for the battle's drawing and checks.
struct stcFieldHudState {
    int16_t mLastPanelUnit;        // -1 none
    float mLastPanelX, mLastPanelZ;
    int32_t mLastHoveredUnit;      // whose facing marker is on; -1 none
    int32_t mMarkerDirection;      // -1 none shown yet
    int32_t mStripX, mStripY;      // the strip's eased position
    int32_t mStripAlpha;
    int32_t mSlotStart[96];        // queue position a slot's animation began at, -1 none
    int32_t mSlideOffset[2];       // 95 and 30 at the start
    int32_t mRiseOffset[9];        // 100, 200, ... 900 at the start
    int32_t mStackChosen;          // the position in the cell's stack shown
    int32_t mMoveRangeBuilds;      // move ranges rebuilt for the panel unit
};
const stcFieldHudState& gFieldHudState();
void gResetFieldHud();
// The facing marker (animation 9010) shown over the hovered unit.
ChrAnmObj& gFacingMarker();
