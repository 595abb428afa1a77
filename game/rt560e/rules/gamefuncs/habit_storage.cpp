/*
 * Decides which habits may be joined, joins them on an item or in the storage, and sorts the
 * storage in bounded shares. An entry is free when its habit id is 0, whatever its other bytes
 * hold, and every scan here relies on that. The merges go through one capped sum, which reads the
 * cap from the habit's row, and the pair counts use the same rules as the merges. The sort keeps
 * no state between calls: its progress is the order of the entries themselves.
 */
#include "game/rt560e/rules/gamefuncs/habit_storage.h"

#include <cstring>
#include <limits>
#include <utility>

#include "core/byte_order.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

const uint8_t* HabitRowBytes(uint16_t habitId) {
    const stcHabitDatRow* row = habitId != 0 ? g_HabitDat.mFindRow(habitId) : nullptr;
    return row != nullptr ? row->mBytes : nullptr;
}

// The field may fill its whole width without a NUL, so the length search stops at the field's end.
// The copy is then cut to leave room for the terminator: a 64-byte name read into a 32-byte buffer
// keeps 31 bytes. A null or empty buffer gets the literal empty text, so the result is never null.
const char* RowField(uint16_t habitId, int32_t at, int32_t bytes, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return "";
    out[0] = '\0';
    const uint8_t* row = HabitRowBytes(habitId);
    if (row == nullptr) return out;
    const char* field = reinterpret_cast<const char*>(row + at);
    const int32_t n = static_cast<int32_t>(strnlen(field, static_cast<size_t>(bytes)));
    const int32_t kept = n < size - 1 ? n : size - 1;
    std::memcpy(out, field, static_cast<size_t>(kept));
    out[kept] = '\0';
    return out;
}

bool InRange(uint16_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

// 1000000 lies above every 16-bit id, which puts free entries behind all filled ones.
int64_t SortKey(const stcItemHabit& e) { return e.habitId == 0 ? 1000000 : e.habitId; }

bool SortsBefore(const stcItemHabit& a, const stcItemHabit& b) {
    const int64_t ka = SortKey(a), kb = SortKey(b);
    return ka < kb || (ka == kb && a.habitLevel > b.habitLevel);
}

}  // namespace

uint8_t gHabitFlag(const stcItemHabit& entry) { return entry.randomByte; }
void gSetHabitFlag(stcItemHabit& entry, uint8_t flag) { entry.randomByte = flag; }
bool gIsFixedHabit(uint16_t habitId) { return InRange(habitId, kFixedHabitFirst, kFixedHabitLast); }
// Item creation puts a random byte where this flag is read, so a roll of 0 holds the habit on its
// item until the flag is set.
bool gHabitMayLeaveItem(const stcItemHabit& entry) {
    return entry.habitId != 0 && gHabitFlag(entry) != 0 && !gIsFixedHabit(entry.habitId);
}

const char* gHabitRowName(uint16_t habitId, char* out, int32_t size) {
    return RowField(habitId, kHabitRowName, kHabitRowNameBytes, out, size);
}
const char* gHabitRowDescription(uint16_t habitId, char* out, int32_t size) {
    return RowField(habitId, kHabitRowDescription, kHabitRowDescriptionBytes, out, size);
}

int32_t gSumHabitValues(uint16_t habitId, int32_t a, int32_t b) {
    // The sum is taken in 64 bits so that two large values cannot wrap before they are held. The
    // cap works only downwards: with a cap of 100, 80 and 50 give 100, while a negative sum stays
    // as it is.
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) sum = std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) sum = std::numeric_limits<int32_t>::min();
    const uint8_t* row = HabitRowBytes(habitId);
    if (row != nullptr) {
        const int32_t cap = static_cast<int32_t>(Zant::Core::ReadU32(row + kHabitDatCap));
        if (sum > cap) sum = cap;
    }
    return static_cast<int32_t>(sum);
}

bool gHabitsMergeInStorage(uint16_t a, uint16_t b) { return a == b || (InRange(a, 30, 39) && InRange(b, 30, 39)); }
bool gHabitsMergeOnItem(uint16_t a, uint16_t b) {
    return (a == b && a != kUnmergedHabitId) || (InRange(a, 31, 34) && InRange(b, 31, 34));
}

int32_t gItemHabitCapacity(const stcItemWork& item) {
    return item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
}

namespace {

// Each pair is counted from both sides, so three entries of one group count 6 although a merge
// folds only 2 of them.
template <class Rule>
int32_t CountPairs(const stcItemWork& item, int32_t slots, Rule rule) {
    int32_t n = 0;
    for (int32_t i = 0; i < slots; ++i) {
        if (item.habit[i].habitId == 0) continue;
        for (int32_t j = 0; j < slots; ++j) {
            if (j != i && item.habit[j].habitId != 0 && rule(item.habit[i].habitId, item.habit[j].habitId)) ++n;
        }
    }
    return n;
}

}  // namespace

