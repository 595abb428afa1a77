#pragma once
// Small operations on the game work and lookups over tables loaded at
// start-up: the field position, option and word accessors, the level money
// table, geo effect values and texts, the enemy pick of random dungeon
// floors, and the ministry's passive skills.
// The counters and the ministry posts are members of their records
// (game_work.h, game_work_records.h). Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"

// ---------------------------------------------------------------- game work

// Stores x, y, z in the base-field set, or in the alternate set while story
// flag 3413 is set; the facing in both cases. Returns the facing.
int32_t gSetFieldPosition(int16_t x, int16_t y, int16_t z, int16_t facing);
// The base-field set as gSetFieldPosition stores it with flag 3413 clear.
struct stcFieldPosition {
    int16_t mX, mY, mZ, mFacing;
};
stcFieldPosition gGetBaseFieldPosition();
// The alternate set (flag 3413's), with the one facing both sets share.
stcFieldPosition gGetAltFieldPosition();
// x, y, z of the alternate set alone.
void gSetAltFieldPoint(int16_t x, int16_t y, int16_t z);
int32_t gGetRandomFloorLevel();
bool gIsOption31Clear();
bool gIsOption31One();
// Entry i (0-12) of the game-work words; 0 and ignored outside. Words 7-10
// are the eight bytes behind the named seven, 11-12 the two halves of the
// 32-bit value at 1,505,814.
inline constexpr int32_t kGameWorkWordCount = 13;
uint16_t gGetGameWorkWord(int32_t i);
void gSetGameWorkWord(int32_t i, uint16_t value);
bool gIsClassRange603To605(int32_t id);
// Text 80442 + i for i 0-8, else text 80442 (never null).
const char* gGetSummaryKindText(int32_t i);

// ---------------------------------------------------------------- level money

inline constexpr int32_t kLevelMoneyCount = 60;
extern const int32_t g_LevelMoneyTable[kLevelMoneyCount];
// Entry (offset + 3 x min(level, 70)) / 4, the index held to the table.
int32_t gGetLevelMoneyValue(int32_t level, int32_t offset);
int32_t gGetLevelMoneyValueQuarter(int32_t level, int32_t offset);

// ---------------------------------------------------------------- geo effects

// value x the GE.dat row's multiplier (u16 at row byte 194).
int64_t gScaleGeoEffectValue(const stcGeoEffectDat* row, int64_t value);
// 16-bit entry i of the record x (the 16-bit value at byte 10 + 100) / 100,
// at least 1, as an unsigned 16-bit value.
uint16_t gScaleByPercent(const uint8_t* record, int32_t i);
// The description of geo effect `effect` (GE.dat row `effect`) for the value,
// within out[0 .. size - 1]; returns out.
char* gFormatGeoEffectText(char* out, size_t size, int32_t effect, int32_t value);

// ---------------------------------------------------------------- random floors

inline constexpr int32_t kRandomFloorFamilyCapacity = 50;
inline constexpr int32_t kRandomFloorClassCapacity = 128;
inline constexpr int32_t kEnemyListsFull = -1000;
// The class families and class ids picked on the current floor; -1 ends each.
extern int32_t g_RandomFloorFamilies[kRandomFloorFamilyCapacity];
extern int32_t g_RandomFloorClasses[kRandomFloorClassCapacity];
void gClearRandomFloorPicks();
// A class id for a random floor of the floor kind: modes 0 and 1 draw from
// RandomDungeonEnemy.dat's weights, other modes again among the ids picked
// so far; `fixed` draws with the fixed generator. -1000 when a list is full;
// 0 when there is nothing to pick (the lists are then left alone).
int32_t gPickRandomDungeonEnemy(int32_t floorKind, int32_t mode, int32_t fixed);
int32_t gPickRandomDungeonEnemy10(int32_t floorKind, int32_t mode, int32_t fixed);

// ---------------------------------------------------------------- ministry

// Whether the character takes the passive skill from a post it holds, or
// that a character sharing its committee holds; the sum of those entries.
bool gFindMinistryPassiveSkill(const stcMinistryPosts* posts, int32_t skillId, const stcCharaRecord* record);
stcPassiveValue* gSumMinistryPassiveSkill(const stcMinistryPosts* posts, stcPassiveValue* out, int32_t skillId,
                                          const stcCharaRecord* record);

// Nothing fills the voice artists' pirate: it is never initialised.
class clsVoiceArtistPirate {
public:
    static bool mIsInitialised() { return false; }
};
