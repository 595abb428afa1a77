#pragma once
// The field script task (screen task 52, also field mode 110): the
// assembly menu over the walkable field and what the field does with its
// result; and the choice of the talk that starts when the player speaks to
// a unit on the field, with the town's message rows for its residents.
// Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

inline constexpr int32_t kFieldScriptTaskId = 52;
inline constexpr int32_t kTownEditFacilityCount = 20;

// The facility index of a resident's talk script id (0 for any other id).
int32_t gTownEditFacilityIndex(int32_t talkScript);
// The index of the first TownEditMessage.dat row (file order) for the
// class key b (class id / 10), facility c and voice type v: a row keyed
// b + 1000 counts only while game flag 1300 is set. -1 when none.
int32_t gFindTownEditMessageRow(int32_t classKey, int32_t facility, int32_t voice);
// One frame of the field script task; the argument is not used.
void gFieldScriptTask(int32_t first);
// Chooses and starts the talk of unit u the player speaks to; returns 0.
int32_t gFieldTalkScript(clsCharacter* unit);
