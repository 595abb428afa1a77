/*
 * Keeps play statistics as typed fields at fixed byte offsets of one shared block in the game
 * work. The public functions pick the field, step and cap; the small helpers copy the value out,
 * adjust it and copy it back. One event may touch several fields: defeats feed a total, a cycle
 * count and a 64-bit copy, and gResetCycleRecords clears just the cycle counts. The type passed to
 * a helper must match the field's width, or the write spills into its neighbour.
 */
#include "game/rt560e/records/game/play_record_levels.h"

#include <cstddef>
#include <cstring>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

// Copying through memcpy lets a field of any width be read from the byte array without an aligned,
// typed pointer. The offset is not checked, so the whole value must lie inside the block.
template <class T>
T ReadRecord(int32_t offset) {
    T value = 0;
    std::memcpy(&value, g_GameWork.encyclopediaRecords + offset, sizeof value);
    return value;
}

template <class T>
void WriteRecord(int32_t offset, T value) {
    std::memcpy(g_GameWork.encyclopediaRecords + offset, &value, sizeof value);
}

// The value is capped before the comparison, so a record already at the cap is not written again.
// Against a record of 500, a hit of 400 changes nothing.
void KeepLargerDamage(int32_t offset, int64_t value) {
    if (value > kMaxDamageRecordCap) value = kMaxDamageRecordCap;
    if (value > ReadRecord<int64_t>(offset)) WriteRecord(offset, value);
}

constexpr uint32_t kRecordCountCap = 999999999u;

void CountRecord(int32_t offset, uint32_t cap = kRecordCountCap) {
    const uint32_t count = ReadRecord<uint32_t>(offset);
    // The last step goes from cap - 1 to cap, after which the count stands still and cannot wrap.
    if (count < cap) WriteRecord(offset, count + 1);
}
void RecordCount16(int32_t offset, uint16_t cap) {
    const uint16_t count = ReadRecord<uint16_t>(offset);
    // The addition is done as int; the cast back makes WriteRecord store two bytes instead of
    // four.
    if (count < cap) WriteRecord(offset, static_cast<uint16_t>(count + 1));
}
// Adds n to a 64-bit count, compared signed, at most the cap.
void RecordAdd64(int32_t offset, int64_t n, int64_t cap = kRecordCountCap) {
    const int64_t sum = ReadRecord<int64_t>(offset) + n;
    WriteRecord(offset, sum > cap ? cap : sum);
}
void RecordStep64(int32_t offset, int64_t cap = kRecordCountCap) {
    const int64_t count = ReadRecord<int64_t>(offset);
    if (count < cap) WriteRecord(offset, count + 1);
}
void RecordAdd16(int32_t offset, int32_t n) {
    // The sum is taken in 16 bits before the cap.
    const uint16_t sum = static_cast<uint16_t>(ReadRecord<uint16_t>(offset) + n);
    // 9,990 plus 20 gives 10,010 and is stored as 9,999.
    WriteRecord(offset, static_cast<uint16_t>(sum > 9999 ? 9999 : sum));
}
void RecordAdd32(int32_t offset, int32_t n) {
    // Widening first keeps the sum from wrapping at 32 bits before the cap is applied: 999,999,990
    // plus 20 is stored as 999,999,999.
    const uint64_t sum = uint64_t(ReadRecord<uint32_t>(offset)) + uint32_t(n);
    WriteRecord(offset, static_cast<uint32_t>(sum > kRecordCountCap ? kRecordCountCap : sum));
}
template <class T>
void RecordKeepLarger(int32_t offset, int64_t value, T cap) {
    // A negative value would turn into a huge unsigned one below and be stored as the cap.
    if (value < 0) return;
    const uint64_t v = uint64_t(value);
    if (v > uint64_t(ReadRecord<T>(offset))) WriteRecord(offset, static_cast<T>(v > uint64_t(cap) ? cap : v));
}

// Gives a field's byte offset in the int32_t form the helpers take, so the struct layout decides
// where each record lies.
#define ZANT_RECORD_AT(field) static_cast<int32_t>(offsetof(stcPlayRecordBlock, field))

}  // namespace

int32_t gGetHighestLevelRecord() { return ReadRecord<uint16_t>(kHighestLevelRecordOffset); }

