#pragma once
// A magic's reach and power for its user: many magic rows hold a plain and a
// weapon variant of each column pair, the variant applying while the user
// fights with the weapon kind the row names (or, for a class of kind 1,
// while merged). Every accessor takes the user's record and the row; a null
// row reads 0.

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"


bool gUsesWeaponMagicVariant(const stcCharaRecord* record, const stcMagicDatRow* row);

int32_t gGetMagicAttackMapId(const stcCharaRecord* record, const stcMagicDatRow* row);
int32_t gGetMagicRangeForUnit(const stcCharaRecord* record, const stcMagicDatRow* row);
int32_t gGetMagicVerticalReachForUnit(const stcCharaRecord* record, const stcMagicDatRow* row);
int32_t gGetMagicKnockback(const stcCharaRecord* record, const stcMagicDatRow* row);
bool gHasMagicKnockback(const stcCharaRecord* record, const stcMagicDatRow* row);
int32_t gGetMagicKnockbackRise(const stcCharaRecord* record, const stcMagicDatRow* row);
int32_t gGetMagicKnockbackDrop(const stcCharaRecord* record, const stcMagicDatRow* row);
int32_t gGetMagicTacticsValueA(const stcCharaRecord* record, const stcMagicDatRow* row);
int32_t gGetMagicTacticsValueB(const stcCharaRecord* record, const stcMagicDatRow* row);
bool gCanTeachMagicOnward(const stcMagicDatRow* row);

// Value `column` (0-11) of the magicpower.dat / magicspendSP.dat row named by
// the row's power / SP cost row id for this user; 0 when that id names no
// row or the column is outside the row.
uint32_t gGetMagicPowerValue(const stcCharaRecord* record, const stcMagicDatRow* row, int32_t column);
uint32_t gGetMagicSpCostValue(const stcCharaRecord* record, const stcMagicDatRow* row, int32_t column);

// Index of the row with the id in a power-style table; -1 for id 0 or none.
int32_t gFindPowerRowIndex(const clsDataBase<stcMagicPowerDat>* table, int32_t id);
int32_t gFindPowerRowIndex(const clsDataBase<stcMagicSpendSPDat>* table, int32_t id);
