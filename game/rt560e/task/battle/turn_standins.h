#pragma once
// What the turn flow, the turn change and the battle menu call of work not
// built yet: each is the least the callers need; the work's own code
// replaces it. Main thread only.

#include <cstdint>

// ---- game rules
// Ends the linked form of a unit whose SP ran out; non-zero when its form
// changed back. Stand-in until the game rules' linked forms are laid out
// (named only): nothing changes (0).
class clsCharacter;
int32_t gEndLinkedForm(clsCharacter* unit);

