#pragma once
// The battle's system menu, phase 100: execute the queued orders, end the
// turn, the unit list, the bonus gauge, the battle talk, the retry choice
// and the options; the end of the player's turn; and the bonus gauge window
// of phase 90. Main thread only.

#include <cstdint>

// The entries in list order (the entry number is the index of the row's
// texts; 4 is not shown).
inline constexpr int32_t kBattleMenuEntries[7] = {0, 1, 2, 3, 5, 6, 7};
inline constexpr int32_t kBattleMenuRows = 7;

// Handler of phase 100.
void gBattleMenu();
// Handler of phase 90.
void gBonusGaugePhase();
// Ends the player's turn: the per-turn counters cleared, then phase 43
// counts 10 frames down into the turn flow (phase 200).
void gEndPlayerTurn();
// Some unit of the player's side is on the map, or (without game flag 3437)
// a roster character whose saved act state is 2 returned from it.
bool gPartyHasDeployed();
// Whether the entry (its number) is usable now; the talk is tested without
// starting it.
bool gBattleMenuEntryUsable(int32_t entry);
// The help text of the entry.
int32_t gBattleMenuHelp(int32_t entry);
