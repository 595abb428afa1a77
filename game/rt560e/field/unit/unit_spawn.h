#pragma once
// Putting battle units on the map and taking them off: from a roster
// character, from the second character list, from any record (copied into
// a temporary record), as a generated enemy or map object built from a
// class row, and as the random objects of a random floor. Each spawn takes a
// free unit and, where it builds a character, a free temporary record; when
// either is missing it answers -1 and changes nothing else. What the
// spawning needs of the battle field, the random floor and the screens above
// the units comes through one replaceable table. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

struct stcSpawnHooks {
    // Asks the on-demand models for a class's model (installed by the game's
    // start-up, gInstallGameHooks).
    void (*mRequestClassModel)(int32_t classId);
};

const stcSpawnHooks& gSpawnHooks();
// Null puts the defaults back (no model requests).
// The reserved areas are the game rules' own (gamefuncs/reserved_areas.h),
// the special points the map gimmicks' (gGetBattleSpecialPoints).
// The situational bonus and the magic the unit and the allies around it
// lend each other are direct calls (unit/situational_bonus.h,
// unit/magic_borrowing.h).
void gSetSpawnHooks(const stcSpawnHooks* hooks);

// The battle state's special points, in world units: six optional points
// with a presence flag each: 0 the start marker (the base panel), 1 and 2 the
// map's two stored point pairs (the companion gimmicks' places, the scripts'
// kind-7 and kind-8 gimmicks), 3-5 never present; and four further points
// that always count, the stored places of the four sub markers (-1 unset).
void gGetBattleSpecialPoints(bool present[6], float points[6][2], float further[4][2]);
// Special point 0 (the start marker) is there.
bool gHasBattleSpecialPoint0();

// Generated or copied units placed on maps of kind 3 or 5 (not objects).
extern int32_t g_SpawnedEnemyCount;

// Object classes: 4810, 4811, 5000-5002 and 5100-5299.
bool gIsObjectClassId(int32_t classId);

int32_t gPlaceUnit(int32_t mode, clsCharacter* unit, stcCharaRecord* record, float x, float y, float z,
                   int32_t facing);
int32_t gPlaceUnitObject(clsCharacter* unit, stcCharaRecord* record, float x, float y, float z, int32_t facing);
int32_t gPlaceUnitObjectMode0(clsCharacter* unit, stcCharaRecord* record, float x, float y, float z, int32_t facing);

// Unit index or -1.
int32_t gSpawnUnitFromRoster(int32_t rosterIndex, float x, float y, float z, int32_t facing);
int32_t gSpawnListedCharaUnit(int32_t listIndex, float x, float y, float z, int32_t facing, int32_t scalePercent);
int32_t gSpawnUnitFromRecord(const stcCharaRecord* record, float x, float y, float z, int32_t facing, bool merge);
// 0 or -1.
int32_t gSpawnUnitFromRecordAt(int32_t unitIndex, const stcCharaRecord* record, float x, float y, float z,
                               int32_t facing, bool merge);
int32_t gBuildUnitFromRecordCopy(clsCharacter* unit, const stcCharaRecord* record, float x, float y, float z,
                                 int32_t facing, bool merge);

// Unit index or -1.
int32_t gSpawnEnemy(int32_t classId, int32_t side, int32_t level, float x, float y, float z, int32_t facing,
                    int32_t strength, bool merge);
// 0 or -1.
int32_t gSpawnEnemyIntoUnit(clsCharacter* unit, int32_t classId, int32_t side, int32_t level, float x, float y,
                            float z, int32_t facing, int32_t strength, bool merge);
int32_t gBuildEnemyUnit(clsCharacter* unit, int32_t classId, int32_t side, int32_t level, float x, float y, float z,
                        int32_t facing, int32_t strength, bool merge);
// Class 5000 (type 0 or any other), 5001 (1) or 5002 (2); a facing step of
// -1 is rolled. Unit index or -1.
int32_t gSpawnMapObjectUnit(int32_t cx, int32_t cz, int32_t level, int32_t type, int32_t facingStep);

// Up to five random objects on the free low cells of a random floor.
void gPlaceRandomFloorObjects();

// 0 every unit, 1 the units not of side 0; other modes nothing.
void gReleaseBattleUnits(int32_t mode);
int32_t gFindUnitIndexOfRecord(const stcCharaRecord* record);
int32_t gCountLivingUnits();
