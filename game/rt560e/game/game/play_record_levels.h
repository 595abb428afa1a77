#pragma once
// The facility screens' play records that gameplay keeps as highest values:
// the game work's encyclopedia records (byte 2,240,632), little-endian
// fields at their offsets in the block. Main thread only.

#include <cstdint>

// The largest damage of one hit dealt by a team-0 character (64-bit).
inline constexpr int32_t kMaxHitDamageRecordOffset = 0;
// The largest running damage total of the skill-damage command (64-bit).
inline constexpr int32_t kMaxDamageTotalRecordOffset = 8;
// The highest level a player character reached (16-bit).
inline constexpr int32_t kHighestLevelRecordOffset = 32;
// The changes of game flag 1508 by the script's set-item system call
// (64-bit, no cap).
inline constexpr int32_t kFlag1508ChangeRecordOffset = 160;
// The longest geo-panel chain (16-bit, at most 59,999).
inline constexpr int32_t kMaxGeoChainRecordOffset = 16;
// Units defeated in battle by panels, throws and the like; successful steals
// (32-bit each, below 999,999,999).
inline constexpr int32_t kUnitDefeatedRecordOffset = 1112;
// Cursor jumps (32-bit) and their 64-bit copy, each below 999,999,999.
inline constexpr int32_t kCursorJumpRecordOffset = 56;
inline constexpr int32_t kCursorJumpCopyRecordOffset = 120;
inline constexpr int32_t kStealRecordOffset = 1116;
inline constexpr int64_t kMaxDamageRecordCap = INT64_C(99999999999999);

// When the level is above the recorded value, the record becomes
// min(level, 9999).
void gRecordHighestLevel(int32_t level);
int32_t gGetHighestLevelRecord();
// Each keeps the larger of the record and the value, at most
// 99,999,999,999,999.
void gRecordMaxHitDamage(int64_t value);
void gRecordMaxDamageTotal(int64_t value);
int64_t gGetMaxHitDamageRecord();
int64_t gGetMaxDamageTotalRecord();
// Adds 1 to the count of flag 1508 changes.
void gRecordFlag1508Change();
uint64_t gGetFlag1508ChangeRecord();
// Keeps the larger of the record and the chain count, at most 59,999.
void gRecordMaxGeoChain(int32_t chain);
int32_t gGetMaxGeoChainRecord();
// One more while below 999,999,999.
void gRecordUnitDefeated();
void gRecordSteal();
uint32_t gGetUnitDefeatedRecord();
// A jump of the map cursor: both jump counts one more while below
// 999,999,999.
void gRecordCursorJump();
uint32_t gGetCursorJumpRecord();
int64_t gGetCursorJumpCopyRecord();
uint32_t gGetStealRecord();
