#pragma once
// The assembly vote after the hall's set-up (task 9): the frame of every
// state (camera follow, unit under the cursor, dispatch, the hall's update),
// the vote menu, the result display, the battle offer and the battle against
// the senators (request and return), the opening talks and the first special
// senator's speech; the votes and their tallies, bars, marks and approval
// gauge, and the bribe; the special senators' actions; the gift and steal
// screens. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/task/entry/assembly_entry.h"

struct stcAssemblySession;
struct stcWishDat;
struct stcBattleAction;
class clsCharacter;

// ---- The state machine
// One frame of the vote; firstCall 0 on the task's first frame.
void gAssemblySessionStep(stcAssemblySession* session, int32_t firstCall);
void gAssemblyVoteMenuStep(stcAssemblySession* session);
void gAssemblyVoteResultStep(stcAssemblySession* session);
void gAssemblyBattleOfferStep(stcAssemblySession* session);
// The per-frame hall update (while task 6 or 9 is the latest request): the
// backdrop, the floating cursor, every unit shown with its markers and (in
// the voting states) its HP gauge, the panels, the terrain.
void gUpdateAssemblyHall(stcAssemblySession* session);
// The draw range of the hall's units: 40 in the overview (camera distance
// word 1900), else by the camera's distance: 120 up to 1000, 80 up to 1300,
// 40 farther.
int32_t gAssemblyHallDrawRange();
// Every senator entry placed in the hall attended one more vote (at most
// 9999).
void gBumpSenatorSessionCounts(stcAssemblySession* session);
// The vote's end scripts (leave, give up): 26 under flag 3413; else flag 2361
// and script 200202 under flag 3415; else 16 under flag 3410 or 3414. False
// when no script started.
bool gStartAssemblyEndScript();
// A hall whose set-up failed (its proposer could not be placed; the set-up
// released it and gave the cost back) is left for the base as the leave row
// leaves it: the end script, or the base field itself when no end script
// starts; the vote stands idle (state 10000) until the task changes.
void gLeaveFailedAssemblyHall(stcAssemblySession* session);

// The bill effects' side of the vote, state 102 (the final result window)
// and state 1300 (notices, release and end), are in bill_effects.h.

// ---- Votes and tallies
// Quick vote (one voter a frame) chosen when the vote started.
extern uint8_t g_VoteQuick;
// 1 yes, 0 no.
int32_t gDecideVote(stcAssemblySession* session, const stcWishDat* bill, clsCharacter* voter);
// One frame of state 301.
void gCastNextVote(stcAssemblySession* session);
// A bar's value: 40 x weight / total rounded to nearest; 0 when the total is
// 0 or less; within 0..40.
int32_t gVoteBarValue(int32_t weight, int32_t total);
// The approval in fortieths of the cast weight (truncated); the bill passes
// at 20 or more, or when nothing was cast.
int32_t gVoteApproval(int32_t yesWeight, int32_t noWeight);
bool gVotePasses(int32_t yesWeight, int32_t noWeight);
// The approval gauge of states 301 and 302 (and state 110's still gauge).
void gUpdateApprovalGauge(stcAssemblySession* session);
// A voter's weight x 10 (its senator's weight, else its level band).
int32_t gVoterWeight10(const stcAssemblySession* session, const clsCharacter* unit);
// The voter's place in the order list, -1 when it is not listed.
int32_t gVoterPosition(const stcAssemblySession* session, int32_t unit);
// The unit stepped one cell back from its facing.
void gStepVoterBack(clsCharacter* unit);
// Colour reset, motion 105 (109 for a record that cannot take it), one turn
// step and its own standing animation.
void gSetVoterNoPose(clsCharacter* unit);

// What the screen shows of the vote (bars 0..40, the marks' animations, the
// approval gauge's eased value and its ease counter).
struct stcVoteScreen {
    int32_t mYesBar;
    int32_t mNoBar;
    int32_t mYesMark;
    int32_t mNoMark;
    int32_t mGauge;
    int32_t mLastCast;
    int32_t mEase;
};
extern stcVoteScreen g_VoteScreen;

