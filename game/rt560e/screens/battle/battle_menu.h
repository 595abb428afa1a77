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
// Handler of phase 90: the corner counter, the gauge panel, the survival
// count window in survival mode, the bonus gauge window (which pops the
// phase on cancel, decide or a mouse press) and help 30010.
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

// The retry is replaced by a give-up confirmation: under game flags 3437
// and 3433, on map types 6 and 7 and in squad mode.
bool gIsRetryRestricted();
// One frame of the give-up confirmation (phase 99 while restricted); its
// choice (0 yes, 1 no) opens on no.
void gRetryRestrictedStep();
extern uint8_t g_GiveUpChoice;

// The commands passive skills add to the unit command menu: returning an
// ally within range 3 to the base (phases 1600, 1601), turning an object
// into the roster character of class 450 (1610, 1611) and the unit's
// command script (1620, 1621).
void gReturnAllyPhase();
void gReturnAllyDonePhase();
void gObjectSwapPhase();
// Phase 1611: phase 0 once the swap's message voice has finished.
void gObjectSwapDonePhase();
void gScriptCommandPhase();
void gScriptCommandDonePhase();
// The action record the script command starts its script with; the script
// sets its done word when it ends.
struct stcBattleAction;
stcBattleAction& gScriptCommandAction();
// The unit an ally-return on the cursor's cell would send back (-1 none),
// and the help of phase 1600 for the cursor's cell.
int32_t gReturnAllyCandidate(int32_t actor, int32_t cx, int32_t cz);
int32_t gReturnAllyHelp(int32_t actor, int32_t cx, int32_t cz);
