/*
 * Refills the roster's HP and SP, numbers the tactics map's cells and answers status and equipment
 * questions about a character record. The two equipment bonuses share one helper that sums a habit
 * over the worn items and differ only in the habit id they pass.
 */
#include "game/rt560e/rules/character/chara_utils.h"

#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/script/script_roster.h"

uint16_t g_CellIndexTable[kCellIndexSide * kCellIndexSide];

namespace {

constexpr int32_t kPassiveStatusTurns = 810;
constexpr int32_t kBaseStatusTurns = 3;

int32_t EquipHabitBonus(const stcCharaRecord& record, uint16_t habitId) {
    int32_t sum = 0;
    for (const stcItemWork& item : record.equip) {
        if (item.itemId == 0) continue;
        // The slot count comes from the item itself, so it is held to the array size before
        // indexing.
        const int32_t slots = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
        for (int32_t i = 0; i < slots; ++i) {
            if (item.habit[i].habitId == habitId) sum += gGetHabitValue(item.habit[i]);
        }
    }
    // The bonus is half the sum, at most 12: 25 halves to 12 and anything above gives 12 too. A
    // sum of 1 would halve to 0 and is raised to 1, while a negative sum is returned unhalved.
    if (sum > 25) return 12;
    if (sum <= 0) return sum;
    return sum / 2 > 0 ? sum / 2 : 1;
}

}  // namespace

void gInitCellIndexTable() {
    for (int32_t x = 0; x < kCellIndexSide; ++x) {
        for (int32_t z = 0; z < kCellIndexSide; ++z) {
            g_CellIndexTable[x * kCellIndexSide + z] = static_cast<uint16_t>(x * kCellIndexSide + z);
        }
    }
}

void gRestoreRosterHpSp() {
    for (int32_t i = 0; i < 64; ++i) {
        stcCharaRecord* record = gGetRosterCharacter(i, 0);
        if (record == nullptr || record->origin != 0) continue;
        // The maxima are taken as they stand and nothing is recalculated here, so the stats must
        // be up to date before the call.
        record->hp = record->stat[0];
        record->sp = record->stat[1];
        std::memset(record->statusValue, 0, sizeof record->statusValue);
    }
}

// The remainder keeps the shift below 32, so n = 32 wraps round to bit 0.
void stcCharaRecord::mSetImmune(int32_t n) { classValue |= 1u << (static_cast<uint32_t>(n) % 32u); }


// Maps status slots to immunity bits: 1..5 to bits 0..4, 8..13 to 6..11, 14..16 all to the one bit
// 16, and 23..28 to 17..22. Any other slot has no immunity.
bool stcCharaRecord::mIsImmuneToStatus(int32_t slot) const {
    if (slot >= 1 && slot <= 5) return mIsImmune(slot - 1);
    if (slot >= 8 && slot <= 13) return mIsImmune(slot - 2);
    if (slot >= 14 && slot <= 16) return mIsImmune(16);
    if (slot >= 23 && slot <= 28) return mIsImmune(slot - 6);
    return false;
}

// A passive value of 2 gives 5 turns; without a record the base of 3 remains.
int32_t stcCharaRecord::mGetStatusTurnLimit(const stcCharaRecord* record) {
    if (record == nullptr) return kBaseStatusTurns;
    return record->mGetPassiveSkillValue(kPassiveStatusTurns) + kBaseStatusTurns;
}

int32_t stcCharaRecord::mGetEquipHabit71Bonus(const stcCharaRecord* record) {
    return record == nullptr ? 0 : EquipHabitBonus(*record, 71);
}

int32_t stcCharaRecord::mGetEquipHabit72Bonus() const { return EquipHabitBonus(*this, 72); }
