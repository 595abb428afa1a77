#pragma once
// What a consumable item does to the unit it is used on in battle:
// experience, levels, the point counter, the permanent stat bonuses, and
// healing by amount or by percentage. Each changes the target's record up
// to the same ceilings as a use from the field menus
// (gamefuncs/item_use_caps.h), refreshes the target and its neighbours,
// plays its glow and sound 51 on the target and, when asked, announces the
// result in a blue window. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcItemWork;

// Experience += (p412 + bonus + 100) x stat 0 / 100, p412 the user's value
// of passive skill 412; up to 2^56.
void gItemAddExp(const clsCharacter* user, clsCharacter* target, const stcItemWork* item, int32_t bonus,
                 bool announce);
// Experience := what the level plus the item row's value 0 needs; up to
// 2^56.
void gItemAddLevels(clsCharacter* target, const stcItemWork* item, bool announce);
// Point counter += (p412 + bonus + 100) x stat 0 / 100; up to 9,999,999.
void gItemAddCounter(const clsCharacter* user, clsCharacter* target, const stcItemWork* item, int32_t bonus,
                     bool announce);
// Point counter += the row's value 0 x 10000; up to 9,999,999.
void gItemAddCounterFixed(clsCharacter* target, const stcItemWork* item, bool announce);
// Permanent stat bonus k += (bonus + 100) x stat k / 100, each up to
// 99,999,999.
void gItemAddStats(clsCharacter* target, const stcItemWork* item, int32_t bonus, bool announce);
// HP and SP by the item's stats 0 and 1, scaled as the experience; each up
// to its maximum. The numbers shown are the full computed amounts.
void gItemHeal(const clsCharacter* user, clsCharacter* target, const stcItemWork* item, int32_t bonus);
// HP and SP by the row's values 0 and 1 in percent of their maxima; nothing
// for an item without a row.
void gItemHealPercent(const clsCharacter* user, clsCharacter* target, const stcItemWork* item);

// The item row's effect value 0 or 1 (signed 16-bit); 0 without a row.
int32_t gItemRowValue(uint16_t itemId, int32_t which);

// The glows at the target, 1 unit above its position: quad 115 (scale 200,
// speed 50, 60 frames), and quad 137 (scale 100, 120 frames).
void gItemGlow(const clsCharacter* target);
void gItemGlow2(const clsCharacter* target);
void gItemGlow3(const clsCharacter* target);
void gItemHealGlow(const clsCharacter* target);
