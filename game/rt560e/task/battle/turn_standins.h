#pragma once
// What the turn flow, the turn change and the battle menu call of work not
// built yet: each is the least the callers need; the work's own code
// replaces it. Main thread only.

#include <cstdint>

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
