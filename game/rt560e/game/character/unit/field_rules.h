#pragma once
// Unit-side small rules: the followers that walk behind the leader on the
// base field, the model numbers and class form byte of a unit, the battle
// menu's blocked commands and the geo object file of 3D-manager row 23.
// The blocked commands read special point 0 of the battle state
// (unit/unit_spawn.h), the battle's command switch (game/unit_rules_reserve.h)
// and team 2's marked count of its team record directly.
// What they ask of subsystems whose own work is not built here goes through
// one replaceable table (gSetFieldRuleHooks; null puts the defaults back).
// Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

inline constexpr int32_t kFollowerCount = 10;

struct stcFieldRuleHooks {
    // Followers: spawn the listed characters behind the map cursor
    // (gSpawnFollowerUnits with the cursor as leader; the program's start-up
    // installs it, the default spawns nothing). The wait for the animation
    // tables that follows is a direct call.
    void (*mSpawnFollowerUnits)(const uint16_t* classIds, stcCharaRecord* const* records, int32_t count);
};

const stcFieldRuleHooks& gFieldRuleHooks();
void gSetFieldRuleHooks(const stcFieldRuleHooks* hooks);

// Followers: the follower units on the field are released
// (gReleaseFollowerUnits), then the leader and the listed characters are
// handed to the spawn.
void gSpawnFieldFollowers();
// Removes the record's number from the follower list: the position it had,
// or kFollowerCount when it was not there.
int32_t gRemoveFollowerUid(const stcCharaRecord* record);

// The model numbers of the unit's class, its link partners' classes and its
// merge members' classes; the number written (at most `capacity`).
int32_t gListUnitModelNos(const clsCharacter* unit, int32_t* out, int32_t capacity);

// A battle menu entry: its command id and kind byte.
struct stcBattleMenuEntry {
    uint16_t commandId;
    uint8_t kind;
};
bool gIsBattleCommandBlocked(const stcBattleMenuEntry* entry);

// The geo object file in row 23: 0 none, 1 "geo_default.obf", 2
// "geo_edit_2.obf".
void gSelectGeoObjectFile(int32_t mode);
void gClearGeoObjectFile();
void gSetGeoObjectFileDefault();
int32_t gGetGeoObjectFileMode();
