#pragma once
// The target area of a skill (battle phase 62): the player places the
// skill's attack area around the map cursor, may walk the acting unit while
// aiming (button 6 held), and commits the area as a battle action of the
// queue; the placement and revive skills hand the frame to their own
// handlers (task/battle/placement_skills.h). Heights are world y values that
// grow downward; a cell is 12 world units and its centre lies at
// 12 x cell + 6. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

struct stcTargetSelectState {
    int32_t mOriginX, mOriginZ;      // where the unit stood when the command prepared
    int32_t mMoveLock;               // frames left of a one-cell step
    int32_t mMoveActive;             // moved while aiming, not settled yet
    int16_t mStartCellX, mStartCellZ;
    int32_t mScriptWait;
    int32_t mCursorReturn;
    int16_t mCursorReturnFrames;
    int32_t mRepeatCount;            // direction repeat counter
    int32_t mReviveRow, mReviveTop;
    int8_t mReviveState;
    int8_t mRevivePage;
    int32_t mSummonX, mSummonZ;
    int32_t mSummonKind;             // 0, 1 or 2, read by phase 2000
    uint8_t mRememberedPoint;        // the cursor stored its point this selection
};
extern stcTargetSelectState g_TargetSelect;

// Handler of phase 62, and its frame (the result is not used).
void gBattlePhaseTargetArea();
// The cell under the pointer nearest the eye among the cells within 14
// columns and rows of (cx, cz), inside width x height and with centres below
// 966; false when the pointer is over none.
bool gPointerCellNear(int32_t cx, int32_t cz, int32_t width, int32_t height, int32_t* outX, int32_t* outZ);
int32_t gSelectTargetArea();
// The area handler of ordinary skills: commits into the action queue.
void gSelectSkillArea(int32_t moveValue, bool cannotStay, bool outOfRange);

// Before a command menu pushes a target phase: clears the skill list's
// carried cursor and the move-while-aiming state, builds the unit's move
// range and keeps its position as the origin.
void gPrepareTargetMove(clsCharacter& unit);
// The unit can still move now and its character may move.
bool gCanMoveWhileTargeting(const clsCharacter& unit);
bool gIsCellOnMap(int32_t cx, int32_t cz);
// After the acting unit changed cell: owner record, units refreshed, magic
// learned in battle and from allies.
void gRefreshAfterTargetMove(clsCharacter& unit);

// The range rule: shape 0 every cell within the Manhattan distance (the
// user's own cell included), shape 1 only the four lines through the user
// (its own cell excluded).
bool gIsCellInRange(int32_t ux, int32_t uz, int32_t x, int32_t z, int32_t range, int32_t shape);
// Marks every cell with ground within the range of the unit's cell for the
// range display (the battle menus' range marking).
void gMarkRangeCells(const clsCharacter& unit, int32_t distance, int32_t shape);
// The attack area of the selection placed at the cell on the map's overlay
// (marker kind by cell kind, cells with ground only), replacing the cells
// the last call marked; and the range display and the area cleared, when
// the selection ends.
void gMarkTargetArea(int32_t areaId, int32_t facing, int32_t cx, int32_t cz);
void gClearTargetMarks();
// The cell of a world coordinate: truncated / 12, one lower when negative.
int32_t gWorldToCell(float v);

// One frame of a held direction: true on the frames a step is made (the
// first, 19 frames later, then every 5); no direction resets the counter.
bool gStepDirectionRepeat(int32_t& counter, bool held);

// The HP and SP amounts a walk over the route costs the unit (effect 57 per
// step and count, 5 % of the maximum; effect 37 heals; effect 42 on the unit
// takes SP), held so that HP and SP stay between 1 and their maxima.
void gTrialRouteDamage(const clsCharacter& unit, const int16_t* xs, const int16_t* zs, int32_t steps,
                       int64_t* hpDamage, int64_t* spDamage);
// Gives back the damage of the unit's last trial move (both totals 0).
void gUndoTrialDamage(clsCharacter& unit);

// The message a refused area shows (0 none), in the order of priority.
struct stcAreaCheck {
    int32_t mShielded, mOutOfReach, mLandingBlocked, mExcluded, mBlocked;
    int32_t mTargets;
    bool mKind3BeyondLimits, mKind2BeyondLimits, mOutOfRange;
};
uint32_t gTargetAreaMessage(const stcAreaCheck& check);

// What the target area showed this frame, for its preview windows.
struct stcSkillPreviewShown {
    bool mMessage = false;      // a help-bar message
    bool mWarning = false;      // the friendly-fire warning
    int32_t mMoveValue = 0;     // not 0 while moving while aiming
    int32_t mPreviewKind = 0;   // byte 327 of the skill's row
    int32_t mSkillId = 0;
    int32_t mEffectCells = 0;
};
// The windows under the target area (40 lower below a message or the
// warning). Moving while aiming: the cursor cell's information bar, the
// pending-actions panel and the height counter (40 lower when the bar was
// drawn). Otherwise, with no message: the preview unit's summary with its
// committee icons and, for a preview kind up to 3, the skill preview at
// (48, 27); with only the warning and a preview kind outside 4..6, the
// preview at (48, 67); then the pending-actions panel (206 to the right for
// such a kind and no message) and the height counter.
void gDrawSkillPreviewWindows(const clsCharacter& u, const stcBattleAction& preview, const stcSkillPreviewShown& shown);

// Commits the action for the acting unit: the record filled in the queue
// with the repeat copies (each only while the queue holds fewer than 96);
// the number of records written (0 when the queue was full).
int32_t gQueueActionWithRepeats(const stcBattleAction& action, int32_t repeats);
