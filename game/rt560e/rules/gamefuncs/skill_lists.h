#pragma once
// The passive-skill and magic id lists of a character record, and the one
// shared id list outside the records.
//
// Every list operation names its list by a kind (0 passive skills, 1 magic
// learn ids) and a type (0 the set list, 1 the stock list, 2 the shared
// list). An id of 0 is an empty entry. Per-character lists may hold holes;
// the shared list stays packed. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"

inline constexpr int32_t kSharedSkillIdCapacity = 64;
// The shared id list; its count is the game work's `g_SharedSkillIdCount`.
// Not saved.
extern uint16_t g_SharedSkillIds[kSharedSkillIdCapacity];

// The id's index; -1 when id is 0 or already listed; -2 when the list is
// full or kind and type name no list.
int32_t gAddSkillId(int32_t kind, int32_t type, stcCharaRecord* record, int32_t id);
// Index of id, -1 when absent (whole per-character lists; the shared list
// is never searched).
int32_t gFindSkillId(int32_t kind, int32_t type, const stcCharaRecord* record, int32_t id);
// Empties an entry and lowers the count; the shared list is packed again
// and answers -1 for an index at or past its count. 0 otherwise.
int32_t gRemoveSkillId(int32_t kind, int32_t type, stcCharaRecord* record, int32_t index);
// Counts the entries again after a direct write: kind 0 all four lists,
// kind 1 the two magic lists.
void gRecountSkillLists(stcCharaRecord* record, int32_t kind);
// Orders a whole per-character list by ascending id, empty entries last.
// Gives up after 1000 exchanges (0, entries only exchanged); 1 when done.
int32_t gSortSkillList(int32_t kind, int32_t type, stcCharaRecord* record);
// Orders only the first `count` entries of a per-character list by plain
// ascending id (empty entries are not moved last); 1, or -1 for no list.
int32_t gSortSkillListHead(int32_t kind, int32_t type, stcCharaRecord* record);
// A screen may not move or drop the id.
bool gIsSkillIdFixed(const stcCharaRecord* record, int32_t id);
inline bool gIsMagicId(int32_t id) { return id > 9999; }
bool gIsPassiveSkillAllowed(int32_t id);
// Adds an allowed non-zero id to `learnedPassive` (nothing when present or full).
void gAddAllowedPassiveSkill(stcCharaRecord* record, int32_t id);
// The id when a placed base piece (the player's army) or a group data
// record's piece (generated characters on map types 3, 6 and 7) grants it
// to the character; else 0.
uint16_t gGetArmySkillValue(const stcCharaRecord* record, int32_t id);
// The character's skill level of the magic behind a listed id that has a
// passive-skill row; 0 otherwise.
int32_t gGetListedMagicLevel(int32_t id, const stcCharaRecord* record);
// The signed percent byte of the id's passive-skill row (0 without one).
int32_t gGetSkillRowPercent(int32_t id);
// Side swap of passive 871 and 864 over the equipped entries.
void gSwapSideSkill(stcCharaRecord* record, int32_t side);
// Write an equipped entry (slot 0-5) without touching the counts; the
// second finds the roster character of the class first (null when none).
void gSetEquippedSkillSlot(stcCharaRecord* record, int32_t slot, int32_t id);
stcCharaRecord* gSetRosterEquippedSkillSlot(int32_t classId, int32_t slot, int32_t id);
// The lists and the fields carried with them on class promotion.
void gCopySkillLists(stcCharaRecord* dst, const stcCharaRecord* src);

struct stcPassiveValue;
// A filled passive-value entry names a usable skill: not when its first four
// bytes read as -1, nor for skills 855, 876 and 879.
bool gIsSkillInfoUsable(const stcPassiveValue* entry);

// The passive-skill row's name (row byte 15, at most 62 bytes) into out,
// always terminated when size > 0; empty for an id without a row.
char* gGetSkillRowName(int32_t id, char* out, size_t size);
// The debug panel's id step: below 1 wraps to 999, above 1000 to 1.
int32_t gStepDebugSkillId(int32_t id, int32_t step);
// The debug panel's add: into `learnedPassive` when the id has a
// passive-skill row and is allowed; the index, or -1 / -2 as gAddSkillId
// (-1 also when refused).
int32_t gAddDebugPassiveSkill(stcCharaRecord* record, int32_t id);