void gRecordHighestLevel(int32_t level) {
    // The record is read as unsigned, so a level of 0 or less also ends here.
    if (level <= gGetHighestLevelRecord()) return;
    // A 16-bit field: the rebirth record follows at offset 34.
    WriteRecord(kHighestLevelRecordOffset, static_cast<uint16_t>(level > 9999 ? 9999 : level));
}

void gRecordMaxHitDamage(int64_t value) { KeepLargerDamage(kMaxHitDamageRecordOffset, value); }
void gRecordMaxDamageTotal(int64_t value) { KeepLargerDamage(kMaxDamageTotalRecordOffset, value); }
int64_t gGetMaxHitDamageRecord() { return ReadRecord<int64_t>(kMaxHitDamageRecordOffset); }
int64_t gGetMaxDamageTotalRecord() { return ReadRecord<int64_t>(kMaxDamageTotalRecordOffset); }
void gRecordFlag1508Change() {
    // Reads and writes a full 64-bit value and applies no limit, unlike the capped counters.
    WriteRecord(kFlag1508ChangeRecordOffset, ReadRecord<uint64_t>(kFlag1508ChangeRecordOffset) + 1);
}
uint64_t gGetFlag1508ChangeRecord() { return ReadRecord<uint64_t>(kFlag1508ChangeRecordOffset); }

void gRecordMaxGeoChain(int32_t chain) {
    if (chain <= 0) return;
    // Limited before narrowing: a chain of 70,000 would otherwise become 4,464 in 16 bits.
    const uint16_t value = static_cast<uint16_t>(chain > 59999 ? 59999 : chain);
    if (value > ReadRecord<uint16_t>(kMaxGeoChainRecordOffset)) WriteRecord(kMaxGeoChainRecordOffset, value);
}
int32_t gGetMaxGeoChainRecord() { return ReadRecord<uint16_t>(kMaxGeoChainRecordOffset); }
void gRecordUnitDefeated() { CountRecord(kUnitDefeatedRecordOffset); }
void gRecordSteal() { CountRecord(kStealRecordOffset); }
void gRecordCursorJump() {
    CountRecord(kCursorJumpRecordOffset);
    // The copy is tested against its own value, not the 32-bit count's, so either can stop while
    // the other still rises.
    const int64_t copy = ReadRecord<int64_t>(kCursorJumpCopyRecordOffset);
    if (copy < 999999999) WriteRecord(kCursorJumpCopyRecordOffset, copy + 1);
}
uint32_t gGetCursorJumpRecord() { return ReadRecord<uint32_t>(kCursorJumpRecordOffset); }
int64_t gGetCursorJumpCopyRecord() { return ReadRecord<int64_t>(kCursorJumpCopyRecordOffset); }
uint32_t gGetUnitDefeatedRecord() { return ReadRecord<uint32_t>(kUnitDefeatedRecordOffset); }
uint32_t gGetStealRecord() { return ReadRecord<uint32_t>(kStealRecordOffset); }

stcPlayRecordBlock gGetPlayRecords() {
    stcPlayRecordBlock block;
    // Later records do not show in the returned block, and changes to it do not reach the game
    // work.
    std::memcpy(&block, g_PlayRecords, sizeof block);
    return block;
}

// The same n goes to all three fields, but the 16-bit ones stop at 9,999 while the 64-bit copy
// runs on to 999,999,999.
void gRecordFriendlyDefeats(int32_t n) {
    RecordAdd16(ZANT_RECORD_AT(friendlyDefeats), n);
    RecordAdd16(ZANT_RECORD_AT(friendlyDefeatsCycle), n);
    RecordAdd64(ZANT_RECORD_AT(friendlyDefeatsCopy), n);
}

void gRecordEnemyDefeats(int32_t n) {
    RecordAdd32(ZANT_RECORD_AT(enemyDefeats), n);
    RecordAdd32(ZANT_RECORD_AT(enemyDefeatsCycle), n);
    RecordAdd64(ZANT_RECORD_AT(enemyDefeatsCopy), n);
}

