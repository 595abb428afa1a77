#pragma once
// What the record operations ask of the magic rules: forgetting the magic of
// a form and the class magic that a link partner lent.

#include <cstdint>

struct stcCharaRecord;

void gForgetClassFamilyMagic(stcCharaRecord* record, const stcCharaRecord* partner);

// The ceiling of a weapon-type experience counter.
extern uint32_t g_TypeExpMax;

// Drops the record's form with its four magics (form id + 1 to + 4): 1, or 0
// when it has no form.
int32_t gForgetFormMagic(stcCharaRecord* record);
void gForgetPartnerClassMagic(stcCharaRecord* record, const stcCharaRecord* partner);

// The stat share a member adds to a merge from its items' habits 71: half
// their summed values, at least 1 when the sum is positive, 12 above 25.
int32_t gGetMergeHabitBonus(const stcCharaRecord* member);
// Recounts the equipped and learned passive skills and both magic lists.
void gRecountPassiveSkills(stcCharaRecord* record);

// What the class and state tests read of the game flow and the battle whose
// own work is not built yet: the pending screen task (-1 none), the level
// limit of the battle contest and the special-object table entry of an
// object kind (0 for every kind until the map objects install theirs).
extern int32_t (*g_PendingScreenTaskHook)();
extern int32_t g_GenericEnemyLevelLimit;
// The special-object table's entry of an object kind: 100 (special) for the
// kinds 0 and 1 that number a record of the battle's group data
// (gamefuncs/group_data.h), else 0.
int32_t gSpecialObjectEntry(int32_t objectKind);

// -2.5 - 0.03 x (level / 300) of the last roster character of class 100
// (0 when none).
float gGetClass100Factor();
// Level / 300 of the last roster character of class 100 (0 when none): the
// followers' hop strength term.
int32_t gGetClass100HopLevel();
