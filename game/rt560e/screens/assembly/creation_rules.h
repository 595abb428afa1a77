#pragma once
// The rules of the creation and rebirth bills: the six creation grades with
// their costs and bonus points, the rebirth bonus thresholds, the stat
// point steps, the base stats a new character is given, the magic a reborn
// character keeps, the class choice's families over the unlocked-class
// list, and which characters a deletion may take. Main thread only.

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;

struct stcCreationGrade {
    uint32_t mTextId;
    int16_t mCostMultiplier;
    int8_t mBonusPoints;
    int8_t mCarryOverPercent;
};
inline constexpr int32_t kCreationGradeCount = 6;
extern const stcCreationGrade g_CreationGrades[kCreationGradeCount];

inline constexpr int32_t kRebirthBonusThresholdCount = 200;
extern const int32_t g_RebirthBonusThresholds[kRebirthBonusThresholdCount];

// char.dat's creation value (u16 at 432) and voice key (u16 at 442).
inline constexpr size_t kClassRowCreationValue = 432;
inline constexpr size_t kClassRowVoiceKey = 442;
// The class row's name-category value: no row layout places it, so it
// takes byte 681, which no other rule reads (0-3 the generated-name lists).
inline constexpr size_t kClassRowNameCategory = 681;
int32_t gClassCreationValue(int32_t classId);
int32_t gNameCategoryOfClass(int32_t classId);

// The grade's cost for a class of that creation value; for a rebirth the
// discount percent comes off (single precision, at least 1). 0 outside
// grades 0-5.
int32_t gCreationGradeCost(int32_t grade, int32_t creationValue, bool rebirth, int32_t discountPercent);
// The rebirth bonus of a level total: thresholds not above it.
int32_t gRebirthBonus(int64_t levelTotal);
// The pool a grade starts with: its bonus points; for a rebirth plus the
// rebirth bonus and 10 more above 9 same-class rebirths.
int32_t gCreationStartPool(int32_t grade, bool rebirth, int64_t levelTotal, int32_t rebirthCount);

// One step of the stat screen on a stat byte. `bonus` is what the rebirth
// will add to the stat (0 for a new character), `fast` whether the fast
// step applies (initial pool 10 or more, button 6 held). Both return the
// amount the byte moved (0 when it could not) and move the pool.
int32_t gCreationStatDecrease(uint8_t* byte, uint8_t backup, int32_t* pool, int32_t initialPool, bool fast);
int32_t gCreationStatIncrease(uint8_t* byte, uint8_t backup, int32_t* pool, int32_t initialPool, int32_t bonus,
                              bool fast);
// A new character's base stat from its stat byte: (level + 1) x byte x
// (draw + 47) / 100, draw 0-6.
int64_t gCreationBaseStat(int32_t level, uint8_t byte, int32_t draw);

// ---- class choice
inline constexpr int32_t kClassChoiceListSize = 294;
inline constexpr int32_t kClassChoiceFamilies = 64;
inline constexpr int32_t kClassChoiceFamilySize = 6;
// True when an entry of the unlocked-class list holds the class (never 0).
bool gIsClassInUnlockList(int32_t classId);
struct stcClassFamilies {
    int16_t mCount;
    int16_t mSizes[kClassChoiceFamilies];
    int16_t mMembers[kClassChoiceFamilies][kClassChoiceFamilySize];
};
// Groups the class ids (in order) by id / 10: family f holds the positions
// of its classes. Families beyond 64 and classes beyond 6 of a family are
// not held (logged once per build). Classes for which `hasRow` answers false
// are left out (null: all kept).
void gBuildClassFamilies(const int16_t* classIds, int32_t count, stcClassFamilies* out, bool (*hasRow)(int32_t));

// ---- deletion
// 1 when the character may be deleted by a bill.
int32_t gIsCharaDeletable(const stcCharaRecord* record);
