/*
 * Keeps the running tallies of a battle in two globals, one holding per-team records and the other
 * the statistics. Events call the small count and add functions, which saturate most tallies so
 * that narrow fields cannot wrap. Side and team indices are range-checked: a bad one is ignored
 * when counting and reads as 0 or null. gResetBattleStats wipes the statistics, including the id
 * lists and flags, but leaves the team records to gClearTeamRecords.
 */
#include "game/rt560e/records/battle/battle_counters.h"

#include <cstring>

#include "game/rt560e/records/game/game_work.h"

stcBattleTeam g_BattleTeams[kBattleTeamCount];
stcBattleStats g_BattleStats;

namespace {

constexpr int32_t kCountLimit = 99;
constexpr int32_t kHitLimit = 255;
constexpr int32_t kCellPickLimit = 10;
constexpr int32_t kClampedSumLimit = 9999;
constexpr int32_t kSpecialMapType = 1;
constexpr int32_t kSpecialMapNumber = 1006;

bool IsSide(int32_t side) { return side >= 0 && side < kBattleTeamCount; }

// The limit must not exceed 255, the largest value of the field; at the limit further events are
// dropped.
void CountUp(uint8_t& count, int32_t limit = kCountLimit) {
    if (count < limit) ++count;
}

// Keeps the sum within 0 to 9999, which also fits int16_t: 9990 plus 20 gives 9999, and 5 minus 8
// gives 0.
void AddClamped(int16_t& sum, int32_t n) {
    int32_t v = sum + n;
    if (v < 0) v = 0;
    if (v > kClampedSumLimit) v = kClampedSumLimit;
    sum = static_cast<int16_t>(v);
}

bool ListHas(const stcStatIdList& list, int32_t id) {
    // Capping the count keeps the scan inside the array even if the stored count is too large; a
    // negative count scans nothing.
    const int32_t n = list.mCount < kStatIdListCapacity ? list.mCount : kStatIdListCapacity;
    for (int32_t i = 0; i < n; ++i) {
        if (list.mIds[i] == id) return true;
    }
    return false;
}

void ListAdd(stcStatIdList& list, int32_t id) {
    // A duplicate or an id arriving at a full list is dropped without notice. The bounds test
    // comes before the write because mCount is the index used.
    if (list.mCount < 0 || list.mCount >= kStatIdListCapacity || ListHas(list, id)) return;
    // Stored as int16_t but compared as int32_t, so an id must fit 16 bits to be found again.
    list.mIds[list.mCount++] = static_cast<int16_t>(id);
}

}  // namespace

stcBattleTeam* gGetTeamRecord(stcBattleTeam* teams, int32_t team) {
    return teams != nullptr && IsSide(team) ? &teams[team] : nullptr;
}

void gClearTeamRecords(stcBattleTeam* teams) {
    // Clears the full kBattleTeamCount records, so the pointer must be to a whole array, not to a
    // single team.
    if (teams != nullptr) std::memset(teams, 0, sizeof(stcBattleTeam) * kBattleTeamCount);
}

int32_t gGetTeamPassive669Count(int32_t team) {
    return IsSide(team) ? g_BattleTeams[team].mPassive669Count : 0;
}

void gResetBattleStats() { std::memset(&g_BattleStats, 0, sizeof g_BattleStats); }

void gClearStatValues() {
    g_BattleStats.mValueIndex = 0;
    std::memset(g_BattleStats.mValues, 0, sizeof g_BattleStats.mValues);
}

// Appends until the array is full, after which each new value overwrites the last slot. With the
// index at kStatValueCount - 1 the value is stored there and the index stays put.
void gAddStatValue(uint64_t value) {
    stcBattleStats& s = g_BattleStats;
    // Pulls an index past the end back to the last slot before it is used for the write.
    if (s.mValueIndex >= kStatValueCount) s.mValueIndex = kStatValueCount - 1;
    s.mValues[s.mValueIndex] = value;
    if (s.mValueIndex + 1 < kStatValueCount) ++s.mValueIndex;
}

