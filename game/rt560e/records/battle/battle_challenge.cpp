/*
 * Checks battle events against the one open challenge and pays its points. A successful check
 * marks it met, which closes it to later checks; a failed one leaves *points untouched.
 */
#include "game/rt560e/records/battle/battle_challenge.h"

stcBattleChallenge g_BattleChallenge;

int32_t stcBattleChallenge::mMeet() {
    // Stops at the limit, as wrapping negative would corrupt the count.
    if (mMetCount < INT16_MAX) ++mMetCount;
    return mPoints;
}

bool gMeetStealChallenge(int32_t targetTeam, int32_t* points) {
    if (targetTeam == 0 || !g_BattleChallenge.mIsOpen(1)) return false;
    *points = g_BattleChallenge.mMeet();
    return true;
}

bool gMeetTowerChallenge(int32_t members, int32_t* points) {
    // The leader is not in members, so a size of 4 needs 3.
    if (!g_BattleChallenge.mIsOpen(7) || members < g_BattleChallenge.mSize - 1) return false;
    *points = g_BattleChallenge.mMeet();
    return true;
}

bool gMeetMergeChallenge(int32_t* points) {
    if (!g_BattleChallenge.mIsOpen(6) || g_BattleChallenge.mCounter < g_BattleChallenge.mSize) return false;
    *points = g_BattleChallenge.mMeet();
    return true;
}

bool gMeetRelayChallenge(int32_t team, int32_t relays, int32_t* points) {
    if (team != 1 || !g_BattleChallenge.mIsOpen(8) || relays < g_BattleChallenge.mSize) return false;
    *points = g_BattleChallenge.mMeet();
    return true;
}
