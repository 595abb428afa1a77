#pragma once
// Units that stand for item habits and for the enemies of a random floor, a
// double of a roster character, turning a unit with what it carries, the
// count of roster characters that can still be deployed, and small
// clean-ups of a character (its form magic, its seat). A spawn stands on the
// centre of its cell, turned by the fixed generator; one that finds no free
// battle unit, class or habit answers -1 and writes nothing. Main thread.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;
struct stcItemHabit;

// The map's deploy limit, set by the battle set-up and the script commands.
extern int16_t g_DeployLimit;

// The unit of habit entry i of the list at `level`, of the class override
// when it is not 0; -1 for an empty habit or when no class could be picked.
int32_t gSpawnHabitUnit(const stcItemHabit* habits, int32_t i, int32_t cx, int32_t cz, int32_t level,
                        int32_t classOverride);
// The same for entry k of the game work's habit offers, levelled at 100-199
// percent of `base` (at most 9,999).
int32_t gSpawnHabitOfferUnit(int32_t k, int32_t cx, int32_t cz, int32_t base, int32_t classOverride);
// An enemy of a random floor, the pick kind from p / 40 + q / 15, levelled at
// 100-130 percent.
int32_t gSpawnFloorEnemy(int32_t p, int32_t q, int32_t level, int32_t cx, int32_t cz);
// A double of the roster character the game work names, full of HP and SP,
// on the enemy side; y 0 stands it on the ground. -1 when the index names no
// roster character or no unit is free.
int32_t gSpawnRosterDouble(int32_t cx, float y, int32_t cz, int32_t level);

// The standing units above (up) or below the unit, up to the first that is
// gone or down.
int32_t gCountTowerUnits(const clsCharacter* unit, bool up);
// Directions 0-3 turn the unit to 180, -90, 0 and 90 degrees (others keep
// its turn); what it carries turns along at its lift offsets.
void gSetUnitFacing(clsCharacter* unit, int32_t direction);
// Counts the roster characters that can be deployed (recomputing those below
// a quarter of their HP) into the game work's deploy count, held to the
// deploy limit.
void gCountDeployableMembers();
// The deploy limit gCountDeployableMembers applies (the assembly menu's reset
// and the battle set-up write it).
extern int16_t g_DeployLimit;
int32_t gGetDeployCount();

// gForgetFormMagic is with the record operations (character/chara_record_ops.h).
// Frees the placed seat the record holds (relative to the floor's first
// seat) and leaves it seatless.
void gReleaseCharacterSeat(stcCharaRecord* record);
void gClearReservedPlaces();
// Every active unit's move origin and ground height where it stands.
void gSetAllUnitOrigins();
// Starts the full-screen flash toward the intensity (127 taken as 129) over
// the frames; 0 frames sets it at once, and 0 then ends the flash.
void gStartScreenFlash(int32_t intensity, int32_t frames);