void gCountThrow() { CountUp(g_BattleStats.mThrowCount); }
void gCountThrowStack() { CountUp(g_BattleStats.mThrowStackCount); }
void gCountPutDown() { CountUp(g_BattleStats.mPutDownCount); }
void gCountConfirmEvent() { CountUp(g_BattleStats.mItemSummonCount); }
int32_t gGetConfirmEventCount() { return g_BattleStats.mItemSummonCount; }
// Not clamped, unlike the neighbouring tallies.
void gAddDamageTaken(int64_t amount) { g_BattleStats.mDamageTaken += amount; }
void gAddGeoChain(int32_t n) { AddClamped(g_BattleStats.mGeoChainTotal, n); }
void gStatusHookFour(int32_t unitIndex) { (void)unitIndex; }
void gStatusHook(int32_t unitIndex) { (void)unitIndex; }
void gAddMoveTotal(int32_t n) { AddClamped(g_BattleStats.mMoveTotal, n); }
void gCountBattleKindThrow() { CountUp(g_BattleStats.mBattleKindThrowCount); }
void gCountAttack() { CountUp(g_BattleStats.mAttackCount); }
void gCountSkillUse() { CountUp(g_BattleStats.mSkillUseCount); }
void gSetLandingHeight(float height) { g_BattleStats.mLandingHeight = height; }

void gCountDefeat(int32_t side) {
    if (IsSide(side)) CountUp(g_BattleStats.mDefeatsBySide[side]);
}
int32_t gGetDefeats(int32_t side) { return IsSide(side) ? g_BattleStats.mDefeatsBySide[side] : 0; }

void gCountLoss(int32_t side) {
    if (IsSide(side)) CountUp(g_BattleStats.mLossesBySide[side]);
}
int32_t gGetLosses(int32_t side) { return IsSide(side) ? g_BattleStats.mLossesBySide[side] : 0; }

void gCountHit(int32_t side) {
    // Hits have a higher ceiling than the other side tallies, 255 instead of 99.
    if (IsSide(side)) CountUp(g_BattleStats.mHitsBySide[side], kHitLimit);
}
int32_t gGetHits(int32_t side) { return IsSide(side) ? g_BattleStats.mHitsBySide[side] : 0; }

void gCountCellPick() {
    if (g_BattleStats.mCellPickCount < kCellPickLimit) ++g_BattleStats.mCellPickCount;
}

void gCountFamily207Defeat() { CountUp(g_BattleStats.mFamily207Defeats); }
int32_t gGetFamily207Defeats() { return g_BattleStats.mFamily207Defeats; }

void gAddIdA(int32_t id) { ListAdd(g_BattleStats.mIdListA, id); }
bool gHasIdA(int32_t id) { return ListHas(g_BattleStats.mIdListA, id); }
void gAddIdB(int32_t id) { ListAdd(g_BattleStats.mIdListB, id); }
bool gHasIdB(int32_t id) { return ListHas(g_BattleStats.mIdListB, id); }

// Needs a current map record, since the pointer is dereferenced at once. The result is stored, not
// computed on demand: call this again after a map change or a statistics reset, or
// gGetSpecialMapFlag answers with the old or cleared value.
void gCheckSpecialMap() {
    const stcMapRecord& map = *g_GameWork.mGetCurrentMapRecord();
    // All three conditions must hold for 1; otherwise 0 is written, which clears an earlier match.
    g_BattleStats.mSpecialMapFlag =
        g_GameWork.g_MapType == kSpecialMapType && map.mapId == kSpecialMapNumber && map.value56 == 0 ? 1 : 0;
}

int32_t gGetSpecialMapFlag() { return g_BattleStats.mSpecialMapFlag; }
int32_t gGetPlayerHitFlag() { return g_BattleStats.mPlayerHitFlag; }
