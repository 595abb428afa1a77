#pragma once
// What the throw target and the throw landing call of work that is not
// built yet, each in the least form they need; the work's own code replaces
// them. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// Stand-in until the character's base-entry test is built: a unit that
// carries nobody, is no object unit, not of class 5000 to 5002 and not on
// team 2 may enter the base panel.
bool gThrowCanEnterBase(const clsCharacter& unit);
// Stand-in until the party roster's add is built: the character copied
// into the roster place after the last one; -1, changing nothing, when the
// roster count plus the reserved places reach 64 or the place is taken by
// the roster's departed tail.
int32_t gAddCharaToRoster(const stcCharaRecord* record);
// Stand-in until the game work's roster test is built: it passes.
bool gThrowRosterTestPasses();
// Stand-in until the battle field's withdraw is built: the unit's queued
// orders are removed and its carry links put back to none.
void gWithdrawUnit(clsCharacter* unit);

// Stand-in until the random floor's exit record is built: the game work's
// floor-skip count and the random floor's exit kind.
extern int16_t g_FloorSkipCount;
extern int32_t g_FloorExitKind;
