#pragma once
// The unlock lists of the game work and the rules that fill them: classes
// opened by tiers of level and by compound conditions, committee bills and
// ministry posts as the story and the play records allow them, the story
// chapter from the chapter-end flags and the item ranks it adjusts.
//
// The lists (all saved): the new-class list (294 {value, class id} entries
// sorted by class id, empty ones first), the unlocked-class list (294
// entries, appended, count `g_UnlockedClassCount` with a copy in the word
// after it), the available-committee list (64 committee ids, count byte
// after it) and the open-post list (32 MinistryMap.dat rows, count word
// after it). Main thread.

#include <cstdint>

inline constexpr int32_t kNewClassCapacity = 294;
inline constexpr int32_t kCommitteeKeyCapacity = 64;
inline constexpr int32_t kOpenPostCapacity = 32;
inline constexpr int32_t kCompoundUnlockCount = 24;
inline constexpr int32_t kCompoundUnlockWords = 7;

// {class id, condition type, required level, families 1-4}.
extern const uint16_t kCompoundUnlocks[kCompoundUnlockCount][kCompoundUnlockWords];

// The compound unlock test of one row (gTestCompoundUnlockRow,
// compound_unlock.h); false without a row.
bool gIsUnlockConditionMet(const uint16_t* row);

// Runs after a class entered the new-class list (the all-classes
// achievement), not again for classes it adds itself; installed by the PC
// layer, none does nothing.
extern void (*g_NewClassAddedHook)();

// ---- class lists
// The entry's index (after the list is sorted again), the index it already
// had, or -1 when the list is full.
int32_t gAddNewClass(int32_t classId);
// Clears the class's entry and sorts; with alsoUnlocked the class also
// leaves the unlocked-class list.
void gRemoveNewClass(int32_t classId, int32_t alsoUnlocked);
// For a class 1000-2299 of the class unlock table not yet in the new-class
// list: adds it there, and to the unlocked-class list (with the value)
// unless mode 1 asks for story classes (2000 and above) only.
void gUnlockListedClass(int32_t classId, int32_t mode, int32_t value);
// Appends {value, id}: mode 0 takes 1000-2298, mode 1 2000-2298, both take
// 2299, other modes every id. The id, or -1 when refused, present or full.
int32_t gAddUnlockedClass(int32_t classId, int32_t rangeMode, int32_t value);
// The index in the new-class list, -1 when absent; 0 for ids outside
// 1000-2299 or not in the class unlock table.
int32_t gFindNewClassIndex(int32_t classId);
// Whether an entry of the new-class list holds the class (0 never).
bool gIsInNewClassList(int32_t classId);
int32_t gFindUnlockedClass(int32_t classId);

// ---- class tiers and roster levels
// Mode 0 writes the new-class list, other modes the unlocked-class list.
void gUpdateClassTierUnlocks(int32_t mode);
// The highest level among the player's roster characters (side 0) of the
// class family, of the class; 0 when there is none.
int32_t gMaxLevelInFamily(int32_t family);
int32_t gMaxLevelOfClass(int32_t classId);
// The highest record byte i among them (0 for i outside the record).
int32_t gMaxRosterByte(int32_t i);
// A new game's classes: the generic classes 1010-1300 that need no compound
// unlock (with 1031, 1032, 1041 and 1042), then 2070, 2060 and 2020.
void gInitStartingClasses();

// ---- committee bills and ministry posts
int32_t gAddCommitteeKey(int32_t id);
int32_t gFindCommitteeKey(int32_t id);
int32_t gAddMinistryPost(int32_t row);
int32_t gFindMinistryPost(int32_t row);
bool gIsMinistryPostOpen(int32_t row);
bool gIsCommitteeBillOpen(int32_t committeeId);

// Compound unlocks, class tiers, then the committees and posts.
void gRefreshUnlocks();
void gRefreshCommitteeAndPosts();

// ---- chapters and ranks
// 1 before flag 199, 2 before 299, ... 10 before 1099, else 11.
int32_t gGetStoryChapter();
int32_t gAdjustRankByChapter(int32_t value);
// The chapter adjustment for items 1701-1716, 6001-6004 and 7001-7016 only.
int32_t gAdjustRankForItem(int32_t value, int32_t itemId);
// The item rank cap of enemies: at most 39 while game flag 3221 is set,
// else 34.
int32_t gCapEnemyItemRank(int32_t rank);
int32_t gRaiseEnemyItemRank(int32_t rank);
// Both halves of `partyLimit` become 40 under game flag 1300, else 10; the
// flag's state.
int32_t gSetPartyLimits();
int32_t gGetFixedMapId30001();
