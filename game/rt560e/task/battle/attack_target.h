#pragma once
// The attack target choice (battle phase 30): the player picks the target
// of the acting unit's plain attack from the units the command menu found
// within reach (one list per link step; a unit with a linked partner weapon
// chooses once per step). Each frame shows the list, moves the cursor and
// the camera to the candidate under the list cursor, marks the attack range,
// shows the forecast and the unit's team-attack partners with their team-up
// chances, and on decide queues one battle action per attack of the unit.
// Main thread only.

#include <cstdint>

#include "game/rt560e/task/entry/battle_entry.h"

class clsCharacter;

inline constexpr int32_t kAttackTargetRows = 6;

// Handler of phase 30: 255 when it pushed a second phase 30 for the next
// link step, else 0.
int32_t gBattlePhaseAttackTarget();

// The attack range the unit marks: a tower's reach when it carries one, the
// link step's weapon range, else its weapon range, with the passive 862 of
// the allies beside it; held to 1..9. lineOnly answers whether it strikes
// only along rows and columns.
int32_t gAttackTargetRange(const clsCharacter& unit, int32_t linkStep, bool* lineOnly);


// The pulse of the target and its marker: |frame counter - 30| with the
// counter running 0..60.
int32_t gTargetPulse();
// Resets every target marker (hidden) and the display colour of the listed
// units.
void gHideTargetMarkers(int32_t count);
// Marker 0 over the unit at its landing height raised by the pulse, and the
// unit's colour pulsing red.
void gPointTargetMarker(clsCharacter& unit);