// The running number the vote shows for the yes side: it counts from the
// previous value to the value over the steps.
struct stcRunningNumber {
    int64_t mValue;
    int64_t mPrevious;
    int32_t mSteps;
    int32_t mStep;
};
extern stcRunningNumber g_BattleRunningNumber;
void gSetRunningNumber(int64_t from, int64_t to, int32_t steps);

// ---- The bribe
// The price of item 2072 (0 without a row).
int64_t gBribePrice();
// The bribe row is offered: no bribe paid yet and item 2072 priced above 0.
bool gBribeOffered();
// The suggestion of the bribe row: for every voter in the order list that
// did not vote yes, is awake and has favour below 120, ((119 - favour) / 10
// + 1) x price; at most 9,999,999,999,999.
int64_t gBribeSuggestion(const stcAssemblySession* session);
// The success chance 1..99 of an amount.
int32_t gBribeChance(const stcAssemblySession* session, int64_t amount);
// Prepares the bribe screen (suggestion, amount, digit cursor) and enters
// state 120.
void gPrepareBribe(stcAssemblySession* session);
// One frame of state 120.
void gAssemblyBribeStep(stcAssemblySession* session);

// ---- Special senators
// The step from its first state for the special senator at `listPosition`.
void gResetSpecialSenatorStep(int32_t listPosition = 0);
// One frame of state 302; 1 on the frame the last special senator is done.
int32_t gSpecialSenatorStep(stcAssemblySession* session);
// The eight neighbour slots of a unit's seat (voters only, -1 none); the
// number of matches.
int32_t gFindSeatNeighbours(const stcAssemblySession* session, const clsCharacter* unit, int16_t slots[8]);
// The first char.dat row of a class id (null for 0 or none).
const uint8_t* gFindCharacterRowByClass(int32_t classId);
// A follower's followed class id (int16) in its character record's reserve.
inline constexpr size_t kRecordFollowedClassReserveByte = 500;
// The text of a kind-94 senator's topic into out.
void gTopicText(const stcAssemblySession* session, int32_t topic, char* out, int32_t size);
// The action record that drives the special senators' scripts.
stcBattleAction* gSpecialSenatorAction();
// The step's state and list position (for the state machine and tests).
int32_t gSpecialSenatorStepState();
int32_t gSpecialSenatorListPosition();

// ---- Gifts and steals
void gAssemblyGiftStep(stcAssemblySession* session);
void gAssemblyStealStep(stcAssemblySession* session);
// A gift's favour change v of item `itemId` (hue, kind) to the senator.
int32_t gGiftFavourChange(const clsCharacter* senator, int32_t itemId, int32_t hue, int32_t kind);
// A steal's chance in percent: row 0..9, the try t, habit 113.
int32_t gStealChance(int32_t row, int32_t tries, bool habit113);
// The bottom-left panel of a unit (a negative index draws the help bar).
void gDrawAssemblyUnitPanel(stcAssemblySession* session, int32_t unit);
// The favour label; its width (text width + 20).
int32_t gDrawFavourLabel(int32_t x, int32_t y, int32_t favour, int32_t textSet, int32_t style);
// The per-unit try counters of the steal screen (ten rows a unit).
int8_t* gStealTries(int32_t unit);
void gResetStealTries();
// The gift screen's item-info toggle and whether the last gift set the
// all-yes flag.
extern uint8_t g_GiftItemInfo;
extern uint8_t g_GiftSetAllYes;

// ---- Game-work counters the vote keeps (bytes of the game work's reserve)
// Welcome gifts (at most 9999), failed votes (below 30000 grows), battles
// against the senators (below 30000 grows), steal attempts used.
uint16_t gWelcomeGiftCount();
void gAddWelcomeGift();
int32_t gFailedVoteCount();
void gAddFailedVote();
uint16_t gSenatorBattleCount();
void gAddSenatorBattle();
int8_t gStealsUsed();
// A senator's defeats in the battle against the senators (at most 9999).
uint16_t gSenatorDefeatCount(int32_t senatorId);
// The battle's hook for a senator defeated on the assembly map: its mood
// (the entry's favour) loses 1 + gRand(5), not below -99, and its defeat
// count grows.
void gAssemblySenatorDefeated(clsCharacter* target);
