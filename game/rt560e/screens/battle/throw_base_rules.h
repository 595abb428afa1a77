#pragma once
// The base panel's tests of a throw: whether the landing unit may enter the
// base, and the game work's roster test. Main thread only.

class clsCharacter;

// A unit that carries nobody, is no object unit, not of class 5000 to 5002
// and not on team 2 may enter the base panel. The class unlock and the hold
// values the test names have no rule of their own: none of them keeps a unit
// out.
bool gThrowCanEnterBase(const clsCharacter& unit);
// The game work's roster test for an enemy thrown into the base panel. The
// only roster limit the base knows is its room (stcGameWork::mHasRosterRoom,
// refusal code 10), so the test itself refuses no one.
bool gThrowRosterTestPasses();
