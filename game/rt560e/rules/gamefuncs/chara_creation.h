#pragma once
// Characters made and remade from their class rows (char.dat): creation
// with rolled stats, names and slots, promotion to the family's next class,
// a new level, generated names, the values an old record hands to a new one,
// and the lookups over the roster, the class rows and a record's magic list
// that sit beside the recalculation. Main thread only.
//
// gCreateCharaFromClass itself is declared with the other game rules
// (gamefuncs/game_rules.h).

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;

// The class row's fields read here, by byte offset (684-byte rows).
inline constexpr size_t kClassRowFlagWord = 0;
inline constexpr size_t kClassRowStats = 4;          // eight s16
inline constexpr size_t kClassRowLearnIds = 84;      // u16, count at 668
inline constexpr size_t kClassRowIconId = 416;       // s16
inline constexpr size_t kClassRowMove = 420;
inline constexpr size_t kClassRowFlagBase = 422;
inline constexpr size_t kClassRowAttackRangeByte = 424;
inline constexpr size_t kClassRowInnatePassive = 436;  // u16
inline constexpr size_t kClassRowName = 510;           // 64-byte text
inline constexpr size_t kClassRowTitle = 574;          // 64-byte text
inline constexpr size_t kClassRowTextBytes = 64;       // the size of those two texts
inline constexpr size_t kClassRowAptitudes = 638;      // eight bytes
inline constexpr size_t kClassRowMasteryRates = 646;   // eight bytes (the eighth read by promotion only)
inline constexpr size_t kClassRowResists = 654;        // three s8
inline constexpr size_t kClassRowFixedResists = 657;
inline constexpr size_t kClassRowKindCode = 658;
inline constexpr size_t kClassRowPose = 660;
inline constexpr size_t kClassRowByte661 = 661;
inline constexpr size_t kClassRowJump = 662;
inline constexpr size_t kClassRowGrantedCapacity = 663;
inline constexpr size_t kClassRowCategoryByte = 664;
inline constexpr size_t kClassRowThrowRange = 665;
inline constexpr size_t kClassRowCounter = 666;
inline constexpr size_t kClassRowByte667 = 667;
inline constexpr size_t kClassRowLearnCount = 668;  // s8
inline constexpr size_t kClassRowFifth = 678;
// The weapon kind (1-7) of a category-1 (monster) class, which the monster
// weapon picks read: no row layout places it, so it takes byte 670, which
// no other rule reads.
inline constexpr size_t kClassRowWeaponKind = 670;

// The growth thresholds of inheritance (42 entries, ascending).
inline constexpr int32_t kGrowthThresholdCount = 42;
extern const int32_t kGrowthThresholds[kGrowthThresholdCount];

// The class variant a class id gives: its last digit for 2010-2300,
// 1000-1310 and (while game flag 3416 is set) 3512-3530; else -1.
int32_t gClassVariantOf(int32_t classId);

// The three resistances a random order of -50, 0 and 50: for each in turn
// gRand(3) - 1 until it differs from those set, then all times 50.
void gRollElementResists(stcCharaRecord* record);

// Moves the character to the next class of its family and recalculates it;
// with updatePose the pose byte follows the variant. 1 when done; 0 and the
// record untouched when the new class has no row.
int32_t gPromoteCharaClass(stcCharaRecord* record, bool updatePose);
// Level and the experience for it; the stats for the level are rolled into
// the computed stats, which the caller's recalculation replaces.
void gSetCharaLevel(stcCharaRecord* record, uint32_t level);
// A generated name from name list `list` (0-3; list 4 the rare one) that no
// roster character bears, copied into out (at most size - 1 bytes, and 62
// characters at most for a record's name); its offset in the string block.
// Without usable names the text is empty and the offset 0.
uint16_t gGenerateCharaName(int32_t list, char* out, size_t size);
// The name list of a class's name-list byte (char.dat byte 658): 11 list 0,
// 12 list 1, 13 list 2 or 3 at even chance (gRand(100) below 50 gives 3),
// 21 list 2, 22 list 3; -1 for any other byte.
int32_t gPickNameList(int32_t nameKind);
// Carries the old record's inheritable values into the just created new
// one; 1 when the old slot-0 item was left behind, else 0.
int32_t gInheritFromRecord(uint32_t grade, stcCharaRecord* newRecord, const stcCharaRecord* oldRecord, bool keep);
// The copy step of the inheritance (clear: the byte after the inherited
// byte becomes 0); 0.
int32_t gCopyInheritedValues(stcCharaRecord* newRecord, const stcCharaRecord* oldRecord, bool clear);
// The leading thresholds among the first 5 x grade + 15 (at most 42) that
// are not above the value.
int32_t gCountGrowthThresholds(uint32_t grade, int64_t value);

// The recalculation, then the stat passive skills 1000-1047 of a second
// record on stats 2, 3, 4, 6 and 7, critical rate, counter, throw range,
// attack range (with a slot-0 item) and the three resistances.
void gRecalcCharacterWithBonuses(stcCharaRecord* record, int32_t bonus, int32_t battle, const stcCharaRecord* second);

// Lookups.
// The first record with the unique id: roster, departed members, then the
// temporary records in use of team 1; null when none or uid 0.
stcCharaRecord* gFindCharaByUid(int32_t uid);
// The class row's icon id, in tens unless the class is unique; -1 for class
// 0 or a class without a row. The second copy answers the same.
int32_t gGetClassIconIdOf(int32_t classId);
int32_t gGetClassIconIdOf2(int32_t classId);
// Byte 660 of the class row; -1 for class 0 or a class without a row.
int32_t gGetClassPoseByte(int32_t classId);

// The icon ids of the face (WF) textures the start-up loads, in the order
// they are queued; a slot is a place in this list.
inline constexpr int32_t kWfTextureIdCapacity = 1024;
struct stcWfTextureIds {
    int32_t mCount;
    int16_t mIds[kWfTextureIdCapacity];
};
extern stcWfTextureIds g_WfTextureIds;
// Appends an id while there is room; the clear empties the list.
void gRegisterWfTextureId(int32_t iconId);
void gClearWfTextureIds();
// The slot of the class row's icon id in g_WfTextureIds (classes 2020-2024
// count as class 120); -1 for class 0, a class without a row or an icon id
// that was not loaded.
int32_t gFindClassFaceTextureSlot(int32_t classId);
// Magic list and forgotten list by skill id (learn ids converted): the
// index, -1; the level, 0.
int32_t gFindMagicEntryBySkillId(const stcCharaRecord* record, int32_t skillId);
int32_t gFindForgottenMagicBySkillId(const stcCharaRecord* record, int32_t skillId);
int32_t gGetMagicLevelBySkillId(const stcCharaRecord* record, int32_t skillId);
// The magic-list entries usable now (weapon kind, class category, map
// type, team); their indices into out when given (room for 96); the count.
int32_t gListUsableMagic(const stcCharaRecord* record, int16_t* out, int32_t ignored, bool anyWeapon);
