#pragma once
// The squad group screen: three groups of up to 64 characters each, kept in
// the game work as 16-bit character ids (0 ends a group). The characters not
// in the current group stand on the left, its members on the right;
// deciding on a character moves it to the other side. Character numbers are
// 32-bit while the table holds 16 bits: the table stores a number's low 16
// bits and characters are matched on theirs. One frame, run in the base
// menu's state 9. Main thread only.

#include <cstdint>

inline constexpr int32_t kSquadGroupCount = 3;
inline constexpr int32_t kSquadRows = 10;

// 1 when the player leaves, 0 otherwise.
int32_t gSquadGroupScreen();
// The id the group table keeps for a character number.
inline uint16_t gSquadGroupId(int32_t charaNumber) { return static_cast<uint16_t>(charaNumber & 0xFFFF); }
// The roster indices of the group's members (ids up to the first 0 that name
// a roster character in use) and of the roster characters not in the group
// (roster order); their counts.
int32_t gSquadGroupMembers(int32_t group, int32_t out[64]);
int32_t gSquadGroupOthers(int32_t group, int32_t out[64]);
