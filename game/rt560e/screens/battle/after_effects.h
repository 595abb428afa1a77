#pragma once
// What the action queue runs after an action's execution: the two
// multi-attacker states (30 tower attack, 31 team attack), which compute
// every member's result and start the members' scripts; the after-action
// step of state 3, which updates the leader and the targets, spreads extra
// damage, announces level-ups and awards bonus gauge points; and the
// terrain step of state 4 on sinking-terrain maps, which moves sunk cells
// and hurts the units standing on them. Main thread only.

#include <cstdint>

struct stcBattleAction;

// State 30 and state 31; both end in state 3.
void gRunTowerAttack(int32_t side, stcBattleAction* action);
void gRunTeamAttack(int32_t side, stcBattleAction* action);
// State 3: nothing until the action's script is done and no active target
// moves vertically.
void gAfterAction(stcBattleAction* action);
// The knock-back of the action's skill: every target the action hit and
// that still stands is put down on the last cell of its push path (the
// gathering's, when it gathered this action), at the centre of the cell on
// its ground, its turn state 1 becoming 2 as for a pushed unit; a cell that
// another knocked target took already stops it one cell before. Run by the
// after-action updates, before the occupancy is rebuilt.
void gApplyKnockback(const stcBattleAction* action);
// State 4.
void gAfterEffectTerrain(stcBattleAction* action);

// The parts of state 3.
void gUpdateLeaderAfterAction(stcBattleAction* action);
void gApplyTargetAfterEffects(stcBattleAction* action);
void gApplyExtraDamage(stcBattleAction* action);
// The bonus gauge points of the action (also returned); added to the
// battle's waiting points unless the chain gives no bonus.
int32_t gAwardBonusPoints(stcBattleAction* action);
// Clears game flags 3601-3605, 3610, 3621 and 3611 to 3611 + join count.
void gClearTeamFlags(const stcBattleAction* action);

// The damage a unit takes from a terrain rise of `drop` levels: drop x
// max / 5, never lethal (held to current - 1, or 0 at 1 or less).
int64_t gTerrainRiseDamage(int32_t drop, int64_t max, int64_t current);

// The team-attack variant v of state 31 (before the short-version rule).
int32_t gChooseTeamVariant(int32_t members);
