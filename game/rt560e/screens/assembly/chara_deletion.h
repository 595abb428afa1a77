#pragma once
// The deletion bill (type 52): a list of the roster or of the dismissed
// characters, a confirmation, and the character's record removed for good.
// State 21 of the assembly menu. Main thread only.

#include <cstdint>

// The screen's entry: sub-state 0, the roster shown, cursors cleared.
void gAssemblyDeleteCharaOpen();
// One frame of state 21.
void gAssemblyDeleteChara();
// Deletes roster character i (dismissed: 0) or dismissed character i
// (dismissed: 1): its units released, its class's story flags cleared, its
// relations dropped, its number out of the three member-id lists (roster
// only), the record removed. False (nothing changed) outside the list.
bool gDeleteCharacter(int32_t dismissed, int32_t index);
// Drops the first entry equal to `number` from a 64-entry id list: the
// later entries move up until a 0 has moved or entry 63 is reached, which
// becomes 0.
void gDropFromIdList(uint16_t* list, uint16_t number);
