#pragma once
// The play records that gameplay keeps: the game work's 1,360-byte record
// block (byte 2,240,632, `g_PlayRecords`), little-endian fields at their
// offsets in the block, each counter saturating at its cap. The encyclopedia
// clears the block with its rebuild and shows it on its record pages. Main
// thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

// The block's fields in place (read and written through memcpy at their
// offsets, so the byte block of the game work stays as it is). Bytes no
// field names are zero and written by nothing.
struct stcPlayRecordBlock {
    int64_t maxHitDamage;       // 0, keep the larger
    int64_t maxDamageTotal;     // 8, keep the larger
    uint16_t maxGeoChain;       // 16, keep the larger, 59,999
    uint16_t friendlyDefeats;   // 18, add, 9,999
    uint16_t friendlyDefeatsCycle;  // 20
    uint8_t mPad22[2];
    uint32_t enemyDefeats;      // 24, add, 999,999,999
    uint32_t enemyDefeatsCycle; // 28
    uint16_t highestLevel;      // 32, keep the larger, 9,999
    uint16_t highestRebirths;   // 34, keep the larger, 9,999
    uint8_t mPad36[2];
    uint16_t type3RunsStarted;  // 38, 9,999
    uint16_t type3Deepest;      // 40, keep the larger, 100
    uint8_t mPad42[2];
    uint32_t type3RunsEnded;    // 44
    uint8_t mPad48[4];
    uint32_t defeatedKinds;     // 52, bit set
    uint32_t cursorJumps;       // 56
    float itemBookPercent;      // 60
    uint32_t rebirths;          // 64, 999,999
    uint16_t type5RunsStarted;  // 68
    uint16_t type5Deepest;      // 70
    uint32_t type5RunsEnded;    // 72
    uint8_t mPad76[4];
    int64_t timeStamp;          // 80
    uint8_t mPad88[16];
    int64_t enemyDefeatsCopy;   // 104
    int64_t friendlyDefeatsCopy;  // 112
    int64_t cursorJumpsCopy;    // 120
    int64_t hospitalHeals;      // 128
    int64_t battlesCleared;     // 136
    int64_t specialMapsCleared; // 144
    int64_t newCycles;          // 152, no cap
    int64_t flag1508Changes;    // 160, no cap
    int64_t kind1000Defeats;    // 168
    int64_t kind2000Defeats;    // 176, game flag 3221 clear
    int64_t kind2000DefeatsLate;  // 184, game flag 3221 set
    uint8_t mPad192[920];
    uint32_t unitsDefeated;     // 1112
    uint32_t steals;            // 1116
    uint32_t flaggedFieldEntries;  // 1120
    uint32_t startKind3Battles; // 1124
    uint32_t kind100Defeats;    // 1128
    uint32_t assemblyVotes;     // 1132
    uint32_t throws;            // 1136
    uint32_t actionsExecuted;   // 1140
    uint32_t senatorGifts;      // 1144
    uint32_t kind1000Defeats32; // 1148
    uint8_t mPad1152[208];
};
static_assert(sizeof(stcPlayRecordBlock) == sizeof(stcGameWork::encyclopediaRecords));
static_assert(offsetof(stcPlayRecordBlock, friendlyDefeats) == 18 && offsetof(stcPlayRecordBlock, enemyDefeats) == 24);
static_assert(offsetof(stcPlayRecordBlock, type3RunsStarted) == 38 && offsetof(stcPlayRecordBlock, type3RunsEnded) == 44);
static_assert(offsetof(stcPlayRecordBlock, defeatedKinds) == 52 && offsetof(stcPlayRecordBlock, itemBookPercent) == 60);
static_assert(offsetof(stcPlayRecordBlock, rebirths) == 64 && offsetof(stcPlayRecordBlock, type5RunsEnded) == 72);
static_assert(offsetof(stcPlayRecordBlock, timeStamp) == 80 && offsetof(stcPlayRecordBlock, enemyDefeatsCopy) == 104);
static_assert(offsetof(stcPlayRecordBlock, battlesCleared) == 136 && offsetof(stcPlayRecordBlock, kind2000DefeatsLate) == 184);
static_assert(offsetof(stcPlayRecordBlock, unitsDefeated) == 1112 && offsetof(stcPlayRecordBlock, kind1000Defeats32) == 1148);

// The block as the game work holds it.
inline uint8_t (&g_PlayRecords)[1360] = g_GameWork.encyclopediaRecords;

// The whole block as named fields (a copy).
stcPlayRecordBlock gGetPlayRecords();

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

// ---- The other counters (caps as in stcPlayRecordBlock).
// A team-0 character defeated n characters of team 0 / of another team: the
// 16-bit (9,999) or 32-bit (999,999,999) count, its count of this cycle and
// its 64-bit copy (999,999,999).
void gRecordFriendlyDefeats(int32_t n);
void gRecordEnemyDefeats(int32_t n);
// A defeated enemy's kind mask: ORed into the kinds record; kind 0x1000,
// 0x2000 (before or after game flag 3221) and 0x100 count one more each.
void gRecordDefeatedKind(int32_t mask);
// The counts of this cycle to 0; one more cycle started.
void gResetCycleRecords();
void gRecordNewCycle();
// The highest level back to 1 (a new game).
void gInitHighestLevelRecord();
// Keeps the larger rebirth count (9,999); one more rebirth (999,999).
void gPlayRebirthCountRecord(int32_t count);
void gCountRebirthRecord();
// The runs of battle types 3 and 5: started (9,999), the deepest floor
// (keep the larger, 100) and ended (999,999,999). The end of the 30th
// type-3 run and every later one report trophy 43.
void gRecordType3RunStart();
void gRecordType3Deepest(int32_t floor);
void gRecordType3RunEnd();
void gRecordType5RunStart();
void gRecordType5Deepest(int32_t floor);
void gRecordType5RunEnd();
// One more each, below 999,999,999.
void gRecordHospitalHeal();
void gRecordBattleCleared();
void gRecordSpecialMapCleared();
void gRecordFlaggedFieldEntry();
void gRecordStartKind3Battle();
void gRecordAssemblyVote();
void gRecordThrow();
void gRecordActionExecuted();
void gRecordSenatorGift();
// The item book's percentage (0 or 100 as its preparation sets it).
void gSetItemBookPercentRecord(float percent);
