#pragma once
// What the field's script task, tally, residents and torture room call of
// work that is not built yet, each in the least form they need. Each line
// names the work that replaces it. Main thread only.

#include <cstdint>

struct stcCharaRecord;

// ---- the random floor record
// The random floor record's event-chance bonus and growth bonus that the
// floor population reads. Stand-in until a writer of the two is laid out
// (the record is named with its readers only): the values are kept here (0
// at start).
struct stcRandomFloorRecord {
    int32_t mEventBonus;
    int32_t mGrowthBonus;
};
extern stcRandomFloorRecord g_RandomFloorRecord;
