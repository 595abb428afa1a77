#pragma once
// The action queue: plays the queued battle actions of g_BattleActions one
// after the other, one step a frame. Each record walks through its queue
// state: the start checks with the chain counter and the guard scripts, the
// scripts of held cells, the execution (action_execute.h), the wait for its
// action script, the after-effects (after_effects.h), the scripts of linked
// units and the hand-over to the next record. The chain panel is drawn in
// the lower left while actions run. Script 12000003 closes the queue.
//
// The queue's own statics keep their values between battles; only their
// named callers reset them. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

// The spread-damage list: one entry per unit (a unit's shares summed), room
// for every battle unit.
inline constexpr int32_t kSpreadListCapacity = 162;
struct stcSpreadList {
    int32_t mUnits[kSpreadListCapacity];
    int64_t mAmounts[kSpreadListCapacity];
    int32_t mCount;
};

// The chain display total: the value shown moves from start to target over
// the total frames.
struct stcChainDisplayTotal {
    int64_t mStart, mTarget;
    int32_t mFramesLeft, mFramesTotal;
};

struct stcActionQueueStatics {
    // Resume indices of the linked-unit scan (state 6) and the held-cell
    // scans (states 7 and 8); 0 between uses.
    int16_t mLinkResume, mHeldResume, mHeldEndResume;
    // The next step must be the after-effects (state 4).
    int32_t mAfterEffectRequest;
    stcSpreadList mSpread;
    stcChainDisplayTotal mChainTotal;
    // Frames before the tower or team attack computes its members, and the
    // team attack's base script number (0 none).
    int32_t mTeamTimer;
    int32_t mTeamBaseScript;
};
extern stcActionQueueStatics g_ActionQueue;

// What the queue shows through the PC layer: a notice row of a counter or
// assist banner (kind 27), and a message line over the action. Installed by
// the game's start-up (gInstallGameHooks).
struct stcActionQueueHooks {
    void (*mNoticeRow)(const char* text, int32_t kind);
    void (*mActionBanner)(const char* text);
};
const stcActionQueueHooks& gActionQueueHooks();
// Null puts the defaults back (nothing shown).
void gSetActionQueueHooks(const stcActionQueueHooks* hooks);

// Once a frame while actions play: side 0 for the player's, 1 for the
// computer teams'. 1 on the frame that finished the queue, else 0.
int32_t gRunActionQueue(int32_t side);
// Phase 300: runs the queue for the side; phase 0 when it reports 1.
void gBattlePhaseActions(int32_t side);
// The first record of g_BattleActions while the queue position is not 0,
// else null.
stcBattleAction* gGetCurrentActionRecord();

// The steps of the queue, each as the queue runs it.
int32_t gChooseAfterStep(stcBattleAction* action);
// Picks target 0 of a plain attack among the units on its target cell;
// false when none is in reach (the caller gives the action up).
bool gRetargetPlainAttack(stcBattleAction* action);
// Starts script 300 for the first unit that steps in for a target; true
// when one started.
bool gStartGuardScript(stcBattleAction* action);
// The queue position moves on; the actor may get its action back.
void gGiveUpAction(stcBattleAction* action);

// The spread-damage list: emptied at each execution start; a share is
// summed into its unit's entry.
void gClearSpreadList();
void gAddSpreadShare(int32_t unit, int64_t amount);

// Set by the script command that shows results in portions.
void gSetChainDisplayTotal(int64_t start, int64_t target, int32_t frames);
void gResetChainDisplayTotal();

// The height windows of counter-attacks and re-targeting: whether a height
// difference (target's standing height - attacker's) lies in the window of
// the range index; an index above 11 uses window 11.
bool gHeightWindowAllows(int32_t rangeIndex, bool bow, int32_t difference);

// The HUD flash and the unit highlights after an action started.
void gRefreshActionHighlights(const stcBattleAction* action);

// Shared unit tests of the queue, the execution and the after-effects.
// Every present unit keeps where it stands as its rest position, its facing
// normalised to -179..180.
void gSettleUnitPositions();
bool gIsUnitDefeated(const clsCharacter& unit);
bool gIsUnitHeld(const clsCharacter& unit);
bool gIsObjectBattleUnit(const clsCharacter& unit);
bool gIsClass5000Unit(const clsCharacter& unit);
bool gIsFamily370or523(const clsCharacter& unit);
int32_t gUnitPassive(const clsCharacter& unit, int32_t id);
int32_t gUnitWeaponKind(const clsCharacter& unit);
int32_t gUnitSideByte(const clsCharacter& unit);
