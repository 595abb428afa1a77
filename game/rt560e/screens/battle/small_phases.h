#pragma once
// Small battle operations and phases: the ambush event of phases 1630 and
// 1631, the end of the queued actions (phase 40), the empty phase 80, the
// cell flash and two damage formulas. Main thread only.

#include <cstdint>

class clsCharacter;

// The first active, standing unit of team 1 with passive skill 887; -1 none.
int32_t gFindAmbushUnit();
// The start marker is present and an ambush unit exists.
bool gIsAmbushReady();

// Phase 1630: the ambush unit's plain attack on the deployed unit.
void gAmbushEventPhase();
// Phase 1631: waits for the attack to end.
void gAmbushWaitPhase();
// Phase 40: runs the queued actions, then the passive-802 blows.
void gEndOfActionsPhase();
// Phase 80: nothing.
void gIdlePhase80();

// Quad effect 197 over the ground at (x, z).
void gSpawnCellFlash(float x, float z);
// (a (c + 100) / 500 - b (d + 100) / 500) / 2, never below 0.
int64_t gCalcDamageDiff(int64_t a, int64_t b, int32_t c, int32_t d);
// A contest blow of the attacker's attack stat against the defender's
// fourth stat, with two rolls; never below 0.
int64_t gCalcContestDamage(const clsCharacter* attacker, const clsCharacter* defender);
// Sets the phase and empties the stack.
void gSetBattlePhaseClearTo(int32_t phase);
// The name-entry reset of phase 1030, then the phase.
void gEndNameResetTo(int32_t phase);
// 9999, 300 and 100.
void gGetGrowthLimits(int32_t* a, int32_t* b, int32_t* c);
