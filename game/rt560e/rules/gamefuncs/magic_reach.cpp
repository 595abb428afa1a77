/*
 * Reads a magic's figures from its magic.dat row, choosing for each user between two neighbouring
 * columns. gUsesWeaponMagicVariant makes the choice from the merge state or the equipment, and
 * BytePair and WordPair apply it, so the accessors for reach, knockback and tactics only name a
 * column. Power and SP cost go one step further: the word read is an id, which FindValueRow seeks
 * in a second table and ValueOf turns into one of twelve values. No result is stored, so a change
 * of weapon shows at the next call.
 */
#include "game/rt560e/rules/gamefuncs/magic_reach.h"

#include "core/byte_order.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

// magic.dat column pairs: plain, variant.
constexpr size_t kPowerRow = 44;
constexpr size_t kSpCostRow = 48;
constexpr size_t kTacticsA = 323;
constexpr size_t kRange = 331;
constexpr size_t kVerticalReach = 333;
constexpr size_t kAttackMap = 336;
constexpr size_t kTacticsB = 342;
constexpr size_t kKnockback = 344;
constexpr size_t kKnockbackRise = 346;
constexpr size_t kKnockbackDrop = 348;
// A single byte, not a pair: gCanTeachMagicOnward reads it without asking for the variant.
constexpr size_t kTeachable = 350;

// magicpower.dat, magicspendSP.dat: u16 id, 2 bytes, 12 u32 values.
constexpr size_t kValues = 4;
// Column 11, the last, starts at byte 4 + 4 x 11 = 48, so a row is read up to byte 51.
constexpr int32_t kColumns = 12;

int32_t ChosenWeaponSlot(const stcCharaRecord* record, const stcMagicDatRow* row) {
    if (record == nullptr) return -1;
    return record->mChooseWeaponSlot(row != nullptr ? row->mBytes : nullptr);
}

// A byte pair: the plain column, the variant one byte after it.
int32_t BytePair(const stcCharaRecord* record, const stcMagicDatRow* row, size_t plain) {
    if (row == nullptr) return 0;
    // For kRange this is byte 331, or byte 332 for the variant.
    return row->mBytes[gUsesWeaponMagicVariant(record, row) ? plain + 1 : plain];
}

// A u16 pair: the variant two bytes after the plain one.
uint16_t WordPair(const stcCharaRecord* record, const stcMagicDatRow* row, size_t plain) {
    if (row == nullptr) return 0;
    return ReadU16(row->mBytes + (gUsesWeaponMagicVariant(record, row) ? plain + 2 : plain));
}

// Linear search in which the first match wins; ids are compared as 16 bits. Id 0 is turned down
// before the loop, so a magic row with no power or cost id ends as -1 here and reads 0 in ValueOf.
template <class Row>
int32_t FindValueRow(const clsDataBase<Row>* table, int32_t id) {
    if (table == nullptr || table->mRows == nullptr || id == 0) return -1;
    for (uint32_t i = 0; i < table->mCount; ++i) {
        if (ReadU16(table->mRows[i].mBytes) == static_cast<uint16_t>(id)) return static_cast<int32_t>(i);
    }
    return -1;
}

template <class Row>
uint32_t ValueOf(const clsDataBase<Row>& table, uint16_t id, int32_t column) {
    // Without this check a column of 12 would read the four bytes after the row's last value.
    if (column < 0 || column >= kColumns) return 0;
    const int32_t index = FindValueRow(&table, id);
    return index < 0 ? 0 : ReadU32(table.mRows[index].mBytes + kValues + 4 * column);
}

}  // namespace

bool gUsesWeaponMagicVariant(const stcCharaRecord* record, const stcMagicDatRow* row) {
    if (record == nullptr || row == nullptr) return false;
    // For kind 1 the member count decides alone; the row's weapon kind and the equipment are not
    // looked at.
    if (gIsKind1Chara(record)) return record->merge.memberCount != 0;
    const uint8_t weaponKind = row->mBytes[kMagicDatWeaponKind];
    if (weaponKind == 0) return false;
    const int32_t slot = ChosenWeaponSlot(record, row);
    // Any other slot, -1 included, means the plain column; past this point the index into equip is
    // 0 or 1.
    if (slot < 0 || slot > 1) return false;
    const stcItemWork& item = record->equip[slot];
    // The matching weapon kind is not enough: the item must also pass mIsCategory4Low.
    return item.kind == weaponKind && item.mIsCategory4Low();
}

int32_t gGetMagicAttackMapId(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return WordPair(record, row, kAttackMap);
}
int32_t gGetMagicRangeForUnit(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return BytePair(record, row, kRange);
}
int32_t gGetMagicVerticalReachForUnit(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return BytePair(record, row, kVerticalReach);
}
int32_t gGetMagicKnockback(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return BytePair(record, row, kKnockback);
}
bool gHasMagicKnockback(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return gGetMagicKnockback(record, row) != 0;
}
int32_t gGetMagicKnockbackRise(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return BytePair(record, row, kKnockbackRise);
}
int32_t gGetMagicKnockbackDrop(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return BytePair(record, row, kKnockbackDrop);
}
int32_t gGetMagicTacticsValueA(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return BytePair(record, row, kTacticsA);
}
int32_t gGetMagicTacticsValueB(const stcCharaRecord* record, const stcMagicDatRow* row) {
    return BytePair(record, row, kTacticsB);
}
bool gCanTeachMagicOnward(const stcMagicDatRow* row) { return row != nullptr && row->mBytes[kTeachable] != 0; }

uint32_t gGetMagicPowerValue(const stcCharaRecord* record, const stcMagicDatRow* row, int32_t column) {
    if (row == nullptr) return 0;
    return ValueOf(g_MagicPowerDat, WordPair(record, row, kPowerRow), column);
}

uint32_t gGetMagicSpCostValue(const stcCharaRecord* record, const stcMagicDatRow* row, int32_t column) {
    if (row == nullptr) return 0;
    return ValueOf(g_MagicSpendSPDat, WordPair(record, row, kSpCostRow), column);
}

int32_t gFindPowerRowIndex(const clsDataBase<stcMagicPowerDat>* table, int32_t id) { return FindValueRow(table, id); }
int32_t gFindPowerRowIndex(const clsDataBase<stcMagicSpendSPDat>* table, int32_t id) {
    return FindValueRow(table, id);
}
