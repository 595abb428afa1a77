#pragma once
// The end phases of a battle that lead from the tally to where the game goes
// next: the after-battle talk question (1003), the floor result windows
// (1004, 1009), the route after the tally (1005), the question whether to go
// on over the floors (1010), the route choice of every fifth floor (1011),
// the name-entry resets (1030, 1400, with 1031 and 1401), the room's end
// script (1040) and the question whether to leave a floor with an item (75).
// The battle task calls the handler of the current phase once a frame.
// Every change of phase clears the phase stack unless it says push or pop.
// Main thread only.

#include <cstdint>

#include "game/rt560e/task/entry/battle_entry.h"

void gEndTalkChoicePhase();
void gFloorResultPhase();
void gEndRoutePhase();
void gEndWaitRewardPhase();
void gFloorContinuePhase();
void gFloorRouteChoicePhase();
void gEndNameResetPhase();
// The name-entry state that phase 1030 resets, without its phase change.
void gEndNameEntryReset();
void gEndNameResetFollowUp();   // 1031: sets 1005
void gEndScriptPhase();
void gLeaveNameResetPhase();
void gLeaveNameResetFollowUp(); // 1401: sets 1300
void gLeaveFloorConfirmPhase();
// The handlers of 1106, 1107, 1202 and 1203 do nothing.
void gEndEmptyPhase();

// The squad's end phases, which the battle task steps itself: a lost squad
// battle waits 120 frames and then for a button (10131, then 1301); the
// growth screen (10135, then 1003 on map 9405, else 10132), the stage
// message (10132), the wait for the popups (10133) and the hand-over to the
// script of the squad or of the dungeon list (10134, then 1002).
void gSquadLostStep();
// The squad's stage message: a blue two-line window centred at y 164 for 240
// frames, the stage from the current map id's hundreds and the next one.
void gSquadStageNotice();
void gSquadStageMessageStep();
void gSquadPopupWaitStep();
void gSquadHandOverStep();
void gSquadGrowthPhaseStep();

// The end flow's own state.
struct stcEndFlowState {
    int32_t mLeaveCursor;     // phase 75: 0 yes, 1 no
    int16_t mContinueCursor;  // phase 1010
    int16_t mRouteCursor;     // phase 1011
    int32_t mNameEntryStep, mNameEntryMode, mNameEntryDone;
};
extern stcEndFlowState g_EndFlow;
// Phase 1003's cursor: 1 at the start and after every answer.
extern int16_t g_EndTalkCursor;
// How the floor reward was reached: 0 continue chosen at 1010, 1 floor left
// normally, 2 floor left with an item (75).
extern int32_t g_RewardMode;

// The question texts are copied into 128 bytes; a longer text is cut at the
// last whole character that fits (reported), never past the buffer.
inline constexpr int32_t kEndQuestionCapacity = 128;
void gCopyEndQuestion(char (&out)[kEndQuestionCapacity], const char* text);
// The last floor of a random floor row's last-floor kind (0, 1, 2: 29, 59,
// 99); any other kind counts as 2, reported.
int32_t gLastFloorOfKind(int32_t kind);
