/*
 * Turns game events into achievement unlocks. The condition checks call gUnlockTrophy, which
 * writes to the store and then tests whether the last key is due. Reads and writes go through
 * StoreIsUnlocked and StoreUnlock, which use the installed store or else the Steam manager. The
 * class-set check pulls its data from an installed source, while the others judge the values they
 * are handed.
 */
#include "game/add/pc/trophy.h"

#include "game/add/settings/steam_manager.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/system/task.h"

namespace {

stcTrophyStore g_Store{};
stcClassSetSource g_ClassSource{};

// Each store member falls back on its own: a store that sets just mUnlock still asks the Steam
// manager what is unlocked. With neither present the call does nothing.
void StoreUnlock(int32_t key) {
    if (g_Store.mUnlock) g_Store.mUnlock(key);
    else if (g_SteamManager) g_SteamManager->unlockAchievement(key);
}

bool StoreIsUnlocked(int32_t key) {
    if (g_Store.mIsUnlocked) return g_Store.mIsUnlocked(key);
    return g_SteamManager && g_SteamManager->isAchievementUnlocked(key);
}

bool Counted(const stcTrophyClassRow& row) {
    if (!row.mGenericClass || row.mExcluded || !row.mHasUnlockEntry) return false;
    if (row.mId >= 1260 && row.mId <= 1999) return false;
    if (row.mId >= 2210 && row.mId <= 2299) return false;
    return true;
}

}  // namespace

// Stops at the first locked key. Without a store or a Steam manager every key reads as locked, so
// key 50 is not attempted.
void gCheckPlatinumTrophy() {
    for (int32_t key = 0; key < kTrophyPlatinum; ++key) {
        if (!StoreIsUnlocked(key)) return;
    }
    StoreUnlock(kTrophyPlatinum);
}

// A key outside 0-50 unlocks nothing itself but still runs the key 50 test. That test calls
// StoreUnlock directly, so the two functions do not recurse.
void gUnlockTrophy(int32_t gameKey) {
    if (gameKey >= 0 && gameKey <= kTrophyPlatinum) {
        StoreUnlock(gameKey);
        if (gameKey == kTrophyPlatinum) return;
    }
    gCheckPlatinumTrophy();
}

bool gIsTrophyUnlocked(int32_t gameKey) { return StoreIsUnlocked(gameKey); }

// The struct is copied, so the caller's need not outlive the call; null goes back to the Steam
// manager.
void gSetTrophyStore(const stcTrophyStore* store) { g_Store = store ? *store : stcTrophyStore{}; }

bool gClassSetComplete(const stcTrophyClassRow* rows, size_t rowCount, const uint16_t (*pairs)[2],
                       size_t pairCount) {
    if (!rows) return false;
    // No counted row means the class tables are not loaded yet (or hold no
    // class that counts): nothing has been collected then.
    bool anyCounted = false;
    for (size_t i = 0; i < rowCount; ++i) {
        if (!Counted(rows[i])) continue;
        anyCounted = true;
        bool found = false;
        for (size_t p = 0; p < pairCount && !found && pairs; ++p) {
            // A second member of 0 marks no class, so it does not match even a row whose id is 0.
            found = pairs[p][1] != 0 && pairs[p][1] == rows[i].mId;
        }
        if (!found) return false;
    }
    return anyCounted;
}

void gCheckClassSetTrophy(const stcTrophyClassRow* rows, size_t rowCount, const uint16_t (*pairs)[2],
                          size_t pairCount) {
    if (gClassSetComplete(rows, rowCount, pairs, pairCount)) gUnlockTrophy(4);
}

void gSetClassSetSource(const stcClassSetSource* source) { g_ClassSource = source ? *source : stcClassSetSource{}; }

void gCheckAllClassesTrophy() {
    if (!g_ClassSource.mRows || !g_ClassSource.mPairs) return;
    // Once key 4 is unlocked, the per-frame cost ends here, before the tiers are updated and the
    // rows scanned.
    if (StoreIsUnlocked(4)) return;
    // Runs before the rows and pairs are fetched, so the test sees the updated state.
    if (g_ClassSource.mUpdateTiers) g_ClassSource.mUpdateTiers();
    size_t rowCount = 0, pairCount = 0;
    const stcTrophyClassRow* rows = g_ClassSource.mRows(&rowCount);
    const uint16_t(*pairs)[2] = g_ClassSource.mPairs(&pairCount);
    gCheckClassSetTrophy(rows, rowCount, pairs, pairCount);
}

void gCheckDamageTrophies(int64_t value) {
    // The thresholds are tested separately: 10,000,000,000 passes both and unlocks 0 and 45.
    if (value >= 10'000'000'000LL) gUnlockTrophy(0);
    if (value >= 100'000) gUnlockTrophy(45);
}

void gCheckBattleTrophies(const stcTrophyBattleActor& actor, int32_t targetId) {
    if (!actor.mExists || actor.mExcluded) return;
    if (targetId == 5109 || targetId == 5110) gUnlockTrophy(46);
    if (gCheckGameFlag(3221) && targetId == 5405) gUnlockTrophy(7);
    if (gCheckGameFlag(3221) && targetId == 480) gUnlockTrophy(1);
}

void gCheckTrophy2(bool allRegistered) {
    if (allRegistered) gUnlockTrophy(2);
}
void gCheckTrophy5(bool allRegistered) {
    if (allRegistered) gUnlockTrophy(5);
}
void gCheckTrophy3(bool allRegistered) {
    if (allRegistered) gUnlockTrophy(3);
}

void gCheckTrophy38(int32_t counter) {
    if (counter != 0) gUnlockTrophy(38);
}
void gCheckTrophy40(int32_t counter) {
    if (counter >= 3) gUnlockTrophy(40);
}
void gCheckTrophy41(uint8_t counter) {
    if (counter >= 10) gUnlockTrophy(41);
}
void gCheckTrophy43(int32_t total) {
    if (total >= 30) gUnlockTrophy(43);
}
void gCheckTrophy44(uint8_t value) {
    if (value >= 12) gUnlockTrophy(44);
}
void gCheckTrophy47(int16_t field) {
    if (field == 300) gUnlockTrophy(47);
}
void gCheckMoneyTrophy(int64_t money) {
    if (money > 99'999'999) gUnlockTrophy(49);
}

int32_t gMusicStub(int32_t) { return 1; }

void gReturnToOpeningTask(int32_t) { ChangeTask(TASK_OPENING); }
