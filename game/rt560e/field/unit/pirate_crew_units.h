#pragma once
// Pirate crew members: built from pirate.dat rows, copied from the crew the
// player designed (crew A) or taken member by member, and spawned as battle
// units; and the per-frame check of each side's living crew. The crews'
// records and tables are in randommap/pirate_crews.h. Main thread only.

#include <cstdint>

#include "game/rt560e/rules/randommap/pirate_crews.h"

// What the battle set-up tells the crew copies: its start kind (2: the
// crews start aboard the other ship) and the battle flag that chooses the
// copied members' second names (texts 80263 or 80264).
extern int32_t g_CrewStartKind;
extern int32_t g_CrewTitleSwitch;

// Member 0 / member i from the pirate.dat row of the slot's pirate id; no
// member is built for an id, ship or class the tables lack. A level of
// 9999 or more puts its excess into the game work's enemy level excess.
void gBuildPirateCaptain(clsPirate* crew, int32_t slot);
void gBuildPirateMember(clsPirate* crew, int32_t slot, int32_t i);
// Member 0 / member i from crew A; the captain also takes crew A's ship.
void gCopyPlayerCaptain(clsPirate* crew, int32_t stage);
void gCopyPlayerMember(clsPirate* crew, int32_t i, int32_t stage);
// Appends a copy of the source's member i: the new index, or -1 when that
// member has no HP left, i is outside the source's members or the crew is
// full (the crew is left as it was).
int32_t gTakeCrewMember(clsPirate* crew, const clsPirate* source, int32_t i, int32_t stage);
// Battle units from the members: the unit index, -1 when none was made.
int32_t gSpawnPirateCaptain(clsPirate* crew, int32_t slot);
int32_t gSpawnPirateMember(clsPirate* crew, int32_t slot, int32_t i);
int32_t gSpawnCrewMember(clsPirate* crew, int32_t i, int32_t value, int32_t slot);
// A side whose crew is on the map (mCrewAlive 1) and has no living crew
// member among the battle units (crew flag set, crew side the side, HP at
// least 1) is no longer alive.
void gUpdatePirateCrewAlive(stcPirateSideState* state);
