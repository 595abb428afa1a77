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

// ---- facility grade
// The game work's facility grade byte. Stand-in until its byte is laid out:
// a byte of its own.
extern uint8_t g_FacilityGradeByte;
void gSetFacilityGradeByte(int32_t grade);