int32_t gCountItemMergePairs(const stcItemWork& item) {
    return CountPairs(item, gItemHabitCapacity(item), gHabitsMergeOnItem);
}
int32_t gCountUnmergedPairs(const stcItemWork& item) {
    return CountPairs(item, gItemHabitCapacity(item),
                      [](uint16_t a, uint16_t b) { return a == kUnmergedHabitId && b == kUnmergedHabitId; });
}
int32_t gCountStorageMergePairs(const stcItemWork& item) {
    return CountPairs(item, item.mCountHabits(), gHabitsMergeInStorage);
}

int32_t gMergeItemHabitsOnItem(stcItemWork& item) {
    const int32_t slots = gItemHabitCapacity(item);
    int32_t folded = 0;
    for (int32_t i = 0; i < slots; ++i) {
        stcItemHabit& a = item.habit[i];
        // An entry folded into an earlier one is already cleared when the outer loop reaches it.
        // That is why the inner loop can start at 0 and the first entry of a group still ends up
        // as the one that stays.
        if (a.habitId == 0 || a.habitId == kUnmergedHabitId) continue;
        for (int32_t j = 0; j < slots; ++j) {
            stcItemHabit& b = item.habit[j];
            if (j == i || b.habitId == 0 || !gHabitsMergeOnItem(a.habitId, b.habitId)) continue;
            // The sum is capped by the row of the entry that stays: 31 taking in 34 remains habit
            // 31 under the cap of 31.
            a.habitLevel = gSumHabitValues(a.habitId, a.habitLevel, b.habitLevel);
            gSetHabitFlag(a, (gHabitFlag(a) & gHabitFlag(b)) != 0 ? 1 : 0);
            b = stcItemHabit{};
            ++folded;
        }
    }
    return folded;
}

int32_t gMergeItemHabits(stcItemWork& item) {
    const int32_t slots = gItemHabitCapacity(item);
    int32_t folded = 0;
    for (int32_t i = 0; i < slots; ++i) {
        if (item.habit[i].habitId == 0) continue;
        for (int32_t j = 0; j < slots; ++j) {
            if (j != i && gMergeHabitEntries(item.habit[i], item.habit[j])) ++folded;
        }
    }
    return folded;
}

bool gMergeHabitEntries(stcItemHabit& a, stcItemHabit& b) {
    // The address test keeps an entry from doubling its own value and then freeing itself.
    if (&a == &b || a.habitId == 0 || b.habitId == 0 || !gHabitsMergeInStorage(a.habitId, b.habitId)) return false;
    a.habitLevel = gSumHabitValues(a.habitId, a.habitLevel, b.habitLevel);
    gSetHabitFlag(a, gHabitFlag(a) != 0 && gHabitFlag(b) != 0 ? 1 : 0);
    b.habitId = 0;
    return true;
}

int32_t gSortHabitEntriesStep(stcItemHabit* entries, int32_t count, int32_t limit, int32_t* exchanges) {
    int32_t made = 0;
    if (exchanges != nullptr) *exchanges = 0;
    if (entries == nullptr || count <= 1) return 1;
    int32_t gap = 1;
    while (gap < 85) gap = 3 * gap + 1;
    // The gaps run 121, 40, 13, 4, 1. A repeated call starts again at 121, but the exchanges
    // already made stand, and each exchange puts one wrongly ordered pair right, so repeated calls
    // come to an end.
    for (; gap >= 1; gap /= 3) {
        for (int32_t i = gap; i < count; ++i) {
            for (int32_t j = i; j >= gap && SortsBefore(entries[j], entries[j - gap]); j -= gap) {
                std::swap(entries[j], entries[j - gap]);
                ++made;
                if (exchanges != nullptr) *exchanges = made;
                // Reaching the limit answers 0 even when that exchange was the last one needed;
                // the next call then makes none and answers 1.
                if (made >= limit) return 0;
            }
        }
    }
    return 1;
}

int32_t gSortHabitStorageStep() {
    return gSortHabitEntriesStep(g_GameWork.g_HabitStorage, kHabitStorageSize, kHabitSortExchangeLimit, nullptr);
}

int32_t gFindFreeStorageEntry() {
    for (int32_t i = 0; i < kHabitStorageSize; ++i) {
        if (g_GameWork.g_HabitStorage[i].habitId == 0) return i;
    }
    return -1;
}
