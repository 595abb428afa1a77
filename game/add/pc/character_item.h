#pragma once
// The character item rule: the item record that stands for a character (the
// item character) held as equipment by another (the wielder). The unit item
// screen shows it and the weapon links make it when a character becomes a
// weapon (installed as the links' item builder by gInstallGameHooks).
//
// The record bytes the rule reads and writes, by name:
// - the item character's rank R: the low byte of `classTier`, signed;
// - the side byte: `origin` (non-zero for a character outside the party);
// - an equipped item's link mark: `byte228`;
// - an item's two extra bytes: `byte209` and `byte212`;
// - the item's level byte: `level`; the byte the rule clears: `byte229`.

#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;

inline constexpr int64_t kCharacterItemStatCap = 99999999;

// Fills `item` for `chara` in the hands of `wielder` (null: no wielder, so
// no weapon and no class test). Nothing without an item or a character.
void gMakeCharacterItem(stcItemWork* item, const stcCharaRecord* chara, const stcCharaRecord* wielder);
// The percent P of the rule (rank, residents of kind 72, passive 606).
int32_t gCharacterItemPercent(const stcCharaRecord* chara, const stcCharaRecord* wielder);
