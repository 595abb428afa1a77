#pragma once
// What the base field's editing, command menu and assembly scenes call of
// work that is not built yet, each in the least form they need. Each line
// names the work that replaces it. Main thread only.

#include <cstdint>

struct stcBaseField;
struct stcCharaRecord;

// The assembly's transfer screens to and from the second base. Stand-in
// until the assembly's transfer screens are built: the selection words and
// the leader handed over are kept here, and each screen returns to the
// command menu (mode 50) at once.
struct stcAssemblyTransferState {
    int32_t selection[4];
    const stcCharaRecord* leaderRecord;
    int32_t leaderRosterIndex;
    int32_t scroll;
};
stcAssemblyTransferState* gAssemblyTransferState();
// One frame of the screen that moves characters to the second base (toSecond)
// or back; mainBaseShown tells whether the main base is on screen. 1 while
// it stays, 0 when it has handed back.
int32_t gAssemblyTransferStep(bool toSecond, bool mainBaseShown);
