#pragma once
// Enemies made up on the fly: their level on an item's world and by the
// difficulty, the equipment they carry, their resistances (gRollElementResists,
// gamefuncs/chara_creation.h), spells, class magic and one passive skill.
// Each works on a record already built from its class row. Every draw is a
// gRand draw, in the order these rules give. Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;

// The number of level tiers (1, 3, 6, ... 7900, then 9999) at or below the
// level: 1 for level 1, 60 for 9999.
int32_t gLevelTier(int32_t level);
// Enemy level on a floor of the item's world (its rank r): base (r + 8) x
// (r + 7) below 39, 3000 at 39, 6000 above, by the floor and the difficulty
// (0 under game flag 3400); 2..9999. The base level has no cap and always
// the difficulty.
int32_t gCalcItemWorldEnemyLevel(const stcItemWork* item, int32_t floor);
int32_t gCalcItemWorldBaseLevel(const stcItemWork* item, int32_t floor);
// level x (d + 5) / 5 + 2d: 1 when that is 0 or less, else at most 9999 (d 0
// under game flag 3400); the second without the flag and the cap.
int32_t gScaleEnemyLevel(int32_t level);
int32_t gScaleLevelByDifficulty(int32_t level);
// An item rank for an enemy of strength n (four or five draws).
int32_t gRollEnemyItemRank(int32_t n);
// The weapon (70 in 100) and up to three further items for the record, a
// the area's strength step (mode 6 when non-zero, else 4).
void gEquipGeneratedEnemy(stcCharaRecord* record, int32_t a);
// The same with the weapon kind (1-7, -1 any), the item kind (-1: 9-14),
// the creation mode (-1: by a), the two chances and the slot (-1 all three
// after the weapon, 0-3 that slot only, 0 the weapon). The default form uses
// chances 70 and 70 and every slot.
void gEquipGeneratedEnemyEx(stcCharaRecord* record, int32_t a, int32_t weaponKind, int32_t itemKind, int32_t mode,
                            int32_t weaponChance, int32_t itemChance, int32_t slot);
void gEquipGeneratedEnemyDefault(stcCharaRecord* record, int32_t a, int32_t weaponKind, int32_t itemKind,
                                 int32_t mode);
// The item in the weapon slot (mode 6) of a record of class category other
// than 1.
void gGiveGeneratedItem(stcCharaRecord* record, uint16_t itemId);
// 1 + a number below 7.
int32_t gRandomWeaponKind();
// A random class id among the category-1 class rows of the weapon kind (any
// kind for -1; class row byte kClassRowWeaponKind) whose last digit is at
// most the limit, at most 2000 candidates in row order; 0 when none (then
// nothing is drawn).
int32_t gPickRandomMonsterClass(int32_t weaponKind, int32_t limit);
// For a record whose class is not of category 1, 70 times in 100: the item
// in the slot (0-3) goes with its kind's mastery experience, and a monster of
// the weapon kind (-1: a drawn kind 1-7; a number below 7 is drawn in any
// case) whose class id ends in 0-5 and of the record's level is spawned,
// linked into the record as its weapon (gLinkCharaAsWeapon) and its unit
// released; the kind's mastery experience is set for the level. The result
// is level x 4 + 3; 0 when nothing is given (category 1, the draw, a slot
// outside 0-3); -1 when no class qualifies or the spawn fails.
int32_t gGiveMonsterWeapon(stcCharaRecord* record, int32_t slot, int32_t weaponKind);
// With the chance in 100: one to three spells of the record's strongest
// element or a random one, or of the 801 row.
void gGiveGeneratedEnemySpells(stcCharaRecord* record, int32_t chance);
// With the chance in 100: magic of the class's enemymagic.dat row that the
// level reaches. A draw that leaves one candidate gives nothing: one
// candidate is never given.
void gGiveGeneratedEnemyMagic(stcCharaRecord* record, int32_t chance);
// With the chance in 100: one passive skill of the class's enemyskill.dat
// row that the level reaches, from the second list two times in three.
void gGiveGeneratedEnemySkill(stcCharaRecord* record, int32_t chance);
