#pragma once
// The battle's counters: the four team records (g_BattleTeams, one per team
// byte 0..3) and the battle statistics (g_BattleStats), both reset at every
// battle entry and on the battle's first frame. The team records are counted
// again from the battle units by gRecountTeams (unit/team_recount.h); the
// statistics grow with what happens in the battle. Main thread only.

#include <cstddef>
#include <cstdint>

struct stcBattleAction;

inline constexpr int32_t kBattleTeamCount = 4;
inline constexpr int32_t kTeamWeaponKindCount = 12;
inline constexpr int32_t kTeamPirateRowCount = 64;

// What one team still has on the map. Every count takes only the units that
// are present and not removed.
struct stcBattleTeam {
    int16_t mUnitCount;     // not dead (life state other than 2)
    int16_t mFighterCount;  // of those, neither object units nor class family 370/523
    // By the kind of the item in the first equipment slot (1..7): units
    // whose weapon-change countdown is 0.
    int16_t mWeaponKindCount[kTeamWeaponKindCount];
    int16_t mMarkedCount;  // units whose mark byte is set
    int16_t mAiType2Count;
    // Living pirate units by the row of the pirate table holding their id.
    int32_t mPirateCount[kTeamPirateRowCount];
    uint8_t mPassive669Count;
};
static_assert(sizeof(stcBattleTeam) == 292);
static_assert(offsetof(stcBattleTeam, mMarkedCount) == 28);
static_assert(offsetof(stcBattleTeam, mPassive669Count) == 288);

extern stcBattleTeam g_BattleTeams[kBattleTeamCount];

// Record t of the array; null for a team outside 0..3.
stcBattleTeam* gGetTeamRecord(stcBattleTeam* teams, int32_t team);
// All four records zero.
void gClearTeamRecords(stcBattleTeam* teams);
// mPassive669Count of team t of g_BattleTeams (byte 288 of its record; 0
// outside 0..3).
int32_t gGetTeamPassive669Count(int32_t team);

inline constexpr int32_t kStatValueCount = 32;
inline constexpr int32_t kStatIdListCapacity = 1024;

struct stcStatIdList {
    int16_t mIds[kStatIdListCapacity];
    int16_t mCount;
};

// What happened in the current battle. Counts marked "to 99" stop there;
// the two clamped sums stay within 0..9999.
struct stcBattleStats {
    uint8_t mThrowCount;        // to 99
    uint8_t mThrowStackCount;   // to 99: throws that landed on another unit
    uint8_t mPutDownCount;      // to 99
    uint8_t mItemSummonCount;   // to 99
    uint8_t mValueIndex;        // next entry of mValues (0..31)
    uint64_t mValues[kStatValueCount];
    int64_t mDamageTaken;       // dealt to player-team units
    int16_t mGeoChainTotal;     // clamped
    int16_t mMoveTotal;         // clamped
    uint8_t mBattleKindThrowCount;  // to 99
    uint8_t mAttackCount;       // to 99
    uint8_t mSkillUseCount;     // to 99
    float mLandingHeight;
    uint8_t mDefeatsBySide[kBattleTeamCount];  // to 99, for the attacker's side
    uint8_t mLossesBySide[kBattleTeamCount];   // to 99, for the defeated unit's side
    uint8_t mHitsBySide[kBattleTeamCount];     // to 255
    int16_t mCellPickCount;     // to 10
    uint8_t mFamily207Defeats;  // to 99
    stcStatIdList mIdListA;     // units with passive 823
    stcStatIdList mIdListB;     // player-team characters with base-layout key 723
    int32_t mSpecialMapFlag;
    uint8_t mPlayerHitFlag;
    // The battle record's watch and its flag (unit/battle_watch.h).
    uint8_t mWatchOn;
    uint8_t mWatchFlag;
};

extern stcBattleStats g_BattleStats;

void gResetBattleStats();
// mValueIndex 0 and the 32 values 0.
void gClearStatValues();
// Stores the value at mValueIndex; the index stops at 31, so every value
// after the 32nd overwrites the last entry.
void gAddStatValue(uint64_t value);
void gCountThrow();
void gCountThrowStack();
void gCountPutDown();
void gCountConfirmEvent();
int32_t gGetConfirmEventCount();
void gAddDamageTaken(int64_t amount);
void gAddGeoChain(int32_t n);
void gAddMoveTotal(int32_t n);
// The status hooks the unit update runs for a unit whose status counter is
// not 0: one for counter 4, one for every other value. Neither does
// anything yet; the update keeps its call point.
void gStatusHookFour(int32_t unitIndex);
void gStatusHook(int32_t unitIndex);
void gCountBattleKindThrow();
void gCountAttack();
void gCountSkillUse();
void gSetLandingHeight(float height);
// The per-side getters take a character record's side byte; a side outside
// 0..3 is counted nowhere and reads 0.
void gCountDefeat(int32_t side);
int32_t gGetDefeats(int32_t side);
void gCountLoss(int32_t side);
int32_t gGetLosses(int32_t side);
void gCountHit(int32_t side);
int32_t gGetHits(int32_t side);
void gCountCellPick();
void gCountFamily207Defeat();
int32_t gGetFamily207Defeats();
// Appends the id unless it is listed or the list holds 1024.
void gAddIdA(int32_t id);
bool gHasIdA(int32_t id);
void gAddIdB(int32_t id);
bool gHasIdB(int32_t id);
// mSpecialMapFlag := 1 on map type 1 whose current map record holds map
// number 1006 and a second value of 0, else 0.
void gCheckSpecialMap();
int32_t gGetSpecialMapFlag();
int32_t gGetPlayerHitFlag();
