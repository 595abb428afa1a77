#pragma once
// The game side of the 51 achievements (game keys 0-50; key 50 is awarded
// once 0-49 all are): unlocking over the Steam manager and the small
// condition checks the game's subsystems call when a condition may have
// become true. Each check only reads the state it is given and unlocks;
// unlocking twice is harmless. Main thread.
//
// The game work that keeps the counters, class list and map records is not
// here yet: its callers hand the values over.

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kTrophyPlatinum = 50;

void gUnlockTrophy(int32_t gameKey);
bool gIsTrophyUnlocked(int32_t gameKey);
// Unlocks game key 50 when 0-49 are all unlocked.
void gCheckPlatinumTrophy();

// The achievement store; null members use the Steam manager.
struct stcTrophyStore {
    void (*mUnlock)(int32_t gameKey);
    bool (*mIsUnlocked)(int32_t gameKey);
};
void gSetTrophyStore(const stcTrophyStore* store);

// The class-set condition: every counted char.dat row (a generic class, not
// excluded, in the class unlock table, id outside 1260-1999 and 2210-2299)
// has its id as the second member of one of the game work's class pairs;
// never complete without a counted row (the tables not loaded yet).
struct stcTrophyClassRow {
    int32_t mId;
    bool mGenericClass;
    bool mExcluded;
    bool mHasUnlockEntry;
};
inline constexpr int32_t kClassPairCount = 294;
bool gClassSetComplete(const stcTrophyClassRow* rows, size_t rowCount, const uint16_t (*pairs)[2],
                       size_t pairCount);
// Unlocks game key 4 when the set is complete.
void gCheckClassSetTrophy(const stcTrophyClassRow* rows, size_t rowCount, const uint16_t (*pairs)[2],
                          size_t pairCount);
// Where the frame's all-classes check reads the rows and pairs and brings
// the class tiers up to date; installed by the game data. Without it the
// frame's check does nothing.
struct stcClassSetSource {
    void (*mUpdateTiers)();
    const stcTrophyClassRow* (*mRows)(size_t* count);
    const uint16_t (*(*mPairs)(size_t* count))[2];
};
void gSetClassSetSource(const stcClassSetSource* source);
// Once a frame: the class-set test until game key 4 is unlocked.
void gCheckAllClassesTrophy();

// The HP change applied to one target: 10,000,000,000 or more gives 0,
// 100,000 or more 45.
void gCheckDamageTrophies(int64_t value);
// The actor and target of one applied action.
struct stcTrophyBattleActor {
    bool mExists;
    bool mExcluded;
};
void gCheckBattleTrophies(const stcTrophyBattleActor& actor, int32_t targetCharacterId);
// Encyclopedia parts fully registered: items (2), magic (5), the third (3).
void gCheckTrophy2(bool allRegistered);
void gCheckTrophy5(bool allRegistered);
void gCheckTrophy3(bool allRegistered);
// Achievement 6 (every special map 5301-5599 played) is checked over the
// game work's map records (gCheckTrophyBaseObjects).
void gCheckTrophy38(int32_t counter);   // not 0
void gCheckTrophy40(int32_t counter);   // 3 or more
void gCheckTrophy41(uint8_t counter);   // 10 or more
// Achievement 42 (game flags 2600-2634 all set) is checked by the treasure
// pick-up itself (gCheckTreasureTrophy).
void gCheckTrophy43(int32_t total);     // 30 or more
void gCheckTrophy44(uint8_t value);     // 12 or more
void gCheckTrophy47(int16_t field);     // equals 300
void gCheckMoneyTrophy(int64_t money);  // more than 99,999,999

// The music selection's stub. Its held value (gSetHeldValue, gGetHeldValue,
// gClearHeldValue) is kept with the sound queues, whose reset clears it.
int32_t gMusicStub(int32_t ignored);

// Task entry of TASK_RETURN_TO_OPENING: asks for TASK_OPENING on every call.
void gReturnToOpeningTask(int32_t firstCall);
