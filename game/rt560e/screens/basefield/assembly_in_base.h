#pragma once
// The assembly as the base field shows it: mode 60 runs the assembly's own
// step and turns its result into what the base shows afterwards (the
// proposer walking back with a talk after a passed bill, the proposer at
// its seat after a failed one, or a plain return), and modes 250/251 and
// 260/261 host the transfer screens to and from the second base. Main
// thread only.

#include <cstdint>

struct stcBaseField;

// Mode 60: the assembly's step, then its result: 1 gShowProposerReturn, 2
// gShowProposerAtSeat, 3 push 70, -2 back to the bill list (mode 60
// stays), -1 leave to the command menu.
void gAssemblyInBaseStep(stcBaseField* field);
// The bill passed: the proposer is spawned at its seat, invisible, and its
// talk starts; the scene returns to walking after it (mode 120 over 0).
void gShowProposerReturn();
// The bill failed: the proposer's committees lose its pair bonuses, it
// stands at its seat (downed with no HP left) and the avatar beside it.
void gShowProposerAtSeat();
// The set-up of modes 250 and 260 (push 251 / 261).
void gOpenTransferToSecondBase();
void gOpenTransferFromSecondBase();
// Modes 251 and 261: the transfer screens until they hand back (mode 50).
void gTransferScreenStep(bool toSecond);
