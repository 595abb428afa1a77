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
// The cursor cell's windows and the unit on it, as the selection and
// follow-up phases update them: the field HUD in the given mode.
void gUpdateCursorCellInfo(int32_t mode);
// The queued actions from actionPos on, eased toward (x, y); mode 0 lists
// the class icons of the player side's actions, mode 1 the running one and
// the next ones sliding in. Nothing while the queue is empty.
void gDrawActionQueueStrip(int32_t x, int32_t y, int32_t mode);
// The window that shows which of the units stacked on the cursor's cell is
// chosen (button 8 cycles them).
void gDrawStackChooser(int32_t x, int32_t y);

// The effect window of the cursor's cell at (48, y): the plain cell's effects
// on a random floor, else (for a cell with ground) its area's effects, else
// the single effect of an area-effect object under the cursor. The height
// drawn, 0 for none.
int32_t gDrawCellEffectInfo(int32_t y);
// The same with the help line of an area-effect object under the cursor (it
// then sets the cell-help flag and puts the window 40 lower); on a random
// floor the plain cell's list with its geo symbols. The height drawn.
int32_t gDrawCellEffectHelp(int32_t y);
// The crew skills of the pirate ship part under the cursor at (48, y); 1
// when a window was drawn.
int32_t gDrawCrewSkillWindow(int32_t y);
// The caption banner at the top: mode 2 formats text 60206 with the text,
// other modes show the text itself (at most 62 characters).
void gDrawActionCaption(const char* text, int32_t mode);
// One class icon of the strip in a framed panel (scale the icon's size);
// the icon row comes from the class's place in the icon sheet.
void gDrawClassIconFrame(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, float scale,
                         int32_t classId, int32_t style, int32_t variant);
// The texel row of a class's icon in the sheet: (offset + 45) x 80 / 96, 37.5
// for a class the table lacks.
float gClassIconRow(int32_t classId);

// The crew skill entries the crew arrival fills: six passive skill ids
// (mskill.dat) per crew slot, 0 none.
extern int16_t g_CrewSkillEntries[2][6];

// What the HUD draws through the PC layer's windows. Installed by the game's
// start-up (gInstallGameHooks); before that nothing is drawn.
struct stcFieldHudHooks {
    // The effect window of an effect record (a plain cell's or an area's),
    // 66 and 67 left out; its height, 0 for none (gDrawPlainCellEffects,
    // gDrawAreaEffectList).
    int32_t (*mDrawCellEffects)(int32_t x, int32_t y, int32_t cell);
    // A plain cell's effects with its geo symbols' (gDrawCellSymbolEffects);
    // the height drawn.
    int32_t (*mDrawCellSymbolEffects)(int32_t x, int32_t y, int32_t cell);
    // One effect's window (gDrawSingleAreaEffect): 68, 0 for a negative kind.
    int32_t (*mDrawSingleAreaEffect)(int32_t x, int32_t y, int32_t kind);
    // The button guide at the lower right (gDrawFieldHintWindow).
    void (*mDrawButtonGuide)(int32_t position, int32_t mode, int32_t unit);
    // The stand-height counter at the right edge (gDrawCornerCounter).
    void (*mDrawCornerCounter)(int32_t y, int32_t value);
    // The survival run's count window (gDrawSurvivalCounterWindow).
    void (*mDrawSurvivalCounter)(int32_t y);
    // The help bar at the top of the screen in the base colour.
    void (*mDrawTopHelpBar)(const char* text);
    // The committee icons of battle unit `unit` right of its summary.
    void (*mDrawCommitteeIcons)(int32_t x, int32_t y, int32_t unit);
    // The help text of a class (its char.dat row's charhelp.dat entry, first
    // line); null for none.
    const char* (*mClassHelpText)(int32_t classId);
};
const stcFieldHudHooks& gFieldHudHooks();
// Null puts the defaults back.
void gSetFieldHudHooks(const stcFieldHudHooks* hooks);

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
    uint8_t mCellHelp;             // a cell help line was shown this frame
    int32_t mHelpText;             // the help line's text id this frame, 0 none
    int32_t mHelpTop;              // the effect windows' top this frame
    int32_t mCaptionsDrawn;        // caption banners drawn
    float mArrivalHeight;          // stand height where the player's last walk ended
};
const stcFieldHudState& gFieldHudState();
void gResetFieldHud();
// After a decision that changes units without moving them (a link, a joint
// or a merge): the panel unit is taken afresh on the next frame, its move
// range rebuilt.
void gHudRefresh();
// The walk's arrival: the stand height of the cell where a unit of the
// controlled team stopped.
void gHudSetArrivalHeight(float height);
// The facing marker (animation 9010) shown over the hovered unit.
ChrAnmObj& gFacingMarker();
