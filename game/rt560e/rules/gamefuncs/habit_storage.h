#pragma once
// The rules of moving, merging and sorting habits (item residents): the
// 256-entry habit storage of the game work (g_GameWork.g_HabitStorage), the
// merges of an item's own habits and of two storage entries, and the
// storage sort that does a bounded share of its work per call. Every count
// and index is held to the arrays it reads, whatever the entries hold. Main
// thread only.

#include <cstdint>

struct stcItemHabit;
struct stcItemWork;

inline constexpr int32_t kHabitStorageSize = 256;
// The storage sort stops after this many exchanges in one call.
inline constexpr int32_t kHabitSortExchangeLimit = 2000;
// Habit ids that never leave their item.
inline constexpr int32_t kFixedHabitFirst = 200, kFixedHabitLast = 299;
// The mover habit: its value is the number of moves it still pays for.
inline constexpr uint16_t kMoverHabitId = 113;
// The habit that the item merge never folds.
inline constexpr uint16_t kUnmergedHabitId = 141;

// HABIT.dat row fields: the cap (s32 at 0), the name (64 bytes at 8) and
// the description (128 bytes at 72).
inline constexpr int32_t kHabitRowName = 8, kHabitRowNameBytes = 64;
inline constexpr int32_t kHabitRowDescription = 72, kHabitRowDescriptionBytes = 128;

// The flag byte of an entry: non-zero, the habit may leave its item.
uint8_t gHabitFlag(const stcItemHabit& entry);
void gSetHabitFlag(stcItemHabit& entry, uint8_t flag);
// Filled, flagged and outside 200-299.
bool gHabitMayLeaveItem(const stcItemHabit& entry);
bool gIsFixedHabit(uint16_t habitId);

// The name and the description of a habit's HABIT.dat row, bounded by their
// fields; the empty text for an id without a row.
const char* gHabitRowName(uint16_t habitId, char* out, int32_t size);
const char* gHabitRowDescription(uint16_t habitId, char* out, int32_t size);
// a + b held to the int32 range, then to the habit's cap; a habit without a
// HABIT.dat row has no cap.
int32_t gSumHabitValues(uint16_t habitId, int32_t a, int32_t b);

// The storage's rule: equal ids, or both in 30-39.
bool gHabitsMergeInStorage(uint16_t a, uint16_t b);
// The item merge's rule: equal ids other than 141, or both in 31-34.
bool gHabitsMergeOnItem(uint16_t a, uint16_t b);

// The usable habit entries of an item: its capacity byte held to the
// record's eight.
int32_t gItemHabitCapacity(const stcItemWork& item);
// Ordered pairs (i, j), i != j, of filled entries within the capacity that
// the item merge's rule folds; and those of two 141 entries.
int32_t gCountItemMergePairs(const stcItemWork& item);
int32_t gCountUnmergedPairs(const stcItemWork& item);
// Ordered pairs of filled entries among the item's leading used ones
// (mCountHabits) that the storage's rule folds.
int32_t gCountStorageMergePairs(const stcItemWork& item);

// The item merge: each group folds into its first entry (value summed and
// capped, flag 1 only when every folded flag was set), the others cleared
// whole. Habit 141 never folds. The number of entries folded away.
int32_t gMergeItemHabitsOnItem(stcItemWork& item);
// The storage screen's merge of an item's habits by the storage's rule: the
// folded entries keep their bytes but their id becomes 0. The number folded.
int32_t gMergeItemHabits(stcItemWork& item);
// Folds storage entry b into a when b is filled and the ids follow the
// storage's rule; a keeps the capped sum, flag 1 when both were flagged,
// and b's id becomes 0. True when it merged.
bool gMergeHabitEntries(stcItemHabit& a, stcItemHabit& b);

// One share of the storage sort: by habit id ascending (free entries last),
// the larger value first among equal ids. 1 when sorted; 0 after
// `limit` exchanges (the caller calls again). `exchanges` (when given)
// receives the number made.
int32_t gSortHabitEntriesStep(stcItemHabit* entries, int32_t count, int32_t limit, int32_t* exchanges);
// The game work's storage, kHabitSortExchangeLimit exchanges at most.
int32_t gSortHabitStorageStep();
// The first free storage entry, -1 when full.
int32_t gFindFreeStorageEntry();
