/*
 * Reads and writes play records as fixed-width fields at byte offsets in the game work's
 * encyclopediaRecords. The template type sets a field's width, so its reader and its writer must
 * use the same type. On top of these two copies sit records that keep a maximum and records that
 * count up.
 */
#include "game/rt560e/game/game/play_record_levels.h"

#include <cstring>

#include "game/rt560e/game/game/game_work.h"

namespace {

template <class T>
T ReadRecord(int32_t offset) {
    T value = 0;
    std::memcpy(&value, g_GameWork.encyclopediaRecords + offset, sizeof value);
    return value;
}

// T is deduced from the value, so the argument's type decides how many bytes are overwritten.
template <class T>
void WriteRecord(int32_t offset, T value) {
    std::memcpy(g_GameWork.encyclopediaRecords + offset, &value, sizeof value);
}

void KeepLargerDamage(int32_t offset, int64_t value) {
    // Clamping comes before the comparison, so a record already at the cap is not written again.
    if (value > kMaxDamageRecordCap) value = kMaxDamageRecordCap;
    if (value > ReadRecord<int64_t>(offset)) WriteRecord(offset, value);
}

void CountRecord(int32_t offset) {
    const uint32_t count = ReadRecord<uint32_t>(offset);
    // 999999998 still becomes 999999999; from there the count stands still.
    if (count < 999999999u) WriteRecord(offset, count + 1);
}

}  // namespace

int32_t gGetHighestLevelRecord() { return ReadRecord<uint16_t>(kHighestLevelRecordOffset); }

void gRecordHighestLevel(int32_t level) {
    if (level <= gGetHighestLevelRecord()) return;
    // A 16-bit field: the rebirth record follows at offset 34.
    WriteRecord(kHighestLevelRecordOffset, static_cast<uint16_t>(level > 9999 ? 9999 : level));
}

void gRecordMaxHitDamage(int64_t value) { KeepLargerDamage(kMaxHitDamageRecordOffset, value); }
void gRecordMaxDamageTotal(int64_t value) { KeepLargerDamage(kMaxDamageTotalRecordOffset, value); }
int64_t gGetMaxHitDamageRecord() { return ReadRecord<int64_t>(kMaxHitDamageRecordOffset); }
int64_t gGetMaxDamageTotalRecord() { return ReadRecord<int64_t>(kMaxDamageTotalRecordOffset); }
void gRecordFlag1508Change() {
    WriteRecord(kFlag1508ChangeRecordOffset, ReadRecord<uint64_t>(kFlag1508ChangeRecordOffset) + 1);
}
uint64_t gGetFlag1508ChangeRecord() { return ReadRecord<uint64_t>(kFlag1508ChangeRecordOffset); }

void gRecordMaxGeoChain(int32_t chain) {
    if (chain <= 0) return;
    // Clamped before narrowing: 70000 cast straight to 16 bits would wrap to 4464.
    const uint16_t value = static_cast<uint16_t>(chain > 59999 ? 59999 : chain);
    if (value > ReadRecord<uint16_t>(kMaxGeoChainRecordOffset)) WriteRecord(kMaxGeoChainRecordOffset, value);
}
int32_t gGetMaxGeoChainRecord() { return ReadRecord<uint16_t>(kMaxGeoChainRecordOffset); }
void gRecordUnitDefeated() { CountRecord(kUnitDefeatedRecordOffset); }
void gRecordSteal() { CountRecord(kStealRecordOffset); }
void gRecordCursorJump() {
    CountRecord(kCursorJumpRecordOffset);
    // The copy is tested against its own value, so it can go on counting after the 32-bit count
    // has stopped.
    const int64_t copy = ReadRecord<int64_t>(kCursorJumpCopyRecordOffset);
    if (copy < 999999999) WriteRecord(kCursorJumpCopyRecordOffset, copy + 1);
}
uint32_t gGetCursorJumpRecord() { return ReadRecord<uint32_t>(kCursorJumpRecordOffset); }
int64_t gGetCursorJumpCopyRecord() { return ReadRecord<int64_t>(kCursorJumpCopyRecordOffset); }
uint32_t gGetUnitDefeatedRecord() { return ReadRecord<uint32_t>(kUnitDefeatedRecordOffset); }
uint32_t gGetStealRecord() { return ReadRecord<uint32_t>(kStealRecordOffset); }