void gRecordDefeatedKind(int32_t mask) {
    const uint32_t bits = static_cast<uint32_t>(mask);
    // Bits are only added, so the record gathers every kind seen since the block was last cleared.
    WriteRecord(ZANT_RECORD_AT(defeatedKinds), ReadRecord<uint32_t>(ZANT_RECORD_AT(defeatedKinds)) | bits);
    // The bit tests are independent: a mask of 0x1100 raises both kind-1000 counters and the
    // kind-100 counter.
    if ((bits & 0x1000u) != 0) {
        RecordStep64(ZANT_RECORD_AT(kind1000Defeats));
        CountRecord(ZANT_RECORD_AT(kind1000Defeats32));
    }
    if ((bits & 0x2000u) != 0) {
        // The flag is read at the moment of the defeat, and exactly one of the two counters is
        // addressed.
        RecordStep64(gCheckGameFlag(3221) != 0 ? ZANT_RECORD_AT(kind2000DefeatsLate) : ZANT_RECORD_AT(kind2000Defeats));
    }
    if ((bits & 0x100u) != 0) CountRecord(ZANT_RECORD_AT(kind100Defeats));
}

void gResetCycleRecords() {
    // The typed zeros set the write width: two bytes for the friendly count, four for the enemy
    // count.
    WriteRecord(ZANT_RECORD_AT(friendlyDefeatsCycle), uint16_t{0});
    WriteRecord(ZANT_RECORD_AT(enemyDefeatsCycle), uint32_t{0});
}
// With the largest 64-bit value as the cap, the step stops just short of signed overflow.
void gRecordNewCycle() { RecordStep64(ZANT_RECORD_AT(newCycles), INT64_MAX); }
// Stored without comparison, so it can lower the record. The 16-bit type matters: a plain int
// would write four bytes and clear the rebirth record at offset 34.
void gInitHighestLevelRecord() { WriteRecord(kHighestLevelRecordOffset, uint16_t{1}); }
void gPlayRebirthCountRecord(int32_t count) { RecordKeepLarger<uint16_t>(ZANT_RECORD_AT(highestRebirths), count, 9999); }
void gCountRebirthRecord() { CountRecord(ZANT_RECORD_AT(rebirths), 999999u); }

void gRecordType3RunStart() { RecordCount16(ZANT_RECORD_AT(type3RunsStarted), 9999); }
// A floor above 100 is recorded as 100, and a shallower floor than the record changes nothing.
void gRecordType3Deepest(int32_t floor) { RecordKeepLarger<uint16_t>(ZANT_RECORD_AT(type3Deepest), floor, 100); }
void gRecordType3RunEnd() {
    CountRecord(ZANT_RECORD_AT(type3RunsEnded));
    // The count is read back after the raise, so the run that takes it from 29 to 30 already
    // reports. The hook may be unset and is tested before the call.
    if (ReadRecord<uint32_t>(ZANT_RECORD_AT(type3RunsEnded)) >= 30 && g_AchievementHook != nullptr) g_AchievementHook(43);
}
void gRecordType5RunStart() { RecordCount16(ZANT_RECORD_AT(type5RunsStarted), 9999); }
void gRecordType5Deepest(int32_t floor) { RecordKeepLarger<uint16_t>(ZANT_RECORD_AT(type5Deepest), floor, 100); }
void gRecordType5RunEnd() { CountRecord(ZANT_RECORD_AT(type5RunsEnded)); }

// This and the next two fields are 64-bit and need RecordStep64; the plain counters after them are
// 32-bit and use CountRecord.
void gRecordHospitalHeal() { RecordStep64(ZANT_RECORD_AT(hospitalHeals)); }
void gRecordBattleCleared() { RecordStep64(ZANT_RECORD_AT(battlesCleared)); }
void gRecordSpecialMapCleared() { RecordStep64(ZANT_RECORD_AT(specialMapsCleared)); }
void gRecordFlaggedFieldEntry() { CountRecord(ZANT_RECORD_AT(flaggedFieldEntries)); }
void gRecordStartKind3Battle() { CountRecord(ZANT_RECORD_AT(startKind3Battles)); }
void gRecordAssemblyVote() { CountRecord(ZANT_RECORD_AT(assemblyVotes)); }
void gRecordThrow() { CountRecord(ZANT_RECORD_AT(throws)); }
void gRecordActionExecuted() { CountRecord(ZANT_RECORD_AT(actionsExecuted)); }
void gRecordSenatorGift() { CountRecord(ZANT_RECORD_AT(senatorGifts)); }
// Replaces the stored percentage outright, so a lower value is kept too; the float fills the
// field's four bytes.
void gSetItemBookPercentRecord(float percent) { WriteRecord(ZANT_RECORD_AT(itemBookPercent), percent); }

#undef ZANT_RECORD_AT
