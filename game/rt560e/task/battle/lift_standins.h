#pragma once
// What the retry choice, the lift target list, the tower choice and the
// contest call of work that is not built yet, each in the least form they
// need; the work's own code replaces them. Main thread only.

#include <cstdint>

// ---- game flow: the retry menu and the return
// Stand-in until the retry menu is built: the open request does nothing
// (gRetryMenu closes at once).
void gRequestRetryMenu();
// Stand-in until the game flow's return preparation is built: nothing.
void gPrepareBattleReturn();

class clsCharacter;
struct stcCharaRecord;

// ---- throw target choice
// The highest a unit throws: 4 x its throw range + 24 with the tower throw,
// else + 12. Stand-in until the throw target choice is built (its
// clsCharacter::mGetThrowHeight).
int32_t gGetThrowHeight(const clsCharacter& unit);

// ---- throw landing: the capture on the base panel
// The battle unit and the roster index of the character the capture copied
// into the roster (-1 none), which the contest reads. Stand-in until the
// throw landing is built: plain values of their own, set by the capture.
extern int32_t g_CapturedUnit;
extern int32_t g_CapturedRosterIndex;

// ---- character rules
// Whether a captured character can be kept. Stand-in until the capture
// rules are built: a character of side 1 (origin byte) whose level is not
// above the game work's leader level value.
bool gIsCapturable(const stcCharaRecord* record);
