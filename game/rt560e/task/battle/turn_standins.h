#pragma once
// What the turn flow, the turn change and the battle menu call of battle
// work being built beside them: the action queue and the bonus gauge's
// fill. Each is the least the callers need; the work's own
// code replaces it. Main thread only.

#include <cstdint>

// ---- action queue
// One frame of the queued actions for a side (0 the player's, 1 the
// computer teams'); 1 on the frame the queue finished.
// Stand-in until the action queue is built: the queued records are dropped
// (count and position 0) and the queue reports finished once
// g_StandInQueueFrames frames have passed since it was last finished (0: on
// the first call).
int32_t gRunActionQueue(int32_t side);
extern int32_t g_StandInQueueFrames;

// ---- bonus gauge
// One frame of the gauge fill; 0 while points remain, 1 when done.
// Stand-in until the bonus gauge is built: the pending points are taken at
// once (1).
int32_t gBonusGaugeStep();

// ---- game rules
// Ends the linked form of a unit whose SP ran out; non-zero when its form
// changed back. Stand-in until the game rules' linked forms are built:
// nothing changes (0).
class clsCharacter;
int32_t gEndLinkedForm(clsCharacter* unit);

// ---- battle end
// Starts the victory of a unit standing on a victory area (effect 34).
// Stand-in until the battle end flow is built: nothing starts.
void gBeginVictory();
