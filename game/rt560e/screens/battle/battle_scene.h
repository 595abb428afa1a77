#pragma once
// The battle scene's per-frame update, the last step of every frame of the
// battle task: the cell-marker switch, the cursor's height, every unit with
// its HUD, the flying objects, the settle time of the geo panel effects and
// the two tests that end a battle (the defeat route and the victory and
// floor-event steps). Also the score window of phase 1050. Main thread
// only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

// The score window's result (filled by the pirate battle): a count, the won
// flag, the item won and its result kind (0, 1 or 2).
struct stcScoreResult {
    int32_t mCount;
    int32_t mWon;
    stcItemWork mItem;
    int16_t mKind;
};
extern stcScoreResult g_ScoreResult;
// When set the score window is not shown.
extern int32_t g_ScoreSkip;
// Counts down the clean-up of phase 1051 (the battle task's).
extern int32_t g_BattleEndTimer;
// Set when a lost online battle offers its retry.
extern int32_t g_OnlineRetry;

void gUpdateBattleScene();
// The two unit HUD alphas of the phase: in phases 40 and 200 15 at camera
// distance word 1900, else 60 up to view distance 1000.0, else 20, and 0;
// otherwise 40 and 30, 120 and 80, 80 and 10.
void gGetUnitHudAlphas(int32_t phase, int32_t distanceWord, float viewDistance, int32_t* first, int32_t* second);
// Sets the phase of the route out of a lost battle.
void gBeginDefeatRoute();
// Handler of phase 1050.
void gScoreResultPhase();
// Whether the cell-marker overlay is switched on (button 5 on the field).
bool gIsMarkerOverlayOn();
