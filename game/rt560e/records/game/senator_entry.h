#pragma once
// The senators of the assembly as the game work keeps them: 82-byte entries
// indexed by senator id, saved with the rest of the game work, and their
// count. A new game fills them from senator.dat (gInitSenators); the vote
// reads them and changes favour and attendance. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

struct stcSenatorEntry {
    int16_t mBaseLevel;       // 0: scaled by difficulty when the senator is placed
    int16_t mClassId;         // 2: the unit's class; weight doubling and preference
    uint16_t mVoteCount;      // 4: votes attended, up to 9999 (the senator list's value A)
    uint16_t mValueB;         // 6: the senator list's value B
    uint8_t mKind;            // 8: 1..90 ordinary, 91..101 special
    uint8_t mWeight;          // 9: vote weight
    uint8_t mRequiredLevel;   // 10: attends bills of at least this level
    uint8_t mLikedHue;        // 11: 0..255 on a circle
    uint16_t mPresence;       // 12: non-zero = listed by the assembly menu
    uint8_t mLikedKind;       // 14: a kind-94 senator's topic too
    char mName[64];           // 15: zero-ended, at most 62 characters
    int8_t mFavour;           // 79: -120..120
    int8_t mStockSlot;        // 80: the senator's goods slot
    uint8_t mUnused81;
};
static_assert(sizeof(stcSenatorEntry) == 82);
static_assert(offsetof(stcSenatorEntry, mKind) == 8 && offsetof(stcSenatorEntry, mLikedKind) == 14);
static_assert(offsetof(stcSenatorEntry, mName) == 15 && offsetof(stcSenatorEntry, mFavour) == 79);
static_assert(offsetof(stcSenatorEntry, mStockSlot) == 80);

// Room for 128 entries from game-work byte 659624.
inline constexpr int32_t kSenatorCapacity =
    static_cast<int32_t>(sizeof(g_GameWork.block659624) / sizeof(stcSenatorEntry));
static_assert(kSenatorCapacity == 128);

inline stcSenatorEntry* gSenatorEntries() { return reinterpret_cast<stcSenatorEntry*>(g_GameWork.block659624); }
// The senator count of the game work (a 16-bit word), held to 0..128 for
// every reader: a saved game may hold any value there.
inline int32_t gSenatorCount() {
    const int32_t n = g_GameWork.word1505482;
    return n < 0 ? 0 : (n > kSenatorCapacity ? kSenatorCapacity : n);
}
// Entry `id`, null outside 0 .. count - 1.
inline stcSenatorEntry* gSenatorEntry(int32_t id) {
    return id >= 0 && id < gSenatorCount() ? &gSenatorEntries()[id] : nullptr;
}
