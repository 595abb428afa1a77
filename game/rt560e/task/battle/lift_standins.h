#pragma once
// What the retry choice, the lift target list, the tower choice and the
// contest call of work that is not built yet, each in the least form they
// need; the work's own code replaces them. Main thread only.

#include <cstdint>

// ---- game flow: the return (the retry menu: battle.h)
// Stand-in until the game flow's return preparation is laid out (named
// only): nothing.
void gPrepareBattleReturn();

struct stcCharaRecord;

// ---- character rules
// Whether a captured character can be kept. Stand-in until the capture
// rule's class and table conditions are laid out (only its side and level
// conditions are given): a character of side 1 (origin byte) whose level is
// not above the game work's leader level value.
bool gIsCapturable(const stcCharaRecord* record);
