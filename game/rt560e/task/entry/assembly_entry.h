#pragma once
// What the screens outside the assembly call to open it, step it and read
// its answer (the base field and the walkable field host it as a sub-screen,
// the battle hands it the outcome of the fight against the senators), and
// the dismissal and recall screens the base field runs as its own modes.
// Defined by the assembly's own screens. Main thread only.

#include <cstdint>

struct stcCharaRecord;

// ---- The menu
// One frame: running 0 (a task's first frame) resets the menu unless the
// keep-state flag is set and sets direction input mode 2; then the result
// is cleared and the state's step runs.
void gAssemblyTask(int32_t running);
// Resets the menu and stands it on the proposer list (state 1).
void gAssemblyOpen();
// 0 nothing yet; -1 leave; -2 back to a list; -3 a stored-item rename
// ended; 1 a character was created; 2 a rebirth or promotion was done; 3 a
// vote was requested. Cleared at the start of every call.
int32_t gAssemblyResult();
int32_t gAssemblyGetState();
// The proposer's roster position (-1 before any proposer was chosen).
int32_t gAssemblyGetProposer();
void gAssemblySetBattleOutcome(int32_t value);
// The menu's step of state 11 (the grade choice), which the base field and
// the walkable field run while they wait for the return from the assembly.
void gAssemblyStepState11();
// The vote's return to the menu's state 12 (the variant choice after a
// passed creation bill), which the walkable field runs.
void gAssemblyStepState12();

// ---- The vote's task entry (task 9)
// 0: the next entry sets the hall up; 1: it comes back from the battle
// against the senators and keeps the hall.
void gSetAssemblySessionEntryMode(int32_t mode);

// The frame of a special defeat window (gDrawTallWindow).
void gDrawSpecialDefeatFrame(int32_t x, int32_t y, uint32_t depth);

// The steal attempts used in the battle against the senators (a game-work
// counter the vote keeps).
void gSetStealsUsed(int8_t value);

// ---- Dismissal and recall
// The dismissed characters (the departed area): their count.
int32_t gDismissedCount();
// Dismisses roster character i without a screen: out of every layout group
// (recalculated), recalculated, its unit released, units re-linked, into the
// dismissed area. 0, or -1 (nothing changed) for an index outside the
// roster or a dismissed area already holding 64.
int32_t gRemoveCharaFromAllGroups(int32_t rosterIndex);
// The screens' entry: sub-state 0, the proposer named.
void gOpenDismissRecall(const stcCharaRecord* proposer);
// One frame of each screen; baseVariant 1 when game flag 2246 is clear.
void gDismissCharaScreen(int32_t baseVariant);
void gRecallCharaScreen(int32_t baseVariant);
