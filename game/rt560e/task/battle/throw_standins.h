#pragma once
// What the throw target and the throw landing call of work that is not
// built yet, each in the least form they need; the work's own code replaces
// them. Main thread only.

#include <cstdint>

class clsCharacter;

// Stand-in until the rest of the character's base-entry test is laid out
// (its class unlock and "several hold values"): a unit that carries nobody,
// is no object unit, not of class 5000 to 5002 and not on team 2 may enter
// the base panel.
bool gThrowCanEnterBase(const clsCharacter& unit);
// Stand-in until the game work's roster test is laid out (named only): it
// passes.
bool gThrowRosterTestPasses();
