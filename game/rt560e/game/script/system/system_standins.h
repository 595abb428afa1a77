#pragma once
// What the system commands call of work whose data no built subsystem lays
// out yet, each in the least form the commands need; the work's own code
// replaces them. Main thread only.

#include <cstdint>

class clsCharacter;

// ---- game rules
// The unit takes over the other unit's character. Stand-in until the unit
// transfer's steps are laid out (the game rules' services list what it
// takes over, not how): it does nothing.
void gTransferUnit(clsCharacter* to, clsCharacter* from);

// ---- pirate ship
// The game work's entry cell of the pirate ship (x, z; signed bytes), which
// the start marker takes on the ship. Stand-in until its bytes are laid out
// (no built work writes them): bytes of their own, cell (0, 0).
extern int8_t g_ShipEntryCell[2];

// ---- facility grade
// The game work's facility grade byte. Stand-in until its byte is laid out:
// a byte of its own.
extern uint8_t g_FacilityGradeByte;
void gSetFacilityGradeByte(int32_t grade);
